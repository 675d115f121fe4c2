// A capture played back a block of frames at a time, with the pages drawn over later in
// the block left out, ends with the screen and the logs that drawing every page for every
// frame gives: for every message of the table, in every display mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "pages/sky_plot_page.h"
#include "pages/track_page.h"
#include "sim/messages.h"
#include "sim/navigation.h"
#include "sim/settings.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

const char* const kRecordWords[] = {"pos", "alm", "eph", "rng", "cor", "all", "alt",
                                    "dsp", "ext", "ein", "ps8", "rg8", "et8"};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seconds of the simulated receiver's data messages.
void append_simulated_seconds(std::string& capture, double start, int seconds, int channel_count) {
  sim::SettingsInForce settings = sim::default_settings();
  sim::ChannelTable channels{};
  std::vector<uint8_t> frame(kReceiveBufferSize);
  auto add = [&](uint16_t n) { capture.append(frame.begin(), frame.begin() + n); };
  for (int s = 0; s < seconds; ++s) {
    const sim::Epoch epoch = sim::compute_epoch(settings, channels, channel_count, start + s);
    add(sim::build_position(epoch, channel_count, frame));
    add(sim::build_range(epoch, channel_count, frame));
    add(sim::build_extended(epoch, channel_count, frame));
    add(sim::build_dop_table(epoch, channel_count, frame));
    add(sim::build_visibility(epoch, frame));
    add(sim::build_corrections(epoch, 0, frame));
    add(sim::build_corrections(epoch, 1, frame));
  }
}

// Every message of the table several times with payloads of random bytes, in a random
// order, some twice in a row, with noise and a corrupted frame between them.
std::string capture_of_every_message(uint32_t seed, int channel_count) {
  std::mt19937 random(seed);
  std::vector<int16_t> order;
  for (int round = 0; round < 6; ++round) {
    for (int16_t i = 0; i < kMessageCount; ++i) order.push_back(i);
  }
  std::shuffle(order.begin(), order.end(), random);
  std::string capture;
  std::vector<uint8_t> buffer(kReceiveBufferSize);
  for (size_t k = 0; k < order.size(); ++k) {
    const MessageTableEntry& entry = kFullMessageTable[static_cast<size_t>(order[k])];
    const int copies = random() % 5 == 0 ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
      FrameWriter writer(buffer);
      writer.begin_frame(entry.id[0], entry.id[1]);
      for (int b = 0; b < entry.total_length - 7; ++b) {
        writer.put_byte(static_cast<uint8_t>(random()));
      }
      const uint16_t n = writer.end_frame();
      if (k % 97 == 5) buffer[n - 3] ^= 0x5A;  // a bad checksum
      capture.append(buffer.begin(), buffer.begin() + n);
    }
    if (k % 61 == 7) capture += "noise";
  }
  // Runs of one message with values of any width, each drawn over by the next.
  for (int16_t index : {msg::Ba, msg::Bg, msg::Bk, msg::Ea, msg::Eg, msg::Ek}) {
    const MessageTableEntry& entry = kFullMessageTable[static_cast<size_t>(index)];
    for (int run = 0; run < 12; ++run) {
      FrameWriter writer(buffer);
      writer.begin_frame(entry.id[0], entry.id[1]);
      for (int b = 0; b < entry.total_length - 7; ++b) {
        writer.put_byte(static_cast<uint8_t>(random()));
      }
      const uint16_t n = writer.end_frame();
      capture.append(buffer.begin(), buffer.begin() + n);
    }
  }
  std::string whole;
  append_simulated_seconds(whole, 784470615.0, 20, channel_count);
  whole += capture;
  append_simulated_seconds(whole, 784470635.0, 20, channel_count);
  // The end of a capture is taken frame by frame; noise there leaves the frames before
  // it to the blocks.
  whole += std::string(2 * kReceiveBufferSize, 'x');
  return whole;
}

// The rows of two screen texts that differ, one above the other.
std::string differing_rows(const std::string& a, const std::string& b) {
  std::string out;
  for (size_t row = 0, at = 0; at < a.size() && at < b.size(); ++row) {
    const size_t end_a = a.find('\n', at);
    const size_t end_b = b.find('\n', at);
    const std::string line_a = a.substr(at, end_a - at);
    const std::string line_b = b.substr(at, end_b - at);
    if (line_a != line_b) out += std::to_string(row + 1) + ": " + line_a + "\n   " + line_b + "\n";
    if (end_a == std::string::npos || end_a != end_b) break;
    at = end_a + 1;
  }
  return out;
}

enum class Source { playback, line };

