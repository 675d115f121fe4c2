#include "sim/messages.h"

#include <algorithm>
#include <cmath>

#include "conversions/conversions.h"
#include "link/frame.h"

namespace rx::sim {
namespace {

constexpr double kCarrierUnitM = kL1WavelengthM / 65536.0;
constexpr double kChipLengthM = kSpeedOfLightMps / 1.023e6;
constexpr double kTwoTo32 = 4294967296.0;

uint16_t tenths_u16(double value) {
  return static_cast<uint16_t>(std::clamp(std::lround(value * 10.0), 0L, 65535L));
}
uint16_t tenths_s16(double value) {
  return static_cast<uint16_t>(
      static_cast<int16_t>(std::clamp(std::lround(value * 10.0), -32768L, 32767L)));
}
uint32_t centimetres(double metres) {
  return static_cast<uint32_t>(scale_round(metres, 0.01));
}
uint32_t milliarcseconds(double radians) {
  return static_cast<uint32_t>(radians_to_mas(radians));
}

// Whole seconds and nanoseconds of a non-negative time.
void put_seconds(FrameWriter& w, double seconds, int whole_bytes) {
  const double whole = std::floor(seconds);
  const double ns = std::min((seconds - whole) * 1e9, 999999999.0);
  w.put_be(static_cast<uint32_t>(whole), whole_bytes);
  w.put_be(static_cast<uint32_t>(ns), 4);
}

uint8_t signal_strength(const SkySatellite& s) {
  return static_cast<uint8_t>(32 + s.elevation_deg / 4);
}

uint8_t ure_index(const TrackedChannel& ch) {
  if (ch.svid == 0) return kUreNoValue;
  const double el = ch.satellite.elevation_deg;
  return el > 60 ? 2 : el > 30 ? 3 : el > 15 ? 5 : 7;
}

struct Combination {
  double xdop = 0.0;
  std::array<uint8_t, kMaxChannels> svids{};
};

struct CombinationList {
  std::array<Combination, 9> entries{};
  int count = 0;
};

// Keeps the nine smallest DOPs in rising order.
void offer(CombinationList& list, const Combination& c) {
  int at = list.count;
  while (at > 0 && list.entries[at - 1].xdop > c.xdop) --at;
  if (at >= 9) return;
  const int last = std::min(list.count, 8);
  for (int i = last; i > at; --i) list.entries[i] = list.entries[i - 1];
  list.entries[at] = c;
  list.count = std::min(list.count + 1, 9);
}

bool evaluate(const Epoch& e, std::span<const int> channels, uint8_t wire_code, Combination& out) {
  std::array<Vec3, kMaxChannels> los{};
  for (size_t i = 0; i < channels.size(); ++i) {
    los[i] = e.channels[channels[i]].satellite.line_of_sight;
    out.svids[i] = e.channels[channels[i]].svid;
  }
  const Dops d = dops_from_geometry(std::span<const Vec3>(los.data(), channels.size()));
  out.xdop = dop_by_wire_code(d, wire_code);
  return d.valid;
}

CombinationList dop_combinations(const Epoch& e, uint8_t wire_code, bool all_in_view, int places) {
  std::array<int, kMaxChannels> tracked{};
  int n = 0;
  for (int c = 0; c < e.channel_count; ++c) {
    if (e.channels[c].svid != 0) tracked[n++] = c;
  }
  CombinationList list;
  if (all_in_view) {
    const int size = std::min(n, places);
    Combination all;
    if (size >= 4 && evaluate(e, std::span<const int>(tracked.data(), size), wire_code, all)) {
      offer(list, all);
    }
    // Each satellite left out once, while four remain.
    for (int skip = 0; size > 4 && skip < size; ++skip) {
      std::array<int, kMaxChannels> subset{};
      int m = 0;
      for (int i = 0; i < size; ++i) {
        if (i != skip) subset[m++] = tracked[i];
      }
      Combination c;
      if (evaluate(e, std::span<const int>(subset.data(), m), wire_code, c)) offer(list, c);
    }
    return list;
  }
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      for (int c = b + 1; c < n; ++c) {
        for (int d = c + 1; d < n; ++d) {
          const std::array<int, 4> set{tracked[a], tracked[b], tracked[c], tracked[d]};
          Combination comb;
          if (evaluate(e, set, wire_code, comb)) offer(list, comb);
        }
      }
    }
  }
  return list;
}

