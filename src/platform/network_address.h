#pragma once
// The address part of a network port's name: tcp://HOST:PORT or rfc2217://HOST:PORT, with
// an IPv6 address in brackets (rfc2217://[::1]:2000).
#include <string>
#include <string_view>

namespace rx {

struct NetworkAddress {
  std::string host;
  std::string service;  // the port number, as digits
};

// Parses what follows "scheme://". False (and `error` says why) for a malformed address.
bool parse_network_address(std::string_view name, NetworkAddress& address, std::string& error);

}  // namespace rx
