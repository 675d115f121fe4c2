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
#include "support/free_port.h"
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
      // The scheme in any case, blanks around the address ignored, blanks at the ends
      // of a level refused.
      {"MQTT://broker/site7", MqttAddress{"broker", 1883, false, "site7"}},
      {"Mqtts://broker/site7", MqttAddress{"broker", 8883, true, "site7"}},
      {" mqtt://broker/site7 ", MqttAddress{"broker", 1883, false, "site7"}},
      {"mqtt://broker/site 7", MqttAddress{"broker", 1883, false, "site 7"}},
      {"mqtt://broker/site7 /north", std::nullopt},
      {"mqtt://broker/ site7", std::nullopt},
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

struct PacketCase {
  std::string topic;
  size_t payload_size;
  bool retain;
  std::vector<uint8_t> head;  // the packet's bytes before the topic's own
};

// The fixed header and the topic's length, for remaining lengths at the edges of one,
// two and three bytes of the length's encoding; then the topic and the payload as given.
TEST(MqttPublishPacket, HeaderLengthTopicAndPayload) {
  const std::vector<PacketCase> cases = {
      {"t/Ba", 2, false, {0x30, 0x08, 0x00, 0x04}},
      {"t/Ba", 2, true, {0x31, 0x08, 0x00, 0x04}},
      {"t/Ba", 0, false, {0x30, 0x06, 0x00, 0x04}},
      {"t", 124, false, {0x30, 0x7F, 0x00, 0x01}},
      {"t", 125, false, {0x30, 0x80, 0x01, 0x00, 0x01}},
      {"t", 16380, true, {0x31, 0xFF, 0x7F, 0x00, 0x01}},
      {"t", 16381, false, {0x30, 0x80, 0x80, 0x01, 0x00, 0x01}},
      {std::string(300, 'x'), 0, false, {0x30, 0xAE, 0x02, 0x01, 0x2C}},
  };
  for (const PacketCase& c : cases) {
    std::string payload(c.payload_size, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + i % 26);
    std::string packet = "kept";
    ASSERT_TRUE(append_mqtt_publish(packet, c.topic, payload, c.retain));
    std::string expected = "kept";
    for (uint8_t byte : c.head) expected.push_back(static_cast<char>(byte));
    expected += c.topic + payload;
    EXPECT_EQ(packet, expected) << c.topic.size() << " + " << c.payload_size;
  }
  std::string packet;
  EXPECT_FALSE(append_mqtt_publish(packet, std::string(65536, 'x'), "", false));
  EXPECT_TRUE(packet.empty());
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
  EXPECT_EQ(status.sent, 21u);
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

// Many messages as fast as the client takes them, one larger than the socket takes at
// once: each arrives whole, in order, retained where asked; a topic the protocol
// refuses is dropped and counted.
TEST(MqttClient, ABurstArrivesWholeAndInOrder) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  MqttSubscriber subscriber(broker.port(), "t/#");
  ASSERT_TRUE(subscriber.wait_subscribed(10s));
  auto client = make_mqtt_client(settings_for(broker.port()));
  ASSERT_TRUE(client->wait_for_room(10000)) << client->status().state;
  constexpr int kCount = 600;
  constexpr int kLarge = 300;
  const auto payload_of = [](int i) {
    const size_t size = i == kLarge ? 12'000'000 : static_cast<size_t>(i * 37 % 1500);
    std::string payload = std::to_string(i) + ":";
    payload.resize(size + payload.size(), static_cast<char>('A' + i % 26));
    return payload;
  };
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(client->wait_for_room(10000));
    client->publish(i % 100 == 7 ? "t/position" : "t/Ba", payload_of(i), i % 100 == 7);
  }
  client->publish("t/+", "not a topic to publish on", false);
  ASSERT_TRUE(client->drain(20000));
  EXPECT_EQ(client->status().sent, static_cast<uint64_t>(kCount));
  EXPECT_EQ(client->status().dropped, 1u);
  ASSERT_TRUE(subscriber.wait_count(kCount, 20s)) << subscriber.messages().size();
  const std::vector<MqttMessage> received = subscriber.messages();
  ASSERT_EQ(received.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(received[i].topic, i % 100 == 7 ? "t/position" : "t/Ba") << i;
    EXPECT_TRUE(received[i].payload == payload_of(i)) << i;
  }
  MqttSubscriber late(broker.port(), "t/position");
  const MqttMessage position = late.wait_for_topic("t/position", 10s);
  EXPECT_TRUE(position.retained);
  EXPECT_TRUE(position.payload == payload_of(507));
}

