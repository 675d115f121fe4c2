// Every log written through the recorder as the console drives it, compared byte for
// byte with the golden logs (CR LF line ends included).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conversions/conversions.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "record/recorder.h"
#include "record_test_support.h"
#include "session/receiver_edition.h"

namespace rx {
namespace {

using testing::command;
using testing::expect_golden;
using testing::pc_date;
using testing::read_file;
using testing::TempDir;

// ---- model fixtures ----

ChannelStatus channel(uint8_t svid, uint16_t mode, uint16_t sig_str, uint8_t stat) {
  ChannelStatus c;
  c.svid = svid;
  c.ch_mode = mode;
  c.sig_str = sig_str;
  c.ch_stat = stat;
  return c;
}

// The base fix, south and east; the longitude is 151 34' 38.901" E. Among the channels, the third
// is all zeros and the fifth has every status bit set, so the extremes of the status field are
// covered.
PositionStatus position_fix() {
  PositionStatus p;
  p.month = 11;
  p.day = 10;
  p.year = 1994;
  p.hour = 14;
  p.minutes = 3;
  p.seconds = 27.123456789;
  p.latitude = mas_to_radians(-122345678);  // 33 59' 05.678" S
  p.longitude = mas_to_radians(545678901);
  p.height = 45.678;
  p.height_msl = 23.5;
  p.north = -12.25f;
  p.east = 1234.5f;
  p.vertical = 0.75f;
  p.velocity = 12.25;
  p.heading = 271.5;
  p.dop = 2.5;
  p.dop_type = 2;  // any non-zero type is an HDOP
  p.no_vis_sat = 9;
  p.no_tracked = 6;
  p.rcvr_status = 0xA4;
  p.channels = {channel(3, 2, 45, 0x91),  channel(14, 8, 52, 0x08),  channel(0, 0, 0, 0),
                channel(22, 8, 38, 0x10), channel(31, 4, 120, 0xFF), channel(7, 1, 9, 0x80),
                channel(19, 8, 47, 0x01), channel(28, 2, 33, 0x0A)};
  return p;
}

// Changes only what it names; the date and the channels stay those of the first fix. The longitude
// lies a thousandth of an arc second west of zero, so its whole degrees and minutes are 0 and a
// sign taken from them alone would be lost.
PositionStatus second_position_fix() {
  PositionStatus p = position_fix();
  p.seconds = 28.0;
  p.latitude = mas_to_radians(122345678);
  p.longitude = mas_to_radians(-1);
  p.height = -3.5;
  p.dop_type = 0;
  p.no_vis_sat = 12;
  p.no_tracked = 5;
  p.rcvr_status = 0x02;
  p.velocity = 0;
  p.heading = 0;
  return p;
}

// Fills two parts of the model: local time and range modes go into range, while the values of each
// channel go into the position's channels.
Model range_fixture() {
  Model m;
  m.range.local_time = 345600.123456789;
  m.range.range_mode = {8, 0x88, 0, 5, 0x48, 8, 8, 3};
  // Includes zero, both signs and the largest positive value. -(65536 * 3) - 1 lies just below a
  // multiple of 65536: dividing by 65536 gives -3 when rounded towards zero but -4 when rounded
  // down.
  const int32_t icps[8] = {0x00051234, -(65536 * 3) - 1, 0, 0x7FFFFFFF, 65536, 1, -1, 0x00100000};
  for (size_t i = 0; i < 8; ++i) {
    ChannelStatus& c = m.position.channels[i];
    c.svid = static_cast<uint8_t>(2 + 3 * i);
    c.transmit_time = 345599.9 + 0.001 * static_cast<double>(i);
    c.icp = icps[i];
    c.raw_code_phase = 0x123456 + static_cast<int32_t>(i);
    // Runs from -12 to 688, so only the first channel is negative.
    c.code_disc = static_cast<int16_t>(-12 + 100 * static_cast<int>(i));
  }
  return m;
}

Model extended_fixture() {
  Model m;
  ExtendedSolution& e = m.extended;
  e.gdop = 3.2;
  e.pdop = 2.8;
  e.hdop = 1.5;
  e.vdop = 2.4;
  e.tdop = 1.1;
  e.magvar = -3.5;
  e.v_north = 12.3;
  e.v_east = -0.7;
  e.v_up = -1.2;
  e.aodd = 6553.5;
  e.ecef_x = -2694685.47;
  e.ecef_y = -4293642.37;
  e.ecef_z = 3857878.92;
  e.a_inv = {1.5, -0.2, 0.3, 12.5, 2.0, -0.4, 0.1, 3.3, -7.0, 1234.5};
  e.clock_bias = -123.4;
  e.offset = 0.5;
  const uint8_t ures[8] = {63, 5, 0, 12, 63, 1, 7, 2};
  // The ure values belong to the position's channels, not to the extended solution, so both parts
  // of the model must be set.
  for (size_t i = 0; i < 8; ++i) m.position.channels[i].ure = ures[i];
  return m;
}

// A table of six entries with consecutive satellite numbers from first_svid, so that rows built
// from several tables show which one an entry came from. The rate prrc runs from -0.25 through 0
// at the third entry to 0.375, and iode ends at 250, still within a byte.
CorrectionTable corrections(double time_reference, uint16_t second_part, uint8_t first_svid) {
  CorrectionTable t;
  t.time_reference = time_reference;
  t.second_part = second_part;
  for (size_t i = 0; i < 6; ++i) {
    CorrectionEntry& e = t.entries[i];
    e.svid = static_cast<uint8_t>(first_svid + i);
    e.prc = -83886.08 + 1000.25 * static_cast<double>(i);
    e.prrc = 0.125 * static_cast<double>(i) - 0.25;
    e.iode = static_cast<uint8_t>(200 + 10 * i);
  }
  return t;
}

// All satellites are filled in whatever count says, so a log that ignored count would show entries
// that do not belong there. Each value of xdops fills one combination row; there must be no more
// values than rows.
SatelliteSelectionInfo selection_fixture(uint8_t count, uint16_t dop_code,
                                         std::initializer_list<uint16_t> xdops) {
  SatelliteSelectionInfo s;
  s.month = 6;
  s.day = 3;
  s.year = 1995;
  s.hour = 7;
  s.minutes = 5;
  s.count = count;
  for (size_t i = 0; i < s.satellites.size(); ++i) {
    VisibleSatellite& v = s.satellites[i];
    v.svid = static_cast<uint8_t>(1 + 2 * i);
    v.doppler = static_cast<int16_t>(-4500 + 750 * static_cast<int>(i));
    // The first satellite is below the horizon at -5 degrees; the next ones are at 2, 9 and so on.
    v.elevation = static_cast<int8_t>(-5 + 7 * static_cast<int>(i));
    v.azimuth = static_cast<uint16_t>(30 * i);
    v.health = static_cast<uint8_t>(i % 4);  // h, r, u, and a code without text
  }
  s.dop_code = dop_code;
  size_t row = 0;
  for (uint16_t xdop : xdops) {
    DopCombination& c = s.combinations[row];
    c.xdop = xdop;
    // Keeps the numbers within 1 to 32: the first row holds 1, 4, 7 up to 22, and each further row
    // starts one higher.
    for (size_t k = 0; k < 8; ++k) c.svids[k] = static_cast<uint8_t>(1 + (row + 3 * k) % 32);
    ++row;
  }
  return s;
}

// A frame of the table length of `index` whose payload starts with 0x0a and counts on.
std::vector<uint8_t> frame_of(int16_t index, uint8_t seed) {
  const MessageTableEntry& entry = kFullMessageTable[static_cast<size_t>(index)];
  const int length = MessageTable::total_length(index);
  std::vector<uint8_t> buffer(static_cast<size_t>(length));
  FrameWriter w(buffer);
  w.begin_frame(entry.id[0], entry.id[1]);
  w.put_byte(0x0a);
  // Seven bytes of the total length are not payload, and 0x0a has already taken one payload byte,
  // so this loop adds length - 8 more. The cast keeps the low eight bits: seed 0x90 at i = 9 gives
  // 261, stored as 5. The message must have at least one payload byte.
  for (int i = 1; i < length - 7; ++i) w.put_byte(static_cast<uint8_t>(seed + 13 * i));
  EXPECT_EQ(w.end_frame(), length);
  return buffer;
}

// ---- the console's order: all-frames line, page, then the message's row ----

class Logs : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts with an empty directory
  // and a default model.
  TempDir dir;
  Model model;

