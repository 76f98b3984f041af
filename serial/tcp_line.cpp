#include "tcp_line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "bilingual_text.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view Scheme = "tcp://";
// Small, so that a server that stops reading is noticed after a few bytes rather than
// after megabytes that would reach the relays long after they were meant for them.
constexpr int SendBufferBytes = 4096;

struct TAddress {
  std::string Host;
  std::string Port;
};

// "tcp://HOST:PORT", the host in brackets when it is an IPv6 address.
std::optional<TAddress> ParseAddress(const std::string& device) {
  if (!IsNetworkLine(device)) return std::nullopt;
  const std::string rest = device.substr(Scheme.size());
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = rest.substr(0, colon);
  const std::string port = rest.substr(colon + 1);
  if (host.size() > 1 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const bool digits =
      !port.empty() && port.size() <= 5 &&
      std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (host.empty() || !digits || std::stoi(port) < 1 || std::stoi(port) > 65535)
    return std::nullopt;
  if (host.find_first_of("/[] ") != std::string::npos) return std::nullopt;
  return TAddress{host, port};
}

std::string Numeric(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST];
  char port[NI_MAXSERV];
  if (::getnameinfo(address, length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "unknown";
  return std::string(host) + "-" + port;
}

// Holds the address against every other program on this machine that locks it, as the lock
// on a serial device does: a lock file named after the numeric address, so that every name
// for the host meets the same lock. -1, with busy set, when another program holds it; -1
// alone when no lock file can be had (the connection then goes ahead unlocked).
int LockAddress(const std::string& numeric, bool& busy) {
  busy = false;
  const std::string path = "/tmp/zetl-tcp-" + numeric + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  // Another user's lock file in the sticky /tmp may be opened only as it is.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  ::fchmod(fd, 0666);  // so that another user can lock it too; fails harmlessly on theirs
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    busy = errno == EWOULDBLOCK;
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits until fd is ready for events or the deadline passes; false on the deadline.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, events, 0};
    const timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                        static_cast<long>(left.count() % 1'000'000'000)};
    const int count = ::ppoll(&ready, 1, &wait, nullptr);
    if (count > 0) return true;
    if (count < 0 && errno != EINTR) return true;  // let the caller's call report the error
  }
}

}  // namespace

bool IsNetworkLine(const std::string& device) { return device.starts_with(Scheme); }

std::string NetworkLineText(const std::string& portName, const std::string& device,
                            zetl::TLanguage language) {
  static constexpr zetl::TBilingualText text{
      "Linka {port} ({device}): rychlost a formát nastavuje server",
      "Line {port} ({device}): speed and framing are set by the server"};
  return zetl::Filled(text.In(language), {{"{port}", portName}, {"{device}", device}});
}

TTcpLine::~TTcpLine() { Close(); }

void TTcpLine::Close() {
  // What the connection still holds goes out after the close; the lock goes with it.
  if (Socket_ >= 0) ::close(Socket_);
  if (Lock_ >= 0) ::close(Lock_);
  Socket_ = Lock_ = -1;
}

std::optional<TPortCause> TTcpLine::Open(const std::string& portName, const std::string& device,
                                         int connectTimeoutMs) {
  Close();
  PortName_ = portName;
  Device_ = device;
  const std::optional<TAddress> address = ParseAddress(device);
  if (!address) return TPortCause{portName, device, TPortFault::BadAddress, {}};
  return ConnectTo(address->Host, address->Port, connectTimeoutMs);
}

std::optional<TPortCause> TTcpLine::ConnectTo(const std::string& host, const std::string& port,
                                              int timeoutMs) {
  const auto fault = [&](TPortFault kind, std::string systemText = {}) {
    return TPortCause{PortName_, Device_, kind, std::move(systemText)};
  };
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int failed = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0)
    return failed == EAI_SYSTEM ? fault(PortFaultOfErrno(errno), std::strerror(errno))
                                : fault(TPortFault::HostNotFound);
  // The host's addresses in turn, as long as the time-out lasts; the last failure counts.
  std::optional<TPortCause> cause = fault(TPortFault::HostNotFound);
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    bool busy = false;
    const int lock = LockAddress(Numeric(a->ai_addr, a->ai_addrlen), busy);
    if (busy) {
      cause = fault(TPortFault::Busy);
      break;
    }
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        error = ETIMEDOUT;
        if (WaitFor(fd, POLLOUT, deadline)) {
          socklen_t length = sizeof error;
          ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        }
      }
    }
    if (error == 0) {
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // each byte goes at once
      ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &SendBufferBytes, sizeof SendBufferBytes);
      Socket_ = fd;
      Lock_ = lock;
      cause.reset();
      break;
    }
    if (fd >= 0) ::close(fd);
    if (lock >= 0) ::close(lock);
    const TPortFault kind = PortFaultOfErrno(error);
    cause = fault(kind, kind == TPortFault::Other ? std::strerror(error) : std::string());
    if (Clock::now() >= deadline) break;
  }
  ::freeaddrinfo(found);
  return cause;
}

TSendResult TTcpLine::SendByte(uint8_t value, int timeoutMs) {
  const auto failed = [&](int error) {
    const TPortFault kind = PortFaultOfErrno(error);
    return TSendResult{TSendResult::Failed,
                       {PortName_, Device_, kind,
                        kind == TPortFault::Other ? std::strerror(error) : std::string()}};
  };
  if (Socket_ < 0) return failed(EPIPE);
  // Nothing is expected back; what the server sends is dropped, and its end of the
  // connection found before a byte is handed to a connection that can no longer deliver it.
  char discard[256];
  for (;;) {
    const ssize_t count = ::recv(Socket_, discard, sizeof discard, MSG_DONTWAIT);
    if (count == 0) return failed(EPIPE);
    if (count < 0) {
      if (errno == EAGAIN || errno == EINTR) break;
      return failed(errno);
    }
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const ssize_t sent = ::send(Socket_, &value, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == 1) return {};
    if (sent < 0 && errno != EAGAIN && errno != EINTR) return failed(errno);
    if (!WaitFor(Socket_, POLLOUT, deadline)) return {TSendResult::TimedOut, {}};
  }
}