// A broker that reads slower than messages come (here: not at all, while paused): once
// the socket's buffers are full, new messages beyond the in-flight limit are dropped and
// counted, and the client goes on when the broker reads again.
TEST(MqttClient, BeyondTheInFlightLimitToASlowBrokerNewMessagesAreDropped) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  MqttSettings settings = settings_for(broker.port());
  settings.in_flight_limit = 4;
  auto client = make_mqtt_client(settings);
  ASSERT_TRUE(client->wait_for_room(10000)) << client->status().state;
  broker.pause();
  const std::string payload(256 * 1024, 'x');
  // A few megabytes fill the socket's buffers; then the four in flight stay there.
  int published = 0;
  while (published < 400 && client->wait_for_room(500)) {
    client->publish("t/Ba", payload, false);
    ++published;
  }
  ASSERT_LT(published, 400);
  EXPECT_EQ(client->status().dropped, 0u);
  for (int k = 0; k < 10; ++k) client->publish("t/Ba", payload, false);
  EXPECT_EQ(client->status().dropped, 10u);

  broker.resume();
  EXPECT_TRUE(client->drain(20000)) << client->status().state;
  const MqttStatus status = client->status();
  EXPECT_EQ(status.sent, static_cast<uint64_t>(published));
  EXPECT_EQ(status.dropped, 10u);
  EXPECT_TRUE(status.connected);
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
  EXPECT_EQ(client->status().sent, 5u);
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
  EXPECT_EQ(client->status().sent, 1u);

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
  EXPECT_EQ(client->status().sent, 1u);
}

