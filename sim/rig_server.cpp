#include "rig_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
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

// A line longer than any request, or replies a client leaves unread, end that client rather
// than the simulator's memory.
constexpr size_t MaxRequestBytes = 4096;
constexpr size_t MaxUnsentBytes = 1 << 20;

std::runtime_error AddressError(const std::string& address, const std::string& why) {
  return std::runtime_error("cannot serve the rig on " + address + ": " + why);
}

std::string Numeric(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST];
  char port[NI_MAXSERV];
  if (::getnameinfo(address, length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "?";
  const bool v6 = std::strchr(host, ':') != nullptr;
  return (v6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + port;
}

int Listen(const std::string& address, std::string& where) {
  const size_t colon = address.rfind(':');
  std::string host = colon == std::string::npos ? "127.0.0.1" : address.substr(0, colon);
  const std::string port = colon == std::string::npos ? address : address.substr(colon + 1);
  if (host.size() > 1 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty() || port.empty() ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      port.size() > 5 || std::stoi(port) > 65535)
    throw AddressError(address, "give [HOST:]PORT with a port of 0 to 65535");
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int failed = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0)
    throw AddressError(address, ::gai_strerror(failed));
  int error = 0;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 16) == 0) {
      sockaddr_storage bound{};
      socklen_t length = sizeof bound;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
      where = Numeric(reinterpret_cast<sockaddr*>(&bound), length);
      ::freeaddrinfo(found);
      return fd;
    }
    error = errno;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  throw AddressError(address, error != 0 ? std::strerror(error) : "no address to listen on");
}

}  // namespace

RigServer::RigServer(const std::string& address, Answerer answer)
    : listener_(Listen(address, where_)), answer_(std::move(answer)) {}

RigServer::~RigServer() {
  for (const Client& client : clients_) ::close(client.Fd);
  ::close(listener_);
}

void RigServer::AddPollFds(std::vector<pollfd>& fds) const {
  fds.push_back({listener_, POLLIN, 0});
  for (const Client& client : clients_)
    fds.push_back({client.Fd, static_cast<short>(POLLIN | (client.Out.empty() ? 0 : POLLOUT)), 0});
}

void RigServer::Serve(const pollfd* fds, size_t count) {
  // The clients as they stood at the poll, each matched to its entry; new ones wait a round.
  std::vector<Client> kept;
  for (size_t i = 0; i < clients_.size(); ++i) {
    Client& client = clients_[i];
    const short events = i + 1 < count ? fds[i + 1].revents : 0;
    const bool alive = (events & (POLLIN | POLLHUP | POLLERR)) == 0 || Receive(client);
    if (alive && Send(client)) {
      kept.push_back(std::move(client));
    } else {
      ::close(client.Fd);
    }
  }
  clients_ = std::move(kept);
  if (count > 0 && (fds[0].revents & POLLIN) != 0) Accept();
}

void RigServer::Accept() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // none left, or a client that gave up before we took it
    clients_.push_back({fd, {}, {}});
  }
}

bool RigServer::Receive(Client& client) {
  char chunk[4096];
  const ssize_t count = ::read(client.Fd, chunk, sizeof chunk);
  if (count < 0) return errno == EAGAIN || errno == EINTR;
  if (count == 0) return false;
  client.In.append(chunk, static_cast<size_t>(count));
  for (size_t end; (end = client.In.find('\n')) != std::string::npos;) {
    const RigAnswer answer = answer_(std::string_view(client.In).substr(0, end));
    client.In.erase(0, end + 1);
    client.Out += answer.Text;
    if (answer.Close) {
      Send(client);
      return false;
    }
  }
  return client.In.size() <= MaxRequestBytes && client.Out.size() <= MaxUnsentBytes;
}

bool RigServer::Send(Client& client) {
  while (!client.Out.empty()) {
    const ssize_t sent = ::send(client.Fd, client.Out.data(), client.Out.size(), MSG_NOSIGNAL);
    if (sent < 0) return errno == EAGAIN || errno == EINTR;
    client.Out.erase(0, static_cast<size_t>(sent));
  }
  return true;
}

}  // namespace zetl::sim
