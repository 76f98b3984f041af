#include "window_program.h"

#include <QApplication>
#include <cstdio>
#include <optional>

#include "ZETL_unit.h"
#include "exit_status.h"
#include "rig_address.h"

extern "C" __attribute__((visibility("default"))) int zetl_window_main(int argc, char* argv[]) {
  std::optional<zetl::TRigAddress> rig;
  if (argc > 1) {  // "--rig", as IsCommandLine leaves it
    if (argc == 3) rig = zetl::ParseRigAddress(argv[2]);
    if (!rig) {
      std::fputs("zetl: --rig takes one rigctld address, HOST[:PORT]. See zetl --help.\n", stderr);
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