// The reason a TLS connection fails, as the operator can act on it.
TEST(MqttClient, TlsFailuresSayWhy) {
  MqttBroker broker({}, true);
  ASSERT_TRUE(broker.running()) << broker.log();
  MqttBroker other({}, true);  // an authority that signed nothing of the first's
  ASSERT_TRUE(other.running()) << other.log();
  MqttBroker self_signed({}, true, true);
  ASSERT_TRUE(self_signed.running()) << self_signed.log();
  const int refused_port = rx::testing::free_tcp_port();
  struct Case {
    const char* name;
    std::string host;
    int port;
    std::string ca_file;
    std::string reason;
  };
  const Case cases[] = {
      {"unknown authority", "127.0.0.1", broker.port(), other.ca_file(),
       "TLS: the broker's certificate is from an unknown authority"},
      {"wrong host name", "localhost", broker.port(), broker.ca_file(),
       "TLS: the broker's certificate is for another host name"},
      {"self-signed", "127.0.0.1", self_signed.port(), broker.ca_file(),
       "TLS: the broker's certificate is self-signed and not trusted"},
      {"nothing listening", "127.0.0.1", refused_port, broker.ca_file(), "Connection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MqttSettings settings = settings_for(c.port);
    settings.address.host = c.host;
    settings.address.tls = true;
    settings.ca_file = c.ca_file;
    auto client = make_mqtt_client(settings);
    const std::string expected =
        "cannot connect to " + mqtt_endpoint(settings.address) + ": " + c.reason;
    EXPECT_TRUE(wait_status(
        *client, [&](const MqttStatus& s) { return s.retry_seconds > 0 && s.state == expected; },
        8s))
        << client->status().state;
  }
}

// A broker that stops answering while its system still takes the bytes (SIGSTOP) is
// found out within ten seconds, and what was written and never confirmed is counted.
TEST(MqttClient, AStalledBrokerIsFoundOutAndTheUnconfirmedCounted) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  MqttSubscriber subscriber(broker.port(), "t/#");
  ASSERT_TRUE(subscriber.wait_subscribed(10s));
  auto client = make_mqtt_client(settings_for(broker.port(), "t/status"));
  ASSERT_TRUE(client->wait_for_room(10000)) << client->status().state;
  client->publish("t/Ba", "before", false);
  // Confirmed by the broker's answer to the next keep-alive.
  ASSERT_TRUE(wait_status(
      *client, [](const MqttStatus& s) { return s.confirmed == 1; }, 10s));

  broker.pause();
  const auto paused = std::chrono::steady_clock::now();
  int during = 0;
  while (client->status().connected && std::chrono::steady_clock::now() - paused < 15s) {
    client->publish("t/Ba", "during " + std::to_string(during++), false);
    std::this_thread::sleep_for(200ms);
  }
  const MqttStatus lost = client->status();
  EXPECT_FALSE(lost.connected);
  // Within the keep-alive's ten seconds, with room for a busy machine's scheduling.
  EXPECT_LT(std::chrono::steady_clock::now() - paused, 12s);
  EXPECT_NE(lost.state.find("no answer from the broker"), std::string::npos) << lost.state;
  EXPECT_EQ(lost.confirmed, 1u);
  EXPECT_EQ(lost.sent, lost.confirmed + lost.unconfirmed);
  EXPECT_GT(lost.unconfirmed, 0u);
  EXPECT_EQ(lost.sent + lost.dropped, static_cast<uint64_t>(during) + 1);

  broker.resume();
  ASSERT_TRUE(client->wait_for_room(30000)) << client->status().state;
  client->publish("t/Ba", "after", false);
  EXPECT_FALSE(subscriber.wait_for_topic("t/Ba", 10s).topic.empty());
  EXPECT_FALSE(subscriber.wait_for([](const MqttMessage& m) { return m.payload == "after"; }, 10s)
                   .topic.empty());
  // The broker itself gives the stalled connection up when it goes on (its will, once);
  // the attempts made meanwhile end cleanly and leave none, and "online" comes last.
  int offline = 0;
  std::string last_status;
  for (const MqttMessage& m : subscriber.messages()) {
    if (m.topic != "t/status") continue;
    offline += m.payload == "offline" ? 1 : 0;
    last_status = m.payload;
  }
  EXPECT_LE(offline, 1) << broker.log();
  EXPECT_EQ(last_status, "online");
}

// At least once: what the broker did not confirm before it stalled is sent again on the
// next connection, and every message arrives.
TEST(MqttClient, QosOneSendsTheUnconfirmedAgainAfterAReconnect) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  MqttSubscriber subscriber(broker.port(), "t/#");
  ASSERT_TRUE(subscriber.wait_subscribed(10s));
  MqttSettings settings = settings_for(broker.port(), "t/status");
  settings.qos = 1;
  auto client = make_mqtt_client(settings);
  ASSERT_TRUE(client->wait_for_room(10000)) << client->status().state;
  client->publish("t/Ba", "m0", false);
  ASSERT_TRUE(client->drain(10000));
  EXPECT_EQ(client->status().confirmed, 1u);

  broker.pause();
  int count = 1;
  const auto paused = std::chrono::steady_clock::now();
  while (client->status().connected && std::chrono::steady_clock::now() - paused < 15s) {
    client->publish("t/Ba", "m" + std::to_string(count++), false);
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_FALSE(client->status().connected);
  for (int i = 0; i < 3; ++i) client->publish("t/Ba", "m" + std::to_string(count++), false);
  EXPECT_LT(client->status().confirmed, static_cast<uint64_t>(count));
  broker.resume();
  ASSERT_TRUE(client->wait_for_room(30000)) << client->status().state;
  ASSERT_TRUE(client->drain(20000));
  const MqttStatus status = client->status();
  EXPECT_EQ(status.dropped, 0u);
  EXPECT_EQ(status.unconfirmed, 0u);
  EXPECT_EQ(status.confirmed, status.sent);
  for (int i = 0; i < count; ++i) {
    const std::string payload = "m" + std::to_string(i);
    EXPECT_FALSE(
        subscriber.wait_for([&](const MqttMessage& m) { return m.payload == payload; }, 10s)
            .topic.empty())
        << payload << " never arrived";
  }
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
