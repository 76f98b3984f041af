// Parts of the program that live in modules of their own, so that a run which never needs
// them never loads their libraries: the window (zetl-window.so) and the network link to
// rigctld (zetl-rig.so).
#pragma once

#include <string>

namespace zetl {

struct TModuleEntry {
  void* Entry = nullptr;  // the entry's address; null when the module cannot be used
  std::string Error;      // why not, for a message
};

// Loads the module at relativePath from the folder of the program's own file and finds
// the C entry entryName in it; what names the entry in an error ("window", ...).
TModuleEntry OpenProgramModule(const char* relativePath, const char* entryName, const char* what);

}  // namespace zetl
