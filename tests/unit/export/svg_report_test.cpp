// The SVG report, rendered by a real SVG renderer (rsvg-convert) and read back as PNG:
// the whole document renders, and each section draws coloured pixels of its own.
#include "export/svg_report.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "link/message_table.h"
#include "sim/messages.h"
#include "sim/navigation.h"
#include "sim/settings.h"
#include "support/svg_render.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using testing::Picture;
using testing::render_svg;
using testing::TempDir;

// 00:00:00 UTC on 10 November 1994.
constexpr double kStartUtc = 784425600.0;

// The simulated receiver's position and visible list every `step` seconds for
// `seconds`, decoded as the console decodes them and given to the report.
void simulated_capture(SvgReport& report, int seconds, int step) {
  sim::SettingsInForce settings = sim::default_settings();
  sim::ChannelTable channels;
  Model model;
  DecodeOptions options;
  options.reference = {0.82903139469731, 0.14835298641952, 400.0};
  std::array<uint8_t, 512> frame{};
  for (int s = 0; s < seconds; s += step) {
    const sim::Epoch epoch = sim::compute_epoch(settings, channels, 6, kStartUtc + s);
    uint16_t n = sim::build_position(epoch, 6, frame);
    decode_message(msg::Ba, std::span(frame.data(), n), model, options);
    report.add(msg::Ba, model);
    n = sim::build_visibility(epoch, frame);
    decode_message(msg::Bb, std::span(frame.data(), n), model, options);
    report.add(msg::Bb, model);
  }
}

bool write_report(const SvgReport& report, const std::string& path, std::string_view title) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const int failure = report.write(file, title);
  return std::fclose(file) == 0 && failure == 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A day of the simulated receiver every 20 s: 4320 fixes, the satellites rising and
// setting. Each section renders on its own with coloured pixels.
TEST(SvgReport, ADayRendersWithEverySectionDrawn) {
  SvgReport report;
  simulated_capture(report, 86400, 20);
  EXPECT_EQ(report.fix_count(), 4320u);
  EXPECT_EQ(report.sample_count(), 4320u);
  EXPECT_GT(report.track_count(), 10u);

  TempDir dir;
  const std::string svg = dir.file("day.svg");
  ASSERT_TRUE(write_report(report, svg, "94111001 & <one day>"));
  const std::string document = read_file(svg);
  EXPECT_EQ(document.find("<script"), std::string::npos);
  EXPECT_EQ(document.find("href"), std::string::npos);  // nothing fetched or linked
  EXPECT_NE(document.find("94111001 &amp; &lt;one day&gt;"), std::string::npos);

  const Picture whole = render_svg(dir, svg, "");
  ASSERT_TRUE(whole.read);
  EXPECT_EQ(whole.width, 1000u);
  EXPECT_EQ(whole.height, 1070u);
  for (const char* id : {"sky", "track", "timeline"}) {
    SCOPED_TRACE(id);
    const Picture section = render_svg(dir, svg, id);
    ASSERT_TRUE(section.read);
    EXPECT_GT(section.width, 400u);
    EXPECT_GT(section.coloured(), 2000u);
  }
}

// The figures of the scatter: CEP circles and a scale bar whose labels match the
// spread; the time line spans the day.
TEST(SvgReport, NamesTheRadiiTheScaleAndTheTimes) {
  SvgReport report;
  simulated_capture(report, 86400, 60);
  const std::string document = report.document("day");
  EXPECT_NE(document.find("CEP50 "), std::string::npos);
  EXPECT_NE(document.find("CEP95 "), std::string::npos);
  EXPECT_NE(document.find("1440 fixes"), std::string::npos);
  EXPECT_NE(document.find("from 1994-11-10 00:00 to 1994-11-10 23:59 UTC"), std::string::npos);
  EXPECT_NE(document.find(">time (UTC)<"), std::string::npos);
  EXPECT_NE(document.find(">satellites tracked<"), std::string::npos);
  EXPECT_NE(document.find(">DOP<"), std::string::npos);
  EXPECT_NE(document.find(">east of the mean (m)<"), std::string::npos);
}

