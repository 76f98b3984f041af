// zetl calibrate measure: measures the bank by listening (controller/bank_measurer.h). The rig's
// VFO frequency is read first and put back on every way out, the byte for it back on the line;
// each measured resonance is stored as it comes. A line per byte on standard error; the result
// on standard output, or for --json as one object whatever the end.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

#include "bank_measurer.h"
#include "command_status_text.h"
#include "commands.h"
#include "port_steps.h"
#include "rig_steps.h"
#include "search_settings.h"
#include "stop_signals.h"
#include "sweep_text.h"

namespace zetl::cli {

namespace {

QString English(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Hz(double hz) { return QString::number(hz, 'f', 0) + " Hz"; }

// The first six fields are there for every byte. The frequency and its uncertainty are added for a
// measured one and "reason" for a skipped one, so a reader must expect those keys to be absent.
QJsonObject ResultJson(const TSweepResult& result) {
  QJsonObject json{{"byte", result.Target.Byte},      {"expected_hz", result.Target.ExpectedHz},
                   {"span_hz", result.Target.SpanHz}, {"peak_db", result.PeakDb},
                   {"height_db", result.HeightDb()},  {"reads", result.Reads}};
  if (result.Measured) {
    json.insert("frequency_hz", result.Measured->FrequencyHz);
    json.insert("uncertainty_hz", result.Measured->UncertaintyHz);
  }
  if (result.Skipped) json.insert("reason", English(SkipWord(*result.Skipped)));
  return json;
}

// The line of one byte on standard error.
QString ResultLine(const TSweepResult& result) {
  // The byte is given in decimal and hexadecimal: 86 starts the line with "byte 86 (0x56)".
  QString line = QString::asprintf("byte %d (0x%02x): expected %s", result.Target.Byte,
                                   result.Target.Byte, qPrintable(Hz(result.Target.ExpectedHz)));
  // A measured value wins over a skip reason; with neither, the line goes straight on to the peak.
  if (result.Measured)
    line += ", measured " + Hz(result.Measured->FrequencyHz) + " +- " +
            Hz(result.Measured->UncertaintyHz);
  else if (result.Skipped)
    line += ", skipped: " + English(Text(*result.Skipped, TLanguage::English));
  // The arguments fill the literal alone, before it is joined to the line, so a percent sign in
  // the text so far could not be taken for a placeholder.
  return line + QStringLiteral(", peak %1 dB over the edges, %2 reads")
                    .arg(result.HeightDb(), 0, 'f', 1)
                    .arg(result.Reads);
}

// What the measurement has shown so far, for --json whatever the end.
struct TMeasureResult {
  // Both lists are there from the start, so an end before the first byte still gives them, empty.
  QJsonObject Json{{"measured", QJsonArray()}, {"skipped", QJsonArray()}};

  void Add(const char* key, const QJsonValue& value) { Json.insert(key, value); }
  // Copies the sweep's record and the last plan into the fields, replacing the two empty lists. It
  // is meant for after the measurement: what it reads is a snapshot and is not updated later.
  void Take(const TBankMeasurer& measurer) {
    QJsonArray measured, skipped, planned;
    if (const TBankSweep* sweep = measurer.Record()) {
      // Each result goes to one list or the other: whatever has no measured value counts as
      // skipped, with or without a reason.
      for (const TSweepResult& result : sweep->Results())
        (result.Measured ? measured : skipped).append(ResultJson(result));
      Json.insert("pins_every_step", sweep->MeasuredPinEveryStep());
      Json.insert("frequency_restored", sweep->FrequencyRestored());
      Json.insert("reads", sweep->ReadsTaken());
      // The byte for the rig's frequency, which goes back, and the one on the line at the end.
      Json.insert("home_byte", sweep->Start().LineByte);
      // When the sweep has no byte of its own for the line, the byte from its start stands in, so
      // the field is a number in either case.
      Json.insert("control_byte", sweep->LineByte().value_or(sweep->Start().LineByte));
    }
    // The plan is read outside the check for a record, so these two lists are filled in whether or
    // not there is one.
    for (const TSweepTarget& target : measurer.LastPlan().Targets) planned.append(target.Byte);
    QJsonArray unvaried;
    for (const int32_t step : measurer.LastPlan().UnvariedSteps) unvaried.append(step);
    Json.insert("planned_bytes", planned);
    Json.insert("unvaried_steps", unvaried);
    Json.insert("measured", measured);
    Json.insert("skipped", skipped);
    // Null, not an empty string, when the measurer has no VFO name.
    Json.insert("vfo",
                measurer.Vfo().empty() ? QJsonValue() : QString::fromStdString(measurer.Vfo()));
  }
};

// --from and --to, within the receiver's 1.8 to 30 MHz; nullopt, with the error printed.
std::optional<TBankMeasureSettings> MeasureSettings(const QCommandLineParser& parser,
                                                    const TOptions& options,
                                                    const TLoopController& loop) {
  TBankMeasureSettings settings;
  // The settling time of the loop's search settings holds unless --settle replaces it.
  settings.SettleMs = loop.SearchSettings().SettleMs;
  if (parser.isSet(options.Settle)) {
    const auto settle =
        IntegerOption(parser, options.Settle, LowestSearchSettleMs, MaxSearchSettleMs);
    if (!settle) return std::nullopt;
    settings.SettleMs = *settle;
  }
  // One pass for each end of the range, with the option paired to the setting it fills. Both are
  // pointers, so the write at the end of the pass lands in settings itself.
  for (const auto& [option, value] :
       {std::pair{&options.From, &settings.FromHz}, std::pair{&options.To, &settings.ToHz}}) {
    // An option that is not given leaves its setting empty; the default is put in its place only
    // for the range check below.
    if (!parser.isSet(*option)) continue;
    const TFrequencyText frequency = ParseFrequencyArgument(parser.value(*option));
    // A text that is no frequency is named by the parse; one out of all reach here.
    if (frequency.Status != TFrequencyText::TStatus::Hertz || frequency.Hz <= 0) {
      // The status Hertz gets this far only with a frequency of zero or less, so "0" is refused
      // here along with a number that is too large.
      if (frequency.Status == TFrequencyText::TStatus::TooLarge ||
          frequency.Status == TFrequencyText::TStatus::Hertz)
        PrintError("--" + option->names().first() + " takes a frequency a loop can have.");
      return std::nullopt;
    }
    *value = static_cast<double>(frequency.Hz);
  }
  const double from = settings.FromHz.value_or(DefaultSweepFromHz);
  const double to = settings.ToHz.value_or(DefaultSweepToHz);
  // Checked with the defaults filled in, so one option alone is tested against the other default
  // end. From 14000000 to 7000000 is refused, and so are two equal ends.
  if (from < DefaultSweepFromHz || to > DefaultSweepToHz || !(from < to)) {
    PrintError(
        QStringLiteral("--from and --to take a range within 1.8 MHz to 30 MHz, the lower "
                       "first."));
    return std::nullopt;
  }
  return settings;
}

// The interrupted flag counts only for a sweep that was stopped. If the rig was lost after a
// signal came, the outcome is still RigLost, which tells more about how things were left.
TOutcome OutcomeOf(TSweepOutcome outcome, bool interrupted) {
  switch (outcome) {
    case TSweepOutcome::Pinned:
      return TOutcome::Done;
    case TSweepOutcome::TooFewPeaks:
      return TOutcome::TooFewPeaks;
    case TSweepOutcome::Keyed:
      return TOutcome::Keyed;
    case TSweepOutcome::KeyedTooLong:
      return TOutcome::KeyedTooLong;
    case TSweepOutcome::NoPtt:
      return TOutcome::NoPtt;
    case TSweepOutcome::NoSMeter:
      return TOutcome::NoSMeter;
    case TSweepOutcome::RigLost:
      return TOutcome::RigLost;
    case TSweepOutcome::PortFailed:
      return TOutcome::SendFailed;
    case TSweepOutcome::Stopped:
      break;
  }
  return interrupted ? TOutcome::Interrupted : TOutcome::Stopped;
}

// Where the measurement left the rig and the line, when not where it found them.
void SayWhatIsLeft(const TBankMeasurer& measurer, int64_t hz) {
  // Needs a sweep on record, so it may be called only after a successful start.
  const TBankSweep& sweep = *measurer.Record();
  if (sweep.FrequencyRestored()) return;
  // Tested before the general case, which would match too: with the link gone, the message also
  // names the byte the relays are at. If no frequency was ever set, neither branch prints, since
  // the sweep did not move the VFO.
  if (sweep.Outcome() == TSweepOutcome::RigLost && sweep.LastSetHz())
    PrintError(QStringLiteral("The rig's VFO was left at %1 Hz (the last frequency asked for), "
                              "not back at %2 Hz; the relays are at byte %3.")
                   .arg(*sweep.LastSetHz())
                   .arg(hz)
                   .arg(sweep.LineByte().value_or(sweep.Start().LineByte)));
  else if (sweep.LastSetHz())
    PrintError(QStringLiteral("The rig's VFO is not back at %1 Hz: the last frequency asked for "
                              "was %2 Hz.")
                   .arg(hz)
                   .arg(*sweep.LastSetHz()));
}

// Stored points switch the calibration on, if it was off; whether it is on at the end.
bool SwitchCalibrationOn(const TLoopController& loop, TBankMeasurer& measurer) {
  const std::optional<TCommandResult> switched = measurer.SwitchCalibrationOn();
  // No result means that no switch was tried, so the answer is the state the calibration is in
  // already.
  if (!switched) return loop.Calibration().InUse;
  if (!switched->Done()) {
    PrintError(QString::fromStdString(
        "The calibration stays off: " + Text(*switched, TLanguage::English) + "."));
    // The failure is printed and shows in "calibration_on", but it does not change the command's
    // outcome.
    return false;
  }
  PrintError(QStringLiteral("The calibration was off: it is switched on now."));
  return true;
}

bool PrintMeasured(const TBankSweep& sweep) {
  bool printed = true;
  // After the first line that cannot be written, the remaining ones are not tried, and the caller
  // gets false.
  for (const TMeasuredResonance& measured : sweep.Measured())
    printed = printed && PrintResultLine(QStringLiteral("byte %1: %2 +- %3")
                                             .arg(measured.Byte)
                                             .arg(Hz(measured.FrequencyHz))
                                             .arg(Hz(measured.UncertaintyHz)));
  return printed &&
         PrintResultLine(sweep.MeasuredPinEveryStep() ? QStringLiteral("pins every step: yes")
                                                      : QStringLiteral("pins every step: no"));
}

}  // namespace

// The steps that move nothing come first: settings, options, the rig's frequency, then the port.
// Only then is the measurer started, and from there the event loop runs until it has finished.
// Results are read after that.
TCommandEnd RunCalibrateMeasure(const QCommandLineParser& parser, const TOptions& options,
                                TLanguage language) {
  TMeasureResult result;
  const bool json = parser.isSet(options.Json);
  // Takes the result by reference, so each return carries the fields gathered up to that point.
  const auto end = [&](TOutcome outcome) { return TCommandEnd{outcome, result.Json}; };
  const std::string path = SettingsPath(parser, options);
  TLoopController loop;
  TStartupFill fill;
  if (!LoadLoop(loop, path, fill)) return end(TOutcome::SettingsUnreadable);
  const std::optional<TBankMeasureSettings> settings = MeasureSettings(parser, options, loop);
  if (!settings) return end(TOutcome::Usage);
  const std::optional<TRigAddress> address = RigAddressOption(parser, options, path);
  if (!address) return end(TOutcome::Usage);
  result.Add("rig", QString::fromStdString(FormatRigAddress(*address)));

  // Made before the rig is asked for its frequency, so that the check after that step can see a
  // signal that came during it.
  TStopSignals stops;
  TRigLink link;
  int64_t hz = 0;
  if (const TOutcome reached = RigFrequency(link, *address, hz); reached != TOutcome::Done)
    return end(reached);
  result.Add("frequency_hz", static_cast<qint64>(hz));
  if (stops.Received() != 0) return end(TOutcome::Interrupted);  // nothing moved yet
  if (!OpenConfiguredPort(loop, language)) return end(TOutcome::PortUnavailable);

  // Declared after the loop and the link it works on, and so destroyed before them.
  TBankMeasurer measurer(loop, link);
  // Prints the newest result, for measured and skipped bytes alike. It relies on the result being
  // on record by the time the signal arrives.
  const auto line = [&measurer] { PrintError(ResultLine(measurer.Record()->Results().back())); };
  QObject::connect(&measurer, &TBankMeasurer::Measured, line);
  QObject::connect(&measurer, &TBankMeasurer::Skipped, line);
  QObject::connect(&measurer, &TBankMeasurer::WaitingForReceive, [] {
    PrintError(
        QStringLiteral("The transmitter is keyed: stopped; the frequency and the byte go "
                       "back once the rig receives."));
  });
  // The 0 only ends the event loop; how the measurement went is read from the sweep afterwards.
  QObject::connect(&measurer, &TBankMeasurer::Finished, [] { QCoreApplication::exit(0); });
  // Asks the measurer to stop but does not leave the event loop, which runs on until Finished.
  // Quitting here would cut off putting the frequency and the byte back.
  QObject::connect(&stops, &TStopSignals::Caught, &measurer, [&measurer] {
    PrintError(QStringLiteral("Interrupted: putting the frequency and the byte back."));
    measurer.Stop();
  });
  if (const TCommandResult started = measurer.Start(hz, *settings); !started.Done()) {
    PrintError(QStringLiteral("The rig's frequency %1 Hz has no byte to put back: %2.")
                   .arg(hz)
                   .arg(QString::fromStdString(Text(started, TLanguage::English))));
    return end(started.Status == TCommandStatus::OutOfRange ? TOutcome::OutOfRange
                                                            : TOutcome::CalculationFailed);
  }
  // A warning only: the measurement goes on, and what it finds is still reported.
  if (!measurer.LastPlan().PinsEveryStep)
    PrintError(
        QStringLiteral("The range does not vary every step: the planned bytes cannot pin "
                       "them all."));
  // If the measurer finished during Start, its exit call came before any event loop was running
  // and had no effect, so entering one now would wait for a signal already past.
  if (measurer.Running()) QCoreApplication::exec();
  link.Stop();
  loop.Release();

  // Both dereferences rest on the successful start above and on the measurer having finished.
  const TBankSweep& sweep = *measurer.Record();
  const TSweepOutcome outcome = *sweep.Outcome();
  result.Take(measurer);
  PrintError(English(Text(outcome, TLanguage::English)));
  SayWhatIsLeft(measurer, hz);
  if (outcome == TSweepOutcome::PortFailed)
    PrintError(QString::fromStdString(
        "The byte was not sent: " + Text(measurer.LastPut(), TLanguage::English) + "."));
  TOutcome ended = OutcomeOf(outcome, stops.Received() != 0);
  if (!measurer.StoreFailure().Done()) {
    PrintError(QString::fromStdString("The measured resonances were not all stored: " +
                                      Text(measurer.StoreFailure(), TLanguage::English) + "."));
    // Replaces the sweep's outcome whatever it was, so even a sweep that pinned every step does
    // not end as done when its resonances were not all stored.
    ended = SettingsNotWritten(measurer.StoreFailure());
  }
  // Called with or without --json, because it does the switching as well as reporting it.
  result.Add("calibration_on", SwitchCalibrationOn(loop, measurer));
  if (json) return end(ended);
  // Without --json, lost output takes precedence over the measurement's own outcome, TooFewPeaks
  // for example.
  return PrintMeasured(sweep) ? ended : TOutcome::OutputFailed;
}

}  // namespace zetl::cli
