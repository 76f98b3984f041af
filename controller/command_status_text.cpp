#include "command_status_text.h"

#include <array>

#include "bilingual_text.h"
#include "error_text.h"
#include "port_fault.h"

namespace zetl {

namespace {

// In the order of TCommandStatus. The statuses that carry an error or name a port (Failed,
// PortUnavailable, NoPortHeld, SendFailed) take their words from it and have empty rows.
constexpr std::array<TBilingualText, 11> StatusTexts{{
    {"", ""},
    {"kmitočet není číslo", "the frequency is no number"},
    {"kmitočet je mimo meze", "outside the limits"},
    {"", ""},
    {"", ""},
    {"", ""},
    {"krok nebyl odeslán: port ho nepřevzal včas",
     "the step was not sent: the port did not take it within the time-out"},
    {"", ""},
    {"kmitočet je mimo rozsah banky", "outside the bank's range"},
    {"nejprve vypočítejte kapacitu obvodu", "calculate a frequency first"},
    {"hledání už běží", "a search is already running"},
}};
static_assert(static_cast<size_t>(TCommandStatus::Searching) + 1 == StatusTexts.size());

std::string Text(TCommandStatus status, const TError& error, int32_t portNumber,
                 TLanguage language) {
  switch (status) {
    case TCommandStatus::Failed:
      return Text(error, language);
    case TCommandStatus::PortUnavailable:
    case TCommandStatus::NoPortHeld:
      return Text(TPortProblem::Unavailable, portNumber, language);
    case TCommandStatus::SendFailed:
      return Text(TPortProblem::WriteFailed, portNumber, language);
    default:
      return std::string(RowOf(StatusTexts, status).In(language));
  }
}

}  // namespace

std::string Text(const TCommandResult& result, TLanguage language) {
  return Text(result.Status, result.Error, result.PortNumber, language);
}

}  // namespace zetl
