// The termios serial port against real pseudo-terminals.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/serial_notices.h"
#include "platform/serial_port.h"
#include "pty_fixture.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::Bytes;
using rx::testing::now_ms;
using rx::testing::Pty;
using rx::testing::read_bytes;
using rx::testing::ScopedEnv;
using rx::testing::wait_for_bytes;

using rx::testing::TempDir;

// These tests run the termios serial port against a pseudo-terminal: the test plays the remote
// device on the master side, while the port opens the slave path that an environment variable
// names. Bytes, line settings and failures are checked through the port's own interface, with its
// descriptor used for direct looks at the kernel's state. A failed open or a lost device shows up
// as a descriptor of -1 plus one notice, which is gone once taken. The last tests need no
// terminal: they check how device paths are chosen and how notices are worded.
Bytes counting_bytes(size_t n) {
  Bytes bytes(n);
  // The cast keeps the value modulo 256: byte 36 is 255 and byte 37 wraps from 262 to 6. As 7 is
  // odd, all 256 values occur before any repeats, so lost or swapped bytes show up in a
  // comparison.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

speed_t output_speed(const SerialPort& port) {
  termios line{};
  // B0 marks a failed query, for instance on a closed port whose descriptor is -1. It equals none
  // of the rates the tests expect, so the failure cannot pass as a match.
  if (tcgetattr(port.poll_fd(), &line) != 0) return B0;
  return cfgetospeed(&line);
}

class SerialPortTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a terminal.
  void SetUp() override { ASSERT_TRUE(pty_.ok()); }

  // The order of these members matters. The path for com1_ comes from pty_, the variable must be
  // set before port_ is made, and port_ is destroyed first, while its device still exists.
  Pty pty_;
  ScopedEnv com1_{"RXCONSOLE_COM1", pty_.slave_path()};
  std::unique_ptr<SerialPort> port_ = make_termios_serial_port();
};

// Waits (10 s at most) until the device itself holds n bytes, none taken yet.
bool wait_until_held(SerialPort& port, int n) {
  for (const int64_t deadline = now_ms() + 10'000; now_ms() < deadline;) {
    int held = 0;
    // FIONREAD counts the queued bytes without taking them, so the port's read-ahead buffer stays
    // untouched. A failing query counts as "not yet" and is tried again until the deadline.
    if (ioctl(port.poll_fd(), FIONREAD, &held) == 0 && held >= n) return true;
    usleep(5'000);
  }
  return false;
}

TEST_F(SerialPortTest, OpensRaw8N1WithoutFlowControlAndCarriesBytesBothWays) {
  port_->open(0);
  port_->set_line(9600);
  // The streamed take_notice() is evaluated only if the assertion fails, so it does not use up the
  // notice that the next line checks.
  ASSERT_GE(port_->poll_fd(), 0) << port_->take_notice();
  EXPECT_EQ(port_->take_notice(), "");

  termios line{};
  ASSERT_EQ(tcgetattr(port_->poll_fd(), &line), 0);
  // CSIZE is a mask over several bits, so the masked value is compared with CS8 instead of being
  // tested for non-zero.
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(line.c_cflag & CLOCAL, 0u);
  EXPECT_NE(line.c_cflag & CREAD, 0u);
  // Each of these would damage binary frames: IXON takes 0x11 and 0x13 out of the stream, ICRNL
  // turns CR into LF, and ISTRIP clears the top bit.
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP), 0u);
  // With ICANON set, reads would wait for a line end; ECHO would send received bytes back to the
  // device.
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
  // Output processing could turn a LF inside a frame into CR LF.
  EXPECT_EQ(line.c_oflag & OPOST, 0u);
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetispeed(&line), static_cast<speed_t>(B9600));

  // More than one read-ahead chunk, with every byte value a frame can hold (CR, LF,
  // XON/XOFF, 0xFF) arriving unchanged and in order.
  Bytes incoming = counting_bytes(600);
  incoming[10] = 0x0D;
  incoming[11] = 0x0A;
  incoming[12] = 0x11;
  incoming[13] = 0x13;
  incoming[14] = 0xFF;
  pty_.send(incoming);
  // Wait until the device holds all 600 bytes, so the count below is exact.
  ASSERT_TRUE(wait_until_held(*port_, 600));
  EXPECT_EQ(port_->bytes_waiting(), 600u);
  Bytes got;
  while (got.size() < incoming.size()) {
    const size_t waiting = port_->bytes_waiting();
    // Without this stop, read_byte() would return -1 on an empty port, and the cast would store it
    // as a genuine-looking 0xFF.
    ASSERT_GT(waiting, 0u);
    ASSERT_LE(waiting, incoming.size() - got.size());  // never promises too much
    got.push_back(static_cast<uint8_t>(port_->read_byte()));
  }
  EXPECT_EQ(got, incoming);
  EXPECT_EQ(port_->bytes_waiting(), 0u);
  EXPECT_EQ(port_->read_byte(), -1);

  // CR, LF, zero and 0xFF are included because a line that is not raw could alter them on the way
  // out.
  const Bytes frame = {0x40, 0x40, 0x42, 0x61, 0x01, 0x22, 0x0D, 0x0A, 0x00, 0xFF};
  for (uint8_t b : frame) ASSERT_EQ(port_->send_byte(b), SendResult::sent);
  EXPECT_EQ(pty_.receive(frame.size()), frame);
}

