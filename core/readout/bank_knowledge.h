// Where a byte resonates, and how the program knows it. Three sources, best first: the
// calibration's fit while it is in use; a clear peak the resonance search found at a frequency,
// which says that its byte resonates there, within its neighbours' spacing; and the model (the
// geometry's inductance, the operator's fixed capacitance and the nominal steps).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zetl {

enum class TBankKnowledge { Model, Found, Calibration };
// Its name for a program to read: "model", "found", "calibration".
std::string_view KnowledgeName(TBankKnowledge knowledge);

// A clear peak of the resonance search: byte Byte was the loudest at FrequencyHz.
struct TFoundResonance {
  int64_t FrequencyHz = 0;
  int32_t Byte = 0;

  bool operator==(const TFoundResonance&) const = default;
};

// The fixed capacitance that puts the found byte's resonance at its frequency, with the
// model's inductance and the nominal steps: the model moved just enough to agree with the peak.
double FoundFixedCapacitanceF(const TFoundResonance& found, double inductanceH);

// Whether hz lies between the resonances of the found byte's two neighbours, the found byte
// resonating at its frequency: there the peak says more than the model.
bool FoundResonanceCovers(const TFoundResonance& found, double inductanceH, double hz);

// Of the found resonances that cover hz, the one found nearest it; none when none covers it or
// the inductance is not a positive number.
std::optional<TFoundResonance> FoundResonanceAt(std::span<const TFoundResonance> found,
                                                double inductanceH, double hz);

}  // namespace zetl
