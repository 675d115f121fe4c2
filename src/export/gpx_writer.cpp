#include "export/gpx_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "conversions/conversions.h"
#include "export/xml_text.h"
#include "link/message_table.h"

namespace rx {

namespace {

// The 3-D bit is tested first, so a status with both bits set counts as "3d".
const char* fix_name(uint8_t rcvr_status) {
  if (rcvr_status & kStatus3D) return "3d";
  if (rcvr_status & kStatus2D) return "2d";
  return "none";
}

bool position_point(const Model& model, GpxPoint& point) {
  const PositionStatus& p = model.position;
  // The milliarcseconds of the message, as in the logs' lat(ms) column.
  point.lat_deg = radians_to_mas(p.latitude) / double{kMasPerDegree};
  point.lon_deg = radians_to_mas(p.longitude) / double{kMasPerDegree};
  point.has_ele = true;
  point.ele_m = p.height_msl;
  format_iso8601(point.time, p.year, p.month, p.day, p.hour, p.minutes, p.seconds);
  point.fix = fix_name(p.rcvr_status);
  point.sat = p.no_tracked;
  // The position message's DOP is a PDOP for type 0 and an HDOP otherwise.
  point.dop_name = p.dop_type != 0 ? "hdop" : "pdop";
  point.dop = p.dop;
  return true;
}

bool event_point(const Model& model, GpxPoint& point) {
  const LinkUnitState& u = model.link_unit;
  // Only the geodetic setting gives latitude and longitude (milliarcseconds).
  if (!event_is_geodetic(u)) return false;
  // The divisor is a double, so the fraction of a degree survives: 162,000,000 gives 45.0 and
  // 1,800,000 gives 0.5.
  point.lat_deg = u.event_coord_1 / double{kMasPerDegree};
  point.lon_deg = u.event_coord_2 / double{kMasPerDegree};
  point.has_ele = true;
  point.ele_m = u.event_coord_3 / 100.0;
  format_iso8601(point.time, u.event_year, u.event_month, u.event_day, u.event_hour, u.event_minute,
                 u.event_second + u.event_millisecond / 1000.0);
  // An event carries no fix, satellite count or DOP here, so those members keep the defaults set
  // by gpx_point.
  return true;
}

using PointReader = bool (*)(const Model&, GpxPoint&);

// The decoders (column of link/messages.def) whose record holds a position, and how a
// point is read from it.
struct PositionDecoder {
  std::string_view decoder;
  PointReader read;
};
// The names must match the decoder column exactly; a message whose decoder is not listed gets a
// null reader and yields no point.
constexpr PositionDecoder kPositionDecoders[] = {
    {"position_6", &position_point},
    {"position_8", &position_point},
    {"event_report", &event_point},
};

constexpr PointReader point_reader(std::string_view decoder) {
  for (const PositionDecoder& d : kPositionDecoders) {
    if (d.decoder == decoder) return d.read;
  }
  return nullptr;
}

// Per row: the reader of its point, or nullptr for a message without a position.
constexpr std::array<PointReader, kMessageCount> kPointReaders = {
#define RX_MESSAGE(id, total_length, editions, decoder_name, ...) point_reader(#decoder_name),
#include "link/messages.def"
#undef RX_MESSAGE
};

}  // namespace

// The point is reset first, so nothing from an earlier message remains, and it is still at its
// defaults whenever the result is false.
bool gpx_point(int16_t index, const Model& model, GpxPoint& point) {
  point = GpxPoint{};
  if (index < 0 || index >= kMessageCount) return false;
  const PointReader read = kPointReaders[static_cast<size_t>(index)];
  return read != nullptr && read(model, point);
}

int GpxWriter::open(const std::filesystem::path& path, bool replace, std::string_view track_name) {
  out_.abandon();
  in_segment_ = false;
  if (const int failure = out_.open(path, replace); failure != 0) return failure;
  error_ = 0;
  left_out_ = 0;
  write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"rxlog\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
      "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
      "  <trk>\n    <name>");
  write(xml_escaped(track_name));
  write("</name>\n");
  return 0;
}

void GpxWriter::write(std::string_view text) {
  if (!out_.is_open() || error_ != 0) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out_.file()) != text.size()) {
    error_ = errno != 0 ? errno : EIO;
  }
}

void GpxWriter::begin_segment() {
  if (in_segment_) end_segment();
  write("    <trkseg>\n");
  in_segment_ = true;
}

namespace {

// The coordinates as written, to eight decimals; false when no GPX point can hold them.
// The schema's longitude runs from -180 up to but not including 180: the meridian of
// 180 degrees is written as -180, its other name.
bool gpx_coordinates(const GpxPoint& point, double& lat, double& lon) {
  constexpr double kScale = 1e8;
  lat = std::round(point.lat_deg * kScale) / kScale;
  lon = std::round(point.lon_deg * kScale) / kScale;
  if (!(std::fabs(lat) <= 90.0) || !(std::fabs(lon) <= 180.0)) return false;  // also a NaN
  if (lon == 180.0) lon = -180.0;
  if (lat == 0.0) lat = 0.0;  // never "-0.00000000"
  if (lon == 0.0) lon = 0.0;
  return true;
}

}  // namespace

bool GpxWriter::add(const GpxPoint& point) {
  if (!out_.is_open()) return false;
  double lat = 0, lon = 0;
  if (!gpx_coordinates(point, lat, lon)) {
    ++left_out_;
    return false;
  }
  if (!in_segment_) begin_segment();
  // Elements in the order of the GPX schema's wptType. The numbers are the digits
  // printf's "%.Nf" gives (exactly rounded), without its locale and stream machinery.
  char text[512];
  char* at = text;
  char* const end = text + sizeof text;
  const auto put = [&](std::string_view piece) {
    const size_t n = std::min(piece.size(), static_cast<size_t>(end - at));
    std::memcpy(at, piece.data(), n);
    at += n;
  };
  const auto fixed = [&](double value, int decimals) {
    const std::to_chars_result r =
        std::to_chars(at, end, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) at = r.ptr;
  };
  put("      <trkpt lat=\"");
  fixed(lat, 8);
  put("\" lon=\"");
  fixed(lon, 8);
  put("\">");
  if (point.has_ele && std::isfinite(point.ele_m)) {
    put("<ele>");
    fixed(point.ele_m, 2);
    put("</ele>");
  }
  if (point.time[0] != '\0') {
    put("<time>");
    put(point.time);
    put("</time>");
  }
  if (point.fix != nullptr) {
    put("<fix>");
    put(point.fix);
    put("</fix>");
  }
  if (point.sat >= 0) {
    put("<sat>");
    const std::to_chars_result r = std::to_chars(at, end, point.sat);
    if (r.ec == std::errc()) at = r.ptr;
    put("</sat>");
  }
  if (point.dop_name != nullptr && std::isfinite(point.dop) && point.dop >= 0) {
    put("<");
    put(point.dop_name);
    put(">");
    fixed(point.dop, 1);
    put("</");
    put(point.dop_name);
    put(">");
  }
  put("</trkpt>\n");
  write(std::string_view(text, static_cast<size_t>(at - text)));
  return true;
}

void GpxWriter::end_segment() {
  if (!in_segment_) return;
  write("    </trkseg>\n");
  in_segment_ = false;
}

int GpxWriter::close() {
  if (!out_.is_open()) return 0;
  end_segment();
  write("  </trk>\n</gpx>\n");
  if (error_ != 0) {
    out_.abandon();
    return error_;
  }
  return out_.commit();
}

}  // namespace rx
