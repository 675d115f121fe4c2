// The console publishing to a real mosquitto on 127.0.0.1: positions arrive as JSON on
// their topics with the values the receiver sent, a broker that stops and comes back
// costs the operator nothing, a refused login is said plainly, and the password shows
// nowhere.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/mqtt_broker.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;
using rx::testing::MqttBroker;
using rx::testing::MqttMessage;
using rx::testing::MqttSubscriber;

SessionOptions publishing_to(const MqttBroker& broker, std::vector<std::string> more = {}) {
  SessionOptions options;
  options.environment = std::move(more);
  options.environment.push_back("RXCONSOLE_PUBLISH=" + broker.url("site7"));
  return options;
}

PositionFields position_at(int32_t latitude_mas, int32_t longitude_mas, int32_t height_cm) {
  PositionFields fields;
  fields.latitude_mas = latitude_mas;
  fields.longitude_mas = longitude_mas;
  fields.height_cm = height_cm;
  fields.height_msl_cm = height_cm - 4800;
  fields.no_vis_sat = 7;
  fields.no_tracked = 5;
  return fields;
}

bool has_latitude(const MqttMessage& m, double degrees) {
  if (m.topic.empty()) return false;
  const nlohmann::json object = nlohmann::json::parse(m.payload, nullptr, false);
  return object.is_object() && object.contains("lat_deg") && object["lat_deg"] == degrees;
}

// Types `pub` until its line holds `text` (the state it reports changes on its own).
bool pub_shows(ConsoleSession& s, std::string_view text, Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    s.type("pub\r");
    if (s.wait_for_screen(
            [&] {
              return s.row(kResponseRow).starts_with("Response: Sent ") &&
                     (s.row(kResponseRow) + s.row(kResponseRow + 1)).find(text) !=
                         std::string::npos;
            },
            500ms)) {
      return true;
    }
  }
  return false;
}

TEST(E2ePublish, PositionsArriveAsJsonOnTheirTopics) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  MqttSubscriber subscriber(broker.port(), "site7/#");
  ASSERT_TRUE(subscriber.wait_subscribed(10s));
  ConsoleSession s(publishing_to(broker));
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  EXPECT_EQ(subscriber.wait_for_topic("site7/status", 10s).payload, "online");
  const MqttMessage mask = subscriber.wait_for_topic("site7/Ag", 10s);
  ASSERT_FALSE(mask.topic.empty()) << "the start-up's answer is published";
  EXPECT_FALSE(mask.retained);

  // 47 30 00 N, 8 15 00 E, 401.34 m.
  s.receiver_send(position_frame(position_at(171'000'000, 29'700'000, 40134)));
  const MqttMessage ba = subscriber.wait_for_topic("site7/Ba", 10s);
  ASSERT_FALSE(ba.topic.empty()) << s.dump();
  const nlohmann::json object = nlohmann::json::parse(ba.payload);
  EXPECT_EQ(object.at("id"), "Ba");
  EXPECT_EQ(object.at("lat_deg"), 47.5) << ba.payload;
  EXPECT_EQ(object.at("lon_deg"), 8.25) << ba.payload;
  EXPECT_EQ(object.at("height_m"), 401.34) << ba.payload;
  EXPECT_EQ(object.at("no_vis_sat"), 7) << ba.payload;
  EXPECT_EQ(object.at("time"), "1994-11-10T12:30:15.000Z") << ba.payload;

  // Whoever subscribes later finds the latest position retained, the same object.
  MqttSubscriber dashboard(broker.port(), "site7/position");
  const MqttMessage position = dashboard.wait_for_topic("site7/position", 10s);
  EXPECT_TRUE(position.retained);
  EXPECT_EQ(position.payload, ba.payload);

  // The screen shows the position as always; `pub` tells the counts and the broker.
  EXPECT_TRUE(s.wait_for_text(1, "TIME", 5s)) << s.dump();
  ASSERT_TRUE(pub_shows(s, "connected to 127.0.0.1:" + std::to_string(broker.port()), 10s))
      << s.dump();
  // Confirmed by the broker's answers to the keep-alives, which come every few seconds.
  EXPECT_TRUE(s.row(kResponseRow).starts_with("Response: Sent 3, confirmed "))
      << s.row(kResponseRow);
  EXPECT_NE(s.row(kResponseRow).find(", dropped 0, connected to "), std::string::npos)
      << s.row(kResponseRow);

  s.type("quit\r");
  EXPECT_EQ(s.wait_exit(10s), 0);
  EXPECT_FALSE(subscriber
                   .wait_for(
                       [](const MqttMessage& m) {
                         return m.topic == "site7/status" && m.payload == "offline";
                       },
                       10s)
                   .topic.empty())
      << "a console that ends says it is offline";
}

