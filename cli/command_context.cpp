#include "command_context.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTextStream>
#include <cerrno>
#include <cstring>

#include "exit_status.h"
#include "settings.h"

namespace zetl::cli {

void PrintError(const QString& sentence) { QTextStream(stderr) << "zetl: " << sentence << "\n"; }

std::string SettingsPath(const QCommandLineParser& parser, const TOptions& options) {
  if (parser.isSet(options.Settings)) return parser.value(options.Settings).toStdString();
  return SettingsFilePath();
}

namespace {

// Why an existing settings file cannot be read; empty when it can, or when it is missing.
std::string UnreadableReason(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? std::string() : std::strerror(errno);
  struct stat status {};
  const bool isDirectory = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  char byte = 0;
  const bool readable = isDirectory || ::read(fd, &byte, 1) >= 0;
  const int readError = errno;
  ::close(fd);
  if (isDirectory) return "it is a directory";
  if (!readable) return std::strerror(readError);
  return {};
}

}  // namespace

bool LoadLoop(TLoopController& loop, const std::string& settingsPath, TStartupFill& fill) {
  if (const std::string reason = UnreadableReason(settingsPath); !reason.empty()) {
    PrintError(QString::fromStdString("Cannot read the settings file " + settingsPath + ": " +
                                      reason + "."));
    return false;
  }
  fill = loop.Load(settingsPath);
  return true;
}

int SendOnConfiguredPort(TLoopController& loop) {
  // The port prints the device and the reason on standard error itself.
  if (const TCommandResult opened = loop.OpenPort(); !opened.Done()) {
    PrintError(QString::fromStdString(opened.Message) + ".");
    return ExitPortFailure;
  }
  if (!loop.SendControlByte().Done()) {
    PrintError(QString::fromStdString("The byte was not sent: " + loop.DevicePath() +
                                      " did not take it within the time-out."));
    return ExitPortFailure;
  }
  return ExitDone;
}

}  // namespace zetl::cli