TEST_F(SerialPortTest, SetsEveryRateOfTheStartUpScanAndKeepsItAcrossReopening) {
  const std::pair<int, speed_t> rates[] = {{300, B300},   {1200, B1200}, {2400, B2400},
                                           {4800, B4800}, {9600, B9600}, {19200, B19200}};
  port_->open(0);
  for (const auto& [baud, speed] : rates) {
    port_->set_line(baud);
    EXPECT_EQ(output_speed(*port_), speed) << baud;
  }
  // A refused rate must leave the previous one in force, here 19200 from the last row of the
  // table.
  port_->set_line(57600);
  EXPECT_EQ(port_->take_notice(),
            "COM1 (" + pty_.slave_path() + "): cannot set 57600 baud: rate not supported");
  EXPECT_EQ(output_speed(*port_), static_cast<speed_t>(B19200));

  // The rate is set before closing and not again after opening, so the final check shows that the
  // port itself remembers it.
  port_->set_line(4800);
  port_->close();
  EXPECT_EQ(port_->poll_fd(), -1);
  port_->open(0);
  EXPECT_EQ(output_speed(*port_), static_cast<speed_t>(B4800));
}

TEST_F(SerialPortTest, FlushDiscardsBytesInTheDeviceAndReadAhead) {
  port_->open(0);
  port_->set_line(9600);
  pty_.send(counting_bytes(300));
  ASSERT_TRUE(wait_until_held(*port_, 300));
  ASSERT_GE(port_->read_byte(), 0);  // part is now in the read-ahead buffer
  // The bytes now lie in two places, the kernel's queue and the port's buffer. Emptying just one
  // of them would leave a count above zero or a byte to read.
  port_->flush_input();
  EXPECT_EQ(port_->bytes_waiting(), 0u);
  EXPECT_EQ(port_->read_byte(), -1);

  pty_.send({0x40, 0x41});
  EXPECT_EQ(read_bytes(*port_, 2), (Bytes{0x40, 0x41}));
}

TEST_F(SerialPortTest, OpeningTheOpenPortAgainKeepsItAndItsBytes) {
  // The start-up scan opens the port that the plain start-up left open.
  port_->open(0);
  // An equal descriptor number could also result from a close followed by an open, so the unread
  // bytes are checked as well.
  const int fd = port_->poll_fd();
  pty_.send({1, 2, 3});
  ASSERT_TRUE(wait_for_bytes(*port_));
  port_->open(0);
  EXPECT_EQ(port_->poll_fd(), fd);
  EXPECT_EQ(port_->take_notice(), "");
  EXPECT_EQ(read_bytes(*port_, 3), (Bytes{1, 2, 3}));
}

