// A correction stream's bytes through the decoders of both formats, the correction
// computation and the receiver's correction frames.
//
// Input: one selector byte, then the stream.
//   selector & 0x01        an eight-channel receiver (two frames)
//   (selector >> 1) & 0x3F the stream arrives this many bytes at a time, less one
//   selector & 0x80        the first 72 stream bytes are also the receiver's ephemeris
//                          of every satellite
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "corrections/correction_feed.h"
#include "corrections/receiver_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::span<const uint8_t> stream(data + 1, size - 1);
  std::array<rx::GpsEphemeris, rx::kGpsSatellites + 1> own{};
  if ((selector & 0x80) != 0 && stream.size() >= 72) {
    for (uint8_t svid = 1; svid <= rx::kGpsSatellites; ++svid)
      rx::ephemeris_from_subframes(svid, stream.first(72), own[svid]);
  }
  rx::SatelliteVisibility visible;
  for (uint8_t svid = 1; svid <= 12; ++svid)
    visible.satellites[visible.count++] = {static_cast<int8_t>(90 - 7 * svid), svid, 0, 0, 0};
  rx::PositionStatus tracking;
  for (int c = 0; c < 8; ++c) tracking.channels[c].svid = static_cast<uint8_t>(3 * c + 2);
  rx::CorrectionFeed feed;
  const size_t chunk = ((selector >> 1) & 0x3F) + 1u;
  for (size_t at = 0; at < stream.size(); at += chunk) {
    feed.receive(stream.subspan(at, std::min(chunk, stream.size() - at)), 345600.0, own);
    rx::CorrectionSet set;
    if (feed.take_new(set))
      rx::build_receiver_frames(set, visible, tracking, (selector & 1) ? 2 : 1);
  }
  return 0;
}
