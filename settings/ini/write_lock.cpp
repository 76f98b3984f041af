#include "write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace zetl {

namespace {

// Short against the time-out, long against a busy loop.
constexpr std::chrono::milliseconds RetryPause{5};

}  // namespace

TWriteLock::TWriteLock(const std::string& directory, std::chrono::milliseconds timeout) {
  Fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd_ < 0) {
    Fault_ = {errno == EACCES ? TFileFault::TKind::DirectoryReadOnly : TFileFault::TKind::System,
              errno};
    return;
  }
  // Polled rather than blocking: a blocking flock could only be cut short by a signal.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (::flock(Fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      Fault_ = {TFileFault::TKind::System, errno};
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      Fault_ = {TFileFault::TKind::Locked, 0};
      return;
    }
    std::this_thread::sleep_for(RetryPause);
  }
}

TWriteLock::~TWriteLock() {
  if (Fd_ >= 0) ::close(Fd_);  // closing releases the lock
}

}  // namespace zetl
