#include "window_program.h"

#include <QApplication>
#include <cstdio>

#include "ZETL_unit.h"
#include "command_line.h"
#include "exit_status.h"
#include "window_language.h"

extern "C" __attribute__((visibility("default"))) int zetl_window_main(int argc, char* argv[]) {
  const zetl::cli::TWindowArguments arguments = zetl::cli::ParseWindowArguments(argc, argv);
  if (!arguments.Error.isEmpty()) {
    std::fprintf(stderr, "zetl: %s\n", qPrintable(arguments.Error));
    return zetl::cli::ExitUsage;
  }

  QApplication application(argc, argv);
  if (!arguments.LanguageWarning.isEmpty())
    std::fprintf(stderr, "zetl: %s\n", qPrintable(arguments.LanguageWarning));
  // Before the window is built: its texts are translated as it builds them.
  if (!zetl::app::UseWindowLanguage(arguments.Language))
    std::fprintf(stderr, "zetl: the English translation could not be loaded\n");
  {
    TForm1 window;  // sets Form1 and runs FormCreate while it is built
    if (arguments.Rig) window.FollowRig(*arguments.Rig);
    window.show();
    window.activateWindow();
    QApplication::exec();
  }  // the window is hidden and destroyed here, which releases the port
  return 0;
}
