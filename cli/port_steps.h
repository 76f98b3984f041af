// The port steps of the commands that put a byte on the line.
#pragma once

#include "command_outcome.h"
#include "language.h"
#include "loop_controller.h"

namespace zetl::cli {

// The device and why the port did not open, on standard error in the language of the line
// printed with it, for a result that says so.
void PrintPortCause(const TCommandResult& result, TLanguage language);

// Opens the configured port; false, with the cause and "Port COMn is not available" in the
// language printed, when it cannot.
bool OpenConfiguredPort(TLoopController& loop, TLanguage language);

// The port step of a command line send: opens the configured port and sends ControlByte.
// Returns how it ended, with the error printed.
TOutcome SendOnConfiguredPort(TLoopController& loop, TLanguage language);

}  // namespace zetl::cli
