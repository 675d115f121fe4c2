/*
 * Writes the epoch as a GGA text sentence and watches incoming bytes for the sentence that ends
 * text mode. The matcher's state belongs to the caller, so a sentence may arrive split over
 * several reads.
 */
#include "sim/nmea.h"

#include <cmath>
#include <cstdio>

namespace rx::sim {
namespace {

struct Angle {
  int degrees;
  double minutes;
  char hemisphere;
};

Angle to_angle(double radians, char positive, char negative) {
  // The sign goes into the hemisphere letter alone, so degrees and minutes are taken from the
  // absolute value.
  double deg = std::fabs(radians) / kDegree;
  int whole = static_cast<int>(deg);
  double minutes = (deg - whole) * 60.0;
  // Carries into the degrees: 47.9999995 has 59.99997 minutes and becomes 48 degrees 0.0000.
  if (minutes >= 59.99995) {  // would print as 60.0000
    minutes = 0.0;
    ++whole;
  }
  return {whole, minutes, radians < 0 ? negative : positive};
}

}  // namespace

uint8_t nmea_checksum(std::string_view body) {
  uint8_t sum = 0;
  for (char c : body) sum ^= static_cast<uint8_t>(c);
  return sum;
}

size_t build_gga(const Epoch& e, std::span<char> out) {
  const CivilTime utc = civil_from_unix(e.unix_utc_s);
  const Angle lat = to_angle(e.track.position.latitude_rad, 'N', 'S');
  const Angle lon = to_angle(e.track.position.longitude_rad, 'E', 'W');
  // Either fix bit gives quality 1.
  const int quality = e.rcvr_status & (kStatus3dFix | kStatus2dFix) ? 1 : 0;
  char body[120];
  const int n = std::snprintf(
      body, sizeof body,
      "GPGGA,%02d%02d%02d.%02u,%02d%07.4f,%c,%03d%07.4f,%c,%d,%02d,%.1f,%.1f,M,%.1f,M,,", utc.hour,
      utc.minute, utc.second, utc.nanoseconds / 10000000u, lat.degrees, lat.minutes, lat.hemisphere,
      lon.degrees, lon.minutes, lon.hemisphere, quality, e.used, e.dops.valid ? e.dops.hdop : 99.9,
      e.track.height_msl_m, kGeoidSeparationM);
  // snprintf returns the length it wanted to write, so a value of at least the buffer size means
  // the text was cut.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof body) return 0;
  const uint8_t sum = nmea_checksum(std::string_view(body, static_cast<size_t>(n)));
  const int total = std::snprintf(out.data(), out.size(), "$%s*%02X\r\n", body, sum);
  if (total <= 0 || static_cast<size_t>(total) >= out.size()) return 0;
  return static_cast<size_t>(total);
}

bool match_switch_sentence(SentenceMatcher& m, uint8_t byte) {
  const auto expected = [&](size_t i) { return static_cast<uint8_t>(kSwitchSentence[i]); };
  // The index stays in range because a full match resets the count to 0 before returning.
  if (byte == expected(m.matched)) {
    ++m.matched;
  } else {
    // The sentence has no repeated prefix but "$": restart on it.
    m.matched = byte == expected(0) ? 1 : 0;
  }
  if (m.matched == kSwitchSentence.size()) {
    m.matched = 0;
    return true;
  }
  return false;
}

}  // namespace rx::sim
