/*
 * Turns received range corrections into the position error of the simulated fix. Corrections are
 * stored per satellite under a single reference time; fix_error then gives each used satellite a
 * simulated range error, reduces it by a matching fresh correction, and solves least squares for
 * the east, north and up error. apply_fix_error adds that result to the epoch, so it must run
 * after fix_error and once per epoch, since it shifts the position in place.
 */
#include "sim/differential.h"

#include <array>
#include <cmath>

#include "conversions/byte_reader.h"
#include "sim/dop.h"
#include "sim/messages.h"
#include "sim/ranging_errors.h"

namespace rx::sim {

void store_corrections(ReceivedCorrections& store, std::span<const uint8_t> payload) {
  ByteReader r(payload);
  const double reference = r.u24() * 0.1;  // 0.1 s
  // One message holds six slots, so messages with an equal reference time add to the table, while
  // a new time empties it first. The exact comparison works because equal raw counts scale to
  // equal doubles.
  if (reference != store.reference_s) {
    store.by_svid = {};
    store.reference_s = reference;
  }
  for (int i = 0; i < 6; ++i) {
    const uint8_t svid = r.u8();
    const double prc = r.s24() * 0.01;    // cm
    const double prrc = r.s16() * 0.001;  // mm/s
    const uint8_t iode = r.u8();
    if (svid >= 1 && svid <= 32) store.by_svid[svid] = {true, reference, prc, prrc, iode};
  }
}

DifferentialFix fix_error(const ReceivedCorrections& store, const Epoch& e) {
  struct Used {
    Vec3 los;
    double error_m;
    bool corrected;
  };
  std::array<Used, kMaxChannels> used{};
  int n = 0;
  DifferentialFix fix;
  for (int c = 0; c < e.channel_count; ++c) {
    const TrackedChannel& ch = e.channels[c];
    if (!ch.used || ch.svid == 0) continue;
    Used u{ch.satellite.line_of_sight,
           ranging_error_m(ch.svid, e.unix_utc_s) +
               measurement_noise_m(ch.svid, e.unix_utc_s, kReceiverNoiseId, kReceiverNoiseM),
           false};
    const AppliedCorrection& k = store.by_svid[ch.svid];
    double age = e.gps_week_seconds - k.reference_s;
    // Across the week's end, a reference of 604790 s seen at second 5 gives -604785, which becomes
    // 15 s.
    if (age < -kSecondsPerWeek / 2) age += kSecondsPerWeek;
    if (k.valid && k.iode == ephemeris_iode(e, ch.svid) && age >= -1.0 &&
        age <= kCorrectionTimeoutS) {
      u.error_m += k.prc_m + k.prrc_mps * age;
      u.corrected = true;
      fix.age_s = age;
      ++fix.corrected;
    }
    used[n++] = u;
  }
  // Four unknowns need four satellites. With fewer corrected, all used satellites enter the
  // solution, corrected or not.
  fix.differential = fix.corrected >= 4;
  std::array<Vec3, kMaxChannels> los{};
  std::array<double, kMaxChannels> residual{};
  int m = 0;
  for (int i = 0; i < n; ++i) {
    if (fix.differential && !used[i].corrected) continue;
    los[m] = used[i].los;
    residual[m++] = used[i].error_m;
  }
  const Dops d = dops_from_geometry(std::span<const Vec3>(los.data(), static_cast<size_t>(m)));
  if (!d.valid) return fix;
  // The least-squares solution: (HᵀH)⁻¹ Hᵀ r, H having one row (-los, 1) per satellite.
  const auto& q = d.a_inv;
  // The ten values are the upper triangle of a symmetric matrix, row by row, mirrored here.
  const std::array<std::array<double, 4>, 4> inverse{{{q[0], q[1], q[2], q[3]},
                                                      {q[1], q[4], q[5], q[6]},
                                                      {q[2], q[5], q[7], q[8]},
                                                      {q[3], q[6], q[8], q[9]}}};
  std::array<double, 4> htr{};
  for (int i = 0; i < m; ++i) {
    const std::array<double, 4> h{-los[i].x, -los[i].y, -los[i].z, 1.0};
    for (int k = 0; k < 4; ++k) htr[k] += h[k] * residual[i];
  }
  std::array<double, 4> x{};
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) x[r] += inverse[r][k] * htr[k];
  }
  // x[3], the range error common to all satellites, is dropped and does not move the position.
  fix.error_enu = {x[0], x[1], x[2]};
  return fix;
}

void apply_fix_error(const DifferentialFix& fix, Epoch& e) {
  Geodetic& p = e.track.position;
  p.latitude_rad += fix.error_enu.y / (meridian_radius_m(p.latitude_rad) + p.height_m);
  p.longitude_rad += fix.error_enu.x / ((prime_vertical_radius_m(p.latitude_rad) + p.height_m) *
                                        std::cos(p.latitude_rad));
  p.height_m += fix.error_enu.z;
  e.track.height_msl_m += fix.error_enu.z;
  e.ecef = geodetic_to_ecef(p);
  if (fix.differential) {
    e.rcvr_status |= kStatusDifferential;
    e.differential_age_s = fix.age_s;
  }
}

}  // namespace rx::sim
