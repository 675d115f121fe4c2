// Position/status (Ba, Ea), local offsets and extended solution (Bk, Ek).
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "conversions/conversions.h"
#include "decode/decode.h"
#include "fixtures.h"

namespace rx {
namespace {

using test::Bytes;
using test::decode;

// Milliarcseconds: 3600 arcseconds of 1000 each. Half a turn is 648000000 counts, which fits an
// int32_t.
constexpr int32_t kMasPerDeg = 3600000;

// Rounds rather than truncates, because a product such as 179.9 * 3600000 may fall just below the
// whole count and would then lose one.
int32_t mas_of(double degrees) {
  return static_cast<int32_t>(std::lround(degrees * kMasPerDeg));
}

// The four bytes of one channel, in wire order.
struct ChannelBlock {
  uint8_t svid = 0, mode = 0, sig_str = 0, status = 0;
};

// Holds wire units, not decoded ones, with a plausible date and time as defaults so that a test
// sets only what it checks. Room is kept for eight channels; a Ba payload sends the first six.
struct PositionFields {
  uint8_t month = 7, day = 14;
  uint16_t year = 1996;
  uint8_t hour = 13, minutes = 45, whole_seconds = 30;
  uint32_t nanoseconds = 250000000;
  int32_t latitude_mas = 0, longitude_mas = 0;
  int32_t height_cm = 0, height_msl_cm = 0;
  uint16_t velocity_cm_s = 0, heading_decideg = 0, dop_tenths = 0;
  uint8_t dop_type = 0, visible = 0, tracked = 0;
  std::array<ChannelBlock, 8> channels{};
  uint8_t status = 0;
};

// The fixed part is 36 bytes, then four per channel and one status byte: 61 for Ba with six
// channels, 69 for Ea with eight. Another count fails the length check in decode, which returns
// before decoding and leaves the model as it was.
Bytes position_payload(const PositionFields& f, size_t channel_count) {
  Bytes b;
  b.u8(f.month).u8(f.day).be16(f.year).u8(f.hour).u8(f.minutes).u8(f.whole_seconds);
  b.be32(f.nanoseconds).s32(f.latitude_mas).s32(f.longitude_mas);
  b.s32(f.height_cm).s32(f.height_msl_cm);
  b.be16(f.velocity_cm_s).be16(f.heading_decideg).be16(f.dop_tenths);
  b.u8(f.dop_type).u8(f.visible).u8(f.tracked);
  for (size_t i = 0; i < channel_count; ++i) {
    const ChannelBlock& c = f.channels[i];
    b.u8(c.svid).u8(c.mode).u8(c.sig_str).u8(c.status);
  }
  // Status comes after the channel blocks, so its offset depends on their number: 60 in Ba, 68 in
  // Ea.
  b.u8(f.status);
  return b;
}

TEST(PositionStatus, BaStoresEveryFieldInItsUnit) {
  PositionFields f;
  // The odd counts beyond whole degrees fill the low bytes too, so a lost or swapped byte changes
  // the result.
  f.latitude_mas = 37 * kMasPerDeg + 1234;
  f.longitude_mas = -(122 * kMasPerDeg + 5678);
  f.height_cm = 1234567;
  f.height_msl_cm = -250;
  f.velocity_cm_s = 1234;
  f.heading_decideg = 3599;
  f.dop_tenths = 25;
  f.dop_type = 2;
  f.visible = 9;
  f.tracked = 6;
  for (uint8_t i = 0; i < 6; ++i) f.channels[i] = {uint8_t(i + 1), uint8_t(0x80 + i), 200, 0x91};
  f.status = kStatus3D | kStatusDifferential;

  Model m;
  decode(m, "Ba", position_payload(f, 6));

  const PositionStatus& p = m.position;
  EXPECT_EQ(p.month, 7);
  EXPECT_EQ(p.day, 14);
  EXPECT_EQ(p.year, 1996);
  EXPECT_EQ(p.hour, 13);
  EXPECT_EQ(p.minutes, 45);
  // 30 whole seconds plus 250000000 ns.
  EXPECT_DOUBLE_EQ(p.seconds, 30.25);
  // The factor is pi / 648000000 radians per count, written out here so that the check does not
  // lean on the conversion functions.
  EXPECT_DOUBLE_EQ(p.latitude, (37 * kMasPerDeg + 1234) * 4.84813681109537e-9);
  EXPECT_DOUBLE_EQ(p.longitude, -(122 * kMasPerDeg + 5678) * 4.84813681109537e-9);
  EXPECT_DOUBLE_EQ(p.height, 12345.67);
  EXPECT_DOUBLE_EQ(p.height_msl, -2.5);
  EXPECT_DOUBLE_EQ(p.velocity, 12.34);
  EXPECT_DOUBLE_EQ(p.heading, 359.9);
  EXPECT_DOUBLE_EQ(p.dop, 2.5);
  EXPECT_EQ(p.dop_type, 2);  // any non-zero value means HDOP; kept as received
  EXPECT_EQ(p.no_vis_sat, 9);
  EXPECT_EQ(p.no_tracked, 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.channels[i].svid, i + 1);
    EXPECT_EQ(p.channels[i].ch_mode, 0x80 + i);
    EXPECT_EQ(p.channels[i].sig_str, 200);
    EXPECT_EQ(p.channels[i].ch_stat, 0x91);
  }
  EXPECT_EQ(p.rcvr_status, kStatus3D | kStatusDifferential);
}

// Order matters: the eight-channel message goes first, so that channels seven and eight hold
// something for the six-channel one to preserve.
TEST(PositionStatus, EaFillsEightChannelsAndALaterBaKeepsChannelsSevenAndEight) {
  PositionFields eight;
  for (uint8_t i = 0; i < 8; ++i) eight.channels[i] = {uint8_t(10 + i), 1, uint8_t(50 + i), 2};
  eight.status = 0x55;
  PositionFields six;
  for (uint8_t i = 0; i < 6; ++i) six.channels[i] = {uint8_t(20 + i), 3, 99, 4};
  six.status = 0x20;

  Model m;
  decode(m, "Ea", position_payload(eight, 8));
  EXPECT_EQ(m.position.channels[7].svid, 17);
  EXPECT_EQ(m.position.rcvr_status, 0x55);  // the status byte follows the eighth block

  decode(m, "Ba", position_payload(six, 6));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.position.channels[i].svid, 20 + i) << i;
  // Left from the Ea: 10 + 6 = 16 for the SVID and 50 + 6 = 56 for the signal strength.
  EXPECT_EQ(m.position.channels[6].svid, 16);
  EXPECT_EQ(m.position.channels[6].sig_str, 56);
  EXPECT_EQ(m.position.channels[7].svid, 17);
  EXPECT_EQ(m.position.channels[7].sig_str, 57);
  EXPECT_EQ(m.position.rcvr_status, 0x20);
}

