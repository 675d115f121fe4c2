// Random input must never crash the console or read past a buffer: every identifier of
// the table with random payloads, noise, and random command lines, in every display
// mode, with every record file open, in both programs. Seeds are fixed, so a failure
// repeats.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/keyword_table.h"
#include "console/console.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

struct Rig {
  explicit Rig(const Edition& edition)
      : console(edition, Platform{port, terminal, clock, shell, true}, dir.path()) {
    terminal.type(edition.channel_prompt() ? "\r8\r" : "\r");
    EXPECT_TRUE(console.start());
    port.feed(std::vector<uint8_t>{0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A});
    console.iterate();
  }
  void line(const std::string& text) {
    terminal.type(text + "\r");
    run();
  }
  void run() {
    for (int i = 0; i < 100000 &&
                    (!terminal.keys.empty() || !port.incoming.empty() ||
                     console.state().command_file_active) &&
                    !console.finished();
         ++i) {
      console.iterate();
    }
  }
  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
};

std::vector<uint8_t> random_frame(std::mt19937& random, int16_t index) {
  const MessageTableEntry& entry = kFullMessageTable[static_cast<size_t>(index)];
  std::vector<uint8_t> buffer(static_cast<size_t>(entry.total_length));
  FrameWriter writer(buffer);
  writer.begin_frame(entry.id[0], entry.id[1]);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < entry.total_length - 7; ++i) {
    // Small values often, so that counts and codes pass their guards too.
    int value = byte(random);
    writer.put_byte(static_cast<uint8_t>(random() % 3 == 0 ? value % 13 : value));
  }
  writer.end_frame();
  return buffer;
}

void feed_random_stream(Rig& rig, std::mt19937& random, int frames) {
  std::uniform_int_distribution<int> index(0, kMessageCount - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int f = 0; f < frames; ++f) {
    std::vector<uint8_t> frame = random_frame(random, static_cast<int16_t>(index(random)));
    switch (random() % 8) {
      case 0:  // noise before the frame
        for (int i = 0; i < 5; ++i) rig.port.incoming.push_back(static_cast<uint8_t>(byte(random)));
        break;
      case 1:  // a damaged byte
        frame[random() % frame.size()] ^= 0x5A;
        break;
      case 2:  // cut short
        frame.resize(frame.size() / 2);
        break;
      default:
        break;
    }
    rig.port.feed(frame);
    rig.run();
  }
}

class RandomInput : public ::testing::TestWithParam<bool> {
 protected:
  const Edition& edition() const { return GetParam() ? six_channel_edition() : full_edition(); }
};

TEST_P(RandomInput, FramesInEveryDisplayModeWithEveryLogOpen) {
  Rig rig(edition());
  for (const char* word : {"pos", "alm", "eph", "rng", "cor", "all", "alt", "dsp", "ext", "ein",
                           "ps8", "rg8", "et8"}) {
    rig.line(std::string("record ") + word);
  }
  std::mt19937 random(12345);
  const int scans[] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42,
                       0x43, 0x54, 0x5E, 0x5F, 0x60, 0x61, 0x62};
  for (int scan : scans) {
    rig.terminal.press_function_key(scan);
    rig.run();
    feed_random_stream(rig, random, 400);
  }
  rig.line("record bin");
  feed_random_stream(rig, random, 100);
  EXPECT_FALSE(rig.console.finished());
  // Most frames were taken whole; the damaged ones were reported.
  EXPECT_GT(rig.console.link().frames_ok, 1000u);
  EXPECT_GT(rig.console.link().frames_bad, 100u);
}

TEST_P(RandomInput, RandomCommandLines) {
  Rig rig(edition());
  std::mt19937 random(777);
  const char* arguments[] = {"0", "1",    "-1",   "255", "65536", "x", "a", "e",  "-0",
                             "8", "12.5", "1e30", "",    "@@",    "?", "c", "99", "-33"};
  for (int i = 0; i < 5000; ++i) {
    std::string line = kFullKeywordTable[random() % kKeywordCount].keyword;
    if (line == "quit" || line == "dos" || line == "run" || line == "pause") continue;
    const int count = static_cast<int>(random() % 10);
    for (int a = 0; a < count; ++a) {
      line += ' ';
      line += arguments[random() % std::size(arguments)];
    }
    rig.line(line);
    // Whatever a prompt left waiting is answered by the next line.
  }
  rig.line("@@Zz" + std::string(600, 'f'));
  rig.line(std::string(400, 'w'));
  rig.line(std::string(200, ' ') + "pos");
  EXPECT_FALSE(rig.console.finished());
  EXPECT_GT(rig.port.sent.size(), 1000u);
}

TEST_P(RandomInput, ReplayedLogsOfRandomFrames) {
  Rig rig(edition());
  rig.line("record all");
  std::mt19937 random(4242);
  feed_random_stream(rig, random, 300);
  rig.line("record all c");
  // The all-frames log goes back through the decoders as a command file.
  const std::string name = rig.console.recorder().words().at(rec::all).file_name;
  EXPECT_TRUE(name.empty());
  const uint64_t frames_before = rig.console.link().frames_ok;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(rig.dir.path(), error)) {
    if (entry.path().extension() == ".all") {
      rig.line("run " + entry.path().filename().string());
      rig.run();
    }
  }
  EXPECT_FALSE(rig.console.state().command_file_active);
  // The logged frames were decoded a second time.
  EXPECT_GT(rig.console.link().frames_ok, frames_before + 100);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, RandomInput, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "SixChannel" : "Full";
                         });

}  // namespace
}  // namespace rx
