/*
 * Holds the steps that the commands share: reading options and arguments, loading the settings
 * file into the loop, opening the port, sending the byte and reporting failures. Errors go to
 * standard error as one sentence each, and the caller gets false, an empty optional or an exit
 * status. A command loads the loop before it opens the port, and the port must be open before the
 * byte is sent. The helpers that read the settings file go through one check, so they refuse the
 * same files.
 */
#include "command_context.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTextStream>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "atomic_file.h"
#include "command_status_text.h"
#include "exit_status.h"
#include "file_fault_text.h"
#include "follow_settings.h"
#include "ini_file.h"
#include "language_settings.h"
#include "number_text.h"
#include "settings.h"

namespace zetl::cli {

void PrintError(const QString& sentence) { QTextStream(stderr) << "zetl: " << sentence << "\n"; }

// Must run before anything else opens a file: otherwise a settings file or port could get
// descriptor 1 or 2 and receive the printed text. open takes the lowest free number, so going
// upwards puts each replacement exactly on the closed fd.
void ReserveStandardDescriptors() {
  // Read-only, so that a write to a closed standard output still fails as it would have.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDONLY);
}

bool PrintResultLine(const QString& line) {
  // The temporary stream ends with this statement and passes its text to stdout, so the fflush
  // below covers it. ferror also reports a write that failed earlier.
  QTextStream(stdout) << line << "\n";
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

// Keeps an earlier failure's status and turns only ExitDone into ExitOutputFailure. errno is saved
// at once, before other calls can change it. When the flush succeeds but ferror is set, an earlier
// write failed and its errno is gone, so the message gives no cause.
int FinishOutput(int status) {
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::ferror(stdout) == 0) return status;
  PrintError(flushed ? QStringLiteral("The results could not be written to standard output.")
                     : QStringLiteral("The results could not be written to standard output: ") +
                           QString::fromLocal8Bit(std::strerror(error)) + ".");
  return status == ExitDone ? ExitOutputFailure : status;
}

// An empty --settings value is passed on as it is; ReadSettingsFile refuses it.
std::string SettingsPath(const QCommandLineParser& parser, const TOptions& options) {
  if (parser.isSet(options.Settings)) return parser.value(options.Settings).toStdString();
  return SettingsFilePath();
}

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
    // Only these two errors mean that there is no such file. Others, such as a denied permission,
    // are reported even for a file the user did not name.
    if (errno != ENOENT && errno != ENOTDIR) return std::strerror(errno);
    if (!named) return {};  // a missing nastaveni.ini gives the defaults
    struct stat link {};
    // stat follows links and lstat does not, so a link whose target is gone can be told from a
    // name that does not exist.
    return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) ? "it is a link to nothing"
                                                                      : "there is no such file";
  }
  if (S_ISDIR(status.st_mode)) return "it is a directory";
  // A FIFO, a terminal or a pipe would block the reader; nastaveni.ini in such a form has
  // no values for the window either.
  if (!S_ISREG(status.st_mode)) return named ? "it is no regular file" : "";
  snapshot = ReadIniSnapshot(path);
  // This status has a text of its own; the other failures are described by the error number in the
  // snapshot. The text may be examined only after both tests, when the read is known to be
  // complete.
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
  // Comes first because stat answers ENOENT for an empty path, which would pass as a missing
  // default file and quietly give the defaults.
  if (path.empty()) {
    PrintError(QStringLiteral("--settings names no file."));
    return std::nullopt;
  }
  TIniSnapshot snapshot;
  const std::string reason = SettingsProblem(path, named, snapshot);
  // For a missing default file this is an empty snapshot, which still counts as success; only
  // nullopt means failure.
  if (reason.empty()) return snapshot;
  PrintError(QString::fromStdString("Cannot read the settings file " + path + ": " + reason + "."));
  return std::nullopt;
}

}  // namespace

bool CheckSettingsFile(const std::string& path, bool named) {
  return ReadSettingsFile(path, named).has_value();
}

// Passes false for named, so a missing file leaves the defaults; a caller that requires the file
// to exist uses CheckSettingsFile with named set. On failure loop and fill stay untouched.
bool LoadLoop(TLoopController& loop, const std::string& settingsPath, TStartupFill& fill) {
  const std::optional<TIniSnapshot> settings = ReadSettingsFile(settingsPath, false);
  if (!settings) return false;
  fill = loop.Load(settings->Profile);
  return true;
}

QString LimitsText(const TAntennaParameters& p) {
  return QStringLiteral("the limits are %1 Hz to %2 Hz ([Meze frekvence] in the settings)")
      .arg(p.LowerFrequencyLimit)
      .arg(p.UpperFrequencyLimit);
}

