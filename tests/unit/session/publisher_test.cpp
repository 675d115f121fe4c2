// What the publisher sends where: each message's JSON object on PREFIX/ID, the receiver's
// positions also retained on PREFIX/position, and the `pub` line from the client's state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "session/publisher.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

// The payload is an owned string because publish() is handed only a view, which need not outlive
// the call.
struct Sent {
  std::string topic;
  std::string payload;
  bool retain;
};

// Stands in for the broker connection by appending each publish to a vector the test owns. The
// publisher owns the client, so the vector is held by reference and must outlive both; the tests
// declare it before the publisher for that reason.
class RecordingClient : public MqttClient {
 public:
  explicit RecordingClient(std::vector<Sent>& sent) : sent_(sent) {}
  void publish(const std::string& topic, std::string_view payload, bool retain) override {
    sent_.push_back(Sent{topic, std::string(payload), retain});
  }
  MqttStatus status() const override { return status_; }
  bool wait_for_room(int, int) override { return true; }
  bool drain(int) override { return true; }
  // Public so that a test can set what the publisher's report reads; publish() does not touch
  // these counts.
  MqttStatus status_;

 private:
  std::vector<Sent>& sent_;
};

// A frame of `id` with the table's length for it, all payload bytes zero.
std::vector<uint8_t> zero_frame(const char* id, size_t length) {
  // The length must be at least 6, for the two marks, the two id characters and the line end. The
  // checksum byte before the line end also stays zero, which does no harm here because the frame
  // goes straight to publish() and not through the link. For Ag, 8 bytes long, that leaves two
  // zero bytes in the middle.
  std::vector<uint8_t> frame(length, 0);
  frame[0] = frame[1] = '@';
  frame[2] = static_cast<uint8_t>(id[0]);
  frame[3] = static_cast<uint8_t>(id[1]);
  frame[length - 2] = '\r';
  frame[length - 1] = '\n';
  return frame;
}

// One frame and the publishes it should cause, in the order they should come.
struct TopicCase {
  const char* id;
  int16_t index;
  size_t length;
  std::vector<std::pair<std::string, bool>> expected;  // topic, retained
  uint8_t coordinate_system = 0;                       // the link unit's (0 geodetic)
};

TEST(MessagePublisher, EachMessageOnItsTopicAndPositionsAlsoRetained) {
  const TopicCase cases[] = {
      {"Ba", msg::Ba, 68, {{"site7/Ba", false}, {"site7/position", true}}},
      {"Ea", msg::Ea, 76, {{"site7/Ea", false}, {"site7/position", true}}},
      {"Bb", msg::Bb, 92, {{"site7/Bb", false}}},
      {"Ag", msg::Ag, 8, {{"site7/Ag", false}}},
      // The link unit's fixes are positions too, when in latitude and longitude.
      {"Rw", msg::Rw, 70, {{"site7/Rw", false}, {"site7/position", true}}},
      {"Rn", msg::Rn, 29, {{"site7/Rn", false}, {"site7/position", true}}},
      {"Rw", msg::Rw, 70, {{"site7/Rw", false}}, 3},  // UTM
      {"Rn", msg::Rn, 29, {{"site7/Rn", false}}, 5},  // ECEF
  };
  for (const TopicCase& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<Sent> sent;
    MessagePublisher publisher(std::make_unique<RecordingClient>(sent), "site7");
    Model model;
    // The coordinate system is taken from the model, not from the frame, so it has to be set
    // before publish(). The same zero Rw frame gives two publishes with 0 here and one with 3.
    model.link_unit.coordinate_system = c.coordinate_system;
    publisher.publish(c.index, zero_frame(c.id, c.length), model);
    // Stops the case on a wrong count, since the loop below indexes the expected list by the
    // position in sent.
    ASSERT_EQ(sent.size(), c.expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].topic, c.expected[i].first);
      EXPECT_EQ(sent[i].retain, c.expected[i].second);
      EXPECT_EQ(sent[i].payload, sent[0].payload) << "the same object on both topics";
      const nlohmann::json object = nlohmann::json::parse(sent[i].payload);
      EXPECT_EQ(object.at("id"), c.id);
    }
  }
}

