/*
 * Converts a typed frequency to whole hertz in integer arithmetic alone, and hertz back to a
 * number with a unit row. Parsing runs left to right through digits, an optional decimal mark and
 * fraction, spaces and the unit, whose power of ten tells how many fraction digits count. The way
 * back takes the largest unit that divides evenly.
 */
#include "frequency_text.h"

#include <array>
#include <limits>

#include "antenna_parameters.h"
#include "ascii_text.h"

namespace zetl {

namespace {

// The unit's power of ten, or -1 for a text that is no unit.
int UnitExponent(std::string_view unit) {
  if (unit.empty() || EqualIgnoringAsciiCase(unit, "hz")) return 0;
  if (EqualIgnoringAsciiCase(unit, "khz")) return 3;
  if (EqualIgnoringAsciiCase(unit, "mhz")) return 6;
  if (EqualIgnoringAsciiCase(unit, "ghz")) return 9;
  return -1;
}

}  // namespace

TFrequencyText ParseFrequencyText(std::string_view text, std::string_view decimalSeparator) {
  using TStatus = TFrequencyText::TStatus;
  size_t pos = 0;
  const size_t integerStart = pos;
  while (pos < text.size() && IsAsciiDigit(text[pos])) ++pos;
  const std::string_view integerDigits = text.substr(integerStart, pos - integerStart);
  std::string_view fractionDigits;
  const bool point = pos < text.size() && text[pos] == '.';
  // A point is accepted whatever the separator is; the separator may be several bytes long, hence
  // the advance by its size.
  const bool separator =
      !point && !decimalSeparator.empty() && text.substr(pos).starts_with(decimalSeparator);
  if (point || separator) {
    pos += point ? 1 : decimalSeparator.size();
    const size_t fractionStart = pos;
    while (pos < text.size() && IsAsciiDigit(text[pos])) ++pos;
    fractionDigits = text.substr(fractionStart, pos - fractionStart);
  }
  // Digits on one side are enough, as in ".5 MHz" or "5."; a sign or a leading space leaves both
  // sides empty.
  if (integerDigits.empty() && fractionDigits.empty()) return {TStatus::NotANumber};
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const int exponent = UnitExponent(text.substr(pos));
  if (exponent < 0) return {TStatus::NotANumber};

  // Digits that lie below one hertz must all be zero.
  const size_t wholeFractionDigits = std::min(fractionDigits.size(), static_cast<size_t>(exponent));
  // In hertz "7.0" passes and "7.5" does not; in MHz the test starts at the seventh fraction
  // digit.
  if (fractionDigits.substr(wholeFractionDigits).find_first_not_of('0') != std::string_view::npos)
    return {TStatus::NotWholeHertz};

  // hz = integer digits, then the fraction's whole-hertz digits, padded to the unit.
  int64_t hz = 0;
  bool tooLarge = false;
  const auto append = [&](char digit) {
    // Tested before multiplying, so hz never passes the limit; once the flag is set, hz stays put
    // and later digits cannot clear it.
    if (hz > (MaxFrequencyTextHz - (digit - '0')) / 10) tooLarge = true;
    if (!tooLarge) hz = hz * 10 + (digit - '0');
  };
  for (char digit : integerDigits) append(digit);
  for (char digit : fractionDigits.substr(0, wholeFractionDigits)) append(digit);
  // "7.0305 MHz" has appended 70305 by now; two zeros make it 7030500.
  for (size_t i = wholeFractionDigits; i < static_cast<size_t>(exponent); ++i) append('0');
  if (tooLarge) return {TStatus::TooLarge};
  return {TStatus::Hertz, hz};
}

std::optional<TFrequencyUnitChoice> FrequencyUnitFor(int64_t hz) {
  // The unit rows run from the largest (GHz) to hertz.
  for (int32_t index = 0; index < static_cast<int32_t>(FrequencyUnitItems.size()); ++index) {
    int32_t factor = 0;
    SelectFrequencyUnit(index, factor);
    if (hz % factor != 0) continue;
    const int64_t whole = hz / factor;
    // 3000000001 divides evenly only by 1 and exceeds int32_t, so it gets no unit; 7030000 becomes
    // 7030 kHz.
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
