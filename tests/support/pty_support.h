// Helpers for tests that talk to a pseudo-terminal: read what arrived on the master side,
// give the line settings a program would have to undo, count open descriptors.
#pragma once

#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace zetl::test {

// Everything that arrives on fd until it has been quiet for `quiet`.
inline std::vector<uint8_t> ReadUntilQuiet(
    int fd, std::chrono::milliseconds quiet = std::chrono::milliseconds(50)) {
  std::vector<uint8_t> bytes;
  pollfd in{fd, POLLIN, 0};
  while (::poll(&in, 1, static_cast<int>(quiet.count())) > 0 && (in.revents & POLLIN) != 0) {
    uint8_t chunk[4096];
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
  return bytes;
}

// 1200 Bd, 2 stop bits, both kinds of flow control, output processing on: what a port must
// set right for itself. (Linux keeps a pseudo-terminal at 8 data bits without parity.)
inline void SpoilLineSettings(int fd) {
  termios t{};
  ::tcgetattr(fd, &t);
  t.c_cflag |= CSTOPB | CRTSCTS;
  t.c_iflag |= IXON | IXOFF;
  t.c_oflag |= OPOST | ONLCR;
  ::cfsetspeed(&t, B1200);
  ::tcsetattr(fd, TCSANOW, &t);
}

inline int CountOpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zetl-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
    path_ = pattern;
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace zetl::test
