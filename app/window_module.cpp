#include "window_module.h"

#include <cstdio>

#include "program_module.h"
#include "window_program.h"

namespace zetl::app {

int RunWindowModule(int argc, char* argv[]) {
  const TModuleEntry module =
      OpenProgramModule(ZETL_MODULE_DIR "/zetl-window.so", WindowEntryName, "window");
  if (module.Entry == nullptr) {
    std::fprintf(stderr, "zetl: cannot open the window: %s\n", module.Error.c_str());
    return 1;
  }
  return reinterpret_cast<TWindowEntry>(module.Entry)(argc, argv);
}

}  // namespace zetl::app