  // Hands one message to both recording steps in the console's order. The frame may stay empty for
  // logs whose rows come from the model; the hex logs need the real bytes.
  void receive(Recorder& recorder, int16_t index, uint8_t channel_count = 6,
               std::span<const uint8_t> frame = {}) {
    recorder.record_before_page(index, frame);
    recorder.record_after_page(index, frame, model, channel_count);
  }
  // Closes every file and returns the bytes of one of them.
  std::string log(Recorder& recorder, const char* name) {
    // Closing comes first because a row may still lack its line end until then. Since every file
    // is closed, tests that compare several logs call close_all() once and read the files
    // themselves.
    recorder.close_all();
    return read_file(dir / name);
  }
};

TEST_F(Logs, PositionLogOfSixChannels) {
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  command(recorder, "record pos");
  // The recorder is handed the model with each message, so the new fix has to be in place before
  // receive().
  model.position = position_fix();
  receive(recorder, msg::Ba);
  model.position = second_position_fix();
  receive(recorder, msg::Ba);
  receive(recorder, msg::Ea, 8);  // an 8-channel message goes to ps8 only
  expect_golden("pos6.log", log(recorder, "94111001.pos"));
}

TEST_F(Logs, PositionLogOfEightChannels) {
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  command(recorder, "record ps8");
  model.position = position_fix();
  receive(recorder, msg::Ea, 8);
  // A six-channel message stays out of the ps8 log even with a channel count of 8: the message
  // decides the file, not the count.
  receive(recorder, msg::Ba, 8);
  expect_golden("pos8.log", log(recorder, "94111001.ps8"));
}

TEST_F(Logs, SixChannelProgramWritesTheSamePositionLog) {
  Recorder recorder(six_channel_receiver_edition().record_words,
                    six_channel_receiver_edition().logs, dir.path());
  command(recorder, "record pos");
  model.position = position_fix();
  receive(recorder, msg::Ba);
  model.position = second_position_fix();
  receive(recorder, msg::Ba);
  // Compared with the same golden file as the full program's log, so a change to the layout of
  // either one shows up here.
  expect_golden("pos6.log", log(recorder, "94111001.pos"));
}

TEST_F(Logs, RangeLogsOfSixAndEightChannels) {
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  command(recorder, "record rng");
  command(recorder, "record rg8");
  // One model serves both messages, so the two logs differ only in what the six- and eight-channel
  // forms make of the same values.
  model = range_fixture();
  receive(recorder, msg::Bg);
  receive(recorder, msg::Eg, 8);
  recorder.close_all();
  expect_golden("rng6.log", read_file(dir / "94111001.rng"));
  expect_golden("rng8.log", read_file(dir / "94111001.rg8"));
}

TEST_F(Logs, ExtendedDataLogsOfSixAndEightChannels) {
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  command(recorder, "record ext");
  command(recorder, "record et8");
  model = extended_fixture();
  receive(recorder, msg::Bk);
  receive(recorder, msg::Ek, 8);
  recorder.close_all();
  expect_golden("ext6.log", read_file(dir / "94111001.ext"));
  expect_golden("ext8.log", read_file(dir / "94111001.et8"));
}

// The second argument of corrections() is 0 for a first part and 1 for its continuation. The first
// pair shares the time 1000.5 and carries satellites 1 to 6 and 11 to 16, so the joined row shows
// which part each channel came from.
TEST_F(Logs, CorrectionsRowsWithAndWithoutContinuation) {
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  command(recorder, "record cor");
  // Two Ce of one epoch make one row of eight channels; single Ce rows are ended by
  // the next row's leading line end, the last one when the file is closed.
  for (const CorrectionTable& t : {corrections(1000.5, 0, 1), corrections(1000.5, 1, 11),
                                   corrections(1001.0, 0, 21), corrections(1002.5, 0, 1)}) {
    model.corrections = t;
    receive(recorder, msg::Ce);
  }
  expect_golden("cor8.log", log(recorder, "94111001.cor"));
}

TEST_F(Logs, CorrectionsLogOfTheSixChannelProgram) {
  Recorder recorder(six_channel_receiver_edition().record_words,
                    six_channel_receiver_edition().logs, dir.path());
  command(recorder, "record cor");
  // The same opening pair as in the test above, under the six-channel layout and with a golden
  // file of its own; a table with time reference 0 follows.
  for (const CorrectionTable& t :
       {corrections(1000.5, 0, 1), corrections(1000.5, 1, 11), corrections(0.0, 0, 21)}) {
    model.corrections = t;
    receive(recorder, msg::Ce);
  }
  expect_golden("cor6.log", log(recorder, "94111001.cor"));
}

TEST_F(Logs, AlertTextWithAFullListAndAllDopRows) {
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  command(recorder, "record alt");
  // Nine non-zero DOP values, the last one the largest a 16-bit field can hold.
  model.selection = selection_fixture(12, 0, {11, 12, 15, 19, 23, 27, 31, 99, 65535});
  receive(recorder, msg::Cd, 6);
  // The name stays 94111001 although the selection is dated 3 June 1995, so it does not come from
  // the message.
  expect_golden("alt_full.log", log(recorder, "94111001.alt"));
}

TEST_F(Logs, AlertTextWithFewerSatellitesAndZeroDopRows) {
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  command(recorder, "record alt");
  // Four visible; rows 3, 5, 6, 7 and 9 are zero; eight SVID columns.
  model.selection = selection_fixture(4, 2, {14, 25, 0, 33, 0, 0, 0, 48, 0});
  receive(recorder, msg::Fd, 8);
  // A second block follows the first directly.
  model.selection = selection_fixture(0, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  receive(recorder, msg::Cd, 8);
  expect_golden("alt_partial.log", log(recorder, "94111001.alt"));
}

// The six-channel program's alert text has six SVID columns whatever channel count it is
// handed; the full program's follows the receiver's.
TEST_F(Logs, AlertTextOfTheSixChannelProgramHasSixColumns) {
  // Shared by all three runs, so that only the edition and the channel count can make their texts
  // differ.
  const SatelliteSelectionInfo selection = selection_fixture(4, 2, {14, 25, 0, 33, 0, 0, 0, 48, 0});
  const auto alert_text = [&](const ReceiverEdition& edition, uint8_t channels) {
    // Each run has its own directory because all of them write a file of the same name. log()
    // cannot be used here, as it reads from the fixture's directory.
    TempDir files;
    Recorder recorder(edition.record_words, edition.logs, files.path());
    command(recorder, "record alt");
    model.selection = selection;
    receive(recorder, msg::Cd, channels);
    recorder.close_all();
    return read_file(files.path() / "94111001.alt");
  };
  const std::string six = alert_text(full_receiver_edition(), 6);
  EXPECT_EQ(alert_text(six_channel_receiver_edition(), 8), six);
  // Shows that the count does change the full program's text; without this the equality above
  // could hold simply because the count had no effect anywhere.
  EXPECT_NE(alert_text(full_receiver_edition(), 8), six);
}

TEST_F(Logs, LinkUnitPositionLogOfGeodeticEvents) {
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  command(recorder, "record ein");
  // A reference into the model, so the changes between the two messages reach the recorder without
  // another assignment.
  LinkUnitState& u = model.link_unit;
  u.event_month = 4;
  u.event_day = 9;
  u.event_year = 1995;
  u.event_hour = 7;
  u.event_minute = 8;
  u.event_second = 9;
  // Below 100, so it needs a leading zero: 45 ms after second 9 is 9.045.
  u.event_millisecond = 45;
  u.event_coord_1 = -122345678;
  u.event_coord_2 = 545678901;
  // The height counts hundredths, so this is -12.34 and the second event's value is 1234567.89.
  u.event_coord_3 = -1234;
  u.event_zone = 0;
  receive(recorder, msg::Rn);
  u.event_millisecond = 999;
  u.event_coord_3 = 123456789;
  u.event_zone = 17;
  receive(recorder, msg::Rn);
  expect_golden("ein_geodetic.log", log(recorder, "94111001.ein"));
}

TEST_F(Logs, LinkUnitHeaderAndRowFollowTheCoordinateSystem) {
  // Setting 0 writes the two coordinates as the whole numbers received. The others divide them by
  // 100 and pad to ten characters, so -12345 becomes "   -123.45". The third value is divided by
  // 100 under every setting: 5 gives 0.05.
  const struct {
    uint8_t setting;
    const char* columns;
    const char* position;
  } cases[] = {
      {0, "latitude(ms),longitude(ms),height(m),", "-12345,678901,"},
      {1, "northing(m),easting(m),height(m),", "   -123.45,   6789.01,"},
      {3, "northing(m),easting(m),height(m),", "   -123.45,   6789.01,"},
      {2, "northing(ft),easting(ft),height(ft),", "   -123.45,   6789.01,"},
      {4, "northing(ft),easting(ft),height(ft),", "   -123.45,   6789.01,"},
      {6, "northing(ft),easting(ft),height(ft),", "   -123.45,   6789.01,"},
      {5, "X(m),Y(m),Z(m),", "   -123.45,   6789.01,"},
      {7, "X(m),Y(m),Z(m),", "   -123.45,   6789.01,"},
  };
  for (const auto& c : cases) {
    // A fresh directory for each setting, since every pass opens a file of the same name and the
    // header depends on the setting.
    TempDir scratch;
    Recorder recorder(RecordWords(), LogLayout{}, scratch.path());
    // The setting arrives in an Rk answer before the file is opened.
    model.link_unit = LinkUnitState{};
    model.link_unit.coordinate_system = c.setting;
    recorder.record_after_page(msg::Rk, {}, model, 6);
    // The setting is also passed with the command that opens the log, because the header names the
    // columns.
    command(recorder, "record ein", pc_date(), false, model.link_unit.coordinate_system);
    model.link_unit.event_month = 12;
    model.link_unit.event_day = 31;
    model.link_unit.event_year = 1994;
    model.link_unit.event_hour = 23;
    model.link_unit.event_minute = 59;
    model.link_unit.event_second = 58;
    model.link_unit.event_millisecond = 7;
    model.link_unit.event_coord_1 = -12345;
    model.link_unit.event_coord_2 = 678901;
    model.link_unit.event_coord_3 = 5;
    model.link_unit.event_zone = 3;
    // Goes straight to the second step: only the ein log is open, and the step before the page is
    // for the all-frames line.
    recorder.record_after_page(msg::Rn, {}, model, 6);
    recorder.close_all();
    EXPECT_EQ(read_file(scratch / "94111001.ein"),
              std::string("month,day,year,hour,minutes,seconds,") + c.columns + "zone\r\n" +
                  "12,31,1994,23,59,58.007," + c.position + "0.05,3,\r\n")
        << "setting " << int{c.setting};
  }
}

TEST_F(Logs, HexLinesOfTheAllAlmanacEphemerisAndDisplayLogs) {
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  for (const char* word : {"all", "alm", "eph", "dsp"})
    command(recorder, std::string("record ") + word);
  // Different seeds keep the payloads apart, so a line that landed in the wrong log would not
  // match its golden file.
  const std::vector<uint8_t> cb = frame_of(msg::Cb, 0x30);
  const std::vector<uint8_t> bf = frame_of(msg::Bf, 0x90);
  const std::vector<uint8_t> bz = frame_of(msg::Bz, 0x05);
  // The expected line is just @@Bj0a, a payload of one byte, so the seed plays no part here.
  const std::vector<uint8_t> bj = frame_of(msg::Bj, 0x00);
  receive(recorder, msg::Cb, 6, cb);
  receive(recorder, msg::Bz, 6, bz);  // never in the all-frames log
  receive(recorder, msg::Bf, 6, bf);
  receive(recorder, msg::Bj, 6, bj);
  recorder.close_all();
  const std::string all = read_file(dir / "94111001.all");
  expect_golden("hex_all.log", all);
  expect_golden("hex_alm.log", read_file(dir / "94111001.alm"));
  expect_golden("hex_eph.log", read_file(dir / "94111001.eph"));
  expect_golden("hex_dsp.log", read_file(dir / "94111001.dsp"));
  // The payload byte 10 is "0a", and each line ends CR CR LF.
  EXPECT_TRUE(all.starts_with("@@Cb0a")) << all;
  // Starting the match at the previous line's end proves that the Bj frame has a line of its own.
  EXPECT_TRUE(all.ends_with("\r\r\n@@Bj0a\r\r\n")) << all;
  EXPECT_EQ(read_file(dir / "94111001.dsp").substr(0, 4), "5,0a");
}

// Every message of the table through a recorder with every log open: each data log
// grows by the messages of its word only, and the all-frames log by every message but
// the display data.
TEST_F(Logs, EachLogTakesTheMessagesOfItsWordOnly) {
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  // The empty set for "all" only gets that log opened and measured; what it takes is worked out
  // separately in the check below.
  const std::map<std::string, std::set<std::string>> takes = {
      {"pos", {"Ba"}}, {"ps8", {"Ea"}}, {"rng", {"Bg"}},       {"rg8", {"Eg"}}, {"ext", {"Bk"}},
      {"et8", {"Ek"}}, {"cor", {"Ce"}}, {"alt", {"Cd", "Fd"}}, {"ein", {"Rn"}}, {"alm", {"Cb"}},
      {"eph", {"Bf"}}, {"dsp", {"Bz"}}, {"all", {}},
  };
  for (const auto& [word, ids] : takes) command(recorder, "record " + word);
  const auto size_of = [&](const std::string& word) {
    // Without the flush the size on disk could lag behind what has been recorded, and growth would
    // be missed or counted for a later message.
    recorder.flush();
    return std::filesystem::file_size(dir / ("94111001." + word));
  };
  for (int16_t index = 0; index < kMessageCount; ++index) {
    const MessageTableEntry& entry = kFullMessageTable[static_cast<size_t>(index)];
    const std::string id{entry.id[0], entry.id[1]};
    std::map<std::string, uintmax_t> before;
    // Measured anew for each message, so headers and earlier rows do not count as growth.
    for (const auto& [word, ids] : takes) before[word] = size_of(word);
    std::vector<uint8_t> frame(static_cast<size_t>(MessageTable::total_length(index)));
    FrameWriter w(frame);
    w.begin_frame(entry.id[0], entry.id[1]);
    // The payload is seven bytes shorter than the frame, so starting at 7 writes just enough
    // bytes. The values start at 0x77 and wrap: i = 16 gives 0x110, stored as 0x10.
    for (size_t i = 7; i < frame.size(); ++i) w.put_byte(static_cast<uint8_t>(0x11 * i));
    ASSERT_EQ(w.end_frame(), static_cast<int>(frame.size()));
    // Every message is sent with a count of 8, the six-channel ones too, so the choice of log has
    // to follow from the message id.
    receive(recorder, index, 8, frame);
    for (const auto& [word, ids] : takes) {
      const bool expected = word == "all" ? id != "Bz" : ids.contains(id);
      // Compares growth with expectation both ways: a log that misses its own message fails, and
      // so does one that takes another's.
      EXPECT_EQ(size_of(word) > before[word], expected) << id << " in the " << word << " log";
    }
  }
}

}  // namespace
}  // namespace rx
