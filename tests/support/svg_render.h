#pragma once
// SVG documents rendered by a real renderer (rsvg-convert, Debian package librsvg2-bin)
// into PNG, and the PNG read back with libpng, so that a test can tell that a section of
// a picture is drawn.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace rx::testing {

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

inline Picture read_png(const std::string& path) {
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

// Renders the SVG file, or only its element of `id`, on white into a PNG in `dir`, and
// reads the picture back; a failed render is a test failure with rsvg-convert's message.
inline Picture render_svg(const TempDir& dir, const std::string& svg, const std::string& id) {
  const std::string png = dir.file((id.empty() ? "whole" : id) + ".png");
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

}  // namespace rx::testing
