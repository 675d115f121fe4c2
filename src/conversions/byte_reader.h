#pragma once
// A bounds-checked big-endian cursor over a payload. Reading past the end yields zero
// bytes and sets overrun(); a decoder therefore never reads beyond its table length.
#include <cstddef>
#include <cstdint>
#include <span>

namespace rx {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t u8() { return position_ < bytes_.size() ? bytes_[position_++] : fail(1); }
  int8_t s8() { return static_cast<int8_t>(u8()); }
  uint16_t u16() { return static_cast<uint16_t>(take(2)); }
  int16_t s16() { return static_cast<int16_t>(u16()); }
  uint32_t u24() { return static_cast<uint32_t>(take(3)); }
  int32_t s24() {
    uint32_t v = u24();
    return static_cast<int32_t>((v & 0x800000u) ? (v | 0xFF000000u) : v);
  }
  uint32_t u32() { return static_cast<uint32_t>(take(4)); }
  int32_t s32() { return static_cast<int32_t>(u32()); }
  void skip(size_t n) {
    if (n > bytes_.size() - position_) {
      position_ = bytes_.size();
      overrun_ = true;
    } else {
      position_ += n;
    }
  }
  // Bytes as they are, for fields copied whole (texts, identification frames).
  std::span<const uint8_t> bytes(size_t n) {
    size_t available = n <= bytes_.size() - position_ ? n : bytes_.size() - position_;
    if (available < n) overrun_ = true;
    auto out = bytes_.subspan(position_, available);
    position_ += available;
    return out;
  }

  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }
  bool overrun() const { return overrun_; }

 private:
  uint8_t fail(size_t) {
    overrun_ = true;
    return 0;
  }
  uint64_t take(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | u8();
    return v;
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool overrun_ = false;
};

}  // namespace rx
