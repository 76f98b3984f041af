/*
 * Turns the outcome of a resonance search into one sentence for the operator, in the language
 * asked for. The outcome first picks a row from one of two tables, depending on whether the search
 * had put a byte on the line; the search's figures then replace the placeholders in that row. The
 * search is only read, through its accessors, and nothing is kept between calls.
 */
#include "search_outcome_text.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "bilingual_text.h"

namespace zetl {

namespace {

// In the order of TSearchOutcome; {byte}, {height} and {moved} stand for the search's figures.
// Each says only what holds whether or not a byte had moved; WhenSwitched says more where one
// had.
constexpr std::array<TBilingualText, 11> Texts{{
    {"Rezonance nalezena: krok {byte}, {height} dB nad mediánem okna.",
     "Clear peak at step {byte}, {height} dB over the window's median."},
    {"Zřetelné maximum nenalezeno; relé se nepřepínala.", "No clear peak; nothing was switched."},
    {"Transceiver vysílá: hledání nezačalo, relé se nepřepínala.",
     "The transmitter is keyed: the search did not start, and nothing was switched."},
    {"Vysílalo se déle než 30 s: hledání zastaveno, relé zůstala, jak byla.",
     "The transmitter stayed keyed, or PTT unreadable, for 30 s: the search gave up and left the "
     "relays as they were."},
    {"Transceiver nehlásí příjem (PTT): hledání nezačalo, aby relé nepřepínala při vysílání.",
     "The rig cannot report PTT (or did not say it receives): no search without the transmit "
     "interlock; nothing was switched."},
    {"Transceiver nehlásí S-metr: rezonanci podle šumu nelze hledat.",
     "The rig's S-meter (l STRENGTH) did not answer: no search without it."},
    {"Spojení s rigctld se ztratilo: hledání zastaveno, relé zůstala, jak jsou.",
     "The rig went away mid-search: the relays stay as they are."},
    {"Krok nebyl odeslán: hledání zastaveno.",
     "The step was not sent; the relays stay as they are."},
    {"Hledání zastaveno, relé zůstala, jak jsou.",
     "The search was stopped: the relays stay as they are."},
    {"Transceiver se během hledání přeladil na {moved} Hz: hledání zastaveno, nic se neukládá.",
     "The rig moved to {moved} Hz mid-search: the search stopped and keeps nothing."},
    {"Hledání přerušeno.", "The search was interrupted."},
}};
// Interrupted has the value 10, so 11 rows are due. An outcome inserted before it breaks the build
// until its row is added; this holds as long as Interrupted stays the last enumerator. The order
// of the rows is not checked here.
static_assert(static_cast<size_t>(TSearchOutcome::Interrupted) + 1 == Texts.size());

// The sentences of the outcomes that end differently once a byte had moved.
struct TSwitchedText {
  TSearchOutcome Outcome;
  TBilingualText Text;
};
// Rows are found by their Outcome, so their order is free. The count must match the rows: a spare
// entry would be zero-initialised and so match ClearPeak, the enumerator with value 0.
constexpr std::array<TSwitchedText, 3> WhenSwitched{{
    {TSearchOutcome::NoClearPeak,
     {"Zřetelné maximum nenalezeno; na lince je opět předpovězený krok {byte}.",
      "No clear peak: the predicted step {byte} is back on the line."}},
    {TSearchOutcome::Keyed,
     {"Vysílalo se: hledání zastaveno; na lince je předpovězený krok {byte}, při vysílání se "
      "relé nepřepínala.",
      "The transmitter was keyed: the search stopped, and the predicted step {byte} is on the "
      "line; no relay moved while it transmitted."}},
    {TSearchOutcome::NoSMeter,
     {"Transceiver přestal hlásit S-metr: hledání zastaveno, na lince je opět předpovězený krok "
      "{byte}.",
      "The rig's S-meter (l STRENGTH) stopped answering: the search stopped, and the predicted "
      "step {byte} is back on the line."}},
}};

const TBilingualText& RowFor(TSearchOutcome outcome, const TResonanceSearch& search) {
  // LineByte() is empty until a byte was put. An outcome without a row here falls through to its
  // general sentence.
  if (search.LineByte())
    for (const TSwitchedText& row : WhenSwitched)
      if (row.Outcome == outcome) return row.Text;
  return RowOf(Texts, outcome);
}

// The peak's height over the window's median, one decimal, with the given separator.
std::string Height(const TResonanceSearch& search, std::string_view decimalSeparator) {
  // Worked out for every outcome, so a search that ended before its window was judged gets 0.0
  // here.
  const double height =
      search.Peak() && search.WindowMedianDb() ? search.Peak()->Db - *search.WindowMedianDb() : 0.0;
  // Rounding comes before the split so that a carry reaches the whole part: 6.96 gives 70 tenths
  // and reads 7.0.
  const long tenths = std::lround(height * 10);
  return std::to_string(tenths / 10) + std::string(decimalSeparator) +
         std::to_string(std::labs(tenths % 10));
}

}  // namespace

std::string Text(TSearchOutcome outcome, const TResonanceSearch& search,
                 std::string_view decimalSeparator, TLanguage language) {
  // The outcome is tested too, because a peak judged not clear also leaves Peak() set, while that
  // sentence names the predicted step.
  const bool clear = outcome == TSearchOutcome::ClearPeak && search.Peak();
  // The 0 stands in for outcomes other than Moved, whose sentences have no {moved}.
  return Filled(RowFor(outcome, search).In(language),
                {{"{byte}", std::to_string(clear ? search.Peak()->Byte : search.PredictedByte())},
                 {"{height}", Height(search, decimalSeparator)},
                 {"{moved}", std::to_string(search.MovedToHz().value_or(0))}});
}

}  // namespace zetl
