#pragma once
// The serial ports on the network, for the factory.
#include <memory>

#include "platform/serial_port.h"

namespace rx {

std::unique_ptr<SerialPort> make_tcp_serial_port(const SerialPortOptions& options);
std::unique_ptr<SerialPort> make_rfc2217_serial_port(const SerialPortOptions& options);

}  // namespace rx
