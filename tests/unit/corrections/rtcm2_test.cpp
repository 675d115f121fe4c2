// The older correction stream: words with parity, six bits a byte, a preamble at any bit.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "conversions/bit_fields.h"
#include "corrections/rtcm2.h"
#include "sim/rtcm_encoder.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

// The parity equations written out bit by bit: d[1..24] the data, p29 and p30 the last
// two bits of the word before.
uint32_t parity_by_equations(uint32_t data, int p29, int p30) {
  // Bit 1 is the most significant of the 24, so i = 1 shifts by 23 and i = 24 by 0.
  auto d = [&](int i) { return static_cast<int>((data >> (24 - i)) & 1u); };
  // An exclusive-or over the listed data bits, seeded with a bit of the word before; that seed is
  // what chains each word's parity to its predecessor.
  auto sum = [&](int first, std::initializer_list<int> bits) {
    int s = first;
    for (int b : bits) s ^= d(b);
    return s;
  };
  const int d25 = sum(p29, {1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 17, 18, 20, 23});
  const int d26 = sum(p30, {2, 3, 4, 6, 7, 11, 12, 13, 14, 15, 18, 19, 21, 24});
  const int d27 = sum(p29, {1, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 19, 20, 22});
  const int d28 = sum(p30, {2, 4, 5, 6, 8, 9, 13, 14, 15, 16, 17, 20, 21, 23});
  const int d29 = sum(p30, {1, 3, 5, 6, 7, 9, 10, 14, 15, 16, 17, 18, 21, 22, 24});
  const int d30 = sum(p29, {3, 5, 6, 8, 9, 10, 11, 13, 15, 19, 22, 23, 24});
  return static_cast<uint32_t>(d25 << 5 | d26 << 4 | d27 << 3 | d28 << 2 | d29 << 1 | d30);
}

// Six data patterns under all four states of the two carried bits make 24 words. The low six bits
// stay zero, so the expected parity can't be picked up from the word itself.
TEST(Rtcm2, WordParityFollowsTheEquations) {
  for (uint32_t data : {0x000000u, 0xFFFFFFu, 0x664A3Bu, 0x123456u, 0xA5A5A5u, 0x800001u}) {
    for (int p29 = 0; p29 < 2; ++p29) {
      for (int p30 = 0; p30 < 2; ++p30) {
        const uint32_t word =
            static_cast<uint32_t>(p29) << 31 | static_cast<uint32_t>(p30) << 30 | data << 6;
        EXPECT_EQ(word_parity(word), parity_by_equations(data, p29, p30)) << std::hex << data;
      }
    }
  }
}

// The framer comes in by reference so that the caller can still read its counts once the stream
// has been fed.
std::vector<Rtcm2Frame> frames_of(Rtcm2Framer& framer, const Bytes& stream) {
  std::vector<Rtcm2Frame> out;
  framer.feed(stream, [&](const Rtcm2Frame& f) { out.push_back(f); });
  return out;
}

