/*
 * Builds a block of NMEA text from the model in one pass. nmea_sentences first settles the UTC
 * time through position_utc and stops there if there is none, then derives quality, mode and DOPs
 * once so that the sentences agree with each other. Each sentence goes through one SentenceWriter,
 * framed by begin() and end(), which adds the checksum. The writer's failure flag sticks, so a
 * single check at the end decides whether the whole block is kept or dropped.
 */
#include "export/nmea_sentences.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <optional>

#include "conversions/utc_time.h"

namespace rx {

namespace {

constexpr double kKnotsPerMetrePerSecond = 3600.0 / 1852.0;
constexpr double kKmhPerMetrePerSecond = 3.6;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
constexpr int64_t kMinuteScale = 100000;  // 5 decimals of a minute of arc

// Appends formatted text to the block; a sentence that would not fit is cut off by
// the caller's check of `ok`.
class SentenceWriter {
 public:
  explicit SentenceWriter(NmeaSentences& out) : out_(out) {}

  __attribute__((format(printf, 2, 3))) void add(const char* format, ...) {
    if (!ok_) return;
    const size_t room = out_.text.size() - out_.length;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out_.text.data() + out_.length, room, format, args);
    va_end(args);
    // vsnprintf returns the length without the terminator, so n equal to room already means a lost
    // character. The length stays put, and every later add does nothing.
    if (n < 0 || static_cast<size_t>(n) >= room) {
      ok_ = false;
      return;
    }
    out_.length += static_cast<size_t>(n);
  }
  void begin() { start_ = out_.length; }
  // "*HH\r\n" after the body begun by begin().
  void end() {
    if (!ok_) return;
    const std::string_view body(out_.text.data() + start_, out_.length - start_);
    // The checksum is taken before add writes, while the body is still the last text in the
    // buffer.
    add("*%02X\r\n", nmea_checksum(body));
    if (ok_) ++out_.count;
  }
  bool ok() const { return ok_; }

 private:
  NmeaSentences& out_;
  size_t start_ = 0;
  bool ok_ = true;
};

// "ddmm.mmmmm,N" or "dddmm.mmmmm,E": degrees and minutes rounded to the last decimal in
// whole numbers, so that 59.999999 minutes carry into the degrees.
void add_angle(SentenceWriter& w, double radians, int degree_digits, char positive, char negative) {
  const double degrees = radians * kDegreesPerRadian;
  // For 59.999999 minutes this gives 6000000, which splits below into 1 degree and 00.00000
  // minutes; rounding the minutes alone would print 60.00000.
  const int64_t scaled = std::llround(std::fabs(degrees) * 60.0 * kMinuteScale);
  const int64_t whole_degrees = scaled / (60 * kMinuteScale);
  const int64_t minutes = scaled % (60 * kMinuteScale);
  w.add("%0*lld%02lld.%05lld,%c", degree_digits, static_cast<long long>(whole_degrees),
        static_cast<long long>(minutes / kMinuteScale),
        static_cast<long long>(minutes % kMinuteScale), degrees < 0 ? negative : positive);
}

struct Dops {
  double pdop = 0, hdop = 0, vdop = 0;  // 0: not known
};

Dops dops_of(const Model& model) {
  const ExtendedSolution& e = model.extended;
  // One positive value is enough to take all three from the extended solution; the sets are never
  // mixed, and a zero among them becomes an empty field.
  if (e.pdop > 0 || e.hdop > 0 || e.vdop > 0) return {e.pdop, e.hdop, e.vdop};
  Dops d;
  (model.position.dop_type != 0 ? d.hdop : d.pdop) = model.position.dop;
  return d;
}

void add_dop(SentenceWriter& w, double dop) {
  if (dop > 0 && dop < 100) {
    w.add(",%.1f", dop);
  } else {
    // The comma stays, so the fields after an unknown DOP keep their places.
    w.add(",");
  }
}

// The fix quality of GGA and the mode indicator of RMC and VTG.
int fix_quality(uint8_t status) {
  // The order matters: without a fix the other bits are ignored, and a propagated position counts
  // as 6 even when the differential bit is set.
  if ((status & (kStatus3D | kStatus2D)) == 0) return 0;
  if (status & kStatusPropagated) return 6;
  if (status & kStatusDifferential) return 2;
  return 1;
}

char mode_indicator(int quality) {
  switch (quality) {
    case 1:
      return 'A';
    case 2:
      return 'D';
    case 6:
      return 'E';
    default:
      return 'N';
  }
}

}  // namespace

std::optional<PositionUtc> position_utc(const Model& model) {
  const PositionStatus& p = model.position;
  const ReceiverSettings& s = model.settings;
  // The fraction is split off before the calendar conversion and comes back as nanoseconds, capped
  // below so that rounding cannot reach a full second.
  const double whole = std::floor(p.seconds);
  const std::optional<UtcTime> local =
      valid_utc_time(p.year, p.month, p.day, p.hour, p.minutes, whole);
  if (!local) return std::nullopt;
  int64_t seconds = std::llround(unix_seconds(*local));
  // The hours count with the sign they hold; gmt_sign applies to the minutes alone, and 0 means no
  // correction. Hours -3, sign -1, minutes 30 make -210 minutes, so 12600 seconds are added.
  if (s.gmt_sign != 0) seconds -= (int64_t{s.gmt_hours} * 60 + s.gmt_sign * s.gmt_minutes) * 60;
  // The wire's nanoseconds, recovered from the double they were kept in.
  const int64_t nanoseconds =
      std::min<int64_t>(999'999'999, std::llround((p.seconds - whole) * 1e9));
  return PositionUtc{seconds, static_cast<uint32_t>(nanoseconds)};
}

