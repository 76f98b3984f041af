/*
 * Opens the listening socket for an address text. Listen splits and checks the text, resolves the
 * host, and tries the resolved addresses in turn until one can be bound and listened on. Numeric
 * then writes the bound address back as text for the caller, who owns the returned descriptor.
 */
#include "listen_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zetl::sim {

namespace {

std::string Numeric(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST];
  char port[NI_MAXSERV];
  // The numeric flags keep this from asking a name server.
  if (::getnameinfo(address, length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "?";
  // An IPv6 host holds colons itself; brackets set the port apart, as in "[::1]:4532".
  const bool v6 = std::strchr(host, ':') != nullptr;
  return (v6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + port;
}

}  // namespace

int Listen(const std::string& address, const std::string& what, std::string& where) {
  const auto error = [&](const std::string& why) {
    return std::runtime_error("cannot serve " + what + " on " + address + ": " + why);
  };
  // The last colon splits, so "[::1]:4532" gives the host "[::1]", whose brackets come off below
  // for getaddrinfo.
  const size_t colon = address.rfind(':');
  std::string host = colon == std::string::npos ? "127.0.0.1" : address.substr(0, colon);
  const std::string port = colon == std::string::npos ? address : address.substr(colon + 1);
  if (host.size() > 1 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // The order matters: stoi sees only one to five digits, so it can neither fail nor overflow.
  // ":4532" is refused for its empty host.
  if (host.empty() || port.empty() ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      port.size() > 5 || std::stoi(port) > 65535)
    throw error("give [HOST:]PORT with a port of 0 to 65535");
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int failed = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0)
    throw error(::gai_strerror(failed));
  int lastError = 0;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 16) == 0) {
      // Asks the socket rather than reusing the request, since port 0 gets its real number only at
      // the bind.
      sockaddr_storage bound{};
      socklen_t length = sizeof bound;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
      where = Numeric(reinterpret_cast<sockaddr*>(&bound), length);
      ::freeaddrinfo(found);
      return fd;
    }
    // Saved before close, which may overwrite errno.
    lastError = errno;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  throw error(lastError != 0 ? std::strerror(lastError) : "no address to listen on");
}

}  // namespace zetl::sim
