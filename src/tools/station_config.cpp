/*
 * Reads and checks the settings of a station and holds the help texts for them. Two paths share
 * value_fault: check_station_file tests the lines of a file and prints what it finds, while
 * station_config_from_environment tests the process environment and fills a StationConfig. The
 * file parser only collects lines and faults; it sets no variables, so a caller that wants them in
 * the environment has to put them there first. Faults are gathered rather than ending the work at
 * the first, so one run shows them together.
 */
#include "tools/station_config.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/broadcast_server.h"
#include "platform/mqtt_client.h"
#include "platform/network_address.h"
#include "platform/ntrip_client.h"
#include "platform/serial_port.h"

namespace rx {

namespace {

constexpr UsageRow kOptions[] = {
    {"FILE",
     "an environment file to read first (NAME=VALUE lines, as systemd's "
     "EnvironmentFile= takes them); variables already set keep their value"},
    {"--check FILE",
     "check the environment file line by line and end: one line per fault, "
     "exit status 1 when there is any"},
    {"-h, --help", "this text"},
    {"--version", "the program's name and version"},
};

// Help text only: --check goes by kKnown instead. A new variable therefore needs a row here and a
// name there, and a check in value_fault if its value can be wrong. NOTIFY_SOCKET and
// WATCHDOG_USEC have a row but are not in kKnown, since systemd sets them and a station's file
// does not.
constexpr UsageRow kEnvironment[] = {
    {"RXCONSOLE_COM1, RXCONSOLE_COM2",
     "the receiver's port: a device, tcp://HOST:PORT or rfc2217://HOST:PORT, as the console "
     "names them"},
    {"RXSTATION_COM", "1 (default) or 2: which of the two the station owns"},
    {"RXSTATION_SHARE",
     "tcp://[ADDR]:PORT: consoles and other programs attach there with "
     "RXCONSOLE_COM1=tcp://HOST:PORT (loopback unless ADDR is given)"},
    {"RXSTATION_START",
     "a command file in the console's command language, run once the "
     "receiver is up (pos 1, vis 10, record pos, record bin ...)"},
    {"RXSTATION_DIR", "where the record files go (default: the working directory)"},
    {"RXSTATION_CHANNELS", "6 (default) or 8: the receiver's channel count"},
    {"RXCONSOLE_PUBLISH",
     "publishing to an MQTT broker, as the console does (status online "
     "while it runs)"},
    {"RXCONSOLE_PUBLISH_USER, RXCONSOLE_PUBLISH_PASSWORD",
     "the broker's login; the password is never shown"},
    {"RXCONSOLE_PUBLISH_CAFILE", "mqtts: authorities to trust (default the system's)"},
    {"RXCONSOLE_NMEA, RXCONSOLE_NTP_SHM",
     "NMEA for TCP clients and time samples for chrony or "
     "ntpd, as the console serves them"},
    {"RXCONSOLE_NTRIP",
     "ntrip://HOST[:PORT]/MOUNTPOINT: differential corrections from that caster into the "
     "receiver, as the console forwards them"},
    {"RXCONSOLE_NTRIP_USER, RXCONSOLE_NTRIP_PASSWORD",
     "the caster's login; the password is never shown"},
    {"NOTIFY_SOCKET, WATCHDOG_USEC",
     "set by systemd (Type=notify, WatchdogSec=): readiness "
     "and the watchdog's keep-alive go there"},
};

// Every variable a station's file may set.
constexpr std::string_view kKnown[] = {
    "RXCONSOLE_COM1",
    "RXCONSOLE_COM2",
    "RXSTATION_COM",
    "RXSTATION_SHARE",
    "RXSTATION_START",
    "RXSTATION_DIR",
    "RXSTATION_CHANNELS",
    "RXCONSOLE_PUBLISH",
    "RXCONSOLE_PUBLISH_USER",
    "RXCONSOLE_PUBLISH_PASSWORD",
    "RXCONSOLE_PUBLISH_CAFILE",
    "RXCONSOLE_PUBLISH_QOS",
    "RXCONSOLE_NMEA",
    "RXCONSOLE_NTP_SHM",
    "RXCONSOLE_NTRIP",
    "RXCONSOLE_NTRIP_USER",
    "RXCONSOLE_NTRIP_PASSWORD",
    "RXCONSOLE_TEST_SECOND_MS",
};

// Returns a view into the caller's text, valid only as long as that text is. Dropping '\r' lets
// files with CRLF line ends parse like others.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The whole text has to be the number: "6" gives 6, while "6x", " 6", "+6" and an empty text give
// nothing, as does a value too large for int. A minus sign is accepted, so callers check the range
// themselves.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// What is wrong with one variable's value, or "" when nothing is.
std::string value_fault(std::string_view name, const std::string& value) {
  std::string error;
  if (name == "RXCONSOLE_COM1" || name == "RXCONSOLE_COM2") {
    if (value.empty()) return "names no port";
    if (serial_port_kind(value) == SerialPortKind::device) {
      // Only existence is tested; the device is not opened, so a port in use by a running station
      // can still be checked.
      if (::access(value.c_str(), F_OK) != 0) return value + " does not exist (yet)";
      return {};
    }
    const size_t scheme = value.find("://");
    NetworkAddress address;
    if (!parse_network_address(std::string_view(value).substr(scheme + 3), address, error)) {
      return error;
    }
    return {};
  }
  if (name == "RXSTATION_COM") {
    const auto n = whole_number(value);
    return n && (*n == 1 || *n == 2) ? "" : "'" + value + "' is not 1 or 2";
  }
  if (name == "RXSTATION_CHANNELS") {
    const auto n = whole_number(value);
    return n && (*n == 6 || *n == 8) ? "" : "'" + value + "' is not 6 or 8";
  }
  if (name == "RXSTATION_SHARE" || name == "RXCONSOLE_NMEA") {
    std::string host, service;
    return parse_listen_address(value, host, service, error) ? "" : error;
  }
  if (name == "RXCONSOLE_NTP_SHM") {
    const auto n = whole_number(value);
    return n && *n >= 0 ? "" : "'" + value + "' is not a unit number (0, 1, 2, ...)";
  }
  if (name == "RXCONSOLE_NTRIP") {
    // An empty value passes here without reaching the parser.
    return value.empty() || parse_ntrip_address(value, error) ? "" : error;
  }
  if (name == "RXSTATION_START") {
    std::ifstream in(value);
    return in ? "" : value + " cannot be read";
  }
  if (name == "RXSTATION_DIR") {
    // With the error code, a path that cannot be examined counts as no directory instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(value, ec)) return value + " is not a directory";
    return ::access(value.c_str(), W_OK) == 0 ? "" : value + " is not writable";
  }
  if (name == "RXCONSOLE_PUBLISH") {
    return parse_mqtt_address(value, error) ? "" : error;
  }
  if (name == "RXCONSOLE_PUBLISH_CAFILE") {
    std::ifstream in(value);
    return in ? "" : value + " cannot be read";
  }
  // Names without a rule pass, unknown ones included; check_station_file asks known() first. The
  // login variables also end here, so no fault text from this function quotes a password.
  return {};
}

bool known(std::string_view name) {
  for (std::string_view k : kKnown) {
    if (k == name) return true;
  }
  return false;
}

// An unset variable and an empty one look the same to the callers.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::span<const UsageRow> station_option_rows() {
  return kOptions;
}
std::span<const UsageRow> station_environment_rows() {
  return kEnvironment;
}

// Each fault starts with its line number, as in "3: not NAME=VALUE", so callers only put the path
// in front; an unreadable file gives one fault without a number. A faulty line is left out of the
// result and reading goes on.
std::vector<EnvironmentLine> read_environment_file(const std::filesystem::path& path,
                                                   std::vector<std::string>& faults) {
  std::vector<EnvironmentLine> lines;
  std::ifstream in(path);
  if (!in) {
    faults.push_back("cannot be read");
    return lines;
  }
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    const std::string_view line = trimmed(text);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    // The first '=' divides the line, so a value may hold more of them: "A=b=c" gives the name A
    // and the value "b=c".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      faults.push_back(std::to_string(number) + ": not NAME=VALUE");
      continue;
    }
    const std::string_view name = trimmed(line.substr(0, equals));
    std::string_view value = trimmed(line.substr(equals + 1));
    if (name.empty() ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
            std::string_view::npos) {
      faults.push_back(std::to_string(number) + ": '" + std::string(name) +
                       "' is not a variable name");
      continue;
    }
    // One matching pair of quotes is removed, after trimming, so blanks inside the quotes survive.
    // A lone quote stays, which is why two characters are needed, and nothing inside is unescaped.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // Copied into strings because both views point into text, which the next getline overwrites.
    lines.push_back({number, std::string(name), std::string(value)});
  }
  return lines;
}

