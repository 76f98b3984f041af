// Loads the window module (window_program.h) and runs the window from it.
#pragma once

namespace zetl::app {

// Runs the window program from the module that lies at ZETL_WINDOW_MODULE, a path relative
// to this program's own file; returns its exit status. A module that is missing or broken
// is reported on standard error, with exit status 1.
int RunWindowModule(int argc, char* argv[]);

}  // namespace zetl::app
