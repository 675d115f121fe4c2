#pragma once
// Sends frames byte by byte, and turns typed hexadecimal frames into binary ones.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "link/frame.h"
#include "platform/serial_port.h"

namespace rx {

// Sends every byte; on_timeout runs for each byte that could not be sent in time, and
// the remaining bytes are still sent. Returns false when the port was not open (the
// bytes are dropped; the port's notice says why).
bool transmit_frame(SerialPort& port, std::span<const uint8_t> bytes,
                    const std::function<void()>& on_timeout);

// Builds the frame of a typed word "@@", two identifier letters and pairs of
// hexadecimal digits (either case) into the buffer, with checksum and CR LF. Returns
// the frame length, or 0 when the word has an odd number of digits or a character
// that is not a hexadecimal digit (nothing is built then).
uint16_t frame_from_hex_text(std::string_view word, TransmitBuffer& buffer);

}  // namespace rx
