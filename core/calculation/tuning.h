// The Calculate command without the window: from the frequency entry to the bank pattern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "antenna_parameters.h"
#include "errors.h"

namespace zetl {

enum class TCalculationOutcome {
  Accepted,       // results, ControlByte stored; show the bank and write the report
  EntryRejected,  // the text is no decimal number: the frequency error box
  OutOfRange,     // the frequency lies outside the limits: the frequency error box
};

// Runs the calculation steps 1 to 7 on p. A whole-number conversion failure raises
// EConvertError, an arithmetic fault EZeroDivide, EInvalidOp or EOverflow, a geometry whose
// inductance is not positive ENoInductance; ControlByte changes only on Accepted.
TCalculationOutcome Calculate(TAntennaParameters& p, std::string_view entry,
                              int32_t frequencyUnitIndex);

// The same calculation for a frequency in hertz, without the entry's text: the unit row is
// the one EntryForFrequency picks, and every result is bit for bit what Calculate gives on
// that entry. A frequency no entry holds is OutOfRange; it lies beyond any 32-bit limit.
TCalculationOutcome CalculateHz(TAntennaParameters& p, int64_t hz);

// The inductance of the single-turn loop from its diameter and the wire's, as the calculation
// computes it; it does not depend on the frequency. Raises EZeroDivide, EInvalidOp or
// EOverflow on an arithmetic fault, as the calculation does.
double LoopInductance(const TAntennaParameters& p);

// Whether the diameters give the loop a positive inductance: both positive, and the loop
// wider than e^1.75 / 8 (about 0.72) times the wire.
bool HasInductance(const TAntennaParameters& p);

// The figures a loop without inductance is named by: both diameters in millimetres.
TNoInductance NoInductanceOf(const TAntennaParameters& p);

// Bit k of ControlByte switches in the bank step of 4 * 2^k pF.
constexpr bool BankStepSwitchedIn(int32_t controlByte, int k) {
  return ((controlByte >> k) & 1) != 0;
}

// The byte on the line for a control byte: its low eight bits.
constexpr uint8_t ControlByteOnLine(int32_t controlByte) {
  return static_cast<uint8_t>(controlByte & 0xFF);
}

}  // namespace zetl
