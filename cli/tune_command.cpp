// zetl tune: finds the loop's resonance at the rig's frequency from the receiver's band noise
// (controller/resonance_searcher.h), leaves the best byte on the line and says how clear the
// peak stood. One line per probe on standard error; the result on standard output. SIGINT and
// SIGTERM put the predicted byte back once the rig receives, then end it as interrupted.
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>
#include <csignal>
#include <optional>

#include "calibration_json.h"
#include "command_status_text.h"
#include "commands.h"
#include "resonance_searcher.h"
#include "rig_address.h"
#include "rig_steps.h"
#include "search_outcome_text.h"
#include "search_settings.h"
#include "stop_signals.h"

namespace zetl::cli {

namespace {

// The settings the options leave: [Hledani], with --settle, --reads and --span over it. A
// stored value that could not be used is named once, unless its option stands in for it.
std::optional<TSearchSettings> SearchSettings(const QCommandLineParser& parser,
                                              const TOptions& options, const std::string& path) {
  TCheckedSearchSettings checked = CheckSearchSettings(path);
  TSearchSettings& settings = checked.Settings;
  // In the order of TSearchKey, then the span.
  const struct {
    const QCommandLineOption& Option;
    int32_t Min, Max;
    int32_t& Value;
  } given[] = {{options.Settle, LowestSearchSettleMs, MaxSearchSettleMs, settings.SettleMs},
               {options.Reads, 1, MaxReadsPerProbe, settings.ReadsPerProbe},
               {options.Span, 1, HighestControlByte, settings.SpanSteps}};
  for (const auto& g : given) {
    if (!parser.isSet(g.Option)) continue;
    const auto value = IntegerOption(parser, g.Option, g.Min, g.Max);
    if (!value) return std::nullopt;
    g.Value = *value;
  }
  for (const TSearchSettingProblem& problem : checked.Problems)
    if (!parser.isSet(given[static_cast<size_t>(problem.Key)].Option))
      PrintError(QString::fromStdString(ProblemText(problem, path)));
  return settings;
}

QString DbText(double db) { return QString::number(db, 'f', 1); }

QString SignalName(int signalNumber) {
  return signalNumber == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM");
}

// What the search came to, on standard error in one line, unless it found its peak: after a
// signal, that it was interrupted and what is on the line.
void SayOutcome(const TResonanceSearcher& searcher, const TResonanceSearch& search,
                TSearchOutcome outcome, int signalNumber) {
  if (outcome == TSearchOutcome::ClearPeak && signalNumber == 0) return;
  std::string sentence = Text(outcome, search, ".", TLanguage::English);
  if (outcome == TSearchOutcome::PortFailed)
    sentence = "The step was not sent: " + Text(searcher.LastPut(), TLanguage::English) +
               "; the relays stay as they are.";
  if (const auto& putBack = searcher.PutBack()) {
    const std::string put = Text(*putBack, TLanguage::English);
    sentence = outcome == TSearchOutcome::Interrupted ? put : sentence + " " + put;
  }
  QString line = QString::fromStdString(sentence);
  if (signalNumber != 0) line = "Interrupted by " + SignalName(signalNumber) + ". " + line;
  PrintError(line);
}

// An empty value becomes JSON null, as a default QJsonValue is null, so the key stays in the
// object and a reader need not test for its presence.
QJsonValue Number(std::optional<double> value) { return value ? QJsonValue(*value) : QJsonValue(); }

QJsonObject ResultJson(const TResonanceSearcher& searcher, const TResonanceSearch& search,
                       bool clear, bool saved) {
  QJsonArray probes;
  for (const TSearchProbe& probe : search.Probes())
    probes.append(QJsonObject{{"byte", probe.Byte},
                              {"strength_db", probe.Db},
                              {"resonance_hz", probe.ResonanceHz},
                              {"reread", probe.Reread},
                              {"reads", probe.Reads}});
  const auto peak = search.Peak();
  const auto line = searcher.LineByte();
  const auto moved = search.MovedToHz();
  return {{"frequency_hz", static_cast<qint64>(search.FrequencyHz())},
          {"moved_to_hz", moved ? QJsonValue(static_cast<qint64>(*moved)) : QJsonValue()},
          {"predicted_byte", search.PredictedByte()},
          {"control_byte", line ? QJsonValue(*line) : QJsonValue()},
          {"clear", clear},
          {"peak_byte", peak ? QJsonValue(peak->Byte) : QJsonValue()},
          {"peak_db", Number(peak ? std::optional(peak->Db) : std::nullopt)},
          {"median_db", Number(search.WindowMedianDb())},
          {"meter_step_db", search.MeterStepDb()},
          {"probes", probes},
          {"saved", saved}};
}

bool PrintResult(const TResonanceSearcher& searcher, const TResonanceSearch& search) {
  bool printed = PrintResultLine(QStringLiteral("Frequency: %1 Hz").arg(search.FrequencyHz())) &&
                 PrintResultLine("Predicted step: " + ByteText(search.PredictedByte()));
  if (const auto line = searcher.LineByte())
    printed = printed && PrintResultLine("ControlByte: " + ByteText(*line));
  if (const auto peak = search.Peak(); peak && search.WindowMedianDb())
    printed = printed && PrintResultLine(QStringLiteral("Peak: %1 dB at step %2, %3 dB over the "
                                                        "median of %4 dB")
                                             .arg(DbText(peak->Db))
                                             .arg(peak->Byte)
                                             .arg(DbText(peak->Db - *search.WindowMedianDb()))
                                             .arg(DbText(*search.WindowMedianDb())));
  return printed;
}

// Runs the search to its end, each probe on standard error; how the command ends, with the
// error printed, when it does not start.
std::optional<TOutcome> Search(TResonanceSearcher& searcher, int64_t hz,
                               const TSearchSettings& settings, const TStopSignals& stops) {
  QObject::connect(&searcher, &TResonanceSearcher::Probed,
                   [](int32_t byte, double resonanceHz, double db) {
                     PrintError(QStringLiteral("probe step %1: %2 dB (resonance %3 Hz)")
                                    .arg(byte)
                                    .arg(DbText(db))
                                    .arg(resonanceHz, 0, 'f', 0));
                   });
  QObject::connect(&searcher, &TResonanceSearcher::Finished, [] { QCoreApplication::exit(0); });
  QObject::connect(&stops, &TStopSignals::Caught, &searcher, &TResonanceSearcher::Interrupt);
  if (const TBankByte started = searcher.Start(hz, settings); !started.Done()) {
    PrintError(QString::fromStdString(Text(started, TLanguage::English)) + ".");
    return started.Status() == TCommandStatus::OutOfRange ? TOutcome::OutOfRange
                                                          : TOutcome::CalculationFailed;
  }
  if (searcher.Running()) QCoreApplication::exec();
  return std::nullopt;
}

// What came of the search: the outcome on standard error, a clear peak stored when --save asks,
// the result as text on standard output or for --json as the end's result.
TCommandEnd Conclude(const QCommandLineParser& parser, const TOptions& options,
                     TLoopController& loop, const TResonanceSearcher& searcher, int64_t hz,
                     const TStopSignals& stops) {
  const TResonanceSearch& search = *searcher.Record();
  const TSearchOutcome outcome = *search.Outcome();
  SayOutcome(searcher, search, outcome, stops.Received());
  TOutcome end = stops.Received() != 0 ? TOutcome::Interrupted : OutcomeOf(outcome);
  const bool clear = outcome == TSearchOutcome::ClearPeak && stops.Received() == 0;
  if (clear && !searcher.FoundStored().Done())
    PrintError(QString::fromStdString("The peak is not kept for later calculations: " +
                                      Text(searcher.FoundStored(), TLanguage::English) + "."));
  bool saved = false;
  if (clear && parser.isSet(options.Save)) {
    const TCommandResult stored = loop.StoreCalibrationPoint({hz, *searcher.LineByte()});
    if (!stored.Done()) end = SettingsNotWritten(stored);
    saved = stored.Done();
  }
  if (parser.isSet(options.Json)) return {end, ResultJson(searcher, search, clear, saved)};
  return PrintResult(searcher, search) ? end : TOutcome::OutputFailed;
}

// The result of a tune that ended before its search: the rig's frequency, once it is known.
QJsonObject FrequencyResult(int64_t hz) { return {{"frequency_hz", static_cast<qint64>(hz)}}; }

}  // namespace

TCommandEnd RunTune(const QCommandLineParser& parser, const TOptions& options,
                    const QStringList& args, TLanguage language) {
  if (!args.isEmpty()) {
    PrintError(QStringLiteral("tune takes no arguments. See zetl --help."));
    return TOutcome::Usage;
  }
  const std::string path = SettingsPath(parser, options);
  TLoopController loop;
  TStartupFill fill;
  if (!LoadLoop(loop, path, fill)) return TOutcome::SettingsUnreadable;
  const std::optional<TSearchSettings> settings = SearchSettings(parser, options, path);
  if (!settings) return TOutcome::Usage;
  const std::optional<TRigAddress> address = RigAddressOption(parser, options, path);
  if (!address) return TOutcome::Usage;

  // From here on a signal ends the command in order, whatever it had moved put back.
  const TStopSignals stops;
  TRigLink link;
  int64_t hz = 0;
  if (const std::optional<TCommandEnd> end = AtRigFrequency(link, *address, loop, hz, &stops)) {
    if (end->Outcome == TOutcome::Interrupted)
      PrintError("Interrupted by " + SignalName(stops.Received()) + ". " +
                 QString::fromStdString(Text(TPutBack{}, TLanguage::English)));
    return *end;
  }
  if (!OpenConfiguredPort(loop, language)) return {TOutcome::PortUnavailable, FrequencyResult(hz)};

  TResonanceSearcher searcher(loop, link);
  if (const std::optional<TOutcome> refused = Search(searcher, hz, *settings, stops))
    return {*refused, FrequencyResult(hz)};
  link.Stop();
  loop.Release();
  return Conclude(parser, options, loop, searcher, hz, stops);
}

}  // namespace zetl::cli
