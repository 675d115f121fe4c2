#include "link/frame.h"

namespace rx {

uint8_t frame_checksum(std::span<const uint8_t> frame) {
  uint8_t sum = 0;
  for (size_t i = 2; i + 3 < frame.size(); ++i) sum ^= frame[i];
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
  for (int i = bytes - 1; i >= 0; --i) append(static_cast<uint8_t>(value >> (8 * i)));
}

uint16_t FrameWriter::end_frame() {
  uint8_t sum = 0;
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