// Twenty fixes 1.3 to 10.3 m either side of their mean: half of them within 5.3 m, 95%
// within 10.3 m; grid lines and the scale bar every 5 m, the outermost at 15 m.
TEST(SvgReport, TheRadiiAndTheScaleOfAKnownScatter) {
  SvgReport report;
  Model model;
  constexpr double kLatitude = 0.8290313946973;
  // The prime vertical radius of curvature times cos(47.5 degrees), to a part in 10^4.
  constexpr double kMetresPerRadianEast = 6389.77e3 * 0.67559;
  for (int k = 1; k <= 10; ++k) {
    for (int side : {-1, 1}) {
      Fix fix;
      fix.latitude = kLatitude;
      fix.longitude = 0.15 + side * (k + 0.3) / kMetresPerRadianEast;
      model.fixes.add(fix);
      report.add(msg::Ba, model);
    }
  }
  ASSERT_EQ(report.fix_count(), 20u);
  const std::string document = report.document("known");
  EXPECT_NE(document.find(">CEP50 5.3 m<"), std::string::npos);
  EXPECT_NE(document.find(">CEP95 10 m<"), std::string::npos);
  EXPECT_NE(document.find(">20 fixes<"), std::string::npos);
  EXPECT_NE(document.find(">5.0 m<"), std::string::npos);  // the scale bar
  EXPECT_NE(document.find(">-15<"), std::string::npos);    // the outermost grid line
}