// Connected is derived from the retry time: 0 means the connection is up, and any other value
// means it is down with a retry pending.
MqttStatus client_status(uint64_t sent, uint64_t confirmed, uint64_t unconfirmed, uint64_t dropped,
                         const char* state, int retry_seconds = 0) {
  MqttStatus status;
  status.sent = sent;
  status.confirmed = confirmed;
  status.unconfirmed = unconfirmed;
  status.dropped = dropped;
  status.connected = retry_seconds == 0;
  status.state = state;
  status.retry_seconds = retry_seconds;
  return status;
}

TEST(MessagePublisher, ThePubLineSaysSentConfirmedAndDroppedOnASecondLineWhenLong) {
  std::vector<Sent> sent;
  auto client = std::make_unique<RecordingClient>(sent);
  // Taken before the client is moved away. Moving the unique_ptr hands over the pointer and leaves
  // the object where it is, so the reference stays good while the publisher lives.
  RecordingClient& state = *client;
  MessagePublisher publisher(std::move(client), "site7");
  state.status_ = client_status(12, 10, 0, 3, "connected to 127.0.0.1:1883");
  // 61 characters, which fit in the 70 columns that "Response: " leaves of a row. The unconfirmed
  // count is left out when it is 0.
  EXPECT_EQ(publisher.report(), "Sent 12, confirmed 10, dropped 3, connected to 127.0.0.1:1883");
  // What was written on a connection that then died unconfirmed is said apart.
  state.status_ = client_status(116, 20, 96, 0, "connected to 127.0.0.1:1883");
  // On one line this would be 78 characters, too long beside "Response: ", so the state moves to
  // the second line.
  EXPECT_EQ(publisher.report(),
            "Sent 116, confirmed 20, unconfirmed 96, dropped 0,\r\nconnected to 127.0.0.1:1883");
  state.status_ = client_status(0, 0, 0, 64, "127.0.0.1:1883 refused the login: not authorised", 4);
  EXPECT_EQ(publisher.report(),
            "Sent 0, confirmed 0, dropped 64,\r\n127.0.0.1:1883 refused the login: not "
            "authorised; retry in 4 s");
  // A reason longer than a row goes on below it, whole words.
  state.status_ = client_status(
      0, 0, 0, 0,
      "cannot connect to 127.0.0.1:21102: TLS: the broker's certificate is from an unknown "
      "authority",
      4);
  // The second line breaks after "an", at 75 characters; " unknown" would take it to 83, past the
  // 80 columns of a row.
  EXPECT_EQ(publisher.report(),
            "Sent 0, confirmed 0, dropped 0,\r\ncannot connect to 127.0.0.1:21102: TLS: the "
            "broker's certificate is from an\r\nunknown authority; retry in 4 s");
}

// What would leave publishing off without a word is refused before the start, naming
// the variable and what is wrong with it.
TEST(MessagePublisher, AMissingAuthoritiesFileOrAQosOtherThanZeroOrOneIsAnError) {
  PublishSetup missing =
      make_publisher("mqtts://127.0.0.1/site7", "", "", "/nonexistent/ca.pem", true);
  EXPECT_EQ(missing.publisher, nullptr);
  EXPECT_EQ(missing.error,
            "RXCONSOLE_PUBLISH_CAFILE /nonexistent/ca.pem: No such file or directory");
  // MQTT itself defines level 2, but only 0 and 1 are accepted here. The calls without this last
  // argument leave it at its default.
  PublishSetup qos = make_publisher("mqtt://127.0.0.1/site7", "", "", "", true, "2");
  EXPECT_EQ(qos.publisher, nullptr);
  EXPECT_EQ(qos.error, "RXCONSOLE_PUBLISH_QOS is 2, not 0 or 1");
}

TEST(MessagePublisher, AMalformedAddressIsAnErrorAndNoPublisher) {
  // The address has a host but no path, so there is no topic prefix to publish under. The
  // requested flag is still set, which tells a bad address from publishing that was not asked for.
  PublishSetup setup = make_publisher("mqtt://broker", "", "", "", true);
  EXPECT_TRUE(setup.requested);
  EXPECT_EQ(setup.publisher, nullptr);
  EXPECT_NE(setup.error.find("prefix"), std::string::npos) << setup.error;
}

