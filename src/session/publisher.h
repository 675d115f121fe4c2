#pragma once
// Publishing of the decoded messages to an MQTT broker: each message's JSON object on
// PREFIX/ID (site7/Ba), the latest position (a receiver's fix, or a link unit's in
// latitude and longitude) also retained on PREFIX/position, and
// PREFIX/status "online" or "offline". What goes where is decided here; the connection is
// the platform's MqttClient.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "export/json_writer.h"
#include "model/model.h"
#include "platform/mqtt_client.h"

namespace rx {

// The environment variables of publishing.
inline constexpr const char* kPublishVariable = "RXCONSOLE_PUBLISH";
inline constexpr const char* kPublishUserVariable = "RXCONSOLE_PUBLISH_USER";
inline constexpr const char* kPublishPasswordVariable = "RXCONSOLE_PUBLISH_PASSWORD";
inline constexpr const char* kPublishCaFileVariable = "RXCONSOLE_PUBLISH_CAFILE";
inline constexpr const char* kPublishQosVariable = "RXCONSOLE_PUBLISH_QOS";

class MessagePublisher {
 public:
  MessagePublisher(std::unique_ptr<MqttClient> client, std::string_view prefix);

  // Message `index`, whose whole frame has just been decoded into `model`.
  void publish(int16_t index, std::span<const uint8_t> frame, const Model& model);
  // "Sent N, confirmed C, dropped M, connected to HOST:PORT" (", unconfirmed U" after the
  // confirmed count once a connection was lost before the broker confirmed what it had
  // been written), or the reason it is not connected; what does not fit the first
  // response line goes on the next.
  std::string report() const;

  // For a replay that may wait: until the client has room for one message's topics.
  bool wait_for_room(int timeout_ms);

  MqttClient& client() { return *client_; }

 private:
  std::unique_ptr<MqttClient> client_;
  std::string message_topic_;  // PREFIX/ and two letters, rewritten for each message
  std::string position_topic_;
  JsonWriter json_;  // one buffer for every object
};

// Whether publishing was asked for, and what came of it.
struct PublishSetup {
  bool requested = false;
  std::unique_ptr<MessagePublisher> publisher;  // when requested and the address is good
  std::string error;                            // when requested and it is not
};

// A publisher to the broker of `url` (mqtt:// or mqtts://), which starts connecting at
// once; `error` tells a malformed address, a `ca_file` that cannot be read or a `qos`
// other than "", "0" or "1". With `announce_status` (the console, not a replay of
// captures) PREFIX/status says "online" and, as the will, "offline".
PublishSetup make_publisher(std::string_view url, std::string user, std::string password,
                            std::string ca_file, bool announce_status, std::string_view qos = {});

// The login, the TLS authorities and the QoS from RXCONSOLE_PUBLISH_USER, _PASSWORD,
// _CAFILE and _QOS, then the password taken out of the environment, so that the shell of
// `dos` and anything it starts do not see it.
PublishSetup publisher_for(std::string_view url, bool announce_status);

// The console's: from RXCONSOLE_PUBLISH (not requested when it is unset or empty), with
// publisher_for.
PublishSetup publisher_from_environment();

// The `pub` line when publishing is off.
inline constexpr std::string_view kPublishingOff =
    "Publishing is off: RXCONSOLE_PUBLISH is not set.";

}  // namespace rx
