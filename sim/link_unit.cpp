/*
 * Keeps the link unit's per-port, control-output and mailbox state and builds its answers and
 * position reports. A request is first stored by apply_link_request, which ignores queries and
 * values out of range; build_link_answer then reports the state as it stands, so setting and query
 * share one answer path. Simple settings are read from SettingsInForce by message identifier. The
 * position reports other than Rw, and the event report, get their coordinates from
 * unit_coordinates, which switches on the Rk setting.
 */
#include "sim/link_unit.h"

#include <algorithm>
#include <cmath>

#include "conversions/byte_reader.h"
#include "conversions/conversions.h"
#include "link/frame.h"
#include "sim/message_fields.h"
#include "sim/messages.h"

namespace rx::sim {
namespace {

constexpr double kFeetPerMetre = 1.0 / 0.3048;
constexpr uint8_t kAllPorts = 0xFF;  // the port byte of a query

// Coordinate systems of the Rk setting.
enum CoordinateSystem : uint8_t {
  geodetic = 0,
  local_metres = 1,
  local_feet = 2,
  utm = 3,
  state_plane_27 = 4,
  ecef = 5,
  state_plane_83 = 6,
};

// The identifier must be a row of the request table: the result of find_request is used as an
// index without a check for -1.
uint8_t setting_byte(const SettingsInForce& s, const char* id, int offset = 0) {
  return s.payload[find_request(id)][offset];
}

// Easting and northing in metres of a transverse Mercator projection (WGS-84).
struct Grid {
  double easting_m;
  double northing_m;
};
// Evaluates the usual truncated series: m is the meridian arc from the equator to the latitude, aa
// the longitude difference times the cosine of the latitude. Terms beyond the sixth power of aa
// are left out, so the error grows with distance from the central meridian.
Grid transverse_mercator(const Geodetic& p, double central_meridian_rad, double scale,
                         double false_easting_m, double false_northing_m) {
  const double a = kWgs84SemiMajorM;
  const double f = 1.0 / kWgs84InverseFlattening;
  const double e2 = f * (2 - f);
  const double ep2 = e2 / (1 - e2);
  const double phi = p.latitude_rad;
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  const double n = a / std::sqrt(1 - e2 * s * s);
  const double t = std::tan(phi) * std::tan(phi);
  const double cc = ep2 * c * c;
  const double aa = (p.longitude_rad - central_meridian_rad) * c;
  const double e4 = e2 * e2;
  const double e6 = e4 * e2;
  const double m = a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
                        (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
                        (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) -
                        (35 * e6 / 3072) * std::sin(6 * phi));
  const double x = scale * n *
                   (aa + (1 - t + cc) * std::pow(aa, 3) / 6 +
                    (5 - 18 * t + t * t + 72 * cc - 58 * ep2) * std::pow(aa, 5) / 120);
  const double y =
      scale * (m + n * std::tan(phi) *
                       (aa * aa / 2 + (5 - t + 9 * cc + 4 * cc * cc) * std::pow(aa, 4) / 24 +
                        (61 - 58 * t + t * t + 600 * cc - 330 * ep2) * std::pow(aa, 6) / 720));
  return {false_easting_m + x, false_northing_m + y};
}

// Rounds to the nearest hundredth and saturates, so 12.34 gives 1234 and anything beyond
// 21474836.47 units stays at the limit. The clamp comes before the narrowing cast, which could
// otherwise wrap to the opposite sign.
int32_t hundredths(double value) {
  return static_cast<int32_t>(std::clamp(std::llround(value * 100.0), -2147483647LL, 2147483647LL));
}

Geodetic reference_point(const SettingsInForce& s) {
  ByteReader r(stored_payload(s, find_request("Rl")));
  Geodetic ref;
  // The cast to a signed type restores negative angles, south and west, from the unsigned read.
  // The three reads must stay in the order of the payload: latitude, longitude, height in
  // centimetres.
  ref.latitude_rad = mas_to_radians(static_cast<int32_t>(r.u32()));
  ref.longitude_rad = mas_to_radians(static_cast<int32_t>(r.u32()));
  ref.height_m = static_cast<int32_t>(r.u32()) / 100.0;
  return ref;
}

// Bit 7 differential, bits 5..4 the age class (0: up to 10 s), bits 3..0 the DOP class.
uint8_t position_quality(const SettingsInForce& s, const Epoch& e) {
  const bool differential = setting_byte(s, "Rb") != 0;
  const double pdop = e.dops.valid ? e.dops.pdop : 0.0;
  // Classes are two units of PDOP wide and start at 1, leaving 0 for no valid geometry: 1.9 gives
  // 1, 2.4 gives 2, and from 28 upwards the class stays at 15.
  const int dop_class = pdop <= 0.0 ? 0 : std::min(15, static_cast<int>(pdop / 2.0) + 1);
  return static_cast<uint8_t>((differential ? 0x80 : 0x00) | dop_class);
}

// Event input setting in the low bits, event output mode above them.
uint8_t control_event(const SettingsInForce& s) {
  // With Rm at 1 and Ro at 2 the byte is 0x21. The cast drops whatever the shift moves above bit
  // 7, so only the low four bits of either setting are reported.
  return static_cast<uint8_t>((setting_byte(s, "Rm") & 0x0F) | (setting_byte(s, "Ro") << 4));
}

void put_coordinates(FrameWriter& w, const UnitCoordinates& c) {
  w.put_be(static_cast<uint32_t>(c.c1), 4);
  w.put_be(static_cast<uint32_t>(c.c2), 4);
  w.put_be(static_cast<uint32_t>(c.c3), 4);
}

void put_short_report(FrameWriter& w, const SettingsInForce& s, const Epoch& e) {
  const UnitCoordinates c = unit_coordinates(s, e.track.position);
  put_coordinates(w, c);
  w.put_byte(c.zone);
  w.put_byte(e.rcvr_status);
  w.put_byte(position_quality(s, e));
}

void put_extended_report(FrameWriter& w, const SettingsInForce& s, const Epoch& e) {
  const UnitCoordinates c = unit_coordinates(s, e.track.position);
  put_coordinates(w, c);
  w.put_byte(c.zone);
  w.put_be(static_cast<uint16_t>(std::lround(e.track.speed_mps * 100.0)), 2);          // cm/s
  // The remainder is taken after rounding, since 359.96 degrees rounds to 3600 tenths and has to
  // be sent as 0.
  w.put_be(static_cast<uint16_t>(std::lround(e.track.heading_deg * 10.0) % 3600), 2);  // 0.1 deg
  for (int ch = 0; ch < 6; ++ch) w.put_byte(e.channels[ch].svid);
  w.put_byte(e.rcvr_status);
  w.put_byte(position_quality(s, e));
  w.put_byte(control_event(s));
}

// Writes the fields of all four ports in order A to D, whichever port the request named. `id` is
// the second letter of the message and picks the fields; another letter adds nothing.
void put_port_answer(FrameWriter& w, const LinkUnitState& unit, char id) {
  for (const LinkPort& p : unit.ports) {
    switch (id) {
      case 'd':
        w.put_byte(p.diff_format);
        w.put_be(p.dip_id, 2);
        break;
      case 'h':
        w.put_byte(p.config);
        break;
      case 'q':
        // The answer carries format before rate, while the request carries rate before format; the
        // same holds for 's' and 't'.
        w.put_byte(p.output_format);
        w.put_byte(p.output_rate);
        break;
      case 's':
        w.put_byte(p.diff_format);
        w.put_byte(p.sdop_rate);
        break;
      case 't':
        w.put_byte(p.srop_format);
        w.put_byte(p.srop_rate);
        break;
      case 'u':
        w.put_byte(p.seop);
        break;
      case 'v':
        w.put_byte(p.saop);
        break;
      default:
        break;
    }
  }
}

}  // namespace

LinkUnitState default_link_unit() {
  LinkUnitState unit;
  unit.ports[0].output_format = 1;  // short position reports to the console's port
  unit.ports[1].diff_format = 1;    // RTCM-104 in
  unit.ports[1].dip_id = 2;
  unit.ports[2].output_format = 6;  // NMEA
  unit.ports[2].output_rate = 1;
  unit.ports[3].config = 0x38;  // 4800 baud
  // The first byte of a stored control-output payload is its own number, so an answer names the
  // right output even before anything has been set.
  for (int i = 0; i < kControlOutputs; ++i) unit.control_outputs[i][0] = static_cast<uint8_t>(i);
  constexpr char kGreeting[] = "STATION 2: CORRECTIONS ON PORT B";
  std::fill(unit.mailbox.begin(), unit.mailbox.end(), ' ');
  // The text has 32 characters, and the fill above leaves blanks in the other 8. The terminating
  // zero is not copied. The copy has no bound of its own, so a longer greeting must still fit in
  // kMailLength.
  std::copy(kGreeting, kGreeting + sizeof kGreeting - 1, unit.mailbox.begin());
  return unit;
}

UnitCoordinates unit_coordinates(const SettingsInForce& s, const Geodetic& position) {
  const uint8_t system = setting_byte(s, "Rk");
  const bool ellipsoid = setting_byte(s, "RC") == 1;
  // Heights are held above the ellipsoid; unless RC is 1, the geoid separation is taken off to
  // give a height above the geoid.
  const double height_m = ellipsoid ? position.height_m : position.height_m - kGeoidSeparationM;
  const Geodetic ref = reference_point(s);
  UnitCoordinates c;
  switch (system) {
    case geodetic:
      c.c1 = radians_to_mas(position.latitude_rad);
      c.c2 = radians_to_mas(position.longitude_rad);
      c.c3 = hundredths(height_m);
      break;
    case local_metres:
    case local_feet: {
      const double k = system == local_feet ? kFeetPerMetre : 1.0;
      // Flat-earth offsets: each angle difference times the radius of curvature at the reference
      // latitude, the east one shrunk by the cosine of the latitude. This holds close to the
      // reference point only. The RC height choice is not applied here.
      const double north =
          (position.latitude_rad - ref.latitude_rad) * meridian_radius_m(ref.latitude_rad);
      const double east = (position.longitude_rad - ref.longitude_rad) *
                          prime_vertical_radius_m(ref.latitude_rad) * std::cos(ref.latitude_rad);
      c.c1 = hundredths(north * k);
      c.c2 = hundredths(east * k);
      c.c3 = hundredths((position.height_m - ref.height_m) * k);  // above the reference
      break;
    }
    case utm: {
      uint8_t zone = setting_byte(s, "RD");
      // A zone setting outside 1 to 60 means that the zone follows from the longitude: -122
      // degrees gives 58 / 6 = 9.67, hence zone 10, whose central meridian is 10 * 6 - 183 = -123
      // degrees.
      if (zone < 1 || zone > 60) {
        zone =
            static_cast<uint8_t>(std::floor((position.longitude_rad / kDegree + 180.0) / 6.0) + 1);
      }
      const double meridian = (zone * 6.0 - 183.0) * kDegree;
      // The false northing of 10000 km keeps northings south of the equator positive. In the grid
      // systems c1 is the northing and c2 the easting, matching the latitude-first order of the
      // geodetic case.
      const Grid g = transverse_mercator(position, meridian, 0.9996, 500000.0,
                                         position.latitude_rad < 0 ? 10000000.0 : 0.0);
      c.c1 = hundredths(g.northing_m);
      c.c2 = hundredths(g.easting_m);
      c.c3 = hundredths(height_m);
      c.zone = zone;
      break;
    }
    case state_plane_27:
    case state_plane_83: {
      // A transverse Mercator grid on the meridian of the reference point, with the
      // usual false easting: feet for the 1927 datum, metres for 1983.
      const double k = system == state_plane_27 ? kFeetPerMetre : 1.0;
      const Grid g = transverse_mercator(position, ref.longitude_rad, 0.9999, 500000.0, 0.0);
      c.c1 = hundredths(g.northing_m * k);
      c.c2 = hundredths(g.easting_m * k);
      c.c3 = hundredths(height_m * k);
      // The RE setting is only reported as the zone; the projection itself does not depend on it.
      c.zone = setting_byte(s, "RE");
      break;
    }
    case ecef:
    // A system value without a case of its own also ends up here. The zone keeps its default of 0,
    // and the RC height choice has no effect on Cartesian coordinates.
    default: {
      const Vec3 x = geodetic_to_ecef(position);
      c.c1 = hundredths(x.x);
      c.c2 = hundredths(x.y);
      c.c3 = hundredths(x.z);
      break;
    }
  }
  return c;
}

void apply_link_request(LinkUnitState& unit, int row, std::span<const uint8_t> payload) {
  if (row < 0 || row >= kRequestCount) return;
  const RequestRow& r = kRequestTable[row];
  // Seven bytes surround the payload: "@@", two letters, checksum, CR and LF. Insisting on the
  // exact length lets the code below read its fields without further size checks, as long as the
  // table's lengths match the fields read here.
  if (!r.link_unit || payload.size() + 7 != r.length) return;
  ByteReader in(payload);
  if (r.answer == AnswerKind::port_table) {
    const uint8_t port = in.u8();
    if (port == kAllPorts || port >= kLinkPorts) return;  // a query
    LinkPort& p = unit.ports[port];
    switch (r.id[1]) {
      case 'd': {
        const uint8_t format = in.u8();
        const uint16_t id = in.u16();
        // The two fields are judged separately: a format above 2 or an identifier of 0xFFFF leaves
        // that field alone while the other is still stored. In 'q', 's' and 't' a bad format
        // rejects the rate as well.
        if (format <= 2) p.diff_format = format;
        if (id != 0xFFFF) p.dip_id = id;
        break;
      }
      case 'h':
        p.config = in.u8() & 0x7F;
        break;
      case 'q': {
        const uint8_t rate = in.u8();
        const uint8_t format = in.u8();
        if (format <= 10) {
          p.output_rate = rate;
          p.output_format = format;
        }
        break;
      }
      case 's': {
        const uint8_t rate = in.u8();
        const uint8_t format = in.u8();
        if (format <= 3) {
          p.sdop_rate = rate;
          // The 'd' and 's' messages share diff_format, so setting it through one changes what the
          // other reports.
          p.diff_format = format;
        }
        break;
      }
      case 't': {
        const uint8_t rate = in.u8();
        const uint8_t format = in.u8();
        if (format <= 2) {
          p.srop_rate = rate;
          p.srop_format = format;
        }
        break;
      }
      case 'u':
      case 'v': {
        const uint8_t mode = in.u8();
        // The conditional yields a reference to one of the two fields, and the assignment goes to
        // that field. Modes above 1 are ignored.
        if (mode <= 1) (r.id[1] == 'u' ? p.seop : p.saop) = mode;
        break;
      }
      default:
        break;
    }
    return;
  }
  if (r.answer == AnswerKind::control_output) {
    const uint8_t number = payload[0];
    const uint8_t mode = payload[1];
    if (number < kControlOutputs && mode <= 5) {
      // The payload is kept whole, number included, so that the answer can send it back unchanged.
      // The row's payload must therefore not exceed the 12 bytes of an entry.
      std::copy(payload.begin(), payload.end(), unit.control_outputs[number].begin());
    }
    return;
  }
  if (r.answer == AnswerKind::mail) {
    std::copy(payload.begin(), payload.begin() + kMailLength, unit.mailbox.begin());
  }
}

uint16_t build_link_self_test(std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('R', 'A');
  w.put_be(0x0000, 2);  // receiver checks: all passed
  w.put_byte(0x00);     // link board checks: all passed
  w.put_be(0x0000, 2);  // spare
  return w.end_frame();
}

uint16_t build_unit_position(const SettingsInForce& s, const Epoch& e, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('R', 'w');
  put_position_body(w, e, 6);
  // Bit 0 tells that Rb is set, bit 4 that Rm is set, and the high byte holds e.used. With both
  // set and a count of 6 the word is 0x0611.
  const uint16_t status_word =
      static_cast<uint16_t>((setting_byte(s, "Rb") != 0 ? 0x0001 : 0) |
                            (setting_byte(s, "Rm") != 0 ? 0x0010 : 0) | (e.used << 8));
  w.put_be(status_word, 2);
  return w.end_frame();
}

uint16_t build_unit_short(const SettingsInForce& s, const Epoch& e, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('R', 'x');
  put_short_report(w, s, e);
  return w.end_frame();
}

uint16_t build_unit_extended(const SettingsInForce& s, const Epoch& e, std::span<uint8_t> out) {
  FrameWriter w(out);
  w.begin_frame('R', 'y');
  put_extended_report(w, s, e);
  return w.end_frame();
}

uint16_t build_link_answer(const LinkUnitState& unit, const SettingsInForce& s, int row,
                           std::span<const uint8_t> payload, const Epoch& e,
                           std::span<uint8_t> out) {
  if (row < 0 || row >= kRequestCount) return 0;
  const RequestRow& r = kRequestTable[row];
  // These two builders write a complete frame into `out` themselves, so they must be chosen before
  // the FrameWriter below starts one there.
  if (r.answer == AnswerKind::self_test && r.channels == 0) return build_link_self_test(out);
  if (r.answer == AnswerKind::link_corrections) return build_corrections(e, 0, out, "Re");
  FrameWriter w(out);
  w.begin_frame(r.id[0], r.id[1]);
  ByteReader in(payload);
  switch (r.answer) {
    case AnswerKind::port_table:
      put_port_answer(w, unit, r.id[1]);
      break;
    case AnswerKind::control_output: {
      const uint8_t number = payload.empty() ? 0 : payload[0];
      if (number < kControlOutputs) {
        for (uint8_t b : unit.control_outputs[number]) w.put_byte(b);
      } else {
        // The number and eleven zeros make the same 12 bytes as a stored entry, so the answer
        // keeps its length for an unknown output.
        w.put_byte(number);  // no such output: low, nothing more
        for (int k = 0; k < 11; ++k) w.put_byte(0);
      }
      break;
    }
    case AnswerKind::version:
      w.put_byte(kLinkVersionMajor);
      w.put_byte(kLinkVersionMinor);
      break;
    case AnswerKind::mail:
      break;  // the acknowledgement alone
    case AnswerKind::mailbox:
      w.put_be(in.u16(), 2);  // the station asked about
      for (uint8_t c : unit.mailbox) w.put_byte(c);
      break;
    case AnswerKind::station_position:
      w.put_be(in.u16(), 2);
      put_short_report(w, s, e);
      break;
    case AnswerKind::station_extended:
      w.put_be(in.u16(), 2);
      put_extended_report(w, s, e);
      break;
    case AnswerKind::event_report: {
      // The last event: on the last whole minute, where the track was then.
      const double event_s = std::floor(e.unix_utc_s / kEventPeriodS) * kEventPeriodS;
      const CivilTime t = civil_from_unix(event_s + gmt_offset_seconds(s));
      w.put_byte(static_cast<uint8_t>(t.month));
      w.put_byte(static_cast<uint8_t>(t.day));
      w.put_be(static_cast<uint16_t>(t.year), 2);
      w.put_byte(static_cast<uint8_t>(t.hour));
      w.put_byte(static_cast<uint8_t>(t.minute));
      w.put_byte(static_cast<uint8_t>(t.second));
      w.put_be(0, 2);  // milliseconds
      const UnitCoordinates c = unit_coordinates(s, track_at(event_s).position);
      put_coordinates(w, c);
      w.put_byte(c.zone);
      break;
    }
    default:
      // The frame header has already been written to `out` by now, so a caller must go by the
      // returned length and not by the buffer's contents.
      return 0;
  }
  return w.end_frame();
}

}  // namespace rx::sim
