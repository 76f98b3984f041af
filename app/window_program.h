// The window program: what zetl runs without a command word. It lives in a module of its
// own (zetl-window.so), which the program loads only then, so the command line starts
// without Qt Widgets, Qt Gui and the X libraries.
#pragma once

// The module's one entry: the application object, its one window and the message loop;
// "--rig HOST[:PORT]" opens the window already following; the window reads nastaveni.ini of
// the current directory and refuses --settings. Returns the exit status.
extern "C" int zetl_window_main(int argc, char* argv[]);

namespace zetl::app {
// The name of that entry, for dlsym.
inline constexpr const char* WindowEntryName = "zetl_window_main";
using TWindowEntry = int (*)(int, char*[]);
}  // namespace zetl::app
