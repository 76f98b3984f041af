/*
 * Opens both ends of a pseudo-terminal, master first, and holds them until destruction. A
 * constructor that throws gets no destructor call, so each failure path closes the master itself.
 * CloseMaster may run before destruction and leaves -1 behind, which turns a later call into a
 * no-op.
 */
#include "pty_device.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zetl::sim {

namespace {

std::system_error SystemError(const std::string& what) {
  return std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PtyDevice::PtyDevice() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) throw SystemError("posix_openpt");
  char name[64];
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
      ::ptsname_r(master_, name, sizeof name) != 0) {
    // Built before close, which may overwrite errno.
    const auto error = SystemError("pseudo-terminal slave");
    ::close(master_);
    throw error;
  }
  slavePath_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    const auto error = SystemError(slavePath_);
    ::close(master_);
    throw error;
  }
}

void PtyDevice::WatchSettings() {
  termios resting{};
  if (::tcgetattr(slave_, &resting) != 0) throw SystemError("tcgetattr");
  resting.c_lflag |= EXTPROC;
  ::cfsetospeed(&resting, B0);
  ::cfsetispeed(&resting, B0);
  int on = 1;
  if (::tcsetattr(slave_, TCSANOW, &resting) != 0) throw SystemError("tcsetattr");
  // Packet mode comes on after the slave's settings are made, so this method's own change is not
  // reported on the master.
  if (::ioctl(master_, TIOCPKT, &on) != 0) throw SystemError("TIOCPKT");
}

PtyDevice::~PtyDevice() {
  CloseMaster();
  ::close(slave_);
}

void PtyDevice::CloseMaster() {
  if (master_ < 0) return;
  ::close(master_);
  master_ = -1;
}

}  // namespace zetl::sim
