// One text the operator reads, Czech and English side by side, so that a text cannot lack its
// English without the table showing it. The Qt-free core's own way of translating: each family
// of texts (a status, a cause, an outcome) keeps one table of these rows and one Text(value,
// language) that reads it.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "language.h"

namespace zetl {

struct TBilingualText {
  std::string_view Czech;  // UTF-8
  std::string_view English;

  constexpr std::string_view In(TLanguage language) const {
    return language == TLanguage::English ? English : Czech;
  }
};

// The row of a table kept in the order of an enumeration.
template <class TValue, size_t Size>
constexpr const TBilingualText& RowOf(const std::array<TBilingualText, Size>& table, TValue value) {
  return table.at(static_cast<size_t>(value));
}

// A text with each mark ("{port}") replaced by its value; a mark the text lacks is left out.
inline std::string Filled(std::string_view text,
                          std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::string filled(text);
  for (const auto& [mark, value] : values)
    if (const size_t at = filled.find(mark); at != std::string::npos)
      filled.replace(at, mark.size(), value);
  return filled;
}

// Whether every English text of the table is shorter than width characters (English is ASCII).
constexpr bool EnglishShorterThan(std::span<const TBilingualText> texts, size_t width) {
  for (const TBilingualText& text : texts)
    if (text.English.size() >= width) return false;
  return true;
}

}  // namespace zetl
