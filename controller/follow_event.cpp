/*
 * Turns a follow event into one line of text. The event's kind picks a row of a bilingual table,
 * Figures supplies the two values for that row's placeholders, and Text fills them in and adds the
 * link's detail. Row order must match the enum, since the kind is used as the index.
 */
#include "follow_event.h"

#include <array>
#include <string_view>

#include "bilingual_text.h"
#include "command_status_text.h"

namespace zetl {

namespace {

// Each kind's line; %1 and %2 stand for its figures.
constexpr std::array<TBilingualText, 8> EventTexts{{
    {"%1 (%2)", "%1 (%2)"},
    {"transceiver nehlásí PTT: blokování při vysílání je vypnuto",
     "the rig cannot report PTT: the transmit interlock is off"},
    {"%1 Hz: %2", "%1 Hz: %2"},
    {"transceiver odpovídá na dotaz na kmitočet chybou %1",
     "the rig answers the frequency question with error %1"},
    {"%1 Hz: přeladění na krok %2 čeká na příjem",
     "%1 Hz: the retune to step %2 waits for receive"},
    {"přeladěno na krok %1", "retuned to step %1"},
    {"krok %1 nebyl odeslán: %2", "step %1 not sent: %2"},
    {"automatické posílání je vypnuto: sledování jen počítá",
     "automatic sending is off: following only calculates"},
}};
// Stops the build when a kind is added at the end without its row; it cannot notice rows in the
// wrong order.
static_assert(EventTexts.size() == static_cast<size_t>(TFollowEventKind::OnlyCalculating) + 1);

// Used in place of the command's own text, which already says the step was not sent; the NotSent
// row says so too, and the line would say it twice.
constexpr TBilingualText PortTooSlow{"port ho nepřevzal včas", "the port did not take it in time"};

// The two figures each kind's row names.
std::pair<std::string, std::string> Figures(const TFollowEvent& event, TLanguage language) {
  switch (event.Kind) {
    case TFollowEventKind::LinkChanged:
      return {std::string(Text(event.Reason, language)), FormatRigAddress(event.Address)};
    case TFollowEventKind::NoByte:
      return {std::to_string(event.FrequencyHz), Text(event.Result, language)};
    case TFollowEventKind::FrequencyError:
      return {std::to_string(event.RigError), {}};
    case TFollowEventKind::WaitingForReceive:
      return {std::to_string(event.FrequencyHz), std::to_string(event.Byte)};
    case TFollowEventKind::Retuned:
      return {std::to_string(event.Byte), {}};
    case TFollowEventKind::NotSent:
      return {std::to_string(event.Byte), event.Result.Status == TCommandStatus::NotSent
                                              ? std::string(PortTooSlow.In(language))
                                              : Text(event.Result, language)};
    // These rows have no placeholders, so two empty strings do.
    case TFollowEventKind::InterlockOff:
    case TFollowEventKind::OnlyCalculating:
      break;
  }
  return {};
}

}  // namespace

std::string Text(const TFollowEvent& event, TLanguage language) {
  const auto [first, second] = Figures(event, language);
  std::string text = Filled(EventTexts.at(static_cast<size_t>(event.Kind)).In(language),
                            {{"%1", first}, {"%2", second}});
  // Added after the filling, so a "%1" inside the detail stays as it is.
  if (event.Kind == TFollowEventKind::LinkChanged && !event.Detail.empty())
    text += ": " + event.Detail;
  return text;
}

}  // namespace zetl
