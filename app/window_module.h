// Loads the window module (window_program.h) and runs the window from it.
#pragma once

namespace zetl::app {

// Runs the window program from zetl-window.so in the program's module folder; returns its
// exit status. A module that is missing or broken is reported on standard error, with exit
// status 1; without a display, the program says so and returns ExitNoDisplay.
int RunWindowModule(int argc, char* argv[]);

}  // namespace zetl::app
