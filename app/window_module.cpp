#include "window_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "window_program.h"

namespace zetl::app {
namespace {

int Fail(const std::string& reason) {
  std::cerr << "zetl: cannot open the window: " << reason << '\n';
  return 1;
}

}  // namespace

int RunWindowModule(int argc, char* argv[]) {
  // Found from this program's own file, never from the environment or the working directory,
  // so nothing outside the installation decides which code runs.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Fail("cannot find the program's own file: " + error.message());
  const std::filesystem::path module = program.parent_path() / ZETL_WINDOW_MODULE;

  // Never closed: Qt keeps pointers into it until the process ends.
  void* handle = dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return Fail(dlerror());
  const auto entry = reinterpret_cast<TWindowEntry>(dlsym(handle, WindowEntryName));
  if (entry == nullptr) return Fail(module.string() + " has no window entry");
  return entry(argc, argv);
}

}  // namespace zetl::app
