// The data messages: layouts of the console's message table, values of one epoch.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "conversions/byte_reader.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "sim/messages.h"
#include "sim/navigation.h"

namespace rx::sim {
namespace {

// Builds each data message from a computed epoch and reads it back field by field, comparing the
// fields with the epoch they came from. Fixture holds the settings, the channel table and the
// epoch; Built holds the bytes and the length returned by the build function. A changed setting
// reaches a message only after recompute, because the builders read the epoch and not the
// settings. Framing is checked in one helper against the console's message table, so the tests
// themselves deal mainly with payload layout, scaling and ordering.
constexpr double kT0 = 1710498030.0;  // 2024-03-15 10:20:30 UTC, a Friday
// kDegree is one degree in radians, so this comes to about 206264806 milliarcseconds per radian.
constexpr double kMasPerRadian = 3600000.0 / kDegree;

// The length has to be stored from the build call before frame() or payload() is used; until then
// it is 0.
struct Built {
  std::array<uint8_t, 256> buffer{};
  uint16_t length = 0;
  std::span<const uint8_t> frame() const { return std::span<const uint8_t>(buffer.data(), length); }
  // Cuts off @@ and the identifier in front and checksum, CR and LF behind: a 68-byte frame leaves
  // 61. The length must be at least 7, since the subtraction is unsigned.
  std::span<const uint8_t> payload() const { return frame().subspan(4, length - 7u); }
};

// Checks the frame against the console's table: identifier, length, checksum, CR LF.
void expect_table_frame(const Built& b, const char* id) {
  // Keeps the indexing from the end below within the frame. A fatal failure returns from this
  // helper only, and the calling test goes on.
  ASSERT_GE(b.length, 7) << id;
  EXPECT_EQ(b.buffer[0], '@');
  EXPECT_EQ(b.buffer[1], '@');
  EXPECT_EQ(b.buffer[2], id[0]);
  EXPECT_EQ(b.buffer[3], id[1]);
  const MessageTable table;
  EXPECT_EQ(b.length, MessageTable::total_length(table.lookup(id[0], id[1]))) << id;
  EXPECT_EQ(b.buffer[b.length - 3], frame_checksum(b.frame())) << id;
  EXPECT_EQ(b.buffer[b.length - 2], 0x0D);
  EXPECT_EQ(b.buffer[b.length - 1], 0x0A);
}

// The order of the members matters: epoch is initialised last, from the settings and table
// declared before it.
struct Fixture {
  SettingsInForce settings = default_settings();
  ChannelTable table;
  Epoch epoch;
  Fixture(int channels, double t = kT0) : epoch(compute_epoch(settings, table, channels, t)) {}
  // Passes the same table again, so channel assignments carry over from the previous epoch.
  void recompute(int channels, double t = kT0) {
    epoch = compute_epoch(settings, table, channels, t);
  }
};

TEST(Messages, PositionStatus) {
  for (int channels : {6, 8}) {
    Fixture fx(channels);
    Built b;
    b.length = build_position(fx.epoch, channels, b.buffer);
    expect_table_frame(b, channels == 8 ? "Ea" : "Ba");
    ByteReader r(b.payload());
    EXPECT_EQ(r.u8(), 3);      // month
    EXPECT_EQ(r.u8(), 15);     // day
    EXPECT_EQ(r.u16(), 2024);  // year
    EXPECT_EQ(r.u8(), 10);     // hour
    EXPECT_EQ(r.u8(), 20);     // minutes
    EXPECT_EQ(r.u8(), 30);     // seconds
    EXPECT_EQ(r.u32(), 0u);    // nanoseconds
    const TrackPoint& p = fx.epoch.track;
    EXPECT_NEAR(r.s32(), p.position.latitude_rad * kMasPerRadian, 1.0);   // mas
    EXPECT_NEAR(r.s32(), p.position.longitude_rad * kMasPerRadian, 1.0);  // mas
    EXPECT_NEAR(r.s32(), p.position.height_m * 100, 1.0);                 // cm
    EXPECT_NEAR(r.s32(), p.height_msl_m * 100, 1.0);                      // cm
    EXPECT_EQ(r.u16(), 100);                                              // 1 m/s in cm/s
    EXPECT_NEAR(r.u16(), p.heading_deg * 10, 0.5);                        // 0.1 degree
    EXPECT_EQ(r.u16(), std::lround(fx.epoch.dops.pdop * 10));             // PDOP tenths
    EXPECT_EQ(r.u8(), 0);                                                 // the DOP is a PDOP
    EXPECT_EQ(r.u8(), fx.epoch.sky.count);                                // visible
    EXPECT_EQ(r.u8(), channels);                                          // tracked
    std::set<int> svids;
    int used = 0;
    for (int c = 0; c < channels; ++c) {
      const uint8_t svid = r.u8();
      const uint8_t mode = r.u8();
      const uint8_t strength = r.u8();
      const uint8_t status = r.u8();
      EXPECT_EQ(svid, fx.epoch.channels[c].svid);
      svids.insert(svid);
      EXPECT_EQ(mode, kChannelModeTracking);
      EXPECT_GE(strength, 32);
      EXPECT_LE(strength, 55);
      used += (status & kChannelUsed) ? 1 : 0;
    }
    // A set drops duplicates, so this size means that no satellite sits on two channels.
    EXPECT_EQ(svids.size(), static_cast<size_t>(channels));
    // Best of four is the default, so four are used whether six or eight are tracked.
    EXPECT_EQ(used, 4);
    EXPECT_EQ(r.u8(), kStatus3dFix);
    // Shows that the fields read above make up the whole payload: 37 bytes plus 4 per channel, so
    // 61 or 69.
    EXPECT_EQ(r.remaining(), 0u);
  }
}

TEST(Messages, PositionReportsHdopWhenChosenAndIdleChannels) {
  Fixture fx(6);
  fx.settings.payload[find_request("Aj")][0] = 2;   // HDOP
  fx.settings.payload[find_request("Ag")][0] = 60;  // few satellites that high
  fx.recompute(6);
  // Without an idle channel the loop below would check nothing, so the test stops if the 60 degree
  // mask still leaves six satellites.
  ASSERT_LT(fx.epoch.tracked, 6);
  Built b;
  b.length = build_position(fx.epoch, 6, b.buffer);
  ByteReader r(b.payload());
  // Date and time take 11 bytes, the four position values 16, speed and heading 4.
  r.skip(31);
  const uint16_t dop = r.u16();
  EXPECT_EQ(r.u8(), 1);  // HDOP
  // So few satellites may give no DOP solution, and then there is no value to compare.
  if (fx.epoch.dops.valid) {
    EXPECT_EQ(dop, std::lround(fx.epoch.dops.hdop * 10));
  }
  r.skip(2);
  for (int c = 0; c < 6; ++c) {
    const bool idle = fx.epoch.channels[c].svid == 0;
    // Reads satellite, mode, strength and status in one go; an idle channel must have all four
    // bytes zero.
    const uint32_t block = r.u32();
    if (idle) {
      EXPECT_EQ(block, 0u) << c;
    }
  }
  const uint8_t status = r.u8();
  EXPECT_EQ(status, fx.epoch.used >= 4   ? kStatus3dFix
                    : fx.epoch.used == 3 ? kStatus2dFix
                                         : kStatusInsufficientSats);
}

TEST(Messages, VisibleSatellites) {
  Fixture fx(6);
  const int ignored = fx.epoch.sky.satellites[2].svid;
  // Comes before the next line because satellites 1 to 8 have their bits in this same byte.
  fx.settings.payload[find_request("Am")][4] = 0;
  // The ignore mask fills bytes 1 to 4, highest satellites first. Satellite 7 is bit 6 of byte 4
  // (0x40); satellite 12 is bit 3 of byte 3 (0x08).
  fx.settings.payload[find_request("Am")][1 + 3 - (ignored - 1) / 8] =
      static_cast<uint8_t>(1u << ((ignored - 1) % 8));
  fx.recompute(6);
  Built b;
  b.length = build_visibility(fx.epoch, b.buffer);
  expect_table_frame(b, "Bb");
  ByteReader r(b.payload());
  const int count = r.u8();
  // An ignored satellite is still listed and counted; only its health byte changes.
  EXPECT_EQ(count, fx.epoch.sky.count);
  int previous_elevation = 91;
  // The message has twelve places whatever the count, and those past it must be zero.
  for (int i = 0; i < 12; ++i) {
    const uint8_t svid = r.u8();
    const int16_t doppler = r.s16();
    const int8_t elevation = r.s8();
    const uint16_t azimuth = r.u16();
    const uint8_t health = r.u8();
    if (i >= count) {
      EXPECT_EQ(svid | doppler | elevation | azimuth | health, 0) << i;
      continue;
    }
    const SkySatellite& s = fx.epoch.sky.satellites[i];
    EXPECT_EQ(svid, s.svid);
    EXPECT_NEAR(doppler, s.doppler_hz, 0.5);
    // Equal values are allowed, since whole degrees can tie.
    EXPECT_LE(elevation, previous_elevation);
    previous_elevation = elevation;
    EXPECT_GE(elevation, 5);
    EXPECT_LT(azimuth, 360);
    EXPECT_EQ(health, svid == ignored ? 1 : 0) << int(svid);
  }
}

TEST(Messages, DopTableBestOfFourMatchesThePosition) {
  for (int places : {6, 8}) {
    Fixture fx(places);
    Built b;
    b.length = build_dop_table(fx.epoch, places, b.buffer);
    expect_table_frame(b, places == 8 ? "Ec" : "Bc");
    ByteReader r(b.payload());
    EXPECT_EQ(r.u8(), 1);  // PDOP, as in force
    EXPECT_EQ(r.u8(), 9);  // valid combinations: 15 or 70 candidates, nine kept
    EXPECT_EQ(r.u8(), 4);  // best of four
    std::set<uint8_t> tracked;
    for (const auto& ch : fx.epoch.channels) tracked.insert(ch.svid);
    uint16_t previous = 0;
    for (int i = 0; i < 9; ++i) {
      const uint16_t xdop = r.u16();
      if (i == 0) {
        EXPECT_EQ(xdop, std::lround(fx.epoch.dops.pdop * 10)) << "the best is the one in use";
      }
      EXPECT_GE(xdop, previous);
      previous = xdop;
      int satellites = 0;
      // A row has one byte per channel place, six or eight, and zeros fill the places beyond the
      // four satellites of the combination.
      for (int k = 0; k < places; ++k) {
        const uint8_t svid = r.u8();
        if (svid != 0) {
          ++satellites;
          EXPECT_TRUE(tracked.count(svid)) << int(svid);
        }
      }
      EXPECT_EQ(satellites, 4);
    }
    EXPECT_EQ(r.remaining(), 0u);
  }
}

TEST(Messages, DopTableAllInView) {
  Fixture fx(6);
  fx.settings.payload[find_request("Ar")][0] = 1;
  fx.settings.payload[find_request("Aj")][0] = 0;  // GDOP
  fx.recompute(6);
  Built b;
  b.length = build_dop_table(fx.epoch, 6, b.buffer);
  ByteReader r(b.payload());
  EXPECT_EQ(r.u8(), 0);  // GDOP
  EXPECT_EQ(r.u8(), 7);  // all six, then each one left out
  EXPECT_EQ(r.u8(), 6);  // N in view
  // The first row is the full set, the one the epoch's own solution uses in this mode.
  EXPECT_EQ(r.u16(), std::lround(fx.epoch.dops.gdop * 10));
  int first = 0;
  for (int k = 0; k < 6; ++k) first += r.u8() != 0 ? 1 : 0;
  EXPECT_EQ(first, 6);
}

TEST(Messages, RangeDataGivesPseudorangesAndRangeRates) {
  for (int channels : {6, 8}) {
    Fixture fx(channels, kT0);
    // A copy, because recompute overwrites fx.epoch. The shared channel table keeps each satellite
    // on its channel, which the comparison channel by channel relies on.
    const Epoch first = fx.epoch;
    fx.recompute(channels, kT0 + 1);
    const Epoch second = fx.epoch;
    Built a;
    Built b;
    a.length = build_range(first, channels, a.buffer);
    b.length = build_range(second, channels, b.buffer);
    expect_table_frame(a, channels == 8 ? "Eg" : "Bg");
    ByteReader ra(a.payload());
    ByteReader rb(b.payload());
    const double local_a = ra.u24() + ra.u32() * 1e-9;
    const double local_b = rb.u24() + rb.u32() * 1e-9;
    // This is 469248 s into the GPS week: 30 s of UTC plus 18 leap seconds give the 48.
    EXPECT_DOUBLE_EQ(local_a, 5 * 86400.0 + 10 * 3600 + 20 * 60 + 48);
    EXPECT_DOUBLE_EQ(local_b - local_a, 1.0);
    for (int c = 0; c < channels; ++c) {
      const uint8_t svid = ra.u8();
      ASSERT_EQ(svid, rb.u8());
      EXPECT_EQ(ra.u8(), kRangeModeTracking);
      rb.skip(1);
      const double transmit = ra.u24() + ra.u32() * 1e-9;
      // Skips what was just read from the first message, 3 bytes of seconds and 4 of nanoseconds,
      // so both readers stay at the same field.
      rb.skip(7);
      const uint32_t icp_a = ra.u32();
      const uint32_t icp_b = rb.u32();
      const uint32_t code = ra.u24();
      rb.skip(3 + 2);
      const int16_t disc = ra.s16();
      // As the range page forms them.
      const double pr = (local_a - transmit) * kSpeedOfLightMps;
      const SkySatellite& s = first.channels[c].satellite;
      EXPECT_NEAR(pr, s.range_m + first.clock_bias_m, 1.0) << int(svid);
      EXPECT_GT(pr, 19.0e6);
      EXPECT_LT(pr, 27.0e6);
      // The phase counts 1/65536 of a cycle and may wrap between the two messages. Unsigned
      // subtraction followed by the signed cast still gives the true change: from 0xFFFF0000 to
      // 0x00010000 is 131072, or 2 cycles, about 0.38 m.
      const double rate = static_cast<int32_t>(icp_b - icp_a) * (kL1WavelengthM / 65536.0);
      // The carrier phase change over the second is the mean range rate.
      const double mean_rate = (s.range_rate_mps + second.channels[c].satellite.range_rate_mps) / 2;
      // The drift of the receiver clock adds to the measured rate of each satellite alike.
      EXPECT_NEAR(rate, mean_rate + kClockDriftMps, 0.005) << int(svid);
      EXPECT_LT(code, 1023u * 1024u);
      EXPECT_LE(std::abs(disc), 40);
    }
    EXPECT_EQ(ra.remaining(), 0u);
  }
}

TEST(Messages, CorrectionsInOneOrTwoParts) {
  Fixture six(6);
  Built b;
  b.length = build_corrections(six.epoch, 0, b.buffer);
  expect_table_frame(b, "Ce");
  ByteReader r(b.payload());
  // The 469248 s of the range test, in tenths.
  EXPECT_EQ(r.u24(), 4692480u);  // reference time, 0.1 s
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(r.u8(), six.epoch.channels[i].svid);
    EXPECT_LT(std::abs(r.s24()), 500);  // within 5 m
    EXPECT_LT(std::abs(r.s16()), 20);   // within 0.02 m/s
    r.skip(1);
  }

