#pragma once
// The serial driver: one port (COM1 or COM2) at 300..19200 baud, 8-N-1.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/baud_rates.h"

namespace rx {

enum class SendResult {
  sent,
  timed_out,    // could not be written within about a second
  port_closed,  // the port is not open (it failed to open or was lost)
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Opens port 0 (COM1) or 1 (COM2). A failure does not stop the console: it is kept as
  // a notice (device and reason) and the port stays closed.
  virtual void open(int port) = 0;
  virtual void close() = 0;
  // A rate of kBaudRates (platform/baud_rates.h), 8 data bits, no parity, 1 stop bit.
  virtual void set_line(int baud) = 0;
  virtual void flush_input() = 0;
  // Received bytes ready to be read (0 when the port is closed or lost).
  virtual size_t bytes_waiting() = 0;
  // The next received byte, or -1 when none is waiting.
  virtual int read_byte() = 0;
  // Up to out.size() received bytes that are already waiting, as read_byte() would give
  // them one by one; returns how many.
  virtual size_t read_bytes(std::span<uint8_t> out) {
    size_t n = 0;
    while (n < out.size()) {
      const int byte = read_byte();
      if (byte < 0) break;
      out[n++] = static_cast<uint8_t>(byte);
    }
    return n;
  }
  virtual SendResult send_byte(uint8_t byte) = 0;
  // After the last byte of a frame was sent: `what` names it for the operator ("mask 10").
  // A network port keeps the name until the far end has acknowledged the frame; when
  // the connection is lost first, its notice says that the frame was not sent.
  virtual void frame_sent(std::string_view /*what*/) {}
  // Descriptor to wait on for received bytes, or -1.
  virtual int poll_fd() const = 0;
  // A notice for the response area (open failure, device lost, device back, connection
  // made, failed or lost), or an empty string: one line, or two for a network port whose
  // name is long. Each notice is returned once; a newer one replaces one not yet taken.
  virtual std::string take_notice() = 0;
  // Called while the console is idle: reopens a device that disappeared and came back,
  // or moves a network connection on (made, timed out, tried again).
  virtual void maintain() {}
  // The longest pause the connection itself may put between bytes that the far end sent
  // back to back: 0 for a local line, the delivery in segments for a network.
  virtual int arrival_gap_ms() const { return 0; }
  // The rate last set with set_line (the receiver's rate until then).
  virtual int line_baud() const { return kReceiverBaud; }
  // While the port is not open: what a command that needs it is told, naming the port,
  // its device and the reason ("COM1 (/dev/ttyUSB0) is not open: No such file or
  // directory"). Empty while the port is open.
  virtual std::string not_open_notice() const { return {}; }
  // True while a network port is still making its connection (looking up the name, or
  // waiting for the server to answer): it ends in a connection or a failure within the
  // connection time-out.
  virtual bool connecting() const { return false; }
  // The port is a receiver that a station shares with other programs (the station said
  // so when the connection was made): nothing may scan its line or set the receiver's
  // clock unasked.
  virtual bool shared_line() const { return false; }
};

// Name of COM1 (port 0) or COM2 (port 1): $RXCONSOLE_COM1 / $RXCONSOLE_COM2, defaulting to
// /dev/ttyS0 and /dev/ttyS1. Besides a device path it may be tcp://HOST:PORT (the line's
// bytes over a plain TCP connection) or rfc2217://HOST:PORT (Telnet with the COM port
// option, through which the line settings reach the far serial line).
std::string com_device_path(int port);
// The serial service is available when at least one of the two names is a network
// address or a device path that exists.
bool serial_service_available();
struct SerialPortOptions {
  // How long send_byte waits for room in the device's output queue before it reports a
  // time-out.
  int send_timeout_ms = 1000;
  // Network ports: how long a connection may take, and the wait before the next try
  // after a failure, doubling up to the longest.
  int connect_timeout_ms = 5000;
  int retry_first_ms = 1000;
  int retry_longest_ms = 30000;
  // A connection that ends sooner than this (a server that closes at once because its
  // own line is missing) counts as a failure: the waits go on doubling.
  int steady_connection_ms = 10000;
};

// What a station that shares its receiver sends first on every connection it takes: a
// line without "@", which no frame receiver takes for a frame.
inline constexpr std::string_view kSharedLineGreeting = "RXSTATION SHARED LINE\r\n";

enum class SerialPortKind { device, tcp, rfc2217, unknown_scheme };
// The kind of port a COM port's name stands for: tcp://..., rfc2217://... (schemes in any
// case), another SCHEME://... (refused by name when opened), else a device path.
SerialPortKind serial_port_kind(std::string_view name);

// The console's serial port: on each open it takes the implementation the name of that
// COM port calls for (termios device, raw TCP or RFC 2217).
std::unique_ptr<SerialPort> make_serial_port();
std::unique_ptr<SerialPort> make_serial_port(const SerialPortOptions& options);
// The implementation of one kind.
std::unique_ptr<SerialPort> make_serial_port_of_kind(SerialPortKind kind,
                                                     const SerialPortOptions& options);

// The serial port on a termios device: exclusive use (flock and TIOCEXCL), raw 8-N-1,
// received bytes read ahead in chunks.
std::unique_ptr<SerialPort> make_termios_serial_port();
std::unique_ptr<SerialPort> make_termios_serial_port(const SerialPortOptions& options);

}  // namespace rx