TEST(E2ePublish, ABrokerThatStopsAndComesBackCostsTheOperatorNothing) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  ConsoleSession s(publishing_to(broker));
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  ASSERT_TRUE(pub_shows(s, "connected to", 10s)) << s.dump();

  broker.stop();
  // The console answers keys and frames as before, and says why it does not publish.
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 3s)) << s.dump();
  for (int32_t tenth = 1; tenth <= 3; ++tenth) {
    s.receiver_send(position_frame(position_at(171'000'000 + tenth * 360'000, 0, 0)));
  }
  s.type("mask\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3000ms)), hex(frame("Ag", {0xFF})));
  s.receiver_send(frame("Ag", {12}));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 12", 3s)) << s.dump();
  EXPECT_TRUE(pub_shows(s, "127.0.0.1:" + std::to_string(broker.port()), 5s));
  EXPECT_EQ((s.row(kResponseRow) + s.row(kResponseRow + 1)).find("connected to"), std::string::npos)
      << s.dump();

  // Back: what was held goes out, the latest position is retained again, and new
  // messages follow without a key pressed.
  ASSERT_TRUE(broker.start());
  MqttSubscriber subscriber(broker.port(), "site7/#");
  ASSERT_TRUE(subscriber.wait_subscribed(10s));
  EXPECT_TRUE(has_latitude(subscriber.wait_for_topic("site7/position", 40s), 47.8))
      << "the last position of the pause";
  s.receiver_send(position_frame(position_at(172'800'000, 0, 0)));
  EXPECT_TRUE(has_latitude(
      subscriber.wait_for([](const MqttMessage& m) { return has_latitude(m, 48.0); }, 10s), 48.0));
  ASSERT_TRUE(pub_shows(s, "connected to", 10s)) << s.dump();

  // A console that vanishes leaves "offline" behind, from the connection's will.
  subscriber.clear();
  kill(s.pid(), SIGKILL);
  s.wait_exit(10s);
  EXPECT_FALSE(subscriber
                   .wait_for(
                       [](const MqttMessage& m) {
                         return m.topic == "site7/status" && m.payload == "offline";
                       },
                       10s)
                   .topic.empty());
}

// The network thread leaves the quit signals to the main loop, which ends as always and
// says "offline" on its way out.
TEST(E2ePublish, AQuitSignalEndsAPublishingConsoleAsAlways) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  MqttSubscriber subscriber(broker.port(), "site7/status");
  ASSERT_TRUE(subscriber.wait_subscribed(10s));
  ConsoleSession s(publishing_to(broker));
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  ASSERT_TRUE(pub_shows(s, "connected to", 10s)) << s.dump();
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.wait_exit(10s), 128 + SIGTERM);
  EXPECT_TRUE(s.read_work_file("GPS_DFLT.DTA").has_value());
  EXPECT_FALSE(subscriber.wait_for([](const MqttMessage& m) { return m.payload == "offline"; }, 10s)
                   .topic.empty());
}

TEST(E2ePublish, ARefusedLoginIsSaidAndThePasswordShowsNowhere) {
  const std::string password = "Wr0ng-s3cret";
  MqttBroker broker(std::vector<MqttBroker::Login>{{"rxsite", "right-one"}});
  ASSERT_TRUE(broker.running());
  ConsoleSession s(publishing_to(
      broker, {"RXCONSOLE_PUBLISH_USER=rxsite", "RXCONSOLE_PUBLISH_PASSWORD=" + password,
               "COMSPEC=/bin/sh", "PS1=dos> "}));
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  ASSERT_TRUE(pub_shows(s, "refused the login", 10s)) << s.dump();
  EXPECT_TRUE(s.row(kResponseRow).starts_with("Response: Sent 0, confirmed 0, dropped "));
  EXPECT_TRUE(
      s.row(kResponseRow + 1)
          .starts_with("127.0.0.1:" + std::to_string(broker.port()) + " refused the login: "))
      << s.dump();

  // Nor do `ps e` and /proc/PID/environ show it.
  {
    std::ifstream in("/proc/" + std::to_string(s.pid()) + "/environ", std::ios::binary);
    const std::string environ_text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    EXPECT_FALSE(environ_text.empty());
    EXPECT_EQ(environ_text.find(password), std::string::npos);
  }

  // Nor does the shell of `dos` find it in its environment.
  s.type("dos\r");
  ASSERT_TRUE(s.wait_for_text(1, "dos> ", 10s)) << s.dump();
  s.type("echo \"pw=${RXCONSOLE_PUBLISH_PASSWORD:-gone}\"; exit\r");
  // The shell's lines may be gone from the screen by the time the test looks: any row that
  // showed them counts.
  EXPECT_TRUE(s.wait_for_screen(
      [&] {
        for (int row = 1; row <= 25; ++row) {
          if (s.ever_shown(row, "pw=gone")) return true;
        }
        return false;
      },
      10s))
      << s.dump();
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kCommandPrompt, 10s)) << s.dump();
  s.type("quit\r");
  EXPECT_EQ(s.wait_exit(10s), 0);
  for (int row = 1; row <= 25; ++row) EXPECT_FALSE(s.ever_shown(row, password)) << row;
  for (const auto& entry : std::filesystem::directory_iterator(s.work_dir())) {
    const auto text = s.read_work_file(entry.path().filename().string());
    EXPECT_EQ(text.value_or("").find(password), std::string::npos) << entry.path();
  }
}

TEST(E2ePublish, AMalformedAddressEndsTheProgramBeforeItStarts) {
  SessionOptions options;
  options.environment.push_back("RXCONSOLE_PUBLISH=mqtt://rx:pw-in-address@127.0.0.1/site7");
  ConsoleSession s(options);
  EXPECT_EQ(s.wait_exit(10s), 2);
  EXPECT_NE(s.screen().find("rxconsole: RXCONSOLE_PUBLISH: no user or password in the address"),
            std::string::npos)
      << s.dump();
  EXPECT_EQ(s.screen().find("pw-in-address"), std::string::npos);
}

}  // namespace
}  // namespace rx::e2e
