/*
 * Computes frame checksums and builds frames through append, the only writer to the buffer.
 * begin_frame comes first to reset the state, end_frame last to sum what was appended.
 */
#include "link/frame.h"

#include <cstring>

namespace rx {

uint8_t frame_checksum(std::span<const uint8_t> frame) {
  // Below five bytes the unsigned subtraction for count would wrap to a huge value.
  if (frame.size() < 5) return 0;
  const uint8_t* p = frame.data() + 2;
  size_t count = frame.size() - 5;
  // Eight bytes at a time, folded at the end: exclusive-or does not care about order.
  uint64_t wide = 0;
  for (; count >= 8; count -= 8, p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    wide ^= word;
  }
  uint8_t sum = 0;
  for (int shift = 0; shift < 64; shift += 8) sum ^= static_cast<uint8_t>(wide >> shift);
  for (; count > 0; --count) sum ^= *p++;
  return sum;
}

void FrameWriter::begin_frame(char first, char second) {
  position_ = 0;
  overflow_ = false;
  append('@');
  append('@');
  append(static_cast<uint8_t>(first));
  append(static_cast<uint8_t>(second));
}

void FrameWriter::put_be(uint32_t value, int bytes) {
  // High byte first: 0x1234 in 2 bytes appends 0x12, then 0x34.
  for (int i = bytes - 1; i >= 0; --i) append(static_cast<uint8_t>(value >> (8 * i)));
}

uint16_t FrameWriter::end_frame() {
  uint8_t sum = 0;
  // position_ counts dropped bytes too, so the second bound keeps reads inside the buffer.
  for (size_t i = 2; i < position_ && i < buffer_.size(); ++i) sum ^= buffer_[i];
  append(sum);
  append(0x0D);
  append(0x0A);
  return length();
}

void FrameWriter::append(uint8_t value) {
  if (position_ < buffer_.size()) {
    buffer_[position_] = value;
  } else {
    overflow_ = true;
  }
  ++position_;
}

}  // namespace rx
