// The capture tool as a user runs it: the GPX read back by gpsbabel, the JSON Lines
// parsed line by line, the errors, the summary and the progress bar.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "model/model.h"
#include "support/capture_fixture.h"
#include "support/file_size_limit.h"
#include "support/svg_render.h"
#include "support/temp_dir.h"
#include "unit/decode/fixtures.h"

extern char** environ;

namespace rx {
namespace {

namespace fs = std::filesystem;
using rx::testing::TempDir;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Runs a program with standard output and error in files; `input` feeds standard input.
Outcome run(const fs::path& dir, std::vector<std::string> arguments, const fs::path& input = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = (dir / ".stdout").string(), err = (dir / ".stderr").string();
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string in = input.empty() ? std::string("/dev/null") : input.string();
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  Outcome result;
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

const std::string kRxlog = std::string(RX_BIN_DIR) + "/rxlog";

// The valid position messages of a capture, decoded as the console would: the position
// records of Ba and Ea, and the link unit's state after each Rn.
struct Decoded {
  int16_t index = 0;
  PositionStatus position;
  LinkUnitState unit;
};
std::vector<Decoded> positions_of(const std::vector<uint8_t>& capture) {
  std::vector<Decoded> result;
  Model model;
  const MessageTable table;
  for (size_t i = 0; i + 4 <= capture.size();) {
    if (capture[i] != '@' || capture[i + 1] != '@') {
      ++i;
      continue;
    }
    const int16_t index = table.lookup(capture[i + 2], capture[i + 3]);
    const size_t length = static_cast<size_t>(MessageTable::total_length(index));
    if (index == kNoMessage || i + length > capture.size()) {
      ++i;
      continue;
    }
    const std::span<const uint8_t> frame(capture.data() + i, length);
    if (frame_checksum(frame) == frame[length - 3]) {
      decode_message(index, frame, model, {});
      if (index == msg::Ba || index == msg::Ea || index == msg::Rn) {
        result.push_back(Decoded{index, model.position, model.link_unit});
      }
      i += length;
    } else {
      ++i;
    }
  }
  return result;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// The text between <tag> and </tag> in `text`, or empty.
std::string element(const std::string& text, const std::string& tag) {
  const size_t start = text.find("<" + tag + ">");
  if (start == std::string::npos) return {};
  const size_t from = start + tag.size() + 2;
  return text.substr(from, text.find("</" + tag + ">", from) - from);
}

std::string attribute(const std::string& text, const std::string& name) {
  const size_t start = text.find(name + "=\"");
  if (start == std::string::npos) return {};
  const size_t from = start + name.size() + 2;
  return text.substr(from, text.find('"', from) - from);
}

TEST(Rxlog, GpsbabelReadsTheTrackBackWithEveryPositionMessage) {
  TempDir dir;
  const std::vector<uint8_t> capture = rx::testing::every_log_capture(20);
  write_file(dir.path() / "field.bin", capture);
  const Outcome r = run(dir.path(), {kRxlog, "--quiet", "--gpx", "track.gpx", "field.bin"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(dir.path() / "track.gpx").find("xmlns=\"http://www.topografix.com/GPX/1/1\""),
            std::string::npos);

  // gpsbabel reads the track and writes it again as GPX of its own, nine decimals.
  const Outcome babel = run(dir.path(), {"gpsbabel", "-t", "-i", "gpx", "-f", "track.gpx", "-o",
                                         "gpx,gpxver=1.1", "-F", "again.gpx"});
  ASSERT_EQ(babel.status, 0) << babel.err;
  std::vector<std::string> points = split(read_file(dir.path() / "again.gpx"), '\n');
  std::string all;
  for (const std::string& line : points) all += line;
  points.clear();
  for (size_t at = all.find("<trkpt "); at != std::string::npos; at = all.find("<trkpt ", at + 1)) {
    points.push_back(all.substr(at, all.find("</trkpt>", at) - at));
  }

  const std::vector<Decoded> expected = positions_of(capture);
  ASSERT_EQ(points.size(), expected.size());
  constexpr double kDegrees = 180.0 / std::numbers::pi;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(points[i]);
    const std::string& point = points[i];
    const double lat = std::stod(attribute(point, "lat"));
    const double lon = std::stod(attribute(point, "lon"));
    const double ele = std::stod(element(point, "ele"));
    if (expected[i].index == msg::Rn) {
      const LinkUnitState& u = expected[i].unit;
      EXPECT_NEAR(lat, u.event_coord_1 / 3600000.0, 1e-7);
      EXPECT_NEAR(lon, u.event_coord_2 / 3600000.0, 1e-7);
      EXPECT_NEAR(ele, u.event_coord_3 / 100.0, 0.005);
      continue;
    }
    const PositionStatus& p = expected[i].position;
    EXPECT_NEAR(lat, p.latitude * kDegrees, 1e-7);
    EXPECT_NEAR(lon, p.longitude * kDegrees, 1e-7);
    EXPECT_NEAR(ele, p.height_msl, 0.005);
    EXPECT_EQ(std::stoi(element(point, "sat")), p.no_tracked);
    EXPECT_EQ(element(point, "fix"), (p.rcvr_status & kStatus3D) ? "3d" : "2d");
    const std::string dop = element(point, p.dop_type != 0 ? "hdop" : "pdop");
    ASSERT_FALSE(dop.empty());
    EXPECT_NEAR(std::stod(dop), p.dop, 1e-6);
    char time[32];
    std::snprintf(time, sizeof time, "%04u-%02u-%02uT%02u:%02u:%02uZ", unsigned{p.year},
                  unsigned{p.month}, unsigned{p.day}, unsigned{p.hour}, unsigned{p.minutes},
                  static_cast<unsigned>(p.seconds));
    EXPECT_EQ(element(point, "time"), time);
  }
}

// A position message with the given date, time and place; the rest as a receiver sends it.
struct OddPosition {
  uint8_t month, day;
  uint16_t year;
  uint8_t hour, minute, second;
  uint32_t nanoseconds;
  double lat_deg, lon_deg;
  const char* time;  // as the GPX and the JSON give it: "" none
  bool in_gpx = true;
};
void add_position(rx::testing::CaptureBuilder& builder, const OddPosition& p) {
  FrameWriter writer(builder.scratch());
  writer.begin_frame('B', 'a');
  writer.put_byte(p.month);
  writer.put_byte(p.day);
  writer.put_be(p.year, 2);
  writer.put_byte(p.hour);
  writer.put_byte(p.minute);
  writer.put_byte(p.second);
  writer.put_be(p.nanoseconds, 4);
  writer.put_be(static_cast<uint32_t>(static_cast<int32_t>(std::lround(p.lat_deg * 3600000))), 4);
  writer.put_be(static_cast<uint32_t>(static_cast<int32_t>(std::lround(p.lon_deg * 3600000))), 4);
  writer.put_be(45000, 4);
  writer.put_be(40012, 4);
  for (uint32_t v : {125u, 2715u, 21u}) writer.put_be(v, 2);
  for (uint8_t v : {0, 9, 6}) writer.put_byte(v);
  for (int k = 0; k < 6; ++k) {
    for (uint8_t v : {static_cast<uint8_t>(2 + k), uint8_t{8}, uint8_t{40}, uint8_t{0x90}}) {
      writer.put_byte(v);
    }
  }
  writer.put_byte(0x24);
  builder.add(writer.end_frame());
}

// Times whose seconds are 60 and more carry into the minutes, dates that do not exist
// give no time, and points that no GPX may hold are left out and counted: what is left
// is valid GPX 1.1, which gpsbabel reads back unchanged.
TEST(Rxlog, EveryGpxPointIsValidAndTimesPastSecondFiftyNineCarry) {
  const OddPosition positions[] = {
      {11, 10, 1994, 12, 0, 60, 500000000, 47.5, 8.5, "1994-11-10T12:01:00.500Z"},
      {11, 10, 1994, 12, 0, 62, 294967295, 47.5, 8.5, "1994-11-10T12:01:02.294Z"},
      {11, 10, 1994, 12, 0, 75, 0, 47.5, 8.5, "1994-11-10T12:01:15.000Z"},
      {11, 10, 1994, 12, 59, 255, 4294967295, 47.5, 8.5, "1994-11-10T13:03:19.294Z"},
      {12, 31, 1994, 23, 59, 61, 0, 47.5, 8.5, "1995-01-01T00:00:01.000Z"},
      {2, 29, 2025, 10, 0, 0, 0, 47.5, 8.5, ""},  // no such day: a point without a time
      {2, 29, 2024, 10, 0, 0, 0, 90.0, 8.5, "2024-02-29T10:00:00.000Z"},
      {3, 1, 2024, 10, 0, 0, 0, 90.5, 8.5, "2024-03-01T10:00:00.000Z", false},
      {3, 1, 2024, 10, 0, 1, 0, -91.0, 8.5, "2024-03-01T10:00:01.000Z", false},
      {3, 1, 2024, 10, 0, 2, 0, 47.5, 180.0, "2024-03-01T10:00:02.000Z"},
      {3, 1, 2024, 10, 0, 3, 0, 47.5, -180.0, "2024-03-01T10:00:03.000Z"},
      {3, 1, 2024, 10, 0, 4, 0, 47.5, 181.0, "2024-03-01T10:00:04.000Z", false},
  };
  rx::testing::CaptureBuilder builder;
  for (const OddPosition& p : positions) add_position(builder, p);
  // The link unit's event position with 65535 milliseconds.
  {
    FrameWriter writer(builder.scratch());
    writer.begin_frame('R', 'n');
    for (uint32_t v : {3u, 15u}) writer.put_byte(static_cast<uint8_t>(v));
    writer.put_be(2024, 2);
    for (uint32_t v : {10u, 20u, 59u}) writer.put_byte(static_cast<uint8_t>(v));
    writer.put_be(65535, 2);
    writer.put_be(171000000, 4);
    writer.put_be(30600000, 4);
    writer.put_be(40012, 4);
    writer.put_byte(0);
    builder.add(writer.end_frame());
  }
  TempDir dir;
  write_file(dir.path() / "odd.bin", builder.bytes);
  const Outcome r = run(dir.path(), {kRxlog, "--gpx", "odd.gpx", "--json", "odd.jsonl", "odd.bin"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("\n  3 positions left out of the GPX: latitude past 90 or longitude "
                       "past 180 degrees\n"),
            std::string::npos)
      << r.err;
  // The last time is the event's, 65.535 s past 10:20:59 (the summary takes the link
  // unit's times too).
  EXPECT_NE(r.err.find(", 1994-11-10T12:01:00.500Z to 2024-03-15T10:22:04.535Z\n"),
            std::string::npos)
      << r.err;

  const std::string schema = std::string(RX_GOLDEN_DIR) + "/../support/gpx_1_1_subset.xsd";
  const Outcome lint = run(dir.path(), {"xmllint", "--noout", "--schema", schema, "odd.gpx"});
  EXPECT_EQ(lint.status, 0) << lint.err;

  const Outcome babel = run(dir.path(), {"gpsbabel", "-t", "-i", "gpx", "-f", "odd.gpx", "-o",
                                         "gpx,gpxver=1.1", "-F", "again.gpx"});
  ASSERT_EQ(babel.status, 0) << babel.err;
  std::string all;
  for (const std::string& line : split(read_file(dir.path() / "again.gpx"), '\n')) all += line;
  std::vector<std::string> points;
  for (size_t at = all.find("<trkpt "); at != std::string::npos; at = all.find("<trkpt ", at + 1)) {
    points.push_back(all.substr(at, all.find("</trkpt>", at) - at));
  }
  std::vector<std::string> expected_times, json_times;
  for (const OddPosition& p : positions) {
    json_times.push_back(p.time);
    if (p.in_gpx) {
      // gpsbabel writes whole seconds, and the milliseconds only when there are any.
      std::string t = p.time;
      if (t.size() > 4 && t.compare(t.size() - 5, 5, ".000Z") == 0) t = t.substr(0, 19) + "Z";
      expected_times.push_back(t);
    }
  }
  expected_times.push_back("2024-03-15T10:22:04.535Z");
  ASSERT_EQ(points.size(), expected_times.size()) << all;
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(points[i]);
    EXPECT_EQ(element(points[i], "time"), expected_times[i]);
    const double lon = std::stod(attribute(points[i], "lon"));
    EXPECT_GE(lon, -180.0);
    EXPECT_LT(lon, 180.0);
  }
  // The JSON gives the same times, and none where the GPX gives none.
  const std::vector<std::string> lines = split(read_file(dir.path() / "odd.jsonl"), '\n');
  ASSERT_EQ(lines.size(), std::size(positions) + 1);
  for (size_t i = 0; i < std::size(positions); ++i) {
    const nlohmann::json object = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(object.value("time", ""), json_times[i]) << lines[i];
  }
  EXPECT_EQ(nlohmann::json::parse(lines.back())["time"], "2024-03-15T10:22:04.535Z");
}

TEST(Rxlog, JsonLinesHoldOneObjectPerValidFrameInCaptureOrder) {
  TempDir dir;
  const std::vector<uint8_t> capture = rx::testing::every_log_capture(5);
  write_file(dir.path() / "field.bin", capture);
  const Outcome r = run(dir.path(), {kRxlog, "--json", "out.jsonl", "field.bin"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = split(read_file(dir.path() / "out.jsonl"), '\n');
  // 15 valid frames a second, a second Ce every other second, and one that fails.
  EXPECT_EQ(lines.size(), 5u * 15 + 3);
  std::vector<PositionStatus> positions;
  for (const Decoded& d : positions_of(capture)) {
    if (d.index != msg::Rn) positions.push_back(d.position);
  }
  size_t position = 0;
  std::string ids;
  for (const std::string& line : lines) {
    const nlohmann::json object = nlohmann::json::parse(line);  // throws on a bad line
    ASSERT_TRUE(object.is_object());
    ASSERT_TRUE(object.contains("id"));
    // "id" comes first.
    EXPECT_EQ(line.rfind("{\"id\":", 0), 0u) << line;
    const std::string id = object["id"];
    ids += id + " ";
    if (id == "Ba" || id == "Ea") {
      ASSERT_LT(position, positions.size());
      const PositionStatus& p = positions[position++];
      EXPECT_NEAR(object["lat_deg"].get<double>(), p.latitude * 180 / std::numbers::pi, 1e-9);
      EXPECT_NEAR(object["lon_deg"].get<double>(), p.longitude * 180 / std::numbers::pi, 1e-9);
      EXPECT_DOUBLE_EQ(object["height_msl_m"].get<double>(), p.height_msl);
      EXPECT_DOUBLE_EQ(object["velocity_m_s"].get<double>(), p.velocity);
      EXPECT_EQ(object["channels"].size(), id == "Ba" ? 6u : 8u);
      EXPECT_EQ(object["time"].get<std::string>().substr(0, 11), "1994-11-10T");
    }
  }
  EXPECT_EQ(position, positions.size());
  EXPECT_EQ(ids.substr(0, 18), "Ba Ea Bb Bg Eg Bk ");
  // Without a file the lines go to standard output, the summary to standard error.
  const Outcome to_stdout = run(dir.path(), {kRxlog, "--json", "field.bin"});
  ASSERT_EQ(to_stdout.status, 0);
  EXPECT_EQ(to_stdout.out, read_file(dir.path() / "out.jsonl"));
  EXPECT_NE(to_stdout.err.find("field.bin: 78 frames, 5 bad data"), std::string::npos)
      << to_stdout.err;
}

TEST(Rxlog, StandardInputWithAFormatWritesStdinLogs) {
  TempDir dir;
  write_file(dir.path() / "capture.raw", rx::testing::day_capture(3));
  const Outcome r = run(dir.path(), {kRxlog, "-q", "--format", "bin", "-r", "pos", "-"},
                        dir.path() / "capture.raw");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = read_file(dir.path() / "stdin.pos");
  EXPECT_EQ(log.rfind("month,day,year,", 0), 0u);
  EXPECT_EQ(split(log, '\n').size(), 4u);  // header and three rows
}

TEST(Rxlog, ErrorsNameTheFileAndTheReasonOnOneLine) {
  TempDir dir;
  write_file(dir.path() / "a.bin", rx::testing::day_capture(2));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"missing.bin"}, "rxlog: missing.bin: No such file or directory\n"},
      {{"-r", "bin", "a.bin"}, "rxlog: --record bin: "},
      {{"-r", "pos,evt", "a.bin"}, "rxlog: --record evt: "},
      {{"-r", "vis", "a.bin"}, "rxlog: --record vis: not a recordable word\n"},
      {{"-r", "xyz", "a.bin"}, "rxlog: --record xyz: not a record word"},
      {{"--channels", "7", "a.bin"}, "rxlog: --channels 7: the channel count is 6 or 8\n"},
      {{"notes.txt"}, "rxlog: notes.txt: not a capture"},
      {{"-"}, "rxlog: -: standard input needs --format bin or --format all\n"},
      {{"--bogus", "a.bin"}, "rxlog: --bogus: unknown option"},
      {{}, "rxlog: no capture given"},
      {{"-r", "pos", "-o", "/proc/no/such", "a.bin"}, "rxlog: /proc/no/such: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {kRxlog, "-q"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome r = run(dir.path(), arguments);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // An output that exists is kept unless --force is given.
  ASSERT_EQ(run(dir.path(), {kRxlog, "-q", "-r", "pos", "a.bin"}).status, 0);
  const Outcome again = run(dir.path(), {kRxlog, "-q", "-r", "pos", "a.bin"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "rxlog: ./a.pos: exists already (give --force to replace it)\n");
  EXPECT_EQ(run(dir.path(), {kRxlog, "-q", "--force", "-r", "pos", "a.bin"}).status, 0);
  // A capture refused for one of its logs leaves none of the others behind.
  write_file(dir.path() / "c.bin", rx::testing::day_capture(2));
  write_file(dir.path() / "c.rng", {});
  const Outcome partly = run(dir.path(), {kRxlog, "-q", "-r", "pos,rng", "c.bin"});
  EXPECT_EQ(partly.status, 1);
  EXPECT_EQ(partly.err, "rxlog: ./c.rng: exists already (give --force to replace it)\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "c.pos"));
  // A log never replaces the capture it comes from.
  write_file(dir.path() / "b.all", {});
  const Outcome self = run(dir.path(), {kRxlog, "-q", "--force", "-r", "all", "b.all"});
  EXPECT_EQ(self.status, 1);
  EXPECT_NE(self.err.find("is the capture being read"), std::string::npos) << self.err;
  const Outcome into_capture =
      run(dir.path(), {kRxlog, "-q", "--force", "--gpx", "a.bin", "a.bin"});
  EXPECT_EQ(into_capture.status, 1);
  EXPECT_EQ(into_capture.err, "rxlog: a.bin: is a capture being read; choose another output\n");
  EXPECT_EQ(read_file(dir.path() / "a.bin").size(), rx::testing::day_capture(2).size());
  // A missing capture among good ones: the others are still converted.
  const Outcome mixed = run(dir.path(), {kRxlog, "--force", "-r", "pos", "missing.bin", "a.bin"});
  EXPECT_EQ(mixed.status, 1);
  EXPECT_NE(mixed.err.find("a.bin: 8 frames, 0 bad data, 1994-11-10T00:00:00.000Z to "
                           "1994-11-10T00:00:01.000Z\n  Ba 2, Bb 2, Bg 2, Bk 2\n"),
            std::string::npos)
      << mixed.err;
}

TEST(Rxlog, TheSummaryOfALinkUnitCaptureGivesItsFirstAndLastTime) {
  using rx::test::Bytes;
  // The unit's one-second solutions on 2 January 2025, and an event between them.
  const auto solution = [](uint8_t minute, uint8_t second, uint32_t nanoseconds) {
    Bytes p;
    p.u8(1).u8(2).be16(2025).u8(8).u8(minute).u8(second).be32(nanoseconds).fill(52);
    return rx::test::frame("Rw", p);
  };
  Bytes event;
  event.u8(1).u8(2).be16(2025).u8(8).u8(31).u8(0).be16(125).fill(13);
  std::vector<uint8_t> capture = solution(30, 59, 500000000);
  for (const std::vector<uint8_t>& frame :
       {rx::test::frame("Rn", event), solution(31, 0, 250000000)}) {
    capture.insert(capture.end(), frame.begin(), frame.end());
  }
  TempDir dir;
  write_file(dir.path() / "unit.bin", capture);
  const Outcome r = run(dir.path(), {kRxlog, "unit.bin"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("unit.bin: 3 frames, 0 bad data, 2025-01-02T08:30:59.500Z to "
                       "2025-01-02T08:31:00.250Z"),
            std::string::npos)
      << r.err;
}

TEST(Rxlog, BadDataIsCountedNotFatal) {
  TempDir dir;
  std::vector<uint8_t> capture = rx::testing::day_capture(4);
  capture[100] ^= 0xFF;  // a frame that fails its checksum
  capture.insert(capture.begin() + 500, {'@', '@', 'Z', 'z', 1, 2});  // an unknown one
  capture.resize(capture.size() - 10);                                // the last frame cut short
  write_file(dir.path() / "bad.bin", capture);
  const Outcome r = run(dir.path(), {kRxlog, "bad.bin"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("bad.bin: 13 frames, 3 bad data"), std::string::npos) << r.err;

  // One frame is one frame.
  std::vector<uint8_t> one = rx::testing::day_capture(1);
  one.resize(68);  // the Ba frame that opens it
  write_file(dir.path() / "one.bin", one);
  const Outcome single = run(dir.path(), {kRxlog, "one.bin"});
  EXPECT_EQ(single.status, 0) << single.err;
  EXPECT_NE(single.err.find("one.bin: 1 frame, 0 bad data"), std::string::npos) << single.err;
}

// A capture spanning a day, one group of messages every 10 s, into one SVG report that
// a real renderer draws: every section has coloured pixels of its own.
TEST(Rxlog, TheSvgReportOfADayCaptureRenders) {
  TempDir dir;
  rx::testing::CaptureBuilder builder;
  for (int s = 0; s < 86400; s += 10) builder.add_second(s);
  write_file(dir.path() / "day.bin", builder.bytes);
  const Outcome out = run(dir.path(), {kRxlog, "-q", "--svg", "day.svg", "day.bin"});
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.err, "");
  const std::string svg = read_file(dir.path() / "day.svg");
  EXPECT_NE(svg.find("<title>day.bin</title>"), std::string::npos);
  EXPECT_NE(svg.find(">8640 fixes<"), std::string::npos);
  EXPECT_NE(svg.find("1994-11-10 00:00 to 1994-11-10 23:59 UTC"), std::string::npos);
  EXPECT_EQ(svg.find("<script"), std::string::npos);

  const rx::testing::Picture whole = rx::testing::render_svg(dir, dir.file("day.svg"), "");
  EXPECT_TRUE(whole.read);
  EXPECT_GT(whole.coloured(), 10000u);
  for (const char* id : {"sky", "track", "timeline"}) {
    SCOPED_TRACE(id);
    const rx::testing::Picture section = rx::testing::render_svg(dir, dir.file("day.svg"), id);
    EXPECT_TRUE(section.read);
    EXPECT_GT(section.coloured(), 2000u);
  }
}

// Two captures make one report; an existing report is kept unless --force is given,
// and the refusal comes before any capture is read.
TEST(Rxlog, TheSvgReportTakesEveryCaptureAndKeepsAnExistingFile) {
  TempDir dir;
  write_file(dir.path() / "a.bin", rx::testing::day_capture(30));
  write_file(dir.path() / "b.all", {});
  { std::ofstream(dir.path() / "report.svg") << "keep"; }
  const Outcome refused = run(dir.path(), {kRxlog, "--svg", "report.svg", "a.bin"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "rxlog: report.svg: exists already (give --force to replace it)\n");
  EXPECT_EQ(read_file(dir.path() / "report.svg"), "keep");

  const Outcome both =
      run(dir.path(), {kRxlog, "-q", "--force", "--svg", "report.svg", "a.bin", "b.all"});
  ASSERT_EQ(both.status, 0) << both.err;
  const std::string svg = read_file(dir.path() / "report.svg");
  EXPECT_NE(svg.find("<title>a.bin, b.all</title>"), std::string::npos);
  EXPECT_NE(svg.find(">30 fixes<"), std::string::npos);

  const Outcome no_directory = run(dir.path(), {kRxlog, "--svg", "none/report.svg", "a.bin"});
  EXPECT_EQ(no_directory.status, 1);
  EXPECT_EQ(no_directory.err, "rxlog: none/report.svg: No such file or directory\n");
}

TEST(Rxlog, HelpListsTheOptions) {
  TempDir dir;
  const Outcome r = run(dir.path(), {kRxlog, "--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* option :
       {"Usage: rxlog", "--record WORDS", "--out DIR", "--gpx FILE", "--json[=FILE]",
        "--channels 6|8", "--format bin|all", "--quiet", "--svg FILE"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

// Runs rxlog with standard error on a pseudo-terminal `columns` wide; what it showed
// there, and its exit status.
Outcome run_on_terminal(const fs::path& dir, std::vector<std::string> arguments,
                        unsigned short columns) {
  Outcome result;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = columns;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, master);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  if (spawned != 0) {
    close(master);
    return result;
  }
  // Everything the program writes is read until it closes the terminal, so that it never
  // waits on a full one; then it has ended.
  for (;;) {
    char chunk[4096];
    const ssize_t n = read(master, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.err.append(chunk, static_cast<size_t>(n));
  }
  close(master);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(Rxlog, AProgressBarShowsOnlyWhenStandardErrorIsATerminal) {
  TempDir dir;
  // Progress is reported every 8192 frames and the first report is drawn at once: 10,000
  // frames give one bar, part of the way, however fast the machine reads them.
  write_file(dir.path() / "day.bin", rx::testing::day_capture(2500));
  // Not a terminal: the summary only.
  const Outcome piped = run(dir.path(), {kRxlog, "-r", "pos", "day.bin"});
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err.find('%'), std::string::npos) << piped.err;
  EXPECT_EQ(piped.err.find('\r'), std::string::npos);

  const Outcome shown = run_on_terminal(
      dir.path(), {kRxlog, "--force", "-r", "pos,rng,ext", "--json", "out.jsonl", "day.bin"}, 80);
  EXPECT_EQ(shown.status, 0);
  const std::string& seen = shown.err;
  EXPECT_NE(seen.find("day.bin ["), std::string::npos) << seen;
  EXPECT_NE(seen.find("frames/s"), std::string::npos);
  EXPECT_NE(seen.find("left"), std::string::npos);
  EXPECT_NE(seen.find("day.bin: 10000 frames, 0 bad data"), std::string::npos) << seen;
}

// However long the capture's name and however narrow the terminal, each drawing of the
// bar keeps within the line (short of its last column, so that nothing wraps): the
// name is shortened, keeping its ends.
TEST(Rxlog, TheProgressBarFitsTheTerminalsWidth) {
  TempDir dir;
  const std::string name = "field_trial_north_ridge_day_3.bin";  // 33 characters
  // 10,000 frames: one progress report, drawn at once (see the test above).
  write_file(dir.path() / name, rx::testing::day_capture(2500));
  for (unsigned short columns : {80, 40}) {
    SCOPED_TRACE(columns);
    const Outcome shown =
        run_on_terminal(dir.path(), {kRxlog, "--force", "-r", "pos,rng", name}, columns);
    EXPECT_EQ(shown.status, 0);
    size_t drawings = 0;
    for (const std::string& piece : split(shown.err, '\r')) {
      // A drawing is the text before the erase to the end of the line.
      const size_t erase = piece.find("\033[K");
      if (erase == std::string::npos || erase == 0) continue;
      ++drawings;
      EXPECT_LT(erase, columns) << piece;
      EXPECT_EQ(piece.find('\n'), std::string::npos) << piece;
    }
    EXPECT_GT(drawings, 0u) << shown.err;
    if (columns == 80) {
      EXPECT_NE(shown.err.find("\rfield_tri"), std::string::npos) << shown.err;
      EXPECT_NE(shown.err.find("..._day_3.bin ["), std::string::npos) << shown.err;
    }
  }
}

// Runs rxlog with standard output into a pipe from which only the first `bytes` are read
// before it is closed, as `rxlog ... | head -c 100` does; SIGPIPE and SIGXFSZ as a shell
// leaves them. Standard error goes to the file .stderr in `dir`.
Outcome run_into_short_reader(const fs::path& dir, std::vector<std::string> arguments,
                              size_t bytes) {
  Outcome result;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  const std::string err = (dir / ".stderr").string();
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipe_ends[1]);
  if (spawned == 0) {
    size_t got = 0;
    char chunk[256];
    while (got < bytes) {
      const ssize_t n = read(pipe_ends[0], chunk, std::min(sizeof chunk, bytes - got));
      if (n <= 0) break;
      got += static_cast<size_t>(n);
      result.out.append(chunk, static_cast<size_t>(n));
    }
  }
  close(pipe_ends[0]);
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.err = read_file(err);
  return result;
}

// A reader of the JSON that goes away after 100 bytes: one line names standard output,
// and the logs and the GPX are finished as if it had read everything.
TEST(Rxlog, AReaderThatGoesAwayStopsTheJsonOnly) {
  TempDir dir;
  write_file(dir.path() / "cap.bin", rx::testing::day_capture(2000));
  fs::create_directory(dir.path() / "whole");
  ASSERT_EQ(run(dir.path(),
                {kRxlog, "-q", "-o", "whole", "-r", "pos,all", "--gpx", "whole/p.gpx", "cap.bin"})
                .status,
            0);
  const Outcome r = run_into_short_reader(
      dir.path(), {kRxlog, "-q", "--json", "-", "--record", "pos,all", "--gpx", "p.gpx", "cap.bin"},
      100);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rxlog: standard output: Broken pipe\n");
  EXPECT_EQ(r.out.size(), 100u);
  for (const char* name : {"cap.pos", "cap.all", "p.gpx"}) {
    SCOPED_TRACE(name);
    const std::string whole = read_file(dir.path() / "whole" / name);
    EXPECT_GT(whole.size(), 1000u);
    EXPECT_EQ(read_file(dir.path() / name), whole);
  }
}

// Under a file-size limit (a full disk writes the same way) each output that does not
// fit is named on a line of its own with the reason, the others are finished, and no
// document is left half-written under its name.
TEST(Rxlog, AFileSizeLimitLeavesWholeDocumentsOrNone) {
  TempDir dir;
  write_file(dir.path() / "cap.bin", rx::testing::day_capture(600));
  Outcome r;
  {
    // The child sets SIGXFSZ back to its default; the limit is inherited.
    rx::testing::FileSizeLimit limit(60'000);
    r = run_into_short_reader(dir.path(),
                              {kRxlog, "-q", "-r", "pos,all", "--gpx", "p.gpx", "--json", "j.jsonl",
                               "--svg", "r.svg", "cap.bin"},
                              0);
  }
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> lines = split(r.err, '\n');
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.rfind("rxlog: ", 0) == 0 && line.find(": File too large") != std::string::npos)
        << line;
  }
  const auto reported = [&](const std::string& name) {
    return r.err.find("rxlog: " + name + ": File too large\n") != std::string::npos;
  };
  // The all-frames log is past the limit; its rows up to there are whole.
  EXPECT_TRUE(reported("./cap.all")) << r.err;
  const std::string all = read_file(dir.path() / "cap.all");
  EXPECT_FALSE(all.empty());
  EXPECT_EQ(all.back(), '\n');
  // The JSON is past it too: there is no file of that name.
  EXPECT_TRUE(reported("j.jsonl")) << r.err;
  EXPECT_FALSE(fs::exists(dir.path() / "j.jsonl"));
  // The GPX and the report are either whole or absent, and named when absent.
  for (const auto& [name, tail] : {std::pair{"p.gpx", "</gpx>\n"}, std::pair{"r.svg", "</svg>\n"},
                                   std::pair{"./cap.pos", "\n"}}) {
    SCOPED_TRACE(name);
    const fs::path path = dir.path() / name;
    if (reported(name)) {
      if (std::string(name) != "./cap.pos") {
        EXPECT_FALSE(fs::exists(path));
      }
    } else {
      const std::string text = read_file(path);
      ASSERT_GE(text.size(), std::string(tail).size());
      EXPECT_EQ(text.substr(text.size() - std::string(tail).size()), tail);
    }
  }
  EXPECT_EQ(lines.size(), 2u + reported("p.gpx") + reported("r.svg") + reported("./cap.pos"));
  // Nothing is left under a temporary name either.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace rx