TEST(PositionStatus, ExtremeWireValuesDecodeWithoutOverflow) {
  struct Case {
    const char* name;
    int32_t latitude_mas;
    uint8_t whole_seconds;
    uint32_t nanoseconds;
    double seconds;
  };
  // INT32_MIN is about -596.5 degrees, far outside any latitude, yet it must come through
  // unclamped. The nanosecond count has all bits set and would read as -1 if taken as signed; the
  // resulting 63.29 s is not carried into the minutes.
  const Case cases[] = {
      {"most negative latitude count", INT32_MIN, 0, 0, 0.0},
      {"most positive latitude count", INT32_MAX, 0, 0, 0.0},
      {"largest nanosecond count", 0, 59, 4294967295u, 59 + 4.294967295},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PositionFields f;
    f.latitude_mas = c.latitude_mas;
    f.whole_seconds = c.whole_seconds;
    f.nanoseconds = c.nanoseconds;
    Model m;
    decode(m, "Ba", position_payload(f, 6));
    EXPECT_EQ(std::signbit(m.position.latitude), c.latitude_mas < 0);
    // Converting back must give the very same count, which shows that no precision was lost at
    // either end of the range.
    EXPECT_EQ(radians_to_mas(m.position.latitude), c.latitude_mas);
    EXPECT_DOUBLE_EQ(m.position.seconds, c.seconds);
  }
}

