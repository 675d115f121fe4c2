// The addresses the operator writes in the environment: a network serial port's
// (tcp://HOST:PORT, rfc2217://HOST:PORT, [IPv6] in brackets) and a broker's
// (mqtt://HOST[:PORT]/PREFIX, mqtts://...) and where NMEA clients are served
// (tcp://[ADDR]:PORT). Whatever the text, an address that is taken
// is sound (a port of 1..65535, a host without blanks, a prefix without wildcards or
// empty levels) and, written out again, reads back as the same address.
//
// Input: the text, all of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/broadcast_server.h"
#include "platform/mqtt_client.h"
#include "platform/network_address.h"
#include "platform/serial_port.h"

namespace {

std::string bracketed(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

void check_network_address(std::string_view text) {
  rx::NetworkAddress address;
  std::string error;
  if (!rx::parse_network_address(text, address, error)) {
    if (error.empty()) std::abort();
    return;
  }
  const long port = std::stol(address.service);
  if (address.host.empty() || port < 1 || port > 65535 || address.service != std::to_string(port) ||
      address.host.find_first_of("/ \t") != std::string::npos) {
    std::abort();
  }
  const std::string again_text = "rfc2217://" + bracketed(address.host) + ":" + address.service;
  if (rx::serial_port_kind(again_text) != rx::SerialPortKind::rfc2217) std::abort();
  rx::NetworkAddress again;
  if (!rx::parse_network_address(again_text, again, error) || again.host != address.host ||
      again.service != address.service) {
    std::abort();
  }
}

void check_mqtt_address(std::string_view text) {
  std::string error;
  const std::optional<rx::MqttAddress> address = rx::parse_mqtt_address(text, error);
  if (!address) {
    if (error.empty()) std::abort();
    return;
  }
  const std::string& prefix = address->prefix;
  if (address->host.empty() || address->port == 0 || prefix.empty() || prefix.front() == '/' ||
      prefix.back() == '/' || prefix.find("//") != std::string::npos ||
      prefix.find_first_of("+#") != std::string::npos || prefix.front() == ' ' ||
      prefix.back() == ' ' || prefix.find("/ ") != std::string::npos ||
      prefix.find(" /") != std::string::npos) {
    std::abort();
  }
  const std::string again_text = std::string(address->tls ? "mqtts://" : "mqtt://") +
                                 rx::mqtt_endpoint(*address) + "/" + prefix;
  const std::optional<rx::MqttAddress> again = rx::parse_mqtt_address(again_text, error);
  if (!again || again->host != address->host || again->port != address->port ||
      again->tls != address->tls || again->prefix != prefix) {
    std::abort();
  }
}

void check_listen_address(std::string_view text) {
  std::string host, service, error;
  if (!rx::parse_listen_address(text, host, service, error)) {
    if (error.empty()) std::abort();
    return;
  }
  const long port = std::stol(service);
  if (host.empty() || port < 0 || port > 65535 || service != std::to_string(port)) std::abort();
  std::string again_host, again_service;
  if (!rx::parse_listen_address("tcp://" + bracketed(host) + ":" + service, again_host,
                                again_service, error) ||
      again_host != host || again_service != service) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rx::serial_port_kind(text);
  check_network_address(text);
  check_mqtt_address(text);
  check_listen_address(text);
  return 0;
}
