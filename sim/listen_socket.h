// A listening TCP socket for the simulator's servers, non-blocking, on "[HOST:]PORT".
#pragma once

#include <string>

namespace zetl::sim {

// Listens on address, "[HOST:]PORT" with the host 127.0.0.1 unless given, and returns the
// socket; where is set to "127.0.0.1:4532", with the port the system gave for port 0. Raises
// std::runtime_error "cannot serve <what> on <address>: <why>" when the address is malformed
// or cannot be listened on.
int Listen(const std::string& address, const std::string& what, std::string& where);

}  // namespace zetl::sim
