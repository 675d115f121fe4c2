/*
 * Builds the texts the operator sees when a serial port fails to open, is lost, comes back or
 * makes a connection. The functions keep no state: each takes a zero-based port number, a device
 * path or network name and the details, and returns a finished string. Device notices start from
 * one shared prefix; the connecting, connected, failed and lost notices of a network port go
 * through network_notice, which fits the name and text into one row or two. The notice of an
 * unsent frame lays out its own two rows.
 */
#include "platform/serial_notices.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rx {

namespace {

std::string port_and_device(int port, std::string_view path) {
  std::string text = "COM" + std::to_string(port + 1) + " (";
  text += path;
  text += "): ";
  return text;
}

// The std::string return type copies the text before the local buffer goes out of scope.
std::string system_reason(int error) {
  char buffer[128];
  // The GNU strerror_r returns its text, which need not be in the buffer.
  return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace

std::string open_failure_reason(int error) {
  if (error == EWOULDBLOCK || error == EBUSY) return "in use by another program";
  // What the terminal ioctls say of a plain file or a device without a line.
  if (error == ENOTTY) return "not a serial device";
  return system_reason(error);
}

std::string not_open_notice(int port, std::string_view path, std::string_view reason) {
  std::string text = "COM" + std::to_string(port + 1) + " (";
  text += path;
  text += ") is not open: ";
  text += reason;
  return text;
}

// The hint is added for EACCES and EPERM only, and only when a group is known.
std::string open_failure_notice(int port, std::string_view path, int error,
                                std::string_view access_group) {
  const std::string reason = port_and_device(port, path) + open_failure_reason(error);
  if ((error != EACCES && error != EPERM) || access_group.empty()) return reason;
  // The longest hint that still fits the response line.
  const std::string group(access_group);
  // Ordered from longest to shortest, because the loop takes the first that fits. With group
  // "dialout" they are 36, 32 and 24 characters: behind "COM1 (/dev/ttyS0): Permission denied"
  // (36) the second just fits at 68, behind /dev/ttyUSB0 (38) only the third does.
  const std::string hints[] = {
      "; add your user to the group " + group,
      "; add your user to group " + group,
      "; join the group " + group,
  };
  for (const std::string& hint : hints) {
    if (reason.size() + hint.size() <= kNoticeWidth) return reason + hint;
  }
  // When none fits, the shortest is still appended, so this notice can exceed kNoticeWidth.
  return reason + hints[2];
}

std::string device_lost_notice(int port, std::string_view path, std::string_view reason) {
  std::string text = port_and_device(port, path) + "device lost: ";
  text += reason;
  return text;
}

std::string device_back_notice(int port, std::string_view path, int baud) {
  return port_and_device(port, path) + "device back, reopened at " + std::to_string(baud) + " baud";
}

std::string device_found_notice(int port, std::string_view path, int baud) {
  return port_and_device(port, path) + "device found, opened at " + std::to_string(baud) + " baud";
}

std::string line_setting_notice(int port, std::string_view path, int baud,
                                std::string_view reason) {
  std::string text = port_and_device(port, path) + "cannot set " + std::to_string(baud) + " baud: ";
  text += reason;
  return text;
}

std::string network_notice(int port, std::string_view name, std::string_view text) {
  std::string head = "COM" + std::to_string(port + 1) + " (";
  // A name too long for a line of its own keeps its end (the port number).
  constexpr std::string_view kEllipsis = "...";
  // The 2 is for the closing "):". For COM1 that leaves 60 characters; a longer name becomes 49
  // from its start, the dots and its last 8, which fills the row exactly and sends the text to the
  // next one.
  const size_t room = kNoticeWidth - head.size() - 2;
  if (name.size() > room) {
    const size_t tail = 8;
    head += name.substr(0, room - tail - kEllipsis.size());
    head += kEllipsis;
    head += name.substr(name.size() - tail);
  } else {
    head += name;
  }
  head += "):";
  // What does not fit behind the name goes on the next line of the response area.
  head += head.size() + 1 + text.size() <= kNoticeWidth ? " " : "\r\n";
  // The cut only matters on a row of its own; text that shares the row with the name has already
  // been measured.
  head += text.substr(0, std::min(text.size(), kNoticeWidth));
  return head;
}

std::string connecting_notice(int port, std::string_view name) {
  return network_notice(port, name, "connecting...");
}

std::string connected_notice(int port, std::string_view name, bool again) {
  return network_notice(port, name, again ? "connected again" : "connected");
}

std::string connect_failure_notice(int port, std::string_view name, std::string_view reason,
                                   int retry_seconds) {
  std::string text(reason);
  text += "; retry in " + std::to_string(retry_seconds) + " s";
  return network_notice(port, name, text);
}

std::string connection_lost_notice(int port, std::string_view name, std::string_view reason,
                                   int retry_seconds) {
  std::string text = "connection lost, ";
  text += reason;
  text += "; retry in " + std::to_string(retry_seconds) + " s";
  return network_notice(port, name, text);
}

std::string not_sent_notice(int port, std::string_view name, std::string_view what, size_t more,
                            std::string_view reason, int retry_seconds) {
  std::string tail;
  if (more > 0) tail += " and " + std::to_string(more) + " more";
  tail += " not sent: COM" + std::to_string(port + 1) + " (";
  tail += name;
  tail += ") connection lost";
  // Behind "Response: " on the first row: a long command gives way to the port's name.
  constexpr size_t kRow = 79 - 10;
  if (what.size() + tail.size() > kRow) {
    // At least 8 characters of the command stay. Comparing before subtracting keeps the unsigned
    // difference from wrapping when the tail alone is wider than the row.
    what = what.substr(0, kRow > tail.size() + 8 ? kRow - tail.size() : 8);
  }
  std::string text = std::string(what) + tail;
  // Reached when the tail is longer than 61 characters, so that even a command cut to 8 overflows;
  // the end of the tail is then lost.
  if (text.size() > kRow) text.resize(kRow);
  text += "\r\n";
  text += reason;
  text += "; retry in " + std::to_string(retry_seconds) + " s";
  return text;
}

}  // namespace rx
