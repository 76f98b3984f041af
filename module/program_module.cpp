#include "program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace zetl {

TModuleEntry OpenProgramModule(const char* relativePath, const char* entryName, const char* what) {
  // Found from the program's own file, never from the environment or the working directory,
  // so nothing outside the installation decides which code runs.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {nullptr, "cannot find the program's own file: " + error.message()};
  const std::filesystem::path module = program.parent_path() / relativePath;

  // Never closed: Qt keeps pointers into it until the process ends.
  void* handle = dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return {nullptr, dlerror()};
  void* entry = dlsym(handle, entryName);
  if (entry == nullptr) return {nullptr, module.string() + " has no " + what + " entry"};
  return {entry, {}};
}

}  // namespace zetl
