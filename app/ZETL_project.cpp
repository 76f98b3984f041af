// The program: the application object, its one window, and the message loop.
#include <QApplication>

#include "ZETL_unit.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  {
    TForm1 window;  // sets Form1 and runs FormCreate while it is built
    window.show();
    window.activateWindow();
    QApplication::exec();
  }  // the window is hidden and destroyed here, which releases the port
  return 0;
}