struct Playback {
  Playback(bool every_frame, const std::string& answers, int16_t mode, const std::string& capture,
           Source source = Source::playback)
      : console(full_edition(), Platform{port, terminal, clock, shell, true}, dir.path()) {
    console.draw_every_frame(every_frame);
    terminal.type(answers);
    EXPECT_TRUE(console.start());
    port.feed(std::vector<uint8_t>{0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A});
    console.iterate();
    console.display().display_mode = mode;
    for (const char* word : kRecordWords) line(std::string("record ") + word);
    {
      std::ofstream out(dir.path() / "capture.bin", std::ios::binary);
      out << capture;
    }
    if (source == Source::playback) {
      terminal.type("run capture.bin\r");
    } else {
      port.feed(capture);
    }
    for (int i = 0; i < 100000 && (!terminal.keys.empty() || !port.incoming.empty() ||
                                   console.frames_pending() || console.state().command_file_active);
         ++i) {
      console.iterate();
    }
    EXPECT_FALSE(console.state().command_file_active);
    frames = console.link().frames_ok;
    screen = console.screen().cells();
    text = console.screen().text();
    for (const char* word : kRecordWords) line(std::string("record ") + word + " c");
    for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
      if (file.path().extension() != ".bin")
        logs.push_back({file.path().filename(), read_file(file)});
    }
    std::sort(logs.begin(), logs.end());
  }
  void line(const std::string& typed) {
    terminal.type(typed + "\r");
    for (int i = 0; i < 100 && !terminal.keys.empty(); ++i) console.iterate();
  }

  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
  CellGrid screen{};
  std::string text;
  uint64_t frames = 0;
  std::vector<std::pair<std::string, std::string>> logs;
};

// One case: a capture's seed, the console's start-up answers, the display mode. Each is a
// test of its own, so that no one test holds the whole table's work.
struct DrawingCase {
  uint32_t seed;
  const char* answers;
  int16_t mode;
};

std::string case_name(const ::testing::TestParamInfo<DrawingCase>& info) {
  return "Seed" + std::to_string(info.param.seed) +
         (info.param.answers[1] == '8' ? "Eight" : "Six") + "ChannelsMode" +
         std::to_string(info.param.mode);
}

// The capture of a case, made once for every mode of it.
const std::string& capture_for(uint32_t seed, int channel_count) {
  static std::vector<std::pair<std::pair<uint32_t, int>, std::string>> made;
  for (const auto& [key, capture] : made) {
    if (key == std::make_pair(seed, channel_count)) return capture;
  }
  made.push_back({{seed, channel_count}, capture_of_every_message(seed, channel_count)});
  return made.back().second;
}

std::vector<DrawingCase> cases(std::initializer_list<uint32_t> seeds,
                               const std::vector<int16_t>& modes) {
  std::vector<DrawingCase> out;
  for (uint32_t seed : seeds) {
    for (const char* answers : {"\r\r", "\r8\r"}) {
      for (int16_t mode : modes) out.push_back({seed, answers, mode});
    }
  }
  return out;
}

std::vector<int16_t> every_mode() {
  std::vector<int16_t> modes;
  for (int16_t mode = 0; mode <= std::max(mode::sky_plot, mode::track); ++mode)
    modes.push_back(mode);
  return modes;
}

class PlaybackDrawing : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(PlaybackDrawing, TheScreenAndTheLogsAreThoseOfDrawingEveryFrame) {
  const DrawingCase& c = GetParam();
  const std::string& capture = capture_for(c.seed, c.answers[1] == '8' ? 8 : 6);
  const Playback every(true, c.answers, c.mode, capture);
  const Playback blocks(false, c.answers, c.mode, capture);
  EXPECT_TRUE(every.screen == blocks.screen) << differing_rows(every.text, blocks.text);
  EXPECT_EQ(every.logs.size(), blocks.logs.size());
  ASSERT_EQ(every.logs.size(), blocks.logs.size());
  for (size_t i = 0; i < every.logs.size(); ++i) {
    EXPECT_EQ(every.logs[i].first, blocks.logs[i].first);
    EXPECT_TRUE(every.logs[i].second == blocks.logs[i].second) << every.logs[i].first;
  }
  EXPECT_GT(every.logs.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, PlaybackDrawing,
                         ::testing::ValuesIn(cases({15u, 16u}, every_mode())), case_name);

// The same for a flood of frames that the line already holds.
class PlaybackDrawingFlood : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(PlaybackDrawingFlood, AFloodOnTheLineEndsAsDrawingEveryFrame) {
  const DrawingCase& c = GetParam();
  const std::string& capture = capture_for(c.seed, c.answers[1] == '8' ? 8 : 6);
  const Playback every(true, c.answers, c.mode, capture, Source::line);
  const Playback blocks(false, c.answers, c.mode, capture, Source::line);
  EXPECT_EQ(every.frames, blocks.frames);
  EXPECT_TRUE(every.screen == blocks.screen) << differing_rows(every.text, blocks.text);
  ASSERT_EQ(every.logs.size(), blocks.logs.size());
  for (size_t i = 0; i < every.logs.size(); ++i) {
    EXPECT_TRUE(every.logs[i].second == blocks.logs[i].second) << every.logs[i].first;
  }
}

INSTANTIATE_TEST_SUITE_P(SomeModes, PlaybackDrawingFlood,
                         ::testing::ValuesIn(cases({17u}, {int16_t{0}, int16_t{5}, int16_t{9},
                                                           mode::sky_plot, mode::track})),
                         case_name);

}  // namespace
}  // namespace rx