// Adds to the caller's list and returns false if it added anything; the configuration is not to be
// used then, as faulty values are still stored in it. Settings for publishing, serving and
// corrections are not read here.
bool station_config_from_environment(StationConfig& config, std::vector<std::string>& faults) {
  // The list may already hold entries, so only growth beyond this size counts as failure.
  const size_t before = faults.size();
  auto checked = [&](const char* name) {
    const std::string value = environment(name);
    if (value.empty()) return value;
    const std::string fault = value_fault(name, value);
    if (!fault.empty() && std::string_view(name) != "RXCONSOLE_COM1" &&
        std::string_view(name) != "RXCONSOLE_COM2") {
      faults.push_back(std::string(name) + ": " + fault);
    }
    return value;
  };
  if (const std::string com = checked(kStationComVariable); !com.empty()) {
    // The number in the variable counts from 1, the field from 0: "2" becomes 1 and "1" becomes 0.
    config.com = com == "2" ? 1 : 0;
  }
  if (const std::string channels = checked(kStationChannelsVariable); !channels.empty()) {
    config.channels = channels == "8" ? 8 : 6;
  }
  // Left empty when unset, which the station takes as no sharing; an empty start_file likewise
  // means no commands to run.
  config.share = checked(kStationShareVariable);
  config.start_file = checked(kStationStartVariable);
  // An unset variable leaves the directory that StationConfig starts with.
  if (const std::string dir = checked(kStationDirectoryVariable); !dir.empty()) {
    config.directory = dir;
  }
  return faults.size() == before;
}

