// zetl tune: finds the loop's resonance at the rig's frequency from the receiver's band noise
// (controller/resonance_searcher.h), leaves the best byte on the line and says how clear the
// peak stood. One line per probe on standard error; the result on standard output.
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>
#include <optional>

#include "calibration_json.h"
#include "command_status_text.h"
#include "commands.h"
#include "resonance_searcher.h"
#include "rig_address.h"
#include "search_outcome_text.h"
#include "search_settings.h"

namespace zetl::cli {

namespace {

// A whole number within min..max for an option, or the error printed.
std::optional<int32_t> IntegerOption(const QCommandLineParser& parser,
                                     const QCommandLineOption& option, int32_t min, int32_t max) {
  bool ok = false;
  const int32_t value = parser.value(option).toInt(&ok);
  if (ok && value >= min && value <= max) return value;
  PrintError(QStringLiteral("--%1 takes a whole number from %2 to %3.")
                 .arg(option.names().first())
                 .arg(min)
                 .arg(max));
  return std::nullopt;
}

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

QString ByteText(int32_t byte) { return QString::asprintf("%d (0x%02x)", byte, byte); }

QString DbText(double db) { return QString::number(db, 'f', 1); }

// The rig's frequency at the first poll into hz, or the link's failure printed.
TOutcome RigFrequency(TRigLink& link, const TRigAddress& address, int64_t& hz) {
  std::optional<int64_t> polledHz;
  TOutcome outcome = TOutcome::Done;
  QEventLoop wait;
  const auto polled = QObject::connect(&link, &TRigLink::Polled, [&](const TRigPoll& poll) {
    if (!poll.FrequencyHz)
      PrintError(QStringLiteral("The rig did not report its frequency (RPRT %1).")
                     .arg(poll.FrequencyError));
    polledHz = poll.FrequencyHz;
    if (!polledHz) outcome = TOutcome::NoFrequency;
    wait.quit();
  });
  const auto state = QObject::connect(
      &link, &TRigLink::StateChanged,
      [&](TRigLinkState now, TRigLinkReason reason, const QString& detail) {
        if (now != TRigLinkState::BackingOff && now != TRigLinkState::Disconnected) return;
        PrintError(QStringLiteral("No rig at %1: %2%3.")
                       .arg(QString::fromStdString(FormatRigAddress(address)))
                       .arg(QString::fromUtf8(Text(reason, TLanguage::English).data()))
                       .arg(detail.isEmpty() ? QString() : " (" + detail + ")"));
        outcome = TOutcome::RigUnreachable;
        wait.quit();
      });
  link.Start(address, DefaultPollIntervalMs);
  wait.exec();
  QObject::disconnect(polled);
  QObject::disconnect(state);
  if (outcome != TOutcome::Done) return outcome;
  if (!polledHz) return TOutcome::RigUnreachable;  // the wait ended without a word from the link
  hz = *polledHz;
  return TOutcome::Done;
}

// What the search came to, on standard error, unless it found its peak.
void SayOutcome(const TResonanceSearcher& searcher, const TResonanceSearch& search,
                TSearchOutcome outcome) {
  if (outcome == TSearchOutcome::ClearPeak) return;
  std::string sentence = Text(outcome, search, ".", TLanguage::English);
  if (outcome == TSearchOutcome::PortFailed)
    sentence = "The step was not sent: " + Text(searcher.LastPut(), TLanguage::English) +
               "; the relays stay as they are.";
  PrintError(QString::fromStdString(sentence));
}

QJsonValue Number(std::optional<double> value) { return value ? QJsonValue(*value) : QJsonValue(); }

QJsonObject ResultJson(const TResonanceSearch& search, bool clear, bool saved) {
  QJsonArray probes;
  for (const TSearchProbe& probe : search.Probes())
    probes.append(QJsonObject{{"byte", probe.Byte},
                              {"strength_db", probe.Db},
                              {"resonance_hz", probe.ResonanceHz},
                              {"reread", probe.Reread},
                              {"reads", probe.Reads}});
  const auto peak = search.Peak();
  const auto line = search.LineByte();
  return {{"frequency_hz", static_cast<qint64>(search.FrequencyHz())},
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

bool PrintResult(const TResonanceSearch& search) {
  bool printed = PrintResultLine(QStringLiteral("Frequency: %1 Hz").arg(search.FrequencyHz())) &&
                 PrintResultLine("Predicted step: " + ByteText(search.PredictedByte()));
  if (const auto line = search.LineByte())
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

// Whether the loop has a byte at the rig's frequency; how the command ends, with the error
// printed, when it has none.
std::optional<TOutcome> RefusedFrequency(TLoopController& loop, int64_t hz) {
  const TBankByte forecast = loop.ByteFor(hz);
  if (forecast.Status() == TCommandStatus::OutOfRange) {
    PrintError(QStringLiteral("The rig's frequency %1 Hz lies outside the limits: %2.")
                   .arg(hz)
                   .arg(LimitsText(loop.Parameters())));
    return TOutcome::OutOfRange;
  }
  if (!forecast.Done()) {
    PrintError(QStringLiteral("The rig's frequency %1 Hz has no step: %2.")
                   .arg(hz)
                   .arg(QString::fromStdString(Text(forecast, TLanguage::English))));
    return TOutcome::CalculationFailed;
  }
  return std::nullopt;
}

// Runs the search to its end, each probe on standard error; how the command ends, with the
// error printed, when it does not start.
std::optional<TOutcome> Search(TResonanceSearcher& searcher, int64_t hz,
                               const TSearchSettings& settings) {
  QObject::connect(&searcher, &TResonanceSearcher::Probed,
                   [](int32_t byte, double resonanceHz, double db) {
                     PrintError(QStringLiteral("probe step %1: %2 dB (resonance %3 Hz)")
                                    .arg(byte)
                                    .arg(DbText(db))
                                    .arg(resonanceHz, 0, 'f', 0));
                   });
  QObject::connect(&searcher, &TResonanceSearcher::Finished, [] { QCoreApplication::exit(0); });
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
                     TLoopController& loop, const TResonanceSearcher& searcher, int64_t hz) {
  const TResonanceSearch& search = *searcher.Record();
  const TSearchOutcome outcome = *search.Outcome();
  SayOutcome(searcher, search, outcome);
  TOutcome end = OutcomeOf(outcome);
  const bool clear = outcome == TSearchOutcome::ClearPeak;
  if (clear && !searcher.FoundStored().Done())
    PrintError(QString::fromStdString("The peak is not kept for later calculations: " +
                                      Text(searcher.FoundStored(), TLanguage::English) + "."));
  bool saved = false;
  if (clear && parser.isSet(options.Save)) {
    const TCommandResult stored = loop.StoreCalibrationPoint({hz, *search.LineByte()});
    if (!stored.Done()) end = SettingsNotWritten(stored);
    saved = stored.Done();
  }
  if (parser.isSet(options.Json)) return {end, ResultJson(search, clear, saved)};
  return PrintResult(search) ? end : TOutcome::OutputFailed;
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

  TRigLink link;
  int64_t hz = 0;
  if (const TOutcome reached = RigFrequency(link, *address, hz); reached != TOutcome::Done)
    return {reached, {{"rig", QString::fromStdString(FormatRigAddress(*address))}}};
  if (const QString warning = CalibrationNotUsedWarning(loop); !warning.isEmpty())
    PrintError(warning);
  if (const std::optional<TOutcome> refused = RefusedFrequency(loop, hz))
    return {*refused, FrequencyResult(hz)};
  if (!OpenConfiguredPort(loop, language)) return {TOutcome::PortUnavailable, FrequencyResult(hz)};

  TResonanceSearcher searcher(loop, link);
  if (const std::optional<TOutcome> refused = Search(searcher, hz, *settings))
    return {*refused, FrequencyResult(hz)};
  link.Stop();
  loop.Release();
  return Conclude(parser, options, loop, searcher, hz);
}

}  // namespace zetl::cli
