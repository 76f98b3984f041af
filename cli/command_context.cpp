#include "command_context.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTextStream>
#include <cerrno>
#include <charconv>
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

TFrequencyText ParseFrequencyArgument(const QString& text) {
  const TFrequencyText frequency = ParseFrequencyText(text.toStdString());
  if (frequency.Status == TFrequencyText::TStatus::NotANumber)
    PrintError("'" + text +
               "' is no frequency: give a number with an optional unit Hz, kHz, MHz or GHz.");
  if (frequency.Status == TFrequencyText::TStatus::NotWholeHertz)
    PrintError("'" + text + "' is not a whole number of hertz.");
  return frequency;
}

std::optional<int32_t> ParseByte(const std::string& text) {
  int base = 10;
  std::string_view digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  int32_t value = -1;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value < 0 ||
      value > 255)
    return std::nullopt;
  return value;
}

int SendOnConfiguredPort(TLoopController& loop) {
  // The port prints the device and the reason on standard error itself.
  if (const TCommandResult opened = loop.OpenPort(); !opened.Done()) {
    PrintError(QString::fromStdString(opened.Message) + ".");
    return ExitPortFailure;
  }
  const TCommandResult sent = loop.SendControlByte();
  if (sent.Status == TCommandStatus::SendFailed) {
    PrintError(QString::fromStdString("The byte was not sent: " + EnglishText(*sent.Cause) + "."));
    return ExitPortFailure;
  }
  if (!sent.Done()) {
    PrintError(QString::fromStdString("The byte was not sent: " + loop.DevicePath() +
                                      " did not take it within the time-out."));
    return ExitPortFailure;
  }
  return ExitDone;
}

}  // namespace zetl::cli
