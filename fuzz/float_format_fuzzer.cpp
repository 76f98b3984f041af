// The general number format on arbitrary doubles: its digits equal those of the exact
// decimal expansion rounded half-up at the 16th digit, the notation follows the thresholds,
// and the text reads back to a value that gives the same text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "number_text.h"
#include "require.h"

namespace {

using zetl::fuzz::Require;

// The text the format must give for a finite, non-zero value, with "." as separator.
std::string ExpectedText(double value) {
  // Every double has at most 767 significant digits, so 801 show it exactly.
  char exact[1024];
  std::snprintf(exact, sizeof exact, "%.800e", std::fabs(value));
  std::string digits(1, exact[0]);
  digits += std::string(exact + 2, 15);  // digits 2 to 16
  const int exponent = std::atoi(std::strchr(exact, 'e') + 1);

  // 15 digits, rounded up when the 16th is 5 or more (half-up, never to even).
  uint64_t significand = std::stoull(digits.substr(0, 15));
  int firstDigitExponent = exponent;  // value = d1.d2d3... x 10^exponent
  if (digits[15] >= '5') ++significand;
  if (significand == 1'000'000'000'000'000) {
    significand /= 10;
    ++firstDigitExponent;
  }
  std::string rounded = std::to_string(significand);
  rounded.erase(rounded.find_last_not_of('0') + 1);

  const int e = firstDigitExponent + 1;  // value = 0.d1d2... x 10^e
  std::string text;
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      text = "0." + std::string(static_cast<size_t>(-e), '0') + rounded;
    } else if (rounded.size() <= static_cast<size_t>(e)) {
      text = rounded + std::string(static_cast<size_t>(e) - rounded.size(), '0');
    } else {
      text =
          rounded.substr(0, static_cast<size_t>(e)) + "." + rounded.substr(static_cast<size_t>(e));
    }
  } else {
    text = rounded.substr(0, 1);
    if (rounded.size() > 1) text += "." + rounded.substr(1);
    text += "E" + std::to_string(e - 1);
  }
  return value < 0 ? "-" + text : text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  double value = 0;
  std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
  const std::string text = zetl::FloatToStr(value, ".");
  if (!std::isfinite(value)) return 0;  // the program never formats these
  if (value == 0) {
    Require(text == "0");
    return 0;
  }
  Require(text == ExpectedText(value));

  // Another separator changes that one character and nothing else.
  std::string withComma = text;
  if (const size_t point = withComma.find('.'); point != std::string::npos) withComma[point] = ',';
  Require(zetl::FloatToStr(value, ",") == withComma);

  // Read back, the text formats to itself (15 digits always survive the round trip), save
  // near the largest double, where the rounded text lies beyond it.
  const double readBack = std::strtod(text.c_str(), nullptr);
  Require(std::isinf(readBack) || zetl::FloatToStr(readBack, ".") == text);
  return 0;
}
