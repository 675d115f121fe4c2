#include "corrections/rtcm2.h"

#include <cmath>

#include "conversions/bit_fields.h"

namespace rx {
namespace {

// A word with its data bits taken back to their values: the sender inverts them when
// the bit before the word (D30*) is 1, and forms the parity from the values.
uint32_t restored(uint32_t word) {
  return (word & 0x40000000u) != 0 ? word ^ 0x3FFFFFC0u : word;
}

uint32_t data_of(uint32_t word) {
  return (restored(word) >> 6) & 0xFFFFFFu;
}

bool parity_holds(uint32_t word) {
  return word_parity(restored(word)) == (word & 0x3Fu);
}

// The data words of a frame as one run of bits, for the fields that cross words.
class WordBits {
 public:
  explicit WordBits(const Rtcm2Frame& f) : frame_(f) {}
  uint32_t u(int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) {
      const size_t word = position_ / 24;
      uint32_t b = 0;
      if (word < static_cast<size_t>(frame_.data_words)) {
        b = (frame_.words[word] >> (23 - position_ % 24)) & 1u;
      } else {
        overrun_ = true;
      }
      v = (v << 1) | b;
      ++position_;
    }
    return v;
  }
  int32_t s(int bits) {
    const uint32_t v = u(bits);
    // A full 32-bit field is its own two's complement (a shift by 32 is undefined).
    if (bits >= 32) return static_cast<int32_t>(v);
    return (v >> (bits - 1)) != 0 ? static_cast<int32_t>(v | (~0u << bits))
                                  : static_cast<int32_t>(v);
  }
  size_t remaining() const {
    const size_t total = static_cast<size_t>(frame_.data_words) * 24;
    return position_ < total ? total - position_ : 0;
  }
  bool overrun() const { return overrun_; }

 private:
  const Rtcm2Frame& frame_;
  size_t position_ = 0;
  bool overrun_ = false;
};

}  // namespace

bool Rtcm2Framer::push_bit(uint32_t bit) {
  shift_ = (shift_ << 1) | bit;
  if (!synced_) {
    // A preamble word: the preamble as sent (inverted after a D30* of 1), good parity.
    if ((data_of(shift_) >> 16) != kRtcm2Preamble || !parity_holds(shift_)) return false;
    const uint32_t first = data_of(shift_);
    frame_ = Rtcm2Frame{};
    frame_.type = static_cast<uint8_t>((first >> 10) & 0x3Fu);
    frame_.station = static_cast<uint16_t>(first & 0x3FFu);
    synced_ = true;
    words_ = 1;
    bits_ = 0;
    return false;
  }
  if (++bits_ < 30) return false;
  bits_ = 0;
  if (!parity_holds(shift_)) {
    ++counts_.bad_frames;
    synced_ = false;
    return false;
  }
  const uint32_t data = data_of(shift_);
  if (words_ == 1) {
    frame_.z_count = static_cast<uint16_t>(data >> 11);
    frame_.sequence = static_cast<uint8_t>((data >> 8) & 0x7u);
    frame_.data_words = static_cast<int>((data >> 3) & 0x1Fu);
    frame_.health = static_cast<uint8_t>(data & 0x7u);
    words_ = 2;
  } else {
    frame_.words[words_ - 2] = data;
    ++words_;
  }
  if (words_ - 2 < frame_.data_words) return false;
  synced_ = false;
  ++counts_.frames;
  return true;
}

double z_count_time(uint16_t z_count, double now_tow_s) {
  const double hour_start = std::floor(now_tow_s / 3600.0) * 3600.0;
  double t = hour_start + z_count * 0.6;
  if (t - now_tow_s > 1800.0) t -= 3600.0;
  if (t - now_tow_s < -1800.0) t += 3600.0;
  if (t < 0) t += kWeekSeconds;
  if (t >= kWeekSeconds) t -= kWeekSeconds;
  return t;
}

bool decode_rtcm2_corrections(const Rtcm2Frame& frame, double now_tow_s, CorrectionSet& out) {
  if (frame.type != 1 && frame.type != 9) return false;
  if (frame.z_count >= 6000) return false;  // beyond the hour
  CorrectionSet set;
  set.tow_s = z_count_time(frame.z_count, now_tow_s);
  WordBits r(frame);
  while (r.remaining() >= 40) {
    const uint32_t scale = r.u(1);
    r.u(2);  // user differential range error
    uint32_t svid = r.u(5);
    const int32_t prc = r.s(16);
    const int32_t rrc = r.s(8);
    const auto iode = static_cast<uint8_t>(r.u(8));
    if (svid == 0) svid = 32;
    // The fill pattern of the last word is 1010...; it never reaches a whole entry.
    if (prc == -32768 || rrc == -128) continue;  // the station marks it unusable
    if (set.count >= kGpsSatellites) break;
    set.satellites[set.count++] = {static_cast<uint8_t>(svid), prc * (scale ? 0.32 : 0.02),
                                   rrc * (scale ? 0.032 : 0.002), iode};
  }
  if (r.overrun()) return false;
  out = set;
  return true;
}

bool decode_rtcm2_station(const Rtcm2Frame& frame, StationPosition& out) {
  if (frame.type != 3 || frame.data_words < 4) return false;
  WordBits r(frame);
  StationPosition p;
  p.station = frame.station;
  p.position.x = r.s(32) * 0.01;
  p.position.y = r.s(32) * 0.01;
  p.position.z = r.s(32) * 0.01;
  if (r.overrun()) return false;
  p.valid = true;
  out = p;
  return true;
}

}  // namespace rx