constexpr double kSecondsPerDay = 86400.0;
constexpr double kEphemerisSpanS = 7200.0;  // a new ephemeris every two hours
constexpr int kPlanes = 6;
constexpr int kSlotsPerPlane = kSatelliteCount / kPlanes;

uint32_t signed_bits(int64_t value, int bits) {
  const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
  return static_cast<uint32_t>(value) & mask;
}

// Radians as semicircles scaled by 2^-scale_exp, wrapped into -1..1 semicircle first.
int64_t semicircles(double radians, int scale_exp) {
  double sc = std::remainder(radians / kPi, 2.0);
  return std::llround(std::ldexp(sc, scale_exp));
}

// The orbit of a satellite at a time, as the constellation model flies it: the node's
// earth-fixed longitude and the argument of latitude (circular orbits).
struct OrbitAt {
  double node_rad;
  double latitude_arg_rad;
};
OrbitAt orbit_at(int svid, double time_s) {
  const int plane = (svid - 1) / kSlotsPerPlane;
  const int slot = (svid - 1) % kSlotsPerPlane;
  const double mean_motion =
      std::sqrt(kEarthGravityM3ps2 / (kOrbitRadiusM * kOrbitRadiusM * kOrbitRadiusM));
  return {plane * 60.0 * kDegree - kEarthRotationRadps * time_s,
          (slot * 360.0 / kSlotsPerPlane + plane * 12.0) * kDegree + mean_motion * time_s};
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

uint16_t build_position(const Epoch& e, int channels, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame(channels == 8 ? 'E' : 'B', 'a');
  w.put_byte(static_cast<uint8_t>(e.local.month));
  w.put_byte(static_cast<uint8_t>(e.local.day));
  w.put_be(static_cast<uint16_t>(e.local.year), 2);
  w.put_byte(static_cast<uint8_t>(e.local.hour));
  w.put_byte(static_cast<uint8_t>(e.local.minute));
  w.put_byte(static_cast<uint8_t>(e.local.second));
  w.put_be(e.local.nanoseconds, 4);                                            // fraction, ns
  w.put_be(milliarcseconds(e.track.position.latitude_rad), 4);                 // mas
  w.put_be(milliarcseconds(e.track.position.longitude_rad), 4);                // mas
  w.put_be(centimetres(e.track.position.height_m), 4);                         // GPS height, cm
  w.put_be(centimetres(e.track.height_msl_m), 4);                              // MSL height, cm
  w.put_be(static_cast<uint16_t>(std::lround(e.track.speed_mps * 100.0)), 2);  // cm/s
  w.put_be(static_cast<uint16_t>(std::lround(e.track.heading_deg * 10.0) % 3600), 2);  // 0.1 degree
  // HDOP when the operator chose it, PDOP otherwise.
  const bool hdop = e.dop_wire_code == 2;
  w.put_be(e.dops.valid ? tenths_u16(hdop ? e.dops.hdop : e.dops.pdop) : 0, 2);  // 0.1
  w.put_byte(hdop ? 1 : 0);  // DOP type: 0 PDOP, 1 HDOP
  w.put_byte(static_cast<uint8_t>(e.sky.count));
  w.put_byte(static_cast<uint8_t>(e.tracked));
  for (int c = 0; c < channels; ++c) {
    const TrackedChannel& ch = e.channels[c];
    const bool active = ch.svid != 0;
    w.put_byte(ch.svid);
    w.put_byte(active ? kChannelModeTracking : 0);  // channel mode
    w.put_byte(active ? signal_strength(ch.satellite) : 0);
    w.put_byte(active ? static_cast<uint8_t>(kChannelEphemeris | (ch.used ? kChannelUsed : 0)) : 0);
  }
  w.put_byte(e.rcvr_status);
  return w.end_frame();
}

uint16_t build_visibility(const Epoch& e, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('B', 'b');
  w.put_byte(static_cast<uint8_t>(e.sky.count));
  for (int i = 0; i < kMaxVisible; ++i) {
    if (i >= e.sky.count) {
      for (int k = 0; k < 7; ++k) w.put_byte(0);
      continue;
    }
    const SkySatellite& s = e.sky.satellites[i];
    w.put_byte(s.svid);
    w.put_be(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s.doppler_hz))), 2);  // Hz
    w.put_byte(static_cast<uint8_t>(static_cast<int8_t>(std::lround(s.elevation_deg))));  // degrees
    w.put_be(static_cast<uint16_t>(std::lround(s.azimuth_deg) % 360), 2);                 // degrees
    w.put_byte(is_ignored(e.ignore_mask, s.svid) ? 1 : 0);  // health: 0 OK, 1 removed
  }
  return w.end_frame();
}

