// The tuning processor's line served on TCP, as ser2net's raw mode serves a serial line: every
// byte a client sends is a control byte. Served from the simulator's one poll loop. For trying
// a program against a server that misbehaves, it can stall (accept and never read) or close
// each connection after a number of bytes.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zetl::sim {

struct TcpLineBehaviour {
  bool Stall = false;                  // accept connections, read nothing
  std::optional<uint64_t> CloseAfter;  // close a connection once it has brought this many bytes
};

class TcpLineServer {
 public:
  using Arrival = std::function<void(uint8_t byte)>;

  // address: "[HOST:]PORT", the host 127.0.0.1 unless given. Raises std::runtime_error when
  // the address is malformed or cannot be listened on.
  TcpLineServer(const std::string& address, TcpLineBehaviour behaviour, Arrival arrival);
  ~TcpLineServer();
  TcpLineServer(const TcpLineServer&) = delete;
  TcpLineServer& operator=(const TcpLineServer&) = delete;

  const std::string& Where() const { return where_; }

  // The descriptors to wait on, appended to fds; Serve then takes them back after the poll.
  void AddPollFds(std::vector<pollfd>& fds) const;
  void Serve(const pollfd* fds, size_t count);

 private:
  struct Client {
    int Fd;
    uint64_t Bytes = 0;
  };
  // False when the client is to be dropped.
  bool Receive(Client& client);

  std::string where_;  // before listener_: its listen fills it in
  int listener_ = -1;
  TcpLineBehaviour behaviour_;
  Arrival arrival_;
  std::vector<Client> clients_;
};

}  // namespace zetl::sim
