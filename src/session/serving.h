#pragma once
// What the receiver gives the rest of the machine: NMEA sentences of every position on
// a TCP port for any number of clients (RXCONSOLE_NMEA), and time samples for chrony or
// ntpd in the shared-memory reference clock (RXCONSOLE_NTP_SHM). Both are fed by
// serve() after each decoded message; neither ever blocks the caller.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "export/nmea_sentences.h"
#include "model/model.h"
#include "platform/broadcast_server.h"
#include "platform/ntp_shm.h"

namespace rx {

inline constexpr const char* kNmeaVariable = "RXCONSOLE_NMEA";
inline constexpr const char* kNtpShmVariable = "RXCONSOLE_NTP_SHM";

struct TimeServingCounts {
  uint64_t samples = 0;      // samples written
  uint64_t without_fix = 0;  // position messages without a fix (the sample withdrawn)
  double last_offset_s = 0;  // receiver's time minus the system's, of the last sample
};

class Serving {
 public:
  // Listens for NMEA clients at tcp://[ADDR]:PORT; an empty string or the reason.
  std::string serve_nmea(std::string_view url);
  // Writes time samples into the segment of `unit`; an empty string or the reason.
  std::string serve_time(int unit);

  // Message `index` has just been decoded into `model`; its first byte came at
  // `first_byte_ns` by the system's clock (0 when not from the port: no time sample).
  void serve(int16_t index, const Model& model, int64_t first_byte_ns);

  // The `serve` line: what is served and how it goes.
  std::string report() const;

  bool serving_nmea() const { return nmea_.listening(); }
  bool serving_time() const { return shm_.is_open(); }
  const BroadcastCounts& nmea_counts() const { return nmea_.counts(); }
  size_t nmea_clients() const { return nmea_.client_count(); }
  uint64_t sentences_sent() const { return sentences_sent_; }
  const TimeServingCounts& time_counts() const { return time_; }

 private:
  BroadcastServer nmea_;
  std::string nmea_address_;  // HOST:PORT as listened on
  NmeaSentences sentences_;
  uint64_t sentences_sent_ = 0;
  uint64_t sentences_lost_ = 0;
  NtpShm shm_;
  TimeServingCounts time_;
};

// Serving as RXCONSOLE_NMEA and RXCONSOLE_NTP_SHM ask (nothing when both are unset or
// empty); `error` names the variable and what is wrong.
struct ServingSetup {
  std::unique_ptr<Serving> serving;
  std::string error;
};
ServingSetup serving_from_environment();

inline constexpr std::string_view kServingOff =
    "Serving nothing: RXCONSOLE_NMEA and RXCONSOLE_NTP_SHM are not set.";

// The time sample of the position message the model holds, or false when it gives no
// time (no 2-D or 3-D fix, or a date and time that do not exist): its date and time
// less the receiver's GMT correction, against `system_ns`.
bool position_time_sample(const Model& model, int64_t system_ns, TimeSample& sample);

}  // namespace rx
