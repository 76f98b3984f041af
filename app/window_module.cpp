#include "window_module.h"

#include <cstdio>
#include <cstdlib>

#include "exit_status.h"
#include "program_module.h"
#include "window_program.h"

namespace zetl::app {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt aborts, dumping core, when its platform finds no display. A platform named in
// QT_QPA_PLATFORM (offscreen for the tests) is left to Qt.
bool DisplayMissing() {
  return !Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY");
}

}  // namespace

int RunWindowModule(int argc, char* argv[]) {
  if (DisplayMissing()) {
    std::fputs(
        "zetl: There is no display to open the window on; the commands (zetl --help) run "
        "without one.\n",
        stderr);
    return cli::ExitNoDisplay;
  }
  const TModuleEntry module =
      OpenProgramModule(ZETL_MODULE_DIR "/zetl-window.so", WindowEntryName, "window");
  if (module.Entry == nullptr) {
    std::fprintf(stderr, "zetl: cannot open the window: %s\n", module.Error.c_str());
    return 1;
  }
  return reinterpret_cast<TWindowEntry>(module.Entry)(argc, argv);
}

}  // namespace zetl::app
