// Chooses the serial port's implementation from the name of the COM port being opened.
#include <memory>
#include <string>
#include <utility>

#include "platform/network_serial_port.h"
#include "platform/serial_port.h"

namespace rx {

namespace {

// Forwards to the implementation that the last opened COM port's name calls for, so that
// COM1 may be a device and COM2 a network port.
class SwitchingSerialPort final : public SerialPort {
 public:
  // No implementation exists until the first open(), so the methods below answer as a closed port
  // until then.
  explicit SwitchingSerialPort(const SerialPortOptions& options) : options_(options) {}

  // The name is looked up again on each open. An implementation of the same kind is reused; a
  // different kind replaces it, which destroys the old object along with any notice not yet taken
  // from it. A newly made one is not told the rate in baud_, so set_line has to follow open() to
  // reach it.
  void open(int port) override {
    const SerialPortKind kind = serial_port_kind(com_device_path(port));
    if (current_ == nullptr || kind != kind_) {
      current_ = make_serial_port_of_kind(kind, options_);
      kind_ = kind;
    }
    current_->open(port);
  }
  void close() override {
    if (current_) current_->close();
  }
  void set_line(int baud) override {
    baud_ = baud;
    if (current_) current_->set_line(baud);
  }
  void flush_input() override {
    if (current_) current_->flush_input();
  }
  size_t bytes_waiting() override { return current_ ? current_->bytes_waiting() : 0; }
  int read_byte() override { return current_ ? current_->read_byte() : -1; }
  // Forwarded so that an implementation's own bulk read is used instead of the base class's loop
  // over read_byte().
  size_t read_bytes(std::span<uint8_t> out) override {
    return current_ ? current_->read_bytes(out) : 0;
  }
  SendResult send_byte(uint8_t byte) override {
    return current_ ? current_->send_byte(byte) : SendResult::port_closed;
  }
  // The base class ignores this call, so without forwarding a network port would never learn the
  // frame's name.
  void frame_sent(std::string_view what) override {
    if (current_) current_->frame_sent(what);
  }
  int poll_fd() const override { return current_ ? current_->poll_fd() : -1; }
  std::string take_notice() override { return current_ ? current_->take_notice() : std::string(); }
  void maintain() override {
    if (current_) current_->maintain();
  }
  int arrival_gap_ms() const override { return current_ ? current_->arrival_gap_ms() : 0; }
  // Answered from the rate recorded here, which is kept before the first open and across a change
  // of implementation.
  int line_baud() const override { return baud_; }
  // An empty string would mean that the port is open, so the state before the first open needs a
  // text of its own.
  std::string not_open_notice() const override {
    return current_ ? current_->not_open_notice() : std::string("no serial port has been opened");
  }
  bool connecting() const override { return current_ && current_->connecting(); }
  bool shared_line() const override { return current_ && current_->shared_line(); }

 private:
  SerialPortOptions options_;
  // Has no meaning while current_ is null; open() tests the pointer first.
  SerialPortKind kind_ = SerialPortKind::device;
  std::unique_ptr<SerialPort> current_;
  int baud_ = kReceiverBaud;
};

}  // namespace

// Builds one concrete implementation, without the switching wrapper.
std::unique_ptr<SerialPort> make_serial_port_of_kind(SerialPortKind kind,
                                                     const SerialPortOptions& options) {
  switch (kind) {
    case SerialPortKind::tcp:
    // Its open refuses the scheme by name, as it does any malformed address.
    case SerialPortKind::unknown_scheme:
      return make_tcp_serial_port(options);
    case SerialPortKind::rfc2217:
      return make_rfc2217_serial_port(options);
    case SerialPortKind::device:
      break;
  }
  // The device kind leaves the switch to arrive here, as would a value outside the enumeration.
  return make_termios_serial_port(options);
}

std::unique_ptr<SerialPort> make_serial_port() {
  return make_serial_port(SerialPortOptions{});
}

// Returns the wrapper, as the kind is not known until open() names a COM port.
std::unique_ptr<SerialPort> make_serial_port(const SerialPortOptions& options) {
  return std::make_unique<SwitchingSerialPort>(options);
}

}  // namespace rx