TEST(LocalOffsets, AreMetresFromTheReferencePointOnTheShortWayRound) {
  struct Case {
    const char* name;
    double ref_lat_deg, ref_lon_deg, ref_height_m;
    int32_t lat_mas, lon_mas, height_cm;
    double north, east, vertical;
  };
  const int32_t deg = kMasPerDeg;
  // Across the date line the raw difference is -359.8 degrees and has to become +0.2. With 1000 m
  // of height the arc grows by 1000 * 0.0034907 = 3.49 m. At 60 N half the equatorial length would
  // be 11131.95 m; the expected 11160.0 is longer because the ellipsoid's east-west radius of
  // curvature grows towards the pole.
  const Case cases[] = {
      // 0.2 degree of longitude on the equator of WGS-84 is 22263.9 m.
      {"reference 179.9 E, position 179.9 W", 0, 179.9, 0, 0, mas_of(-179.9), 0, 0, 22263.9, 0},
      {"reference 179.9 W, position 179.9 E", 0, -179.9, 0, 0, mas_of(179.9), 0, 0, -22263.9, 0},
      {"height raises the radius", 0, 179.9, 0, 0, mas_of(-179.9), 100000, 0, 22267.39, 1000},
      // One degree of latitude at the equator is 110574.6 m on WGS-84.
      {"one degree north", 0, 0, 0, deg, 0, 0, 110574.6, 0, 0},
      {"one degree south", 0, 0, 0, -deg, 0, 0, -110574.6, 0, 0},
      // East is scaled by the cosine of the reference latitude.
      {"0.2 degree east at 60 N", 60, 0, 0, 60 * deg, deg / 5, 0, 0, 11160.0, 0},
      {"vertical from the reference height", 0, 0, 100, 0, 0, 25050, 0, 0, 150.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    DecodeOptions options;
    // The reference passes through the same whole counts as the wire position, so equal degrees
    // give equal angles and no rounding remainder enters the offsets.
    options.reference.ref_latitude = mas_to_radians(mas_of(c.ref_lat_deg));
    options.reference.ref_longitude = mas_to_radians(mas_of(c.ref_lon_deg));
    options.reference.ref_height = c.ref_height_m;
    // Status stays 0 here: the offsets are worked out even for a position that reports no fix.
    PositionFields f;
    f.latitude_mas = c.lat_mas;
    f.longitude_mas = c.lon_mas;
    f.height_cm = c.height_cm;
    decode(m, "Ba", position_payload(f, 6), options);
    EXPECT_NEAR(m.position.north, c.north, 0.1);
    EXPECT_NEAR(m.position.east, c.east, 0.1);
    EXPECT_NEAR(m.position.vertical, c.vertical, 0.01);
  }
}

// The offsets are on WGS-84 until the receiver has told its datum, on its ellipsoid
// after; the datum record is the datum answer's alone, which a position never changes.
TEST(LocalOffsets, AnUnsetEllipsoidIsTakenAsWgs84AndASetOneIsUsed) {
  struct Case {
    const char* name;
    double sma, inv_flattening, dx;
    double east;
  };
  // Axis and flattening count only as a pair; with either at zero both are taken from WGS-84. The
  // Airy result is 2 m shorter, well beyond the 0.1 m tolerance, and the 375 m datum shift does
  // not enter it.
  const Case cases[] = {
      {"nothing set", 0, 0, 0, 22263.9},
      {"axis missing", 0, 299.3249646, 12.5, 22263.9},
      {"flattening missing", 6377563.396, 0, -3, 22263.9},
      // 0.2 degree on the equator of the Airy ellipsoid.
      {"Airy ellipsoid", 6377563.396, 299.3249646, 375, 22261.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    // The datum has to be in the model before decoding, since the offsets are calculated while the
    // position is decoded.
    m.settings.datum_sma = c.sma;
    m.settings.datum_inv_flattening = c.inv_flattening;
    m.settings.datum_dx = c.dx;
    m.settings.datum_dy = c.dx;
    m.settings.datum_dz = c.dx;
    PositionFields f;
    f.longitude_mas = kMasPerDeg / 5;
    decode(m, "Ba", position_payload(f, 6));
    // Falling back to WGS-84 must not write its values into the settings, so the zeros have to
    // survive as well.
    EXPECT_DOUBLE_EQ(m.settings.datum_sma, c.sma);
    EXPECT_DOUBLE_EQ(m.settings.datum_inv_flattening, c.inv_flattening);
    EXPECT_DOUBLE_EQ(m.settings.datum_dx, c.dx);
    EXPECT_DOUBLE_EQ(m.settings.datum_dy, c.dx);
    EXPECT_DOUBLE_EQ(m.settings.datum_dz, c.dx);
    EXPECT_NEAR(m.position.east, c.east, 0.1);
  }
}

// Signedness follows the wire: the DOPs, aodd and offset are unsigned, the other 16-bit values
// signed. Most fields are tenths; the ECEF coordinates are centimetres and ure is a raw byte.
struct ExtendedFields {
  uint16_t gdop = 0, pdop = 0, hdop = 0, vdop = 0, tdop = 0;
  int16_t magvar = 0, v_north = 0, v_east = 0, v_up = 0;
  uint16_t aodd = 0;
  int32_t ecef_x = 0, ecef_y = 0, ecef_z = 0;
  std::array<uint8_t, 8> ure{};
  std::array<int16_t, 10> a_inv{};
  int16_t clock_bias = 0;
  uint16_t offset = 0;
};

// One ure byte per channel sits in the middle, so all that follows moves with the channel count:
// a_inv starts at byte 38 with six channels and at byte 40 with eight. The whole payload is 56
// bytes plus the channel count.
Bytes extended_payload(const ExtendedFields& f, size_t channel_count) {
  Bytes b;
  b.be16(f.gdop).be16(f.pdop).be16(f.hdop).be16(f.vdop).be16(f.tdop);
  b.s16(f.magvar).s16(f.v_north).s16(f.v_east).s16(f.v_up).be16(f.aodd);
  b.s32(f.ecef_x).s32(f.ecef_y).s32(f.ecef_z);
  for (size_t i = 0; i < channel_count; ++i) b.u8(f.ure[i]);
  for (int16_t element : f.a_inv) b.s16(element);
  b.s16(f.clock_bias).be16(f.offset);
  return b;
}

TEST(ExtendedSolution, EkStoresEveryFieldAndTheUreOfEightChannels) {
  ExtendedFields f;
  f.gdop = 31;
  f.pdop = 25;
  f.hdop = 14;
  f.vdop = 20;
  f.tdop = 12;
  f.magvar = 154;
  f.v_north = 12;
  f.v_east = -7;
  f.v_up = 3;
  f.aodd = 45;
  f.ecef_x = -269000012;
  f.ecef_y = -430000034;
  f.ecef_z = 386000056;
  f.ure = {1, 2, 3, 4, 5, 6, 7, 63};
  // Ten different values, so that a shifted or swapped element shows; the negative last one checks
  // the sign.
  f.a_inv = {10, 11, 12, 13, 22, 23, 24, 33, 34, -44};
  f.clock_bias = 1234;
  f.offset = 56;

  Model m;
  decode(m, "Ek", extended_payload(f, 8));

  const ExtendedSolution& e = m.extended;
  EXPECT_DOUBLE_EQ(e.gdop, 3.1);
  EXPECT_DOUBLE_EQ(e.pdop, 2.5);
  EXPECT_DOUBLE_EQ(e.hdop, 1.4);
  EXPECT_DOUBLE_EQ(e.vdop, 2.0);
  EXPECT_DOUBLE_EQ(e.tdop, 1.2);
  EXPECT_DOUBLE_EQ(e.magvar, 15.4);
  EXPECT_DOUBLE_EQ(e.v_north, 1.2);
  EXPECT_DOUBLE_EQ(e.v_east, -0.7);
  EXPECT_DOUBLE_EQ(e.v_up, 0.3);
  EXPECT_DOUBLE_EQ(e.aodd, 4.5);
  EXPECT_DOUBLE_EQ(e.ecef_x, -2690000.12);
  EXPECT_DOUBLE_EQ(e.ecef_y, -4300000.34);
  EXPECT_DOUBLE_EQ(e.ecef_z, 3860000.56);
  const double a_inv[10] = {1.0, 1.1, 1.2, 1.3, 2.2, 2.3, 2.4, 3.3, 3.4, -4.4};
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(e.a_inv[i], a_inv[i]) << i;
  EXPECT_DOUBLE_EQ(e.clock_bias, 123.4);
  EXPECT_DOUBLE_EQ(e.offset, 5.6);
  // The ure bytes land in the channels of the position record, not in the extended solution, and
  // are stored unscaled.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.position.channels[i].ure, f.ure[i]) << i;
}

// The same bit patterns are read both ways: FF FF is -0.1 in magvar but 6553.5 in aodd, and 80 00
// is -3276.8 in v_up but 3276.8 in offset.
TEST(ExtendedSolution, SignedFieldsGoNegativeAndUnsignedOnesNever) {
  ExtendedFields f;
  f.magvar = -1;        // FF FF
  f.v_up = INT16_MIN;   // 80 00
  f.clock_bias = -250;  // high bit set
  f.aodd = 0xFFFF;
  f.offset = 0x8000;
  f.ure = {9, 9, 9, 9, 9, 9, 0, 0};

  Model m;
  // Set beforehand to values the message does not hold, so that any write to channels seven and
  // eight would be noticed.
  m.position.channels[6].ure = 63;
  m.position.channels[7].ure = 62;
  decode(m, "Bk", extended_payload(f, 6));

  EXPECT_DOUBLE_EQ(m.extended.magvar, -0.1);
  EXPECT_DOUBLE_EQ(m.extended.v_up, -3276.8);
  EXPECT_DOUBLE_EQ(m.extended.clock_bias, -25.0);
  EXPECT_DOUBLE_EQ(m.extended.aodd, 6553.5);
  EXPECT_DOUBLE_EQ(m.extended.offset, 3276.8);
  EXPECT_EQ(m.position.channels[5].ure, 9);
  EXPECT_EQ(m.position.channels[6].ure, 63);  // a 6-channel message leaves 7 and 8
  EXPECT_EQ(m.position.channels[7].ure, 62);
}

}  // namespace
}  // namespace rx