// A fault's date far off in one frame: a time that the GPX and the JSON leave out is
// left out of the time line too, and a span of twenty years keeps a few ticks, told by
// their dates, so that the document stays small whatever the span.
TEST(SvgReport, TheTimeLineKeepsAFewTicksWhateverTheSpan) {
  struct Case {
    uint16_t year;
    uint8_t month, day;
    size_t samples;
    const char* tick;  // a tick label the time line shows
  };
  const Case cases[] = {
      {65535, 11, 10, 1, ">00:00<"},     // no four-digit year
      {2025, 2, 29, 1, ">00:00<"},       // no such day
      {1994, 13, 10, 1, ">00:00<"},      // no such month
      {2014, 11, 10, 2, ">2000<"},       // twenty years: a tick every five years
      {1995, 6, 10, 2, ">1994-12-01<"},  // seven months: every 50 days
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    SvgReport report;
    Model model;
    model.position.year = 1994;
    model.position.month = 11;
    model.position.day = 10;
    report.add(msg::Ba, model);
    model.position.year = c.year;
    model.position.month = c.month;
    model.position.day = c.day;
    report.add(msg::Ba, model);
    EXPECT_EQ(report.sample_count(), c.samples);
    const std::string document = report.document("span");
    EXPECT_LT(document.size(), 50'000u);
    const size_t timeline = document.find("<g id=\"timeline\"");
    ASSERT_NE(timeline, std::string::npos);
    size_t lines = 0;
    for (size_t at = document.find("<line ", timeline); at != std::string::npos;
         at = document.find("<line ", at + 1)) {
      ++lines;
    }
    EXPECT_LT(lines, 60u);
    EXPECT_NE(document.find(c.tick, timeline), std::string::npos);
  }
}

// A ring of 1.54 m round the North Pole: both radii are 1.54 m, as anywhere else; the
// legend names the ring that marks the newest fix.
TEST(SvgReport, TheRadiiRoundAPoleAndTheLegendOfTheNewestFix) {
  SvgReport report;
  Model model;
  for (int k = 0; k < 8; ++k) {
    Fix fix;
    // 1.54 m from the pole (radius of curvature there a^2/b = 6399593.6 m).
    fix.latitude = std::numbers::pi / 2 - 1.54 / 6399593.6;
    fix.longitude = (45.0 * k - 180) * std::numbers::pi / 180;
    model.fixes.add(fix);
    report.add(msg::Ba, model);
  }
  const std::string document = report.document("pole");
  EXPECT_NE(document.find(">CEP50 1.5 m<"), std::string::npos);
  EXPECT_NE(document.find(">CEP95 1.5 m<"), std::string::npos);
  EXPECT_NE(document.find(">mean 90.000000\xC2\xB0N "), std::string::npos);
  EXPECT_NE(document.find(">the newest fix<"), std::string::npos);
}

// A report of nothing still renders, and says that the capture held nothing.
TEST(SvgReport, AnEmptyCaptureRendersItsFrames) {
  SvgReport report;
  TempDir dir;
  const std::string svg = dir.file("empty.svg");
  ASSERT_TRUE(write_report(report, svg, "empty"));
  const std::string document = read_file(svg);
  EXPECT_NE(document.find("no fixes in the capture"), std::string::npos);
  EXPECT_NE(document.find("no visible satellites in the capture"), std::string::npos);
  EXPECT_NE(document.find("no position messages in the capture"), std::string::npos);
  const Picture whole = render_svg(dir, svg, "");
  EXPECT_TRUE(whole.read);
}

// Tracks break where a satellite leaves the list or sets; the time line breaks between
// captures. Positions without a fix give samples but no fixes.
TEST(SvgReport, TracksEndWhenASatelliteLeavesTheList) {
  SvgReport report;
  Model model;
  const auto list = [&](std::initializer_list<std::array<int, 3>> satellites) {
    model.visibility.count = static_cast<uint8_t>(satellites.size());
    size_t k = 0;
    for (const auto& [svid, elevation, azimuth] : satellites) {
      VisibleSatellite& s = model.visibility.satellites[k++];
      s = {};
      s.svid = static_cast<uint8_t>(svid);
      s.elevation = static_cast<int8_t>(elevation);
      s.azimuth = static_cast<uint16_t>(azimuth);
    }
    report.add(msg::Bb, model);
  };
  list({{5, 10, 90}, {7, 40, 200}});
  list({{5, 11, 91}, {7, 40, 200}});   // 7 unchanged: one point more for 5 only
  list({{7, 41, 201}});                // 5 leaves
  list({{5, 20, 100}, {7, -1, 202}});  // 5 is back: a new track; 7 set
  list({{7, 5, 150}});                 // 7 rises again: a new track
  EXPECT_EQ(report.track_count(), 4u);

  model.position.year = 1994;
  model.position.month = 11;
  model.position.day = 10;
  model.position.no_tracked = 5;
  report.add(msg::Ba, model);  // no fix: a sample only
  EXPECT_EQ(report.fix_count(), 0u);
  EXPECT_EQ(report.sample_count(), 1u);
  model.position.month = 0;  // no date yet: not on the time line
  report.add(msg::Ba, model);
  EXPECT_EQ(report.sample_count(), 1u);

  Fix fix;
  fix.latitude = 0.8;
  model.fixes.add(fix);
  report.add(msg::Rn, model);
  EXPECT_EQ(report.fix_count(), 1u);
  report.add(msg::Rn, model);  // the same fix again is not a new one
  EXPECT_EQ(report.fix_count(), 1u);
  report.begin_capture();
  Model next_capture;
  next_capture.fixes.add(fix);
  report.add(msg::Ba, next_capture);
  EXPECT_EQ(report.fix_count(), 2u);
}

// The text of a labelled figure, as ">CEP50 5.3 m<" gives "5.3 m".
std::string label_after(const std::string& document, const std::string& label) {
  const size_t at = document.find(">" + label + " ");
  if (at == std::string::npos) return "";
  const size_t start = at + label.size() + 2;
  return document.substr(start, document.find('<', start) - start);
}

// Past the fixes kept one by one, the fixes are counted in cells: the radii stay those
// of every fix. A lattice of 90,000 points 1 cm apart, once (each fix kept) and twice
// (counted, in cells that grow past the first size), has the same radii and scale.
TEST(SvgReport, ALongCapturesRadiiComeFromEveryFix) {
  constexpr double kLatitude = 0.8290313946973;
  constexpr double kMetresPerRadianNorth = 6367.4e3;
  constexpr double kMetresPerRadianEast = 6389.77e3 * 0.67559;
  const auto feed = [&](SvgReport& report, int times) {
    Model model;
    for (int t = 0; t < times; ++t) {
      for (int k = 0; k < 90000; ++k) {
        Fix fix;
        fix.latitude = kLatitude + (k / 300 - 150) * 0.01 / kMetresPerRadianNorth;
        fix.longitude = 0.15 + (k % 300 - 150) * 0.01 / kMetresPerRadianEast;
        model.fixes.add(fix);
        report.add(msg::Ba, model);
      }
    }
  };
  SvgReport once, twice;
  feed(once, 1);
  feed(twice, 2);
  ASSERT_EQ(twice.fix_count(), 180000u);
  const std::string exact = once.document("once");
  const std::string counted = twice.document("twice");
  EXPECT_NE(counted.find(">180000 fixes<"), std::string::npos);
  for (const char* label : {"CEP50", "CEP95"}) {
    SCOPED_TRACE(label);
    EXPECT_NE(label_after(exact, label), "");
    EXPECT_EQ(label_after(counted, label), label_after(exact, label));
  }
  EXPECT_EQ(label_after(exact, "CEP50"), "1.2 m");
  // The outermost grid line (the scale follows the widest fix).
  EXPECT_NE(exact.find(">-1.5<"), std::string::npos);
  EXPECT_NE(counted.find(">-1.5<"), std::string::npos);
}

// Past the samples kept one by one, the time line keeps each column's lowest and
// highest values: one sample of two days with 11 satellites and a DOP of 40 still
// sets the axes and reaches the top of its column.
TEST(SvgReport, ALongTimeLineKeepsEachColumnsExtremes) {
  SvgReport report;
  Model model;
  PositionStatus& p = model.position;
  p.year = 1994;
  p.month = 11;
  for (int s = 0; s < 2 * 86400; ++s) {
    p.day = static_cast<uint8_t>(10 + s / 86400);
    p.hour = static_cast<uint8_t>(s / 3600 % 24);
    p.minutes = static_cast<uint8_t>(s / 60 % 60);
    p.seconds = s % 60;
    const bool spike = s == 30 * 3600;
    p.no_tracked = spike ? 11 : 6;
    p.dop = spike ? 40 : 2;
    report.add(msg::Ba, model);
  }
  ASSERT_EQ(report.sample_count(), 172800u);
  const std::string document = report.document("two days");
  EXPECT_NE(document.find("172800 position messages"), std::string::npos);
  EXPECT_NE(document.find(">12<"), std::string::npos);  // the top of the tracked axis
  EXPECT_NE(document.find(">40<"), std::string::npos);  // the top of the DOP axis
  // A column from 11 satellites (y 58.3) down to 6, and one from a DOP of 40 (the top,
  // y 250) down to 2.
  EXPECT_NE(document.find(",58.3L"), std::string::npos);
  EXPECT_NE(document.find(",250.0L"), std::string::npos);
}

// A satellite's pass retraced day after day is drawn once past the sky's first points,
// and each pass is still counted.
TEST(SvgReport, RetracedPassesAreDrawnOnce) {
  SvgReport report;
  Model model;
  const auto pass = [&] {
    for (int step = 0; step <= 180; ++step) {
      model.visibility.count = 1;
      VisibleSatellite& s = model.visibility.satellites[0];
      s = {};
      s.svid = 9;
      s.elevation = static_cast<int8_t>(step <= 90 ? step : 180 - step);
      s.azimuth = static_cast<uint16_t>(step);
      report.add(msg::Bb, model);
    }
    model.visibility.count = 0;
    report.add(msg::Bb, model);  // the satellite has set
  };
  const auto polylines = [&] {
    const std::string document = report.document("sky");
    size_t n = 0;
    for (size_t at = document.find("<polyline"); at != std::string::npos;
         at = document.find("<polyline", at + 1)) {
      ++n;
    }
    return n;
  };
  for (int day = 0; day < 400; ++day) pass();
  const size_t drawn = polylines();
  for (int day = 0; day < 400; ++day) pass();
  EXPECT_EQ(report.track_count(), 800u);
  EXPECT_EQ(polylines(), drawn);
  EXPECT_LT(drawn, 400u);
  EXPECT_NE(report.document("sky").find("800 satellite passes"), std::string::npos);
}

// A failed write is reported with its reason.
TEST(SvgReport, AWriteErrorIsReported) {
  SvgReport report;
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(report.write(full, "x"), ENOSPC);
  std::fclose(full);
}

}  // namespace
}  // namespace rx
