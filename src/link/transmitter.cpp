#include "link/transmitter.h"

namespace rx {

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

uint16_t frame_from_hex_text(std::string_view, TransmitBuffer&) { return 0; }

}  // namespace rx
