/*
 * Turns a control byte into one log line, gathering the list of steps and their sum in a single
 * pass over its bits.
 */
#include "bank_state.h"

#include <cstdio>

#include "tuning.h"

namespace zetl::sim {

std::string DescribeBank(uint8_t controlByte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", controlByte);
  std::string steps;
  int switchedPf = 0;
  for (int k = 0; k < 8; ++k) {
    if (!BankStepSwitchedIn(controlByte, k)) continue;
    // 0x85 has bits 0, 2 and 7: 4 + 16 + 512 = 532.
    const int stepPf = 4 << k;
    steps += (steps.empty() ? "" : " ") + std::to_string(stepPf);
    switchedPf += stepPf;
  }
  return std::string(hex) + "  in: " + (steps.empty() ? "none" : steps + " pF") +
         "  switched: " + std::to_string(switchedPf) + " pF";
}

}  // namespace zetl::sim
