// Where rigctld listens: "host:port", the setting Adresa and the link's target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zetl {

inline constexpr uint16_t DefaultRigPort = 4532;  // rigctld's own default

struct TRigAddress {
  std::string Host;  // a host name, an IPv4 address, or an IPv6 address without brackets
  uint16_t Port = DefaultRigPort;

  bool operator==(const TRigAddress&) const = default;
};

// "HOST:PORT" or "HOST" (port 4532). HOST is a name (dot-separated labels of letters,
// digits and inner hyphens), a dotted-quad IPv4 address, or an IPv6 address in brackets;
// PORT is 1..65535 in decimal digits. Anything else, a space included, is nullopt: a text
// of digits and dots is an IPv4 address or nothing, never a name the resolver reads as one.
std::optional<TRigAddress> ParseRigAddress(std::string_view text);

// The text that parses back to address, IPv6 in brackets.
std::string FormatRigAddress(const TRigAddress& address);

}  // namespace zetl
