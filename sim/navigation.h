#pragma once
// One navigation epoch of the simulated receiver: where it is, what it sees, which
// satellites its channels track and use, and the solution's quality. Every message sent
// for one instant is built from the same epoch.
#include <array>
#include <cstdint>

#include "sim/dop.h"
#include "sim/settings.h"
#include "sim/sim_time.h"
#include "sim/sky.h"
#include "sim/track.h"

namespace rx::sim {

// The receiver clock runs fast by this much and is stepped back into +-1000 m.
inline constexpr double kClockDriftMps = 0.5;
inline constexpr double kClockBiasSpanM = 2000.0;

// Receiver status bits of the position message.
inline constexpr uint8_t kStatus3dFix = 0x20;
inline constexpr uint8_t kStatus2dFix = 0x10;
inline constexpr uint8_t kStatusDifferential = 0x04;
inline constexpr uint8_t kStatusInsufficientSats = 0x02;

struct TrackedChannel {
  uint8_t svid = 0;   // 0 = idle
  bool used = false;  // in the solution
  SkySatellite satellite;
};

struct Epoch {
  double unix_utc_s = 0.0;
  CivilTime local;  // UTC shifted by the GMT offset in force
  double gps_week_seconds = 0.0;
  TrackPoint track;
  Vec3 ecef;
  Sky sky;
  uint32_t ignore_mask = 0;
  uint8_t dop_wire_code = 1;  // the DOP type in force
  bool all_in_view = false;   // fix type in force: all satellites in view, else best four
  int channel_count = 6;
  std::array<TrackedChannel, kMaxChannels> channels{};
  int tracked = 0;
  int used = 0;
  Dops dops;  // of the satellites in use
  uint8_t rcvr_status = 0;
  double clock_bias_m = 0.0;
  double clock_drift_mps = kClockDriftMps;
  double differential_age_s = 0.0;  // of the corrections in a differential fix
};

// The epoch at a UTC instant (Unix time scale). Updates the channel assignment.
Epoch compute_epoch(const SettingsInForce& settings, ChannelTable& channels, int channel_count,
                    double unix_utc_s);

// The epoch of a receiver standing still at a place, for planning: the channels track
// the highest satellites above the mask angle given.
Epoch planning_epoch(const SettingsInForce& settings, int channel_count, double unix_utc_s,
                     const Geodetic& place, double mask_deg);

// One of the five DOPs by its wire code (0 GDOP, 1 PDOP, 2 HDOP, 3 VDOP, 4 TDOP; others PDOP).
double dop_by_wire_code(const Dops& dops, uint8_t wire_code);

// Velocity of the track in earth-fixed axes.
Vec3 track_velocity_ecef(const TrackPoint& point);

}  // namespace rx::sim
