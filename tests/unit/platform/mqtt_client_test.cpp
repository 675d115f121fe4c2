// The MQTT client: its addresses, and against a real mosquitto on 127.0.0.1: messages
// written and counted, a few held while the broker is away and the oldest dropped, the
// status topic, and a refused login.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mqtt_client.h"
#include "support/mqtt_broker.h"
#include "support/scoped_env.h"

namespace rx {
namespace {

using namespace std::chrono_literals;
using testing::MqttBroker;
using testing::MqttMessage;
using testing::MqttSubscriber;

struct AddressCase {
  const char* text;
  std::optional<MqttAddress> expected;  // nullopt: refused
};

TEST(MqttAddress, SchemeHostPortAndPrefix) {
  const AddressCase cases[] = {
      {"mqtt://broker.example/site7", MqttAddress{"broker.example", 1883, false, "site7"}},
      {"mqtt://10.0.0.5:1884/site7/north", MqttAddress{"10.0.0.5", 1884, false, "site7/north"}},
      {"mqtts://broker.example/site7/", MqttAddress{"broker.example", 8883, true, "site7"}},
      {"mqtts://broker.example:443/a", MqttAddress{"broker.example", 443, true, "a"}},
      {"mqtt://[::1]:1885/lab", MqttAddress{"::1", 1885, false, "lab"}},
      {"mqtt://[2001:db8::7]/lab", MqttAddress{"2001:db8::7", 1883, false, "lab"}},
      {"http://broker/site7", std::nullopt},
      {"mqtt://broker", std::nullopt},          // no prefix
      {"mqtt://broker/", std::nullopt},         // no prefix
      {"mqtt:///site7", std::nullopt},          // no host
      {"mqtt://broker:0/site7", std::nullopt},  // port
      {"mqtt://broker:65536/site7", std::nullopt},
      {"mqtt://broker:12a/site7", std::nullopt},
      {"mqtt://broker:/site7", std::nullopt},
      {"mqtt://::1/site7", std::nullopt},  // IPv6 without brackets
      {"mqtt://[::1/site7", std::nullopt},
      {"mqtt://[[]:6/site7", std::nullopt},  // a bracket inside the brackets
      {"mqtt://a]b/site7", std::nullopt},
      {"mqtt://broker/site7/#", std::nullopt},  // wildcards and empty levels
      {"mqtt://broker/site+7", std::nullopt},
      {"mqtt://broker/a//b", std::nullopt},
      {"mqtt://broker//a", std::nullopt},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const std::optional<MqttAddress> address = parse_mqtt_address(c.text, error);
    ASSERT_EQ(address.has_value(), c.expected.has_value()) << error;
    if (!address) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(address->host, c.expected->host);
    EXPECT_EQ(address->port, c.expected->port);
    EXPECT_EQ(address->tls, c.expected->tls);
    EXPECT_EQ(address->prefix, c.expected->prefix);
  }
  EXPECT_EQ(mqtt_endpoint(MqttAddress{"::1", 1885, false, "lab"}), "[::1]:1885");
  EXPECT_EQ(mqtt_endpoint(MqttAddress{"10.0.0.5", 1884, false, "lab"}), "10.0.0.5:1884");
}

TEST(MqttAddress, ALoginInTheAddressIsRefusedWithoutRepeatingIt) {
  std::string error;
  EXPECT_FALSE(parse_mqtt_address("mqtt://rx:s3cret-word@broker/site7", error));
  EXPECT_NE(error.find("_PASSWORD"), std::string::npos) << error;
  EXPECT_EQ(error.find("s3cret-word"), std::string::npos) << error;
}

MqttSettings settings_for(int port, const std::string& status_topic = "") {
  MqttSettings settings;
  settings.address = MqttAddress{"127.0.0.1", static_cast<uint16_t>(port), false, "t"};
  settings.status_topic = status_topic;
  return settings;
}

template <class Predicate>
bool wait_status(const MqttClient& client, Predicate predicate, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (predicate(client.status())) return true;
    std::this_thread::sleep_for(10ms);  // the status is read, not signalled
  }
  return predicate(client.status());
}

TEST(MqttClient, PublishesCountsAndSaysWhereItIsConnected) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  MqttSubscriber subscriber(broker.port(), "t/#");
  ASSERT_TRUE(subscriber.wait_subscribed(10s));
  auto client = make_mqtt_client(settings_for(broker.port(), "t/status"));
  ASSERT_TRUE(client->wait_for_room(10000)) << client->status().state;
  EXPECT_EQ(subscriber.wait_for_topic("t/status", 10s).payload, "online");

