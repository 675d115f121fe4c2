// The console against the receiver simulator (rxsim in its own pseudo-terminal): a live
// link without a scan, requests answered, a position log recorded, the scan bringing an
// NMEA receiver into the binary protocol, and corrupted frames reported.
#include <cstdlib>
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

// Function keys of xterm that the shared key list leaves out.
constexpr std::string_view kF4 = "\033OS";
constexpr std::string_view kF5 = "\033[15~";
constexpr std::string_view kF9 = "\033[20~";
constexpr std::string_view kCtrlF1 = "\033[1;5P";
constexpr std::string_view kCtrlF3 = "\033[1;5R";

// True when the right pane (what follows the left pane's border line) of a row 1..17
// holds the text.
bool right_pane_has(const ConsoleSession& s, std::string_view text) {
  for (int row = 1; row <= 17; ++row) {
    const std::string line = s.row(row);
    const size_t border = line.find("\u2551");
    if (border != std::string::npos && line.find(text, border) != std::string::npos) return true;
  }
  return false;
}

// The value after a label in the right pane, or -1.
double right_pane_value(const ConsoleSession& s, std::string_view label) {
  for (int row = 1; row <= 17; ++row) {
    const std::string line = s.row(row);
    const size_t border = line.find("\u2551");
    if (border == std::string::npos) continue;
    const size_t at = line.find(label, border);
    if (at != std::string::npos) return std::atof(line.c_str() + at + label.size());
  }
  return -1;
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
      {"", kF4, "* Almanac Data *", "Subframe"},
      {"", kF5, "* Ephemeris Data *", "SVID"},
      {"corout 1\r", kF7, "* Pseudorange Corr Data *", "GPS Time Reference"},
      {"", kF8, "* Self Test Data *", "PASS"},
      {"ext 1\r", kShiftF1, "* Extension Data", "GDOP"},
      {"", kCtrlF1, "* Beacon Status", "Bit Rate"},
  };
  for (const auto& page : pages) {
    if (!page.setup.empty()) s.type(page.setup);
    s.run_for(300ms);
    s.press(page.key);
    EXPECT_TRUE(s.wait_for_text(18, page.title, 5s)) << page.title;
    EXPECT_TRUE(s.wait_for_screen([&] { return right_pane_has(s, page.content); }, 5s))
        << page.title;
  }
}

// The alert planning page after `alert`, the navigation page after waypoint, leg and
// navigation commands, and the position page's clock after `time`.
TEST(E2eSimulator, AlertNavigationAndClockFollowTheCommands) {
  Simulator sim({"--channels", "6"});
  ASSERT_FALSE(sim.device().empty());
  ConsoleSession s(against(sim));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 15s));

  // F9 shows the (empty) visibility view; the answer to `alert` fills it.
  s.press(kF9);
  ASSERT_TRUE(s.wait_for_text(18, "* Alert Planning Data *", 5s));
  s.type("alert 3 15 2024 10 20 1 0 47 30 0 8 30 0 400 10\r");
  // Every row looked at is waited for: the terminal may still be drawing the rows below.
  ASSERT_TRUE(s.wait_for_screen(
      [&] {
        return right_pane_has(s, "Date = 3/15/2024  Time = 10:20") &&
               right_pane_value(s, "Number of sats visible: ") > 3;
      },
      5s))
      << s.dump();
  s.press(kF9);
  EXPECT_TRUE(s.wait_for_screen(
      [&] {
        return right_pane_has(s, "SATELLITE SELECTION") && right_pane_has(s, "PDOP") &&
               right_pane_has(s, "      Ch1 Ch2 Ch3 Ch4 Ch5 Ch6");
      },
      5s))
      << s.dump();

  // A waypoint, a leg to it from here and the full navigation data each second.
  s.type("wp home 47 30 10 8 30 5 420 m 47 0 0\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: waypoint =     5 home", 5s)) << s.dump();
  s.type("leg home\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow + 1, "end waypoint   =     5 home", 5s)) << s.dump();
  s.type("fullnav 1\r");
  s.press(kCtrlF3);
  ASSERT_TRUE(s.wait_for_text(18, "* Navigation Data *", 5s));
  ASSERT_TRUE(s.wait_for_screen(
      [&] {
        return right_pane_has(s, "RNG = ") && right_pane_has(s, "SOG = ") &&
               right_pane_has(s, "TTG = ");
      },
      5s))
      << s.dump();
  const double range_m = right_pane_value(s, "RNG = ");
  EXPECT_GT(range_m, 100.0) << s.dump();  // home lies 300 m from the track centre
  EXPECT_LT(range_m, 600.0) << s.dump();
  EXPECT_NEAR(right_pane_value(s, "SOG = "), 1.0, 0.01) << s.dump();

  // The receiver's clock takes the time set.
  s.type("time 7 15 0\r");
  EXPECT_TRUE(s.wait_for_screen([&] { return shown_time(s).starts_with(" 7:15:0"); }, 5s))
      << s.dump();
}

