#pragma once
// Pseudorange corrections as a differential reference station forms them from its own
// measurements: for each satellite, the geometric range from the station's known position
// to where the satellite was when it sent the signal, minus the measured pseudorange
// corrected for the satellite's clock. What all satellites share (the station's own clock)
// is taken out, as the receiver puts it into its own clock; the rate is the change from
// the epoch before.
#include <array>
#include <span>

#include "corrections/gps_ephemeris.h"
#include "corrections/rtcm_records.h"

namespace rx {

// A correction larger than this comes from a wrong ephemeris or a wrong measurement.
inline constexpr double kMaxCorrectionM = 5000.0;
// The rate is formed only between epochs this close.
inline constexpr double kMaxRateIntervalS = 30.0;

class ReferenceStation {
 public:
  void set_position(const StationPosition& position) { position_ = position; }
  void add_ephemeris(const GpsEphemeris& eph);
  const StationPosition& position() const { return position_; }
  const GpsEphemeris* ephemeris(uint8_t svid) const;

  // The corrections of one epoch. `receiver_own` holds the receiver's ephemerides by SVID
  // (an SVID of 0 where it has none): a satellite is corrected against the stream's
  // ephemeris, or the receiver's own when the stream sent none. False when the station's
  // position is not known yet or no satellite could be corrected.
  bool compute(const ObservationSet& observations, std::span<const GpsEphemeris> receiver_own,
               CorrectionSet& out);

 private:
  struct Previous {
    double tow_s = -1;
    double prc_m = 0;
    uint8_t iode = 0;
  };
  StationPosition position_;
  std::array<GpsEphemeris, kGpsSatellites + 1> ephemerides_{};  // by SVID
  std::array<Previous, kGpsSatellites + 1> previous_{};
};

// The geometric range from a place to a satellite at a receive time, the Earth turning
// under the signal on its way; `clock_s` is the satellite clock at transmission.
double range_at_reception(const GpsEphemeris& eph, const Ecef& place, double tow_s,
                          double& clock_s);

}  // namespace rx
