// The SVG report, rendered by a real SVG renderer (rsvg-convert) and read back as PNG:
// the whole document renders, and each section draws coloured pixels of its own.
#include "export/svg_report.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode/decode.h"
#include "link/message_table.h"
#include "sim/messages.h"
#include "sim/navigation.h"
#include "sim/settings.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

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

struct Picture {
  bool read = false;
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Pixels of a clear colour: neither grey nor white, whatever their brightness.
  size_t coloured() const {
    size_t count = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
      const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
      const int spread = std::max({r, g, b}) - std::min({r, g, b});
      if (rgba[i + 3] > 128 && spread > 60) ++count;
    }
    return count;
  }
};

Picture read_png(const std::string& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGBA;
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return picture;
  }
  picture.read = true;
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

// Renders the document, or only the element of `id`, on white; the picture read back.
Picture render(const TempDir& dir, const std::string& svg, const std::string& id) {
  const std::string png = dir.file((id.empty() ? "all" : id) + ".png");
  std::string command = "rsvg-convert --background-color=white";
  if (!id.empty()) command += " --export-id=" + id;
  command += " -o '" + png + "' '" + svg + "' 2>'" + dir.file("rsvg.err") + "'";
  const int status = std::system(command.c_str());
  if (status != 0) {
    std::ifstream err(dir.file("rsvg.err"));
    std::stringstream text;
    text << err.rdbuf();
    ADD_FAILURE() << command << " failed (" << status << "): " << text.str();
    return {};
  }
  return read_png(png);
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

  const Picture whole = render(dir, svg, "");
  ASSERT_TRUE(whole.read);
  EXPECT_EQ(whole.width, 1000u);
  EXPECT_EQ(whole.height, 1070u);
  for (const char* id : {"sky", "track", "timeline"}) {
    SCOPED_TRACE(id);
    const Picture section = render(dir, svg, id);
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
  const Picture whole = render(dir, svg, "");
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
