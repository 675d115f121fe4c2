#pragma once
// Differential corrections from an NTRIP caster into the receiver: the caster's stream
// (the platform's NtripClient) goes through the correction decoders, and the newest
// corrections go to the receiver as its own correction messages, at most once a second
// and only while the port is open. The receiver's position goes back to the caster as
// a GGA sentence. The `ntrip` line tells how it goes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corrections/correction_feed.h"
#include "corrections/receiver_frames.h"
#include "model/model.h"
#include "platform/ntrip_client.h"

namespace rx {

class Session;

inline constexpr const char* kNtripVariable = "RXCONSOLE_NTRIP";
inline constexpr const char* kNtripUserVariable = "RXCONSOLE_NTRIP_USER";
inline constexpr const char* kNtripPasswordVariable = "RXCONSOLE_NTRIP_PASSWORD";
// Corrections older than this are not sent again.
inline constexpr double kCorrectionAgeLimitS = 30.0;

// GPS seconds of the week at a Unix time.
double gps_time_of_week(double unix_s);

// The receiver's position as a GGA sentence at a UTC time (with CR LF); empty while the
// receiver has no fix.
std::string gga_sentence(const PositionStatus& position, double unix_s);

class CorrectionForwarder {
 public:
  explicit CorrectionForwarder(NtripSettings settings);
  // With a client of the caller's (`ntrip on` after `ntrip off` makes the real one).
  CorrectionForwarder(NtripSettings settings, std::unique_ptr<NtripClient> client);

  // The client's wake descriptor, -1 while off.
  int wake_fd() const { return client_ ? client_->wake_fd() : -1; }
  // Takes the stream bytes that wait into the decoders.
  void receive(const Model& model, double unix_s);
  // Sends the newest corrections when there are new ones, a second after the last were
  // sent, while the port is open and not making its connection; returns the frames sent.
  int forward(Session& session, int channel_count, double unix_s);

  // `ntrip off` ends the connection, `ntrip on` makes it again.
  void set_enabled(bool on);
  bool enabled() const { return client_ != nullptr; }

  // The `ntrip` line: caster and mountpoint, bytes, messages by type, corrections sent,
  // their age and satellites, or why the stream does not flow.
  std::string report(double unix_s) const;
  // The caster's source table (its last), and its count of tables received.
  std::vector<NtripSource> sources() const {
    return client_ ? client_->sources() : std::vector<NtripSource>{};
  }
  uint64_t source_table_version() const {
    return client_ ? client_->status().source_table_version : 0;
  }
  const NtripSettings& settings() const { return settings_; }
  const RtcmSummary& summary() const { return feed_.summary(); }
  // What was sent last.
  const ReceiverCorrectionFrames& last_sent() const { return last_frames_; }
  uint64_t frames_sent() const { return frames_sent_; }

 private:
  NtripSettings settings_;
  std::unique_ptr<NtripClient> client_;
  CorrectionFeed feed_;
  std::array<GpsEphemeris, kGpsSatellites + 1> own_{};
  std::optional<CorrectionSet> pending_;
  double last_sent_unix_ = -1e9;
  double last_sent_tow_ = 0;
  double last_sentence_unix_ = -1e9;
  ReceiverCorrectionFrames last_frames_;
  uint64_t frames_sent_ = 0;
  uint64_t sets_sent_ = 0;
};

// What RXCONSOLE_NTRIP asked for: nothing, a forwarder, or a malformed address.
struct NtripSetup {
  bool requested = false;
  std::unique_ptr<CorrectionForwarder> forwarder;
  std::string error;
};

// From RXCONSOLE_NTRIP, with the login of RXCONSOLE_NTRIP_USER and _PASSWORD; the
// password is then taken out of the environment, so that the shell of `dos` and anything
// it starts do not see it.
NtripSetup ntrip_from_environment(std::string user_agent);

// The `ntrip` line while no caster is set.
inline constexpr std::string_view kNtripOff = "NTRIP is off: RXCONSOLE_NTRIP is not set.";

}  // namespace rx
