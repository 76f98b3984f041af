#include "rig_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "listen_socket.h"

namespace zetl::sim {

namespace {

// A line longer than any request, or replies a client leaves unread, end that client rather
// than the simulator's memory.
constexpr size_t MaxRequestBytes = 4096;
constexpr size_t MaxUnsentBytes = 1 << 20;

}  // namespace

RigServer::RigServer(const std::string& address, Answerer answer)
    : listener_(Listen(address, "the rig", where_)), answer_(std::move(answer)) {}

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
