// The command line's options and the arguments they and the commands take.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "antenna_parameters.h"
#include "frequency_text.h"
#include "language.h"
#include "rig_address.h"

namespace zetl::cli {

struct TOptions {
  QCommandLineOption Settings{"settings", "Read the parameters from FILE instead of nastaveni.ini.",
                              "FILE"};
  QCommandLineOption Send{"send", "calc: send the control byte to the configured port."};
  QCommandLineOption Json{
      "json",
      "calc, calibrate, tune, qsy: print one JSON object instead of text, also on "
      "failure; its \"outcome\" names the end."};
  QCommandLineOption Power{"power", "calc: transmitter power for the capacitor voltage (100).",
                           "W"};
  QCommandLineOption Rig{"rig",
                         "follow, tune, qsy, calibrate measure, or the window: the rigctld address "
                         "([Sledovani] Adresa, "
                         "else localhost:4532).",
                         "HOST[:PORT]"};
  QCommandLineOption Settle{"settle",
                            "tune, calibrate measure: wait MS (1 to 10000) after each switch "
                            "before reading (300).",
                            "MS"};
  QCommandLineOption Reads{"reads", "tune: S-meter reads per byte, their median counts (3).", "N"};
  QCommandLineOption Span{"span", "tune: search STEPS either side of the predicted byte.", "STEPS"};
  QCommandLineOption Save{"save", "tune: store a clear peak as a calibration point."};
  QCommandLineOption From{"from",
                          "calibrate measure: measure bytes resonating from FREQUENCY up "
                          "(1.8MHz).",
                          "FREQUENCY"};
  QCommandLineOption To{
      "to", "calibrate measure: measure bytes resonating up to FREQUENCY (30MHz).", "FREQUENCY"};
  QCommandLineOption Lang{"lang",
                          "The language of the window and of report and readout lines: cs or en "
                          "([Rozhrani] Jazyk, else cs). Help and errors are English.",
                          "LANG"};
};

// The language of this run: --lang, else [Rozhrani] Jazyk of the settings file at path, else
// Czech; nullopt, with the error printed, for a --lang that is no language. A stored value that
// is no language is named in a warning and reads as Czech.
std::optional<TLanguage> LanguageOption(const QCommandLineParser& parser, const TOptions& options,
                                        const std::string& path);

// The language --lang gives; nullopt when it is not given or, with error set to the sentence,
// when it is no language.
std::optional<TLanguage> GivenLanguage(const QCommandLineParser& parser, const TOptions& options,
                                       QString& error);

// The settings file the command reads: --settings FILE, else nastaveni.ini here.
std::string SettingsPath(const QCommandLineParser& parser, const TOptions& options);

// The frequency limits as a sentence names them.
QString LimitsText(const TAntennaParameters& p);

// A frequency argument, its fraction after a point or the locale's decimal separator
// ("7,5MHz" under a Czech locale); a text that is no frequency or no whole number of hertz is
// reported here (the caller returns ExitUsage), one too large for any limit is left to it.
TFrequencyText ParseFrequencyArgument(const QString& text);

// The rigctld address: --rig, else Adresa of [Sledovani] in the settings at path; nullopt, with
// the error printed, for a --rig that is no address.
std::optional<TRigAddress> RigAddressOption(const QCommandLineParser& parser,
                                            const TOptions& options, const std::string& path);

// A whole number within min..max for an option; nullopt, with the error printed, else.
std::optional<int32_t> IntegerOption(const QCommandLineParser& parser,
                                     const QCommandLineOption& option, int32_t min, int32_t max);

// A switch pattern: 0 to 255 in decimal, or 0x00 to 0xff.
std::optional<int32_t> ParseByte(const std::string& text);

}  // namespace zetl::cli
