#include "command_status_text.h"

#include <array>

#include "Serial.h"
#include "bilingual_text.h"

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

// An error's words: its English where it has its own, else as it came.
const std::string& MessageIn(const std::string& message, const std::string& english,
                             TLanguage language) {
  return language == TLanguage::English && !english.empty() ? english : message;
}

}  // namespace

std::string Text(TCommandStatus status, std::string_view message, TLanguage language) {
  for (const TStatusText& text : StatusTexts)
    if (text.Status == status)
      return std::string(TBilingualText{text.Czech, text.English}.In(language));
  return std::string(message);
}

std::string Text(const TCommandResult& result, TLanguage language) {
  switch (result.Status) {
    case TCommandStatus::PortUnavailable:
    case TCommandStatus::NoPortHeld:
      return PortUnavailableText(result.PortNumber, language);
    case TCommandStatus::SendFailed:
      return PortWriteFailedText(result.PortNumber, language);
    default:
      return Text(result.Status, MessageIn(result.Message, result.EnglishMessage, language),
                  language);
  }
}

std::string CzechText(TCommandStatus status, std::string_view message) {
  return Text(status, message, TLanguage::Czech);
}

std::string EnglishText(TCommandStatus status, std::string_view message) {
  return Text(status, message, TLanguage::English);
}

}  // namespace zetl
