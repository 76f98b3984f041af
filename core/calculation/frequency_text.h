// Frequencies as text: the command line's frequency argument, and the frequency entry with
// its unit as the operator would type it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zetl {

struct TFrequencyText {
  enum class TStatus { Hertz, NotANumber, NotWholeHertz, TooLarge };
  TStatus Status = TStatus::NotANumber;
  int64_t Hz = 0;  // with Hertz
};

// Largest frequency the text is converted to; anything above lies beyond every limit.
inline constexpr int64_t MaxFrequencyTextHz = 1'000'000'000'000'000;

// A decimal number ("7", "7.074", ".5") followed by an optional unit Hz, kHz, MHz or GHz in
// any letter case, with or without spaces between; a bare number is hertz. The conversion is
// exact decimal arithmetic: "7.0745MHz" is 7074500 Hz, "1.5Hz" is not a whole number of hertz.
// The point always separates the fraction; decimalSeparator (the locale's, "," in Czech) does
// too, so that "7,5MHz" reads as the report under that locale writes numbers.
TFrequencyText ParseFrequencyText(std::string_view text, std::string_view decimalSeparator = ".");

// The frequency entry and unit row for a frequency in hertz: the largest unit in which the
// frequency is a whole number that the entry takes (32-bit). Status false when none does.
struct TFrequencyEntry {
  bool Fits = false;
  std::string Text;
  int32_t UnitIndex = 0;
};
TFrequencyEntry EntryForFrequency(int64_t hz);

// The same choice as numbers: the unit row and the whole number the entry would hold.
struct TFrequencyUnitChoice {
  int32_t UnitIndex = 0;
  int32_t Whole = 0;
};
std::optional<TFrequencyUnitChoice> FrequencyUnitFor(int64_t hz);

}  // namespace zetl
