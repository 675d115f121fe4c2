#pragma once
// Test doubles of the platform: a scripted serial port, a fake clock, a terminal
// without a screen and a shell that runs nothing. Header-only, for every test folder.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/shell.h"
#include "platform/terminal.h"

namespace rx::testing {

// A clock that only moves when the code waits (or the test advances it).
class FakeClock : public Clock {
 public:
  LocalTime now{1994, 11, 10, 12, 30, 15.25};
  int64_t seconds = 784470615;  // calendar seconds matching `now` in spirit
  int64_t micros = 1'000'000;
  int64_t waited_ms = 0;
  // Called on every wait, e.g. to let a scripted port deliver bytes later.
  std::function<void(int timeout_ms)> on_wait;

  LocalTime local_time() override { return now; }
  int64_t calendar_seconds() override { return seconds; }
  int64_t monotonic_microseconds() override { return micros; }
  bool wait_readable(std::initializer_list<int>, int timeout_ms) override {
    advance_ms(timeout_ms);
    if (on_wait) on_wait(timeout_ms);
    return false;
  }
  void advance_ms(int64_t ms) {
    waited_ms += ms;
    micros += ms * 1000;
    int64_t before = (micros - ms * 1000) / 1'000'000;
    int64_t after = micros / 1'000'000;
    seconds += after - before;
    now.second += static_cast<double>(ms) / 1000.0;
  }
};

// A serial port fed by the test; everything sent is collected in `sent`.
class ScriptedSerialPort : public SerialPort {
 public:
  std::deque<uint8_t> incoming;
  std::vector<uint8_t> sent;
  std::vector<std::string> calls;  // open, close, set_line 9600, flush
  bool is_open = false;
  bool time_out_sends = false;
  int baud_set = kReceiverBaud;
  // When set, open() fails with this reason (and sends find the port closed).
  std::string open_failure;
  std::string notice;
  // Called before every byte sent, e.g. to look at the screen at that moment.
  std::function<void()> on_send;

  void feed(const std::vector<uint8_t>& bytes) {
    incoming.insert(incoming.end(), bytes.begin(), bytes.end());
  }
  void feed(const std::string& bytes) {
    incoming.insert(incoming.end(), bytes.begin(), bytes.end());
  }

  void open(int port) override {
    is_open = open_failure.empty();
    calls.push_back("open " + std::to_string(port));
    if (!is_open) notice = "COM" + std::to_string(port + 1) + " (/dev/test): " + open_failure;
  }
  void close() override {
    is_open = false;
    calls.push_back("close");
  }
  void set_line(int baud) override {
    calls.push_back("set_line " + std::to_string(baud));
    baud_set = baud;
  }
  int line_baud() const override { return baud_set; }
  void flush_input() override { calls.push_back("flush"); }
  size_t bytes_waiting() override { return incoming.size(); }
  int read_byte() override {
    if (incoming.empty()) return -1;
    uint8_t b = incoming.front();
    incoming.pop_front();
    return b;
  }
  SendResult send_byte(uint8_t byte) override {
    if (on_send) on_send();
    if (!open_failure.empty() && !is_open) return SendResult::port_closed;
    if (time_out_sends) return SendResult::timed_out;
    sent.push_back(byte);
    return SendResult::sent;
  }
  int poll_fd() const override { return -1; }
  std::string take_notice() override { return std::exchange(notice, std::string()); }
  std::string not_open_notice() const override {
    if (is_open || open_failure.empty()) return {};
    return "COM1 (/dev/test) is not open: " + open_failure;
  }
};

// A terminal whose keys come from the test and which renders nothing.
class FakeTerminal : public Terminal {
 public:
  std::deque<int> keys;
  int renders = 0;
  bool suspended = false;
  bool shut_down = false;

  void type(const std::string& text) {
    for (char c : text)
      keys.push_back(static_cast<unsigned char>(c) == '\n' ? 13 : static_cast<unsigned char>(c));
  }
  void press_function_key(int scan) {
    keys.push_back(0);
    keys.push_back(scan);
  }
  void render(const ScreenImage&) override { ++renders; }
  bool key_waiting() override { return !keys.empty(); }
  int read_key() override {
    if (keys.empty()) return -1;
    int k = keys.front();
    keys.pop_front();
    return k;
  }
  int input_fd() const override { return -1; }
  // The terminal goes away once the keys typed before are read.
  bool gone = false;
  bool hung_up() override { return gone && keys.empty(); }
  void suspend() override { suspended = true; }
  void resume() override { suspended = false; }
  void shutdown() override { shut_down = true; }
};

class FakeShell : public Shell {
 public:
  int runs = 0;
  std::string error;
  std::string run_command_processor() override {
    ++runs;
    return error;
  }
};

}  // namespace rx::testing
