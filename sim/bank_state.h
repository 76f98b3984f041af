// What a control byte does to the capacitor bank, as text for the simulator's log.
#pragma once

#include <cstdint>
#include <string>

namespace zetl::sim {

// "0x85  in: 4 16 512 pF  switched: 532 pF", "0x00  in: none  switched: 0 pF"; bit k switches in
// the step of 4 * 2^k pF.
std::string DescribeBank(uint8_t controlByte);

}  // namespace zetl::sim
