/*
 * Turns option and argument text into checked values for the commands. Most failures are printed
 * here and reach the caller as an empty result, so the caller only has to pick the outcome. The
 * exceptions hand the matter on: ParseByte prints nothing, GivenLanguage returns its sentence so
 * that the window can show it, and a frequency that is too large is left to the caller. Values not
 * given on the command line fall back to the settings file where one holds them.
 */
#include "command_options.h"

#include <charconv>

#include "command_output.h"
#include "follow_settings.h"
#include "language_settings.h"
#include "number_text.h"
#include "settings.h"

namespace zetl::cli {

std::string SettingsPath(const QCommandLineParser& parser, const TOptions& options) {
  if (parser.isSet(options.Settings)) return parser.value(options.Settings).toStdString();
  return SettingsFilePath();
}

QString LimitsText(const TAntennaParameters& p) {
  return QStringLiteral("the limits are %1 Hz to %2 Hz ([Meze frekvence] in the settings)")
      .arg(p.LowerFrequencyLimit)
      .arg(p.UpperFrequencyLimit);
}

TFrequencyText ParseFrequencyArgument(const QString& text) {
  const TFrequencyText frequency =
      ParseFrequencyText(text.toStdString(), CurrentDecimalSeparator());
  if (frequency.Status == TFrequencyText::TStatus::NotANumber)
    PrintError("'" + text +
               "' is no frequency: give a number with an optional unit Hz, kHz, MHz or GHz.");
  if (frequency.Status == TFrequencyText::TStatus::NotWholeHertz)
    PrintError("'" + text + "' is not a whole number of hertz.");
  // Returned with its status unchanged even after an error was printed, so the caller must test
  // Status before it uses Hz.
  return frequency;
}

std::optional<int32_t> ParseByte(const std::string& text) {
  int base = 10;
  std::string_view digits = text;
  // The prefix needs at least one character after it, so a bare 0x stays decimal and fails at the
  // x. 0x1f becomes 1f in base 16, which is 31, while 010 is decimal 10.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  int32_t value = -1;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The end test refuses trailing text: 12a reads as 12 but stops before the a. from_chars accepts
  // a minus sign, hence the lower bound, and a number too big for int32_t comes back as an error.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value < 0 ||
      value > 255)
    return std::nullopt;
  return value;
}

std::optional<TRigAddress> RigAddressOption(const QCommandLineParser& parser,
                                            const TOptions& options, const std::string& path) {
  // Settings are read only when --rig is absent; a malformed --rig yields nullopt and does not
  // fall back to the stored address.
  if (!parser.isSet(options.Rig)) return LoadFollowSettings(path).Address;
  const auto address = ParseRigAddress(parser.value(options.Rig).toStdString());
  if (!address)
    PrintError("'" + parser.value(options.Rig) + "' is no rigctld address: give HOST[:PORT].");
  return address;
}

// Error is written only on failure, so it must be empty on entry for the caller to tell a bad
// --lang from an absent one.
std::optional<TLanguage> GivenLanguage(const QCommandLineParser& parser, const TOptions& options,
                                       QString& error) {
  if (!parser.isSet(options.Lang)) return std::nullopt;
  const QStringList values = parser.values(options.Lang);
  if (values.size() != 1) {
    error = QStringLiteral("--lang is given more than once. See zetl --help.");
    return std::nullopt;
  }
  const std::optional<TLanguage> language = LanguageOfCode(values.first().toStdString());
  if (!language)
    error = "'" + values.first() + "' is no language: --lang takes cs or en. See zetl --help.";
  return language;
}

std::optional<TLanguage> LanguageOption(const QCommandLineParser& parser, const TOptions& options,
                                        const std::string& path) {
  QString error;
  const std::optional<TLanguage> given = GivenLanguage(parser, options, error);
  if (!error.isEmpty()) {
    PrintError(error);
    return std::nullopt;
  }
  const TLanguageChoice choice = ChooseLanguage(given, path);
  // A warning about the stored choice does not end the run; the language chosen with it is still
  // returned.
  if (!choice.Warning.empty()) PrintError(QString::fromStdString(choice.Warning));
  return choice.Language;
}

std::optional<int32_t> IntegerOption(const QCommandLineParser& parser,
                                     const QCommandLineOption& option, int32_t min, int32_t max) {
  bool ok = false;
  // Meant for an option that was given: one that is absent and has no default reads as empty text,
  // which toInt rejects, and the error is printed.
  const int32_t value = parser.value(option).toInt(&ok);
  if (ok && value >= min && value <= max) return value;
  PrintError(QStringLiteral("--%1 takes a whole number from %2 to %3.")
                 .arg(option.names().first())
                 .arg(min)
                 .arg(max));
  return std::nullopt;
}

}  // namespace zetl::cli
