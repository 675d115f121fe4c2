// Link-unit answers (the P and R families): each answer's bytes land in the named
// fields of LinkUnitState and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "decode/decoders.h"
#include "fixtures.h"
#include "link/message_table.h"

namespace rx {
namespace {

using test::Bytes;

// A state in which every field holds a value that no fixture below sends, so that a
// field written by mistake, or one not written, shows up in the comparison.
LinkUnitState sentinel_state() {
  // Works on raw bytes: each one-byte field becomes 0xA5 (165) and each two-byte field 0xA5A5
  // (42405). A new fixture must avoid sending these values, or a missing write would go unseen.
  // Coordinate_system is then not 0, the geodetic system, so the Rn case adds no fix to the
  // history.
  LinkUnitState unit;
  // Overwriting the object's bytes is valid only while LinkUnitState stays trivially copyable; a
  // string or vector member would be corrupted. The cast to void* states that the raw write is
  // intended.
  std::memset(static_cast<void*>(&unit), 0xA5, sizeof unit);
  return unit;
}

// Pads with zeros to the wire width: "KB9XYZ" at width 8 gives six characters and two zeros. The
// text must not be longer than the width, since the unsigned subtraction would wrap to a huge fill
// count.
Bytes text_bytes(const std::string& text, size_t width) {
  Bytes bytes;
  for (char c : text) bytes.u8(static_cast<uint8_t>(c));
  return bytes.fill(width - text.size(), 0);
}

// The expected counterpart of text_bytes. The array starts as zeros, so a short text is
// zero-padded, while one of exactly N characters has no terminator. A longer text would be copied
// past the end of the array.
template <size_t N>
std::array<char, N> text_field(const std::string& text) {
  std::array<char, N> field{};
  std::copy(text.begin(), text.end(), field.begin());
  return field;
}

// One channel block of Rw, in wire order.
Bytes channel_block(uint8_t svid, uint8_t mode, uint8_t sig_str, uint8_t status) {
  // The wire sends svid first, whereas LinkUnitChannel declares it last, so a block cannot be
  // compared with the struct byte by byte.
  return Bytes{svid, mode, sig_str, status};
}

// Month, day, year, hour, minute, second as the unit sends a time tag.
Bytes date_time(uint8_t month, uint8_t day, uint16_t year, uint8_t hour, uint8_t minute,
                uint8_t second) {
  // Seven bytes, with the year as two, high byte first: 1999 goes out as 0x07 0xCF. A fraction of
  // a second is not included, because it differs by answer: milliseconds in Rn and Ro, nanoseconds
  // in Rw, none in Rp.
  return Bytes().u8(month).u8(day).be16(year).u8(hour).u8(minute).u8(second);
}

// Pairs the bytes sent with a function that edits a copy of the starting state. Whatever the
// function leaves alone is thereby expected to stay at its sentinel value.
struct AnswerCase {
  const char* name;
  const char* id;
  Bytes payload;
  std::function<void(LinkUnitState&)> expect;  // the fields that the answer sets
};

// Position block: latitude, longitude, height (or northing, easting, height; X, Y, Z).
Bytes position_block() {
  // Twelve bytes. Negative values check the sign and INT32_MAX checks the full 32-bit width; three
  // different numbers reveal swapped coordinates.
  return Bytes().s32(-123456789).s32(INT32_MAX).s32(-4500);
}
// Repeats the numbers of position_block by hand, so both must change together.
void expect_position_block(LinkUnitState& u) {
  u.coord_1 = -123456789;
  u.coord_2 = INT32_MAX;
  u.coord_3 = -4500;
}

// Fifteen bytes, shared by Rx as they stand and by Pa behind a two-byte destination.
Bytes position_answer() {
  return position_block()
      .u8(17)     // zone
      .u8(0x28)   // status: acquiring, 3-D fix
      .u8(0x93);  // quality: differential, age class 1, DOP class 3
}
void expect_position_answer(LinkUnitState& u) {
  expect_position_block(u);
  u.zone = 17;
  u.lu_status = 0x28;
  u.position_quality = 0x93;
}

// Twenty-six bytes, shared by Ry and, behind a destination, by Pb. Speed 65535 would turn negative
// if it were read as a signed 16-bit number.
Bytes extended_position_answer() {
  return position_block()
      .u8(11)                              // zone
      .be16(65535)                         // speed, 0.01 m/s
      .be16(3599)                          // heading, 0.1 degree
      .append(Bytes{1, 5, 9, 13, 17, 32})  // svid of channels 1..6
      .u8(0x10)                            // status: altitude hold
      .u8(0x4F)                            // quality
      .u8(0x81);                           // control/event byte
}
void expect_extended_position_answer(LinkUnitState& u) {
  expect_position_block(u);
  u.zone = 11;
  u.lu_speed = 65535;
  u.lu_heading = 3599;
  const uint8_t svids[] = {1, 5, 9, 13, 17, 32};
  // Only svid is set: mode, sig_str and status of each channel must keep their sentinels, because
  // this answer does not carry them.
  for (size_t ch = 0; ch < 6; ++ch) u.lu_channels[ch].svid = svids[ch];
  u.lu_status = 0x10;
  u.position_quality = 0x4F;
  u.control_event = 0x81;
}

// Each payload must have exactly the table length for its identifier, which test::decode asserts;
// this is why some cases end in filler. Filler bytes are nonzero, so they show up if stored. The
// RG case covers a signed byte: 0xF1 is 241, and 241 - 256 gives -15.
std::vector<AnswerCase> answer_cases() {
  return {
      {"Pa: destination, then the position answer", "Pa",
       Bytes().be16(0x1234).append(position_answer()),
       [](LinkUnitState& u) {
         u.destination_id = 0x1234;
         expect_position_answer(u);  // control_event untouched
       }},
      {"Rx: position answer", "Rx", position_answer(), expect_position_answer},
      {"Pb: destination, then the extended position answer", "Pb",
       Bytes().be16(0xFFFF).append(extended_position_answer()),
       [](LinkUnitState& u) {
         u.destination_id = 0xFFFF;
         expect_extended_position_answer(u);
       }},
      {"Ry: extended position answer, svid only in the channels", "Ry", extended_position_answer(),
       expect_extended_position_answer},
      {"Pe: mail destination and 40 characters as received", "Pe",
       Bytes().be16(0xBEEF).append(text_bytes("MEET AT GATE 4\r", 40)),
       [](LinkUnitState& u) {
         u.mail_destination = 0xBEEF;
         // The carriage return is kept as text and the 25 bytes after it are zeros, so the decoder
         // must neither trim nor stop early.
         u.mail_text = text_field<40>("MEET AT GATE 4\r");
       }},
      {"Pe: a text of the full 40 characters", "Pe",
       Bytes().be16(1).append(text_bytes("0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ", 40)),
       [](LinkUnitState& u) {
         u.mail_destination = 1;
         // All 40 places are used and no terminator follows, so code that reads mail_text must
         // limit itself to the array size.
         u.mail_text = text_field<40>("0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ");
       }},
      {"Ra: unit identifier", "Ra", Bytes().be16(0xFFFE),
       [](LinkUnitState& u) { u.unit_id = 0xFFFE; }},
      {"Rb: differential correction", "Rb", Bytes().u8(1),
       [](LinkUnitState& u) { u.diff_correction = 1; }},
      {"Rc: link alarm mode and time", "Rc", Bytes().u8(2).u8(30),
       [](LinkUnitState& u) {
         u.link_alarm_mode = 2;
         u.link_alarm_time = 30;
       }},
      {"Rd: format and identifier per port", "Rd",
       Bytes().u8(1).be16(0x0102).u8(2).be16(0xFFFF).u8(3).be16(0).u8(0).be16(7),
       [](LinkUnitState& u) {
         // The wire alternates one format byte and a two-byte identifier for each port, while the
         // state holds two separate arrays. The second group, 2 then 0xFFFF, lands in element 1 of
         // both.
         u.diff_format = {1, 2, 3, 0};
         u.dip_id = {0x0102, 0xFFFF, 0, 7};
       }},
      {"Rf: software version", "Rf", Bytes().u8(3).u8(14),
       [](LinkUnitState& u) {
         u.sw_version_major = 3;
         u.sw_version_minor = 14;
       }},
      {"Rg: control port", "Rg", Bytes().u8(1), [](LinkUnitState& u) { u.control_port = 1; }},
      {"Rh: port configuration A..D", "Rh", Bytes().u8(0x4C).u8(0x28).u8(0x0E).u8(0x01),
       [](LinkUnitState& u) {
         u.port_config = {0x4C, 0x28, 0x0E, 0x01};
       }},
      {"Ri: radio delay", "Ri", Bytes().be16(500), [](LinkUnitState& u) { u.radio_delay = 500; }},
      {"Rj: transmit channel mode, receive/transmit channels", "Rj", Bytes().u8(1).u8(3),
       [](LinkUnitState& u) {
         u.transmit_channel_mode = 1;
         u.receive_transmit = 3;
       }},
      {"Rk: coordinate system", "Rk", Bytes().u8(6),
       [](LinkUnitState& u) { u.coordinate_system = 6; }},
      {"Rl: reference point, extreme counts", "Rl", Bytes().s32(INT32_MIN).s32(INT32_MAX).s32(-100),
       [](LinkUnitState& u) {
         // The two extremes have opposite signs, so a lost sign or a swap of latitude and
         // longitude shows.
         u.lu_ref_latitude = INT32_MIN;
         u.lu_ref_longitude = INT32_MAX;
         u.lu_ref_height = -100;
       }},
      {"Rm: event input", "Rm", Bytes().u8(2), [](LinkUnitState& u) { u.event_input = 2; }},
      {"Rn: event time tag and position", "Rn",
       date_time(12, 31, 1999, 23, 59, 58)
           .be16(999)  // ms
           .s32(-1)
           .s32(600000)
           .s32(INT32_MIN)
           .u8(52),  // zone
       [](LinkUnitState& u) {
         u.event_month = 12;
         u.event_day = 31;
         u.event_year = 1999;
         u.event_hour = 23;
         u.event_minute = 59;
         u.event_second = 58;
         u.event_millisecond = 999;
         // The event has coordinates of its own; coord_1 to coord_3, which hold the current
         // position, must keep their sentinels.
         u.event_coord_1 = -1;
         u.event_coord_2 = 600000;
         u.event_coord_3 = INT32_MIN;
         u.event_zone = 52;
       }},
      {"Ro mode 1: event output time", "Ro",
       Bytes().u8(1).append(date_time(7, 4, 2001, 12, 30, 15)).be16(250).fill(1, 0xEE),
       [](LinkUnitState& u) {
         // Ro has one length, 11 bytes, for both of its layouts. Mode plus time takes 10, so one
         // filler byte follows, and it must not be stored. The position fields keep their
         // sentinels.
         u.event_output_mode = 1;
         u.eo_month = 7;
         u.eo_day = 4;
         u.eo_year = 2001;
         u.eo_hour = 12;
         u.eo_minute = 30;
         u.eo_second = 15;
         u.eo_millisecond = 250;
       }},
      {"Ro mode 3: event output time, active low", "Ro",
       Bytes().u8(3).append(date_time(1, 2, 1995, 3, 4, 5)).be16(6).fill(1, 0xEE),
       [](LinkUnitState& u) {
         u.event_output_mode = 3;
         u.eo_month = 1;
         u.eo_day = 2;
         u.eo_year = 1995;
         u.eo_hour = 3;
         u.eo_minute = 4;
         u.eo_second = 5;
         u.eo_millisecond = 6;
       }},
      {"Ro mode 2: event output position", "Ro",
       Bytes().u8(2).s32(-162000000).s32(324000000).be16(1500),
       [](LinkUnitState& u) {
         // Modes 2 and 4 select the position layout: 1 + 4 + 4 + 2 = 11 bytes, with no filler. The
         // time fields must stay as they were.
         u.event_output_mode = 2;
         u.eo_latitude = -162000000;
         u.eo_longitude = 324000000;
         u.eo_radius = 1500;
       }},
      {"Ro mode 4: event output position, active low", "Ro",
       Bytes().u8(4).s32(1).s32(-1).be16(65535),
       [](LinkUnitState& u) {
         u.event_output_mode = 4;
         u.eo_latitude = 1;
         u.eo_longitude = -1;
         u.eo_radius = 65535;
       }},
      {"Ro mode 0: the mode only", "Ro", Bytes().u8(0).fill(10, 0x11),
       [](LinkUnitState& u) { u.event_output_mode = 0; }},
      {"Ro unknown mode: the mode only", "Ro", Bytes().u8(9).fill(10, 0x11),
       [](LinkUnitState& u) { u.event_output_mode = 9; }},
      {"Rp mode 3: control output time", "Rp",
       Bytes().u8(2).u8(3).append(date_time(11, 30, 1998, 6, 7, 8)).fill(3, 0xEE),
       [](LinkUnitState& u) {
         // Rp puts an output number before the mode, so the mode is the second byte. Number, mode
         // and time take 9 of its 12 bytes, and three filler bytes follow.
         u.control_output_number = 2;
         u.control_output_mode = 3;
         u.co_month = 11;
         u.co_day = 30;
         u.co_year = 1998;
         u.co_hour = 6;
         u.co_minute = 7;
         u.co_second = 8;
       }},
      {"Rp mode 2: control output time, low", "Rp",
       Bytes().u8(1).u8(2).append(date_time(1, 1, 2000, 0, 0, 0)).fill(3, 0xEE),
       [](LinkUnitState& u) {
         u.control_output_number = 1;
         // The modes group differently from Ro: here 2 and 3 carry a time and 4 and 5 a position,
         // whereas in Ro 1 and 3 carry the time.
         u.control_output_mode = 2;
         u.co_month = 1;
         u.co_day = 1;
         u.co_year = 2000;
         // Midnight checks that zeros are stored over the sentinel and not taken for absent
         // values.
         u.co_hour = 0;
         u.co_minute = 0;
         u.co_second = 0;
       }},
      {"Rp mode 5: control output position", "Rp",
       Bytes().u8(1).u8(5).s32(INT32_MIN).s32(7).be16(100),
       [](LinkUnitState& u) {
         u.control_output_number = 1;
         u.control_output_mode = 5;
         // The position layout fills the 12 bytes exactly: 2 + 4 + 4 + 2.
         u.co_latitude = INT32_MIN;
         u.co_longitude = 7;
         u.co_radius = 100;
       }},
      {"Rp mode 4: control output position, low", "Rp", Bytes().u8(2).u8(4).s32(-5).s32(5).be16(0),
       [](LinkUnitState& u) {
         u.control_output_number = 2;
         u.control_output_mode = 4;
         u.co_latitude = -5;
         u.co_longitude = 5;
         // A radius of 0 is stored like any other value.
         u.co_radius = 0;
       }},
      {"Rp mode 1: number and mode only", "Rp", Bytes().u8(2).u8(1).fill(10, 0x11),
       [](LinkUnitState& u) {
         // Mode 1 selects a time in Ro but nothing here, so the ten 0x11 bytes must not reach the
         // co_ fields.
         u.control_output_number = 2;
         u.control_output_mode = 1;
       }},
      {"Rp mode 0: number and mode only", "Rp", Bytes().u8(1).u8(0).fill(10, 0x11),
       [](LinkUnitState& u) {
         u.control_output_number = 1;
         u.control_output_mode = 0;
       }},
      {"Rq: position output format and rate per port", "Rq",
       Bytes().u8(10).u8(1).u8(0).u8(60).u8(3).u8(255).u8(7).u8(0),
       [](LinkUnitState& u) {
         // Format and rate alternate on the wire: the bytes 10, 1, 0, 60 are format and rate of
         // the first port, then of the second. Reading four formats followed by four rates would
         // give different arrays.
         u.output_format = {10, 0, 3, 7};
         u.output_rate = {1, 60, 255, 0};
       }},
      {"Rr: NMEA formats", "Rr", Bytes().u8(0xF0), [](LinkUnitState& u) { u.nmea_formats = 0xF0; }},
      {"Rs: differential output format and rate per port", "Rs",
       Bytes().u8(3).u8(5).u8(2).u8(10).u8(1).u8(1).u8(0).u8(0),
       [](LinkUnitState& u) {
         // This is the same diff_format that Rd writes, while the rates have a field of their own.
         u.diff_format = {3, 2, 1, 0};
         u.sdop_rate = {5, 10, 1, 0};
       }},
      {"Rt: range output format and rate per port", "Rt",
       Bytes().u8(1).u8(2).u8(2).u8(3).u8(3).u8(4).u8(0).u8(5),
       [](LinkUnitState& u) {
         u.srop_format = {1, 2, 3, 0};
         u.srop_rate = {2, 3, 4, 5};
       }},
      {"Ru: ephemeris output per port", "Ru", Bytes().u8(0).u8(1).u8(1).u8(0),
       [](LinkUnitState& u) {
         u.seop_format = {0, 1, 1, 0};
       }},
      {"Rv: almanac output per port", "Rv", Bytes().u8(1).u8(0).u8(0).u8(1),
       [](LinkUnitState& u) {
         u.saop_format = {1, 0, 0, 1};
       }},
      {"Rw: full solution with the channel table", "Rw",
       date_time(2, 28, 1996, 13, 14, 15)
           .be32(999999999)           // fraction, ns
           .append(position_block())  // latitude, longitude, GPS height
           .s32(-2000)                // height above MSL, cm
           .be16(250)                 // speed
           .be16(1800)                // heading
           .be16(23)                  // DOP
           .u8(1)                     // HDOP
           .u8(9)                     // visible
           .u8(6)                     // tracked
           .append(channel_block(2, 8, 40, 0x80))
           .append(channel_block(4, 8, 41, 0x81))
           .append(channel_block(6, 8, 42, 0x82))
           .append(channel_block(8, 9, 43, 0x83))
           .append(channel_block(10, 9, 44, 0x84))
           .append(channel_block(0, 0, 0, 0))  // channel 6 idle
           .u8(0x20)                           // status
           .be16(0xC0DE),                      // status word
       [](LinkUnitState& u) {
         u.lu_month = 2;
         u.lu_day = 28;
         u.lu_year = 1996;
         u.lu_hour = 13;
         u.lu_minute = 14;
         u.lu_second = 15;
         // Nanoseconds just below one second need all four bytes, unlike the 16-bit milliseconds
         // of the event answers.
         u.lu_fraction = 999999999;
         expect_position_block(u);
         u.lu_height_msl = -2000;
         u.lu_speed = 250;
         u.lu_heading = 1800;
         u.lu_dop = 23;
         u.lu_dop_type = 1;
         u.lu_visible = 9;
         u.lu_tracked = 6;
         // Designated initialisers must follow the order of declaration, so svid comes last here
         // although it is sent first. The idle sixth channel is expected as zeros: its block is
         // stored too and replaces the sentinels.
         u.lu_channels = {{{.mode = 8, .sig_str = 40, .status = 0x80, .svid = 2},
                           {.mode = 8, .sig_str = 41, .status = 0x81, .svid = 4},
                           {.mode = 8, .sig_str = 42, .status = 0x82, .svid = 6},
                           {.mode = 9, .sig_str = 43, .status = 0x83, .svid = 8},
                           {.mode = 9, .sig_str = 44, .status = 0x84, .svid = 10},
                           {.mode = 0, .sig_str = 0, .status = 0, .svid = 0}}};
         u.lu_status = 0x20;
         u.lu_status_word = 0xC0DE;
       }},
      {"RC: height reference", "RC", Bytes().u8(1),
       [](LinkUnitState& u) { u.height_reference = 1; }},
      {"RD: UTM zone", "RD", Bytes().u8(60), [](LinkUnitState& u) { u.utm_zone = 60; }},
      {"RE: state-plane zone", "RE", Bytes().u8(120),
       [](LinkUnitState& u) { u.state_plane_zone = 120; }},
      {"RF: antenna height", "RF", Bytes().u8(250),
       [](LinkUnitState& u) { u.antenna_height = 250; }},
      {"RG: magnetic variance, west is negative", "RG", Bytes().u8(0xF1),
       [](LinkUnitState& u) { u.magnetic_variance = -15; }},
      {"RH: call sign, 8 characters", "RH", text_bytes("KB9XYZ", 8),
       [](LinkUnitState& u) { u.call_sign = text_field<8>("KB9XYZ"); }},
      {"RH: call sign filling all 8 characters", "RH", text_bytes("ABCDEFGH", 8),
       [](LinkUnitState& u) { u.call_sign = text_field<8>("ABCDEFGH"); }},
      {"RI: call sign transmittal", "RI", Bytes().u8(1),
       [](LinkUnitState& u) { u.call_sign_transmittal = 1; }},
  };
}

// Each case starts from a fresh sentinel state, so the order of the cases does not matter. One
// comparison of the whole state finds a wrong value, a missing write and a stray write alike.
TEST(LinkUnitDecoder, EachAnswerSetsItsFieldsAndNoOthers) {
  for (const AnswerCase& c : answer_cases()) {
    SCOPED_TRACE(c.name);
    Model m;
    m.link_unit = sentinel_state();
    const Model before = m;
    // Copied from the state before decoding, so the expectation cannot take over anything the
    // decoder wrote.
    LinkUnitState expected = before.link_unit;
    c.expect(expected);
    test::decode(m, c.id, c.payload);
    EXPECT_TRUE(m.link_unit == expected);
    // No other record is touched.
    m.link_unit = before.link_unit;
    // With the link unit put back, any difference that remains was made in another record.
    EXPECT_TRUE(m == before);
  }
}

// Answers that carry part of what another answer carries leave the rest as it was.
TEST(LinkUnitDecoder, LaterAnswersKeepWhatTheyDoNotCarry) {
  // One model goes through the whole sequence, so each step relies on what the earlier answers
  // left; reordering them changes the expected values.
  Model m;
  test::decode(m, "Rw",
               Bytes()
                   .fill(36, 0)  // time, position, heights, velocity, DOP, counts
                   .append(channel_block(3, 7, 30, 0x41))
                   .fill(20, 0x22)  // channels 2..6
                   .u8(0x20)        // status
                   .be16(0x0102));  // status word
  // Brings svids 1, 5, 9, 13, 17 and 32, but no mode, signal strength or status for the channels.
  test::decode(m, "Ry", extended_position_answer());
  const LinkUnitChannel first = m.link_unit.lu_channels[0];
  // Svid 3 from Rw has become 1 from Ry, while 7, 30 and 0x41 are still those of Rw.
  EXPECT_EQ(first, (LinkUnitChannel{.mode = 7, .sig_str = 30, .status = 0x41, .svid = 1}));
  EXPECT_EQ(m.link_unit.lu_channels[5],
            (LinkUnitChannel{.mode = 0x22, .sig_str = 0x22, .status = 0x22, .svid = 32}));
  EXPECT_EQ(m.link_unit.lu_status_word, 0x0102);  // Rw only

  // Rd and Rs report the same per-port format; the last one wins, the rest stays.
  test::decode(m, "Rd", Bytes().u8(1).be16(100).u8(1).be16(200).u8(1).be16(300).u8(1).be16(400));
  // Sends formats 2, 3, 0, 2 and rates 5, 6, 7, 8, interleaved. The formats replace the ones from
  // Rd; the identifiers 100 to 400 must survive.
  test::decode(m, "Rs", Bytes().u8(2).u8(5).u8(3).u8(6).u8(0).u8(7).u8(2).u8(8));
  EXPECT_EQ(m.link_unit.diff_format, (std::array<uint8_t, 4>{2, 3, 0, 2}));
  EXPECT_EQ(m.link_unit.dip_id, (std::array<uint16_t, 4>{100, 200, 300, 400}));
  test::decode(m, "Rd", Bytes().u8(3).be16(1).u8(3).be16(2).u8(3).be16(3).u8(3).be16(4));
  EXPECT_EQ(m.link_unit.diff_format, (std::array<uint8_t, 4>{3, 3, 3, 3}));
  // The second Rd replaces formats and identifiers but carries no rates, so those from Rs remain.
  EXPECT_EQ(m.link_unit.sdop_rate, (std::array<uint8_t, 4>{5, 6, 7, 8}));

  // Ro: a time, then a position, then mode 0; each keeps the other's fields.
  test::decode(m, "Ro", Bytes().u8(1).append(date_time(6, 15, 1997, 1, 2, 3)).be16(4).u8(0));
  test::decode(m, "Ro", Bytes().u8(4).s32(-9).s32(9).be16(50));
  // If mode 0 were decoded as a time or a position, the filler would show: eo_month, for instance,
  // would become 0x77 (119) instead of 6.
  test::decode(m, "Ro", Bytes().u8(0).fill(10, 0x77));
  const LinkUnitState& u = m.link_unit;
  EXPECT_EQ(u.event_output_mode, 0);
  EXPECT_EQ(u.eo_month, 6);
  EXPECT_EQ(u.eo_day, 15);
  EXPECT_EQ(u.eo_year, 1997);
  EXPECT_EQ(u.eo_millisecond, 4);
  EXPECT_EQ(u.eo_latitude, -9);
  EXPECT_EQ(u.eo_longitude, 9);
  EXPECT_EQ(u.eo_radius, 50);
}

// Relies on the indices from Pa to RI being consecutive, with four identifiers among them that
// store nothing. A layout added to or removed from the decoder has to be reflected here, since the
// next two tests choose their indices by it.
bool has_layout(int16_t index) {
  const int16_t none[] = {msg::Pc, msg::Pd, msg::Rz, msg::RB};
  return index >= msg::Pa && index <= msg::RI &&
         std::find(std::begin(none), std::end(none), index) == std::end(none);
}

// Every index, inside the families or not, that has no layout stores nothing, whatever
// bytes it brings.
TEST(LinkUnitDecoder, IndicesWithoutALayoutStoreNothing) {
  // The decoder is called directly, without the dispatcher in front, so it has to reject foreign
  // indices by itself.
  const std::vector<uint8_t> bytes(400, 0x5A);
  int without_layout = 0;
  for (int16_t index = 0; index < kMessageCount; ++index) {
    if (has_layout(index)) continue;
    ++without_layout;
    SCOPED_TRACE(index);
    Model m;
    // A nonzero field makes a cleared link unit visible too.
    m.link_unit.unit_id = 9;
    const Model before = m;
    decode_link_unit(index, bytes, m);
    EXPECT_TRUE(m == before);
  }
  // Checks has_layout itself: the indices outside the family range plus the four exceptions. The
  // count would fall short if one of the exceptions lay outside the range.
  EXPECT_EQ(without_layout, kMessageCount - (msg::RI - msg::Pa + 1) + 4);
}

// A payload shorter than the answer's table length is left alone instead of being
// decoded from bytes that never arrived; at full length the same bytes are decoded.
TEST(LinkUnitDecoder, AShortPayloadStoresNothing) {
  for (int16_t index = msg::Pa; index <= msg::RI; ++index) {
    if (!has_layout(index)) continue;
    SCOPED_TRACE(index);
    // This decoder takes the bare payload, not the whole frame that decode_message expects. The
    // vector must be a copy, because data() refers into a temporary that is gone after this
    // statement.
    const std::vector<uint8_t> full = test::filled_payload(index, 0x5A).data();
    const std::vector<uint8_t> short_by_one(full.begin(), full.end() - 1);
    Model m;
    decode_link_unit(index, short_by_one, m);
    EXPECT_TRUE(m == Model{});
    // An empty span checks that the length is tested before the first byte is read, as for the
    // mode byte of Ro.
    decode_link_unit(index, std::span<const uint8_t>(), m);
    EXPECT_TRUE(m == Model{});
    // Placed after the short-payload checks, so these two answers still go through them. RA, for
    // example, writes to self_test, so the link unit would stay at its defaults.
    if (index == msg::Re || index == msg::RA) continue;  // other records, other tests
    decode_link_unit(index, full, m);
    // The model is still at its defaults here, so any difference comes from this call. Even Ro and
    // Rp, for which 0x5A is an unknown mode, store the mode byte.
    EXPECT_FALSE(m.link_unit == LinkUnitState{});
  }
}

// The link unit's self-test answer carries the board byte behind the result word, also
// when it reaches this decoder directly.
TEST(LinkUnitDecoder, SelfTestAnswerKeepsTheBoardByte) {
  Model m;
  // The word is sent high byte first, as 0x80 0x01, and the board byte is the third. Two filler
  // bytes bring the payload to five.
  const Bytes payload = Bytes().be16(0x8001).u8(0x30).fill(2, 0xEE);
  decode_link_unit(msg::RA, payload.data(), m);
  EXPECT_EQ(m.self_test.result_word, 0x8001);
  EXPECT_EQ(m.self_test.board_byte, 0x30);
  // RA lies within the link unit's index range, yet its result belongs to self_test and must leave
  // this record alone.
  EXPECT_TRUE(m.link_unit == LinkUnitState{});
}

}  // namespace
}  // namespace rx
