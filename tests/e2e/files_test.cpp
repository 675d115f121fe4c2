// The console's files as the operator meets them: the default data file read at start-up
// and written by `quit`, command files run with `run` and their pauses, and captures of
// received bytes played back in place of the receiver.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

struct QuitCase {
  const char* name;
  std::optional<std::string> file_before;  // GPS_DFLT.DTA at start-up
  std::vector<std::string> lines;          // typed before quit
  const char* response_at_start;           // in the response line at the port prompt
  const char* file_after;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
  *os << c.name;
}

class QuitWritesDefaults : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitWritesDefaults, AndRestoresTheTerminal) {
  const QuitCase& c = GetParam();
  SessionOptions options;
  if (c.file_before) options.files.push_back({"GPS_DFLT.DTA", *c.file_before});
  ConsoleSession s(options);
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kPortPrompt, 10s));
  EXPECT_EQ(s.row_trimmed(kResponseRow), c.response_at_start);
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  for (const std::string& line : c.lines) {
    s.type(line + "\r");
    s.run_for(200ms);
  }
  s.type("quit\r");
  EXPECT_EQ(s.wait_exit(5s), 0);
  EXPECT_EQ(s.terminal_restore_problems(), "");
  EXPECT_EQ(s.read_work_file("GPS_DFLT.DTA"), std::optional<std::string>(c.file_after));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, QuitWritesDefaults,
    ::testing::Values(QuitCase{"ZerosInAFreshDirectory",
                               std::nullopt,
                               {},
                               "Response: No default data file available.",
                               "0.00000000000000, 0.00000000000000, 0.00000000000000"},
                      QuitCase{"TheReferencePointSet",
                               std::nullopt,
                               {"refpt 47 30 0 8 30 0 400"},
                               "Response: No default data file available.",
                               "0.82903139469731, 0.14835298641952, 400.00000000000000"},
                      QuitCase{"TheFileReadAtStartUp",
                               "0.5, -0.25, 123.5\n",
                               {},
                               "Response:",
                               "0.50000000000000, -0.25000000000000, 123.50000000000000"}),
    CaseName());

// `refpt` confirms the point it keeps in the response line.
TEST(E2eFiles, ReferencePointIsConfirmed) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("refpt -33 30 0 8 30 0 400\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: reference point = lat - -33 30 00.000", 3s));
  EXPECT_TRUE(s.wait_for_text(kResponseRow + 1, "lon -  008 30 00.000", 3s));
  EXPECT_TRUE(s.wait_for_text(kResponseRow + 2, "hgt -  400.00", 3s));
}

// A command file runs line by line; `pause 2` holds the next line back for one to two
// seconds of the calendar clock; at its end the keyboard is the input again.
TEST(E2eFiles, CommandFileRunsWithItsPauses) {
  SessionOptions options;
  options.files.push_back({"steps.txt", "@@Bb00\npause 2\n@@Ba01\n"});
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("run steps.txt\r");
  auto typed = std::chrono::steady_clock::now();
  std::vector<ReceivedByte> first = s.receiver_read_detailed(8, 3s);
  ASSERT_EQ(first.size(), 8u);
  std::vector<ReceivedByte> second = s.receiver_read_detailed(8, 6s);
  ASSERT_EQ(second.size(), 8u);
  Bytes a, b;
  for (auto& x : first) a.push_back(x.value);
  for (auto& x : second) b.push_back(x.value);
  EXPECT_EQ(hex(a), hex(frame("Bb", {0x00})));
  EXPECT_EQ(hex(b), hex(frame("Ba", {0x01})));
  auto before_pause = std::chrono::duration_cast<Millis>(first.front().at - typed).count();
  auto held = std::chrono::duration_cast<Millis>(second.front().at - first.back().at).count();
  EXPECT_LT(before_pause, 1000) << "the first line runs at once";
  EXPECT_GE(held, 900) << "the pause did not hold the next line";
  EXPECT_LE(held, 3500);
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 3s))
      << "the keyboard is the input again after the file";
}

// A name that cannot be opened is reported; the next command line clears the report.
TEST(E2eFiles, MissingRunFileIsReported) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("run nothere.txt\r");
  EXPECT_TRUE(
      s.wait_for_text(kResponseRow, "Response: Could not open nothere.txt for reading.", 3s));
  s.type("\r");
  EXPECT_TRUE(s.wait_for_screen([&] { return s.row_trimmed(kResponseRow) == "Response:"; }, 3s));
}

PositionFields moving_receiver(uint8_t whole_seconds) {
  PositionFields f;
  f.month = 11;
  f.day = 10;
  f.year = 1994;
  f.hour = 12;
  f.minutes = 30;
  f.whole_seconds = whole_seconds;
  f.fraction_ns = 123456789;
  f.latitude_mas = 171000000;         // 47 30 00 N
  f.longitude_mas = -30600000 - 250;  // 8 30 00.250 W
  f.height_cm = 40012;
  f.height_msl_cm = 35207;
  f.velocity_cm_s = 150;
  f.heading_tenth_deg = 905;
  f.dop_tenths = 18;
  f.dop_type = 0;
  f.no_vis_sat = 9;
  f.no_tracked = 5;
  f.channels[0] = {5, 8, 45, 0x90};
  f.channels[1] = {12, 8, 120, 0x10};
  f.channels[2] = {0, 3, 7, 0x01};  // idle: dashes whatever the other fields say
  f.channels[3] = {21, 3, 38, 0x80};
  f.channels[4] = {29, 8, 200, 0x00};
  f.channels[5] = {31, 1, 0, 0x08};
  f.rcvr_status = 0x24;  // 3D, differential
  return f;
}