  for (int i = 0; i < 20; ++i) client->publish("t/Ba", "m" + std::to_string(i), false);
  client->publish("t/position", "latest", true);
  ASSERT_TRUE(client->drain(10000));
  EXPECT_EQ(subscriber.wait_for_topic("t/position", 10s).payload, "latest");
  const MqttStatus status = client->status();
  EXPECT_EQ(status.published, 21u);
  EXPECT_EQ(status.dropped, 0u);
  EXPECT_TRUE(status.connected);
  EXPECT_EQ(status.state, "connected to 127.0.0.1:" + std::to_string(broker.port()));
  std::vector<std::string> received;
  for (const MqttMessage& m : subscriber.messages()) {
    if (m.topic == "t/Ba") received.push_back(m.payload);
  }
  ASSERT_EQ(received.size(), 20u);
  EXPECT_EQ(received.front(), "m0");
  EXPECT_EQ(received.back(), "m19");

  // A late subscriber gets the retained position and status; a client that ends says
  // "offline".
  MqttSubscriber late(broker.port(), "t/#");
  MqttMessage position = late.wait_for_topic("t/position", 10s);
  EXPECT_TRUE(position.retained);
  EXPECT_EQ(position.payload, "latest");
  client.reset();
  EXPECT_FALSE(
      late.wait_for(
              [](const MqttMessage& m) { return m.topic == "t/status" && m.payload == "offline"; },
              10s)
          .topic.empty());
}

TEST(MqttClient, HoldsAFewWhileTheBrokerIsAwayAndDropsTheOldest) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  broker.stop();
  MqttSettings settings = settings_for(broker.port());
  settings.hold_limit = 4;
  auto client = make_mqtt_client(settings);
  for (int i = 0; i < 10; ++i) client->publish("t/Ba", "m" + std::to_string(i), false);
  client->publish("t/position", "p1", true);
  client->publish("t/position", "p2", true);  // replaces p1
  // The second failed try waits 2 s: time enough to bring the broker back and subscribe
  // before the client tries again.
  ASSERT_TRUE(wait_status(
      *client, [](const MqttStatus& s) { return s.retry_seconds == 2; }, 10s))
      << client->status().state;
  MqttStatus away = client->status();
  EXPECT_FALSE(away.connected);
  EXPECT_EQ(away.dropped, 6u);  // beyond the four held; p1 is replaced, not dropped
  EXPECT_TRUE(away.state.starts_with(
      "cannot connect to 127.0.0.1:" + std::to_string(broker.port()) + ": Connection refused"))
      << away.state;

  ASSERT_TRUE(broker.start());
  MqttSubscriber subscriber(broker.port(), "t/#");
  ASSERT_TRUE(subscriber.wait_subscribed(10s));
  ASSERT_TRUE(client->wait_for_room(20000)) << client->status().state;
  ASSERT_TRUE(client->drain(10000));
  EXPECT_EQ(subscriber.wait_for_topic("t/position", 10s).payload, "p2");
  std::vector<std::string> received;
  for (const MqttMessage& m : subscriber.messages()) {
    if (m.topic == "t/Ba") received.push_back(m.payload);
  }
  EXPECT_EQ(received, (std::vector<std::string>{"m6", "m7", "m8", "m9"}));
  EXPECT_EQ(client->status().published, 5u);
  EXPECT_EQ(client->status().dropped, 6u);
}

