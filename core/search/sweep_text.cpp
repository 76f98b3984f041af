/*
 * Turns the result of a bank measurement, or the reason a byte was skipped, into fixed wording.
 * Two constant tables hold the wording, and an enumerator's numeric value serves as the row
 * number, so the enum and its table must change together. The lookups build no text and keep no
 * state: they pick a row, then a language where the row has two.
 */
#include "sweep_text.h"

#include <array>

#include "bilingual_text.h"

namespace zetl {

namespace {

// In the order of TSweepOutcome.
constexpr std::array<TBilingualText, 9> OutcomeTexts{{
    {"Banka změřena: změřené kroky určují všechny kapacity; kmitočet a krok jsou zpět.",
     "The bank is measured: the bytes measured pin every step; the frequency and the byte are "
     "back."},
    {"Zřetelných maxim je málo na určení všech kroků; kmitočet a krok jsou zpět.",
     "Too few clear peaks to pin every step; the frequency and the byte are back."},
    {"Vysílalo se: měření zastaveno, kmitočet a krok se vrátily po návratu na příjem.",
     "The transmitter was keyed: the measurement stopped, and the frequency and the byte went "
     "back once the rig received again."},
    {"Vysílalo se déle než 30 s: měření zastaveno, kmitočet a relé zůstaly, jak byly.",
     "The transmitter stayed keyed, or PTT unreadable, for 30 s: the measurement gave up and left "
     "the frequency and the relays as they were."},
    {"Transceiver nehlásí příjem (PTT): měření nezačalo, aby relé nepřepínala při vysílání.",
     "The rig cannot report PTT (or did not say it receives): no measurement without the "
     "transmit interlock; nothing was moved."},
    {"Transceiver nehlásí S-metr: banku podle šumu nelze změřit.",
     "The rig's S-meter (l STRENGTH) did not answer: no measurement without it."},
    {"Spojení s rigctld se ztratilo: měření zastaveno, kmitočet a relé zůstaly, jak byly.",
     "The rig went away mid-measurement: the frequency and the relays stay as they were left."},
    {"Krok nebyl odeslán: měření zastaveno, kmitočet je zpět.",
     "The step was not sent: the measurement stopped, the frequency is back, the relays stay as "
     "they are."},
    {"Měření zastaveno; kmitočet a krok jsou zpět.",
     "The measurement was stopped; the frequency and the byte are back."},
}};
// Stopped has to be 8 for the nine rows to match. This checks the count only: two rows swapped
// would still compile and show the wrong sentence.
static_assert(static_cast<size_t>(TSweepOutcome::Stopped) + 1 == OutcomeTexts.size());

// Word and text share a row, so one index serves both and they cannot drift apart.
struct TSkipRow {
  std::string_view Word;
  TBilingualText Text;
};

// In the order of TSweepSkip.
constexpr std::array<TSkipRow, 5> Skips{{
    {"quiet_band",
     {"tiché pásmo: maximum nevystupuje nad okraje",
      "a quiet band: no peak stands "
      "clear of the sweep's edges"}},
    {"signal_in_passband",
     {"signál v propustném pásmu: skok užší než křivka smyčky",
      "a signal in the passband: a jump narrower than the loop's curve"}},
    {"peak_at_edge",
     {"maximum na okraji rozmítání: rezonance může ležet dál",
      "the peak at the sweep's edge: the resonance may lie beyond"}},
    {"no_peak_shape", {"vrchol nemá tvar rezonance", "the top does not curve like a resonance"}},
    {"frequency_refused",
     {"transceiver odmítl kmitočet rozmítání", "the rig refused a frequency of the sweep"}},
}};
// FrequencyRefused must be 4 for five rows. A new reason placed after it needs its own row, and
// this line must then name the new last enumerator.
static_assert(static_cast<size_t>(TSweepSkip::FrequencyRefused) + 1 == Skips.size());

}  // namespace

// The outcome selects the row first, then the language selects one of its two sentences.
std::string_view Text(TSweepOutcome outcome, TLanguage language) {
  return RowOf(OutcomeTexts, outcome).In(language);
}

// A value outside 0 to 4 makes at() throw std::out_of_range instead of reading past the table.
std::string_view Text(TSweepSkip skip, TLanguage language) {
  return Skips.at(static_cast<size_t>(skip)).Text.In(language);
}

// Takes no language, so the word is the same whatever the operator reads. The view points at a
// string literal and stays valid for the whole run.
std::string_view SkipWord(TSweepSkip skip) { return Skips.at(static_cast<size_t>(skip)).Word; }

}  // namespace zetl