uint8_t nmea_checksum(std::string_view body) {
  uint8_t sum = 0;
  // Accepts a body with or without its "$", and stops at "*" so that a finished sentence gives the
  // same sum.
  for (size_t i = body.empty() || body[0] != '$' ? 0 : 1; i < body.size() && body[i] != '*'; ++i) {
    sum ^= static_cast<uint8_t>(body[i]);
  }
  return sum;
}

bool nmea_sentences(const Model& model, NmeaSentences& out) {
  out.length = 0;
  out.count = 0;
  const std::optional<PositionUtc> utc = position_utc(model);
  // Back to calendar fields, since the correction can change the date: 00:30 at +2 hours is 22:30
  // the day before.
  const std::optional<UtcTime> time = utc ? utc_time_at(utc->unix_seconds) : std::nullopt;
  if (!time) return false;
  // Cut, not rounded: 999999999 gives 99, so no carry into the seconds is needed.
  const unsigned centis = utc->nanoseconds / 10'000'000;
  const PositionStatus& p = model.position;
  const int quality = fix_quality(p.rcvr_status);
  const bool fix = quality != 0;
  const char mode = mode_indicator(quality);
  const Dops dops = dops_of(model);
  const double knots = p.velocity * kKnotsPerMetrePerSecond;
  uint8_t used[8]{};
  int used_count = 0;
  for (const ChannelStatus& c : p.channels) {
    if (c.svid != 0 && used_count < 8) used[used_count++] = c.svid;
  }

  SentenceWriter w(out);
  auto add_time = [&] {
    w.add("%02u%02u%02u.%02u", time->hour, time->minute, time->second, centis);
  };
  auto add_position = [&] {
    if (fix) {
      w.add(",");
      add_angle(w, p.latitude, 2, 'N', 'S');
      w.add(",");
      add_angle(w, p.longitude, 3, 'E', 'W');
    } else {
      // As many commas as the branch above writes, leaving both values and both letters empty.
      w.add(",,,,");
    }
  };

  w.begin();
  w.add("$GPGGA,");
  add_time();
  add_position();
  w.add(",%d,%02d", quality, fix ? p.no_tracked : 0);
  add_dop(w, dops.hdop);
  if (fix) {
    w.add(",%.1f,M,%.1f,M,,", p.height_msl, p.height - p.height_msl);
  } else {
    w.add(",,M,,M,,");
  }
  w.end();

  w.begin();
  w.add("$GPRMC,");
  add_time();
  w.add(",%c", fix ? 'A' : 'V');
  add_position();
  if (fix) {
    w.add(",%.2f,%.1f", knots, p.heading);
  } else {
    w.add(",,");
  }
  w.add(",%02u%02u%02u", time->day, time->month, time->year % 100);
  const double magvar = model.extended.magvar;
  // A variation of exactly 0 is treated as not known and left empty.
  if (magvar != 0 && std::fabs(magvar) <= 180) {
    w.add(",%.1f,%c", std::fabs(magvar), magvar < 0 ? 'W' : 'E');
  } else {
    w.add(",,");
  }
  w.add(",%c", mode);
  w.end();

  w.begin();
  w.add("$GPGSA,A,%d", (p.rcvr_status & kStatus3D) ? 3 : (p.rcvr_status & kStatus2D) ? 2 : 1);
  // Twelve fields are always written, so the DOPs keep their places; used_count keeps the index
  // inside the eight entries of used.
  for (int i = 0; i < 12; ++i) {
    if (fix && i < used_count) {
      w.add(",%02u", used[i]);
    } else {
      w.add(",");
    }
  }
  add_dop(w, dops.pdop);
  add_dop(w, dops.hdop);
  add_dop(w, dops.vdop);
  w.end();

  // The satellites in view: those of the visible list above the horizon.
  const SatelliteVisibility& v = model.visibility;
  const VisibleSatellite* in_view[12]{};
  int view_count = 0;
  for (size_t i = 0; i < v.count && i < v.satellites.size(); ++i) {
    const VisibleSatellite& s = v.satellites[i];
    if (s.svid != 0 && s.elevation >= 0 && s.elevation <= 90 && s.azimuth < 360) {
      in_view[view_count++] = &s;
    }
  }
  // Rounded up to four satellites a sentence: 5 make 2 sentences, the second with one satellite.
  // With none in view, one sentence still goes out, reporting 00.
  const int gsv_total = view_count == 0 ? 1 : (view_count + 3) / 4;
  for (int m = 0; m < gsv_total; ++m) {
    w.begin();
    w.add("$GPGSV,%d,%d,%02d", gsv_total, m + 1, view_count);
    for (int k = m * 4; k < view_count && k < m * 4 + 4; ++k) {
      w.add(",%02u,%02d,%03u,", in_view[k]->svid, in_view[k]->elevation, in_view[k]->azimuth);
    }
    w.end();
  }

  w.begin();
  w.add("$GPVTG,");
  if (fix) {
    w.add("%.1f,T,,M,%.2f,N,%.2f,K", p.heading, knots, p.velocity * kKmhPerMetrePerSecond);
  } else {
    w.add(",T,,M,,N,,K");
  }
  w.add(",%c", mode);
  w.end();

  w.begin();
  w.add("$GPZDA,");
  add_time();
  w.add(",%02u,%02u,%04u,00,00", time->day, time->month, time->year);
  w.end();

  if (!w.ok()) {
    out.length = 0;
    out.count = 0;
    return false;
  }
  return true;
}

}  // namespace rx
