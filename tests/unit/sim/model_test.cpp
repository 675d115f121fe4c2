// The receiver model: clock, track, constellation, DOPs and channel assignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "sim/dop.h"
#include "sim/navigation.h"
#include "sim/sim_time.h"
#include "sim/sky.h"
#include "sim/track.h"

namespace rx::sim {
namespace {

constexpr double kT0 = 1710498030.0;  // 2024-03-15 10:20:30 UTC, a Friday

TEST(SimTime, CivilDatesAndGpsWeekSeconds) {
  struct Case {
    double unix_s;
    CivilTime expected;
  };
  const Case cases[] = {
      {kT0 + 0.25, {2024, 3, 15, 10, 20, 30, 250000000}},
      {951868799.0, {2000, 2, 29, 23, 59, 59, 0}},  // leap day of a century year
      {0.0, {1970, 1, 1, 0, 0, 0, 0}},
      {-3600.0, {1969, 12, 31, 23, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const CivilTime t = civil_from_unix(c.unix_s);
    EXPECT_EQ(t.year, c.expected.year) << c.unix_s;
    EXPECT_EQ(t.month, c.expected.month) << c.unix_s;
    EXPECT_EQ(t.day, c.expected.day) << c.unix_s;
    EXPECT_EQ(t.hour, c.expected.hour) << c.unix_s;
    EXPECT_EQ(t.minute, c.expected.minute) << c.unix_s;
    EXPECT_EQ(t.second, c.expected.second) << c.unix_s;
    EXPECT_NEAR(t.nanoseconds, c.expected.nanoseconds, 1000) << c.unix_s;
  }
  // Friday 10:20:30 UTC is 5 days, 10:20:48 into the GPS week (18 leap seconds).
  EXPECT_DOUBLE_EQ(gps_seconds_of_week(kT0), 5 * 86400.0 + 10 * 3600 + 20 * 60 + 48);
}

TEST(Track, MovesAboutOneMetrePerSecondNearTheCentre) {
  const Vec3 centre = geodetic_to_ecef(kTrackCentre);
  for (double t : {kT0, kT0 + 77.0, kT0 + 600.5, kT0 + 1e5}) {
    const TrackPoint a = track_at(t);
    const TrackPoint b = track_at(t + 1.0);
    const Vec3 pa = geodetic_to_ecef(a.position);
    const double step = norm(geodetic_to_ecef(b.position) - pa);
    EXPECT_NEAR(step, 1.0, 0.05) << t;
    EXPECT_NEAR(norm(pa - centre), kTrackRadiusM, 2.0) << t;
    EXPECT_NEAR(a.height_msl_m, a.position.height_m - kGeoidSeparationM, 1e-9);
    // The heading points where the next position lies.
    const Vec3 d = to_enu(enu_frame(a.position), geodetic_to_ecef(b.position) - pa);
    double course = std::atan2(d.x, d.y) / kDegree;
    if (course < 0) course += 360.0;
    double diff = std::fabs(course - a.heading_deg);
    diff = std::min(diff, 360.0 - diff);
    EXPECT_LT(diff, 1.0) << t;
    EXPECT_GE(a.heading_deg, 0.0);
    EXPECT_LT(a.heading_deg, 360.0);
    EXPECT_NEAR(std::hypot(a.v_north_mps, a.v_east_mps), a.speed_mps, 1e-9);
  }
}

TEST(Dops, FromAKnownGeometry) {
  // One satellite overhead and three on the horizon 120 degrees apart.
  const double c = std::cos(120 * kDegree);
  const double s = std::sin(120 * kDegree);
  const std::array<Vec3, 4> los{{{0, 0, 1}, {0, 1, 0}, {s, c, 0}, {-s, c, 0}}};
  const Dops d = dops_from_geometry(los);
  ASSERT_TRUE(d.valid);
  // HᵀH = diag(1.5, 1.5, ...) horizontally; the up/clock block is [[1, -1], [-1, 4]].
  EXPECT_NEAR(d.hdop, std::sqrt(2 / 1.5), 1e-9);
  EXPECT_NEAR(d.vdop, std::sqrt(4.0 / 3.0), 1e-9);
  EXPECT_NEAR(d.tdop, std::sqrt(1.0 / 3.0), 1e-9);
  EXPECT_NEAR(d.pdop, std::sqrt(2 / 1.5 + 4.0 / 3.0), 1e-9);
  EXPECT_NEAR(d.gdop, std::sqrt(2 / 1.5 + 4.0 / 3.0 + 1.0 / 3.0), 1e-9);
  EXPECT_NEAR(d.a_inv[7], 4.0 / 3.0, 1e-9);  // a33, up
  EXPECT_NEAR(d.a_inv[8], 1.0 / 3.0, 1e-9);  // a34, up-clock

  // Three satellites, or four in one line, give no solution.
  EXPECT_FALSE(dops_from_geometry(std::span<const Vec3>(los.data(), 3)).valid);
  const std::array<Vec3, 4> same{{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
  EXPECT_FALSE(dops_from_geometry(same).valid);
}

TEST(Sky, SatellitesAreAtOrbitHeightAndMoveAcrossTheSky) {
  for (int svid : {1, 13, 30}) {
    EXPECT_NEAR(norm(satellite_ecef(svid, kT0)), kOrbitRadiusM, 1.0);
  }
  const Sky now = visible_sky(kTrackCentre, {}, kT0, 5.0);
  ASSERT_GE(now.count, 8);
  EXPECT_LE(now.count, kMaxVisible);
  std::set<int> svids;
  for (int i = 0; i < now.count; ++i) {
    const SkySatellite& s = now.satellites[i];
    svids.insert(s.svid);
    EXPECT_GE(s.elevation_deg, 5.0);
    if (i > 0) {
      EXPECT_LE(s.elevation_deg, now.satellites[i - 1].elevation_deg);  // highest first
    }
    EXPECT_GE(s.azimuth_deg, 0.0);
    EXPECT_LT(s.azimuth_deg, 360.0);
    EXPECT_GT(s.range_m, 19.0e6);
    EXPECT_LT(s.range_m, 26.0e6);
    EXPECT_LT(std::fabs(s.range_rate_mps), 1000.0);
    EXPECT_NEAR(s.doppler_hz, -s.range_rate_mps / kL1WavelengthM, 1e-6);
  }
  EXPECT_EQ(svids.size(), static_cast<size_t>(now.count));

  // A minute later the same satellite has moved, and the range changed by its rate.
  const Vec3 rx = geodetic_to_ecef(kTrackCentre);
  const EnuFrame frame = enu_frame(kTrackCentre);
  const SkySatellite a = observe(now.satellites[0].svid, rx, {}, frame, kT0);
  const SkySatellite b = observe(now.satellites[0].svid, rx, {}, frame, kT0 + 60);
  EXPECT_NE(a.elevation_deg, b.elevation_deg);
  EXPECT_NEAR(b.range_m - a.range_m, 60 * (a.range_rate_mps + b.range_rate_mps) / 2, 5.0);

  // Over a day the receiver always sees enough satellites for a fix on 8 channels.
  for (double t = kT0; t < kT0 + 86400; t += 600) {
    EXPECT_GE(visible_sky(kTrackCentre, {}, t, 5.0).count, 6) << t;
  }
  // A higher mask shows fewer satellites.
  EXPECT_LT(visible_sky(kTrackCentre, {}, kT0, 40.0).count, now.count);
}

Sky sky_of(std::initializer_list<int> svids) {
  Sky sky;
  double elevation = 80;
  for (int svid : svids) {
    sky.satellites[sky.count].svid = static_cast<uint8_t>(svid);
    sky.satellites[sky.count].elevation_deg = elevation;
    elevation -= 5;
    ++sky.count;
  }
  return sky;
}

TEST(Channels, TrackTheHighestAndKeepTheirSatellites) {
  struct Step {
    Sky sky;
    uint32_t ignore;
    std::array<uint8_t, 8> expected;
  };
  ChannelTable table;
  const Step steps[] = {
      // Six channels take the six highest, in order.
      {sky_of({5, 9, 12, 3, 7, 21, 30, 1}), 0, {5, 9, 12, 3, 7, 21, 0, 0}},
      // SVID 12 sets and 30 rises among the six highest: only channel 3 changes.
      {sky_of({9, 5, 30, 3, 7, 21, 1}), 0, {5, 9, 30, 3, 7, 21, 0, 0}},
      // An ignored satellite leaves its channel to the next highest.
      {sky_of({9, 5, 30, 3, 7, 21, 1}), 1u << (7 - 1), {5, 9, 30, 3, 1, 21, 0, 0}},
      // Fewer satellites than channels: the rest stay idle.
      {sky_of({9, 5}), 0, {5, 9, 0, 0, 0, 0, 0, 0}},
  };
  for (const Step& s : steps) {
    assign_channels(table, s.sky, 6, s.ignore);
    EXPECT_EQ(table.svid, s.expected);
  }
  // Eight channels use channels 7 and 8 too.
  assign_channels(table, sky_of({5, 9, 12, 3, 7, 21, 30, 1, 2}), 8, 0);
  EXPECT_EQ(table.svid, (std::array<uint8_t, 8>{5, 9, 12, 3, 7, 21, 30, 1}));
}

TEST(Navigation, EpochIsConsistent) {
  for (int channels : {6, 8}) {
    SettingsInForce settings = default_settings();
    ChannelTable table;
    const Epoch e = compute_epoch(settings, table, channels, kT0);
    EXPECT_EQ(e.tracked, channels);
    EXPECT_EQ(e.used, 4);  // best of four by default
    EXPECT_EQ(e.rcvr_status, kStatus3dFix);
    ASSERT_TRUE(e.dops.valid);
    EXPECT_GT(e.dops.pdop, 1.0);
    EXPECT_LT(e.dops.pdop, 10.0);
    EXPECT_LE(e.dops.hdop, e.dops.pdop);
    EXPECT_LE(e.dops.pdop, e.dops.gdop);
    for (int c = 0; c < channels; ++c) {
      EXPECT_NE(e.channels[c].svid, 0);
      EXPECT_EQ(e.channels[c].satellite.svid, e.channels[c].svid);
    }
    EXPECT_LE(std::fabs(e.clock_bias_m), kClockBiasSpanM / 2);
  }
  // All in view uses every tracked satellite and improves on the best four.
  SettingsInForce settings = default_settings();
  ChannelTable four_table;
  const Epoch four = compute_epoch(settings, four_table, 8, kT0);
  settings.payload[find_request("Ar")][0] = 1;
  ChannelTable all_table;
  const Epoch all = compute_epoch(settings, all_table, 8, kT0);
  EXPECT_EQ(all.used, 8);
  EXPECT_LT(all.dops.pdop, four.dops.pdop);
}

}  // namespace
}  // namespace rx::sim
