#include "link/transmitter.h"

namespace rx {
namespace {

// Value of one hexadecimal digit of either case, or -1.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool transmit_frame(SerialPort& port, std::span<const uint8_t> bytes,
                    const std::function<void()>& on_timeout) {
  for (uint8_t b : bytes) {
    switch (port.send_byte(b)) {
      case SendResult::sent:
        break;
      case SendResult::timed_out:
        if (on_timeout) on_timeout();
        break;
      case SendResult::port_closed:
        return false;
    }
  }
  return true;
}

uint16_t frame_from_hex_text(std::string_view word, TransmitBuffer& buffer) {
  constexpr size_t kHeaderLength = 4;   // "@@" and the identifier, copied as typed
  constexpr size_t kTrailerLength = 3;  // checksum, CR, LF
  if (word.size() < kHeaderLength) return 0;
  const std::string_view digits = word.substr(kHeaderLength);
  if (digits.size() % 2 != 0) return 0;
  for (char c : digits) {
    if (hex_digit_value(c) < 0) return 0;
  }
  const size_t length = kHeaderLength + digits.size() / 2 + kTrailerLength;
  if (length > buffer.size()) return 0;

  size_t position = 0;
  for (size_t i = 0; i < kHeaderLength; ++i) buffer[position++] = static_cast<uint8_t>(word[i]);
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int high = hex_digit_value(digits[i]);
    const int low = hex_digit_value(digits[i + 1]);
    buffer[position++] = static_cast<uint8_t>((high << 4) | low);
  }
  // The checksum covers offset 2 through the last payload byte of the whole frame.
  buffer[position++] = frame_checksum(std::span<const uint8_t>(buffer.data(), length));
  buffer[position++] = 0x0D;
  buffer[position++] = 0x0A;
  // A zero byte behind the frame, not part of it, when there is room.
  if (position < buffer.size()) buffer[position] = 0;
  return static_cast<uint16_t>(length);
}

}  // namespace rx
