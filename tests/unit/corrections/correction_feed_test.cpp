// Corrections from a station's stream, checked against the errors the simulated sky put
// into the station's measurements (its orbits, clock and errors are the simulator's own,
// computed apart from the ephemeris arithmetic here).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "corrections/correction_feed.h"
#include "corrections/receiver_frames.h"
#include "sim/messages.h"
#include "sim/ranging_errors.h"
#include "sim/reference_station.h"
#include "sim/sim_time.h"

namespace rx {
namespace {

constexpr double kStart = 1798761600.0;  // 2027-01-01 00:00:00 UTC

// What the station's corrections should be: its errors, with the sign that removes them.
double true_correction(int svid, double unix_s) {
  return -(sim::ranging_error_m(svid, unix_s) +
           sim::measurement_noise_m(svid, unix_s, sim::kStationReceiver, sim::kStationNoiseM));
}

struct StationRun {
  CorrectionFeed feed;
  std::vector<CorrectionSet> sets;
};

void run_station(StationRun& run, sim::StationFormat format, int seconds, size_t chunk) {
  sim::StationState station;
  station.format = format;
  std::vector<uint8_t> bytes(sim::kStationEpochBytes);
  for (int s = 0; s < seconds; ++s) {
    const double t = kStart + s;
    const size_t n = sim::station_epoch(station, t, bytes);
    for (size_t at = 0; at < n; at += chunk) {
      run.feed.receive(std::span(bytes.data() + at, std::min(chunk, n - at)),
                       sim::gps_seconds_of_week(t), {});
      CorrectionSet set;
      if (run.feed.take_new(set)) run.sets.push_back(set);
    }
  }
}

TEST(CorrectionFeed, ObservationsGiveTheStationsErrorsLessWhatAllShare) {
  for (auto format : {sim::StationFormat::rtcm3, sim::StationFormat::rtcm3_msm}) {
    StationRun run;
    run_station(run, format, 5, 97);
    EXPECT_EQ(run.feed.summary().format, RtcmFormat::rtcm3);
    EXPECT_EQ(run.feed.summary().bad_frames, 0u);
    ASSERT_EQ(run.sets.size(), 5u);
    const CorrectionSet& last = run.sets.back();
    EXPECT_DOUBLE_EQ(last.tow_s, sim::gps_seconds_of_week(kStart + 4));
    ASSERT_GE(last.count, 6);
    double truth_mean = 0;
    double prc_mean = 0;
    for (int i = 0; i < last.count; ++i) {
      truth_mean += true_correction(last.satellites[i].svid, kStart + 4) / last.count;
      prc_mean += last.satellites[i].prc_m / last.count;
    }
    EXPECT_NEAR(prc_mean, 0.0, 1e-6);
    sim::Epoch e;
    e.unix_utc_s = kStart + 4;
    for (int i = 0; i < last.count; ++i) {
      const SatelliteCorrection& c = last.satellites[i];
      EXPECT_NEAR(c.prc_m, true_correction(c.svid, kStart + 4) - truth_mean, 0.05)
          << "SVID " << int(c.svid);
      EXPECT_EQ(c.iode, sim::ephemeris_iode(e, c.svid));
      // The rate between whole seconds, noise and all, from the two last epochs.
      const double rate =
          (true_correction(c.svid, kStart + 4) - true_correction(c.svid, kStart + 3));
      EXPECT_NEAR(c.prrc_mps, rate, 0.5) << "SVID " << int(c.svid);
    }
  }
}

TEST(CorrectionFeed, TheOlderFormatsCorrectionsPassThrough) {
  StationRun run;
  run_station(run, sim::StationFormat::rtcm2, 3, 13);
  EXPECT_EQ(run.feed.summary().format, RtcmFormat::rtcm2);
  ASSERT_EQ(run.sets.size(), 3u);
  EXPECT_TRUE(run.feed.summary().station.valid);
  const CorrectionSet& last = run.sets.back();
  // z-counts step 0.6 s: the last whole second's corrections refer to 0.6 s before it.
  const double tow = sim::gps_seconds_of_week(kStart + 2);
  const double at =
      std::floor(std::fmod(tow, 3600.0) / 0.6 + 1e-6) * 0.6 + (tow - std::fmod(tow, 3600.0));
  EXPECT_NEAR(last.tow_s, at, 1e-6);
  for (int i = 0; i < last.count; ++i) {
    const SatelliteCorrection& c = last.satellites[i];
    EXPECT_NEAR(c.prc_m, true_correction(c.svid, kStart + 2 - (tow - at)), 0.011) << int(c.svid);
  }
}

TEST(CorrectionFeed, JunkIsCountedAndNeverGivesCorrections) {
  CorrectionFeed feed;
  std::vector<uint8_t> junk(5000);
  uint32_t x = 12345;
  for (uint8_t& b : junk) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  feed.receive(junk, 1000.0, {});
  CorrectionSet set;
  EXPECT_FALSE(feed.take_new(set));
  EXPECT_EQ(feed.summary().bytes, 5000u);
}

// The receiver's frames: the highest satellites of its visible list, six a frame.
TEST(ReceiverFrames, HighestVisibleSatellitesSixAFrameWithTheWireValues) {
  CorrectionSet set;
  set.tow_s = 345678.9;
  // SVID, PRC, PRRC, IODE; the elevations the receiver reports for them below.
  const std::array<SatelliteCorrection, 9> table = {
      {{1, -1.234, 0.0124, 7},
       {2, 12.34, -0.5, 8},
       {3, 0.0, 0.0, 9},
       {4, -83886.09, 40.0, 10},  // held at the limits
       {5, 2.5, 0.001, 11},
       {6, 3.5, 0.002, 12},
       {7, 4.5, 0.003, 13},
       {8, 5.5, 0.004, 14},
       {9, 6.5, 0.005, 15}}};
  for (const auto& c : table) set.satellites[set.count++] = c;
  SatelliteVisibility visible;
  const std::array<std::pair<uint8_t, int8_t>, 8> seen = {
      {{9, 80}, {1, 70}, {2, 60}, {4, 50}, {3, 40}, {5, 30}, {6, 20}, {7, 10}}};  // no 8
  for (auto [svid, el] : seen) visible.satellites[visible.count++] = {el, svid, 0, 0, 0};

  const PositionStatus none;
  const ReceiverCorrectionFrames six = build_receiver_frames(set, visible, none, 1);
  ASSERT_EQ(six.count, 1);
  ASSERT_EQ(six.satellites, 6);
  const std::array<uint8_t, 52> expected = {
      '@', '@',  'C',  'e',  0x34, 0xBF, 0x15,  // 3456789 tenths
      9,   0x00, 0x02, 0x8A, 0x00, 0x05, 15,    // 6.50 m, 0.005 m/s
      1,   0xFF, 0xFF, 0x85, 0x00, 0x0C, 7,     // -1.23 m, 0.012 m/s
      2,   0x00, 0x04, 0xD2, 0xFE, 0x0C, 8,     // 12.34 m, -0.500 m/s
      4,   0x80, 0x00, 0x00, 0x7F, 0xFF, 10,    // the limits of both fields
      3,   0x00, 0x00, 0x00, 0x00, 0x00, 9,    5, 0x00, 0x00, 0xFA, 0x00, 0x01, 11, 0, 0x0D, 0x0A};
  // The checksum is the frame layer's: all but it are compared.
  std::array<uint8_t, 52> got = six.frames[0];
  EXPECT_EQ(got[49], frame_checksum(got));
  got[49] = 0;
  EXPECT_EQ(got, expected);

  const ReceiverCorrectionFrames eight = build_receiver_frames(set, visible, none, 2);
  ASSERT_EQ(eight.count, 2);
  EXPECT_EQ(eight.satellites, 8);       // SVID 8 is not in the receiver's sky
  EXPECT_EQ(eight.frames[1][4], 0x34);  // the same reference time
  EXPECT_EQ(eight.frames[1][7], 6);
  EXPECT_EQ(eight.frames[1][14], 7);
  EXPECT_EQ(eight.frames[1][21], 0);  // the rest empty

  // The satellites the receiver's channels track go first, also one it has not listed.
  PositionStatus tracking;
  tracking.channels[0].svid = 7;
  tracking.channels[1].svid = 8;
  const ReceiverCorrectionFrames tracked = build_receiver_frames(set, visible, tracking, 1);
  ASSERT_EQ(tracked.satellites, 6);
  EXPECT_EQ(tracked.sent[0].svid, 7);
  EXPECT_EQ(tracked.sent[1].svid, 8);
  EXPECT_EQ(tracked.sent[2].svid, 9);  // then by elevation
  EXPECT_EQ(tracked.sent[5].svid, 4);
}

}  // namespace
}  // namespace rx