TEST(MqttClient, ARefusedLoginSaysSoAndNeverShowsThePassword) {
  MqttBroker broker(std::vector<MqttBroker::Login>{{"rx", "right-pass-1"}});
  ASSERT_TRUE(broker.running());
  MqttSettings wrong = settings_for(broker.port());
  wrong.user = "rx";
  wrong.password = "wrong-pass-2";
  auto refused = make_mqtt_client(wrong);
  ASSERT_TRUE(wait_status(
      *refused, [](const MqttStatus& s) { return s.state.find("refused") != std::string::npos; },
      10s))
      << refused->status().state;
  const std::string state = refused->status().state;
  EXPECT_TRUE(
      state.starts_with("127.0.0.1:" + std::to_string(broker.port()) + " refused the login: "))
      << state;
  EXPECT_EQ(state.find("wrong-pass-2"), std::string::npos);
  EXPECT_FALSE(refused->status().connected);

  MqttSettings right = wrong;
  right.password = "right-pass-1";
  auto accepted = make_mqtt_client(right);
  EXPECT_TRUE(accepted->wait_for_room(10000)) << accepted->status().state;
}

TEST(MqttClient, TlsWithTheAuthoritiesGivenAndARefusalWithout) {
  MqttBroker broker({}, true);
  ASSERT_TRUE(broker.running()) << broker.log();
  MqttSettings settings = settings_for(broker.port());
  settings.address.tls = true;
  settings.ca_file = broker.ca_file();
  auto client = make_mqtt_client(settings);
  ASSERT_TRUE(client->wait_for_room(10000)) << client->status().state;
  client->publish("t/Ba", "over TLS", false);
  EXPECT_TRUE(client->drain(10000));
  EXPECT_EQ(client->status().published, 1u);

  // The system's authorities do not know the test's: the certificate is refused.
  settings.ca_file.clear();
  auto untrusting = make_mqtt_client(settings);
  EXPECT_TRUE(wait_status(
      *untrusting, [](const MqttStatus& s) { return s.retry_seconds > 0; }, 10s));
  EXPECT_FALSE(untrusting->status().connected);
  EXPECT_NE(untrusting->status().state.find("TLS"), std::string::npos)
      << untrusting->status().state;
  // Past its second try it still says why.
  EXPECT_TRUE(wait_status(
      *untrusting, [](const MqttStatus& s) { return s.retry_seconds >= 4; }, 20s))
      << untrusting->status().state;
  EXPECT_NE(untrusting->status().state.find("TLS"), std::string::npos)
      << untrusting->status().state;
}

// With the system's authorities (SSL_CERT_FILE stands in for the system's store here, set
// for as long as the client runs, since the environment may not change under its thread)
// a client connects again after the broker has restarted.
TEST(MqttClient, TlsWithTheSystemsAuthoritiesConnectsAgainAfterARestart) {
  MqttBroker broker({}, true);
  ASSERT_TRUE(broker.running()) << broker.log();
  testing::ScopedEnv store("SSL_CERT_FILE", broker.ca_file());
  testing::ScopedEnv no_directory("SSL_CERT_DIR", "/nonexistent");
  MqttSettings settings = settings_for(broker.port());
  settings.address.tls = true;
  auto client = make_mqtt_client(settings);
  ASSERT_TRUE(client->wait_for_room(10000)) << client->status().state;
  broker.stop();
  EXPECT_TRUE(wait_status(
      *client, [](const MqttStatus& s) { return !s.connected; }, 10s));
  ASSERT_TRUE(broker.start()) << broker.log();
  EXPECT_TRUE(client->wait_for_room(20000)) << client->status().state;
  client->publish("t/Ba", "over TLS again", false);
  EXPECT_TRUE(client->drain(10000));
  EXPECT_EQ(client->status().published, 1u);
}

// A server that takes the connection but never answers the login: the client gives up
// after a while, says so and tries again; what it was given stays held.
TEST(MqttClient, ABrokerThatNeverAnswersIsGivenUp) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  auto client = make_mqtt_client(settings_for(port));
  client->publish("t/Ba", "m0", false);
  EXPECT_TRUE(wait_status(
      *client,
      [&](const MqttStatus& s) {
        return s.state.starts_with("no answer from 127.0.0.1:" + std::to_string(port));
      },
      30s))
      << client->status().state;
  EXPECT_EQ(client->status().dropped, 0u);
  client.reset();
  ::close(listener);
}

}  // namespace
}  // namespace rx
