/*
 * Computes what a fixed station would measure of the simulated sky and encodes one second of it as
 * a correction stream. A pseudorange is the light-time range plus the station's clock, the shared
 * sky error and the station's own noise; the older format sends only the negated errors.
 * StationState remembers when things were last sent and the older encoder's running parity, so
 * each stream needs its own state and rising times.
 */
#include "sim/reference_station.h"

#include <cmath>

#include "sim/messages.h"
#include "sim/ranging_errors.h"
#include "sim/sim_time.h"
#include "sim/sky.h"

namespace rx::sim {
namespace {

constexpr int64_t kPositionEveryS = 10;
constexpr int64_t kEphemerisEveryS = 10;

}  // namespace

double station_clock_m(double unix_s) {
  // A sawtooth: it climbs 0.3 m a second from 25000 m to just under 25900 m, then falls back every
  // 3000 s.
  return 25000.0 + 0.3 * std::fmod(unix_s, 3000.0);
}

double range_at_reception(Vec3 place, int svid, double unix_s) {
  double flight_s = 0.075;
  double range = 0;
  // Range and flight time depend on each other, so each pass refines both; satellites are slow
  // beside light, and four passes settle it.
  for (int i = 0; i < 4; ++i) {
    const Vec3 s = satellite_ecef(svid, unix_s - flight_s);
    const double turn = kEarthRotationRadps * flight_s;
    const Vec3 turned{s.x * std::cos(turn) + s.y * std::sin(turn),
                      -s.x * std::sin(turn) + s.y * std::cos(turn), s.z};
    range = norm(turned - place);
    flight_s = range / kSpeedOfLightMps;
  }
  return range;
}

double station_pseudorange_m(int svid, double unix_s) {
  return range_at_reception(geodetic_to_ecef(kStationPlace), svid, unix_s) +
         station_clock_m(unix_s) + ranging_error_m(svid, unix_s) +
         measurement_noise_m(svid, unix_s, kStationReceiver, kStationNoiseM);
}

size_t station_epoch(StationState& st, double unix_s, std::span<uint8_t> out) {
  const auto second = static_cast<int64_t>(std::floor(unix_s));
  const Sky sky = visible_sky(kStationPlace, Vec3{}, unix_s, kStationMaskDeg);
  const Vec3 place = geodetic_to_ecef(kStationPlace);
  const double tow = gps_seconds_of_week(unix_s);
  size_t length = 0;
  auto rest = [&] { return out.subspan(length); };
  const bool position_due = second - st.last_position_s >= kPositionEveryS;
  if (position_due) st.last_position_s = second;

  if (st.format == StationFormat::rtcm2) {
    // The corrections refer to the z-count's instant, the last 0.6 s step of the hour.
    const double in_hour = std::fmod(tow, 3600.0);
    // 100 s into the hour is 166.67 steps, so z is 166 and `at` lies 0.4 s back; the 1e-6 keeps
    // rounding from losing a step.
    const auto z = static_cast<uint16_t>(std::floor(in_hour / 0.6 + 1e-6));
    const double at = unix_s - (in_hour - z * 0.6);
    if (position_due) length += st.rtcm2.station_position(kStationId, z, place, rest());
    std::array<Rtcm2Correction, kMaxVisible> sats{};
    Epoch e;
    e.unix_utc_s = at;
    for (int i = 0; i < sky.count; ++i) {
      const int svid = sky.satellites[i].svid;
      // What a station that knows its clock measures: the errors alone.
      auto prc = [&](double t) {
        // Negated because a correction is added to the pseudorange. The noise is taken at `at`,
        // not `t`, so it cancels out of the rate below.
        return -(ranging_error_m(svid, t) +
                 measurement_noise_m(svid, at, kStationReceiver, kStationNoiseM));
      };
      sats[i] = {static_cast<uint8_t>(svid), prc(at), prc(at + 0.5) - prc(at - 0.5),
                 ephemeris_iode(e, svid)};
    }
    length += st.rtcm2.corrections(kStationId, z, std::span(sats.data(), sky.count), rest());
    return length;
  }

  if (position_due) length += encode_station_position(kStationId, place, rest());
  Epoch e;
  e.unix_utc_s = unix_s;
  std::array<StationMeasurement, kMaxVisible> sats{};
  for (int i = 0; i < sky.count; ++i) {
    const int svid = sky.satellites[i].svid;
    const uint8_t iode = ephemeris_iode(e, svid);
    // The zeroed send times make a satellite's first appearance overdue, even when its iode equals
    // the initial 0.
    if (st.sent_iode[svid] != iode || second - st.sent_at_s[svid] >= kEphemerisEveryS) {
      length += encode_ephemeris(svid, unix_s, rest());
      st.sent_iode[svid] = iode;
      st.sent_at_s[svid] = second;
    }
    sats[i] = {static_cast<uint8_t>(svid), station_pseudorange_m(svid, unix_s)};
  }
  length += encode_observations(kStationId, tow, std::span(sats.data(), sky.count),
                                st.format == StationFormat::rtcm3_msm, rest());
  return length;
}

}  // namespace rx::sim
