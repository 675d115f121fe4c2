// The console against the receiver simulator (rxsim in its own pseudo-terminal): a live
// link without a scan, requests answered, a position log recorded, the scan bringing an
// NMEA receiver into the binary protocol, and corrupted frames reported.
#include <sstream>

#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

SessionOptions against(const Simulator& sim) {
  SessionOptions options;
  options.com1_device = sim.device();
  return options;
}

std::string shown_time(const ConsoleSession& s) {
  return s.row(1).substr(8, 12);
}

bool position_page_shown(const ConsoleSession& s) {
  return s.row(18).find("* Position Channel Status *") != std::string::npos &&
         s.row(1).starts_with("TIME");
}

TEST(E2eSimulator, LinkComesUpAndThePositionPageUpdates) {
  Simulator sim({"--channels", "6"});
  ASSERT_FALSE(sim.device().empty());
  ConsoleSession s(against(sim));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 15s));
  std::string first = shown_time(s);
  EXPECT_TRUE(s.wait_for_screen([&] { return shown_time(s) != first; }, 2500ms))
      << "the position page is redrawn every second";
  EXPECT_FALSE(s.ever_shown(kResponseRow, std::string(kProgress) + "  7%"))
      << "a receiver that answers needs no scan";
  EXPECT_FALSE(s.ever_shown(kResponseRow, "Bad data"));

  // A query is answered with the value in force.
  s.type("mask\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = ", 3s));
}

// Each function key shows its page with what the simulator answers, the keys whose scan
// codes are capital letters (F7, F8, Shift+F1) included.
TEST(E2eSimulator, FunctionKeysShowTheirPages) {
  Simulator sim({"--channels", "6"});
  ASSERT_FALSE(sim.device().empty());
  ConsoleSession s(against(sim));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 15s));
  const struct {
    std::string_view setup;
    std::string_view key;
    const char* title;
    const char* content;  // a text of the page, in the right pane
  } pages[] = {
      {"vis 1\r", kF1, "* Visible Sats Status", "SVID"},
      {"dop 1\r", kF2, "* DOP Table Status", "DOP type: "},
      {"alm 1\r", kF3, "* Almanac Status *", "Valid almanac"},
      {"rng 1\r", kF6, "* Satellite Range Data *", "GPS LOCAL TIME"},
      {"corout 1\r", kF7, "* Pseudorange Corr Data *", "GPS Time Reference"},
      {"", kF8, "* Self Test Data *", "PASS"},
      {"ext 1\r", kShiftF1, "* Extension Data", "GDOP"},
  };
  for (const auto& page : pages) {
    if (!page.setup.empty()) s.type(page.setup);
    s.run_for(300ms);
    s.press(page.key);
    EXPECT_TRUE(s.wait_for_text(18, page.title, 5s)) << page.title;
    EXPECT_TRUE(s.wait_for_screen(
        [&] {
          for (int row = 1; row <= 17; ++row) {
            // The right pane: what follows the left pane's border line.
            const std::string text = s.row(row);
            const size_t border = text.find("\u2551");
            if (border != std::string::npos &&
                text.find(page.content, border) != std::string::npos) {
              return true;
            }
          }
          return false;
        },
        5s))
        << page.title;
  }
}

TEST(E2eSimulator, RecordedPositionLogHasHeaderAndRows) {
  Simulator sim({"--channels", "6"});
  ASSERT_FALSE(sim.device().empty());
  ConsoleSession s(against(sim));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 15s));

  s.type("record pos\r");
  const std::string name = wait_for_opened_record_file(s, "pos", 3s);
  ASSERT_FALSE(name.empty());
  s.run_for(3500ms);
  s.type("record pos c\r");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, std::string("Response: Closed ") + name, 3s));

  std::optional<std::string> log = s.read_work_file(name);
  ASSERT_TRUE(log.has_value()) << name;
  std::string header =
      "month,day,year,hour,minutes,seconds,lat(ms),long(ms),height,height_msl,north,east,"
      "vertical,velocity,heading,dop_type,dop,no_vis_sat,no_tracked,rcvr_status,";
  for (int k = 1; k <= 6; ++k) {
    header += "svid_" + std::to_string(k) + ",ch_mode_" + std::to_string(k) + ",sig_str_" +
              std::to_string(k) + ",ch_stat_" + std::to_string(k) + (k < 6 ? "," : "\r\n");
  }
  ASSERT_TRUE(log->starts_with(header)) << *log;
  std::istringstream lines(log->substr(header.size()));
  std::string line;
  int rows = 0;
  while (std::getline(lines, line)) {
    ++rows;
    EXPECT_TRUE(line.ends_with(",\r")) << "row " << rows << ": " << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 20 + 4 * 6) << line;
  }
  EXPECT_GE(rows, 2) << "one row per position message, every second";
}

TEST(E2eSimulator, CorruptedFramesAreReportedAndTheLinkGoesOn) {
  Simulator sim({"--channels", "6", "--corrupt", "2"});
  ASSERT_FALSE(sim.device().empty());
  ConsoleSession s(against(sim));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 45s));
  EXPECT_TRUE(s.wait_for_screen([&] { return s.ever_shown(kResponseRow, kBadData); }, 5s));
  std::string first = shown_time(s);
  EXPECT_TRUE(s.wait_for_screen([&] { return shown_time(s) != first; }, 4s))
      << "the good frames are still shown";
}

TEST(E2eSlowSimulator, ScanSwitchesAnNmeaReceiverToBinary) {
  Simulator sim({"--channels", "6", "--nmea"});
  ASSERT_FALSE(sim.device().empty());
  ConsoleSession s(against(sim));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 45s));
  EXPECT_TRUE(s.ever_shown(kResponseRow, std::string(kProgress) + " 84%"))
      << "only the scan reaches a receiver in NMEA output";
}

}  // namespace
}  // namespace rx::e2e
