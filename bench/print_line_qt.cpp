// The yardstick for the command line's start: a Qt Core program that makes its application
// object, as `zetl calc` does, and prints the control byte line of `zetl calc`.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  std::puts("ControlByte: 85 (0x55)");
  return 0;
}
