/*
 * Turns how a put-back ended into one sentence: the end picks a bilingual row, with a separate one
 * for a byte put for a new frequency, the language picks the text, and the byte, frequency and
 * cause fill its placeholders.
 */
#include <array>
#include <cstddef>

#include "bilingual_text.h"
#include "command_status_text.h"
#include "put_back.h"

namespace zetl {

namespace {

// In the order of TPutBackEnd; OnLine's row is the predicted byte's, NewFrequency the other's.
constexpr std::array<TBilingualText, 6> Texts{{
    {"Relé se nepřepínala.", "Nothing was switched."},
    {"Na lince je předpovězený krok {byte}.", "The predicted step {byte} is on the line."},
    {"Krok {byte} neodešel: {cause}.", "Step {byte} did not go out: {cause}."},
    {"Transceiver do 30 s nehlásil příjem: relé zůstala, jak byla.",
     "PTT did not read receive within 30 s: the relays stay as they were."},
    {"Zastaveno: relé zůstala, jak jsou.", "Stopped: the relays stay as they are."},
    {"Sledování přeladí na nový kmitočet.", "Following retunes to the new frequency."},
}};
// Following has the value 5, so six rows match; an end added after it must replace it here and
// bring its own row.
static_assert(static_cast<size_t>(TPutBackEnd::Following) + 1 == Texts.size());

constexpr TBilingualText NewFrequency{"Na lince je krok {byte} pro {hz} Hz.",
                                      "Step {byte} for {hz} Hz is on the line."};

}  // namespace

std::string Text(const TPutBack& putBack, TLanguage language) {
  const bool forNewFrequency = putBack.End == TPutBackEnd::OnLine && putBack.FrequencyHz;
  const TBilingualText& row = forNewFrequency ? NewFrequency : RowOf(Texts, putBack.End);
  // The 0 for a missing frequency is not shown, since {hz} stands only in NewFrequency, chosen
  // when the frequency is set.
  return Filled(row.In(language), {{"{byte}", std::to_string(putBack.Byte)},
                                   {"{hz}", std::to_string(putBack.FrequencyHz.value_or(0))},
                                   {"{cause}", Text(putBack.Result, language)}});
}

}  // namespace zetl
