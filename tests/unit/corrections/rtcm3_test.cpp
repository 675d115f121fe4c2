// The framed correction stream: frames found among other bytes, bad ones counted, and
// the GPS messages read into their values.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

#include "conversions/bit_fields.h"
#include "corrections/rtcm3.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

// The station position example of the format's own description: station 2003.
const Bytes kStationFrame = {0xD3, 0x00, 0x13, 0x3E, 0xD7, 0xD3, 0x02, 0x02, 0x98,
                             0x0E, 0xDE, 0xEF, 0x34, 0xB4, 0xBD, 0x62, 0xAC, 0x09,
                             0x41, 0x98, 0x6F, 0x33, 0x36, 0x0B, 0x98};

std::vector<Bytes> messages_of(Rtcm3Framer& framer, const Bytes& stream, size_t chunk) {
  std::vector<Bytes> out;
  for (size_t at = 0; at < stream.size(); at += chunk) {
    const size_t n = std::min(chunk, stream.size() - at);
    framer.feed(std::span(stream.data() + at, n),
                [&](std::span<const uint8_t> m) { out.emplace_back(m.begin(), m.end()); });
  }
  return out;
}

TEST(Rtcm3, TheDescriptionsExampleFrameChecksAndDecodes) {
  EXPECT_EQ(crc24q(std::span(kStationFrame).first(kStationFrame.size() - 3)), 0x360B98u);
  Rtcm3Framer framer;
  const auto messages = messages_of(framer, kStationFrame, 7);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(rtcm3_message_type(messages[0]), 1005);
  StationPosition p;
  ASSERT_TRUE(decode_rtcm3_station(messages[0], p));
  EXPECT_EQ(p.station, 2003);
  EXPECT_NEAR(p.position.x, 1114104.5999, 1e-4);
  EXPECT_NEAR(p.position.y, -4850729.7108, 1e-4);
  EXPECT_NEAR(p.position.z, 3975521.4643, 1e-4);
}

TEST(Rtcm3, FramesAmongJunkAreFoundAndBadOnesCountedAndSkipped) {
  // A false header may announce a long frame; the bytes it held are looked at again once
  // its CRC fails, so every stream ends in enough bytes and one more good frame.
  auto then_good = [](Bytes b) {
    b.resize(b.size() + 1100, 0x00);
    b.insert(b.end(), kStationFrame.begin(), kStationFrame.end());
    return b;
  };
  Bytes corrupt = kStationFrame;
  corrupt[10] ^= 0x01;
  struct Case {
    const char* name;
    Bytes stream;
    size_t frames;
    bool bad;
  };
  Bytes junk_then_frame = {0x00, 0xD3, 0x55, 0xD3, 0x00};
  junk_then_frame.insert(junk_then_frame.end(), kStationFrame.begin(), kStationFrame.end());
  Bytes bad_then_good = corrupt;
  bad_then_good.insert(bad_then_good.end(), kStationFrame.begin(), kStationFrame.end());
  const std::vector<Case> cases = {
      {"a good frame", kStationFrame, 2, false},
      {"junk and stray preambles, a false header, then a frame", junk_then_frame, 2, true},
      {"a corrupt frame, then a good one", bad_then_good, 2, true},
      {"nothing but junk", Bytes(300, 0xD3), 1, true},
  };
  for (const Case& c : cases) {
    for (size_t chunk : {size_t{1}, size_t{5}, size_t{1000}}) {
      Rtcm3Framer framer;
      const auto messages = messages_of(framer, then_good(c.stream), chunk);
      EXPECT_EQ(messages.size(), c.frames) << c.name << ", chunk " << chunk;
      EXPECT_EQ(framer.counts().bad_frames > 0, c.bad) << c.name << ", chunk " << chunk;
      for (const Bytes& m : messages) EXPECT_EQ(rtcm3_message_type(m), 1005);
    }
  }
}

// Messages built field by field, with the values a decoder should give back.
Bytes message(const std::function<void(BitWriter&)>& body) {
  std::array<uint8_t, 1024> buffer{};
  BitWriter w(buffer);
  body(w);
  w.pad_to_byte();
  return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(w.bytes()));
}

TEST(Rtcm3, ObservationsGiveWholePseudoranges) {
  // 1002, two satellites: ambiguity 70 light-ms plus 123456.78 m; 74 plus 0.02 m.
  const Bytes m1002 = message([](BitWriter& w) {
    w.put(1002, 12), w.put(73, 12), w.put(345600123, 30), w.put(0, 1), w.put(2, 5), w.put(0, 4);
    for (auto [svid, range, amb] : {std::tuple{5, 6172839, 70}, std::tuple{31, 1, 74}}) {
      w.put(svid, 6), w.put(0, 1), w.put(range, 24), w.put(0x80000, 20), w.put(0, 7);
      w.put(amb, 8), w.put(180, 8);
    }
  });
  ObservationSet obs;
  ASSERT_TRUE(decode_rtcm3_observations(m1002, obs));
  EXPECT_EQ(obs.station, 73);
  EXPECT_DOUBLE_EQ(obs.tow_s, 345600.123);
  ASSERT_EQ(obs.count, 2);
  EXPECT_EQ(obs.satellites[0].svid, 5);
  EXPECT_NEAR(obs.satellites[0].pseudorange_m, 70 * 299792.458 + 123456.78, 1e-6);
  EXPECT_EQ(obs.satellites[1].svid, 31);
  EXPECT_NEAR(obs.satellites[1].pseudorange_m, 74 * 299792.458 + 0.02, 1e-6);
  // Cut short, it is refused.
  EXPECT_FALSE(decode_rtcm3_observations(std::span(m1002).first(m1002.size() - 3), obs));
}

