#pragma once
// The framed correction stream: 0xD3, six reserved bits, a 10-bit length, the message
// and a CRC-24Q. The framer finds frames in any byte stream and counts the ones that
// fail; the decoders read the GPS messages a differential station needs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "corrections/gps_ephemeris.h"
#include "corrections/rtcm_records.h"

namespace rx {

inline constexpr uint8_t kRtcm3Preamble = 0xD3;
inline constexpr size_t kRtcm3MaxMessage = 1023;
inline constexpr size_t kRtcm3MaxFrame = kRtcm3MaxMessage + 6;

class Rtcm3Framer {
 public:
  struct Counts {
    uint64_t frames = 0;
    uint64_t bad_frames = 0;     // a preamble and length whose CRC did not match
    uint64_t skipped_bytes = 0;  // between frames
  };

  // Takes bytes; for each whole frame calls on_message(message bytes, without the
  // three header bytes and the CRC).
  template <class OnMessage>
  void feed(std::span<const uint8_t> bytes, OnMessage&& on_message) {
    for (uint8_t b : bytes) {
      buffer_[length_++] = b;
      for (;;) {
        const Step step = next_step();
        if (step == Step::need_more) break;
        if (step == Step::frame) {
          const size_t size = frame_size();
          on_message(std::span<const uint8_t>(buffer_.data() + 3, size - 6));
          drop(size);
        }
      }
    }
  }
  const Counts& counts() const { return counts_; }

 private:
  enum class Step { need_more, frame, dropped };
  Step next_step();
  size_t frame_size() const { return (((buffer_[1] & 0x03u) << 8) | buffer_[2]) + 6u; }
  void drop(size_t n);

  std::array<uint8_t, kRtcm3MaxFrame> buffer_{};
  size_t length_ = 0;
  Counts counts_;
};

// The message type: the first 12 bits (0 when too short).
uint16_t rtcm3_message_type(std::span<const uint8_t> message);

// 1002 and 1004: the L1 C/A pseudoranges (the L2 fields are read past).
bool decode_rtcm3_observations(std::span<const uint8_t> message, ObservationSet& out);
// 1074 to 1077: the L1 C/A pseudoranges of the multiple signal messages.
bool decode_rtcm3_msm(std::span<const uint8_t> message, ObservationSet& out);
// 1005 and 1006.
bool decode_rtcm3_station(std::span<const uint8_t> message, StationPosition& out);
// 1019.
bool decode_rtcm3_ephemeris(std::span<const uint8_t> message, GpsEphemeris& out);

}  // namespace rx
