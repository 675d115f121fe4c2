#pragma once
// Bit fields packed most significant bit first, as the differential correction streams
// carry them: a bounds-checked cursor for decoders, a writer for encoders, the CRC-24Q
// of the framed stream and the 30-bit word parity of the older one.
#include <cstddef>
#include <cstdint>
#include <span>

namespace rx {

// Reading past the end yields zero bits and sets overrun(), so a decoder never reads
// beyond the frame it was given.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // An unsigned field of 1..64 bits.
  uint64_t u(int bits) {
    uint64_t v = 0;
    for (int i = 0; i < bits; ++i) v = (v << 1) | bit();
    return v;
  }
  // A two's complement field of 2..64 bits.
  int64_t s(int bits) {
    const uint64_t v = u(bits);
    if (bits < 64 && (v >> (bits - 1)) != 0) return static_cast<int64_t>(v | (~0ull << bits));
    return static_cast<int64_t>(v);
  }
  // A sign and a magnitude (the ephemeris fields of some streams use it).
  int64_t sign_magnitude(int bits) {
    const bool negative = u(1) != 0;
    const auto magnitude = static_cast<int64_t>(u(bits - 1));
    return negative ? -magnitude : magnitude;
  }
  void skip(size_t bits) {
    for (size_t i = 0; i < bits; ++i) bit();
  }
  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() * 8 - position_; }
  bool overrun() const { return overrun_; }

 private:
  uint64_t bit() {
    if (position_ >= bytes_.size() * 8) {
      overrun_ = true;
      return 0;
    }
    const uint64_t b = (bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u;
    ++position_;
    return b;
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool overrun_ = false;
};

// Bits beyond the buffer are dropped and make the writer fail (overflow()).
class BitWriter {
 public:
  explicit BitWriter(std::span<uint8_t> buffer) : buffer_(buffer) {}

  // The low `bits` bits of a value (two's complement for negative ones, sign-extended
  // beyond 64 bits).
  void put(int64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i)
      put_bit(i >= 64 ? (value < 0 ? 1u : 0u) : (static_cast<uint64_t>(value) >> i) & 1u);
  }
  void put_sign_magnitude(int64_t value, int bits) {
    put_bit(value < 0 ? 1 : 0);
    put(value < 0 ? -value : value, bits - 1);
  }
  // Zero bits up to the next whole byte.
  void pad_to_byte() {
    while (position_ % 8 != 0) put_bit(0);
  }
  size_t bits() const { return position_; }
  size_t bytes() const { return (position_ + 7) / 8; }
  bool overflow() const { return overflow_; }

 private:
  void put_bit(uint64_t b) {
    if (position_ >= buffer_.size() * 8) {
      overflow_ = true;
      return;
    }
    uint8_t& byte = buffer_[position_ / 8];
    const auto mask = static_cast<uint8_t>(0x80u >> (position_ % 8));
    byte = b != 0 ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    ++position_;
  }

  std::span<uint8_t> buffer_;
  size_t position_ = 0;
  bool overflow_ = false;
};

// CRC-24Q (polynomial 0x1864CFB, initial value 0) of the bytes.
uint32_t crc24q(std::span<const uint8_t> bytes);

// The six parity bits of a 30-bit navigation word: `word` holds the last two bits of the
// word before (D29*, D30*) in bits 31 and 30 and the 24 data bits in bits 29..6, as they
// are before the sender inverts them for a D30* of 1.
uint32_t word_parity(uint32_t word);

}  // namespace rx