TEST(Rtcm3, MultipleSignalMessagesGiveTheL1CodeOfEachSatellite) {
  // Satellites 3 and 17, signals L1 C/A (2) and L2 (16); satellite 17 lacks L2.
  // Satellite 3: 71 ms + 512/1024 ms + fine; satellite 17: 72 ms + 0 + fine.
  for (int msm : {4, 7}) {
    const bool high = msm == 7;
    const Bytes m = message([&](BitWriter& w) {
      w.put(1070 + msm, 12), w.put(9, 12), w.put(1000, 30), w.put(0, 1 + 3 + 7 + 2 + 2 + 1 + 3);
      w.put((int64_t{1} << 61) | (int64_t{1} << 47), 64);  // satellites 3 and 17
      w.put((int64_t{1} << 30) | (int64_t{1} << 16), 32);  // signals 2 and 16
      w.put(0b1110, 4);                                    // 3: both; 17: L1 only
      w.put(71, 8), w.put(72, 8);
      if (high) w.put(0, 8);
      w.put(512, 10), w.put(0, 10);
      if (high) w.put(0, 28);
      const int fine_bits = high ? 20 : 15;
      const int64_t unit = high ? 1 << 9 : 1 << 4;  // 2^-20 ms in the fine field's units
      w.put(3 * unit, fine_bits), w.put(-1 * unit, fine_bits), w.put(-2 * unit, fine_bits);
      w.put(0, (high ? 24 + 10 + 1 + 10 + 15 : 22 + 4 + 1 + 6) * 3);
    });
    // Three cells: (3, L1), (3, L2), (17, L1).
    ObservationSet obs;
    ASSERT_TRUE(decode_rtcm3_msm(m, obs)) << msm;
    ASSERT_EQ(obs.count, 2) << msm;
    const double ms = 299792.458;
    EXPECT_EQ(obs.satellites[0].svid, 3);
    EXPECT_NEAR(obs.satellites[0].pseudorange_m, (71.5 + 3.0 / 1048576) * ms, 1e-6) << msm;
    EXPECT_EQ(obs.satellites[1].svid, 17);
    EXPECT_NEAR(obs.satellites[1].pseudorange_m, (72.0 - 2.0 / 1048576) * ms, 1e-6) << msm;
  }
}

TEST(Rtcm3, EphemerisFieldsAreScaled) {
  const Bytes m = message([](BitWriter& w) {
    w.put(1019, 12), w.put(12, 6), w.put(345, 10), w.put(0, 4), w.put(1, 2);
    w.put(-100, 14);                                  // IDOT
    w.put(77, 8);                                     // IODE
    w.put(450, 16);                                   // toc = 7200 s
    w.put(0, 8), w.put(-64, 16), w.put(1 << 20, 22);  // af2, af1, af0
    w.put(77, 10);                                    // IODC
    w.put(-32, 16);                                   // Crs = -1 m
    w.put(0, 16), w.put(1 << 30, 32);                 // delta n, M0 = 0.5 semicircle
    w.put(0, 16), w.put(1 << 23, 32), w.put(0, 16);   // Cuc, e = 2^-10, Cus
    w.put(int64_t{5153} << 19, 32);                   // sqrt A
    w.put(450, 16);                                   // toe
    w.put(0, 16), w.put(-(1 << 30), 32), w.put(0, 16), w.put(1 << 29, 32);  // Omega0, i0
    w.put(64, 16), w.put(0, 32), w.put(0, 24), w.put(-2, 8), w.put(0, 6), w.put(0, 2);
  });
  GpsEphemeris e;
  ASSERT_TRUE(decode_rtcm3_ephemeris(m, e));
  EXPECT_EQ(e.svid, 12);
  EXPECT_EQ(e.week, 345);
  EXPECT_EQ(e.iode, 77);
  EXPECT_DOUBLE_EQ(e.toc_s, 7200.0);
  EXPECT_DOUBLE_EQ(e.toe_s, 7200.0);
  EXPECT_DOUBLE_EQ(e.af0_s, std::ldexp(1.0, -11));
  EXPECT_DOUBLE_EQ(e.af1_sps, -std::ldexp(1.0, -37));
  EXPECT_DOUBLE_EQ(e.crs, -1.0);
  EXPECT_DOUBLE_EQ(e.crc, 2.0);
  EXPECT_DOUBLE_EQ(e.m0_rad, 0.5 * kGpsPi);
  EXPECT_DOUBLE_EQ(e.omega0_rad, -0.5 * kGpsPi);
  EXPECT_DOUBLE_EQ(e.i0_rad, 0.25 * kGpsPi);
  EXPECT_DOUBLE_EQ(e.eccentricity, std::ldexp(1.0, -10));
  EXPECT_DOUBLE_EQ(e.sqrt_a, 5153.0);
  EXPECT_DOUBLE_EQ(e.idot_radps, -100 * std::ldexp(1.0, -43) * kGpsPi);
  EXPECT_DOUBLE_EQ(e.tgd_s, -std::ldexp(1.0, -30));
}

}  // namespace
}  // namespace rx