// The console hands every decoded frame to the publisher and answers `pub`.
struct PublishingRig {
  explicit PublishingRig(bool publishing) {
    auto client = std::make_unique<RecordingClient>(sent);
    state = client.get();
    // Built in both modes, but handed to the console only when publishing is true. Without it the
    // client can record nothing, so an empty list shows that the console had no publisher.
    publisher = std::make_unique<MessagePublisher>(std::move(client), "site7");
    console = std::make_unique<Console>(
        full_edition(),
        Platform{port, terminal, clock, shell, true, publishing ? publisher.get() : nullptr},
        dir.path());
    // Queued before start(), so the keys are already waiting when the console first reads the
    // terminal.
    terminal.type("\r\r");
    EXPECT_TRUE(console->start());
  }
  void feed(char first, char second, std::initializer_list<uint8_t> payload) {
    // A frame adds 7 bytes to its payload, so this buffer has room for 57 payload bytes. The
    // writer fills in the checksum, and end_frame() returns the full length, which cuts off the
    // unused tail.
    std::array<uint8_t, 64> buffer{};
    FrameWriter writer(buffer);
    writer.begin_frame(first, second);
    for (uint8_t b : payload) writer.put_byte(b);
    const uint16_t n = writer.end_frame();
    port.feed(std::vector<uint8_t>(buffer.begin(), buffer.begin() + n));
    console->iterate();
  }
  void type_line(const std::string& line) {
    terminal.type(line + "\r");
    // Runs the console until it has taken every key; the limit of 1000 turns keeps a console that
    // stops reading from hanging the test.
    for (int i = 0; i < 1000 && !terminal.keys.empty(); ++i) console->iterate();
  }

  // Members are destroyed in reverse order, so the order here matters: the console goes first,
  // then the fakes and the publisher it uses, and this list last, after the client that refers to
  // it.
  std::vector<Sent> sent;
  RecordingClient* state = nullptr;
  std::unique_ptr<MessagePublisher> publisher;
  testing::TempDir dir;
  testing::ScriptedSerialPort port;
  testing::FakeTerminal terminal;
  testing::FakeClock clock;
  testing::FakeShell shell;
  std::unique_ptr<Console> console;
};

TEST(ConsolePublishing, EveryDecodedFrameIsPublishedAndPubShowsTheCounts) {
  PublishingRig rig(true);
  rig.feed('A', 'g', {10});
  ASSERT_EQ(rig.sent.size(), 1u);
  EXPECT_EQ(rig.sent[0].topic, "site7/Ag");
  EXPECT_EQ(nlohmann::json::parse(rig.sent[0].payload).at("id"), "Ag");
  // Set by hand, as the recording client does not count what it is given.
  rig.state->status_ = client_status(1, 1, 0, 0, "connected to 127.0.0.1:1883");
  rig.type_line("pub");
  // The answer ends at column 69; the five blanks after it check that nothing else follows on the
  // row.
  EXPECT_EQ(rig.console->screen().row_text(22).substr(0, 74),
            "Response: Sent 1, confirmed 1, dropped 0, connected to 127.0.0.1:1883     ");
  // A frame that fails its checksum is not decoded, nor published.
  rig.port.feed(std::vector<uint8_t>{'@', '@', 'A', 'g', 10, 0x00, '\r', '\n'});
  // The checksum is the exclusive or of the id and payload bytes, here 0x41 ^ 0x67 ^ 0x0A = 0x2C,
  // so 0x00 fails and the count stays at the 1 from the first frame.
  rig.console->iterate();
  EXPECT_EQ(rig.sent.size(), 1u);
}

TEST(ConsolePublishing, WithoutItPubSaysPublishingIsOff) {
  PublishingRig rig(false);
  rig.feed('A', 'g', {10});
  EXPECT_TRUE(rig.sent.empty());
  rig.type_line("pub");
  // Searches within the row because row_text pads it with blanks to the full width.
  EXPECT_NE(rig.console->screen().row_text(22).find(
                "Response: Publishing is off: RXCONSOLE_PUBLISH is not set."),
            std::string::npos)
      << rig.console->screen().row_text(22);
}

}  // namespace
}  // namespace rx
