/*
 * Computes the state of the receiver at one instant. epoch_at_point does the work for both public
 * functions: it places the receiver, finds the visible sky, assigns channels, chooses the
 * satellites in use and rates the solution. The steps build on each other, so their order matters.
 * compute_epoch follows the moving track and carries the caller's ChannelTable from call to call,
 * while planning_epoch stands at a given place with a table of its own.
 */
#include "sim/navigation.h"

#include <cmath>

namespace rx::sim {
namespace {

// Marks the four tracked satellites with the smallest DOP of the selected kind as used.
void use_best_four(Epoch& e, uint8_t wire_code) {
  // Tries each set of four tracked satellites and marks the best one; relies on the used flags
  // being false on entry.
  std::array<int, kMaxChannels> tracked{};
  int n = 0;
  for (int c = 0; c < e.channel_count; ++c) {
    if (e.channels[c].svid != 0) tracked[n++] = c;
  }
  double best = 0.0;
  std::array<int, 4> best_set{};
  bool found = false;
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      for (int c = b + 1; c < n; ++c) {
        for (int d = c + 1; d < n; ++d) {
          const std::array<Vec3, 4> los{e.channels[tracked[a]].satellite.line_of_sight,
                                        e.channels[tracked[b]].satellite.line_of_sight,
                                        e.channels[tracked[c]].satellite.line_of_sight,
                                        e.channels[tracked[d]].satellite.line_of_sight};
          const Dops dops = dops_from_geometry(los);
          const double value = dop_by_wire_code(dops, wire_code);
          // `found` lets the first valid set in, as best starts at 0.0. The strict comparison
          // keeps the earliest set in channel order on a tie.
          if (dops.valid && (!found || value < best)) {
            best = value;
            best_set = {tracked[a], tracked[b], tracked[c], tracked[d]};
            found = true;
          }
        }
      }
    }
  }
  if (!found) {
    // No set qualifies, for instance with three satellites tracked. Marking them all lets the
    // caller count three in use and report a 2D fix.
    for (int i = 0; i < n; ++i) e.channels[tracked[i]].used = true;
    return;
  }
  for (int c : best_set) e.channels[c].used = true;
}

}  // namespace

double dop_by_wire_code(const Dops& dops, uint8_t wire_code) {
  switch (wire_code) {
    case 0:
      return dops.gdop;
    case 2:
      return dops.hdop;
    case 3:
      return dops.vdop;
    case 4:
      return dops.tdop;
    default:
      return dops.pdop;
  }
}

// Scales the local east, north and up axes by the speed along each and adds them, which turns the
// velocity into earth-fixed axes.
Vec3 track_velocity_ecef(const TrackPoint& point) {
  const EnuFrame f = enu_frame(point.position);
  return point.v_east_mps * f.east + point.v_north_mps * f.north + point.v_up_mps * f.up;
}

namespace {

// The epoch of a receiver at a point of its track, seeing down to a mask angle.
Epoch epoch_at_point(const SettingsInForce& settings, ChannelTable& channels, int channel_count,
                     double unix_utc_s, const TrackPoint& point, double mask_deg) {
  Epoch e;
  e.unix_utc_s = unix_utc_s;
  // Only the local time is shifted by the GMT offset; GPS time and the sky are computed from plain
  // UTC.
  e.local = civil_from_unix(unix_utc_s + gmt_offset_seconds(settings));
  e.gps_week_seconds = gps_seconds_of_week(unix_utc_s);
  e.track = point;
  e.ecef = geodetic_to_ecef(e.track.position);
  const Vec3 velocity = track_velocity_ecef(e.track);
  e.sky = visible_sky(e.track.position, velocity, unix_utc_s, mask_deg);
  e.ignore_mask = ignore_mask(settings);
  e.dop_wire_code = dop_wire_code(settings);
  e.all_in_view = all_in_view(settings);
  e.channel_count = channel_count;

  // Updates the caller's table, which the loop below then copies into the epoch.
  assign_channels(channels, e.sky, channel_count, e.ignore_mask);
  for (int c = 0; c < channel_count && c < kMaxChannels; ++c) {
    const uint8_t svid = channels.svid[c];
    if (svid == 0) continue;
    e.channels[c].svid = svid;
    for (int i = 0; i < e.sky.count; ++i) {
      if (e.sky.satellites[i].svid == svid) e.channels[c].satellite = e.sky.satellites[i];
    }
    ++e.tracked;
  }

  if (e.all_in_view) {
    for (auto& ch : e.channels) ch.used = ch.svid != 0;
  } else {
    use_best_four(e, e.dop_wire_code);
  }
  std::array<Vec3, kMaxChannels> los{};
  for (const auto& ch : e.channels) {
    // e.used serves as both count and write index, so the vectors lie without gaps for the DOP
    // calculation.
    if (ch.used) los[e.used++] = ch.satellite.line_of_sight;
  }
  e.dops = dops_from_geometry(std::span<const Vec3>(los.data(), static_cast<size_t>(e.used)));
  // Four or more satellites with an invalid geometry match neither fix and fall to the
  // insufficient status.
  if (e.used >= 4 && e.dops.valid) {
    e.rcvr_status = kStatus3dFix;
  } else if (e.used == 3) {
    e.rcvr_status = kStatus2dFix;
  } else {
    e.rcvr_status = kStatusInsufficientSats;
  }

  // A sawtooth from -1000 m up to +1000 m that repeats every 4000 s: at 1000 s the drift is 500 m
  // and the bias -500 m, and at 4000 s it is back at -1000 m.
  e.clock_bias_m = std::fmod(kClockDriftMps * unix_utc_s, kClockBiasSpanM) - kClockBiasSpanM / 2;
  return e;
}

}  // namespace

Epoch compute_epoch(const SettingsInForce& settings, ChannelTable& channels, int channel_count,
                    double unix_utc_s) {
  return epoch_at_point(settings, channels, channel_count, unix_utc_s, track_at(unix_utc_s),
                        mask_angle_deg(settings));
}

Epoch planning_epoch(const SettingsInForce& settings, int channel_count, double unix_utc_s,
                     const Geodetic& place, double mask_deg) {
  TrackPoint still;
  still.position = place;
  still.height_msl_m = place.height_m - kGeoidSeparationM;
  // A fresh table keeps planning from disturbing the channel assignment of the running receiver.
  ChannelTable fresh;
  return epoch_at_point(settings, fresh, channel_count, unix_utc_s, still, mask_deg);
}

}  // namespace rx::sim
