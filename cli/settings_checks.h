// The settings file a command reads and writes: whether it can be used, loading the loop from
// it, and a change it refused.
#pragma once

#include <string>

#include "command_outcome.h"
#include "loop_controller.h"

namespace zetl::cli {

// Whether the settings file at path can be used, with the reason printed when not. A file the
// operator named (named) must be a readable regular file. For nastaveni.ini, a missing file
// gives the defaults and a FIFO, device or socket in its place has no values, as in the
// window. A file whose lines end in CR alone is refused. Never blocks on the path.
bool CheckSettingsFile(const std::string& path, bool named);

// Loads the loop's parameters as the window does at start-up. False (with the error
// printed) when CheckSettingsFile refuses the file.
bool LoadLoop(TLoopController& loop, const std::string& settingsPath, TStartupFill& fill);

// A change of the settings file that was refused, with its cause printed; returns how the
// command ends.
TOutcome SettingsNotWritten(const TCommandResult& result);

}  // namespace zetl::cli
