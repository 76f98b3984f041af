// zetl qsy: moves the rig's VFO to where the loop resonates. The byte on the line is the byte
// for the rig's frequency, as zetl calc and follow put it (a separate process has no other
// memory of the line); it goes on the line, and the VFO to that byte's resonance from the best
// knowledge of the bank. PTT is read once, right before both: nothing moves while the rig
// transmits or cannot say whether it does.
#include <QEventLoop>
#include <QJsonObject>

#include "command_status_text.h"
#include "commands.h"
#include "rig_move.h"
#include "rig_steps.h"

namespace zetl::cli {

namespace {

QString KnowledgeText(TBankKnowledge knowledge) {
  switch (knowledge) {
    case TBankKnowledge::Calibration:
      return QStringLiteral("the calibration");
    case TBankKnowledge::Found:
      return QStringLiteral("a peak a search found");
    case TBankKnowledge::Model:
      break;
  }
  // Serves the model and would also serve a value without a case of its own.
  return QStringLiteral("the loop's model");
}

// An out-of-range target still has its resonance in the JSON, so a script can see where it lies.
// After other failures the field is null but present.
QJsonObject TargetJson(int64_t hz, const TResonanceTarget& target) {
  return {{"frequency_hz", static_cast<qint64>(hz)},
          {"control_byte", target.Byte},
          {"resonance_hz", target.Done() || target.Result.Status == TCommandStatus::OutOfRange
                               ? QJsonValue(static_cast<qint64>(target.ResonanceHz))
                               : QJsonValue()},
          {"knowledge", QString::fromUtf8(KnowledgeName(target.Knowledge).data())}};
}

// Stops at the first line that cannot be written and then returns false. The new frequency is
// empty when the VFO did not move, and its line is left out.
bool PrintResult(int64_t hz, const TResonanceTarget& target, std::optional<int64_t> newHz) {
  bool printed = PrintResultLine(QStringLiteral("Frequency: %1 Hz").arg(hz)) &&
                 PrintResultLine("ControlByte: " + ByteText(target.Byte)) &&
                 PrintResultLine(QStringLiteral("Resonance: %1 Hz, from %2")
                                     .arg(target.ResonanceHz)
                                     .arg(KnowledgeText(target.Knowledge)));
  if (newHz)
    printed = printed && PrintResultLine(QStringLiteral("New frequency: %1 Hz").arg(*newHz));
  return printed;
}

TOutcome OutcomeOf(const TRigMove& move, TOutcome portStep) {
  switch (move.Outcome) {
    case TRigMoveOutcome::Moved:
      return TOutcome::Done;
    case TRigMoveOutcome::Keyed:
      return TOutcome::Keyed;
    case TRigMoveOutcome::NoPtt:
      return TOutcome::NoPtt;
    case TRigMoveOutcome::Refused:
      return TOutcome::RigRefused;
    case TRigMoveOutcome::RigLost:
      return TOutcome::RigLost;
    case TRigMoveOutcome::Abandoned:
      break;
  }
  // An abandoned move is one that the port step called off, so that step's outcome is the one to
  // report: a port that did not open gives PortUnavailable, exit status 3.
  return portStep;
}

// Reads PTT, puts the byte on the line while the rig receives, and moves the VFO; how it went.
TRigMove Move(TRigLink& link, TLoopController& loop, int64_t toHz, TLanguage language,
              TOutcome& portStep) {
  TRigMover mover(link);
  TRigMove move;
  move.Hz = toHz;
  // Makes the signal-driven move look like a plain call: the function waits here until Finished
  // has stored the result. The lambdas hold references to these locals, so it must not return
  // while a move is under way.
  QEventLoop wait;
  QObject::connect(&mover, &TRigMover::Finished, [&](const TRigMove& finished) {
    move = finished;
    wait.quit();
  });
  // The mover calls this back for the port step, and false keeps the VFO where it is. The outcome
  // is also kept in portStep, because the mover learns only yes or no.
  const bool started = mover.Move(toHz, [&] {
    portStep = SendOnConfiguredPort(loop, language);
    return portStep == TOutcome::Done;
  });
  if (started) wait.exec();
  return move;
}

}  // namespace

TCommandEnd RunQsy(const QCommandLineParser& parser, const TOptions& options,
                   const QStringList& args, TLanguage language) {
  if (!args.isEmpty()) {
    PrintError(QStringLiteral("qsy takes no arguments. See zetl --help."));
    return TOutcome::Usage;
  }
  const std::string path = SettingsPath(parser, options);
  TLoopController loop;
  TStartupFill fill;
  if (!LoadLoop(loop, path, fill)) return TOutcome::SettingsUnreadable;
  const std::optional<TRigAddress> address = RigAddressOption(parser, options, path);
  if (!address) return TOutcome::Usage;

  TRigLink link;
  int64_t hz = 0;
  if (const std::optional<TCommandEnd> end = AtRigFrequency(link, *address, loop, hz)) return *end;
  // Sets the loop's ControlByte for the rig's frequency. The target below is worked out from that
  // byte and the port step sends the same one, so nothing may recalculate the loop in between.
  if (const TCommandResult calculated = loop.CalculateHz(hz); !calculated.Done()) {
    PrintError(QString::fromStdString(Text(calculated, TLanguage::English)) + ".");
    return {TOutcome::CalculationFailed, {{"frequency_hz", static_cast<qint64>(hz)}}};
  }

  const TResonanceTarget target =
      ResonanceTarget(loop, loop.Parameters().ControlByte, static_cast<double>(hz));
  QJsonObject result = TargetJson(hz, target);
  // Without a usable target the command ends here, before the port is opened or the VFO touched.
  if (!target.Done()) {
    QString why = QString::fromStdString(Text(target, TLanguage::English));
    if (target.Result.Status == TCommandStatus::OutOfRange)
      why += ": " + LimitsText(loop.Parameters());
    PrintError("Nothing moved: " + why + ".");
    const TOutcome end = target.Result.Status == TCommandStatus::OutOfRange
                             ? TOutcome::OutOfRange
                             : TOutcome::CalculationFailed;
    return {end, result};
  }

  TOutcome portStep = TOutcome::Done;
  const TRigMove move = Move(link, loop, target.ResonanceHz, language, portStep);
  link.Stop();
  loop.Release();
  const bool moved = move.Outcome == TRigMoveOutcome::Moved;
  // A moved VFO is reported at NowHz if there is one, otherwise at the frequency asked for:
  // 7074000 asked and no NowHz gives 7074000.
  const std::optional<int64_t> newHz =
      moved ? std::optional(move.NowHz.value_or(move.Hz)) : std::nullopt;
  const TOutcome end = OutcomeOf(move, portStep);
  // An abandoned move is left out because the port step has already printed its cause.
  if (!moved && move.Outcome != TRigMoveOutcome::Abandoned)
    PrintError(
        QString::fromStdString("The VFO was not moved: " + Text(move, TLanguage::English) + "."));
  // Kept apart from the outcome, since the byte may have gone out although the rig then refused
  // the frequency.
  result.insert("byte_sent", loop.SentByte().has_value());
  result.insert("new_frequency_hz", newHz ? QJsonValue(static_cast<qint64>(*newHz)) : QJsonValue());
  if (move.Outcome == TRigMoveOutcome::Refused) result.insert("rig_error", move.RigError);
  if (parser.isSet(options.Json)) return {end, result};
  // The frequency, byte and resonance are printed even when the move failed; if they cannot be
  // written, OutputFailed replaces the move's outcome.
  return PrintResult(hz, target, newHz) ? end : TOutcome::OutputFailed;
}

}  // namespace zetl::cli