uint16_t build_dop_table(const Epoch& e, int places, std::span<uint8_t> out) {
  const uint8_t wire_dop_code = e.dop_wire_code;
  const bool all_in_view = e.all_in_view;
  const CombinationList list = dop_combinations(e, wire_dop_code, all_in_view, places);
  FrameWriter w(out);
  w.begin_frame(places == 8 ? 'E' : 'B', 'c');
  w.put_byte(wire_dop_code);
  w.put_byte(static_cast<uint8_t>(list.count));  // valid combinations
  w.put_byte(static_cast<uint8_t>(all_in_view ? std::min(e.tracked, places) : 4));  // selection
  for (int i = 0; i < 9; ++i) {
    const Combination& c = list.entries[i];
    w.put_be(i < list.count ? tenths_u16(c.xdop) : 0, 2);  // xDOP, tenths
    for (int k = 0; k < places; ++k) w.put_byte(i < list.count ? c.svids[k] : 0);
  }
  return w.end_frame();
}

RangeMeasurement measure_range(const Epoch& e, const TrackedChannel& ch) {
  RangeMeasurement m;
  m.pseudorange_m = ch.satellite.range_m + e.clock_bias_m;
  double tx = e.gps_week_seconds - m.pseudorange_m / kSpeedOfLightMps;
  if (tx < 0) tx += kSecondsPerWeek;
  m.transmit_time_s = tx;
  double cycles = std::fmod(m.pseudorange_m / kCarrierUnitM, kTwoTo32);
  if (cycles < 0) cycles += kTwoTo32;
  m.icp = static_cast<uint32_t>(cycles);
  const double chips = std::fmod(m.pseudorange_m / kChipLengthM, 1023.0);
  m.raw_code_phase = static_cast<uint32_t>(chips * 1024.0) & 0xFFFFFFu;
  m.code_disc = static_cast<int16_t>(std::lround(40.0 * std::sin(e.unix_utc_s * 0.7 + ch.svid)));
  return m;
}

uint16_t build_range(const Epoch& e, int channels, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame(channels == 8 ? 'E' : 'B', 'g');
  put_seconds(w, e.gps_week_seconds, 3);  // local time: whole seconds, ns
  for (int c = 0; c < channels; ++c) {
    const TrackedChannel& ch = e.channels[c];
    if (ch.svid == 0) {
      for (int k = 0; k < 18; ++k) w.put_byte(0);
      continue;
    }
    const RangeMeasurement m = measure_range(e, ch);
    w.put_byte(ch.svid);
    w.put_byte(kRangeModeTracking);
    put_seconds(w, m.transmit_time_s, 3);  // transmit time: whole seconds, ns
    w.put_be(m.icp, 4);                    // 1/65536 cycle
    w.put_be(m.raw_code_phase, 3);
    w.put_be(static_cast<uint16_t>(m.code_disc), 2);
  }
  return w.end_frame();
}

uint16_t build_corrections(const Epoch& e, int part, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('C', 'e');
  const double reference = std::floor(e.gps_week_seconds);
  w.put_be(static_cast<uint32_t>(std::lround(reference * 10.0)), 3);  // 0.1 s
  const int first = part == 0 ? 0 : 6;
  for (int i = 0; i < 6; ++i) {
    const int c = first + i;
    const bool active = c < e.channel_count && e.channels[c].svid != 0;
    if (!active) {
      for (int k = 0; k < 7; ++k) w.put_byte(0);
      continue;
    }
    const uint8_t svid = e.channels[c].svid;
    const double phase = reference / 300.0 + svid;
    const double prc_m = 3.0 * std::sin(phase) + 1.5 * std::cos(svid * 1.7);
    const double prrc_mps = 0.01 * std::cos(phase);
    w.put_byte(svid);
    w.put_be(static_cast<uint32_t>(scale_round(prc_m, 0.01)) & 0xFFFFFFu, 3);  // cm, signed
    w.put_be(static_cast<uint16_t>(scale_round(prrc_mps, 0.001)), 2);          // mm/s, signed
    w.put_byte(ephemeris_iode(e, svid));
  }
  return w.end_frame();
}

