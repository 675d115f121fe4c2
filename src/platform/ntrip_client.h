#pragma once
// A client of an NTRIP caster: it asks for one mountpoint's stream and hands over the
// bytes, or the caster's source table when the mountpoint is missing or unknown. It runs
// its connection on a thread of its own, so a caller never waits for the network: it
// reads what has arrived when the wake descriptor says so. It sends the receiver's
// position sentence every few seconds (casters that choose or compute a stream from it
// need it), and connects again by itself after a failure, waiting longer each time.
// It knows nothing of what the stream carries.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rx {

inline constexpr uint16_t kNtripPort = 2101;

struct NtripAddress {
  std::string host;  // a name, an IPv4 address or an IPv6 address (without brackets)
  uint16_t port = kNtripPort;
  std::string mountpoint;  // empty: the source table is asked for
};

// ntrip://HOST[:PORT][/MOUNTPOINT]. On failure `error` says what is wrong without
// repeating the address.
std::optional<NtripAddress> parse_ntrip_address(std::string_view text, std::string& error);
// "HOST:PORT/MOUNTPOINT" (IPv6 in brackets).
std::string ntrip_endpoint(const NtripAddress& address);

struct NtripSettings {
  NtripAddress address;
  std::string user;      // empty: no login
  std::string password;  // sent to the caster only, never shown
  int gga_interval_s = 10;
  int idle_timeout_s = 30;  // a stream silent this long is connected again
  std::string user_agent = "NTRIP rxconsole";
};

// One stream of a caster's source table (its STR lines).
struct NtripSource {
  std::string mountpoint;
  std::string identifier;  // the place, as the caster names it
  std::string format;      // "RTCM 3.2", "RTCM 2.3", ...
  std::string details;     // the messages and their rates
  bool has_position = false;
  double latitude_deg = 0, longitude_deg = 0;
};

struct NtripStatus {
  bool connected = false;  // the stream is flowing
  // "receiving HOST:PORT/MOUNT", or why not: "connecting to ...", "cannot connect to
  // HOST:PORT: Connection refused", "HOST:PORT refused the login (401 Unauthorized)",
  // "HOST:PORT has no mountpoint MOUNT: see its source table", "... closed the stream".
  std::string state;
  int retry_seconds = 0;  // when not connected: the next try is this far away
  uint64_t bytes = 0;     // stream bytes received in all
  uint64_t dropped = 0;   // received while the caller did not read, beyond the buffer
  uint64_t sentences_sent = 0;
  uint64_t connections = 0;           // streams that began
  bool source_table = false;          // the last answer was the source table
  uint64_t source_table_version = 0;  // counts the source tables received
};

class NtripClient {
 public:
  virtual ~NtripClient() = default;
  // Readable while stream bytes or a change of status wait; read() clears it.
  virtual int wake_fd() const = 0;
  // Takes up to out.size() of the stream bytes received; returns how many.
  virtual size_t read(std::span<uint8_t> out) = 0;
  // The sentence to send (one line with its CR LF); empty: none yet.
  virtual void set_position_sentence(std::string_view sentence) = 0;
  virtual NtripStatus status() const = 0;
  virtual std::vector<NtripSource> sources() const = 0;
};

// The client of libcurl's connections; it starts connecting at once.
std::unique_ptr<NtripClient> make_ntrip_client(NtripSettings settings);

// The STR lines of a source table.
std::vector<NtripSource> parse_source_table(std::string_view text);

}  // namespace rx
