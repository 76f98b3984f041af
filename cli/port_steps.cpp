/*
 * Opens the configured port and sends the control byte, turning each failure into a line on
 * standard error and an outcome. A port that does not open ends the step before anything is sent.
 */
#include "port_steps.h"

#include "command_output.h"
#include "command_status_text.h"

namespace zetl::cli {

// Prints nothing for other statuses or without a cause, so callers can pass a result unchecked.
void PrintPortCause(const TCommandResult& result, TLanguage language) {
  if (result.Status == TCommandStatus::PortUnavailable && result.Cause)
    PrintError(QString::fromStdString(Text(*result.Cause, language)));
}

bool OpenConfiguredPort(TLoopController& loop, TLanguage language) {
  const TCommandResult opened = loop.OpenPort();
  if (opened.Done()) return true;
  PrintPortCause(opened, language);
  PrintError(QString::fromStdString(Text(opened, language)) + ".");
  return false;
}

TOutcome SendOnConfiguredPort(TLoopController& loop, TLanguage language) {
  if (!OpenConfiguredPort(loop, language)) return TOutcome::PortUnavailable;
  const TCommandResult sent = loop.SendControlByte();
  if (sent.Status == TCommandStatus::SendFailed) {
    PrintError(QString::fromStdString(
        "The byte was not sent: " + Text(*sent.Cause, TLanguage::English) + "."));
    return TOutcome::SendFailed;
  }
  // Every other status short of done is reported as a time-out, with the same outcome.
  if (!sent.Done()) {
    PrintError(QString::fromStdString("The byte was not sent: " + loop.DevicePath() +
                                      " did not take it within the time-out."));
    return TOutcome::SendFailed;
  }
  return TOutcome::Done;
}

}  // namespace zetl::cli
