#pragma once
// The one-line notices of the serial port, shown behind "Response: " on the response
// line. Each names the port and its device, so the operator knows which cable to check.
#include <string>
#include <string_view>

namespace rx {

// Longest notice that fits behind "Response: " on an 80-column line without using
// column 80.
inline constexpr size_t kNoticeWidth = 68;

// The port could not be opened; `error` is the errno of the step that failed. A device
// held by another program (EWOULDBLOCK from flock, EBUSY from an exclusive tty) reads
// "in use by another program", a path that is no tty "not a serial device"; a permission error
// names `access_group`, the group that gives access to the device, when there is one.
std::string open_failure_notice(int port, std::string_view path, int error,
                                std::string_view access_group);
// The reason of a failed open as open_failure_notice words it, without port and device.
std::string open_failure_reason(int error);
// What a command that needs the port is told: "COM1 (/dev/ttyUSB0) is not open: <reason>".
std::string not_open_notice(int port, std::string_view path, std::string_view reason);
std::string device_lost_notice(int port, std::string_view path, std::string_view reason);
std::string device_back_notice(int port, std::string_view path, int baud);
// A device that was not there when the port was opened has appeared.
std::string device_found_notice(int port, std::string_view path, int baud);
std::string line_setting_notice(int port, std::string_view path, int baud, std::string_view reason);

// Notices of a port on the network (`name` is its tcp:// or rfc2217:// address, which
// names host and port). One that is wider than kNoticeWidth takes two lines, the name on
// the first, the text on the second.
std::string network_notice(int port, std::string_view name, std::string_view text);
std::string connecting_notice(int port, std::string_view name);
std::string connected_notice(int port, std::string_view name, bool again);
// A connection that could not be made, or that was lost, and the wait before the next try.
std::string connect_failure_notice(int port, std::string_view name, std::string_view reason,
                                   int retry_seconds);
std::string connection_lost_notice(int port, std::string_view name, std::string_view reason,
                                   int retry_seconds);
// The connection was lost before the far end acknowledged the frame `what` (and `more`
// frames after it): "mask 10 not sent: COM1 (tcp://host:4001) connection lost", and on
// the next line the reason and the wait before the next try.
std::string not_sent_notice(int port, std::string_view name, std::string_view what, size_t more,
                            std::string_view reason, int retry_seconds);

}  // namespace rx