TEST_F(SerialPortTest, SecondConsoleOnTheSameDeviceIsRefusedUntilTheFirstLetsGo) {
  port_->open(0);
  ASSERT_GE(port_->poll_fd(), 0);

  auto second = make_termios_serial_port();
  second->open(0);
  EXPECT_EQ(second->poll_fd(), -1);
  EXPECT_EQ(second->take_notice(), "COM1 (" + pty_.slave_path() + "): in use by another program");
  EXPECT_EQ(second->take_notice(), "") << "a notice is given once";
  // Calls on the refused port must return at once with their "closed" results and leave the first
  // console's bytes alone.
  EXPECT_EQ(second->send_byte(0x40), SendResult::port_closed);
  EXPECT_EQ(second->bytes_waiting(), 0u);
  EXPECT_EQ(second->read_byte(), -1);

  // The first console keeps every byte.
  pty_.send({7, 8});
  EXPECT_EQ(read_bytes(*port_, 2), (Bytes{7, 8}));

  // Closing releases the claim on the device, and the object refused earlier can then open it
  // without being made anew.
  port_->close();
  second->open(0);
  EXPECT_GE(second->poll_fd(), 0);
  EXPECT_EQ(second->take_notice(), "");
}

TEST(SerialPortOpenFailure, LeavesThePortClosedWithOneNoticeNamingDeviceAndReason) {
  TempDir dir;
  const std::string plain_file = dir.file("plain");
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the port tries it.
  std::ofstream(plain_file) << "x";
  const std::string missing = dir.file("ttyUSB9");
  struct Case {
    std::string path;
    std::string reason;
  };
  // "No such file or directory" and "Is a directory" are the system's error texts, while "not a
  // serial device" is the program's own wording for something that opens but is no terminal.
  const Case cases[] = {
      {missing, "No such file or directory"},
      {plain_file, "not a serial device"},
      {dir.file(""), "Is a directory"},
  };
  for (const Case& c : cases) {
    ScopedEnv com2("RXCONSOLE_COM2", c.path);
    auto port = make_termios_serial_port();
    port->open(1);
    EXPECT_EQ(port->poll_fd(), -1) << c.path;
    EXPECT_EQ(port->take_notice(), "COM2 (" + c.path + "): " + c.reason);
    EXPECT_EQ(port->send_byte(0x40), SendResult::port_closed);
    EXPECT_EQ(port->bytes_waiting(), 0u);
    // On a closed port these calls must do nothing, which includes not leaving a second notice.
    port->set_line(9600);
    port->flush_input();
    port->maintain();  // a port that never opened is not reopened behind the operator's back
    EXPECT_EQ(port->poll_fd(), -1);
    EXPECT_EQ(port->take_notice(), "") << "one notice per failure";
  }
}

TEST_F(SerialPortTest, PermissionErrorNamesTheGroupThatGivesAccess) {
  const group* dialout = getgrnam("dialout");
  // Root is needed to change the owner and to drop rights. Since root also passes the permission
  // bits, the refusal itself has to be provoked in a child process.
  if (getuid() != 0 || dialout == nullptr) GTEST_SKIP() << "needs root and a group dialout";
  ASSERT_EQ(chown(pty_.slave_path().c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(pty_.slave_path().c_str(), 0660), 0);

  // An operator who is not in the group: a child process without root's rights.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  if (child == 0) {
    ::close(report[0]);
    // The groups go first: after setuid() the process no longer has the right to change them. Exit
    // code 2 tells a failure here from a failed check, which gives 1.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    auto port = make_termios_serial_port();
    port->open(0);
    const std::string notice = port->take_notice();
    const bool written =
        ::write(report[1], notice.data(), notice.size()) == static_cast<ssize_t>(notice.size());
    // _exit() ends the child without running the exit handlers and static destructors it inherited
    // from the test program.
    _exit(port->poll_fd() == -1 && written ? 0 : 1);
  }
  ::close(report[1]);
  char buffer[256];
  std::string notice;
  // read() returns 0 only when every write end is closed, which is why the parent closes its own
  // copy first. Reading before waitpid() also means the child cannot block on a full pipe.
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) notice.append(buffer, n);
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // rfind() with position 0 can match only at the start, so this is a test for the prefix.
  EXPECT_EQ(notice.rfind("COM1 (" + pty_.slave_path() + "): Permission denied; ", 0), 0u) << notice;
  EXPECT_NE(notice.find("group dialout"), std::string::npos) << notice;
}

