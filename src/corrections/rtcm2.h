#pragma once
// The older correction stream: 30-bit words (24 data bits, 6 parity bits) sent six bits
// a byte (bits 7 and 6 of each byte are 0 and 1, the first bit sent in bit 0), a frame
// starting at a preamble word. The framer finds the preamble at any bit, checks every
// word's parity and counts the frames that fail; the decoders read the corrections of
// messages 1 and 9 and the station position of message 3.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "corrections/rtcm_records.h"

namespace rx {

inline constexpr uint8_t kRtcm2Preamble = 0x66;
inline constexpr int kRtcm2MaxWords = 33;  // two header words and up to 31 data words

// One frame: its header and its data words (24 bits each, parity removed).
struct Rtcm2Frame {
  uint8_t type = 0;
  uint16_t station = 0;
  uint16_t z_count = 0;  // 0.6 s within the hour
  uint8_t sequence = 0;
  uint8_t health = 0;
  int data_words = 0;
  std::array<uint32_t, kRtcm2MaxWords> words{};  // the data words after the header
};

class Rtcm2Framer {
 public:
  struct Counts {
    uint64_t frames = 0;
    uint64_t bad_frames = 0;     // a word of a started frame failed its parity
    uint64_t skipped_bytes = 0;  // bytes that are not six-of-eight
  };

  template <class OnFrame>
  void feed(std::span<const uint8_t> bytes, OnFrame&& on_frame) {
    for (uint8_t b : bytes) {
      if ((b & 0xC0u) != 0x40u) {
        ++counts_.skipped_bytes;
        continue;
      }
      for (int i = 0; i < 6; ++i) {
        if (push_bit((b >> i) & 1u)) on_frame(static_cast<const Rtcm2Frame&>(frame_));
      }
    }
  }
  const Counts& counts() const { return counts_; }

 private:
  bool push_bit(uint32_t bit);

  uint32_t shift_ = 0;  // the last 32 bits: D29*, D30* of the word before, then the word
  int bits_ = 0;        // of the word being gathered; -1 while looking for a preamble
  bool synced_ = false;
  int words_ = 0;
  Rtcm2Frame frame_;
  Counts counts_;
};

// Messages 1 and 9, the corrections at the frame's time (`tow_s` from the z-count,
// placed within the hour nearest `now_tow_s`). Unusable entries are left out.
bool decode_rtcm2_corrections(const Rtcm2Frame& frame, double now_tow_s, CorrectionSet& out);
// Message 3.
bool decode_rtcm2_station(const Rtcm2Frame& frame, StationPosition& out);

// The GPS time of the week of a z-count, within the hour nearest a time of the week.
double z_count_time(uint16_t z_count, double now_tow_s);

}  // namespace rx
