// Range data (Bg, Eg), pseudorange corrections (Ce, Re) and leap second (Bj).
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "decode/decode.h"
#include "fixtures.h"

namespace rx {
namespace {

using test::Bytes;
using test::decode;

// One channel as it goes on the wire, 18 bytes, in wire units. The defaults are all zero, so a
// test sets just the fields it checks. transmit_seconds and raw_code_phase go out as 24 bits and
// must stay at or below 0xFFFFFF.
struct RangeChannel {
  uint8_t svid = 0, range_mode = 0;
  uint32_t transmit_seconds = 0, transmit_ns = 0;
  int32_t icp = 0;
  uint32_t raw_code_phase = 0;
  int16_t code_disc = 0;
};

// The length follows from the number of channels: 7 bytes of local time plus 18 per channel, so
// 115 bytes for the six of Bg and 151 for the eight of Eg. The caller must pass the count that
// belongs to the message.
Bytes range_payload(uint32_t seconds, uint32_t ns, const std::vector<RangeChannel>& channels) {
  Bytes b;
  b.be24(seconds).be32(ns);
  for (const RangeChannel& c : channels) {
    b.u8(c.svid).u8(c.range_mode).be24(c.transmit_seconds).be32(c.transmit_ns);
    b.s32(c.icp).be24(c.raw_code_phase).s16(c.code_disc);
  }
  return b;
}

// Each channel gets its own icp, so values stored under the wrong channel show up: a base of 1000
// gives 1000, 1001 and so on up to 1007 for eight channels.
std::vector<RangeChannel> channels_with_icp(size_t count, int32_t icp_base) {
  std::vector<RangeChannel> channels(count);
  for (size_t i = 0; i < count; ++i) {
    channels[i].svid = static_cast<uint8_t>(i + 1);
    channels[i].icp = icp_base + static_cast<int32_t>(i);
  }
  return channels;
}

TEST(RangeData, BgStoresEachChannelsMeasurement) {
  std::vector<RangeChannel> channels(6);
  // Limits of the field widths: 0xFFFFFF would come out as -1 if the 24-bit code phase were
  // sign-extended, and -32768 must keep its sign.
  channels[0] = {14, 0xC7, 345600, 999999999, -123456789, 0xFFFFFF, -32768};
  channels[5] = {31, 0x05, 604799, 1, 0x7FFFFFFF, 0x000001, 32767};

  Model m;
  decode(m, "Bg", range_payload(0xFFFFFF, 500000000, channels));

  // Seconds and nanoseconds are joined into one number: 16777215 + 500000000 / 1e9 = 16777215.5.
  EXPECT_DOUBLE_EQ(m.range.local_time, 16777215.5);
  // The measurements land in the channel table of the position record, while the range mode goes
  // to m.range under the same channel index.
  const ChannelStatus& first = m.position.channels[0];
  EXPECT_EQ(first.svid, 14);
  EXPECT_EQ(m.range.range_mode[0], 0xC7);
  EXPECT_DOUBLE_EQ(first.transmit_time, 345600.999999999);
  EXPECT_EQ(first.icp, -123456789);
  EXPECT_EQ(first.raw_code_phase, 16777215);  // unsigned on the wire, never negative
  EXPECT_EQ(first.code_disc, -32768);
  const ChannelStatus& sixth = m.position.channels[5];
  EXPECT_EQ(sixth.svid, 31);
  EXPECT_EQ(m.range.range_mode[5], 0x05);
  EXPECT_DOUBLE_EQ(sixth.transmit_time, 604799.000000001);
  EXPECT_EQ(sixth.icp, 0x7FFFFFFF);
  EXPECT_EQ(sixth.raw_code_phase, 1);
  EXPECT_EQ(sixth.code_disc, 32767);
}

// Both messages go into one model, because the icp the second finds there is what it must move to
// icp_previous before storing its own.
TEST(RangeData, EachMessageKeepsThePreviousIcpOfTheChannelsItCarries) {
  Model m;
  decode(m, "Eg", range_payload(100, 0, channels_with_icp(8, 1000)));
  for (int i = 0; i < 8; ++i) {
    // A new model holds an icp of 0, and that is what the first message shifts.
    EXPECT_EQ(m.position.channels[i].icp_previous, 0) << "first message, channel " << i;
    EXPECT_EQ(m.position.channels[i].icp, 1000 + i);
  }

  // The base of 5000 keeps new and old values apart: channel 2 must end with icp 5002 and
  // icp_previous 1002.
  decode(m, "Bg", range_payload(101, 0, channels_with_icp(6, 5000)));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(m.position.channels[i].icp_previous, 1000 + i) << i;
    EXPECT_EQ(m.position.channels[i].icp, 5000 + i) << i;
  }
  // A 6-channel message neither measures nor shifts channels 7 and 8.
  for (int i = 6; i < 8; ++i) {
    EXPECT_EQ(m.position.channels[i].icp_previous, 0) << i;
    EXPECT_EQ(m.position.channels[i].icp, 1000 + i) << i;
    EXPECT_EQ(m.position.channels[i].svid, i + 1) << i;
  }
}

// One entry in wire units, centimetres and millimetres per second. The decoded table holds metres
// and metres per second, so 1234 becomes 12.34 and 5 becomes 0.005.
struct Correction {
  uint8_t svid = 0;
  int32_t prc_cm = 0;  // 24 bits on the wire
  int16_t prrc_mm_s = 0;
  uint8_t iode = 0;
};

// The array type fixes the count at six, giving 3 + 6 * 7 = 45 bytes. Unused entries are still
// sent, as zeros.
Bytes corrections_payload(uint32_t reference_decis, const std::array<Correction, 6>& entries) {
  Bytes b;
  b.be24(reference_decis);
  for (const Correction& e : entries) b.u8(e.svid).s24(e.prc_cm).s16(e.prrc_mm_s).u8(e.iode);
  return b;
}

TEST(Corrections, CeStoresSixEntriesWithSignedCorrections) {
  std::array<Correction, 6> entries{};
  // The lowest 24-bit value: without sign extension it would read as +83886.08 m.
  entries[0] = {5, -8388608, -1, 200};  // wire 80 00 00
  entries[1] = {6, 8388607, 32767, 1};
  entries[2] = {7, -1, INT16_MIN, 0};
  entries[5] = {32, 1234, 5, 255};

  Model m;
  decode(m, "Ce", corrections_payload(0xFFFFFF, entries));

  const CorrectionTable& t = m.corrections;
  // The reference time is in tenths of a second: 16777215 * 0.1 = 1677721.5.
  EXPECT_DOUBLE_EQ(t.time_reference, 1677721.5);
  EXPECT_EQ(t.entries[0].svid, 5);
  EXPECT_DOUBLE_EQ(t.entries[0].prc, -83886.08);
  EXPECT_DOUBLE_EQ(t.entries[0].prrc, -0.001);
  EXPECT_EQ(t.entries[0].iode, 200);
  EXPECT_DOUBLE_EQ(t.entries[1].prc, 83886.07);
  EXPECT_DOUBLE_EQ(t.entries[1].prrc, 32.767);
  EXPECT_DOUBLE_EQ(t.entries[2].prc, -0.01);
  EXPECT_DOUBLE_EQ(t.entries[2].prrc, -32.768);
  EXPECT_EQ(t.entries[3].svid, 0);  // empty
  EXPECT_EQ(t.entries[5].svid, 32);
  EXPECT_DOUBLE_EQ(t.entries[5].prc, 12.34);
  EXPECT_DOUBLE_EQ(t.entries[5].prrc, 0.005);
  EXPECT_EQ(t.entries[5].iode, 255);
}

// second_part becomes 1 when the reference time is not zero and equals that of the message just
// before; otherwise it returns to 0.
TEST(Corrections, ASecondMessageWithTheSameNonZeroTimeIsAContinuation) {
  struct Step {
    const char* id;
    uint32_t reference_decis;
    uint16_t second_part;
  };
  // The link unit's Re shares the table and so the history of the receiver's Ce.
  const Step steps[] = {
      {"Ce", 1000, 0}, {"Ce", 1000, 1}, {"Ce", 1000, 1}, {"Ce", 0, 0},    {"Ce", 0, 0},
      {"Ce", 2000, 0}, {"Ce", 1000, 0}, {"Re", 1000, 1}, {"Re", 1001, 0}, {"Ce", 1001, 1},
  };
  // One model serves all steps, since each result depends on the last_reference left by the step
  // before.
  Model m;
  int n = 0;
  for (const Step& s : steps) {
    std::array<Correction, 6> entries{};
    // A different SVID per step shows that a continuation replaces the entries like any other
    // message.
    entries[0].svid = static_cast<uint8_t>(++n);
    decode(m, s.id, corrections_payload(s.reference_decis, entries));
    SCOPED_TRACE(testing::Message() << "step " << n << " " << s.id << " " << s.reference_decis);
    // The third message at 1000 stays at 1, so the flag does not toggle. After 2000, a return to
    // 1000 gives 0, because just the latest time is remembered.
    EXPECT_EQ(m.corrections.second_part, s.second_part);
    EXPECT_DOUBLE_EQ(m.corrections.last_reference, s.reference_decis * 0.1);
    EXPECT_EQ(m.corrections.entries[0].svid, n);
  }
}

TEST(LeapSecond, CodesAboveThreeKeepTheLastCode) {
  struct Case {
    uint8_t wire;
    uint16_t before, after;
  };
  // For codes 0 to 3 the value before differs from the wire code, so a skipped store would fail.
  // For 4 and 0xFF it is not zero, so a reset to 0 would fail as well.
  const Case cases[] = {{0, 2, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 2, 2}, {0xFF, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.wire));
    Model m;
    m.leap_second.leap_code = c.before;
    decode(m, "Bj", {c.wire});
    EXPECT_EQ(m.leap_second.leap_code, c.after);
  }
}

}  // namespace
}  // namespace rx