TEST(SerialPortLoss, LostDeviceIsClosedWithANoticeAndReopenedWhenItReturns) {
  TempDir dir;
  const std::string link = dir.file("ttyUSB0");  // as udev names an adapter
  // Held by pointer so that this terminal can be destroyed in the middle of the test, while the
  // port still has it open.
  auto first = std::make_unique<Pty>();
  ASSERT_TRUE(first->ok());
  ASSERT_EQ(symlink(first->slave_path().c_str(), link.c_str()), 0);
  ScopedEnv com1("RXCONSOLE_COM1", link);

  auto port = make_termios_serial_port();
  port->open(0);
  port->set_line(4800);
  ASSERT_GE(port->poll_fd(), 0) << port->take_notice();

  // Unplugged: the next look at the port notices, closes it and says so once.
  first->close_master();
  first.reset();
  // The device's name goes with it. (The freed pseudo-terminal number may be handed to
  // another test at once, so the link must not keep pointing at it.)
  ASSERT_EQ(unlink(link.c_str()), 0);
  // This query is what discovers the hang-up; the notice exists only after it, so the order of
  // these checks matters.
  EXPECT_EQ(port->bytes_waiting(), 0u);
  EXPECT_EQ(port->take_notice(), "COM1 (" + link + "): device lost: hung up");
  EXPECT_EQ(port->poll_fd(), -1) << "nothing left to wake the idle loop";
  EXPECT_EQ(port->send_byte(0x40), SendResult::port_closed);
  EXPECT_EQ(port->read_byte(), -1);
  EXPECT_EQ(port->take_notice(), "");

  // Still gone: reopening is tried quietly.
  port->maintain();
  EXPECT_EQ(port->poll_fd(), -1);
  EXPECT_EQ(port->take_notice(), "");

  // Plugged in again under the same name.
  Pty second;
  ASSERT_TRUE(second.ok());
  ASSERT_EQ(symlink(second.slave_path().c_str(), link.c_str()), 0);
  // Reopening happens inside maintain(), so a caller has to keep calling it for a lost device to
  // come back.
  port->maintain();
  ASSERT_GE(port->poll_fd(), 0);
  EXPECT_EQ(port->take_notice(), "COM1 (" + link + "): device back, reopened at 4800 baud");
  // The second terminal is a different device, so 4800 baud must have been applied anew on
  // reopening.
  EXPECT_EQ(output_speed(*port), static_cast<speed_t>(B4800));
  second.send({0x40, 0x40});
  EXPECT_EQ(read_bytes(*port, 2), (Bytes{0x40, 0x40}));
  EXPECT_EQ(port->send_byte(0x0A), SendResult::sent);
  EXPECT_EQ(second.receive(1), Bytes{0x0A});
  port->maintain();
  EXPECT_EQ(port->take_notice(), "") << "an open port is left alone";
}

TEST_F(SerialPortTest, SendingToAVanishedDeviceClosesThePort) {
  port_->open(0);
  ASSERT_GE(port_->poll_fd(), 0);
  pty_.close_master();
  // Here the write discovers the loss, so the notice carries the system's error text instead of
  // "hung up".
  EXPECT_EQ(port_->send_byte(0x40), SendResult::port_closed);
  EXPECT_EQ(port_->take_notice(),
            "COM1 (" + pty_.slave_path() + "): device lost: Input/output error");
  EXPECT_EQ(port_->poll_fd(), -1);
}

TEST_F(SerialPortTest, SendTimesOutWhenTheOtherSideNeverReads) {
  // The fixture's port is replaced by one with a short time-out, so that filling the queue ends
  // soon.
  port_ = make_termios_serial_port(SerialPortOptions{.send_timeout_ms = 100});
  port_->open(0);
  ASSERT_GE(port_->poll_fd(), 0);
  // Fill the device's output queue; the receiver reads nothing.
  size_t sent = 0;
  SendResult result = SendResult::sent;
  while (sent < 1'000'000 && (result = port_->send_byte(0x55)) == SendResult::sent) ++sent;
  ASSERT_EQ(result, SendResult::timed_out);
  EXPECT_GT(sent, 0u);

  const int64_t start = now_ms();
  EXPECT_EQ(port_->send_byte(0x55), SendResult::timed_out);
  const int64_t waited = now_ms() - start;
  // The lower bound leaves 10 ms of slack below the 100 ms time-out; the upper one shows that the
  // wait is not repeated many times.
  EXPECT_GE(waited, 90);
  EXPECT_LT(waited, 1000);
  EXPECT_EQ(port_->take_notice(), "") << "a time-out is the caller's to report";
  EXPECT_GE(port_->poll_fd(), 0) << "a time-out does not close the port";

  // Once the receiver reads, bytes go out again.
  EXPECT_EQ(pty_.drain() > 0, true);
  SendResult again = SendResult::timed_out;
  // Draining continues inside the loop because one pass need not make room at once; each failed
  // send may itself wait 100 ms.
  for (const int64_t deadline = now_ms() + 10'000; now_ms() < deadline;) {
    pty_.drain();
    if ((again = port_->send_byte(0x0D)) == SendResult::sent) break;
  }
  EXPECT_EQ(again, SendResult::sent);
}

