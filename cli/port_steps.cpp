#include "port_steps.h"

#include "Serial.h"
#include "command_output.h"
#include "exit_status.h"

namespace zetl::cli {

bool OpenConfiguredPort(TLoopController& loop, TLanguage language) {
  // The port prints the device and the reason on standard error itself.
  if (loop.OpenPort().Done()) return true;
  PrintError(QString::fromStdString(PortUnavailableText(loop.Parameters().PortNumber, language)) +
             ".");
  return false;
}

int SendOnConfiguredPort(TLoopController& loop, TLanguage language) {
  if (!OpenConfiguredPort(loop, language)) return ExitPortFailure;
  const TCommandResult sent = loop.SendControlByte();
  if (sent.Status == TCommandStatus::SendFailed) {
    PrintError(QString::fromStdString("The byte was not sent: " + EnglishText(*sent.Cause) + "."));
    return ExitPortFailure;
  }
  if (!sent.Done()) {
    PrintError(QString::fromStdString("The byte was not sent: " + loop.DevicePath() +
                                      " did not take it within the time-out."));
    return ExitPortFailure;
  }
  return ExitDone;
}

}  // namespace zetl::cli
