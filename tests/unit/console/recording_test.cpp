// The console's receive path with recording: frames in, logs out, capture played back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "link/frame.h"
#include "support/fakes.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

std::vector<uint8_t> make_frame(const char* id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> buffer(payload.size() + 7);
  FrameWriter writer(buffer);
  writer.begin_frame(id[0], id[1]);
  for (uint8_t b : payload) writer.put_byte(b);
  buffer.resize(writer.end_frame());
  return buffer;
}

void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 6-channel position message at second `second` of 14:07 on 10 November 1994.
std::vector<uint8_t> position_frame(int second) {
  std::vector<uint8_t> p;
  put(p, 11, 1);
  put(p, 10, 1);
  put(p, 1994, 2);
  put(p, 14, 1);
  put(p, 7, 1);
  put(p, static_cast<uint32_t>(second), 1);
  put(p, 250000000, 4);                                  // nanoseconds
  put(p, static_cast<uint32_t>(171000000 + second), 4);  // latitude, mas
  put(p, static_cast<uint32_t>(30600000 - second), 4);   // longitude, mas
  put(p, 45000, 4);                                      // height, cm
  put(p, 40000, 4);                                      // height above MSL, cm
  put(p, 125, 2);                                        // speed, cm/s
  put(p, 2715, 2);                                       // heading, 0.1 degree
  put(p, 21, 2);                                         // DOP, 0.1
  put(p, 0, 1);                                          // PDOP
  put(p, 9, 1);
  put(p, 6, 1);
  for (int k = 0; k < 6; ++k) {
    put(p, static_cast<uint32_t>(2 + 5 * k), 1);
    put(p, 8, 1);
    put(p, static_cast<uint32_t>(40 + k), 1);
    put(p, 0x90, 1);
  }
  put(p, 0x24, 1);  // 3-D differential
  return make_frame("Ba", p);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Rig {
  Rig() : console(full_edition(), Platform{port, terminal, clock, shell, true}, dir.path()) {
    terminal.type("\r\r");
    EXPECT_TRUE(console.start());
    port.feed(std::vector<uint8_t>{0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A});
    console.iterate();
  }
  void line(const std::string& text) {
    terminal.type(text + "\r");
    settle();
  }
  void settle() {
    for (int i = 0; i < 2000 && (!terminal.keys.empty() || !port.incoming.empty() ||
                                 console.state().command_file_active);
         ++i) {
      console.iterate();
    }
    console.iterate();
  }
  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
};

TEST(Receiving, BadDataIsShownUntilTheNextValidFrame) {
  Rig rig;
  std::vector<uint8_t> bad = position_frame(1);
  bad[bad.size() - 3] ^= 0xFF;
  rig.port.feed(bad);
  rig.settle();
  EXPECT_NE(rig.console.screen().row_text(22).find("Bad data received from receiver!"),
            std::string::npos);
  rig.port.feed(position_frame(2));
  rig.settle();
  EXPECT_EQ(rig.console.screen().row_text(22).find("Bad data"), std::string::npos);
  EXPECT_NE(rig.console.screen().row_text(1).find("14:07:02.250"), std::string::npos);
}

TEST(Receiving, AnEphemerisEchoIsDrawnWhateverTheMode) {
  Rig rig;
  ASSERT_EQ(rig.console.display().display_mode, 0);
  std::vector<uint8_t> payload(80 - 7, 0);
  payload[0] = 5;  // SVID
  rig.port.feed(make_frame("Cc", payload));
  rig.settle();
  EXPECT_NE(rig.console.screen().row_text(18).find("* Ephemeris Data *"), std::string::npos)
      << rig.console.screen().text();
  // The ephemeris output itself is drawn only in its own mode.
  rig.terminal.press_function_key(0x3B);
  rig.settle();
  rig.port.feed(make_frame("Bf", payload));
  rig.settle();
  EXPECT_EQ(rig.console.screen().row_text(18).find("* Ephemeris Data *"), std::string::npos);
}

TEST(Receiving, APositionLogHasItsHeaderAndOneRowPerFrame) {
  Rig rig;
  rig.port.feed(position_frame(0));
  rig.settle();
  rig.line("record pos");
  EXPECT_NE(rig.console.screen().row_text(22).find("94111001.pos open for writing."),
            std::string::npos);
  for (int s = 1; s <= 3; ++s) {
    rig.port.feed(position_frame(s));
    rig.settle();
  }
  rig.line("record pos c");
  std::string log = read_file(rig.dir.path() / "94111001.pos");
  size_t lines = 0;
  for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 4u);
  EXPECT_EQ(log.rfind("month,day,year,hour,minutes,seconds,lat(ms),", 0), 0u);
  EXPECT_NE(log.find("\r\n11,10,1994,14,7,3.250000000,171000003,30599997,"), std::string::npos);
}

TEST(Receiving, AWriteErrorOfARecordFileIsShownWithItsName) {
  Rig rig;
  // The disk fills up while the day's first position log is written.
  rx::testing::FileSizeLimit full_disk(64);
  rig.line("record pos a");
  for (int s = 0; s < 3; ++s) {
    rig.port.feed(position_frame(s));
    rig.settle();
  }
  EXPECT_NE(rig.console.screen().row_text(22).find("94111001.pos: File too large"),
            std::string::npos)
      << rig.console.screen().text();
}