// Prints the error for two of the statuses but returns TooLarge silently, as the limits are not
// known here. The caller must check the status before it uses Hz.
TFrequencyText ParseFrequencyArgument(const QString& text) {
  const TFrequencyText frequency =
      ParseFrequencyText(text.toStdString(), CurrentDecimalSeparator());
  if (frequency.Status == TFrequencyText::TStatus::NotANumber)
    PrintError("'" + text +
               "' is no frequency: give a number with an optional unit Hz, kHz, MHz or GHz.");
  if (frequency.Status == TFrequencyText::TStatus::NotWholeHertz)
    PrintError("'" + text + "' is not a whole number of hertz.");
  return frequency;
}

// Takes the whole text or nothing: "0x1F" gives 31 and "010" gives decimal 10. "256" and "-1"
// parse but are out of range. "0x" is too short for the prefix, so parsing stops at the x and it
// is refused. from_chars accepts neither a leading space nor a plus sign.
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

// A file fault means the write itself failed and gets its own exit status; without one the change
// was refused, which counts as a usage error.
int SettingsNotWritten(const TCommandResult& result) {
  std::string sentence = Text(result, TLanguage::English);
  if (result.FileFault) sentence += ": " + Text(result.FileFault, TLanguage::English);
  PrintError(QString::fromStdString(sentence) + ".");
  return result.FileFault ? ExitSettingsNotWritten : ExitUsage;
}

std::optional<TRigAddress> RigAddressOption(const QCommandLineParser& parser,
                                            const TOptions& options, const std::string& path) {
  if (!parser.isSet(options.Rig)) return LoadFollowSettings(path).Address;
  const auto address = ParseRigAddress(parser.value(options.Rig).toStdString());
  if (!address)
    PrintError("'" + parser.value(options.Rig) + "' is no rigctld address: give HOST[:PORT].");
  return address;
}

// An empty result has two meanings: with error empty the option was not given, otherwise it was
// wrong. A repeated --lang is refused even when both values agree.
std::optional<TLanguage> GivenLanguage(const QCommandLineParser& parser, const TOptions& options,
                                       QString& error) {
  if (!parser.isSet(options.Lang)) return std::nullopt;
  const QStringList values = parser.values(options.Lang);
  if (values.size() != 1) {
    error = QStringLiteral("--lang is given more than once. See zetl --help.");
    return std::nullopt;
  }
  const std::optional<TLanguage> language = LanguageOfCode(values.first().toStdString());
  if (!language)
    error = "'" + values.first() + "' is no language: --lang takes cs or en. See zetl --help.";
  return language;
}

std::optional<TLanguage> LanguageOption(const QCommandLineParser& parser, const TOptions& options,
                                        const std::string& path) {
  QString error;
  const std::optional<TLanguage> given = GivenLanguage(parser, options, error);
  // Must be tested before ChooseLanguage, which would take a wrong --lang for one that was not
  // given. A warning from the choice is printed but does not stop the command.
  if (!error.isEmpty()) {
    PrintError(error);
    return std::nullopt;
  }
  const TLanguageChoice choice = ChooseLanguage(given, path);
  if (!choice.Warning.empty()) PrintError(QString::fromStdString(choice.Warning));
  return choice.Language;
}

// Prints the cause as a line of its own, ahead of the general sentence that OpenConfiguredPort
// adds. Other statuses, or a missing cause, print nothing here.
void PrintPortCause(const TCommandResult& result, TLanguage language) {
  if (result.Status == TCommandStatus::PortUnavailable && result.Cause)
    PrintError(QString::fromStdString(Text(*result.Cause, language)));
}

bool OpenConfiguredPort(TLoopController& loop, TLanguage language) {
  const TCommandResult opened = loop.OpenPort();
  if (opened.Done()) return true;
  PrintPortCause(opened, language);
  PrintError(QString::fromStdString(Text(opened, language)) + ".");
  return false;
}

int SendOnConfiguredPort(TLoopController& loop, TLanguage language) {
  if (!OpenConfiguredPort(loop, language)) return ExitPortFailure;
  const TCommandResult sent = loop.SendControlByte();
  // SendFailed is handled first because its message reads Cause. Whatever else is not done is
  // reported as a time-out of the device; both give ExitPortFailure.
  if (sent.Status == TCommandStatus::SendFailed) {
    PrintError(QString::fromStdString(
        "The byte was not sent: " + Text(*sent.Cause, TLanguage::English) + "."));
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
