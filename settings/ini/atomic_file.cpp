#include "atomic_file.h"

#include "ascii_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace zetl {

namespace {

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : Fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (Fd_ >= 0) ::close(Fd_);
  }
  int Get() const { return Fd_; }
  bool IsOpen() const { return Fd_ >= 0; }
  // Closes now and tells whether the close succeeded: on some file systems the last write
  // error only shows here.
  bool Close() {
    const int fd = Fd_;
    Fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int Fd_;
};

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> ReadLink(const std::string& path) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The file that path finally names, following symbolic links (the last one may dangle):
// the new file must go beside the target, or the rename would replace the link itself.
std::optional<std::string> ResolveLinks(std::string path) {
  constexpr int MaxLinks = 40;  // as the kernel allows before ELOOP
  for (int hop = 0; hop <= MaxLinks; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) return path;
    std::optional<std::string> target = ReadLink(path);
    if (!target || target->empty()) return std::nullopt;
    path = target->front() == '/' ? *target : DirectoryOf(path) + "/" + *target;
  }
  return std::nullopt;
}

// A rename over a read-only file would succeed, so ask for write access to the file itself.
// This also catches an immutable file and a read-only file system.
TFileFault WriteAccessFault(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.IsOpen()) return {};
  if (errno == EACCES || errno == EPERM) return {TFileFault::TKind::FileReadOnly, errno};
  return {TFileFault::TKind::System, errno};
}

// The fault of a call that just failed, errno telling why; a refused new file in the
// directory is the directory's fault.
TFileFault SystemFault(TFileFault::TKind refused = TFileFault::TKind::System) {
  const int error = errno;
  if (error == EACCES || error == EPERM) return {refused, error};
  return {TFileFault::TKind::System, error};
}

constexpr std::string_view TempSuffix = ".tmp";

std::string TempPrefix(const std::string& baseName) { return "." + baseName + "."; }

struct TempFile {
  int Fd = -1;
  std::string Path;
};

// A new file beside the target, created with 0666 so that the umask and any default ACL of
// the directory apply as they would to the target itself.
TempFile CreateTempFileBeside(const std::string& directory, const std::string& baseName) {
  static std::atomic<unsigned long> counter{0};
  constexpr int MaxAttempts = 1000;
  for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
    TempFile temp;
    temp.Path = directory + "/" + TempPrefix(baseName) + std::to_string(::getpid()) + "." +
                std::to_string(counter++) + std::string(TempSuffix);
    temp.Fd = ::open(temp.Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (temp.Fd >= 0) return temp;
    if (errno != EEXIST) break;  // left over by a process that died with our pid
  }
  return {};
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool KeepOwnerAndMode(int fd, const struct stat& old) {
  // Only a privileged process may give the file away; otherwise it becomes ours.
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
  }
  // After fchown, which clears set-user-ID bits.
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Makes the rename itself durable. The new file is in place by now, so a failure here
// cannot be undone and is not reported.
void SyncDirectory(const std::string& directory) {
  UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.IsOpen()) ::fsync(fd.Get());
}

}  // namespace

FileRead ReadFileBytes(const std::string& path, std::string& content) {
  int error = 0;
  return ReadFileBytes(path, content, error);
}

FileRead ReadFileBytes(const std::string& path, std::string& content, int& error) {
  content.clear();
  error = 0;
  // Non-blocking, so that a FIFO put in the file's place cannot hang the program.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.IsOpen()) {
    error = errno;
    return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
  }
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) {
    error = errno;
    return FileRead::Unreadable;
  }
  if (!S_ISREG(status.st_mode)) return FileRead::Unreadable;
  // A sparse file's size counts too: reading it would cost what it claims.
  if (static_cast<unsigned long long>(status.st_size) > MaxReadFileBytes) return FileRead::TooLarge;
  char buffer[16384];
  for (;;) {
    const ssize_t length = ::read(fd.Get(), buffer, sizeof buffer);
    if (length == 0) return FileRead::Done;
    if (length < 0) {
      if (errno == EINTR) continue;
      error = errno;
      content.clear();
      return FileRead::Unreadable;
    }
    // A file that grows while it is read.
    if (content.size() + static_cast<size_t>(length) > MaxReadFileBytes) {
      content.clear();
      return FileRead::TooLarge;
    }
    content.append(buffer, static_cast<size_t>(length));
  }
}

std::optional<TFileTarget> ResolveFileTarget(const std::string& path) {
  const std::optional<std::string> target = ResolveLinks(path);
  if (!target || target->empty() || target->back() == '/') return std::nullopt;
  return TFileTarget{*target, DirectoryOf(*target), BaseNameOf(*target)};
}

TFileFault ReplaceFileAtomically(const std::string& path, std::string_view content) {
  const std::optional<TFileTarget> target = ResolveFileTarget(path);
  if (!target) return {TFileFault::TKind::NotRegularFile, 0};
  struct stat old {};
  const bool exists = ::stat(target->Path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return SystemFault();
  if (exists && !S_ISREG(old.st_mode)) return {TFileFault::TKind::NotRegularFile, 0};
  if (exists) {
    if (const TFileFault fault = WriteAccessFault(target->Path)) return fault;
  }

  const TempFile temp = CreateTempFileBeside(target->Directory, target->BaseName);
  if (temp.Fd < 0) return SystemFault(TFileFault::TKind::DirectoryReadOnly);
  UniqueFd fd(temp.Fd);
  bool written = (!exists || KeepOwnerAndMode(fd.Get(), old)) && WriteAll(fd.Get(), content) &&
                 ::fsync(fd.Get()) == 0;
  TFileFault fault = written ? TFileFault{} : SystemFault();
  if (!fd.Close() && written) {
    written = false;
    fault = SystemFault();
  }
  if (written && ::rename(temp.Path.c_str(), target->Path.c_str()) != 0) {
    written = false;
    fault = SystemFault(TFileFault::TKind::DirectoryReadOnly);
  }
  if (!written) {
    ::unlink(temp.Path.c_str());
    return fault;
  }
  SyncDirectory(target->Directory);
  return {};
}

void RemoveLeftoverTempFiles(const TFileTarget& target) {
  struct CloseDirectory {
    void operator()(DIR* directory) const { ::closedir(directory); }
  };
  const std::unique_ptr<DIR, CloseDirectory> directory(::opendir(target.Directory.c_str()));
  if (!directory) return;
  const std::string prefix = TempPrefix(target.BaseName);
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || !name.ends_with(TempSuffix)) continue;
    // Exactly "<pid>.<counter>" between them, as a replace names its file.
    std::string_view middle =
        name.substr(prefix.size(), name.size() - prefix.size() - TempSuffix.size());
    const size_t dot = middle.find('.');
    if (dot == std::string_view::npos || !AllAsciiDigits(middle.substr(0, dot)) ||
        !AllAsciiDigits(middle.substr(dot + 1)))
      continue;
    ::unlinkat(::dirfd(directory.get()), entry->d_name, 0);
  }
}

}  // namespace zetl