uint16_t build_extended(const Epoch& e, int channels, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame(channels == 8 ? 'E' : 'B', 'k');
  const Dops& d = e.dops;
  w.put_be(d.valid ? tenths_u16(d.gdop) : 0, 2);
  w.put_be(d.valid ? tenths_u16(d.pdop) : 0, 2);
  w.put_be(d.valid ? tenths_u16(d.hdop) : 0, 2);
  w.put_be(d.valid ? tenths_u16(d.vdop) : 0, 2);
  w.put_be(d.valid ? tenths_u16(d.tdop) : 0, 2);
  w.put_be(tenths_s16(kMagneticVariationDeg), 2);  // 0.1 degree
  w.put_be(tenths_s16(e.track.v_north_mps), 2);    // 0.1 m/s
  w.put_be(tenths_s16(e.track.v_east_mps), 2);
  w.put_be(tenths_s16(e.track.v_up_mps), 2);
  w.put_be(0, 2);  // age of differential data: autonomous fixes
  w.put_be(centimetres(e.ecef.x), 4);
  w.put_be(centimetres(e.ecef.y), 4);
  w.put_be(centimetres(e.ecef.z), 4);
  for (int c = 0; c < channels; ++c) w.put_byte(ure_index(e.channels[c]));
  for (double a : d.a_inv) w.put_be(d.valid ? tenths_s16(a) : 0, 2);
  w.put_be(tenths_s16(e.clock_bias_m), 2);     // 0.1 m
  w.put_be(tenths_u16(e.clock_drift_mps), 2);  // oscillator offset, 0.1 m/s
  return w.end_frame();
}

uint16_t build_leap_second(std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('B', 'j');
  w.put_byte(0);  // none pending
  return w.end_frame();
}

}  // namespace rx::sim

namespace rx::sim {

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

uint16_t build_beacon_status(const Epoch& e, const BeaconState& beacon, std::span<uint8_t> out) {
  const double wobble = std::sin(e.unix_utc_s / 13.0);
  FrameWriter w(out);
  w.begin_frame('D', 'b');
  w.put_byte(static_cast<uint8_t>(97 + std::lround(2 * wobble)));    // good bits, percent
  w.put_byte(0);                                                     // automatic search
  w.put_byte(0);                                                     // blanking count
  w.put_be(static_cast<uint16_t>(std::lround(52 + 3 * wobble)), 2);  // dB uV/m
  w.put_byte(static_cast<uint8_t>(std::lround(18 + 2 * wobble)));    // SNR, dB
  w.put_be(beacon.frequency, 2);                                     // 0.1 kHz
  w.put_byte(beacon.bit_rate);                                       // bps
  w.put_byte(2);                                                     // locked
  w.put_byte(9);                                                     // last RTCM message type
  return w.end_frame();
}

uint16_t build_beacon_answer(uint16_t param1, uint8_t param2, uint8_t letter,
                             std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('D', 'd');
  w.put_be(param1, 2);
  w.put_byte(param2);
  w.put_byte(letter);
  return w.end_frame();
}

BeaconEntry beacon_directory_entry(int index) {
  static constexpr BeaconEntry kBeacons[kBeaconDirectorySize] = {
      {2864, 38}, {2985, 45}, {3035, 62}, {3045, 30}, {3140, 27}};
  return kBeacons[std::clamp(index, 0, kBeaconDirectorySize - 1)];
}

namespace {

uint16_t s16_of(double value) {
  return static_cast<uint16_t>(
      static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L)));
}