// A capture played back fills the position log until the disk is full: the operator
// reads which file stopped and why while the playback goes on, not only at its end.
TEST(Receiving, AWriteErrorDuringAPlaybackIsShownWhenItHappens) {
  Rig rig;
  {
    std::string capture;
    for (int s = 0; s < 40; ++s) {
      const std::vector<uint8_t> f = position_frame(s);
      capture.append(f.begin(), f.end());
    }
    std::ofstream out(rig.dir.path() / "track.bin", std::ios::binary);
    out << capture;
  }
  rig.line("record pos");
  const std::string stopped = "Stopped recording 94111001.pos: File too large";
  testing::FileSizeLimit limit(1200);  // the header and a few rows
  rig.terminal.type("run track.bin\r");
  bool shown_during_playback = false;
  for (int i = 0; i < 500; ++i) {
    rig.console.iterate();
    if (rig.console.screen().row_text(22).find(stopped) != std::string::npos) {
      shown_during_playback = rig.console.state().command_file_active;
      break;
    }
  }
  EXPECT_TRUE(shown_during_playback) << rig.console.screen().text();
  rig.settle();
  EXPECT_FALSE(rig.console.state().command_file_active);
  EXPECT_FALSE(rig.console.recorder().is_recording(rec::pos));
  const std::string log = read_file(rig.dir.path() / "94111001.pos");
  EXPECT_LE(log.size(), 1200u);
  EXPECT_EQ(log.substr(log.size() - 3), ",\r\n") << "the log ends with a whole row";
}

TEST(Receiving, ACapturePlayedBackReproducesThePositionLog) {
  std::string recorded_log;
  std::string capture;
  {
    Rig live;
    live.line("record pos");
    live.line("record bin");
    // Noise between frames is captured too, and dropped by the frame receiver.
    for (int s = 0; s < 5; ++s) {
      live.port.feed(std::string("\x01\x02noise", 7));
      live.port.feed(position_frame(s));
      live.settle();
    }
    live.line("record bin c");
    live.line("record pos c");
    recorded_log = read_file(live.dir.path() / "94111001.pos");
    capture = read_file(live.dir.path() / "94111001.bin");
  }
  ASSERT_FALSE(recorded_log.empty());
  ASSERT_EQ(capture.size(), 5 * (7 + 68u));

  Rig replay;
  {
    std::ofstream out(replay.dir.path() / "94111001.BIN", std::ios::binary);
    out << capture;
  }
  replay.line("record pos");
  replay.line("run 94111001.bin");
  replay.settle();
  EXPECT_FALSE(replay.console.state().command_file_active);
  replay.line("record pos c");
  EXPECT_EQ(read_file(replay.dir.path() / "94111001.pos"), recorded_log);
}

// A capture or a frames file played back says how much it brought: valid frames, bad
// ones, and the receiver time of the first and the last position message.
TEST(Receiving, PlaybacksSayHowMuchTheyPlayed) {
  Rig rig;
  std::string capture;
  for (int second : {5, 6, 9}) {
    const std::vector<uint8_t> f = position_frame(second);
    capture.append(f.begin(), f.end());
  }
  std::vector<uint8_t> bad = make_frame("Ag", {12});
  bad[5] ^= 0x55;  // wrong checksum
  capture.append(bad.begin(), bad.end());
  {
    std::ofstream out(rig.dir.path() / "track.bin", std::ios::binary);
    out << capture;
    std::ofstream none(rig.dir.path() / "empty.bin", std::ios::binary);
  }
  rig.line("run track.bin");
  rig.settle();
  EXPECT_EQ(rig.console.screen().row_text(22).substr(0, 79),
            "Response: Played track.bin: 3 frames, 1 bad, receiver time 14:07:05 to 14:07:09");
  // The capture ended in bad data, but the summary took its line: a live frame after it
  // leaves the summary shown.
  rig.port.feed(position_frame(10));
  rig.settle();
  EXPECT_EQ(rig.console.screen().row_text(22).substr(0, 79),
            "Response: Played track.bin: 3 frames, 1 bad, receiver time 14:07:05 to 14:07:09");
  rig.line("run empty.bin");
  rig.settle();
  EXPECT_EQ(rig.console.screen().row_text(22).substr(0, 61),
            "Response: Played empty.bin: 0 frames, 0 bad, no receiver time");
  // One frame is one frame.
  {
    std::ofstream out(rig.dir.path() / "one.bin", std::ios::binary);
    const std::vector<uint8_t> f = position_frame(7);
    out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  }
  rig.line("run one.bin");
  rig.settle();
  EXPECT_EQ(rig.console.screen().row_text(22).substr(0, 76),
            "Response: Played one.bin: 1 frame, 0 bad, receiver time 14:07:07 to 14:07:07");
}

// While a frames file runs, its lines (and the frames that commands build) go to the
// decoders; when it has ended, commands go to the receiver again.
TEST(Receiving, FramesFileLoopsBackOnlyWhileItRuns) {
  Rig rig;
  {
    std::ofstream out(rig.dir.path() / "frames.all");
    out << "@@Ag0c\nmask 7\n";
  }
  rig.port.sent.clear();
  rig.line("run frames.all");
  rig.settle();
  EXPECT_TRUE(rig.port.sent.empty()) << "the frames file sends nothing";
  EXPECT_EQ(rig.console.model().settings.mask_angle, 7);
  EXPECT_FALSE(rig.console.link().loopback_mode);
  EXPECT_EQ(rig.console.screen().row_text(22).substr(0, 62),
            "Response: Played frames.all: 2 frames, 0 bad, no receiver time");
  rig.line("mask 9");
  EXPECT_EQ(rig.port.sent, make_frame("Ag", {9}));
  EXPECT_EQ(rig.console.model().settings.mask_angle, 7) << "no answer yet";
}

}  // namespace
}  // namespace rx