TEST(ComDevicePath, NamesTheConfiguredDevicesOrTheFirstTwoSerialPorts) {
  struct Case {
    const char* com1;
    const char* com2;
    std::string expect1;
    std::string expect2;
  };
  // The two variables are independent: setting one leaves the other port on its default device.
  const Case cases[] = {
      {nullptr, nullptr, "/dev/ttyS0", "/dev/ttyS1"},
      {"/dev/ttyUSB0", nullptr, "/dev/ttyUSB0", "/dev/ttyS1"},
      {"", "/dev/pts/7", "/dev/ttyS0", "/dev/pts/7"},
  };
  for (const Case& c : cases) {
    ScopedEnv com1("RXCONSOLE_COM1", c.com1);
    ScopedEnv com2("RXCONSOLE_COM2", c.com2);
    EXPECT_EQ(com_device_path(0), c.expect1);
    EXPECT_EQ(com_device_path(1), c.expect2);
  }
}

TEST(SerialServiceAvailable, WhenAtLeastOneOfTheTwoDevicesExists) {
  TempDir dir;
  const std::string present = dir.file("present");
  std::ofstream(present) << "";
  const std::string absent = dir.file("absent");
  struct Case {
    std::string com1;
    std::string com2;
    bool available;
  };
  // A plain file is enough for "available": the check asks whether the path exists, not whether it
  // is a terminal.
  const Case cases[] = {
      {absent, absent, false},
      {present, absent, true},
      {absent, present, true},
  };
  for (const Case& c : cases) {
    ScopedEnv com1("RXCONSOLE_COM1", c.com1);
    ScopedEnv com2("RXCONSOLE_COM2", c.com2);
    EXPECT_EQ(serial_service_available(), c.available) << c.com1 << " " << c.com2;
  }
}

TEST(SerialNotices, NameThePortTheDeviceAndTheReasonInOneResponseLine) {
  struct Case {
    int port;
    const char* path;
    int error;
    const char* group;
    std::string expected;
  };
  // EWOULDBLOCK and EBUSY share one wording, and the group matters only for EACCES. The long
  // advice makes 68 characters with /dev/ttyS0; with /dev/ttyUSB0 it would make 70, and the short
  // form with 62 is expected instead.
  const Case cases[] = {
      {0, "/dev/ttyUSB0", EWOULDBLOCK, "dialout", "COM1 (/dev/ttyUSB0): in use by another program"},
      {1, "/dev/ttyS1", EBUSY, "", "COM2 (/dev/ttyS1): in use by another program"},
      {0, "/dev/ttyS0", ENOENT, "", "COM1 (/dev/ttyS0): No such file or directory"},
      {0, "/dev/ttyS0", EACCES, "dialout",
       "COM1 (/dev/ttyS0): Permission denied; add your user to group dialout"},
      {0, "/dev/ttyUSB0", EACCES, "dialout",
       "COM1 (/dev/ttyUSB0): Permission denied; join the group dialout"},
      {0, "/dev/ttyS0", EACCES, "", "COM1 (/dev/ttyS0): Permission denied"},
      {0, "/dev/ttyS0", ENOTTY, "", "COM1 (/dev/ttyS0): not a serial device"},
  };
  for (const Case& c : cases) {
    const std::string notice = open_failure_notice(c.port, c.path, c.error, c.group);
    EXPECT_EQ(notice, c.expected);
    EXPECT_LE(notice.size(), kNoticeWidth) << notice;
  }
  EXPECT_EQ(device_lost_notice(0, "/dev/ttyUSB0", "Input/output error"),
            "COM1 (/dev/ttyUSB0): device lost: Input/output error");
  EXPECT_EQ(device_back_notice(1, "/dev/ttyUSB1", 9600),
            "COM2 (/dev/ttyUSB1): device back, reopened at 9600 baud");
}

}  // namespace
}  // namespace rx
