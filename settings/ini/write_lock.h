// Writers of a settings file take turns: each ZETL process holds this lock around its
// read-change-replace, so that no writer puts back a file that lacks another's change.
#pragma once

#include <chrono>
#include <string>

#include "errors.h"

namespace zetl {

// How long a writer waits for another to finish before it gives up and writes nothing.
inline constexpr std::chrono::milliseconds WriteLockTimeout{3000};

// An advisory lock (flock) on the directory that holds the file. The directory, not the
// file: every replace puts a new file in place, and a lock on the old one would guard
// nothing; a lock file of its own would stay behind beside the settings.
class TWriteLock {
 public:
  // Waits up to timeout for the lock; Fault() says why it was not taken.
  explicit TWriteLock(const std::string& directory,
                      std::chrono::milliseconds timeout = WriteLockTimeout);
  ~TWriteLock();
  TWriteLock(const TWriteLock&) = delete;
  TWriteLock& operator=(const TWriteLock&) = delete;

  bool Held() const { return !Fault_; }
  const TFileFault& Fault() const { return Fault_; }

 private:
  int Fd_ = -1;
  TFileFault Fault_;
};

}  // namespace zetl
