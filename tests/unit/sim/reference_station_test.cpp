// The reference station's framed stream read back by a decoder written elsewhere (the
// RINEX converter of the Debian rtklib package), and the receiver's differential fix.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/differential.h"
#include "sim/messages.h"
#include "sim/ranging_errors.h"
#include "sim/reference_station.h"
#include "sim/sim_time.h"
#include "support/temp_dir.h"

namespace rx::sim {
namespace {

constexpr double kStart = 1798761600.0;  // 2027-01-01 00:00:00 UTC
constexpr int kEpochs = 3;

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Per epoch (seconds after the start), SVID to the first observation of the line.
std::map<int, std::map<int, double>> rinex_observations(const std::string& text) {
  std::map<int, std::map<int, double>> out;
  std::istringstream in(text);
  std::string line;
  bool body = false;
  int epoch = -1;
  while (std::getline(in, line)) {
    if (!body) {
      body = line.find("END OF HEADER") != std::string::npos;
      continue;
    }
    if (line.rfind(">", 0) == 0) {
      int y, mo, d, h, mi;
      double s;
      std::sscanf(line.c_str(), "> %d %d %d %d %d %lf", &y, &mo, &d, &h, &mi, &s);
      epoch = static_cast<int>(std::lround(s - kGpsMinusUtcS));  // GPS time in the file
    } else if (line.size() > 17 && line[0] == 'G') {
      out[epoch][std::stoi(line.substr(1, 2))] = std::stod(line.substr(3, 14));
    }
  }
  return out;
}

TEST(ReferenceStation, ItsFramedStreamDecodesElsewhereToItsMeasurements) {
  for (StationFormat format : {StationFormat::rtcm3, StationFormat::rtcm3_msm}) {
    testing::TempDir dir;
    StationState station;
    station.format = format;
    {
      std::ofstream out(dir.file("stream.rtcm3"), std::ios::binary);
      std::vector<uint8_t> bytes(kStationEpochBytes);
      for (int s = 0; s < kEpochs; ++s) {
        const size_t n = station_epoch(station, kStart + s, bytes);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
      }
    }
    const std::string command = "convbin -r rtcm3 -tr 2027/01/01 00:00:00 -o " + dir.file("s.obs") +
                                " -n " + dir.file("s.nav") + " " + dir.file("stream.rtcm3") +
                                " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string obs = read_file(dir.file("s.obs"));
    const auto epochs = rinex_observations(obs);
    ASSERT_EQ(epochs.size(), static_cast<size_t>(kEpochs));
    for (const auto& [second, sats] : epochs) {
      const Sky sky = visible_sky(kStationPlace, Vec3{}, kStart + second, kStationMaskDeg);
      EXPECT_EQ(sats.size(), static_cast<size_t>(sky.count));
      for (const auto& [svid, range] : sats) {
        // The pseudorange field of 1004 steps 2 cm; the converter writes millimetres.
        EXPECT_NEAR(range, station_pseudorange_m(svid, kStart + second), 0.011)
            << "G" << svid << " at " << second;
      }
    }
    // The converter's own fix from these pseudoranges and ephemerides, in the header: the
    // station's place, give or take the sky's errors of some metres.
    const Vec3 place = geodetic_to_ecef(kStationPlace);
    const size_t at = obs.find("APPROX POSITION XYZ");
    ASSERT_NE(at, std::string::npos);
    double x, y, z;
    ASSERT_EQ(std::sscanf(obs.c_str() + obs.rfind('\n', at) + 1, "%lf %lf %lf", &x, &y, &z), 3);
    EXPECT_LT(norm(Vec3{x, y, z} - place), 50.0);
    // One ephemeris per satellite, with its issue of data and orbit size.
    const std::string nav = read_file(dir.file("s.nav"));
    Epoch e;
    e.unix_utc_s = kStart;
    for (const auto& [svid, range] : epochs.begin()->second) {
      char name[8];
      std::snprintf(name, sizeof name, "\nG%02d ", svid);
      const size_t block = nav.find(name);
      ASSERT_NE(block, std::string::npos) << name;
      const std::string second_line = nav.substr(nav.find('\n', block + 1) + 1, 80);
      EXPECT_DOUBLE_EQ(std::stod(second_line.substr(4, 19).replace(15, 1, "E")),
                       ephemeris_iode(e, svid))
          << name;
    }
    EXPECT_NE(nav.find(".515361038589D+04"), std::string::npos);  // sqrt of the orbit radius
  }
}

// The receiver's fix error with the sky's errors: the station's own corrections, sent as
// the receiver's correction message, take most of it away.
TEST(ReferenceStation, CorrectionsSentToTheReceiverMakeItsFixDifferential) {
  SettingsInForce settings = default_settings();
  ChannelTable channels;
  ReceivedCorrections none;
  ReceivedCorrections applied;
  double raw_sum = 0, corrected_sum = 0;
  int epochs = 0;
  for (int s = 0; s < 600; s += 10) {
    const double t = kStart + s;
    Epoch e = compute_epoch(settings, channels, 8, t);
    // Every satellite the receiver uses, corrected one second ago as the station saw it.
    std::array<uint8_t, 52> frame{};
    FrameWriter w(frame);
    w.begin_frame('C', 'e');
    const double reference = std::floor(e.gps_week_seconds) - 1.0;
    w.put_be(static_cast<uint32_t>(std::lround(reference * 10)), 3);
    int put = 0;
    for (int c = 0; c < e.channel_count && put < 6; ++c) {
      if (!e.channels[c].used) continue;
      const int svid = e.channels[c].svid;
      const double prc = -(ranging_error_m(svid, t - 1) +
                           measurement_noise_m(svid, t - 1, kStationReceiver, kStationNoiseM));
      const double rate = -(ranging_error_m(svid, t) - ranging_error_m(svid, t - 2)) / 2;
      w.put_byte(static_cast<uint8_t>(svid));
      w.put_be(static_cast<uint32_t>(std::lround(prc * 100)) & 0xFFFFFF, 3);
      w.put_be(static_cast<uint16_t>(std::lround(rate * 1000)), 2);
      w.put_byte(ephemeris_iode(e, svid));
      ++put;
    }
    for (; put < 6; ++put) {
      for (int k = 0; k < 7; ++k) w.put_byte(0);
    }
    const uint16_t length = w.end_frame();
    store_corrections(applied, std::span(frame.data() + 4, length - 7));
    const DifferentialFix raw = fix_error(none, e);
    const DifferentialFix corrected = fix_error(applied, e);
    EXPECT_FALSE(raw.differential);
    ASSERT_TRUE(corrected.differential) << s;
    EXPECT_NEAR(corrected.age_s, 1.0, 1e-6);
    raw_sum += norm(raw.error_enu);
    corrected_sum += norm(corrected.error_enu);
    ++epochs;
  }
  const double raw_mean = raw_sum / epochs;
  const double corrected_mean = corrected_sum / epochs;
  EXPECT_GT(raw_mean, 5.0);
  EXPECT_LT(corrected_mean * 5.0, raw_mean) << raw_mean << " m against " << corrected_mean << " m";
  std::printf("mean fix error %.2f m, with corrections %.2f m\n", raw_mean, corrected_mean);
}

}  // namespace
}  // namespace rx::sim
