/*
 * Forms corrections from a station's measurements. For each observed satellite compute finds a
 * healthy ephemeris, gets the geometric range from range_at_reception and subtracts the measured
 * one; it then removes the mean and takes rates against previous_. A valid position must be set
 * first.
 */
#include "corrections/reference_station.h"

#include <cmath>

namespace rx {

void ReferenceStation::add_ephemeris(const GpsEphemeris& eph) {
  if (eph.svid >= 1 && eph.svid <= kGpsSatellites) ephemerides_[eph.svid] = eph;
}

const GpsEphemeris* ReferenceStation::ephemeris(uint8_t svid) const {
  // A stored svid of 0 marks a slot that was never filled.
  if (svid < 1 || svid > kGpsSatellites || ephemerides_[svid].svid == 0) return nullptr;
  return &ephemerides_[svid];
}

double range_at_reception(const GpsEphemeris& eph, const Ecef& place, double tow_s,
                          double& clock_s) {
  // Range and flight time depend on each other, so this starts from 75 ms, about 22,500 km, and
  // refines both.
  double flight_s = 0.075;
  double range = 0;
  for (int i = 0; i < 4; ++i) {
    const SatelliteState s = satellite_state(eph, tow_s - flight_s);
    // The earth-fixed axes turned by this much while the signal travelled.
    const double turn = kGpsEarthRotation * flight_s;
    const Ecef turned{s.position.x * std::cos(turn) + s.position.y * std::sin(turn),
                      -s.position.x * std::sin(turn) + s.position.y * std::cos(turn), s.position.z};
    range = distance(turned, place);
    clock_s = s.clock_s;
    flight_s = range / kSpeedOfLight;
  }
  return range;
}

bool ReferenceStation::compute(const ObservationSet& obs, std::span<const GpsEphemeris> own,
                               CorrectionSet& out) {
  if (!position_.valid) return false;
  CorrectionSet set;
  set.tow_s = obs.tow_s;
  double sum = 0;
  for (int i = 0; i < obs.count; ++i) {
    const SatelliteRange& m = obs.satellites[i];
    const GpsEphemeris* eph = ephemeris(m.svid);
    // The stream's ephemeris wins; the receiver's is used only if its slot really holds this
    // satellite.
    if (eph == nullptr && m.svid < own.size() && own[m.svid].svid == m.svid) eph = &own[m.svid];
    if (eph == nullptr || eph->health != 0) continue;
    double clock_s = 0;
    const double range = range_at_reception(*eph, position_.position, obs.tow_s, clock_s);
    const double prc = range - (m.pseudorange_m + kSpeedOfLight * clock_s);
    set.satellites[set.count++] = {m.svid, prc, 0.0, eph->iode};
    sum += prc;
  }
  // Also keeps the mean below from dividing by zero.
  if (set.count == 0) return false;
  // The station's clock is what every satellite shares.
  const double common = sum / set.count;
  int kept = 0;
  for (int i = 0; i < set.count; ++i) {
    SatelliteCorrection c = set.satellites[i];
    c.prc_m -= common;
    if (std::fabs(c.prc_m) > kMaxCorrectionM) continue;
    Previous& p = previous_[c.svid];
    const double dt = week_difference(obs.tow_s, p.tow_s);
    // A changed iode leaves the rate at 0, since the step between two ephemerides would pass for
    // motion.
    if (p.tow_s >= 0 && p.iode == c.iode && dt > 0 && dt <= kMaxRateIntervalS)
      c.prrc_mps = (c.prc_m - p.prc_m) / dt;
    p = {obs.tow_s, c.prc_m, c.iode};
    // kept never runs ahead of i, so the list closes up in place without overwriting unread
    // entries.
    set.satellites[kept++] = c;
  }
  set.count = kept;
  if (kept == 0) return false;
  out = set;
  return true;
}

}  // namespace rx
