// The program: with a command word the command line, otherwise the window, which it loads
// from its module only then.
#include "command_line.h"
#include "window_module.h"

int main(int argc, char* argv[]) {
  if (zetl::cli::IsCommandLine(argc, argv)) return zetl::cli::RunCommandLine(argc, argv);
  return zetl::app::RunWindowModule(argc, argv);
}