// Returns the number of faults, which rxstation_main turns into exit status 0 or 1. The process
// environment is neither read nor changed.
int check_station_file(const std::filesystem::path& path, std::FILE* out) {
  std::vector<std::string> faults;
  const std::vector<EnvironmentLine> lines = read_environment_file(path, faults);
  int count = 0;
  for (const std::string& fault : faults) {
    std::fprintf(out, "%s:%s\n", path.c_str(), fault.c_str());
    ++count;
  }
  bool names_port = false;
  for (const EnvironmentLine& line : lines) {
    if (!known(line.name)) {
      std::fprintf(out, "%s:%d: %s is not a variable of the station\n", path.c_str(), line.line,
                   line.name.c_str());
      ++count;
      // An unknown name counts as one fault, and its value is not looked at.
      continue;
    }
    names_port = names_port || line.name == "RXCONSOLE_COM1" || line.name == "RXCONSOLE_COM2";
    const std::string fault = value_fault(line.name, line.value);
    if (!fault.empty()) {
      std::fprintf(out, "%s:%d: %s: %s\n", path.c_str(), line.line, line.name.c_str(),
                   fault.c_str());
      ++count;
    }
  }
  // A notice, not a fault: a file with only RXSTATION_COM=1 prints this line, then "good", and
  // returns 0. It is held back when lines could not be parsed, since one of them may have been
  // meant to name the port.
  if (!names_port && faults.empty()) {
    std::fprintf(out, "%s: names no port (RXCONSOLE_COM1); the default /dev/ttyS0 is used\n",
                 path.c_str());
  }
  if (count == 0) std::fprintf(out, "%s: good\n", path.c_str());
  return count;
}

}  // namespace rx
