#pragma once
// The simulated constellation: 30 satellites on circular orbits in six planes, the sky
// as seen from the receiver, and the assignment of satellites to tracking channels.
#include <array>
#include <cstdint>

#include "sim/geometry.h"

namespace rx::sim {

inline constexpr int kSatelliteCount = 30;  // SVIDs 1..30
// The receiver's visible list holds at most this many satellites.
inline constexpr int kMaxVisible = 12;
inline constexpr int kMaxChannels = 8;

inline constexpr double kOrbitRadiusM = 26559700.0;
inline constexpr double kOrbitInclinationRad = 55.0 * kDegree;
inline constexpr double kEarthRotationRadps = 7.2921151467e-5;
inline constexpr double kEarthGravityM3ps2 = 3.986004418e14;

// Position of a satellite in earth-fixed axes at a time (seconds, continuous scale).
Vec3 satellite_ecef(int svid, double time_s);

// The orbit of a satellite at a time, as the constellation flies it: the node's
// earth-fixed longitude and the argument of latitude (circular orbits).
struct OrbitAt {
  double node_rad;
  double latitude_arg_rad;
};
OrbitAt orbit_at(int svid, double time_s);
double mean_motion_radps();

struct SkySatellite {
  uint8_t svid = 0;
  double elevation_deg = 0.0;
  double azimuth_deg = 0.0;  // 0 <= azimuth < 360, true
  double range_m = 0.0;      // geometric
  double range_rate_mps = 0.0;
  double doppler_hz = 0.0;  // of the L1 carrier
  Vec3 line_of_sight;       // unit vector towards the satellite, x east, y north, z up
};

// Satellites at or above the mask angle, highest first.
struct Sky {
  std::array<SkySatellite, kMaxVisible> satellites{};
  int count = 0;
};

SkySatellite observe(int svid, Vec3 receiver_ecef, Vec3 receiver_velocity_ecef,
                     const EnuFrame& frame, double time_s);
Sky visible_sky(const Geodetic& receiver, Vec3 receiver_velocity_ecef, double time_s,
                double mask_deg);

// Which satellite each channel tracks (0 = idle). Kept from epoch to epoch so that a
// satellite stays on its channel while it remains among the highest.
struct ChannelTable {
  std::array<uint8_t, kMaxChannels> svid{};
};

// Lets channels 1..channel_count track the highest visible satellites that are not in
// the ignore mask (bit n-1 = SVID n): satellites that dropped out free their channel,
// newcomers take the free channels in order.
void assign_channels(ChannelTable& table, const Sky& sky, int channel_count, uint32_t ignore_mask);

inline bool is_ignored(uint32_t ignore_mask, int svid) {
  return svid >= 1 && svid <= 32 && ((ignore_mask >> (svid - 1)) & 1u) != 0;
}

}  // namespace rx::sim
