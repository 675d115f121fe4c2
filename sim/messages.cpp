/*
 * Builds the receiver's binary data frames from a navigation epoch that is only read, so frames
 * made from the same epoch agree with one another. Layouts are fixed: idle channels, empty sky
 * slots and missing DOP combinations go out as zeros instead of being left out, so offsets do not
 * depend on how many satellites are seen. The DOP table and the alert planning frame share one
 * search, which tries satellite subsets and keeps the nine best.
 */
#include "sim/messages.h"

#include <algorithm>
#include <cmath>

#include "conversions/conversions.h"
#include "link/frame.h"
#include "sim/message_fields.h"

namespace rx::sim {
namespace {

// About 2.9 micrometres; a pseudorange divided by it is a carrier count in 1/65536 cycle.
constexpr double kCarrierUnitM = kL1WavelengthM / 65536.0;
constexpr double kChipLengthM = kSpeedOfLightMps / 1.023e6;
constexpr double kTwoTo32 = 4294967296.0;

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
  // The search runs from the end and stops at the first entry that is not larger, so equal DOPs
  // stay in the order they were offered.
  int at = list.count;
  while (at > 0 && list.entries[at - 1].xdop > c.xdop) --at;
  if (at >= 9) return;
  // In a full list the shift starts at slot 8 and overwrites the worst entry. With 3 entries and
  // at = 1, slots 2 and 1 move to 3 and 2.
  const int last = std::min(list.count, 8);
  for (int i = last; i > at; --i) list.entries[i] = list.entries[i - 1];
  list.entries[at] = c;
  list.count = std::min(list.count + 1, 9);
}

// The span holds indexes into the epoch's channels, at most kMaxChannels of them. The output is
// filled even when the geometry is degenerate, so a caller must drop it when this returns false.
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
    // A row has room for only this many satellites; when more are tracked, those on the later
    // channels are left out.
    const int size = std::min(n, places);
    Combination all;
    if (size >= 4 && evaluate(e, std::span<const int>(tracked.data(), size), wire_code, all)) {
      offer(list, all);
    }
    // Each satellite left out once, while four remain.
    for (int skip = 0; size > 4 && skip < size; ++skip) {
      // Eight satellites make eight sets of seven, which together with the full set can just fill
      // the nine entries.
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
  // Rising indexes visit each set of four once: 15 sets for six tracked channels, 70 for eight.
  // With fewer than four the innermost body never runs.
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

void put_visible_list(FrameWriter& w, const Epoch& e) {
  w.put_byte(static_cast<uint8_t>(e.sky.count));
  for (int i = 0; i < kMaxVisible; ++i) {
    // The zeros match the 7 bytes of a filled slot (1 + 2 + 1 + 2 + 1); a change to the fields
    // below must be made here too.
    if (i >= e.sky.count) {
      for (int k = 0; k < 7; ++k) w.put_byte(0);
      continue;
    }
    const SkySatellite& s = e.sky.satellites[i];
    w.put_byte(s.svid);
    // Narrowing through int16_t sends a negative Doppler in two's complement: -2 goes out as
    // 0xFFFE.
    w.put_be(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s.doppler_hz))), 2);  // Hz
    w.put_byte(static_cast<uint8_t>(static_cast<int8_t>(std::lround(s.elevation_deg))));  // degrees
    // The remainder is taken after rounding, since 359.7 rounds to 360 and must go out as 0.
    w.put_be(static_cast<uint16_t>(std::lround(s.azimuth_deg) % 360), 2);                 // degrees
    w.put_byte(is_ignored(e.ignore_mask, s.svid) ? 1 : 0);  // health: 0 OK, 1 removed
  }
}

void put_combinations(FrameWriter& w, const CombinationList& list, int places) {
  for (int i = 0; i < 9; ++i) {
    const Combination& c = list.entries[i];
    w.put_be(i < list.count ? tenths_u16(c.xdop) : 0, 2);  // xDOP, tenths
    for (int k = 0; k < places; ++k) w.put_byte(i < list.count ? c.svids[k] : 0);
  }
}

}  // namespace

void put_position_body(FrameWriter& w, const Epoch& e, int channels) {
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
  // 359.96 degrees rounds to 3600 tenths, which the remainder turns into 0.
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
}

