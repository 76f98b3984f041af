// The number-text rules written out a second time, as plainly as possible, for the fuzz
// targets to hold the program's own conversions against: regular expressions for the shapes
// and 64-bit arithmetic for the values.
#pragma once

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace zetl::fuzz {

using TextMatch = std::match_results<std::string_view::const_iterator>;

// Leading spaces, an optional sign, then decimal digits or a hexadecimal prefix with hex
// digits, and nothing else.
inline std::optional<int32_t> ReferenceIntegerText(std::string_view text) {
  static const std::regex shape(R"( *([+-]?)(?:([0-9]+)|(?:\$|x|X|0x|0X)([0-9A-Fa-f]+)))");
  TextMatch match;
  if (!std::regex_match(text.begin(), text.end(), match, shape)) return std::nullopt;
  const bool negative = match.str(1) == "-";
  const bool decimal = match[2].matched;
  std::string digits = decimal ? match.str(2) : match.str(3);
  digits.erase(0, digits.find_first_not_of('0'));  // leading zeros do not count
  if (digits.empty()) return 0;
  if (decimal) {
    if (digits.size() > 10) return std::nullopt;
    const int64_t value = negative ? -std::stoll(digits) : std::stoll(digits);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
  }
  if (digits.size() > 8) return std::nullopt;  // more than 32 significant bits
  const int64_t pattern = std::stoll(digits, nullptr, 16);
  int64_t value = pattern >= 0x80000000 ? pattern - 0x100000000 : pattern;
  if (negative) value = -value;
  if (value == 0x80000000) value = INT32_MIN;  // -(-2^31) does not fit and wraps to itself
  return static_cast<int32_t>(value);
}

// Leading spaces, an optional sign, then at least one character of: digits, optionally a
// point with digits, optionally an exponent with an optional sign and at least one digit.
inline bool ReferenceDecimalNumberText(std::string_view text) {
  static const std::regex shape(R"( *[+-]?([0-9]*(?:\.[0-9]*)?(?:[eE][+-]?[0-9]+)?))");
  TextMatch match;
  return std::regex_match(text.begin(), text.end(), match, shape) && match.length(1) > 0;
}

// Leading spaces, an optional sign and decimal digits only: the decimal numbers that can be
// whole numbers.
inline bool ReferenceSignedDigits(std::string_view text) {
  static const std::regex shape(R"( *[+-]?[0-9]+)");
  return std::regex_match(text.begin(), text.end(), shape);
}

}  // namespace zetl::fuzz
