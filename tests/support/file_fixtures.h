// Real files for the tests: a temporary directory, whole-file helpers, and writes that the
// system really refuses.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "errors.h"

namespace zetl::testing {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh directory, removed with everything in it at the end.
class TempDirectory {
 public:
  explicit TempDirectory(
      const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = parent / "zetl-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    Path_ = pattern;
    // Traversable by others, so that an unprivileged child can reach the files in it.
    ::chmod(Path_.c_str(), 0755);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(Path_, ignored);
  }

  const std::string& Path() const { return Path_; }
  std::string File(const std::string& name) const { return Path_ + "/" + name; }

  // Names in the directory, to see that nothing was left behind.
  std::set<std::string> Names(const std::string& subdirectory = "") const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path_ + "/" + subdirectory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::string Path_;
};

enum class ReadOnly { File, Directory };

struct RefusedRun {
  bool Possible = false;  // false: no way to refuse a write on this machine
  std::string How;        // how the refusal was made, for the test's messages
  std::string Message;    // what the action raised: the message of EIniFileException,
                          // "no error" or "other error: ..."
};

namespace detail {

inline std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EIniFileException& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return std::string("other error: ") + e.what();
  }
  return "no error";
}

inline bool SetImmutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace detail

// Runs action in a child process once prepare has set the child up, and returns action's
// message (as RefusedRun::Message); nothing when prepare failed or the child died.
inline std::optional<std::string> RunInChild(const std::function<bool()>& prepare,
                                             const std::function<void()>& action) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(channel[0]);
    const std::string message = prepare() ? detail::MessageOf(action) : "\x01";
    [[maybe_unused]] const ssize_t ignored = ::write(channel[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string message;
  char buffer[512];
  ssize_t length = 0;
  while ((length = ::read(channel[0], buffer, sizeof buffer)) > 0) {
    message.append(buffer, static_cast<size_t>(length));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (message == "\x01" || !WIFEXITED(status)) return std::nullopt;
  return message;
}

inline bool BecomeNobody() {
  constexpr uid_t Nobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0 &&
         ::setresuid(Nobody, Nobody, Nobody) == 0;
}

// Runs action while the file at path (or its directory) is read-only for real. File modes
// stop an unprivileged process but not root, so root runs action in a child that has become
// nobody (an ordinary user's situation exactly), or, where that is not allowed, sets the
// immutable flag, which stops root too.
inline RefusedRun RunWithWritesRefused(const std::string& path, ReadOnly what,
                                       const std::function<void()>& action) {
  const std::string directory = std::filesystem::path(path).parent_path();
  const std::string target = what == ReadOnly::File ? path : directory;
  const mode_t writable = what == ReadOnly::File ? 0644 : 0755;
  const mode_t readOnly = what == ReadOnly::File ? 0444 : 0555;
  RefusedRun run;
  if (::geteuid() != 0) {
    ::chmod(target.c_str(), readOnly);
    run = {true, "file modes", detail::MessageOf(action)};
    ::chmod(target.c_str(), writable);
    return run;
  }
  // Both owned by nobody, so that only the mode stops nobody.
  struct stat directoryStatus {};
  struct stat fileStatus {};
  ::stat(directory.c_str(), &directoryStatus);
  ::stat(path.c_str(), &fileStatus);
  if (::chown(directory.c_str(), 65534, 65534) == 0 && ::chown(path.c_str(), 65534, 65534) == 0) {
    ::chmod(target.c_str(), readOnly);
    const std::optional<std::string> message = RunInChild(BecomeNobody, action);
    ::chmod(target.c_str(), writable);
    if (message) run = {true, "unprivileged child", *message};
  }
  [[maybe_unused]] const int restoredFile =
      ::chown(path.c_str(), fileStatus.st_uid, fileStatus.st_gid);
  [[maybe_unused]] const int restoredDirectory =
      ::chown(directory.c_str(), directoryStatus.st_uid, directoryStatus.st_gid);
  if (run.Possible) return run;
  if (detail::SetImmutable(target, true)) {
    run = {true, "immutable flag", detail::MessageOf(action)};
    detail::SetImmutable(target, false);
  }
  return run;
}

}  // namespace zetl::testing
