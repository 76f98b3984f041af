// A yardstick for the command line's start: a C++ program without Qt that prints the control byte
// line of `zetl calc`.
#include <cstdio>

int main() {
  std::puts("ControlByte: 85 (0x55)");
  return 0;
}
