// zetl with a command word: the tuning commands without a window or a display.
#pragma once

namespace zetl::cli {

// Whether these arguments ask for the command line rather than the window.
bool IsCommandLine(int argc, char* argv[]);

// Runs the command the arguments name; returns the exit status.
int RunCommandLine(int argc, char* argv[]);

}  // namespace zetl::cli
