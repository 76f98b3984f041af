#include "number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ascii_text.h"
#include "errors.h"

namespace zetl {

namespace {

int HexDigitValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

size_t SkipSpaces(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The digits behind a hexadecimal prefix, or nothing when the text has no such prefix.
std::optional<std::string_view> HexDigitsBehindPrefix(std::string_view text) {
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    return text.substr(1);
  }
  if (text.starts_with("0x") || text.starts_with("0X")) return text.substr(2);
  return std::nullopt;
}

// At most 32 significant bits; the pattern is read as two's complement, so "$FFFFFFFF" is -1.
std::optional<int32_t> ParseHexDigits(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  int significant = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    if (significant > 0 || digit != 0) ++significant;
    if (significant > 8) return std::nullopt;
    value = value * 16u + static_cast<uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

std::optional<int32_t> ParseDecimalDigits(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
  int64_t value = 0;
  for (char c : digits) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// The first 16 significant decimal digits of a positive finite double, cut off (not
// rounded) from its exact decimal expansion, and the exponent of the first digit.
struct TLeadingDigits {
  std::array<char, 16> Digits;
  int Exponent;  // value = d1.d2d3... x 10^Exponent
};

// Reads "d.ddd...e[+-]xx" as printed in scientific form.
TLeadingDigits ReadScientific(const char* text, const char* end) {
  TLeadingDigits result{};
  result.Digits[0] = text[0];
  for (size_t i = 1; i < result.Digits.size(); ++i) result.Digits[i] = text[i + 1];
  const char* e = text;
  while (*e != 'e') ++e;
  const char* exponent = e + 1;
  if (*exponent == '+') ++exponent;
  std::from_chars(exponent, end, result.Exponent);
  return result;
}

// How many significant decimal digits the exact expansion of a positive double has (at
// most one too many). m x 2^-k with m odd has exactly k digits after the decimal point.
int ExactDigitCount(double magnitude, int firstDigitExponent) {
  int binaryExponent = 0;
  const double fraction = std::frexp(magnitude, &binaryExponent);
  const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  const int lastBitExponent = binaryExponent - 53 + std::countr_zero(mantissa);
  const int digitsAfterPoint = lastBitExponent < 0 ? -lastBitExponent : 0;
  return firstDigitExponent + 1 + digitsAfterPoint;
}

TLeadingDigits ExactLeadingDigits(double magnitude) {
  // 20 correctly rounded digits. Digits 1 to 16 are the exact ones unless rounding carried
  // into digit 16, which leaves digits 17 to 20 reading 0000 (9999 is checked as well), and
  // no rounding happened at all when the exact expansion has at most 20 digits.
  std::array<char, 64> quick{};
  const auto [quickEnd, quickError] = std::to_chars(quick.data(), quick.data() + quick.size(),
                                                    magnitude, std::chars_format::scientific, 19);
  const TLeadingDigits rounded = ReadScientific(quick.data(), quickEnd);
  const std::string_view tail(quick.data() + 17, 4);
  const int exactDigits = ExactDigitCount(magnitude, rounded.Exponent);
  if (quickError == std::errc{} && ((tail != "0000" && tail != "9999") || exactDigits <= 20)) {
    return rounded;
  }
  // At most 768 digits: the buffer holds the whole exact expansion, which glibc prints exactly.
  std::array<char, 800> exact{};
  const int length = std::snprintf(exact.data(), exact.size(), "%.*e", exactDigits - 1, magnitude);
  return ReadScientific(exact.data(), exact.data() + length);
}

// Rounds to 15 significant digits (a 16th digit of 5 or more rounds up) and drops trailing
// zeros. Returns the digits and E with value = 0.d1d2... x 10^E.
std::string RoundedSignificantDigits(double magnitude, int& decimalExponent) {
  const TLeadingDigits leading = ExactLeadingDigits(magnitude);
  std::string digits(leading.Digits.data(), 15);
  decimalExponent = leading.Exponent + 1;
  if (leading.Digits[15] >= '5') {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++decimalExponent;
    } else {
      ++digits[i - 1];
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

std::string FixedNotation(const std::string& digits, int decimalExponent,
                          std::string_view separator) {
  if (decimalExponent <= 0) {
    return "0" + std::string(separator) + std::string(static_cast<size_t>(-decimalExponent), '0') +
           digits;
  }
  const size_t integerDigits = static_cast<size_t>(decimalExponent);
  if (digits.size() <= integerDigits) {
    return digits + std::string(integerDigits - digits.size(), '0');
  }
  return digits.substr(0, integerDigits) + std::string(separator) + digits.substr(integerDigits);
}

std::string ScientificNotation(const std::string& digits, int decimalExponent,
                               std::string_view separator) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) text += std::string(separator) + digits.substr(1);
  return text + "E" + std::to_string(decimalExponent - 1);
}

}  // namespace

std::optional<int32_t> ParseIntegerText(std::string_view text) {
  std::string_view rest = text.substr(SkipSpaces(text));
  bool negative = false;
  if (rest.starts_with('+') || rest.starts_with('-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (const auto hexDigits = HexDigitsBehindPrefix(rest)) {
    return ParseHexDigits(*hexDigits, negative);
  }
  return ParseDecimalDigits(rest, negative);
}

bool IsIntegerText(std::string_view text) { return ParseIntegerText(text).has_value(); }

int32_t StrToInt(std::string_view text) {
  if (const auto value = ParseIntegerText(text)) return *value;
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

int32_t StrToIntDef(std::string_view text, int32_t defaultValue) {
  return ParseIntegerText(text).value_or(defaultValue);
}

std::string IntToStr(int32_t value) {
  std::array<char, 16> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

bool IsDecimalNumberText(std::string_view text) {
  size_t i = SkipSpaces(text);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  while (i < text.size() && IsAsciiDigit(text[i])) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size() || !IsAsciiDigit(text[i])) return false;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i;
  }
  return i == text.size();
}

std::string FloatToStr(double value, std::string_view decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";  // negative zero too
  int decimalExponent = 0;
  const std::string digits = RoundedSignificantDigits(std::fabs(value), decimalExponent);
  const bool fixed = decimalExponent >= -3 && decimalExponent <= 15;
  const std::string text = fixed ? FixedNotation(digits, decimalExponent, decimalSeparator)
                                 : ScientificNotation(digits, decimalExponent, decimalSeparator);
  return value < 0 ? "-" + text : text;
}

std::string FloatToStr(double value) { return FloatToStr(value, CurrentDecimalSeparator()); }

std::string CurrentDecimalSeparator() {
  const std::lconv* conventions = std::localeconv();
  if (conventions == nullptr || conventions->decimal_point == nullptr ||
      *conventions->decimal_point == '\0') {
    return ".";
  }
  return conventions->decimal_point;
}

}  // namespace zetl
