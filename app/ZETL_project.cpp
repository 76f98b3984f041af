// The program: with a command word the command line, otherwise the application object, its
// one window and the message loop; "--rig HOST[:PORT]" opens it already following.
#include <QApplication>
#include <cstring>
#include <iostream>
#include <optional>

#include "ZETL_unit.h"
#include "command_line.h"
#include "exit_status.h"
#include "rig_address.h"

int main(int argc, char* argv[]) {
  if (zetl::cli::IsCommandLine(argc, argv)) return zetl::cli::RunCommandLine(argc, argv);

  std::optional<zetl::TRigAddress> rig;
  if (argc > 1) {  // "--rig", as IsCommandLine leaves it
    if (argc == 3) rig = zetl::ParseRigAddress(argv[2]);
    if (!rig) {
      std::cerr << "zetl: --rig takes one rigctld address, HOST[:PORT]. See zetl --help.\n";
      return zetl::cli::ExitUsage;
    }
  }

  QApplication application(argc, argv);
  {
    TForm1 window;  // sets Form1 and runs FormCreate while it is built
    if (rig) window.FollowRig(*rig);
    window.show();
    window.activateWindow();
    QApplication::exec();
  }  // the window is hidden and destroyed here, which releases the port
  return 0;
}
