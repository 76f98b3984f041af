#include "command_status_text.h"

#include <array>

namespace zetl {

namespace {

struct TStatusText {
  TCommandStatus Status;
  std::string_view Czech;  // UTF-8
  std::string_view English;
};

// The statuses that carry an error (Failed, PortUnavailable, NoPortHeld, SendFailed) say it
// in its own words and have no row.
constexpr std::array<TStatusText, 6> StatusTexts{{
    {TCommandStatus::Done, "", ""},
    {TCommandStatus::EntryRejected, "kmitočet není číslo", "the frequency is no number"},
    {TCommandStatus::OutOfRange, "kmitočet je mimo meze", "outside the limits"},
    {TCommandStatus::NotSent, "krok nebyl odeslán: port ho nepřevzal včas",
     "the byte was not sent: the port did not take it within the time-out"},
    {TCommandStatus::OutOfBankRange, "kmitočet je mimo rozsah banky", "outside the bank's range"},
    {TCommandStatus::NoCalculation, "nejprve vypočítejte kapacitu obvodu",
     "calculate a frequency first"},
}};

std::string Text(TCommandStatus status, std::string_view message, bool czech) {
  for (const TStatusText& text : StatusTexts)
    if (text.Status == status) return std::string(czech ? text.Czech : text.English);
  return std::string(message);
}

}  // namespace

std::string CzechText(TCommandStatus status, std::string_view message) {
  return Text(status, message, true);
}

std::string EnglishText(TCommandStatus status, std::string_view message) {
  return Text(status, message, false);
}

}  // namespace zetl