// In its link-unit mode the simulator reports with Rw every second and answers the
// link unit's commands.
TEST(E2eSimulator, LinkUnitPagesAndLines) {
  Simulator sim({"--link-unit"});
  ASSERT_FALSE(sim.device().empty());
  ConsoleSession s(against(sim));
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen(
      [&] { return position_page_shown(s) && s.row(6).find("STATUS WORD") != std::string::npos; },
      15s))
      << s.dump();

  s.type("setid\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: KORVAN I.D. = 1", 5s)) << s.dump();
  s.type("ver\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: KORVAN Software Version 2.14", 5s));
  s.type("pop\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow + 1, "   Format:  P/S Short       No Output", 5s))
      << s.dump();

  // With the reports stopped, the short report stays in UTM.
  s.type("pos6 0\r");
  s.type("scs u\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Coordinate System = UTM", 5s));
  s.type("spos\r");
  ASSERT_TRUE(s.wait_for_text(18, "* Short Position Channel Status *", 5s)) << s.dump();
  EXPECT_TRUE(s.row(1).starts_with("NORTHING (m)   526")) << s.dump();  // 5261 km
  EXPECT_TRUE(s.row(4).starts_with("ZONE                   32")) << s.dump();

  s.press(kF8);
  EXPECT_TRUE(s.wait_for_screen([&] { return right_pane_has(s, "KTRB TEST"); }, 5s)) << s.dump();
  EXPECT_FALSE(s.ever_shown(kResponseRow, "Bad data"));
}

// The sky plot and the track in both programs: Ctrl+F6 asks for the visible list and
// plots it, Ctrl+F7 shows the fixes gathered so far and goes on adding the new ones.
TEST(E2eSimulator, SkyPlotAndTrackInBothPrograms) {
  constexpr std::string_view kCtrlF6 = "\033[17;5~";
  constexpr std::string_view kCtrlF7 = "\033[18;5~";
  for (const char* program : {"rxconsole", "rxconsole6"}) {
    SCOPED_TRACE(program);
    Simulator sim({"--channels", "6"});
    ASSERT_FALSE(sim.device().empty());
    SessionOptions options = against(sim);
    options.program = program;
    ConsoleSession s(options);
    ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
    ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 15s));

    s.press(kCtrlF6);
    EXPECT_TRUE(s.wait_for_text(18, "* Sky Plot", 5s)) << s.dump();
    EXPECT_TRUE(s.wait_for_screen(
        [&] {
          const std::string last = s.row(17);
          return last.find(" below horizon") != std::string::npos &&
                 last.find(" in view") != std::string::npos &&
                 last.find(" 0 in view") == std::string::npos &&
                 s.row(1).find("Live list", 40) != std::string::npos &&
                 s.row(1).find(" at ", 40) != std::string::npos &&
                 s.row(1).find("N", 41) != std::string::npos;
        },
        5s))
        << s.dump();

    s.press(kCtrlF7);
    EXPECT_TRUE(s.wait_for_text(18, "* Track", 5s)) << s.dump();
    std::string count;
    EXPECT_TRUE(s.wait_for_screen(
        [&] {
          const std::string text = s.row(16);
          const size_t at = text.find(" fixes");
          if (at == std::string::npos || text.find(" m E ") == std::string::npos) return false;
          count = text.substr(text.rfind(' ', at - 1) + 1, at - text.rfind(' ', at - 1) - 1);
          return true;
        },
        5s))
        << s.dump();
    EXPECT_TRUE(s.wait_for_screen(
        [&] { return s.row(16).find(" " + count + " fixes") == std::string::npos; }, 5s))
        << "every new fix redraws the track: " << s.dump();
    EXPECT_NE(s.row(17).find(" per column  CEP50 "), std::string::npos) << s.dump();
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
