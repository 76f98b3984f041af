// The smallest Qt window program of the main window's size: the yardstick for the start-up
// time and the peak memory of zetl.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(791, 518);
  window.show();
  return QApplication::exec();
}
