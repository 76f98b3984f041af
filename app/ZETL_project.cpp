// The program: with a command word the command line, otherwise the application object, its
// one window and the message loop.
#include <QApplication>

#include "ZETL_unit.h"
#include "command_line.h"

int main(int argc, char* argv[]) {
  if (zetl::cli::IsCommandLine(argc, argv)) return zetl::cli::RunCommandLine(argc, argv);

  QApplication application(argc, argv);
  {
    TForm1 window;  // sets Form1 and runs FormCreate while it is built
    window.show();
    window.activateWindow();
    QApplication::exec();
  }  // the window is hidden and destroyed here, which releases the port
  return 0;
}
