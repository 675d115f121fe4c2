#include "sim/rtcm_encoder.h"

#include <array>
#include <cmath>

#include "conversions/bit_fields.h"
#include "sim/messages.h"
#include "sim/sim_time.h"
#include "sim/sky.h"

namespace rx::sim {
namespace {

constexpr double kLightMs = kSpeedOfLightMps / 1000.0;  // metres in one light-millisecond
constexpr double kGpsPi = 3.1415926535898;              // the semicircle of GPS
constexpr double kGpsGravity = 3.986005e14;             // as GPS defines it
constexpr double kEphemerisSpanS = 7200.0;
constexpr uint8_t kCarrierToNoise = 45;  // dB-Hz of every satellite

// Semicircles scaled by 2^scale_exp, the angle wrapped into -1..1 semicircle first.
int64_t semicircles(double radians, int scale_exp) {
  return std::llround(std::ldexp(std::remainder(radians / kGpsPi, 2.0), scale_exp));
}

// The frame around a message: preamble, length, the message, CRC-24Q.
template <class Body>
size_t rtcm3_frame(std::span<uint8_t> out, Body&& body) {
  std::array<uint8_t, kRtcm3FrameMax> message{};
  BitWriter m(message);
  body(m);
  m.pad_to_byte();
  const size_t length = m.bytes();
  if (m.overflow() || length > 1023 || out.size() < length + 6) return 0;
  out[0] = 0xD3;
  out[1] = static_cast<uint8_t>(length >> 8);
  out[2] = static_cast<uint8_t>(length & 0xFF);
  for (size_t i = 0; i < length; ++i) out[3 + i] = message[i];
  const uint32_t crc = crc24q(out.first(length + 3));
  out[length + 3] = static_cast<uint8_t>(crc >> 16);
  out[length + 4] = static_cast<uint8_t>(crc >> 8);
  out[length + 5] = static_cast<uint8_t>(crc);
  return length + 6;
}

}  // namespace

size_t encode_station_position(uint16_t station, Vec3 ecef, std::span<uint8_t> out) {
  return rtcm3_frame(out, [&](BitWriter& w) {
    w.put(1006, 12);
    w.put(station, 12);
    w.put(0, 6);                                // realisation year
    w.put(1, 1);                                // GPS
    w.put(0, 1);                                // GLONASS
    w.put(0, 1);                                // Galileo
    w.put(0, 1);                                // a physical station
    w.put(std::llround(ecef.x * 10000.0), 38);  // 0.1 mm
    w.put(1, 1);                                // one receiver oscillator
    w.put(0, 1);
    w.put(std::llround(ecef.y * 10000.0), 38);
    w.put(0, 2);  // quarter cycle indicator
    w.put(std::llround(ecef.z * 10000.0), 38);
    w.put(0, 16);  // antenna height
  });
}

size_t encode_ephemeris(int svid, double unix_s, std::span<uint8_t> out) {
  const double tow = gps_seconds_of_week(unix_s);
  const double toe = std::floor(tow / kEphemerisSpanS) * kEphemerisSpanS;
  const double week_start_unix = unix_s - tow;
  const OrbitAt at_toe = orbit_at(svid, week_start_unix + toe);
  // The node's earth-fixed longitude at the start of the week: the ephemeris turns it back
  // with the Earth's rotation from there.
  const OrbitAt at_week_start = orbit_at(svid, week_start_unix);
  const auto sqrt_a_units =
      static_cast<uint32_t>(std::llround(std::sqrt(kOrbitRadiusM) * 524288.0));
  const double a = std::pow(std::ldexp(static_cast<double>(sqrt_a_units), -19), 2);
  const double delta_n = mean_motion_radps() - std::sqrt(kGpsGravity / (a * a * a));  // rad/s
  Epoch e;
  e.unix_utc_s = unix_s;
  const double gps_s = unix_s - kGpsEpochUnixS + kGpsMinusUtcS;
  const auto week = static_cast<uint32_t>(std::floor(gps_s / kSecondsPerWeek)) & 0x3FFu;
  const uint8_t iode = ephemeris_iode(e, svid);
  return rtcm3_frame(out, [&](BitWriter& w) {
    w.put(1019, 12);
    w.put(svid, 6);
    w.put(week, 10);
    w.put(0, 4);   // accuracy
    w.put(1, 2);   // C/A code on L2
    w.put(0, 14);  // rate of inclination
    w.put(iode, 8);
    w.put(std::llround(toe / 16.0), 16);  // clock reference time
    w.put(0, 8);                          // af2
    w.put(0, 16);                         // af1
    w.put(0, 22);                         // af0
    w.put(iode, 10);                      // IODC
    w.put(0, 16);                         // Crs
    w.put(std::llround(std::ldexp(delta_n / kGpsPi, 43)), 16);
    w.put(semicircles(at_toe.latitude_arg_rad, 31), 32);  // mean anomaly (e = 0, perigee 0)
    w.put(0, 16);                                         // Cuc
    w.put(0, 32);                                         // eccentricity
    w.put(0, 16);                                         // Cus
    w.put(sqrt_a_units, 32);
    w.put(std::llround(toe / 16.0), 16);
    w.put(0, 16);  // Cic
    w.put(semicircles(at_week_start.node_rad, 31), 32);
    w.put(0, 16);  // Cis
    w.put(semicircles(kOrbitInclinationRad, 31), 32);
    w.put(0, 16);  // Crc
    w.put(0, 32);  // argument of perigee
    w.put(0, 24);  // rate of right ascension
    w.put(0, 8);   // group delay
    w.put(0, 6);   // health
    w.put(0, 1);
    w.put(0, 1);
  });
}

size_t encode_observations(uint16_t station, double tow_s, std::span<const StationMeasurement> sats,
                           bool msm, std::span<uint8_t> out) {
  const auto tow_ms = static_cast<uint32_t>(std::llround(tow_s * 1000.0));
  if (!msm) {
    return rtcm3_frame(out, [&](BitWriter& w) {
      w.put(1004, 12);
      w.put(station, 12);
      w.put(tow_ms, 30);
      w.put(0, 1);  // no more messages for this epoch
      w.put(static_cast<int64_t>(sats.size()), 5);
      w.put(0, 1);  // no smoothing
      w.put(0, 3);
      for (const StationMeasurement& s : sats) {
        const double ambiguity = std::floor(s.pseudorange_m / kLightMs);
        const double rest = s.pseudorange_m - ambiguity * kLightMs;
        w.put(s.svid, 6);
        w.put(0, 1);                           // C/A code
        w.put(std::llround(rest / 0.02), 24);  // 0.02 m
        w.put(0x80000, 20);                    // no phase
        w.put(0, 7);                           // lock time
        w.put(static_cast<int64_t>(ambiguity), 8);
        w.put(kCarrierToNoise * 4, 8);  // 0.25 dB-Hz
        w.put(0, 2);                    // L2: no code,
        w.put(0x2000, 14);              // no pseudorange,
        w.put(0x80000, 20);             // no phase
        w.put(0, 7);
        w.put(0, 8);
      }
    });
  }
  return rtcm3_frame(out, [&](BitWriter& w) {
    w.put(1077, 12);
    w.put(station, 12);
    w.put(tow_ms, 30);
    w.put(0, 1);  // the last message of the epoch
    w.put(0, 3);  // issue of data station
    w.put(0, 7);
    w.put(0, 2);  // clock steering unknown
    w.put(0, 2);
    w.put(0, 1);
    w.put(0, 3);
    uint64_t mask = 0;
    for (const StationMeasurement& s : sats) mask |= uint64_t{1} << (64 - s.svid);
    w.put(static_cast<int64_t>(mask), 64);
    w.put(static_cast<int64_t>(uint32_t{1} << (32 - 2)), 32);  // the L1 C/A signal
    // Satellites in the order of the mask: by SVID.
    std::array<double, 64> by_svid{};
    for (const StationMeasurement& s : sats) by_svid[s.svid] = s.pseudorange_m;
    std::array<double, 64> rough{};
    int n = 0;
    for (int svid = 1; svid <= 63; ++svid) {
      if ((mask >> (64 - svid)) & 1u) rough[n++] = by_svid[svid];
    }
    for (int i = 0; i < n; ++i) w.put(1, 1);  // cell mask: one signal of each satellite
    auto rough_units = [&](int i) {
      return std::llround(rough[i] / kLightMs * 1024.0);
    };                                                           // 2^-10 ms
    for (int i = 0; i < n; ++i) w.put(rough_units(i) >> 10, 8);  // whole milliseconds
    for (int i = 0; i < n; ++i) w.put(0, 4);                     // extended information
    for (int i = 0; i < n; ++i) w.put(rough_units(i) & 0x3FF, 10);
    for (int i = 0; i < n; ++i) w.put(0, 14);  // rough phase range rate
    for (int i = 0; i < n; ++i) {
      const double rest_ms =
          rough[i] / kLightMs - std::ldexp(static_cast<double>(rough_units(i)), -10);
      w.put(std::llround(std::ldexp(rest_ms, 29)), 20);  // 2^-29 ms
    }
    for (int i = 0; i < n; ++i) w.put(-(int64_t{1} << 23), 24);   // no phase
    for (int i = 0; i < n; ++i) w.put(0, 10);                     // lock time
    for (int i = 0; i < n; ++i) w.put(0, 1);                      // half-cycle ambiguity
    for (int i = 0; i < n; ++i) w.put(kCarrierToNoise * 16, 10);  // 2^-4 dB-Hz
    for (int i = 0; i < n; ++i) w.put(-(int64_t{1} << 14), 15);   // no phase range rate
  });
}

size_t Rtcm2Encoder::frame(uint8_t type, uint16_t station, uint16_t z_count,
                           std::span<const uint32_t> data_words, std::span<uint8_t> out) {
  std::array<uint32_t, 33> words{};
  const size_t count = data_words.size() + 2;
  if (count > words.size() || out.size() < count * 5) return 0;
  words[0] = (0x66u << 16) | (static_cast<uint32_t>(type & 0x3F) << 10) | (station & 0x3FFu);
  words[1] = (static_cast<uint32_t>(z_count & 0x1FFF) << 11) |
             (static_cast<uint32_t>(sequence_ & 0x7) << 8) |
             (static_cast<uint32_t>(data_words.size() & 0x1F) << 3);  // health 0
  sequence_ = static_cast<uint8_t>((sequence_ + 1) & 0x7);
  for (size_t i = 0; i < data_words.size(); ++i) words[i + 2] = data_words[i] & 0xFFFFFFu;
  // Thirty bits a word, six bits a byte, each byte's first bit in bit 0.
  size_t length = 0;
  uint32_t six = 0;
  int filled = 0;
  for (size_t i = 0; i < count; ++i) {
    // The parity is of the data as they are; they are sent inverted after a D30 of 1.
    const uint32_t parity = word_parity((last_bits_ << 30) | (words[i] << 6));
    const uint32_t data = (last_bits_ & 1u) != 0 ? words[i] ^ 0xFFFFFFu : words[i];
    const uint32_t sent = (data << 6) | parity;
    last_bits_ = sent & 3u;
    for (int b = 29; b >= 0; --b) {
      six |= ((sent >> b) & 1u) << filled;
      if (++filled == 6) {
        out[length++] = static_cast<uint8_t>(0x40u | six);
        six = 0;
        filled = 0;
      }
    }
  }
  return length;
}

size_t Rtcm2Encoder::corrections(uint16_t station, uint16_t z_count,
                                 std::span<const Rtcm2Correction> sats, std::span<uint8_t> out) {
  std::array<uint8_t, 31 * 3> bytes{};
  BitWriter w(bytes);
  for (const Rtcm2Correction& s : sats) {
    const bool coarse = std::fabs(s.prc_m) > 655.0 || std::fabs(s.rrc_mps) > 0.25;
    w.put(coarse ? 1 : 0, 1);
    w.put(0, 2);  // user differential range error: 1 m or less
    w.put(s.svid & 0x1F, 5);
    w.put(std::llround(s.prc_m / (coarse ? 0.32 : 0.02)), 16);
    w.put(std::llround(s.rrc_mps / (coarse ? 0.032 : 0.002)), 8);
    w.put(s.iode, 8);
  }
  while (w.bits() % 24 != 0) w.put(((w.bits() % 2) == 0) ? 1 : 0, 1);  // fill 1010...
  if (w.overflow()) return 0;
  std::array<uint32_t, 31> data{};
  const size_t n = w.bits() / 24;
  for (size_t i = 0; i < n; ++i)
    data[i] =
        (static_cast<uint32_t>(bytes[3 * i]) << 16) | (bytes[3 * i + 1] << 8) | bytes[3 * i + 2];
  return frame(1, station, z_count, std::span<const uint32_t>(data.data(), n), out);
}

size_t Rtcm2Encoder::station_position(uint16_t station, uint16_t z_count, Vec3 ecef,
                                      std::span<uint8_t> out) {
  std::array<uint8_t, 12> bytes{};
  BitWriter w(bytes);
  w.put(std::llround(ecef.x * 100.0), 32);  // cm
  w.put(std::llround(ecef.y * 100.0), 32);
  w.put(std::llround(ecef.z * 100.0), 32);
  std::array<uint32_t, 4> data{};
  for (size_t i = 0; i < 4; ++i)
    data[i] =
        (static_cast<uint32_t>(bytes[3 * i]) << 16) | (bytes[3 * i + 1] << 8) | bytes[3 * i + 2];
  return frame(3, station, z_count, data, out);
}

}  // namespace rx::sim
