// The almanac and ephemeris messages of the simulated receiver.
#include <algorithm>
#include <cmath>

#include "conversions/conversions.h"
#include "link/frame.h"
#include "sim/message_fields.h"
#include "sim/messages.h"

namespace rx::sim {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kEphemerisSpanS = 7200.0;  // a new ephemeris every two hours

uint32_t signed_bits(int64_t value, int bits) {
  const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
  return static_cast<uint32_t>(value) & mask;
}

// Radians as semicircles scaled by 2^-scale_exp, wrapped into -1..1 semicircle first.
int64_t semicircles(double radians, int scale_exp) {
  double sc = std::remainder(radians / kPi, 2.0);
  return std::llround(std::ldexp(sc, scale_exp));
}

uint16_t gps_week(const Epoch& e) {
  const double gps_s = e.unix_utc_s - kGpsEpochUnixS + kGpsMinusUtcS;
  return static_cast<uint16_t>(std::floor(gps_s / kSecondsPerWeek));
}

void put_word(FrameWriter& w, uint32_t word) {
  w.put_be(word & 0xFFFFFFu, 3);
}

uint32_t all_satellites_mask() {
  return (1u << kSatelliteCount) - 1u;  // bit n-1 = SVID n
}

}  // namespace

AlmanacReference almanac_reference(const Epoch& e) {
  const double day_start = std::floor(e.gps_week_seconds / kSecondsPerDay) * kSecondsPerDay;
  AlmanacReference a;
  a.week = gps_week(e);
  a.toa = static_cast<uint8_t>(day_start / 4096.0);
  a.reference_s = e.unix_utc_s - (e.gps_week_seconds - a.toa * 4096.0);
  return a;
}

uint16_t build_almanac_status(const Epoch& e, std::span<uint8_t> out) {
  const AlmanacReference a = almanac_reference(e);
  FrameWriter w(out);
  w.begin_frame('B', 'd');
  for (int copy = 0; copy < 2; ++copy) {              // RAM, then EEPROM
    w.put_byte(1);                                    // valid
    w.put_byte(static_cast<uint8_t>(a.week & 0xFF));  // week modulo 256
    w.put_byte(a.toa);                                // 4096 s
    w.put_byte(kSatelliteCount);
    w.put_be(all_satellites_mask(), 4);  // SVID 32 in the top bit
  }
  return w.end_frame();
}

uint16_t build_almanac_ack(uint8_t value, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('B', 'e');
  w.put_byte(value);
  return w.end_frame();
}

uint16_t build_almanac_page(const Epoch& e, int svid, std::span<uint8_t> out) {
  static constexpr uint8_t kSubframe4Pages[] = {2, 3, 4, 5, 7, 8};
  const AlmanacReference a = almanac_reference(e);
  const OrbitAt orbit = orbit_at(svid, a.reference_s);
  const bool on_subframe5 = svid <= 24;
  FrameWriter w(out);
  w.begin_frame('C', 'b');
  w.put_byte(on_subframe5 ? 5 : 4);
  w.put_byte(on_subframe5 ? static_cast<uint8_t>(svid)
                          : kSubframe4Pages[std::clamp(svid - 25, 0, 5)]);
  const int64_t delta_i = semicircles(kOrbitInclinationRad - 0.3 * kPi, 19);  // from 0.3
  put_word(w, (1u << 22) | (static_cast<uint32_t>(svid) << 16));  // data id, SVID, e = 0
  put_word(w, (static_cast<uint32_t>(a.toa) << 16) | signed_bits(delta_i, 16));
  put_word(w, 0);  // rate of right ascension 0, health 0 (all OK)
  put_word(w, static_cast<uint32_t>(std::lround(std::sqrt(kOrbitRadiusM) * 2048.0)));  // sqrt A
  put_word(w, signed_bits(semicircles(orbit.node_rad, 23), 24));                       // node
  put_word(w, 0);                                                         // argument of perigee
  put_word(w, signed_bits(semicircles(orbit.latitude_arg_rad, 23), 24));  // mean anomaly
  put_word(w, 0);                                                         // clock af0, af1
  return w.end_frame();
}

uint8_t ephemeris_iode(const Epoch& e, int svid) {
  return static_cast<uint8_t>(svid * 17 + static_cast<int64_t>(e.unix_utc_s / kEphemerisSpanS));
}

uint16_t build_ephemeris(const Epoch& e, int svid, std::span<uint8_t> out) {
  const double toe_s = std::floor(e.gps_week_seconds / kEphemerisSpanS) * kEphemerisSpanS;
  const OrbitAt orbit = orbit_at(svid, e.unix_utc_s - (e.gps_week_seconds - toe_s));
  const uint32_t iode = ephemeris_iode(e, svid);
  const uint32_t toe = static_cast<uint32_t>(toe_s / 16.0);  // 16 s
  const uint32_t m0 = signed_bits(semicircles(orbit.latitude_arg_rad, 31), 32);
  const uint32_t node = signed_bits(semicircles(orbit.node_rad, 31), 32);
  const uint32_t i0 = signed_bits(semicircles(kOrbitInclinationRad, 31), 32);
  const auto sqrt_a = static_cast<uint32_t>(std::llround(std::sqrt(kOrbitRadiusM) * 524288.0));
  FrameWriter w(out);
  w.begin_frame('B', 'f');
  w.put_byte(static_cast<uint8_t>(svid));
  // Subframe 1: week, C/A code on L2, accuracy and health, clock.
  put_word(w, (static_cast<uint32_t>(gps_week(e) & 0x3FF) << 14) | (1u << 12));
  put_word(w, 0);
  put_word(w, 0);
  put_word(w, 0);
  put_word(w, 0);                   // group delay 0
  put_word(w, (iode << 16) | toe);  // IODC low byte, clock reference time
  put_word(w, 0);                   // af2, af1
  put_word(w, 0);                   // af0
  // Subframe 2: circular orbit (e = 0, no harmonic terms), mean anomaly, sqrt A.
  put_word(w, iode << 16);
  put_word(w, m0 >> 24);
  put_word(w, m0);
  put_word(w, 0);
  put_word(w, 0);
  put_word(w, sqrt_a >> 24);
  put_word(w, sqrt_a);
  put_word(w, toe << 8);
  // Subframe 3: node, inclination, argument of perigee 0, no rates.
  put_word(w, node >> 24);
  put_word(w, node);
  put_word(w, i0 >> 24);
  put_word(w, i0);
  put_word(w, 0);
  put_word(w, 0);
  put_word(w, 0);
  put_word(w, iode << 16);
  return w.end_frame();
}

}  // namespace rx::sim
