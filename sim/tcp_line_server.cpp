#include "tcp_line_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "listen_socket.h"

namespace zetl::sim {

TcpLineServer::TcpLineServer(const std::string& address, TcpLineBehaviour behaviour,
                             Arrival arrival)
    : listener_(Listen(address, "the line", where_)),
      behaviour_(behaviour),
      arrival_(std::move(arrival)) {}

TcpLineServer::~TcpLineServer() {
  for (const Client& client : clients_) ::close(client.Fd);
  ::close(listener_);
}

void TcpLineServer::AddPollFds(std::vector<pollfd>& fds) const {
  fds.push_back({listener_, POLLIN, 0});
  // A stalled server leaves what arrives in the kernel until the client gives up.
  for (const Client& client : clients_)
    fds.push_back({client.Fd, static_cast<short>(behaviour_.Stall ? 0 : POLLIN), 0});
}

void TcpLineServer::Serve(const pollfd* fds, size_t count) {
  std::vector<Client> kept;
  for (size_t i = 0; i < clients_.size(); ++i) {
    Client& client = clients_[i];
    const short events = i + 1 < count ? fds[i + 1].revents : 0;
    if ((events & (POLLIN | POLLHUP | POLLERR)) == 0 || Receive(client)) {
      kept.push_back(client);
    } else {
      ::close(client.Fd);
    }
  }
  clients_ = std::move(kept);
  if (count == 0 || (fds[0].revents & POLLIN) == 0) return;
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // none left, or a client that gave up before we took it
    clients_.push_back({fd});
  }
}

bool TcpLineServer::Receive(Client& client) {
  unsigned char chunk[256];
  const ssize_t count = ::read(client.Fd, chunk, sizeof chunk);
  if (count < 0) return errno == EAGAIN || errno == EINTR;
  if (count == 0) return false;
  for (ssize_t i = 0; i < count; ++i) {
    arrival_(chunk[i]);
    // The rest of what arrived is lost with the connection, as on a line that drops.
    if (behaviour_.CloseAfter && ++client.Bytes >= *behaviour_.CloseAfter) return false;
  }
  return true;
}

}  // namespace zetl::sim
