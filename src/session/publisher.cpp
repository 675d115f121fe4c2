#include "session/publisher.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "export/message_json.h"
#include "link/message_table.h"
#include "platform/serial_notices.h"
#include "platform/text_wrap.h"

namespace rx {

namespace {

// At most: its own topic, and the position's.
constexpr int kTopicsPerMessage = 2;

// Whether message `index`, just decoded into `model`, is also the retained latest
// position: the receiver's own fixes (6- and 8-channel), and the link unit's one-second
// solution and event report when they are in latitude and longitude, so that a fleet
// view sees link units as it sees receivers.
bool is_position(int16_t index, const Model& model) {
  const LinkUnitState& unit = model.link_unit;
  if (index == msg::Ba || index == msg::Ea) return true;
  if (index == msg::Rw) return is_latitude_longitude(unit, unit.coord_1, unit.coord_2);
  if (index == msg::Rn) return event_is_geodetic(unit);
  return false;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

MessagePublisher::MessagePublisher(std::unique_ptr<MqttClient> client, std::string_view prefix)
    : client_(std::move(client)),
      message_topic_(std::string(prefix) + "/??"),
      position_topic_(std::string(prefix) + "/position") {}

void MessagePublisher::publish(int16_t index, std::span<const uint8_t> frame, const Model& model) {
  if (frame.size() < 4) return;
  message_topic_[message_topic_.size() - 2] = static_cast<char>(frame[2]);
  message_topic_[message_topic_.size() - 1] = static_cast<char>(frame[3]);
  const std::string_view text = write_message_json(json_, index, frame, model);
  client_->publish(message_topic_, text, false);
  if (is_position(index, model)) client_->publish(position_topic_, text, true);
}

bool MessagePublisher::wait_for_room(int timeout_ms) {
  return client_->wait_for_room(timeout_ms, kTopicsPerMessage);
}

std::string MessagePublisher::report() const {
  const MqttStatus status = client_->status();
  std::string line =
      "Sent " + std::to_string(status.sent) + ", confirmed " + std::to_string(status.confirmed);
  if (status.unconfirmed > 0) line += ", unconfirmed " + std::to_string(status.unconfirmed);
  line += ", dropped " + std::to_string(status.dropped) + ",";
  std::string state = status.state;
  if (status.retry_seconds > 0)
    state += "; retry in " + std::to_string(status.retry_seconds) + " s";
  if (line.size() + 1 + state.size() <= kNoticeWidth) {
    line += " " + state;
    return line;
  }
  // On rows of their own, whole words, within the 79 columns of the response area.
  for (const std::string& row : wrap_words(state, 79)) line += "\r\n" + row;
  return line;
}

PublishSetup make_publisher(std::string_view url, std::string user, std::string password,
                            std::string ca_file, bool announce_status, std::string_view qos) {
  PublishSetup setup;
  setup.requested = true;
  std::optional<MqttAddress> address = parse_mqtt_address(url, setup.error);
  if (!address) return setup;
  if (qos != "" && qos != "0" && qos != "1") {
    setup.error = std::string(kPublishQosVariable) + " is " + std::string(qos) + ", not 0 or 1";
    return setup;
  }
  // Said before the program starts, as a wrong address is: a connection that could
  // never be trusted would leave publishing off without a word.
  if (address->tls && !ca_file.empty()) {
    if (std::FILE* file = std::fopen(ca_file.c_str(), "r")) {
      std::fclose(file);
    } else {
      setup.error =
          std::string(kPublishCaFileVariable) + " " + ca_file + ": " + std::strerror(errno);
      return setup;
    }
  }
  MqttSettings settings;
  settings.qos = qos == "1" ? 1 : 0;
  settings.address = *address;
  settings.user = std::move(user);
  settings.password = std::move(password);
  settings.ca_file = std::move(ca_file);
  if (announce_status) settings.status_topic = address->prefix + "/status";
  setup.publisher =
      std::make_unique<MessagePublisher>(make_mqtt_client(std::move(settings)), address->prefix);
  return setup;
}

namespace {

// Takes the password out of the environment. The variable's text is blanked in place
// first: removing the variable alone leaves it in the process's first environment
// block, which /proc/PID/environ and `ps e` show.
std::string take_password() {
  std::string password = environment(kPublishPasswordVariable);
  if (char* text = std::getenv(kPublishPasswordVariable)) std::memset(text, 0, std::strlen(text));
  unsetenv(kPublishPasswordVariable);
  return password;
}

}  // namespace

PublishSetup publisher_for(std::string_view url, bool announce_status) {
  std::string password = take_password();
  return make_publisher(url, environment(kPublishUserVariable), std::move(password),
                        environment(kPublishCaFileVariable), announce_status,
                        environment(kPublishQosVariable));
}

PublishSetup publisher_from_environment() {
  const std::string url = environment(kPublishVariable);
  if (url.empty()) {
    take_password();
    return {};
  }
  return publisher_for(url, true);
}

}  // namespace rx
