// The JSON object of a message and the GPX point of a position, from decoded frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "export/gpx_writer.h"
#include "export/message_json.h"
#include "export/xml_text.h"
#include "support/temp_dir.h"
#include "unit/decode/fixtures.h"

namespace rx {
namespace {

using rx::test::Bytes;

// A six-channel position message at 14:07:02.25 on 10 November 1994.
Bytes position_payload(uint8_t dop_type, uint8_t status) {
  // The 61 payload bytes of Ba. DOP type and status are left to the caller because the texts for
  // them in the exports depend on these two.
  Bytes p;
  p.u8(11).u8(10).be16(1994).u8(14).u8(7).u8(2).be32(250000000);
  p.s32(171000000).s32(-30600000);  // 47.5 N, 8.5 W in milliarcseconds
  p.s32(45000).s32(40012);          // heights, cm
  // Velocity in hundredths, heading and DOP in tenths: 125 is 1.25 m/s, 2715 is 271.5 degrees and
  // 21 is 2.1. Then follow 9 visible and 6 tracked satellites.
  p.be16(125).be16(2715).be16(21).u8(dop_type).u8(9).u8(6);
  // Four bytes per channel, with SVIDs 2 to 7, so the channel at index 5 must show SVID 7.
  for (int k = 0; k < 6; ++k) p.u8(static_cast<uint32_t>(2 + k)).u8(8).u8(40).u8(0x90);
  p.u8(status);
  return p;
}

TEST(MessageJson, PositionFieldsUnderTheModelsNamesWithTheirUnits) {
  Model model;
  // The message has to be decoded first, since the values in the JSON object come from the model.
  test::decode(model, "Ba", position_payload(0, 0x24));
  const std::vector<uint8_t> frame = test::frame("Ba", position_payload(0, 0x24));
  const JsonObject o = message_json(msg::Ba, frame, model);
  // The object keeps the order of insertion; sorted by name it would begin with "channels".
  EXPECT_EQ(o.begin().key(), "id");
  EXPECT_EQ(o["id"], "Ba");
  EXPECT_EQ(o["time"], "1994-11-10T14:07:02.250Z");
  EXPECT_NEAR(o["lat_deg"].get<double>(), 47.5, 1e-12);
  EXPECT_NEAR(o["lon_deg"].get<double>(), -8.5, 1e-12);
  EXPECT_DOUBLE_EQ(o["height_m"].get<double>(), 450.0);
  EXPECT_DOUBLE_EQ(o["height_msl_m"].get<double>(), 400.12);
  EXPECT_DOUBLE_EQ(o["velocity_m_s"].get<double>(), 1.25);
  EXPECT_DOUBLE_EQ(o["heading_deg"].get<double>(), 271.5);
  EXPECT_DOUBLE_EQ(o["dop"].get<double>(), 2.1);
  EXPECT_EQ(o["dop_type"], "PDOP");
  EXPECT_EQ(o["no_tracked"], 6);
  EXPECT_EQ(o["rcvr_status"], 0x24);
  ASSERT_EQ(o["channels"].size(), 6u);
  EXPECT_EQ(o["channels"][5]["svid"], 7);
  EXPECT_EQ(o["channels"][5]["ch_stat"], 0x90);
}

// The link unit's one-second solution at 08:30:59.5 on 2 January 2025.
Bytes unit_solution_payload(int32_t coord_1, int32_t coord_2) {
  // The two coordinates are parameters because their meaning depends on the unit's coordinate
  // system, not on the message. Unlike Ba, the message ends with a status byte and a 16-bit status
  // word.
  Bytes p;
  p.u8(1).u8(2).be16(2025).u8(8).u8(30).u8(59).be32(500000000);
  p.s32(coord_1).s32(coord_2).s32(45000);  // GPS height 450 m, in cm
  p.s32(40012).be16(125).be16(2715).be16(21).u8(1).u8(9).u8(6);
  for (int k = 0; k < 6; ++k) p.u8(static_cast<uint32_t>(2 + k)).u8(8).u8(40).u8(0x90);
  p.u8(3).be16(0x0102);
  return p;
}

TEST(MessageJson, TheLinkUnitsSolutionInItsCoordinateSystem) {
  Model model;
  test::decode(model, "Rw", unit_solution_payload(171000000, -30600000));
  JsonObject o =
      message_json(msg::Rw, test::frame("Rw", unit_solution_payload(171000000, -30600000)), model);
  EXPECT_EQ(o["time"], "2025-01-02T08:30:59.500Z");
  EXPECT_NEAR(o["lat_deg"].get<double>(), 47.5, 1e-12);
  EXPECT_NEAR(o["lon_deg"].get<double>(), -8.5, 1e-12);
  EXPECT_DOUBLE_EQ(o["height_m"].get<double>(), 450.0);
  EXPECT_DOUBLE_EQ(o["height_msl_m"].get<double>(), 400.12);
  EXPECT_DOUBLE_EQ(o["velocity_m_s"].get<double>(), 1.25);
  EXPECT_DOUBLE_EQ(o["heading_deg"].get<double>(), 271.5);
  EXPECT_DOUBLE_EQ(o["dop"].get<double>(), 2.1);
  EXPECT_EQ(o["dop_type"], "HDOP");
  EXPECT_EQ(o["no_vis_sat"], 9);
  EXPECT_EQ(o["no_tracked"], 6);
  EXPECT_EQ(o["status"], 3);
  EXPECT_EQ(o["status_word"], 0x0102);
  ASSERT_EQ(o["channels"].size(), 6u);
  EXPECT_EQ(o["channels"][5]["svid"], 7);
  EXPECT_EQ(o["channels"][5]["ch_stat"], 0x90);
  EXPECT_FALSE(o.contains("payload"));

  EXPECT_EQ(o["coordinate_system"], "geodetic");
  EXPECT_EQ(o["coordinate_system_code"], 0);

  // The other systems: northing and easting (or X and Y) in the system's unit, from
  // counts of hundredths, and the height under one name whatever the system.
  struct Case {
    uint8_t system;
    const char* text;
    const char* first;
    const char* second;
    const char* height;
  };
  const Case cases[] = {
      {1, "local meters", "northing_m", "easting_m", "height_m"},
      {2, "local feet", "northing_ft", "easting_ft", "height_ft"},
      {3, "UTM", "northing_m", "easting_m", "height_m"},
      {4, "SPCS27(NAD27)", "northing_ft", "easting_ft", "height_ft"},
      {5, "ECEF", "x_m", "y_m", "z_m"},
      {6, "SPCS83(NAD83)", "northing_ft", "easting_ft", "height_ft"},
  };
  for (const Case& c : cases) {
    model.link_unit.coordinate_system = c.system;
    const Bytes grid = unit_solution_payload(526080317, 46214919);
    test::decode(model, "Rw", grid);
    o = message_json(msg::Rw, test::frame("Rw", grid), model);
    EXPECT_FALSE(o.contains("lat_deg")) << c.text;
    EXPECT_EQ(o["coordinate_system"], c.text);
    EXPECT_EQ(o["coordinate_system_code"], c.system);
    EXPECT_DOUBLE_EQ(o[c.first].get<double>(), 5260803.17) << c.text;
    EXPECT_DOUBLE_EQ(o[c.second].get<double>(), 462149.19) << c.text;
    EXPECT_DOUBLE_EQ(o[c.height].get<double>(), 450.0) << c.text;
  }
}

// The unit's short position answer (Rx) in zone `zone`.
Bytes position_answer_payload(uint8_t zone) {
  Bytes p;
  p.s32(526080317).s32(46214919).s32(45000).u8(zone).u8(0x20).u8(0x80);
  return p;
}

TEST(MessageJson, StatePlaneZonesByNameAndEveryZoneByNumber) {
  struct Case {
    uint8_t system;
    uint8_t zone;
    const char* name;  // nullptr: the zone has no name
  };
  const Case cases[] = {
      {6, 0, "ALABAMA_EAST_101"}, {4, 2, "ALASKA_1_5001"}, {4, 250, nullptr}, {3, 17, nullptr}};
  for (const Case& c : cases) {
    Model model;
    model.link_unit.coordinate_system = c.system;
    test::decode(model, "Rx", position_answer_payload(c.zone));
    const JsonObject o =
        message_json(msg::Rx, test::frame("Rx", position_answer_payload(c.zone)), model);
    EXPECT_EQ(o["zone_code"], c.zone);
    if (c.name != nullptr) {
      EXPECT_EQ(o["zone"], c.name);
    } else {
      EXPECT_FALSE(o.contains("zone")) << int{c.zone};
    }
  }
}

TEST(MessageJson, ParameterAnswersCarryTheirSettingAndOthersTheirPayload) {
  Model model;
  test::decode(model, "Ag", Bytes{15});
  const std::vector<uint8_t> mask = test::frame("Ag", Bytes{15});
  EXPECT_EQ(message_json(msg::Ag, mask, model).dump(), R"({"id":"Ag","mask_angle_deg":15})");
  // A message whose layout the console does not know: its payload in hex.
  const Bytes payload = test::filled_payload(msg::Bl, 0x0A);
  const std::vector<uint8_t> frame = test::frame("Bl", payload);
  const JsonObject o = message_json(msg::Bl, frame, model);
  EXPECT_EQ(o["id"], "Bl");
  std::string hex;
  for (size_t i = 0; i < payload.size(); ++i) hex += "0a";
  EXPECT_EQ(o["payload"], hex);
}

// The time to go is a signed count; only -1 (all bits set) is "none", and leaves it out.
TEST(MessageJson, TimeToGoIsSignedAndAbsentOnlyWhenNotAvailable) {
  struct Case {
    int32_t ttg;
    const char* field;  // nullptr: absent
  };
  const Case cases[] = {
      {90, "90"}, {0, "0"}, {-2, "-2"}, {INT32_MIN, "-2147483648"}, {-1, nullptr}};
  for (const Case& c : cases) {
    Bytes payload = Bytes().fill(42, 0x01).s32(c.ttg);  // the time to go is last
    Model model;
    test::decode(model, "Wy", payload);
    const std::string json = message_json(msg::Wy, test::frame("Wy", payload), model).dump();
    const size_t at = json.find("\"ttg_s\":");
    if (c.field == nullptr) {
      EXPECT_EQ(at, std::string::npos) << json;
    } else {
      EXPECT_NE(json.find(std::string("\"ttg_s\":") + c.field + "}"), std::string::npos) << json;
    }
  }
}

TEST(MessageJson, TimesOnlyForCalendarDates) {
  // The fraction is cut to milliseconds, not rounded. Rounding 59.9996 would give 60.000, which is
  // no valid second here.
  EXPECT_EQ(iso8601_time(1994, 11, 10, 23, 59, 59.9996), "1994-11-10T23:59:59.999Z");
  // 2000 is a leap year, so 29 February is a calendar date.
  EXPECT_EQ(iso8601_time(2000, 2, 29, 0, 0, 0), "2000-02-29T00:00:00.000Z");
  EXPECT_EQ(iso8601_time(0, 0, 0, 0, 0, 0), "");      // nothing decoded yet
  EXPECT_EQ(iso8601_time(1994, 13, 1, 0, 0, 0), "");  // no such month
  // Hours end at 23; midnight as hour 24 gives an empty string.
  EXPECT_EQ(iso8601_time(1994, 1, 1, 24, 0, 0), "");
}

TEST(GpxPoint, FixSatellitesAndTheDopUnderItsGpxName) {
  struct Case {
    uint8_t dop_type, status;
    const char* fix;
    const char* dop_name;
  };
  // Each case pairs a DOP type with a status byte. Type 2 is neither PDOP nor HDOP in this message
  // and comes out as hdop.
  const Case cases[] = {
      {0, 0x24, "3d", "pdop"}, {1, 0x10, "2d", "hdop"}, {2, 0x02, "none", "hdop"}};
  for (const Case& c : cases) {
    Model model;
    test::decode(model, "Ba", position_payload(c.dop_type, c.status));
    GpxPoint point;
    // ASSERT, because the fields of the point are worth checking just when the call has reported
    // one.
    ASSERT_TRUE(gpx_point(msg::Ba, model, point));
    EXPECT_NEAR(point.lat_deg, 47.5, 1e-12);
    EXPECT_NEAR(point.lon_deg, -8.5, 1e-12);
    // The elevation is the height above mean sea level, 400.12 m, not the GPS height of 450 m.
    EXPECT_DOUBLE_EQ(point.ele_m, 400.12);
    EXPECT_STREQ(point.time, "1994-11-10T14:07:02.250Z");
    EXPECT_STREQ(point.fix, c.fix);
    EXPECT_EQ(point.sat, 6);
    EXPECT_STREQ(point.dop_name, c.dop_name);
    EXPECT_DOUBLE_EQ(point.dop, 2.1);
  }
  Model model;
  GpxPoint point;
  EXPECT_FALSE(gpx_point(msg::Bb, model, point));
  // The link unit's event position is a point only in latitude and longitude.
  model.link_unit.coordinate_system = 1;
  EXPECT_FALSE(gpx_point(msg::Rn, model, point));
  model.link_unit.coordinate_system = 0;
  // The second coordinate is still 0, which is a valid longitude, so this alone makes a point.
  model.link_unit.event_coord_1 = 171000000;
  EXPECT_TRUE(gpx_point(msg::Rn, model, point));
  EXPECT_NEAR(point.lat_deg, 47.5, 1e-12);
  // A capture that began after the unit was set to UTM holds no answer that says so:
  // its northing is no latitude, and gives no point.
  model.link_unit.event_coord_1 = 526080317;  // 5260803.17 m north
  // Read as milliarcseconds, this easting would be about 12.8 degrees, a possible longitude. It is
  // the northing, at about 146 degrees, that exceeds the 90 of a latitude and rules the point out.
  model.link_unit.event_coord_2 = 46214919;
  EXPECT_FALSE(gpx_point(msg::Rn, model, point));
  model.link_unit.event_coord_1 = 171000000;
  // 180 degrees are 648000000 milliarcseconds, so this is one unit past the limit, while the
  // latitude is valid again.
  model.link_unit.event_coord_2 = -648000001;  // beyond 180 degrees west
  EXPECT_FALSE(gpx_point(msg::Rn, model, point));
}

TEST(GpxPoint, OnlyThePositionMessagesGivePoints) {
  Model model;  // geodetic event coordinates
  std::string with_points;
  // Tries every index of the message table with a model that has decoded nothing, so the result
  // depends on the message type and not on received data.
  for (int16_t index = 0; index < kMessageCount; ++index) {
    GpxPoint point;
    if (gpx_point(index, model, point)) {
      // The identifier is taken with an explicit length of 2, so no terminating zero is needed.
      with_points += std::string(kFullMessageTable[static_cast<size_t>(index)].id, 2) + " ";
    }
  }
  // The identifiers come in table order. A further message that gives points has to be added here.
  EXPECT_EQ(with_points, "Ba Ea Rn ");
  GpxPoint point;
  // The index that stands for no message is refused as well.
  EXPECT_FALSE(gpx_point(kNoMessage, model, point));
}

// The point's numbers are the digits printf's "%.8f", "%.2f" and "%.1f" give, also at
// values a half unit apart from their neighbours, negative ones under half a unit, and
// the largest.
TEST(GpxWriter, NumbersAsPrintfWritesThem) {
  struct Row {
    double lat, lon, ele, dop;
  };
  const Row rows[] = {
      {47.5, -8.5, 400.125, 0.25},
      {-0.000000005, 179.999999995, -0.001, 2.45},
      {89.99999999, -180.0, 1e7 + 0.005, 99.95},
      {12.345678905, 0.000000015, 0.5, 1.05},
  };
  rx::testing::TempDir dir;
  const std::filesystem::path path = dir.path() / "numbers.gpx";
  GpxWriter gpx;
  ASSERT_EQ(gpx.open(path, true, "numbers"), 0);
  std::string expected;
  for (const Row& row : rows) {
    GpxPoint point;
    point.lat_deg = row.lat;
    point.lon_deg = row.lon;
    point.has_ele = true;
    point.ele_m = row.ele;
    point.dop_name = "hdop";
    point.dop = row.dop;
    ASSERT_TRUE(gpx.add(point));
    // As the writer rounds the coordinates to eight places before it prints them.
    double lat = std::round(row.lat * 1e8) / 1e8;
    double lon = std::round(row.lon * 1e8) / 1e8;
    if (lon == 180.0) lon = -180.0;
    if (lat == 0.0) lat = 0.0;
    if (lon == 0.0) lon = 0.0;
    char text[256];
    std::snprintf(text, sizeof text,
                  "      <trkpt lat=\"%.8f\" lon=\"%.8f\"><ele>%.2f</ele><hdop>%.1f</hdop>"
                  "</trkpt>\n",
                  lat, lon, row.ele, row.dop);
    expected += text;
  }
  ASSERT_EQ(gpx.close(), 0);
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  const std::string document = content.str();
  const size_t start = document.find("      <trkpt");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(document.substr(start, expected.size()), expected);
}

// Covers the five characters XML reserves. The ampersands of the replacements must not be escaped
// again, or "<" would end up as "&amp;lt;".
TEST(GpxWriter, EscapesTheTrackName) {
  EXPECT_EQ(xml_escaped("a&b <c> \"d\" 'e'"), "a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos;");
}

}  // namespace
}  // namespace rx
