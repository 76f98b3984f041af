// ASCII tests for texts whose letters and digits are ASCII by definition: units, INI names,
// keys and protocol replies. Bytes above 127 (code page 1250, UTF-8) never fold or count as
// digits, so they must match exactly.
#pragma once

#include <algorithm>
#include <string_view>

namespace zetl {

constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal when ASCII letter case is ignored.
constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// At least one character, and each a decimal digit.
constexpr bool AllAsciiDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

}  // namespace zetl