  Fixture eight(8);
  Built second;
  // Part 1 carries channels 7 and 8 in its first two places and leaves the other four zero.
  second.length = build_corrections(eight.epoch, 1, second.buffer);
  expect_table_frame(second, "Ce");
  ByteReader r2(second.payload());
  EXPECT_EQ(r2.u24(), 4692480u);  // the same reference time marks the second part
  for (int i = 0; i < 6; ++i) {
    const uint8_t svid = r2.u8();
    EXPECT_EQ(svid, i < 2 ? eight.epoch.channels[6 + i].svid : 0) << i;
    // Also requires the first two to be real satellites; the line above alone would accept a 0
    // from an idle channel.
    EXPECT_NE(svid == 0, i < 2);
    r2.skip(6);
  }
}

TEST(Messages, ExtendedSolution) {
  for (int channels : {6, 8}) {
    Fixture fx(channels);
    Built b;
    b.length = build_extended(fx.epoch, channels, b.buffer);
    expect_table_frame(b, channels == 8 ? "Ek" : "Bk");
    ByteReader r(b.payload());
    const Dops& d = fx.epoch.dops;
    EXPECT_EQ(r.u16(), std::lround(d.gdop * 10));
    EXPECT_EQ(r.u16(), std::lround(d.pdop * 10));
    EXPECT_EQ(r.u16(), std::lround(d.hdop * 10));
    EXPECT_EQ(r.u16(), std::lround(d.vdop * 10));
    EXPECT_EQ(r.u16(), std::lround(d.tdop * 10));
    EXPECT_EQ(r.s16(), 25);  // magnetic variation, 0.1 degree
    const int16_t v_north = r.s16();
    const int16_t v_east = r.s16();
    // Each component is rounded to 0.1 m/s, which can shift the combined speed by up to 0.7
    // counts.
    EXPECT_NEAR(std::hypot(v_north, v_east), 10, 1.0);  // 1 m/s in 0.1 m/s
    EXPECT_LE(std::abs(r.s16()), 1);                    // up
    EXPECT_EQ(r.u16(), 0);                              // age of differential data
    const Vec3 ecef = geodetic_to_ecef(fx.epoch.track.position);
    EXPECT_NEAR(r.s32(), ecef.x * 100, 1.0);
    EXPECT_NEAR(r.s32(), ecef.y * 100, 1.0);
    EXPECT_NEAR(r.s32(), ecef.z * 100, 1.0);
    for (int c = 0; c < channels; ++c) {
      const uint8_t ure = r.u8();
      EXPECT_GE(ure, 2);
      EXPECT_LE(ure, 7);
    }
    // The upper triangle of a symmetric 4x4 matrix, row by row: a11 to a14, a22 to a24, a33, a34,
    // a44. That puts a22 at index 4 and a33 at index 7.
    std::array<double, 10> a{};
    for (double& v : a) v = r.s16() * 0.1;
    // Two entries, each rounded to 0.1, can be off by 0.1 together, so the tolerance is wider than
    // for a33 alone.
    EXPECT_NEAR(a[0] + a[4], d.hdop * d.hdop, 0.15);  // a11 + a22
    EXPECT_NEAR(a[7], d.vdop * d.vdop, 0.1);          // a33
    EXPECT_NEAR(r.s16() * 0.1, fx.epoch.clock_bias_m, 0.05);
    EXPECT_EQ(r.u16(), 5);  // oscillator offset 0.5 m/s
    EXPECT_EQ(r.remaining(), 0u);
  }
}

TEST(Messages, LeapSecond) {
  Built b;
  // Needs no epoch, as the builder takes only the buffer.
  b.length = build_leap_second(b.buffer);
  expect_table_frame(b, "Bj");
  EXPECT_EQ(b.payload()[0], 0);
}

}  // namespace
}  // namespace rx::sim
