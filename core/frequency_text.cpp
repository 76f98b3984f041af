/*
 * Reads a typed frequency into whole hertz and turns hertz back into a number and a unit for an
 * entry field. Parsing works on the decimal digits alone, without floating point, so a value is
 * either exact or refused with a status. The way back takes the largest unit that divides the
 * frequency evenly.
 */
#include "frequency_text.h"

#include <array>
#include <limits>

#include "antenna_parameters.h"

namespace zetl {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only text is folded, and only its ASCII letters, so lowerCase must come in small letters.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] + 32) : text[i];
    if (c != lowerCase[i]) return false;
  }
  return true;
}

// The unit's power of ten, or -1 for a text that is no unit.
int UnitExponent(std::string_view unit) {
  // A number without a unit counts as hertz.
  if (unit.empty() || EqualsIgnoringCase(unit, "hz")) return 0;
  if (EqualsIgnoringCase(unit, "khz")) return 3;
  if (EqualsIgnoringCase(unit, "mhz")) return 6;
  if (EqualsIgnoringCase(unit, "ghz")) return 9;
  return -1;
}

}  // namespace

TFrequencyText ParseFrequencyText(std::string_view text) {
  using TStatus = TFrequencyText::TStatus;
  size_t pos = 0;
  const size_t integerStart = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  const std::string_view integerDigits = text.substr(integerStart, pos - integerStart);
  std::string_view fractionDigits;
  if (pos < text.size() && text[pos] == '.') {
    const size_t fractionStart = ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    fractionDigits = text.substr(fractionStart, pos - fractionStart);
  }
  // One side of the point is enough: ".5 MHz" and "7. MHz" pass, a lone "." does not. A sign or a
  // leading space stops the scan at once and ends here too.
  if (integerDigits.empty() && fractionDigits.empty()) return {TStatus::NotANumber};
  while (pos < text.size() && text[pos] == ' ') ++pos;
  // All that follows the spaces must be the unit, so a second point or a space after the unit
  // gives NotANumber.
  const int exponent = UnitExponent(text.substr(pos));
  if (exponent < 0) return {TStatus::NotANumber};

  // Digits that lie below one hertz must all be zero.
  const size_t wholeFractionDigits = std::min(fractionDigits.size(), static_cast<size_t>(exponent));
  // "7.0305 kHz" leaves the 5 below one hertz and is refused; "7.0300 kHz" passes.
  if (fractionDigits.substr(wholeFractionDigits).find_first_not_of('0') != std::string_view::npos)
    return {TStatus::NotWholeHertz};

  // hz = integer digits, then the fraction's whole-hertz digits, padded to the unit.
  int64_t hz = 0;
  bool tooLarge = false;
  const auto append = [&](char digit) {
    // Tests before multiplying, so hz cannot overflow; once tooLarge is set, hz stays as it was.
    if (hz > (MaxFrequencyTextHz - (digit - '0')) / 10) tooLarge = true;
    if (!tooLarge) hz = hz * 10 + (digit - '0');
  };
  for (char digit : integerDigits) append(digit);
  for (char digit : fractionDigits.substr(0, wholeFractionDigits)) append(digit);
  // For "7.03 MHz" the digits give 703, and four zeros make it 7030000.
  for (size_t i = wholeFractionDigits; i < static_cast<size_t>(exponent); ++i) append('0');
  if (tooLarge) return {TStatus::TooLarge};
  return {TStatus::Hertz, hz};
}

std::optional<TFrequencyUnitChoice> FrequencyUnitFor(int64_t hz) {
  // The unit rows run from the largest (GHz) to hertz.
  for (int32_t index = 0; index < static_cast<int32_t>(FrequencyUnitItems.size()); ++index) {
    int32_t factor = 0;
    SelectFrequencyUnit(index, factor);
    // 7030000 Hz fails for GHz and MHz and comes out as 7030 kHz; zero divides evenly and takes
    // the first row.
    if (hz % factor != 0) continue;
    const int64_t whole = hz / factor;
    // Too large for this unit, and smaller units only make the number larger, so the loop runs out
    // and nothing is returned.
    if (whole > std::numeric_limits<int32_t>::max() || whole < std::numeric_limits<int32_t>::min())
      continue;
    return TFrequencyUnitChoice{index, static_cast<int32_t>(whole)};
  }
  return std::nullopt;
}

TFrequencyEntry EntryForFrequency(int64_t hz) {
  const std::optional<TFrequencyUnitChoice> unit = FrequencyUnitFor(hz);
  if (!unit) return {};
  return {true, std::to_string(unit->Whole), unit->UnitIndex};
}

}  // namespace zetl
