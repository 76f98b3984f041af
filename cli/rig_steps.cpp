/*
 * Gets the rig's frequency for a command and checks that the loop has a byte there. RigFrequency
 * turns the link's signals into a plain call: it starts the link, runs a local event loop, and
 * lets the first poll, failure or stop signal quit it. AtRigFrequency builds on it, and an end it
 * returns means the command must stop there. The link is left running on success, for the caller
 * to go on using.
 */
#include "rig_steps.h"

#include <QEventLoop>
#include <optional>

#include "calibration_json.h"
#include "command_options.h"
#include "command_output.h"
#include "command_status_text.h"
#include "rig_address.h"

namespace zetl::cli {

TOutcome RigFrequency(TRigLink& link, const TRigAddress& address, int64_t& hz,
                      const TStopSignals* stops) {
  std::optional<int64_t> polledHz;
  TOutcome outcome = TOutcome::Done;
  QEventLoop wait;
  QMetaObject::Connection stopped;
  // Caught arrives on the event loop, so it can end the wait below without any polling of
  // Received().
  if (stops)
    stopped = QObject::connect(stops, &TStopSignals::Caught, [&] {
      outcome = TOutcome::Interrupted;
      wait.quit();
    });
  const auto polled = QObject::connect(&link, &TRigLink::Polled, [&](const TRigPoll& poll) {
    if (!poll.FrequencyHz)
      PrintError(QStringLiteral("The rig did not report its frequency (RPRT %1).")
                     .arg(poll.FrequencyError));
    // An empty frequency ends the wait as well, as NoFrequency: the first poll decides, and no
    // second one is awaited.
    polledHz = poll.FrequencyHz;
    if (!polledHz) outcome = TOutcome::NoFrequency;
    wait.quit();
  });
  const auto state = QObject::connect(
      &link, &TRigLink::StateChanged,
      [&](TRigLinkState now, TRigLinkReason reason, const QString& detail) {
        // Only these two states end the wait. A change to any other state is passed over.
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
  // The lambdas hold references to this function's locals, and the link lives on after the return,
  // so a later poll must not reach them.
  QObject::disconnect(polled);
  QObject::disconnect(state);
  // Without stops this connection is empty, and disconnecting it does nothing.
  QObject::disconnect(stopped);
  if (outcome != TOutcome::Done) return outcome;
  if (!polledHz) return TOutcome::RigUnreachable;  // the wait ended without a word from the link
  hz = *polledHz;
  return TOutcome::Done;
}

namespace {

// Whether the loop has a byte at the rig's frequency; how the command ends, with the error
// printed, when it has none.
std::optional<TOutcome> RefusedFrequency(const TLoopController& loop, int64_t hz) {
  const TBankByte forecast = loop.ByteFor(hz);
  // OutOfRange comes first because its message can name the limits; the check below takes every
  // other failure.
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

}  // namespace

std::optional<TCommandEnd> AtRigFrequency(TRigLink& link, const TRigAddress& address,
                                          const TLoopController& loop, int64_t& hz,
                                          const TStopSignals* stops) {
  if (const TOutcome reached = RigFrequency(link, address, hz, stops); reached != TOutcome::Done)
    return TCommandEnd{reached, {{"rig", QString::fromStdString(FormatRigAddress(address))}}};
  // The warning does not end the command, and it is printed even when the frequency is refused
  // next.
  if (const QString warning = CalibrationNotUsedWarning(loop); !warning.isEmpty())
    PrintError(warning);
  if (const std::optional<TOutcome> refused = RefusedFrequency(loop, hz))
    return TCommandEnd{*refused, {{"frequency_hz", static_cast<qint64>(hz)}}};
  return std::nullopt;
}

// The hex part is padded to two digits, so 5 gives "5 (0x05)".
QString ByteText(int32_t byte) { return QString::asprintf("%d (0x%02x)", byte, byte); }

}  // namespace zetl::cli
