// zetl with a command word: the tuning commands without a window or a display.
#pragma once

#include <QString>
#include <optional>

#include "language.h"
#include "rig_address.h"

namespace zetl::cli {

// Whether these arguments ask for the command line rather than the window: a command word,
// --help or --version, or an option that goes with a command only.
bool IsCommandLine(int argc, char* argv[]);

// The window's arguments, parsed by the command line's own parser: none, --rig HOST[:PORT] to
// open the window already following, and --lang cs|en. Error: the sentence for arguments the
// window does not take.
struct TWindowArguments {
  std::optional<TRigAddress> Rig;
  QString Error;
  // --lang, else [Rozhrani] Jazyk of nastaveni.ini here, else Czech.
  TLanguage Language = TLanguage::Czech;
  // One English sentence for standard error when the stored choice is no language; else empty.
  QString LanguageWarning;
};
TWindowArguments ParseWindowArguments(int argc, char* argv[]);

// Runs the command the arguments name; returns the exit status.
int RunCommandLine(int argc, char* argv[]);

}  // namespace zetl::cli
