#include "link/transmitter.h"

namespace rx {

void transmit_frame(SerialPort& port, std::span<const uint8_t> bytes,
                    const std::function<void()>& on_timeout) {
  for (uint8_t b : bytes) {
    if (!port.send_byte(b) && on_timeout) on_timeout();
  }
}

uint16_t frame_from_hex_text(std::string_view, TransmitBuffer&) { return 0; }

}  // namespace rx
