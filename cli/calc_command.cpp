// zetl calc FREQUENCY: the window's calculation, printed as text or JSON, and optionally sent.
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>
#include <cmath>
#include <optional>

#include "Serial.h"
#include "calibration_json.h"
#include "command_status_text.h"
#include "commands.h"
#include "error_text.h"
#include "errors.h"
#include "frequency_text.h"
#include "number_text.h"
#include "readout_text.h"
#include "report.h"
#include "settings_keys.h"
#include "tcp_line.h"
#include "tuning.h"

namespace zetl::cli {

namespace {

// Both bounds are in watts and both are accepted by PowerOption, which also quotes them in its
// error message. The lower one is above zero, so 0 and negative powers are refused.
constexpr double LowestPowerW = 0.001;
constexpr double HighestPowerW = 100000;

// The item a selector shows for a stored row: the row's item, or for a row outside the
// table the layout's row, which is the key's default.
std::string Item(auto items, int32_t row, bool valid, int32_t layoutRow) {
  // A row is used as an index only when valid is true, because a stored -1 would turn into a huge
  // size_t. layoutRow gets no check here, so it must be a real index into items.
  return std::string(items[static_cast<size_t>(valid ? row : layoutRow)]);
}

// Finds the settings key by comparing pointers to members, so the defaults stay in SettingsKeys
// alone. A field that no key stores gives 0, the first row of a selector.
int32_t DefaultOf(int32_t TAntennaParameters::*field) {
  for (const TSettingsKey& key : SettingsKeys)
    if (key.Integer == field) return key.Default;
  return 0;
}

// Each unit row has its own valid flag and falls back on its own, so one bad row leaves the other
// two as stored. The material comes as an index from fill, without a fallback, and is the one text
// here that depends on the language.
TReportSelectorTexts SelectorTexts(const TAntennaParameters& p, const TStartupFill& fill,
                                   TLanguage language) {
  return {Item(LengthUnitItems, p.LoopDiameterUnit, fill.LoopUnitValid,
               DefaultOf(&TAntennaParameters::LoopDiameterUnit)),
          Item(LengthUnitItems, p.WireDiameterUnit, fill.WireUnitValid,
               DefaultOf(&TAntennaParameters::WireDiameterUnit)),
          Item(CapacitanceUnitItems, p.ParasiticCapacitanceUnit, fill.CapacitanceUnitValid,
               DefaultOf(&TAntennaParameters::ParasiticCapacitanceUnit)),
          std::string(MaterialTexts[static_cast<size_t>(fill.MaterialIndex)].In(language))};
}

// Shows the byte in decimal and as at least two hexadecimal digits: 10 becomes "a", then "0a",
// then "0A", which gives "ControlByte: 10 (0x0A)". The 0x stands in the pattern, so toUpper does
// not touch it.
QString ControlByteText(int32_t controlByte) {
  return QStringLiteral("ControlByte: %1 (0x%2)")
      .arg(controlByte)
      .arg(QString::number(controlByte, 16).rightJustified(2, u'0').toUpper());
}

QJsonArray Lines(const std::array<std::string, ReportLineCount>& lines) {
  QJsonArray array;
  for (const std::string& line : lines) array.append(QString::fromStdString(line));
  return array;
}

// Lists the largest step first: k = 7 stands for 4 << 7 = 512 pF and k = 0 for 4 pF. With just
// these two switched in, the array is [512, 4]; with none, it is empty.
QJsonArray SwitchedSteps(int32_t controlByte) {
  QJsonArray steps;
  for (int k = 7; k >= 0; --k)
    if (BankStepSwitchedIn(controlByte, k)) steps.append(4 << k);
  return steps;
}

// The report lines get a fixed "." as decimal separator, so the JSON does not change with the
// user's locale. The cast to qint64 names one QJsonValue constructor; a plain long would be
// ambiguous between several.
QJsonObject JsonResult(const TAntennaParameters& p, const TReportSelectorTexts& selectors) {
  return {
      {"frequency_hz", static_cast<qint64>(p.Frequency)},
      {"control_byte", p.ControlByte},
      {"steps_pf", SwitchedSteps(p.ControlByte)},
      {"report", Lines(ReportLines(p, selectors, "."))},
      {"inductance_h", p.Inductance},
      {"capacitance_f", p.Capacitance},
      {"wire_resistance_ohm", p.WireResistance},
      {"skin_depth_m", p.SkinDepth},
      {"wire_length_m", p.WireLength},
  };
}

void PrintText(const TAntennaParameters& p, const TReportSelectorTexts& selectors,
               TLanguage language) {
  // This stream hands its text to stdout when it is destroyed at the return, so what PrintReadout
  // writes through its own stream comes after it.
  QTextStream out(stdout);
  for (const std::string& line : ReportLines(p, selectors, CurrentDecimalSeparator(), language))
    out << QString::fromStdString(line) << "\n";
  out << ControlByteText(p.ControlByte) << "\n";
}

// The readout, or none with the reason on standard error.
std::optional<TTuningReadout> ReadoutOf(const TLoopController& loop, double powerW) {
  // A failed readout does not fail the command: PrintResults then writes null for "tuning" in
  // JSON, or leaves the block out of the text. Exceptions of other types pass through.
  try {
    return loop.Readout(powerW);
  } catch (const Exception& error) {
    PrintError(QStringLiteral("No tuning readout: ") + QString::fromUtf8(error.what()) + ".");
    return std::nullopt;
  }
}

void PrintReadout(const TTuningReadout& readout, TBankKnowledge knowledge, TLanguage language) {
  QTextStream out(stdout);
  out << "\n";
  for (const std::string& line :
       ReadoutLines(readout, CurrentDecimalSeparator(), knowledge, language))
    out << QString::fromStdString(line) << "\n";
}

// JSON has no infinity or NaN, so such a value becomes null, just like an absent one.
QJsonValue Number(std::optional<double> value) {
  return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue();
}

// Each name is passed with its length, so it needs no terminating zero. The names become the keys,
// so they must differ from each other, or a later field would replace an earlier one.
QJsonObject ReadoutJson(const TTuningReadout& readout) {
  QJsonObject json;
  for (const TReadoutField& field : ReadoutFields(readout))
    json.insert(QLatin1String(field.Name.data(), static_cast<qsizetype>(field.Name.size())),
                Number(field.Value));
  return json;
}

// The line the byte would go out on: its port, its device and its speed, which for a line on
// the network is the server's (null).
QJsonObject LineJson(const TLoopController& loop) {
  const bool network = IsNetworkLine(loop.DevicePath());
  return {{"port", QString::fromStdString(PortName(loop.Parameters().PortNumber))},
          {"device", QString::fromStdString(loop.DevicePath())},
          {"network", network},
          {"speed_bd", network ? QJsonValue() : QJsonValue(loop.Parameters().BaudRate)}};
}

// --power, or the default; nothing, with the error printed, for a power no transmitter has.
std::optional<double> PowerOption(const QCommandLineParser& parser, const TOptions& options) {
  double powerW = DefaultTransmitterPowerW;
  if (parser.isSet(options.Power)) {
    bool valid = false;
    powerW = parser.value(options.Power).toDouble(&valid);
    // Within what a transmitter can have, so that every figure prints in a line.
    if (!valid || !(powerW >= LowestPowerW && powerW <= HighestPowerW)) {
      PrintError(QStringLiteral("'%1' is no power in watts: give a number from %2 to %3.")
                     .arg(parser.value(options.Power))
                     .arg(LowestPowerW)
                     .arg(HighestPowerW));
      return std::nullopt;
    }
  }
  return powerW;
}

// The window's calculation at the frequency argument text: Done, or how it was refused with the
// error printed.
TOutcome Calculate(TLoopController& loop, const TFrequencyText& frequency, const QString& text) {
  const auto& p = loop.Parameters();
  const TCommandResult result = frequency.Status == TFrequencyText::TStatus::TooLarge
                                    ? TCommandResult{TCommandStatus::OutOfRange, {}}
                                    : loop.CalculateHz(frequency.Hz);
  if (result.Status == TCommandStatus::OutOfRange) {
    PrintError("The frequency " + text + " lies outside the limits: " + LimitsText(p) + ".");
    return TOutcome::OutOfRange;
  }
  if (!result.Done()) {
    // A diameter of zero or less faults in the arithmetic; say what is wrong with the loop.
    PrintError(HasInductance(p)
                   ? QString::fromStdString("The calculation failed: " +
                                            Text(result, TLanguage::English)) +
                         " (" + LimitsText(p) + ")."
                   : QString::fromStdString(Text(NoInductanceOf(p), TLanguage::English)) + ".");
    return TOutcome::CalculationFailed;
  }
  return TOutcome::Done;
}

// The results as text on standard output, or for --json as the object returned.
QJsonObject PrintResults(const QCommandLineParser& parser, const TOptions& options,
                         const TLoopController& loop, const TStartupFill& fill, double powerW,
                         TLanguage language) {
  const auto& p = loop.Parameters();
  const std::optional<TTuningReadout> readout = ReadoutOf(loop, powerW);
  if (parser.isSet(options.Json)) {
    // The same in either language: a program reads it, and its report lines stay Czech.
    QJsonObject json = JsonResult(p, SelectorTexts(p, fill, TLanguage::Czech));
    json.insert("tuning", readout ? ReadoutJson(*readout) : QJsonValue());
    json.insert("knowledge", QString::fromUtf8(KnowledgeName(loop.ReadoutKnowledge()).data()));
    json.insert("calibration", CalibrationJson(loop));
    json.insert("line", LineJson(loop));
    return json;
  } else {
    PrintText(p, SelectorTexts(p, fill, language), language);
    if (readout) PrintReadout(*readout, loop.ReadoutKnowledge(), language);
    if (IsNetworkLine(loop.DevicePath()))
      QTextStream(stdout) << QString::fromStdString(NetworkLineText(PortName(p.PortNumber),
                                                                    loop.DevicePath(), language))
                          << "\n";
  }
  return {};
}

}  // namespace

TCommandEnd RunCalc(const QCommandLineParser& parser, const TOptions& options,
                    const QStringList& args, TLanguage language) {
  if (args.size() != 1) {
    PrintError(QStringLiteral("calc takes one FREQUENCY. See zetl --help."));
    return TOutcome::Usage;
  }
  using TStatus = TFrequencyText::TStatus;
  const TFrequencyText frequency = ParseFrequencyArgument(args.first());
  if (frequency.Status == TStatus::NotANumber || frequency.Status == TStatus::NotWholeHertz)
    return TOutcome::Usage;
  const std::optional<double> powerW = PowerOption(parser, options);
  if (!powerW) return TOutcome::Usage;

  TLoopController loop;
  TStartupFill fill;
  if (!LoadLoop(loop, SettingsPath(parser, options), fill)) return TOutcome::SettingsUnreadable;
  if (const TOutcome refused = Calculate(loop, frequency, args.first()); refused != TOutcome::Done)
    return refused;
  if (const QString warning = CalibrationNotUsedWarning(loop); !warning.isEmpty())
    PrintError(warning);
  if (const QString note = OutsideSpanNote(loop, frequency.Hz); !note.isEmpty()) PrintError(note);
  QJsonObject result = PrintResults(parser, options, loop, fill, *powerW, language);

  if (parser.isSet(options.Send)) return {SendOnConfiguredPort(loop, language), result};
  return {TOutcome::Done, result};
}

}  // namespace zetl::cli
