#include "search_outcome_text.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "bilingual_text.h"

namespace zetl {

namespace {

struct TOutcomeText {
  TSearchOutcome Outcome;
  std::string_view Czech;  // UTF-8; {byte} and {height} stand for the search's figures
  std::string_view English;
};

// In the order of TSearchOutcome.
constexpr std::array<TOutcomeText, 9> Texts{{
    {TSearchOutcome::ClearPeak, "Rezonance nalezena: krok {byte}, {height} dB nad mediánem okna.",
     "Clear peak at byte {byte}, {height} dB over the window's median."},
    {TSearchOutcome::NoClearPeak,
     "Zřetelné maximum nenalezeno; na lince je opět předpovězený krok {byte}.",
     "No clear peak: the predicted byte {byte} is back on the line."},
    {TSearchOutcome::Keyed,
     "Vysílalo se: hledání zastaveno, předpovězený krok {byte} se vrátil po návratu na příjem.",
     "The transmitter was keyed: the search stopped, and the predicted byte {byte} went back once "
     "the rig received again."},
    {TSearchOutcome::KeyedTooLong,
     "Vysílalo se déle než 30 s: hledání zastaveno, relé zůstala, jak byla.",
     "The transmitter stayed keyed, or PTT unreadable, for 30 s: the search gave up and left the "
     "relays as they were."},
    {TSearchOutcome::NoPtt,
     "Transceiver nehlásí příjem (PTT): hledání nezačalo, aby relé nepřepínala při vysílání.",
     "The rig cannot report PTT (or did not say it receives): no search without the transmit "
     "interlock; nothing was switched."},
    {TSearchOutcome::NoSMeter, "Transceiver nehlásí S-metr: rezonanci podle šumu nelze hledat.",
     "The rig's S-meter (l STRENGTH) did not answer: no search without it."},
    {TSearchOutcome::RigLost,
     "Spojení s rigctld se ztratilo: hledání zastaveno, relé zůstala, jak jsou.",
     "The rig went away mid-search: the relays stay as they are."},
    {TSearchOutcome::PortFailed, "Krok nebyl odeslán: hledání zastaveno.",
     "The byte was not sent; the relays stay as they are."},
    {TSearchOutcome::Stopped, "Hledání zastaveno, relé zůstala, jak jsou.",
     "The search was stopped: the relays stay as they are."},
}};
static_assert(static_cast<size_t>(TSearchOutcome::Stopped) + 1 == Texts.size());

void Replace(std::string& text, std::string_view mark, const std::string& value) {
  if (const size_t at = text.find(mark); at != std::string::npos)
    text.replace(at, mark.size(), value);
}

// The peak's height over the window's median, one decimal, with the given separator.
std::string Height(const TResonanceSearch& search, std::string_view decimalSeparator) {
  const double height =
      search.Peak() && search.WindowMedianDb() ? search.Peak()->Db - *search.WindowMedianDb() : 0.0;
  const long tenths = std::lround(height * 10);
  return std::to_string(tenths / 10) + std::string(decimalSeparator) +
         std::to_string(std::labs(tenths % 10));
}

std::string Filled(TSearchOutcome outcome, const TResonanceSearch& search, TLanguage language,
                   std::string_view decimalSeparator) {
  const TOutcomeText& text = Texts.at(static_cast<size_t>(outcome));
  std::string result(TBilingualText{text.Czech, text.English}.In(language));
  const bool clear = outcome == TSearchOutcome::ClearPeak && search.Peak();
  Replace(result, "{byte}", std::to_string(clear ? search.Peak()->Byte : search.PredictedByte()));
  Replace(result, "{height}", Height(search, decimalSeparator));
  return result;
}

}  // namespace

std::string CzechText(TSearchOutcome outcome, const TResonanceSearch& search,
                      std::string_view decimalSeparator) {
  return Filled(outcome, search, TLanguage::Czech, decimalSeparator);
}

std::string EnglishText(TSearchOutcome outcome, const TResonanceSearch& search) {
  return Filled(outcome, search, TLanguage::English, ".");
}

std::string Text(TSearchOutcome outcome, const TResonanceSearch& search,
                 std::string_view decimalSeparator, TLanguage language) {
  return Filled(outcome, search, language, decimalSeparator);
}

}  // namespace zetl
