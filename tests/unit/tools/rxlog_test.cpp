// The capture tool against the console: the same capture played by both gives the same
// logs, byte for byte, for every word that messages write; the console's own all-frames
// log replays to the same logs again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "console/console.h"
#include "session/default_data.h"
#include "support/capture_fixture.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "tools/rxlog.h"

namespace rx {
namespace {

using rx::testing::FakeClock;
using rx::testing::FakeShell;
using rx::testing::FakeTerminal;
using rx::testing::ScriptedSerialPort;
using rx::testing::TempDir;

// Every word that messages write, in the full program and in the six-channel one.
const std::vector<std::string> kMessageWords = {"pos", "ps8", "rng", "rg8", "ext", "et8", "cor",
                                                "alt", "ein", "alm", "eph", "dsp", "all"};
// (rxconsole6 has no extended-data log.)
const std::vector<std::string> kSixChannelWords = {"pos", "rng", "cor", "alt", "ein",
                                                   "alm", "eph", "dsp", "all"};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A console whose capture plays with every message word recording.
struct ConsolePlayback {
  ConsolePlayback(const Edition& edition, char channels, const std::vector<std::string>& logs)
      : words(logs), console(edition, Platform{port, terminal, clock, shell, true}, dir.path()) {
    // The operator's reference point, which the position log's offsets are measured from.
    ReferencePoint reference;
    reference.ref_latitude = 47.5 * std::numbers::pi / 180;
    reference.ref_longitude = 8.5 * std::numbers::pi / 180;
    reference.ref_height = 400;
    EXPECT_TRUE(write_default_data_file(dir.path() / kDefaultDataFile, reference));
    // The port, and the channel count where the program asks for it.
    terminal.type(edition.channel_prompt() ? std::string("\r") + channels + "\r" : "\r");
    EXPECT_TRUE(console.start());
  }
  void line(const std::string& text) {
    terminal.type(text + "\r");
    for (int i = 0; i < 200000 && (!terminal.keys.empty() || console.state().command_file_active);
         ++i) {
      console.iterate();
    }
    console.iterate();
  }
  // The logs the console writes while it plays `capture` (a name in its directory).
  void play(const std::string& capture) {
    for (const std::string& word : words) line("record " + word);
    line("run " + capture);
    EXPECT_FALSE(console.state().command_file_active);
    for (const std::string& word : words) line("record " + word + " c");
  }
  std::filesystem::path log(const std::string& word) const {
    return dir.path() / ("94111001." + word);
  }
  std::vector<std::string> words;
  TempDir dir;
  ScriptedSerialPort port;
  FakeTerminal terminal;
  FakeClock clock;
  FakeShell shell;
  Console console;
};

int run_rxlog(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "rxlog");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  return rxlog_main(static_cast<int>(arguments.size()), argv.data());
}

std::string word_list(const std::vector<std::string>& words) {
  std::string list;
  for (const std::string& word : words) list += (list.empty() ? "" : ",") + word;
  return list;
}

// The program and its channel count: rxlog's --edition and --channels.
struct Program {
  const Edition& (*edition)();
  const char* edition_option;
  char channels;
  const std::vector<std::string>* words;
};

class SameLogsAsTheConsole : public ::testing::TestWithParam<Program> {};

TEST_P(SameLogsAsTheConsole, ForEveryMessageWordFromACaptureAndFromTheConsolesAllLog) {
  const Program program = GetParam();
  const char channels = program.channels;
  const std::vector<std::string>& words = *program.words;
  ConsolePlayback console(program.edition(), channels, words);
  write_file(console.dir.path() / "field.bin",
             rx::testing::every_log_capture(30, program.edition().eight_channel()));
  console.play("field.bin");

  TempDir out;
  const std::string reference = console.dir.file(kDefaultDataFile);
  ASSERT_EQ(run_rxlog({"--quiet", "--edition", program.edition_option, "--channels",
                       std::string(1, channels), "--record", word_list(words), "--reference",
                       reference, "--out", out.file("from_bin"), console.dir.file("field.bin")}),
            0);
  // The console's all-frames log, played again, gives the same logs once more.
  const std::filesystem::path all_copy = out.path() / "replayed.ALL";
  std::filesystem::copy_file(console.log("all"), all_copy);
  ASSERT_EQ(run_rxlog({"-q", "--edition", program.edition_option, "-c", std::string(1, channels),
                       "-r", word_list(words), "--reference", reference, "-o", out.file("from_all"),
                       all_copy.string()}),
            0);

  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    const std::string expected = read_file(console.log(word));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(read_file(out.path() / "from_bin" / ("field." + word)), expected);
    // The all-frames log holds every message but Bz, so its replay has no Bz lines.
    EXPECT_EQ(read_file(out.path() / "from_all" / ("replayed." + word)),
              word == "dsp" ? std::string() : expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, SameLogsAsTheConsole,
                         ::testing::Values(Program{full_edition, "rxconsole", '6', &kMessageWords},
                                           Program{full_edition, "rxconsole", '8', &kMessageWords},
                                           Program{six_channel_edition, "rxconsole6", '6',
                                                   &kSixChannelWords}),
                         [](const ::testing::TestParamInfo<Program>& program) {
                           return std::string(program.param.edition_option) + "_" +
                                  program.param.channels;
                         });

}  // namespace
}  // namespace rx