uint16_t build_position(const Epoch& e, int channels, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame(channels == 8 ? 'E' : 'B', 'a');
  put_position_body(w, e, channels);
  return w.end_frame();
}

uint16_t build_visibility(const Epoch& e, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('B', 'b');
  put_visible_list(w, e);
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
  put_combinations(w, list, places);
  return w.end_frame();
}

// The date and time sent come from shown, not from the epoch's local time. This frame carries no
// count of valid combinations, so unused rows show only as zeros.
uint16_t build_alert_planning(const Epoch& e, const CivilTime& shown, int places,
                              std::span<uint8_t> out) {
  const CombinationList list = dop_combinations(e, e.dop_wire_code, e.all_in_view, places);
  FrameWriter w(out);
  w.begin_frame(places == 8 ? 'F' : 'C', 'd');
  w.put_byte(static_cast<uint8_t>(shown.month));
  w.put_byte(static_cast<uint8_t>(shown.day));
  w.put_be(static_cast<uint16_t>(shown.year), 2);
  w.put_byte(static_cast<uint8_t>(shown.hour));
  w.put_byte(static_cast<uint8_t>(shown.minute));
  put_visible_list(w, e);
  w.put_byte(e.dop_wire_code);
  put_combinations(w, list, places);
  return w.end_frame();
}

RangeMeasurement measure_range(const Epoch& e, const TrackedChannel& ch) {
  RangeMeasurement m;
  m.pseudorange_m = ch.satellite.range_m + e.clock_bias_m;
  // The signal left one travel time before reception. At 0.05 s into the week, 0.07 s of travel
  // gives -0.02, which becomes 604799.98 of the week before.
  double tx = e.gps_week_seconds - m.pseudorange_m / kSpeedOfLightMps;
  if (tx < 0) tx += kSecondsPerWeek;
  m.transmit_time_s = tx;
  // The count wraps every 65536 cycles, about 12.5 km. It is folded while still a double because
  // converting a value outside the range of uint32_t is undefined.
  double cycles = std::fmod(m.pseudorange_m / kCarrierUnitM, kTwoTo32);
  if (cycles < 0) cycles += kTwoTo32;
  m.icp = static_cast<uint32_t>(cycles);
  // The code repeats after 1023 chips, so only the remainder counts: 512.5 chips become 524800.
  // Values stay below 1023 * 1024 = 1047552, which fits the three bytes sent.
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
      // As long as an active block, so the blocks after it keep their offsets.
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

uint16_t build_corrections(const Epoch& e, int part, std::span<uint8_t> out, const char* id) {
  FrameWriter w(out);
  w.begin_frame(id[0], id[1]);
  // Both parts built from one epoch carry the same whole second, which lets store_corrections add
  // the second frame to the first.
  const double reference = std::floor(e.gps_week_seconds);
  w.put_be(static_cast<uint32_t>(std::lround(reference * 10.0)), 3);  // 0.1 s
  const int first = part == 0 ? 0 : 6;
  for (int i = 0; i < 6; ++i) {
    const int c = first + i;
    // The bounds test has to come before the channel is read: part 1 runs c from 6 to 11, past the
    // last channel.
    const bool active = c < e.channel_count && e.channels[c].svid != 0;
    if (!active) {
      for (int k = 0; k < 7; ++k) w.put_byte(0);
      continue;
    }
    const uint8_t svid = e.channels[c].svid;
    const double phase = reference / 300.0 + svid;
    // A slow wave of 3 m plus an offset fixed for each satellite, so the size stays within 4.5 m.
    const double prc_m = 3.0 * std::sin(phase) + 1.5 * std::cos(svid * 1.7);
    // The time derivative of the wave above, 3 m / 300 s = 0.01 m/s at its peak; change the two
    // together.
    const double prrc_mps = 0.01 * std::cos(phase);
    w.put_byte(svid);
    // The mask keeps the low 24 bits of the two's complement: -1.23 m is -123 cm, sent as
    // 0xFFFF85.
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
  w.put_be(tenths_u16(e.differential_age_s), 2);  // age of differential data, 0.1 s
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