void put_logic_common(FrameWriter& w, const Epoch& e, uint8_t application) {
  w.put_byte(application);
  w.put_byte(0);                             // selection logic
  w.put_be(s16_of(e.track.v_north_mps), 2);  // m/s
  w.put_be(s16_of(e.track.v_east_mps), 2);
  w.put_be(s16_of(e.track.v_up_mps), 2);
  w.put_be(s16_of(e.clock_drift_mps / kL1WavelengthM), 2);  // oscillator, Hz
  w.put_byte(0);                                            // no recalculation
  w.put_byte(0);                                            // no phase-1 search
}

constexpr uint8_t kLogicTrack = 3;
constexpr uint8_t kLogicModeS3 = 2;

}  // namespace

uint16_t build_channel_logic1(const Epoch& e, uint8_t application, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('T', 'c');
  put_logic_common(w, e, application);
  for (int c = 0; c < 6; ++c) {
    const TrackedChannel& ch = e.channels[c];
    const bool active = ch.svid != 0;
    w.put_byte(ch.svid);
    w.put_byte(active ? kLogicTrack : 0);
    w.put_byte(active ? kLogicModeS3 : 0);
    w.put_be(active ? static_cast<uint16_t>(measure_range(e, ch).code_disc) : 0, 2);  // offset
    w.put_be(active ? s16_of(ch.satellite.doppler_hz) : 0, 2);                        // Hz
  }
  return w.end_frame();
}

uint16_t build_channel_logic2(const Epoch& e, uint8_t application, uint8_t first, uint8_t second,
                              std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('T', 'd');
  put_logic_common(w, e, application);
  for (uint8_t wanted : {first, second}) {
    const int c = wanted >= 1 && wanted <= e.channel_count ? wanted - 1 : 0;
    const TrackedChannel& ch = e.channels[c];
    const bool active = ch.svid != 0;
    const RangeMeasurement m = active ? measure_range(e, ch) : RangeMeasurement{};
    w.put_byte(static_cast<uint8_t>(c));  // 0-based
    w.put_byte(ch.svid);
    w.put_byte(active ? kLogicTrack : 0);
    w.put_byte(active ? kLogicModeS3 : 0);
    w.put_byte(active ? 1 : 0);                                         // pattern on
    w.put_byte(0);                                                      // step
    w.put_be(static_cast<uint16_t>(m.code_disc), 2);                    // offset
    w.put_be(active ? s16_of(ch.satellite.doppler_hz) : 0, 2);          // Hz
    w.put_be(static_cast<uint32_t>(std::llround(m.pseudorange_m)), 4);  // code range, m
    w.put_be(m.raw_code_phase, 4);                                      // 1/1024 chip
  }
  return w.end_frame();
}

uint16_t build_display_data(const Epoch& e, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('B', 'z');
  w.put_be(static_cast<uint32_t>(std::floor(e.gps_week_seconds)), 4);  // s of the week
  w.put_byte(static_cast<uint8_t>(e.channel_count));
  w.put_byte(static_cast<uint8_t>(e.tracked));
  for (int c = 0; c < kMaxChannels; ++c) {  // 32 bytes per channel
    const TrackedChannel& ch = e.channels[c];
    const bool active = c < e.channel_count && ch.svid != 0;
    const RangeMeasurement m = active ? measure_range(e, ch) : RangeMeasurement{};
    const double peak = active ? 40.0 * signal_strength(ch.satellite) : 0.0;
    w.put_byte(active ? ch.svid : 0);
    w.put_byte(active ? kLogicTrack : 0);
    w.put_byte(active ? signal_strength(ch.satellite) : 0);
    w.put_byte(active ? static_cast<uint8_t>(std::lround(ch.satellite.elevation_deg)) : 0);
    w.put_be(active ? s16_of(ch.satellite.doppler_hz) : 0, 2);  // Hz
    w.put_be(m.raw_code_phase, 3);
    w.put_be(m.icp, 4);
    // Correlator taps from early to late, half a chip apart: the triangle of the code.
    for (int tap = -4; tap < 4; ++tap)
      w.put_be(s16_of(peak * std::max(0.0, 1.0 - std::abs(tap + 0.5) / 2.0)), 2);
    w.put_be(static_cast<uint16_t>(m.code_disc), 2);
    w.put_byte(0);  // spare
  }
  for (int k = 0; k < 4; ++k) w.put_byte(0);  // spare
  return w.end_frame();
}

}  // namespace rx::sim
