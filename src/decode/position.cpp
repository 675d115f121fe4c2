// Position/status (Ba 6 channels, Ea 8) and extended solution (Bk 6, Ek 8) messages.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "conversions/byte_reader.h"
#include "conversions/conversions.h"
#include "decode/decoders.h"
#include "link/message_table.h"

namespace rx {

namespace {

inline constexpr double kWgs84SemiMajorAxis = 6378137.0;  // metres
inline constexpr double kWgs84InverseFlattening = 298.257223563;

void read_channel_status(ByteReader& r, ChannelStatus& channel) {
  channel.svid = r.u8();     // 0 = idle
  channel.ch_mode = r.u8();  // mode code, widened
  channel.sig_str = r.u8();  // widened
  channel.ch_stat = r.u8();  // status bits
}

// A solution with a 2-D or 3-D fix joins the fix history; a propagated position or one
// without enough satellites is no measurement and stays out of it.
void store_fix(const PositionStatus& p, int16_t message, const ReferencePoint& reference,
               FixHistory& fixes) {
  if ((p.rcvr_status & (kStatus3D | kStatus2D)) == 0) return;
  Fix fix;
  fix.latitude = p.latitude;
  fix.longitude = p.longitude;
  fix.height = p.height;
  fix.year = p.year;
  fix.month = p.month;
  fix.day = p.day;
  fix.hour = p.hour;
  fix.minutes = p.minutes;
  fix.seconds = p.seconds;
  fix.dop = p.dop;
  fix.tracked = p.no_tracked;
  fix.message = message;
  fixes.add(fix);
  fixes.reference = reference;
}

}  // namespace

void compute_local_offsets(double latitude, double longitude, double height,
                           const ReferencePoint& reference, const ReceiverSettings& settings,
                           PositionStatus& position) {
  // Until the receiver has told its datum (Ao, Ap) the offsets are on WGS 84; the datum
  // record stays the datum answer's own.
  const bool told = settings.datum_sma != 0.0 && settings.datum_inv_flattening != 0.0;
  const double a = told ? settings.datum_sma : kWgs84SemiMajorAxis;
  const double f = 1.0 / (told ? settings.datum_inv_flattening : kWgs84InverseFlattening);
  const double e2 = 2.0 * f - f * f;
  const double sin_lat = std::sin(latitude);
  const double cos_lat = std::cos(latitude);
  const double n = a / std::sqrt(1.0 - e2 * sin_lat * sin_lat);

  const double dlat = latitude - reference.ref_latitude;
  double dlon = longitude - reference.ref_longitude;
  // Across the 180-degree meridian the short way round is the difference that counts.
  if (dlon > std::numbers::pi) dlon -= 2.0 * std::numbers::pi;
  if (dlon < -std::numbers::pi) dlon += 2.0 * std::numbers::pi;

  position.north = static_cast<float>((n + height) * dlat * (1.0 - e2 * cos_lat * cos_lat));
  position.east = static_cast<float>(std::cos(reference.ref_latitude) * (n + height) * dlon);
  position.vertical = static_cast<float>(height - reference.ref_height);
}

void decode_position_status(Payload payload, size_t channel_count, const ReferencePoint& reference,
                            Model& model) {
  PositionStatus& p = model.position;
  ByteReader r(payload);
  p.month = r.u8();
  p.day = r.u8();
  p.year = r.u16();
  p.hour = r.u8();
  p.minutes = r.u8();
  p.seconds = r.u8();                    // whole seconds
  p.seconds += r.u32() * kNano;          // fraction, nanoseconds
  p.latitude = mas_to_radians(r.s32());  // milliarcseconds
  p.longitude = mas_to_radians(r.s32());
  p.height = r.s32() * kCenti;      // cm above the ellipsoid
  p.height_msl = r.s32() * kCenti;  // cm above mean sea level
  compute_local_offsets(p.latitude, p.longitude, p.height, reference, model.settings, p);
  p.velocity = r.u16() * kCenti;  // 0.01 m/s
  p.heading = r.u16() * kDeci;    // 0.1 degree
  p.dop = r.u16() * kDeci;        // 0.1
  p.dop_type = r.u8();            // 0 PDOP, otherwise HDOP
  p.no_vis_sat = r.u8();
  p.no_tracked = r.u8();
  const size_t channels = std::min(channel_count, p.channels.size());
  for (size_t i = 0; i < channels; ++i) read_channel_status(r, p.channels[i]);
  p.rcvr_status = r.u8();
  store_fix(p, channel_count == kEightChannels ? msg::Ea : msg::Ba, reference, model.fixes);
}

void decode_extended_solution(Payload payload, size_t channel_count, Model& model) {
  ExtendedSolution& e = model.extended;
  ByteReader r(payload);
  e.gdop = r.u16() * kDeci;     // 0.1
  e.pdop = r.u16() * kDeci;     // 0.1
  e.hdop = r.u16() * kDeci;     // 0.1
  e.vdop = r.u16() * kDeci;     // 0.1
  e.tdop = r.u16() * kDeci;     // 0.1
  e.magvar = r.s16() * kDeci;   // 0.1 degree
  e.v_north = r.s16() * kDeci;  // 0.1 m/s
  e.v_east = r.s16() * kDeci;   // 0.1 m/s
  e.v_up = r.s16() * kDeci;     // 0.1 m/s
  e.aodd = r.u16() * kDeci;     // 0.1 s
  e.ecef_x = r.s32() * kCenti;  // cm
  e.ecef_y = r.s32() * kCenti;  // cm
  e.ecef_z = r.s32() * kCenti;  // cm
  const size_t channels = std::min(channel_count, model.position.channels.size());
  for (size_t i = 0; i < channels; ++i) model.position.channels[i].ure = r.u8();  // index
  for (double& element : e.a_inv) element = r.s16() * kDeci;  // a11 a12 .. a44, 0.1
  e.clock_bias = r.s16() * kDeci;                             // 0.1 m
  e.offset = r.u16() * kDeci;                                 // 0.1 m/s
}

}  // namespace rx
