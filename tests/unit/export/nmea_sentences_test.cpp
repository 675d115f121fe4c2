/*
 * Checks the NMEA text built from a decoded model by reading it back as a receiver of the
 * sentences would. Each test fills a model through fixed_at, changes the parts it is about and
 * passes it to nmea_sentences, which reports success and leaves the text in an NmeaSentences. The
 * text is then cut into lines, a sentence is found by its identifier and its fields are compared
 * as strings, so padding and decimals count as well as values. Field 0 is the identifier, so the
 * data start at index 1.
 */
#include "export/nmea_sentences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace rx {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The model holds latitude and longitude in radians, while the cases are written in degrees.
double radians(double degrees) {
  return degrees * kPi / 180.0;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find("\r\n");
    // EXPECT only records the failure, so the break below is needed to end the loop when the last
    // piece has no CR LF.
    EXPECT_NE(end, std::string_view::npos) << "every sentence ends in CR LF";
    if (end == std::string_view::npos) break;
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

// The checksum as a reader computes it: the exclusive or of everything between $ and *.
bool checksum_holds(const std::string& line) {
  const size_t star = line.find('*');
  // Exactly two characters must follow the star. The CR LF is already gone, as lines_of removes
  // it.
  if (line.empty() || line[0] != '$' || star == std::string::npos || star + 3 != line.size()) {
    return false;
  }
  unsigned sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  return std::strtoul(line.substr(star + 1).c_str(), nullptr, 16) == sum;
}

// The fields between $ and *, split at commas.
std::vector<std::string> fields_of(const std::string& line) {
  // The line must hold a star after its first character, since both the cut and the last-comma
  // check index from it.
  std::vector<std::string> fields;
  std::stringstream in(line.substr(1, line.find('*') - 1));
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline yields nothing after a final comma, so an empty last field would be lost and the field
  // count would come out one short.
  if (!line.empty() && line[line.find('*') - 1] == ',') fields.emplace_back();
  return fields;
}

// Returns the first match, compared from index 1 to skip the $, or null when there is none. The
// pointer points into the caller's vector, which must outlive it.
const std::string* sentence(const std::vector<std::string>& lines, std::string_view id) {
  for (const std::string& line : lines) {
    if (line.compare(1, id.size(), id) == 0) return &line;
  }
  return nullptr;
}

// The position is filled in whatever the status says, so a test with no fix shows that the status
// alone empties the fields.
Model fixed_at(double lat_deg, double lon_deg, uint8_t status) {
  Model m;
  PositionStatus& p = m.position;
  p.year = 2026;
  p.month = 12;
  p.day = 31;
  p.hour = 23;
  p.minutes = 59;
  p.seconds = 58.257;
  p.latitude = radians(lat_deg);
  p.longitude = radians(lon_deg);
  p.height = 450.25;
  p.height_msl = 402.75;
  p.velocity = 10.0;  // m/s
  p.heading = 271.5;
  p.dop = 1.8;
  p.dop_type = 1;  // an HDOP
  p.no_tracked = 5;
  p.rcvr_status = status;
  // Gives SVIDs 3, 7, 11, 15 and 19, matching no_tracked.
  for (uint8_t i = 0; i < 5; ++i) p.channels[i].svid = static_cast<uint8_t>(3 + 4 * i);
  return m;
}

TEST(NmeaSentences, PositionsInEveryHemisphereAndAtTheDateLine) {
  struct Case {
    const char* name;
    double lat_deg, lon_deg;
    const char *lat, *ns, *lon, *ew;  // as a reader of NMEA expects them
  };
  const Case cases[] = {
      {"north east", 47.5, 8.25, "4730.00000", "N", "00815.00000", "E"},
      {"south west", -33.8568, -151.2153, "3351.40800", "S", "15112.91800", "W"},
      {"date line east", 0.5, 179.999999, "0030.00000", "N", "17959.99994", "E"},
      {"date line west", -0.25, -180.0, "0015.00000", "S", "18000.00000", "W"},
      // 10.9999999999 degrees is 59.999999994 minutes, which rounds into the degrees.
      {"minutes that round up", 10.9999999999, -0.0000001, "1100.00000", "N", "00000.00001", "W"},
  };
  for (const Case& c : cases) {
    NmeaSentences out;
    ASSERT_TRUE(nmea_sentences(fixed_at(c.lat_deg, c.lon_deg, kStatus3D), out)) << c.name;
    const auto lines = lines_of(out.view());
    EXPECT_EQ(lines.size(), out.count) << c.name;
    for (const std::string& line : lines) {
      EXPECT_TRUE(checksum_holds(line)) << line;
      // NMEA 0183 allows 82 characters a sentence including the CR LF, which lines_of took off and
      // the 2 puts back.
      EXPECT_LE(line.size() + 2, 82u) << line;
    }
    const std::string* gga = sentence(lines, "GPGGA");
    ASSERT_NE(gga, nullptr) << c.name;
    const auto f = fields_of(*gga);
    ASSERT_EQ(f.size(), 15u) << *gga;
    // The seconds are cut, not rounded: 58.257 gives 58.25, where rounding would give 58.26.
    EXPECT_EQ(f[1], "235958.25") << c.name;
    EXPECT_EQ(f[2], c.lat) << c.name;
    EXPECT_EQ(f[3], c.ns) << c.name;
    EXPECT_EQ(f[4], c.lon) << c.name;
    EXPECT_EQ(f[5], c.ew) << c.name;
    EXPECT_EQ(f[6], "1") << c.name;
    EXPECT_EQ(f[7], "05");
    EXPECT_EQ(f[8], "1.8");
    EXPECT_EQ(f[9], "402.8");  // above sea level
    // The ellipsoid height less the height above sea level: 450.25 - 402.75 = 47.5.
    EXPECT_EQ(f[11], "47.5");  // the geoid above the ellipsoid
    const auto r = fields_of(*sentence(lines, "GPRMC"));
    EXPECT_EQ(r[2], "A");
    EXPECT_EQ(r[3], c.lat);
    EXPECT_EQ(r[6], c.ew);
    // 10 m/s * 3600 / 1852 = 19.438, shown to two decimals.
    EXPECT_EQ(r[7], "19.44");  // 10 m/s in knots
    EXPECT_EQ(r[8], "271.5");
    EXPECT_EQ(r[9], "311226");
    EXPECT_EQ(r[12], "A");
  }
}

// The status bits combine: a 3D fix that is also propagated reports quality 6, not 1, yet keeps
// its GSA fix type of 3. Insufficient satellites and no bits at all both count as no fix.
TEST(NmeaSentences, FixQualityFromTheReceiverStatus) {
  struct Case {
    uint8_t status;
    const char* quality;
    const char* rmc_status;
    const char* mode;
    const char* gsa_fix;
  };
  const Case cases[] = {
      {kStatus3D, "1", "A", "A", "3"},
      {kStatus2D | kStatusDifferential, "2", "A", "D", "2"},
      {kStatus3D | kStatusPropagated, "6", "A", "E", "3"},
      {kStatusInsufficientSats, "0", "V", "N", "1"},
      {0, "0", "V", "N", "1"},
  };
  for (const Case& c : cases) {
    NmeaSentences out;
    ASSERT_TRUE(nmea_sentences(fixed_at(-12.5, 130.75, c.status), out));
    const auto lines = lines_of(out.view());
    const auto gga = fields_of(*sentence(lines, "GPGGA"));
    EXPECT_EQ(gga[6], c.quality) << int{c.status};
    const auto rmc = fields_of(*sentence(lines, "GPRMC"));
    EXPECT_EQ(rmc[2], c.rmc_status);
    EXPECT_EQ(rmc[12], c.mode);
    const auto gsa = fields_of(*sentence(lines, "GPGSA"));
    EXPECT_EQ(gsa[2], c.gsa_fix);
    if (std::string(c.quality) == "0") {
      // Without a fix the position fields stay empty.
      EXPECT_EQ(gga[2], "");
      EXPECT_EQ(gga[4], "");
      EXPECT_EQ(gga[7], "00");
      EXPECT_EQ(gsa[3], "");
    } else {
      EXPECT_EQ(gga[2], "1230.00000");
      EXPECT_EQ(gsa[3], "03");
      // The five SVIDs fill fields 3 to 7, so field 8 is the first unused slot and stays empty.
      EXPECT_EQ(gsa[7], "19");
      EXPECT_EQ(gsa[8], "");
    }
  }
}

TEST(NmeaSentences, TimeIsUtcOnceTheGmtCorrectionIsTakenOff) {
  Model m = fixed_at(1, 1, kStatus3D);
  // The receiver shows local time 5 hours 30 behind UTC.
  m.settings.gmt_sign = -1;
  // The minutes are positive but take the sign too: the offset is -5:30. Adding 30 minutes to -5
  // hours would make it -4:30 and the time below 00:30.
  m.settings.gmt_hours = -5;
  m.settings.gmt_minutes = 30;
  m.position.hour = 20;
  m.position.minutes = 0;
  m.position.seconds = 0.999;
  NmeaSentences out;
  ASSERT_TRUE(nmea_sentences(m, out));
  const auto lines = lines_of(out.view());
  const auto zda = fields_of(*sentence(lines, "GPZDA"));
  // 20:00 of 31 December less -5:30 is 01:30 of 1 January; the fraction is cut.
  EXPECT_EQ(zda[1], "013000.99");
  EXPECT_EQ(zda[2], "01");
  EXPECT_EQ(zda[3], "01");
  EXPECT_EQ(zda[4], "2027");
  // A time that does not exist gives nothing.
  m.position.month = 2;
  m.position.day = 30;
  EXPECT_FALSE(nmea_sentences(m, out));
  // The same object held sentences from the call before, so this shows that a failed call leaves
  // none of them behind.
  EXPECT_EQ(out.length, 0u);
}

// Of the seven entries, those with SVIDs 2, 7, 11, 20 and 31 remain, which takes two sentences:
// four satellites and then one.
TEST(NmeaSentences, SatellitesInViewFourASentenceAboveTheHorizonOnly) {
  Model m = fixed_at(1, 1, kStatus3D);
  // Elevation comes first in each entry, the SVID second and the azimuth last.
  const VisibleSatellite list[] = {
      {45, 2, 0, 0, 10},   {5, 7, 0, 0, 350},  {-3, 9, 0, 0, 180},  // below the horizon
      {88, 11, 2, 0, 0},   {30, 0, 0, 0, 90},                       // no SVID
      {12, 20, 0, 0, 270}, {60, 31, 0, 0, 45},
  };
  m.visibility.count = 7;
  for (size_t i = 0; i < 7; ++i) m.visibility.satellites[i] = list[i];
  NmeaSentences out;
  ASSERT_TRUE(nmea_sentences(m, out));
  std::vector<std::vector<std::string>> gsv;
  for (const std::string& line : lines_of(out.view())) {
    if (line.starts_with("$GPGSV")) gsv.push_back(fields_of(line));
  }
  ASSERT_EQ(gsv.size(), 2u);
  EXPECT_EQ(gsv[0][1], "2");
  EXPECT_EQ(gsv[0][2], "1");
  // The count in view is taken after the filtering, so it is 5 and not the 7 in the list.
  EXPECT_EQ(gsv[0][3], "05");
  EXPECT_EQ(gsv[0][4], "02");
  EXPECT_EQ(gsv[0][5], "45");
  EXPECT_EQ(gsv[0][6], "010");
  // Each satellite takes four fields from index 4 on, so the second one's SVID is at index 8.
  EXPECT_EQ(gsv[0][8], "07");
  EXPECT_EQ(gsv[1][2], "2");
  EXPECT_EQ(gsv[1][4], "31");
  EXPECT_EQ(gsv[1][6], "045");

  // An empty list still gives one sentence, numbered 1 of 1 with a count of 00.
  m.visibility.count = 0;
  ASSERT_TRUE(nmea_sentences(m, out));
  EXPECT_NE(out.view().find("$GPGSV,1,1,00*79\r\n"), std::string_view::npos) << out.view();
}

}  // namespace
}  // namespace rx