// Message 1 at z-count 1000 (600 s into the hour) from station 73, then message 3.
Bytes sample_stream() {
  sim::Rtcm2Encoder encoder;
  std::array<uint8_t, 512> buffer{};
  Bytes stream;
  // Satellite 5 fits the fine scale: -12.34 / 0.02 = -617 steps. At 0.02 m a signed 16-bit field
  // ends near 655 m, so 700.0 needs the coarse scale.
  const std::array<sim::Rtcm2Correction, 3> sats = {
      sim::Rtcm2Correction{5, -12.34, 0.05, 17}, {32, 700.0, -0.1, 200}, {9, 0.02, 0.0, 3}};
  size_t n = encoder.corrections(73, 1000, sats, buffer);
  // The buffer is reused for the second message, so only the n bytes just written are taken.
  stream.insert(stream.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
  n = encoder.station_position(73, 1000, {4302574.12, 650361.55, 4681231.99}, buffer);
  stream.insert(stream.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
  return stream;
}

TEST(Rtcm2, CorrectionsAndStationPositionDecode) {
  Rtcm2Framer framer;
  const auto frames = frames_of(framer, sample_stream());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, 1);
  EXPECT_EQ(frames[0].station, 73);
  EXPECT_EQ(frames[0].z_count, 1000);
  // 3 x 40 = 120 bits fill five 24-bit words exactly, with no fill bits.
  EXPECT_EQ(frames[0].data_words, 5);  // three satellites of 40 bits
  CorrectionSet set;
  // Z-count 1000 is 600 s into an hour. With the clock at 7790 s the nearest such time is 7800 s,
  // ten seconds ahead.
  ASSERT_TRUE(decode_rtcm2_corrections(frames[0], 7200.0 + 590.0, set));
  EXPECT_DOUBLE_EQ(set.tow_s, 7800.0);
  ASSERT_EQ(set.count, 3);
  EXPECT_EQ(set.satellites[0].svid, 5);
  EXPECT_NEAR(set.satellites[0].prc_m, -12.34, 1e-9);
  EXPECT_NEAR(set.satellites[0].prrc_mps, 0.05, 1e-9);
  EXPECT_EQ(set.satellites[0].iode, 17);
  EXPECT_EQ(set.satellites[1].svid, 32);               // sent as 0
  // 700 / 0.32 = 2187.5 is sent as 2188 steps, which read back as 700.16. The rate shares the
  // scale: -0.1 / 0.032 rounds to -3 steps, or -0.096.
  EXPECT_NEAR(set.satellites[1].prc_m, 700.16, 1e-9);  // the coarse scale, 0.32 m
  EXPECT_NEAR(set.satellites[1].prrc_mps, -0.096, 1e-9);
  EXPECT_EQ(set.satellites[1].iode, 200);
  StationPosition p;
  ASSERT_TRUE(decode_rtcm2_station(frames[1], p));
  EXPECT_NEAR(p.position.x, 4302574.12, 1e-9);
  EXPECT_NEAR(p.position.y, 650361.55, 1e-9);
  EXPECT_NEAR(p.position.z, 4681231.99, 1e-9);
}

TEST(Rtcm2, ThePreambleIsFoundAtAnyBitAndBadWordsCounted) {
  const Bytes good = sample_stream();
  struct Case {
    const char* name;
    Bytes stream;
    size_t frames, bad;
  };
  // Two bits first shift every word across the bytes.
  Bytes shifted;
  // Six payload bits move up by two, the low six of the result go out under the 0x40 mark, and the
  // top two wait in carry for the next byte.
  uint32_t carry = 0;
  const int carried = 2;
  for (uint8_t b : good) {
    const uint32_t bits = carry | (static_cast<uint32_t>(b & 0x3F) << carried);
    shifted.push_back(static_cast<uint8_t>(0x40 | (bits & 0x3F)));
    carry = bits >> 6;
  }
  // The last two bits are still in carry; without this byte the final word would be incomplete.
  shifted.push_back(static_cast<uint8_t>(0x40 | carry));
  Bytes broken = good;
  // The flip leaves the top two bits at 01, so the byte is still accepted and the damage has to be
  // caught by parity.
  broken[9] ^= 0x04;  // a data word of the first frame
  Bytes with_other_bytes;
  for (uint8_t b : good) {
    with_other_bytes.push_back(b);
    with_other_bytes.push_back(0xFF);  // not six-of-eight: ignored
  }
  // The junk byte 0x55 does carry the six-of-eight mark, but its alternating bits never contain
  // the preamble, so no frame is begun and none is counted as bad.
  const std::vector<Case> cases = {
      {"as sent", good, 2, 0},
      {"shifted by two bits", shifted, 2, 0},
      {"a data word broken", broken, 1, 1},
      {"bytes that are not six-of-eight between", with_other_bytes, 2, 0},
      {"junk", Bytes(500, 0x55), 0, 0},
  };
  for (const Case& c : cases) {
    Rtcm2Framer framer;
    EXPECT_EQ(frames_of(framer, c.stream).size(), c.frames) << c.name;
    EXPECT_EQ(framer.counts().bad_frames, c.bad) << c.name;
  }
}

TEST(Rtcm2, ZCountsArePlacedInTheNearestHour) {
  struct Case {
    uint16_t z;
    double now, expected;
  };
  // A z-count is 0.6 s. 5999 gives 3599.4 s, just before 3600.5, rather than 7199.4. 5990 gives
  // 3594 s; at 0.5 s into the week the nearest is -6 s, which wraps to 604800 - 6 = 604794.
  for (const Case& c : {Case{0, 3600.5, 3600.0}, Case{5999, 3600.5, 3599.4},
                        Case{100, 7199.0, 7260.0}, Case{5990, 0.5, 604794.0}}) {
    EXPECT_DOUBLE_EQ(z_count_time(c.z, c.now), c.expected) << c.z << " at " << c.now;
  }
}

}  // namespace
}  // namespace rx
