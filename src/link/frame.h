#pragma once
// The binary frame: "@@", two identifier letters, a payload, an exclusive-or checksum
// over the identifier and payload, CR LF. Encoders build frames with FrameWriter.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rx {

inline constexpr size_t kReceiveBufferSize = 2000;
// Large enough for the longest typed hexadecimal frame of a command line.
inline constexpr size_t kTransmitBufferSize = 1024;

using ReceiveBuffer = std::array<uint8_t, kReceiveBufferSize>;
using TransmitBuffer = std::array<uint8_t, kTransmitBufferSize>;

// Exclusive-or of the bytes from offset 2 through length - 4.
uint8_t frame_checksum(std::span<const uint8_t> frame);

// Writes one frame from offset 0 of a buffer. Bytes beyond the buffer are dropped and
// make the frame invalid (length() then returns 0), so nothing is ever overrun.
class FrameWriter {
 public:
  explicit FrameWriter(std::span<uint8_t> buffer) : buffer_(buffer) {}

  void begin_frame(char first, char second);
  void put_be(uint32_t value, int bytes);
  void put_byte(uint8_t value) { put_be(value, 1); }
  // Appends the checksum, CR and LF; returns the total frame length (0 on overflow).
  uint16_t end_frame();

  size_t position() const { return position_; }
  uint16_t length() const { return overflow_ ? 0 : static_cast<uint16_t>(position_); }
  bool overflow() const { return overflow_; }

 private:
  void append(uint8_t value);

  std::span<uint8_t> buffer_;
  size_t position_ = 0;
  bool overflow_ = false;
};

}  // namespace rx
