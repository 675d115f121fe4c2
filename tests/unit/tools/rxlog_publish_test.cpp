// rxlog --publish: a capture replayed into a real mosquitto on 127.0.0.1, every message
// on its topic as the very object --json writes for it, none dropped however fast the
// capture plays; a broker that is not there is an error.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/capture_fixture.h"
#include "support/mqtt_broker.h"
#include "support/temp_dir.h"
#include "tools/rxlog.h"

namespace rx {
namespace {

using namespace std::chrono_literals;
using testing::MqttBroker;
using testing::MqttMessage;
using testing::MqttSubscriber;

// Takes the list by value because argv holds pointers into these strings. The insert must come
// before the pointers are collected, since it can move the strings. The closing null is not
// counted in argc.
int run_rxlog(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "rxlog");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  return rxlog_main(static_cast<int>(arguments.size()), argv.data());
}

// getline drops the newline, so each entry can be compared directly with a message payload. A file
// that cannot be opened gives an empty list.
std::vector<std::string> lines_of(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RxlogPublish, EveryMessageOnItsTopicAsTheJsonLineOfIt) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  MqttSubscriber subscriber(broker.port(), "replay/#");
  // The replay must not start before the subscription is in place, or the first messages, which
  // are not retained, would be missed.
  ASSERT_TRUE(subscriber.wait_subscribed(10s));
  testing::TempDir dir;
  testing::CaptureBuilder capture;
  for (int second = 0; second < 200; ++second) capture.add_second(second);  // 800 frames
  {
    // The inner scope closes the stream, so the whole capture is on disk before rxlog opens it.
    std::ofstream out(dir.path() / "day.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(capture.bytes.data()),
              static_cast<std::streamsize>(capture.bytes.size()));
  }
  const auto json = dir.path() / "day.jsonl";
  // One run writes both the JSON file and the messages, so the two can be compared line by line.
  ASSERT_EQ(run_rxlog({"--quiet", "--json=" + json.string(), "--publish", broker.url("replay"),
                       (dir.path() / "day.bin").string()}),
            0);
  const std::vector<std::string> lines = lines_of(json);
  // Stops here on a wrong count, which also keeps lines.size() - 4 below from wrapping. The 1000
  // messages awaited are these 800 plus one retained position for each of the 200 seconds.
  ASSERT_EQ(lines.size(), 800u);
  // Positions arrive twice: on their own topic and as the retained latest.
  EXPECT_TRUE(subscriber.wait_count(1000, 20s)) << subscriber.messages().size();
  // The retained copies are set apart, because left in the sequence they would break the
  // one-to-one match with the JSON lines.
  std::vector<std::string> published;
  std::string last_position;
  for (const MqttMessage& m : subscriber.messages()) {
    if (m.topic == "replay/position") {
      last_position = m.payload;
    } else {
      published.push_back(m.payload);
    }
  }
  EXPECT_EQ(published, lines) << "in order, each the object --json wrote";
  // Each second adds four frames with Ba first, so the last one is at index 800 - 4 = 796.
  EXPECT_EQ(last_position, lines[lines.size() - 4]) << "the last Ba";
  for (const MqttMessage& m : subscriber.messages()) {
    EXPECT_NE(m.topic, "replay/status") << "a replay does not say the site is online";
  }
}

TEST(RxlogPublish, ABrokerThatIsNotThereIsAnError) {
  MqttBroker broker;
  ASSERT_TRUE(broker.running());
  // The broker runs first so that its URL names a real port, then stops so that nothing answers
  // there.
  broker.stop();
  testing::TempDir dir;
  testing::CaptureBuilder capture;
  capture.add_second(0);
  {
    std::ofstream out(dir.path() / "short.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(capture.bytes.data()),
              static_cast<std::streamsize>(capture.bytes.size()));
  }
  EXPECT_EQ(run_rxlog({"--quiet", "--publish", broker.url("replay"),
                       (dir.path() / "short.bin").string()}),
            1);
  // A URL with neither port nor topic prefix must also end in exit code 1.
  EXPECT_EQ(
      run_rxlog({"--quiet", "--publish", "mqtt://127.0.0.1", (dir.path() / "short.bin").string()}),
      1);
}

}  // namespace
}  // namespace rx
