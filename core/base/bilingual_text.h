// One text the operator reads, Czech and English side by side, so that a text cannot lack its
// English without the table showing it. The Qt-free core's own way of translating.
#pragma once

#include <span>
#include <string_view>

#include "language.h"

namespace zetl {

struct TBilingualText {
  std::string_view Czech;  // UTF-8
  std::string_view English;

  constexpr std::string_view In(TLanguage language) const {
    return language == TLanguage::English ? English : Czech;
  }
};

// Whether every English text of the table is shorter than width characters (English is ASCII).
constexpr bool EnglishShorterThan(std::span<const TBilingualText> texts, size_t width) {
  for (const TBilingualText& text : texts)
    if (text.English.size() >= width) return false;
  return true;
}

}  // namespace zetl
