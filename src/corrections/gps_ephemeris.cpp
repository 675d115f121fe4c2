/*
 * Turns broadcast orbit parameters into a satellite's position and clock offset, and reads such
 * parameters from packed subframe words. satellite_state goes from mean to eccentric to true
 * anomaly, adds the harmonic corrections and rotates the orbital plane into earth-fixed axes.
 * ephemeris_from_subframes reads in bit order, so each read or skip fixes where the next field
 * begins.
 */
#include "corrections/gps_ephemeris.h"

#include <cmath>

#include "conversions/bit_fields.h"

namespace rx {
namespace {

constexpr double kRelativityF = -4.442807633e-10;  // s/sqrt(m)

}  // namespace

SatelliteState satellite_state(const GpsEphemeris& eph, double tow_s) {
  const double a = eph.sqrt_a * eph.sqrt_a;
  // Taken across the week's end: a toe_s of 604784 and a tow_s of 10 give 26 s, not -604774 s.
  const double tk = week_difference(tow_s, eph.toe_s);
  const double n = std::sqrt(kGpsEarthGravity / (a * a * a)) + eph.delta_n_radps;
  const double m = eph.m0_rad + n * tk;
  double e_anomaly = m;
  // Kepler's equation has no closed solution, so it is iterated from the mean anomaly. Each pass
  // shrinks the error by about the eccentricity; at 0.02, twelve passes leave it below rounding.
  for (int i = 0; i < 12; ++i) e_anomaly = m + eph.eccentricity * std::sin(e_anomaly);
  const double sin_e = std::sin(e_anomaly);
  const double cos_e = std::cos(e_anomaly);
  const double ecc = eph.eccentricity;
  // atan2 keeps the quadrant, which a plain arctangent would lose over half the orbit.
  const double nu = std::atan2(std::sqrt(1.0 - ecc * ecc) * sin_e, cos_e - ecc);
  const double phi = nu + eph.omega_rad;
  const double s2 = std::sin(2 * phi);
  const double c2 = std::cos(2 * phi);
  const double u = phi + eph.cus * s2 + eph.cuc * c2;
  const double r = a * (1.0 - ecc * cos_e) + eph.crs * s2 + eph.crc * c2;
  const double i = eph.i0_rad + eph.idot_radps * tk + eph.cis * s2 + eph.cic * c2;
  const double x_orbit = r * std::cos(u);
  const double y_orbit = r * std::sin(u);
  // omega0_rad refers to the week's start, so the Earth's turn is taken off for toe_s as well as
  // for tk.
  const double node = eph.omega0_rad + (eph.omega_dot_radps - kGpsEarthRotation) * tk -
                      kGpsEarthRotation * eph.toe_s;
  const double cn = std::cos(node);
  const double sn = std::sin(node);
  const double ci = std::cos(i);
  const double si = std::sin(i);
  SatelliteState state;
  state.position = {x_orbit * cn - y_orbit * ci * sn, x_orbit * sn + y_orbit * ci * cn,
                    y_orbit * si};
  // The clock polynomial counts from toc_s, which need not equal toe_s.
  const double dt = week_difference(tow_s, eph.toc_s);
  state.clock_s = eph.af0_s + eph.af1_sps * dt + eph.af2_sps2 * dt * dt +
                  kRelativityF * ecc * eph.sqrt_a * sin_e - eph.tgd_s;
  return state;
}

bool ephemeris_from_subframes(uint8_t svid, std::span<const uint8_t> words, GpsEphemeris& out) {
  // Three subframes of eight words, three bytes each, make 72 bytes.
  if (words.size() < 72) return false;
  bool empty = true;
  for (uint8_t b : words.first(72)) empty = empty && b == 0;
  if (empty) return false;
  // Each subframe is eight 24-bit words, one after the other.
  BitReader sf1(words.subspan(0, 24));
  BitReader sf2(words.subspan(24, 24));
  BitReader sf3(words.subspan(48, 24));
  GpsEphemeris e;
  e.svid = svid;
  const double semicircle = kGpsPi;
  // Subframe 1.
  e.week = static_cast<uint16_t>(sf1.u(10));
  sf1.skip(2 + 4);  // codes on L2, accuracy
  e.health = static_cast<uint8_t>(sf1.u(6));
  // The issue of data clock comes in two parts: high bits 2 here and low byte 0x15 further on make
  // 0x215.
  const auto iodc_high = static_cast<uint16_t>(sf1.u(2));
  sf1.skip(24 * 3 + 16);  // words 4..6, first of word 7
  e.tgd_s = std::ldexp(static_cast<double>(sf1.s(8)), -31);
  e.iodc = static_cast<uint16_t>((iodc_high << 8) | sf1.u(8));
  // Sent in steps of 16 s: a raw 37799 is 604784 s.
  e.toc_s = static_cast<double>(sf1.u(16)) * 16.0;
  e.af2_sps2 = std::ldexp(static_cast<double>(sf1.s(8)), -55);
  e.af1_sps = std::ldexp(static_cast<double>(sf1.s(16)), -43);
  e.af0_s = std::ldexp(static_cast<double>(sf1.s(22)), -31);
  // Subframe 2.
  e.iode = static_cast<uint8_t>(sf2.u(8));
  e.crs = std::ldexp(static_cast<double>(sf2.s(16)), -5);
  // Angles are sent in semicircles, so after the power-of-two scale they are multiplied by pi.
  e.delta_n_radps = std::ldexp(static_cast<double>(sf2.s(16)), -43) * semicircle;
  e.m0_rad = std::ldexp(static_cast<double>(sf2.s(32)), -31) * semicircle;
  e.cuc = std::ldexp(static_cast<double>(sf2.s(16)), -29);
  e.eccentricity = std::ldexp(static_cast<double>(sf2.u(32)), -33);
  e.cus = std::ldexp(static_cast<double>(sf2.s(16)), -29);
  e.sqrt_a = std::ldexp(static_cast<double>(sf2.u(32)), -19);
  e.toe_s = static_cast<double>(sf2.u(16)) * 16.0;
  // Subframe 3.
  e.cic = std::ldexp(static_cast<double>(sf3.s(16)), -29);
  e.omega0_rad = std::ldexp(static_cast<double>(sf3.s(32)), -31) * semicircle;
  e.cis = std::ldexp(static_cast<double>(sf3.s(16)), -29);
  e.i0_rad = std::ldexp(static_cast<double>(sf3.s(32)), -31) * semicircle;
  e.crc = std::ldexp(static_cast<double>(sf3.s(16)), -5);
  e.omega_rad = std::ldexp(static_cast<double>(sf3.s(32)), -31) * semicircle;
  e.omega_dot_radps = std::ldexp(static_cast<double>(sf3.s(24)), -43) * semicircle;
  // Must equal the issue in subframe 2 and the low byte of iodc: 0x15 fits an iodc of 0x215.
  const auto iode3 = static_cast<uint8_t>(sf3.u(8));
  e.idot_radps = std::ldexp(static_cast<double>(sf3.s(14)), -43) * semicircle;
  // A new upload is made of matching issues; a mix of two is not one ephemeris.
  if (iode3 != e.iode || (e.iodc & 0xFFu) != e.iode || e.sqrt_a < 1000.0) return false;
  out = e;
  return true;
}

}  // namespace rx
