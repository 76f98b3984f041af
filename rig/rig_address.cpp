/*
 * Turns the text of a rig address into a host and a port, and back into text. ParseRigAddress
 * first finds where the host ends, then has ParseHost and ParsePort judge the two sides; if either
 * refuses, the whole text is refused. Hosts are judged by form alone, without a lookup. The
 * brackets of an IPv6 address are dropped on parsing and put back by FormatRigAddress.
 */
#include "rig_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

#include "ascii_text.h"

namespace zetl {

namespace {

constexpr size_t MaxNameLength = 253;
constexpr size_t MaxLabelLength = 63;

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsIpAddress(int family, const std::string& text) {
  // Sixteen bytes hold an IPv6 address, the larger of the two families.
  unsigned char binary[16];
  return ::inet_pton(family, text.c_str(), binary) == 1;
}

bool IsLabel(std::string_view label) {
  return !label.empty() && label.size() <= MaxLabelLength && IsAsciiAlnum(label.front()) &&
         IsAsciiAlnum(label.back()) && std::all_of(label.begin(), label.end(), [](char c) {
           return IsAsciiAlnum(c) || c == '-';
         });
}

bool IsHostName(std::string_view name) {
  if (name.empty() || name.size() > MaxNameLength) return false;
  for (size_t start = 0;;) {
    const size_t dot = name.find('.', start);
    // For the last label dot is npos, and substr cuts the oversized count at the end. "a..b" and
    // "a." yield an empty label and fail.
    if (!IsLabel(name.substr(start, dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// IPv6 comes bracketed, since its colons would be read as the port's.
std::optional<std::string> ParseHost(std::string_view text) {
  if (text.starts_with('[')) {
    if (!text.ends_with(']')) return std::nullopt;
    std::string address(text.substr(1, text.size() - 2));
    return IsIpAddress(AF_INET6, address) ? std::optional(address) : std::nullopt;
  }
  std::string host(text);
  if (host.find_first_not_of("0123456789.") == std::string::npos)
    return IsIpAddress(AF_INET, host) ? std::optional(host) : std::nullopt;
  return IsHostName(host) ? std::optional(host) : std::nullopt;
}

std::optional<uint16_t> ParsePort(std::string_view text) {
  if (text.size() > 5 || !AllAsciiDigits(text)) return std::nullopt;
  uint32_t port = 0;
  std::from_chars(text.data(), text.data() + text.size(), port);
  // Without digits port is still 0, so "host:" is refused here at the latest.
  if (port < 1 || port > 65535) return std::nullopt;
  return static_cast<uint16_t>(port);
}

}  // namespace

std::optional<TRigAddress> ParseRigAddress(std::string_view text) {
  // The port's colon is the last one after the host: after "]" for IPv6, the only one else.
  const size_t hostEnd = text.starts_with('[') ? text.find(']') + 1 : text.find(':');
  if (hostEnd == 0) return std::nullopt;  // "[" without "]"
  std::optional<uint16_t> port = DefaultRigPort;
  // Without a colon hostEnd is npos, so the default port stays and the host is the whole text. For
  // "[::1]:80" hostEnd is 5, the index of the port's colon.
  if (hostEnd < text.size()) {
    if (text[hostEnd] != ':') return std::nullopt;
    port = ParsePort(text.substr(hostEnd + 1));
  }
  std::optional<std::string> host = ParseHost(text.substr(0, hostEnd));
  if (!host || !port) return std::nullopt;
  return TRigAddress{std::move(*host), *port};
}

std::string FormatRigAddress(const TRigAddress& address) {
  const bool v6 = address.Host.find(':') != std::string::npos;
  return (v6 ? "[" + address.Host + "]" : address.Host) + ":" + std::to_string(address.Port);
}

}  // namespace zetl
