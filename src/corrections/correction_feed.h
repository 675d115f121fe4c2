#pragma once
// A correction stream from its bytes to corrections for the receiver: it finds which of
// the two formats the stream speaks, decodes its frames, keeps the station's position and
// ephemerides, and forms corrections from observations (or takes them ready from the older
// format). Bad frames are counted and skipped.
#include <array>
#include <cstdint>
#include <span>

#include "corrections/gps_ephemeris.h"
#include "corrections/reference_station.h"
#include "corrections/rtcm2.h"
#include "corrections/rtcm3.h"
#include "corrections/rtcm_records.h"

namespace rx {

enum class RtcmFormat : uint8_t { unknown, rtcm2, rtcm3 };

struct MessageCount {
  uint16_t type = 0;
  uint64_t count = 0;
};

struct RtcmSummary {
  RtcmFormat format = RtcmFormat::unknown;
  uint64_t bytes = 0;
  uint64_t frames = 0;
  uint64_t bad_frames = 0;
  // By message type, in the order first seen; types beyond the table are counted in
  // other_messages.
  std::array<MessageCount, 12> messages{};
  int message_types = 0;
  uint64_t other_messages = 0;
  uint64_t correction_sets = 0;  // epochs that gave corrections
  StationPosition station;
};

class CorrectionFeed {
 public:
  // `now_tow_s` places the older format's times within their hour; `receiver_own` holds
  // the receiver's ephemerides by SVID.
  void receive(std::span<const uint8_t> bytes, double now_tow_s,
               std::span<const GpsEphemeris> receiver_own);
  const RtcmSummary& summary() const { return summary_; }
  // The latest corrections; true once when they are newer than at the last call.
  bool take_new(CorrectionSet& out);
  const CorrectionSet& latest() const { return latest_; }
  bool has_corrections() const { return summary_.correction_sets > 0; }

 private:
  void count_message(uint16_t type);
  void on_rtcm3(std::span<const uint8_t> message, std::span<const GpsEphemeris> own);
  void on_rtcm2(const Rtcm2Frame& frame, double now_tow_s);
  void publish(const CorrectionSet& set);

  Rtcm3Framer rtcm3_;
  Rtcm2Framer rtcm2_;
  ReferenceStation station_;
  RtcmSummary summary_;
  CorrectionSet latest_;
  bool fresh_ = false;
};

}  // namespace rx
