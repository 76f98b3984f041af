#include "settings_checks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "atomic_file.h"
#include "command_output.h"
#include "command_status_text.h"
#include "file_fault_text.h"
#include "ini_file.h"

namespace zetl::cli {

namespace {

// A file whose lines end in CR alone holds one long line for the INI reader, which would
// then find no value at all and quietly give the defaults.
bool LinesEndInCrAlone(std::string_view text) {
  return text.find('\r') != std::string_view::npos && text.find('\n') == std::string_view::npos;
}

// Why the settings file at path cannot be used; empty when it can. snapshot gets what it
// holds, read once.
std::string SettingsProblem(const std::string& path, bool named, TIniSnapshot& snapshot) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return std::strerror(errno);
    if (!named) return {};  // a missing nastaveni.ini gives the defaults
    struct stat link {};
    return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) ? "it is a link to nothing"
                                                                      : "there is no such file";
  }
  if (S_ISDIR(status.st_mode)) return "it is a directory";
  // A FIFO, a terminal or a pipe would block the reader; nastaveni.ini in such a form has
  // no values for the window either.
  if (!S_ISREG(status.st_mode)) return named ? "it is no regular file" : "";
  snapshot = ReadIniSnapshot(path);
  if (snapshot.Status == FileRead::TooLarge)
    return "it is larger than " + std::to_string(MaxReadFileBytes / (1024 * 1024)) +
           " MiB, more than any settings file holds";
  if (snapshot.Status != FileRead::Done) return std::strerror(snapshot.Error);
  if (LinesEndInCrAlone(snapshot.Profile.Text()))
    return "its lines end in CR alone, and only lines that end in LF or CR LF can be read";
  return {};
}

// The settings file's values, read once; nothing (with the error printed) when it cannot be
// used.
std::optional<TIniSnapshot> ReadSettingsFile(const std::string& path, bool named) {
  if (path.empty()) {
    PrintError(QStringLiteral("--settings names no file."));
    return std::nullopt;
  }
  TIniSnapshot snapshot;
  const std::string reason = SettingsProblem(path, named, snapshot);
  if (reason.empty()) return snapshot;
  PrintError(QString::fromStdString("Cannot read the settings file " + path + ": " + reason + "."));
  return std::nullopt;
}

}  // namespace

bool CheckSettingsFile(const std::string& path, bool named) {
  return ReadSettingsFile(path, named).has_value();
}

bool LoadLoop(TLoopController& loop, const std::string& settingsPath, TStartupFill& fill) {
  const std::optional<TIniSnapshot> settings = ReadSettingsFile(settingsPath, false);
  if (!settings) return false;
  fill = loop.Load(settings->Profile, settingsPath);
  return true;
}

TOutcome SettingsNotWritten(const TCommandResult& result) {
  std::string sentence = Text(result, TLanguage::English);
  if (result.FileFault) sentence += ": " + Text(result.FileFault, TLanguage::English);
  PrintError(QString::fromStdString(sentence) + ".");
  return result.FileFault ? TOutcome::SettingsNotWritten : TOutcome::ChangeRefused;
}

}  // namespace zetl::cli
