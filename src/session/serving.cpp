/*
 * Passes each decoded position on to NMEA clients and to the shared-memory clock, two outputs that
 * are switched on separately and do not depend on each other. serving_from_environment() builds
 * the Serving; after that serve() does the work message by message, and report() turns the
 * counters it keeps into text. Messages that carry no position only give the NMEA server its turn.
 */
#include "session/serving.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "link/message_table.h"

namespace rx {

namespace {

bool is_position(int16_t index) {
  return index == msg::Ba || index == msg::Ea;
}

LeapWarning leap_of(const Model& model) {
  switch (model.leap_second.leap_code) {
    case 1:
      return LeapWarning::insert;
    case 2:
      return LeapWarning::remove;
    default:
      return LeapWarning::none;
  }
}

}  // namespace

bool position_time_sample(const Model& model, int64_t system_ns, TimeSample& sample) {
  // Either fix bit is enough; without one no time is given, whatever date the model holds.
  if ((model.position.rcvr_status & (kStatus3D | kStatus2D)) == 0) return false;
  const std::optional<PositionUtc> utc = position_utc(model);
  if (!utc) return false;
  // Whole nanoseconds, so nothing is rounded: 1,700,000,000 s and 250,000,000 ns give
  // 1,700,000,000,250,000,000.
  sample.reference_ns = utc->unix_seconds * 1'000'000'000 + utc->nanoseconds;
  sample.system_ns = system_ns;
  sample.leap = leap_of(model);
  return true;
}

std::string Serving::serve_nmea(std::string_view url) {
  std::string host, service, error;
  if (!parse_listen_address(url, host, service, error)) return error;
  error = nmea_.listen(host, service);
  if (!error.empty()) return error;
  // An IPv6 host holds colons and is bracketed to keep the port apart, as in [::1]:5000. The port
  // is the one the server reports, not the text of the URL.
  nmea_address_ = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                  std::to_string(nmea_.port());
  return {};
}

std::string Serving::serve_time(int unit) {
  return shm_.open(unit);
}

void Serving::serve(int16_t index, const Model& model, int64_t first_byte_ns) {
  if (!is_position(index)) {
    if (nmea_.listening()) nmea_.service();
    return;
  }
  if (nmea_.listening()) {
    if (nmea_sentences(model, sentences_)) {
      // A copy, because broadcast() moves the counters. Their rise is multiplied by the sentences
      // in the batch: sent up by 3 with 4 sentences adds 12.
      const BroadcastCounts before = nmea_.counts();
      nmea_.broadcast(sentences_.view());
      sentences_sent_ += (nmea_.counts().sent - before.sent) * sentences_.count;
      sentences_lost_ += (nmea_.counts().dropped - before.dropped) * sentences_.count;
    } else {
      nmea_.service();
    }
  }
  if (shm_.is_open() && first_byte_ns != 0) {
    TimeSample sample;
    if (position_time_sample(model, first_byte_ns, sample)) {
      shm_.write(sample);
      ++time_.samples;
      // Subtracted as integers first, as a double cannot hold present-day nanosecond counts
      // exactly. Positive when the receiver is ahead.
      time_.last_offset_s = static_cast<double>(sample.reference_ns - sample.system_ns) / 1e9;
    } else {
      shm_.invalidate();
      ++time_.without_fix;
    }
  }
}

std::string Serving::report() const {
  std::string text;
  // snprintf cuts a longer text, such as one with a very long host, at 159 characters.
  char part[160];
  if (nmea_.listening()) {
    std::snprintf(part, sizeof part, "NMEA on %s: %zu client%s, %llu sentences sent, %llu lost",
                  nmea_address_.c_str(), nmea_.client_count(), nmea_.client_count() == 1 ? "" : "s",
                  static_cast<unsigned long long>(sentences_sent_),
                  static_cast<unsigned long long>(sentences_lost_));
    text += part;
  }
  if (shm_.is_open()) {
    if (!text.empty()) text += "; ";
    if (time_.samples == 0) {
      std::snprintf(part, sizeof part, "time in SHM %d: no sample yet%s", shm_.unit(),
                    time_.without_fix > 0 ? " (no fix)" : "");
    } else {
      std::snprintf(part, sizeof part, "time in SHM %d: %llu samples, last offset %+.3f s",
                    shm_.unit(), static_cast<unsigned long long>(time_.samples),
                    time_.last_offset_s);
    }
    text += part;
  }
  return text.empty() ? std::string(kServingOff) : text;
}

ServingSetup serving_from_environment() {
  ServingSetup setup;
  const char* nmea = std::getenv(kNmeaVariable);
  const char* shm = std::getenv(kNtpShmVariable);
  const bool want_nmea = nmea != nullptr && *nmea != '\0';
  const bool want_time = shm != nullptr && *shm != '\0';
  if (!want_nmea && !want_time) return setup;
  auto serving = std::make_unique<Serving>();
  if (want_nmea) {
    const std::string error = serving->serve_nmea(nmea);
    if (!error.empty()) {
      setup.error = std::string(kNmeaVariable) + ": " + error;
      return setup;
    }
  }
  if (want_time) {
    const std::string_view text = shm;
    int unit = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), unit);
    // The whole text must be a number: `2x` stops before the end, `-1` parses but is negative, and
    // a value too big for int sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || unit < 0) {
      setup.error = std::string(kNtpShmVariable) + ": '" + std::string(text) +
                    "' is not a unit number (0, 1, 2, ...)";
      return setup;
    }
    const std::string error = serving->serve_time(unit);
    if (!error.empty()) {
      setup.error = std::string(kNtpShmVariable) + ": " + error;
      return setup;
    }
  }
  // Handed over only when everything asked for has started; on an earlier return the local pointer
  // destroys the Serving, with any NMEA listener it had opened.
  setup.serving = std::move(serving);
  return setup;
}

}  // namespace rx
