#include "error_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "bilingual_text.h"

namespace zetl {

namespace {

enum TPhrase : size_t { NoInductance, DecimalMark, PhraseCount };

// In the order of TPhrase; {loop} and {wire} stand for the diameters.
constexpr std::array<TBilingualText, PhraseCount> Phrases{{
    {"Smyčka o průměru {loop} s vodičem o průměru {wire} nemá kladnou indukčnost: průměr smyčky "
     "musí být větší než 0,72 průměru vodiče",
     "A loop of {loop} with a wire of {wire} has no positive inductance: both diameters must be "
     "above zero and the loop more than 0.72 times as wide as the wire"},
    {",", "."},
}};

// A diameter with up to six significant digits and the language's decimal mark; to_chars, so
// that the process locale puts in no separator of its own.
std::string Millimetres(double mm, TLanguage language) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), mm,
                                    std::chars_format::general, 6);
  std::string text(buffer.data(), result.ptr);
  std::replace(text.begin(), text.end(), '.', Phrases[DecimalMark].In(language).front());
  return text + " mm";
}

}  // namespace

ENoInductance::ENoInductance(TNoInductance loop)
    : Exception(Text(loop, TLanguage::Czech)), Loop_(loop) {}

TError ErrorOf(const std::exception& error) {
  if (const auto* loop = dynamic_cast<const ENoInductance*>(&error))
    return {TError::TKind::NoInductance, {}, loop->Loop()};
  return ErrorInWords(error.what());
}

TError ErrorInWords(std::string words) { return {TError::TKind::OwnWords, std::move(words), {}}; }

std::string Text(const TNoInductance& loop, TLanguage language) {
  return Filled(Phrases[NoInductance].In(language),
                {{"{loop}", Millimetres(loop.LoopDiameterMm, language)},
                 {"{wire}", Millimetres(loop.WireDiameterMm, language)}});
}

std::string Text(const TError& error, TLanguage language) {
  switch (error.Kind) {
    case TError::TKind::None:
      return {};
    case TError::TKind::OwnWords:
      return error.OwnWords;
    case TError::TKind::NoInductance:
      return Text(error.Loop, language);
  }
  return {};
}

}  // namespace zetl
