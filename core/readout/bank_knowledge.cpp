/*
 * Finds the peak of the resonance search that speaks for a frequency. FoundResonanceAt tries each
 * peak with FoundResonanceCovers, which shifts the fixed capacitance until the peak's byte
 * resonates where it was found, then takes the neighbouring bytes' resonances as the span.
 */
#include "bank_knowledge.h"

#include <cmath>
#include <numbers>

#include "tuning_readout.h"

namespace zetl {

std::string_view KnowledgeName(TBankKnowledge knowledge) {
  switch (knowledge) {
    case TBankKnowledge::Found:
      return "found";
    case TBankKnowledge::Calibration:
      return "calibration";
    case TBankKnowledge::Model:
      break;
  }
  return "model";
}

double FoundFixedCapacitanceF(const TFoundResonance& found, double inductanceH) {
  const double omega = 2 * std::numbers::pi * static_cast<double>(found.FrequencyHz);
  // The resonance formula solved for C, less the bank's nominal share. The result may be negative.
  return 1 / (inductanceH * omega * omega) - BankCapacitanceF(found.Byte, std::nullopt);
}

bool FoundResonanceCovers(const TFoundResonance& found, double inductanceH, double hz) {
  if (!(inductanceH > 0) || found.FrequencyHz <= 0) return false;
  const double fixed = FoundFixedCapacitanceF(found, inductanceH);
  const double at = static_cast<double>(found.FrequencyHz);
  // A byte at the bank's end has one neighbour: the other side mirrors it.
  const auto below = BankResonanceHz(inductanceH, fixed, found.Byte + 1);
  const auto above = BankResonanceHz(inductanceH, fixed, found.Byte - 1);
  if (!below && !above) return hz == at;
  // A higher byte resonates lower. With only the upper neighbour, 30 kHz away, the span also
  // reaches 30 kHz down.
  const double lowest = below ? *below : at - (*above - at);
  const double highest = above ? *above : at + (at - *below);
  return hz >= lowest && hz <= highest;
}

std::optional<TFoundResonance> FoundResonanceAt(std::span<const TFoundResonance> found,
                                                double inductanceH, double hz) {
  std::optional<TFoundResonance> nearest;
  for (const TFoundResonance& peak : found) {
    if (!FoundResonanceCovers(peak, inductanceH, hz)) continue;
    const double distance = std::fabs(static_cast<double>(peak.FrequencyHz) - hz);
    // Strictly nearer, so the earlier peak wins a tie.
    if (!nearest || distance < std::fabs(static_cast<double>(nearest->FrequencyHz) - hz))
      nearest = peak;
  }
  return nearest;
}

}  // namespace zetl
