// rigctld's TCP side: a listening socket and its clients, served from the simulator's one poll
// loop, never blocking it. Each request line goes to the answerer; what it answers goes back.
#pragma once

#include <poll.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "simulated_rig.h"

namespace zetl::sim {

class RigServer {
 public:
  using Answerer = std::function<RigAnswer(std::string_view request)>;

  // address: "[HOST:]PORT", the host 127.0.0.1 unless given. Raises std::runtime_error when
  // the address is malformed or cannot be listened on.
  RigServer(const std::string& address, Answerer answer);
  ~RigServer();
  RigServer(const RigServer&) = delete;
  RigServer& operator=(const RigServer&) = delete;

  // "127.0.0.1:4532", with the port the system gave for port 0.
  const std::string& Where() const { return where_; }

  // The descriptors to wait on, appended to fds; Serve then takes them back after the poll.
  void AddPollFds(std::vector<pollfd>& fds) const;
  void Serve(const pollfd* fds, size_t count);

 private:
  struct Client {
    int Fd;
    std::string In;
    std::string Out;
  };
  void Accept();
  // False when the client is to be dropped.
  bool Receive(Client& client);
  bool Send(Client& client);

  std::string where_;  // before listener_: its listen fills it in
  int listener_ = -1;
  Answerer answer_;
  std::vector<Client> clients_;
};

}  // namespace zetl::sim
