// A second process on the settings file, for the crash and soak tests.
//   settings_worker write <path> <0|1>  saves the two sets in turn, starting with the given
//                                      one, until killed; writes "R" to stdout after the
//                                      first save.
//   settings_worker read <path>         checks the file over and over until stdin closes,
//                                      then prints the number of checks; exit 1 and the fault
//                                      on stderr at the first damaged file.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "alternating_sets.h"

namespace {

bool InputClosed() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0;  // readable means EOF: the parent never writes
}

int Write(const std::string& path, int first) {
  // One save before the signal: a fresh process's first save is far slower than the rest
  // (page faults, a sanitizer's first allocations), and the kills are timed by the rest.
  zetl::SaveSettings(path, zetl::testing::SavedSet(first));
  std::fputs("R", stdout);
  std::fflush(stdout);
  for (int i = 1 - first;; i = 1 - i) zetl::SaveSettings(path, zetl::testing::SavedSet(i));
}

int Read(const std::string& path) {
  long checks = 0;
  while (!InputClosed()) {
    const zetl::testing::FileCheck check = zetl::testing::CheckSavedFile(path);
    if (!check.Fault.empty()) {
      std::fprintf(stderr, "%s\n", check.Fault.c_str());
      return 1;
    }
    ++checks;
  }
  std::printf("%ld\n", checks);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) return Read(argv[2]);
  std::fprintf(stderr, "usage: %s write <path> <0|1> | read <path>\n", argv[0]);
  return 2;
}
