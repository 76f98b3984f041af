// zetl calibrate list|add FREQUENCY BYTE|remove FREQUENCY|remove-measured BYTE|on|off: the
// calibration points and measured resonances in the settings file, kept as the window keeps them.
#include <QJsonArray>
#include <QTextStream>
#include <cmath>

#include "calibration_json.h"
#include "calibration_text.h"
#include "commands.h"

namespace zetl::cli {

namespace {

void PrintCalibration(const TLoopController& loop) {
  QTextStream out(stdout);
  const TCalibrationFit fit = loop.CalibrationFit();
  size_t index = 0;
  for (const TCalibrationPoint& point : loop.Calibration().Points) {
    out << point.FrequencyHz << " Hz  byte " << point.Byte;
    if (const auto resonance = CalibratedResonanceHz(fit, point.Byte))
      out << "  fit " << QString::number(*resonance, 'f', 0) << " Hz  residual "
          << QString::fromStdString(ResidualText(fit.ResidualSteps[index], ".")) << " steps";
    if (const auto problem = PointProblem(fit, index++);
        problem != TCalibrationFit::TPointProblem::None)
      out << "  " << QString::fromUtf8(Text(problem, TLanguage::English));
    out << "\n";
  }
  // The measured resonances as their own block, each against the fit.
  index = 0;
  for (const TMeasuredResonance& measured : loop.MeasuredResonances()) {
    out << "measured: byte " << measured.Byte << "  "
        << QString::number(measured.FrequencyHz, 'f', 0) << " Hz +- "
        << QString::number(measured.UncertaintyHz, 'f', 0) << " Hz";
    if (fit.Usable() && index < fit.MeasuredResidualHz.size() &&
        std::isfinite(fit.MeasuredResidualHz[index]))
      out << "  residual " << QString::number(fit.MeasuredResidualHz[index], 'f', 0) << " Hz";
    if (const auto problem = MeasuredProblem(fit, index++);
        problem != TCalibrationFit::TPointProblem::None)
      out << "  " << QString::fromUtf8(Text(problem, TLanguage::English));
    out << "\n";
  }
  if (fit.Usable())
    for (const std::string& line : FitListing(fit)) out << QString::fromStdString(line) << "\n";
  else
    out << "not usable: " << QString::fromUtf8(Text(fit.Problem, TLanguage::English)) << "\n";
  out << "in use: "
      << (loop.CalibrationApplies()  ? "yes"
          : loop.Calibration().InUse ? "switched on, but not usable"
                                     : "no")
      << "\n";
  for (const std::string& entry : loop.Calibration().InvalidEntries)
    out << "ignored line in [Kalibrace]: " << QString::fromStdString(entry) << "\n";
  for (const std::string& entry : loop.Calibration().MeasuredInvalidEntries)
    out << "ignored line in [Zmereno]: " << QString::fromStdString(entry) << "\n";
  // Apart from the points: each says where its byte resonates, near its frequency only.
  for (const TFoundResonance& peak : loop.Calibration().Found)
    out << "found by a search: " << peak.FrequencyHz << " Hz  byte " << peak.Byte << "\n";
  for (const std::string& entry : loop.Calibration().FoundInvalidEntries)
    out << "ignored line in [Nalezeno]: " << QString::fromStdString(entry) << "\n";
}

TOutcome Usage() {
  PrintError(QStringLiteral(
      "calibrate takes list, add FREQUENCY BYTE, remove FREQUENCY, remove-measured BYTE, on, off "
      "or measure. See zetl --help."));
  return TOutcome::Usage;
}

// For --json: the calibration as it is, the lines of [Kalibrace] no point was read from, and
// the point an add replaced (null when it replaced none).
QJsonObject CalibrationResult(const TLoopController& loop, std::optional<int64_t> hz,
                              std::optional<int32_t> replaced, std::optional<int32_t> byte) {
  QJsonArray ignored;
  for (const std::string& entry : loop.Calibration().InvalidEntries)
    ignored.append(QString::fromStdString(entry));
  const QJsonValue point = replaced ? QJsonObject{{"frequency_hz", static_cast<qint64>(*hz)},
                                                  {"old_byte", *replaced},
                                                  {"new_byte", *byte}}
                                    : QJsonValue();
  return {{"calibration", CalibrationJson(loop)}, {"ignored_lines", ignored}, {"replaced", point}};
}

// Makes the action's change to the settings file and lists the calibration as it is then, as
// text or for --json as the result.
TCommandEnd Change(TLoopController& loop, const QString& action, std::optional<int64_t> hz,
                   std::optional<int32_t> byte, bool json) {
  // A point at a stored frequency takes its place: say which byte went.
  std::optional<int32_t> replaced;
  if (action == "add")
    for (const TCalibrationPoint& point : loop.Calibration().Points)
      if (point.FrequencyHz == *hz) replaced = point.Byte;

  TCommandResult written;
  if (action == "add") written = loop.StoreCalibrationPoint({*hz, *byte});
  if (action == "remove") written = loop.RemoveCalibrationPoint(*hz);
  if (action == "remove-measured") written = loop.RemoveMeasuredResonance(*byte);
  if (action == "on" || action == "off") written = loop.UseCalibration(action == "on");
  if (!written.Done()) return SettingsNotWritten(written);
  if (json) return {TOutcome::Done, CalibrationResult(loop, hz, replaced, byte)};
  if (replaced)
    QTextStream(stdout) << "replaced: " << *hz << " Hz  byte " << *replaced << " -> byte " << *byte
                        << "\n";
  PrintCalibration(loop);
  return TOutcome::Done;
}

}  // namespace

TCommandEnd RunCalibrate(const QCommandLineParser& parser, const TOptions& options,
                         const QStringList& args, TLanguage language) {
  if (args.isEmpty()) return Usage();
  const QString action = args.first();
  if (action == "measure" && args.size() == 1)
    return RunCalibrateMeasure(parser, options, language);
  // The rig's options belong to measure alone.
  for (const QCommandLineOption* option :
       {&options.Rig, &options.Settle, &options.From, &options.To})
    if (parser.isSet(*option)) {
      PrintError("--" + option->names().first() + " goes with calibrate measure only.");
      return TOutcome::Usage;
    }
  const std::size_t expected = action == "add"                                     ? 3
                               : action == "remove" || action == "remove-measured" ? 2
                                                                                   : 1;
  if (!QStringList{"list", "add", "remove", "remove-measured", "on", "off"}.contains(action) ||
      static_cast<std::size_t>(args.size()) != expected)
    return Usage();

  std::optional<int64_t> hz;
  bool tooLarge = false;
  if (action == "add" || action == "remove") {
    const TFrequencyText frequency = ParseFrequencyArgument(args[1]);
    // A point too large for any limit is refused with the limits, once they are loaded.
    tooLarge = frequency.Status == TFrequencyText::TStatus::TooLarge && action == "add";
    if (!tooLarge && (frequency.Status == TFrequencyText::TStatus::TooLarge || frequency.Hz <= 0)) {
      if (frequency.Status == TFrequencyText::TStatus::Hertz ||
          frequency.Status == TFrequencyText::TStatus::TooLarge)
        PrintError("'" + args[1] + "' is no frequency a loop can have.");
      return TOutcome::Usage;
    }
    hz = frequency.Hz;
  }
  std::optional<int32_t> byte;
  if (action == "add" || action == "remove-measured") {
    const QString& text = args[action == "add" ? 2 : 1];
    byte = ParseByte(text.toStdString());
    if (!byte) {
      PrintError("'" + text + "' is no byte: give 0 to 255, or 0x00 to 0xff.");
      return TOutcome::Usage;
    }
  }

  const std::string path = SettingsPath(parser, options);
  TLoopController loop;
  TStartupFill fill;
  if (!LoadLoop(loop, path, fill)) return TOutcome::SettingsUnreadable;

  // A point outside the limits is a typo: in the fit it would pull the line off every band.
  const TAntennaParameters& p = loop.Parameters();
  if (action == "add" && (tooLarge || *hz < p.LowerFrequencyLimit || *hz > p.UpperFrequencyLimit)) {
    PrintError("The frequency " + args[1] + " lies outside the limits: " + LimitsText(p) + ".");
    return TOutcome::OutOfRange;
  }

  return Change(loop, action, hz, byte, parser.isSet(options.Json));
}

}  // namespace zetl::cli