// A capture played back with `run` takes the receiver's place: its position messages draw
// the position page; at its end the keyboard is the input again.
TEST(E2eFiles, CapturePlaybackShowsThePositionPage) {
  Bytes capture{0x00, 0x17};  // noise before the first frame is dropped
  for (uint8_t second : {14, 15, 16}) {
    Bytes f = position_frame(moving_receiver(second));
    capture.insert(capture.end(), f.begin(), f.end());
  }
  SessionOptions options;
  options.files.push_back({"track.bin", std::string(capture.begin(), capture.end())});
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("run track.bin\r");
  ASSERT_TRUE(s.wait_for_text(1, "12:30:16.123", 5s));
  // At its end the console says how much it played.
  EXPECT_TRUE(s.wait_for_text(
      kResponseRow,
      "Response: Played track.bin: 3 frames, 0 bad, receiver time 12:30:14 to 12:30:16", 3s));
  s.run_for(300ms);
  expect_screen_golden(s, "playback_position_page.txt");
  EXPECT_EQ(hex(s.receiver_drain(200ms)), "") << "a playback sends nothing";
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 3s))
      << "the keyboard is the input again after the playback";
}

std::string hex_line(const Bytes& frame_bytes) {
  std::string line(frame_bytes.begin(), frame_bytes.begin() + 4);
  char digits[3];
  for (size_t i = 4; i + 3 < frame_bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", frame_bytes[i]);
    line += digits;
  }
  return line + "\r\r\n";
}

// Frames recorded by `record all` are fed back to the console's own decoders by running the
// file; while it runs its lines go that way, and once it has ended, typed commands reach
// the receiver again.
TEST(E2eFiles, AllFramesLogPlaysBackThroughTheDecoders) {
  ConsoleSession s;
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("record all\r");
  const std::string name = wait_for_opened_record_file(s, "all", 3s);
  ASSERT_FALSE(name.empty());
  Bytes position = position_frame(moving_receiver(14));
  Bytes mask = frame("Ag", {12});
  s.receiver_send(position);
  ASSERT_TRUE(s.wait_for_text(1, "12:30:14.123", 3s));
  s.receiver_send(mask);
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 12", 3s));
  s.type("record all c\r");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: Closed " + name, 3s));
  EXPECT_EQ(s.read_work_file(name), hex_line(position) + hex_line(mask));

  // Live frames change the page and the response line ...
  s.receiver_send(position_frame(moving_receiver(20)));
  s.receiver_send(frame("Ag", {20}));
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 20", 3s));
  ASSERT_TRUE(s.wait_for_text(1, "12:30:20.123", 3s));
  // ... and the log brings the recorded ones back.
  s.type("run " + name + "\r");
  EXPECT_TRUE(s.wait_for_text(1, "12:30:14.123", 3s));
  // Both frames were decoded; the line is longer than the response line: it goes on below.
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Played " + name + ": 2 frames, 0 bad,", 3s));
  EXPECT_TRUE(
      s.wait_for_text(kResponseRow + 1, "          receiver time 12:30:14 to 12:30:14", 3s));
  EXPECT_EQ(hex(s.receiver_drain(300ms)), "") << "the frames file sends nothing";

  // The file has ended: a request goes to the receiver, and its answer is shown.
  s.type("@@Bb00\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Bb", {0x00})));
  s.type("mask\r");
  EXPECT_EQ(hex(s.receiver_read(8, 3s)), hex(frame("Ag", {0xFF})));
  s.receiver_send(frame("Ag", {7}));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle =  7", 3s));
}

// A disk that fills up while every frame is recorded: the log keeps whole lines, its
// recording stops with the file and the reason on the response line, its close says that
// it was closed after an error, and the log plays back without bad data.
TEST(E2eFiles, AFullDiskStopsTheLogAndKeepsWholeLines) {
  SessionOptions options;
  options.file_size_limit = 1500;  // eleven hex lines of a position frame
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(link_up(s));
  s.type("record all\r");
  const std::string name = wait_for_opened_record_file(s, "all", 3s);
  ASSERT_FALSE(name.empty());
  std::vector<std::string> lines;
  for (uint8_t second = 0; second < 20; ++second) {
    const Bytes position = position_frame(moving_receiver(second));
    lines.push_back(hex_line(position));
    s.receiver_send(position);
  }
  ASSERT_TRUE(s.wait_for_text(1, "12:30:19.123", 5s));
  EXPECT_TRUE(s.wait_for_text(kResponseRow,
                              "Response: Stopped recording " + name + ": File too large", 3s));
  std::string kept;
  for (const std::string& line : lines) {
    if (kept.size() + line.size() > options.file_size_limit) break;
    kept += line;
  }
  EXPECT_EQ(s.read_work_file(name), kept) << "the lines that fitted, each of them whole";

  s.type("record all c\r");
  EXPECT_TRUE(s.wait_for_text(
      kResponseRow, "Response: Closed " + name + " after a write error: File too large", 3s));
  s.type("run " + name + "\r");
  EXPECT_TRUE(s.wait_for_text(1, "12:30:10.123", 3s)) << "the last line that fitted plays back";
  s.run_for(300ms);
  EXPECT_FALSE(s.ever_shown(kResponseRow, "Bad data"));
}

}  // namespace
}  // namespace rx::e2e
