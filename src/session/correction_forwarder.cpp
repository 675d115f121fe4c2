/*
 * Carries corrections from a caster's stream to the receiver and hands the receiver's position
 * back to the client. receive() drains the client into feed_ and leaves the newest set in
 * pending_; forward() takes it from there, checks its age and sends it as frames. A null client_
 * means off, and both then return at once. The Unix time the caller passes in paces both
 * directions and, turned into GPS seconds of the week, gives the age of a set.
 */
#include "session/correction_forwarder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "decode/decode.h"
#include "link/message_table.h"
#include "platform/serial_notices.h"
#include "platform/text_wrap.h"
#include "session/session.h"

namespace rx {
namespace {

constexpr double kGpsEpochUnixS = 315964800.0;
constexpr double kGpsMinusUtcS = 18.0;  // leap seconds since 1980
constexpr double kSendIntervalS = 1.0;
constexpr double kSentenceIntervalS = 1.0;  // the client sends the newest at its own interval
constexpr size_t kReadChunk = 4096;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The password is blanked where it stands before the variable goes: removing the
// variable alone leaves it in the process's first environment block.
std::string take_password() {
  // The copy comes first: getenv points at the environment's own text, which the memset then
  // zeroes.
  std::string password = environment(kNtripPasswordVariable);
  if (char* text = std::getenv(kNtripPasswordVariable)) std::memset(text, 0, std::strlen(text));
  unsetenv(kNtripPasswordVariable);
  return password;
}

// Appends degrees and minutes run together, then the hemisphere: 48.5 degrees with two digits
// gives "4830.0000,N". The sign comes from the radians, not the whole degrees, so -0.5 with three
// digits still gives "00030.0000,W".
void append_angle(std::string& out, double radians, int degree_digits, char positive,
                  char negative) {
  double degrees = std::fabs(radians) * 180.0 / 3.14159265358979323846;
  int whole = static_cast<int>(degrees);
  double minutes = (degrees - whole) * 60.0;
  if (minutes >= 59.99995) {  // would print as 60.0000
    ++whole;
    minutes = 0;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%0*d%07.4f,%c", degree_digits, whole, minutes,
                radians < 0 ? negative : positive);
  out += text;
}

}  // namespace

// The leap seconds are added before the week is cut off, so a Unix time exactly at the epoch gives
// 18, not 0.
double gps_time_of_week(double unix_s) {
  return std::fmod(unix_s - kGpsEpochUnixS + kGpsMinusUtcS, 604800.0);
}

std::string gga_sentence(const PositionStatus& p, double unix_s) {
  const bool fix = (p.rcvr_status & (kStatus3D | kStatus2D)) != 0;
  // Zero in both coordinates counts as no position even when a fix bit is set.
  if (!fix || (p.latitude == 0 && p.longitude == 0)) return {};
  const auto day_s = std::fmod(unix_s, 86400.0);
  const int hour = static_cast<int>(day_s / 3600);
  const int minute = static_cast<int>(std::fmod(day_s, 3600.0) / 60);
  const double second = std::fmod(day_s, 60.0);
  char text[96];
  // Hundredths are cut, not rounded: 59.999 s would otherwise print as 60.00.
  std::snprintf(text, sizeof text, "GPGGA,%02d%02d%05.2f,", hour, minute,
                std::floor(second * 100) / 100);
  std::string body = text;
  append_angle(body, p.latitude, 2, 'N', 'S');
  body += ',';
  append_angle(body, p.longitude, 3, 'E', 'W');
  int used = 0;
  for (const ChannelStatus& c : p.channels)
    used += (c.svid != 0 && (c.ch_stat & 0x10) != 0) ? 1 : 0;
  std::snprintf(text, sizeof text, ",%d,%02d,%.1f,%.1f,M,%.1f,M,,",
                (p.rcvr_status & kStatusDifferential) ? 2 : 1, used, p.dop, p.height_msl,
                p.height - p.height_msl);
  body += text;
  // The checksum covers what stands between "$" and "*", so "$" is added only afterwards.
  uint8_t sum = 0;
  for (char c : body) sum ^= static_cast<uint8_t>(c);
  std::snprintf(text, sizeof text, "*%02X\r\n", sum);
  return "$" + body + text;
}

CorrectionForwarder::CorrectionForwarder(NtripSettings settings) : settings_(std::move(settings)) {
  set_enabled(true);
}

CorrectionForwarder::CorrectionForwarder(NtripSettings settings,
                                         std::unique_ptr<NtripClient> client)
    : settings_(std::move(settings)), client_(std::move(client)) {}

// Turning on twice keeps the running client. Turning off leaves pending_ and the counters, so a
// set left waiting meets the age check in forward() after the next start.
void CorrectionForwarder::set_enabled(bool on) {
  if (on && !client_) client_ = make_ntrip_client(settings_);
  if (!on) client_.reset();
}

void CorrectionForwarder::receive(const Model& model, double unix_s) {
  if (!client_) return;
  if (unix_s - last_sentence_unix_ >= kSentenceIntervalS) {
    client_->set_position_sentence(gga_sentence(model.position, unix_s));
    last_sentence_unix_ = unix_s;
  }
  std::array<uint8_t, kReadChunk> bytes{};
  bool refreshed = false;
  for (size_t n; (n = client_->read(bytes)) > 0;) {
    // Done once per call, and only when bytes came: the model does not change inside this loop.
    if (!refreshed) {
      // The receiver's own ephemerides, for streams that send none.
      for (uint8_t svid = 1; svid <= kGpsSatellites; ++svid) {
        // A failed conversion empties the entry, so an earlier ephemeris is not used in its place.
        if (!ephemeris_from_subframes(svid, model.ephemeris.ephemeris[svid], own_[svid]))
          own_[svid] = GpsEphemeris{};
      }
      refreshed = true;
    }
    feed_.receive(std::span<const uint8_t>(bytes.data(), n), gps_time_of_week(unix_s), own_);
    CorrectionSet set;
    // One slot, no queue: a newer set replaces one not yet sent.
    if (feed_.take_new(set)) pending_ = set;
  }
}

int CorrectionForwarder::forward(Session& session, int channel_count, double unix_s) {
  if (!client_ || !pending_ || unix_s - last_sent_unix_ < kSendIntervalS) return 0;
  SerialPort& port = session.port();
  if (!port.not_open_notice().empty() || port.connecting()) return 0;
  const CorrectionSet set = *pending_;
  // Up to here an early return keeps the set for a later call. From here it is used up, whether it
  // is too old (31 s against the limit of 30), covers no satellite or fails to send.
  pending_.reset();
  if (std::fabs(week_difference(gps_time_of_week(unix_s), set.tow_s)) > kCorrectionAgeLimitS)
    return 0;
  const int frames = channel_count == 8 ? 2 : 1;
  ReceiverCorrectionFrames out =
      build_receiver_frames(set, session.model().visibility, session.model().position, frames);
  if (out.satellites == 0) return 0;
  int sent = 0;
  for (int f = 0; f < out.count; ++f) {
    std::copy(out.frames[f].begin(), out.frames[f].end(), session.link().transmit_buffer.begin());
    // A failure on the second frame still leaves sent at 1, and the set then counts as sent and
    // starts the interval.
    if (!session.send_frame(kCorrectionFrameLength, [] {})) break;
    ++sent;
    // The corrections page shows what was sent, as the receiver's own answer would.
    decode_message(msg::Ce, out.frames[f], session.model(), session.edition().decode);
  }
  if (sent == 0) return 0;
  frames_sent_ += static_cast<uint64_t>(sent);
  ++sets_sent_;
  last_sent_unix_ = unix_s;
  last_sent_tow_ = set.tow_s;
  last_frames_ = out;
  return sent;
}

std::string CorrectionForwarder::report(double unix_s) const {
  const std::string where = ntrip_endpoint(settings_.address);
  if (!client_) return "NTRIP off (" + where + "); ntrip on starts it again.";
  const NtripStatus status = client_->status();
  const RtcmSummary& s = feed_.summary();
  std::string line;
  if (status.connected) {
    line = where + ": " + std::to_string(status.bytes) + " bytes";
  } else {
    line = status.state;
    if (status.retry_seconds > 0)
      line += "; retry in " + std::to_string(status.retry_seconds) + " s";
  }
  if (s.frames > 0 || s.bad_frames > 0) {
    line += s.format == RtcmFormat::rtcm2   ? ", RTCM 2"
            : s.format == RtcmFormat::rtcm3 ? ", RTCM 3"
                                            : "";
    for (int i = 0; i < s.message_types; ++i)
      line += " " + std::to_string(s.messages[i].type) + "x" + std::to_string(s.messages[i].count);
    if (s.bad_frames > 0) line += ", " + std::to_string(s.bad_frames) + " bad";
  }
  // Shown even while disconnected, so the age of the last set sent is seen growing.
  if (sets_sent_ > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "; sent %llu (%d sats, %.0f s old)",
                  static_cast<unsigned long long>(sets_sent_), last_frames_.satellites,
                  std::fabs(week_difference(gps_time_of_week(unix_s), last_sent_tow_)));
    line += text;
  } else if (status.connected) {
    line += feed_.summary().station.valid || s.format == RtcmFormat::rtcm2
                ? "; no corrections yet"
                : "; no station position yet";
  }
  return line;
}

NtripSetup ntrip_from_environment(std::string user_agent) {
  const std::string url = environment(kNtripVariable);
  // Taken before the address is looked at, so the password leaves the environment even when no
  // caster is set or the address is malformed.
  std::string password = take_password();
  NtripSetup setup;
  if (url.empty()) return setup;
  setup.requested = true;
  std::string error;
  const auto address = parse_ntrip_address(url, error);
  if (!address) {
    setup.error = error;
    return setup;
  }
  NtripSettings settings;
  settings.address = *address;
  settings.user = environment(kNtripUserVariable);
  settings.password = std::move(password);
  settings.user_agent = std::move(user_agent);
  setup.forwarder = std::make_unique<CorrectionForwarder>(std::move(settings));
  return setup;
}

}  // namespace rx
