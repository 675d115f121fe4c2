/*
 * Computes where the satellites stand over a receiver and which of them its tracking channels
 * follow. visible_sky runs observe for every SVID, and observe works from satellite_ecef, whose
 * positions are closed formulas of time, so times can be asked for in any order. assign_channels
 * then takes the sorted Sky; the ChannelTable handed to it is the only state carried from one call
 * to the next.
 */
#include "sim/sky.h"

#include <algorithm>
#include <cmath>

namespace rx::sim {
namespace {

constexpr int kPlanes = 6;
constexpr int kSlotsPerPlane = kSatelliteCount / kPlanes;

bool on_channels(const ChannelTable& table, int channel_count, uint8_t svid) {
  for (int c = 0; c < channel_count; ++c) {
    if (table.svid[c] == svid) return true;
  }
  return false;
}

}  // namespace

double mean_motion_radps() {
  // Kepler's third law for a circular orbit: about 1.4586e-4 rad/s, one revolution in just under
  // 12 hours.
  return std::sqrt(kEarthGravityM3ps2 / (kOrbitRadiusM * kOrbitRadiusM * kOrbitRadiusM));
}

OrbitAt orbit_at(int svid, double time_s) {
  // Five SVIDs share a plane. SVID 7 gives plane 1 and slot 1, so at time 0 its node is at 60
  // degrees and its argument of latitude at 72 + 12 = 84 degrees.
  const int plane = (svid - 1) / kSlotsPerPlane;
  const int slot = (svid - 1) % kSlotsPerPlane;
  // Planes 60 degrees apart, slots evenly spread, neighbouring planes staggered.
  return {plane * 60.0 * kDegree - kEarthRotationRadps * time_s,
          (slot * 360.0 / kSlotsPerPlane + plane * 12.0) * kDegree + mean_motion_radps() * time_s};
}

Vec3 satellite_ecef(int svid, double time_s) {
  const OrbitAt orbit = orbit_at(svid, time_s);
  const double node = orbit.node_rad;
  const double u = orbit.latitude_arg_rad;
  const double cu = std::cos(u);
  const double su = std::sin(u);
  const double cn = std::cos(node);
  const double sn = std::sin(node);
  const double ci = std::cos(kOrbitInclinationRad);
  const double si = std::sin(kOrbitInclinationRad);
  return {kOrbitRadiusM * (cu * cn - su * sn * ci), kOrbitRadiusM * (cu * sn + su * cn * ci),
          kOrbitRadiusM * su * si};
}

SkySatellite observe(int svid, Vec3 receiver_ecef, Vec3 receiver_velocity_ecef,
                     const EnuFrame& frame, double time_s) {
  SkySatellite s;
  s.svid = static_cast<uint8_t>(svid);
  const Vec3 d = satellite_ecef(svid, time_s) - receiver_ecef;
  s.range_m = norm(d);
  const Vec3 los = to_enu(frame, (1.0 / s.range_m) * d);
  s.line_of_sight = los;
  // Rounding can leave z a little beyond 1, where asin would give NaN.
  s.elevation_deg = std::asin(std::clamp(los.z, -1.0, 1.0)) / kDegree;
  // East over north makes the angle run clockwise from north: due west gives -90, which becomes
  // 270. A tiny negative angle can round to exactly 360.0 in the addition, hence the second
  // correction.
  double az = std::atan2(los.x, los.y) / kDegree;
  if (az < 0) az += 360.0;
  s.azimuth_deg = az >= 360.0 ? az - 360.0 : az;
  // Central difference over one second, the receiver moving along with its velocity.
  constexpr double h = 0.5;
  const double ahead =
      norm(satellite_ecef(svid, time_s + h) - (receiver_ecef + h * receiver_velocity_ecef));
  const double behind =
      norm(satellite_ecef(svid, time_s - h) - (receiver_ecef - h * receiver_velocity_ecef));
  s.range_rate_mps = (ahead - behind) / (2 * h);
  // The range to an approaching satellite shrinks, so the minus makes its Doppler shift positive.
  s.doppler_hz = -s.range_rate_mps / kL1WavelengthM;
  return s;
}

Sky visible_sky(const Geodetic& receiver, Vec3 receiver_velocity_ecef, double time_s,
                double mask_deg) {
  const Vec3 position = geodetic_to_ecef(receiver);
  const EnuFrame frame = enu_frame(receiver);
  std::array<SkySatellite, kSatelliteCount> all{};
  int above = 0;
  for (int svid = 1; svid <= kSatelliteCount; ++svid) {
    SkySatellite s = observe(svid, position, receiver_velocity_ecef, frame, time_s);
    if (s.elevation_deg >= mask_deg) all[above++] = s;
  }
  // Sorting comes before the cut to kMaxVisible, so the satellites dropped are the lowest ones.
  std::sort(all.begin(), all.begin() + above, [](const SkySatellite& a, const SkySatellite& b) {
    return a.elevation_deg > b.elevation_deg;
  });
  Sky sky;
  sky.count = std::min(above, kMaxVisible);
  std::copy(all.begin(), all.begin() + sky.count, sky.satellites.begin());
  return sky;
}

void assign_channels(ChannelTable& table, const Sky& sky, int channel_count, uint32_t ignore_mask) {
  channel_count = std::clamp(channel_count, 0, kMaxChannels);
  std::array<uint8_t, kMaxChannels> wanted{};
  int wanted_count = 0;
  // An ignored satellite uses up no place; the next lower one is taken instead.
  for (int i = 0; i < sky.count && wanted_count < channel_count; ++i) {
    if (!is_ignored(ignore_mask, sky.satellites[i].svid))
      wanted[wanted_count++] = sky.satellites[i].svid;
  }
  auto is_wanted = [&](uint8_t svid) {
    return std::find(wanted.begin(), wanted.begin() + wanted_count, svid) !=
           wanted.begin() + wanted_count;
  };
  // Freeing must come before filling, or newcomers would find no room. With 3, 7, 12 on three
  // channels and 7, 12, 20 wanted, the first channel is cleared and then given to 20, while 7 and
  // 12 stay where they are.
  for (int c = 0; c < kMaxChannels; ++c) {
    if (c >= channel_count || !is_wanted(table.svid[c])) table.svid[c] = 0;
  }
  for (int i = 0; i < wanted_count; ++i) {
    if (on_channels(table, channel_count, wanted[i])) continue;
    for (int c = 0; c < channel_count; ++c) {
      if (table.svid[c] == 0) {
        table.svid[c] = wanted[i];
        break;
      }
    }
  }
}

}  // namespace rx::sim
