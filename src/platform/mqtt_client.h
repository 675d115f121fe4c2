#pragma once
// A client of an MQTT broker that publishes bytes on topics. It runs its connection on a
// network thread of its own, so a caller never waits for the network: while the broker
// is away, a few messages are held and the rest dropped, and the client connects again
// by itself. It knows nothing of what it publishes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rx {

// What an mqtt:// or mqtts:// address names.
struct MqttAddress {
  std::string host;  // a name, an IPv4 address or an IPv6 address (without brackets)
  uint16_t port = 0;
  bool tls = false;
  std::string prefix;  // the topic prefix, without a trailing '/'
};

inline constexpr uint16_t kMqttPort = 1883;
inline constexpr uint16_t kMqttTlsPort = 8883;

// mqtt://HOST[:PORT][/PREFIX] or mqtts://HOST[:PORT][/PREFIX] (the scheme in any case,
// blanks around the whole ignored); HOST a name, an IPv4 address or [an IPv6 address].
// PORT defaults to 1883 (8883 for mqtts). PREFIX may have several levels (site7/north)
// but no wildcard (+ #), no empty level and no level that begins or ends with a blank. On failure,
// `error` says what is wrong without repeating the address, which might hold a password.
std::optional<MqttAddress> parse_mqtt_address(std::string_view text, std::string& error);

// "HOST:PORT", with an IPv6 address in brackets.
std::string mqtt_endpoint(const MqttAddress& address);

struct MqttSettings {
  MqttAddress address;
  std::string user;      // empty: no login
  std::string password;  // sent to the broker only, never shown
  std::string ca_file;   // mqtts: the certificate authorities to trust; empty: the system's
  // 0: at most once (nothing is sent again); 1: at least once (each message is kept until
  // the broker has confirmed it, and sent again on the next connection when it was not).
  int qos = 0;
  // When not empty: "online" (retained) once connected, "offline" (retained) as the
  // connection's will and when the client ends while connected.
  std::string status_topic;
  // Messages held while not connected; beyond it the oldest are dropped. A retained
  // message held replaces the one held before for its topic.
  size_t hold_limit = 64;
  // Messages handed to the connection but not yet written; beyond it new ones are
  // dropped (a broker that reads slower than messages arrive). A console hands them
  // over in bursts, what one read of its line brings, faster than the network thread
  // wakes and writes them: at a steady 64,000 Ba frames a second (128,000 messages) to a
  // broker that kept up, those not yet written passed 256 about a hundred times a
  // second, and 256 dropped one message in eight. 4096 (about 2.5 MB of Ba messages,
  // 30 ms of that flood) lets such bursts through.
  int64_t in_flight_limit = 4096;
};

struct MqttStatus {
  // Written to the broker (QoS 1: handed to the connection, which sends it again until
  // it is confirmed).
  uint64_t sent = 0;
  // Known to have reached the broker: QoS 1 by its acknowledgement, QoS 0 by the
  // broker's answer to a keep-alive written after it.
  uint64_t confirmed = 0;
  // QoS 0: written on a connection that was lost before the broker confirmed them; they
  // may or may not have reached it.
  uint64_t unconfirmed = 0;
  uint64_t dropped = 0;  // beyond the hold or in-flight limit, or not yet written when a
                         // connection was lost
  bool connected = false;
  // "connected to HOST:PORT", or why not: "connecting to HOST:PORT", "cannot connect to
  // HOST:PORT: Connection refused", "HOST:PORT refused the login: not authorised".
  std::string state;
  int retry_seconds = 0;  // when not connected: the next try is this far away (0: now)
};

class MqttClient {
 public:
  virtual ~MqttClient() = default;
  // Hands one message to the connection, or holds it while not connected.
  // Never waits for the network.
  virtual void publish(const std::string& topic, std::string_view payload, bool retain) = 0;
  virtual MqttStatus status() const = 0;
  // For tools that may wait: until connected with room for `count` more messages; false
  // when `timeout_ms` passed first.
  virtual bool wait_for_room(int timeout_ms, int count = 1) = 0;
  // Until every message handed over has been written (QoS 1: confirmed); false when
  // `timeout_ms` passed first or the connection was lost.
  virtual bool drain(int timeout_ms) = 0;
};

// Appends to `out` the PUBLISH packet of a message at most once (QoS 0) as MQTT 3.1.1
// frames it: the first byte with the retain flag, the remaining length (7 bits a byte,
// lowest first), the topic's length (2 bytes, highest first), the topic and the payload.
// False, with nothing appended, when the topic or the packet is longer than the
// protocol allows.
bool append_mqtt_publish(std::string& out, std::string_view topic, std::string_view payload,
                         bool retain);

// The client of libmosquitto; it starts connecting at once.
std::unique_ptr<MqttClient> make_mqtt_client(MqttSettings settings);

}  // namespace rx
