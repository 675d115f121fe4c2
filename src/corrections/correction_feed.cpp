/*
 * Turns stream bytes into correction sets. Each frame the framers find goes to on_rtcm3 or
 * on_rtcm2, which either update the station's position and ephemerides or publish a set. The first
 * format to give a frame shuts the other out of later calls. Counts gather in summary_, and fresh_
 * marks latest_ as not yet collected through take_new.
 */
#include "corrections/correction_feed.h"

namespace rx {

void CorrectionFeed::count_message(uint16_t type) {
  ++summary_.frames;
  for (int i = 0; i < summary_.message_types; ++i) {
    if (summary_.messages[i].type == type) {
      ++summary_.messages[i].count;
      return;
    }
  }
  // The table holds the first 12 types seen; a 13th only raises other_messages, so the index stays
  // inside the array.
  if (summary_.message_types < static_cast<int>(summary_.messages.size())) {
    summary_.messages[summary_.message_types++] = {type, 1};
  } else {
    ++summary_.other_messages;
  }
}

void CorrectionFeed::publish(const CorrectionSet& set) {
  ++summary_.correction_sets;
  latest_ = set;
  fresh_ = true;
}

void CorrectionFeed::on_rtcm3(std::span<const uint8_t> message, std::span<const GpsEphemeris> own) {
  const uint16_t type = rtcm3_message_type(message);
  count_message(type);
  ObservationSet obs;
  StationPosition position;
  GpsEphemeris eph;
  CorrectionSet set;
  // The first decoder to accept the message decides its use. When compute fails, nothing is
  // published and latest_ stays as it was.
  if (decode_rtcm3_observations(message, obs) || decode_rtcm3_msm(message, obs)) {
    if (station_.compute(obs, own, set)) publish(set);
  } else if (decode_rtcm3_station(message, position)) {
    station_.set_position(position);
    summary_.station = position;
  } else if (decode_rtcm3_ephemeris(message, eph)) {
    station_.add_ephemeris(eph);
  }
}

void CorrectionFeed::on_rtcm2(const Rtcm2Frame& frame, double now_tow_s) {
  count_message(frame.type);
  CorrectionSet set;
  StationPosition position;
  if (decode_rtcm2_corrections(frame, now_tow_s, set)) {
    // Message 9 sends a few satellites at a time: those of the same instant belong together.
    if (frame.type == 9 && summary_.correction_sets > 0 && latest_.tow_s == set.tow_s) {
      // Merged by svid: a satellite already held takes the newer values, another is appended while
      // there is room. With 3 held and 3 arriving, one of them shared, latest_ ends with 5.
      for (int i = 0; i < set.count; ++i) {
        bool replaced = false;
        for (int k = 0; k < latest_.count; ++k) {
          if (latest_.satellites[k].svid == set.satellites[i].svid) {
            latest_.satellites[k] = set.satellites[i];
            replaced = true;
          }
        }
        if (!replaced && latest_.count < kGpsSatellites)
          latest_.satellites[latest_.count++] = set.satellites[i];
      }
      fresh_ = true;
      return;
    }
    // An empty set must not replace the corrections already held.
    if (set.count > 0) publish(set);
  } else if (decode_rtcm2_station(frame, position)) {
    station_.set_position(position);
    summary_.station = position;
  }
}

void CorrectionFeed::receive(std::span<const uint8_t> bytes, double now_tow_s,
                             std::span<const GpsEphemeris> own) {
  summary_.bytes += bytes.size();
  // Until one format has given a frame, the stream is offered to both.
  if (summary_.format != RtcmFormat::rtcm2) {
    rtcm3_.feed(bytes, [&](std::span<const uint8_t> message) {
      summary_.format = RtcmFormat::rtcm3;
      on_rtcm3(message, own);
    });
  }
  // Tested after the first feed, so bytes that just gave an rtcm3 frame are not offered here too.
  if (summary_.format != RtcmFormat::rtcm3) {
    rtcm2_.feed(bytes, [&](const Rtcm2Frame& frame) {
      summary_.format = RtcmFormat::rtcm2;
      on_rtcm2(frame, now_tow_s);
    });
  }
  switch (summary_.format) {
    case RtcmFormat::rtcm3:
      summary_.bad_frames = rtcm3_.counts().bad_frames;
      break;
    case RtcmFormat::rtcm2:
      summary_.bad_frames = rtcm2_.counts().bad_frames;
      break;
    case RtcmFormat::unknown:
      summary_.bad_frames = rtcm3_.counts().bad_frames + rtcm2_.counts().bad_frames;
      break;
  }
}

bool CorrectionFeed::take_new(CorrectionSet& out) {
  if (!fresh_) return false;
  // Clearing the flag hands a set out once; a later message 9 merged into it raises the flag
  // again.
  fresh_ = false;
  out = latest_;
  return true;
}

}  // namespace rx
