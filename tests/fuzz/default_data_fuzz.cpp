// The reader of the saved reference point: whatever the file holds, the point read is
// finite and plausible (or zero), and writing it back and reading it again gives the
// same point.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/scratch_directory.h"
#include "session/default_data.h"

namespace {

bool same(double a, double b) {
  return std::fabs(a - b) <= 1e-6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path directory = rx::fuzz::ScratchDirectory::get().path();
  const std::filesystem::path path = directory / rx::kDefaultDataFile;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  rx::ReferencePoint point{1.0, 2.0, 3.0};
  if (!rx::read_default_data_file(path, point)) std::abort();
  if (!std::isfinite(point.ref_latitude) || !std::isfinite(point.ref_longitude) ||
      !std::isfinite(point.ref_height)) {
    std::abort();
  }
  if (!rx::write_default_data_file(path, point)) std::abort();
  rx::ReferencePoint again{};
  if (!rx::read_default_data_file(path, again)) std::abort();
  if (!same(point.ref_latitude, again.ref_latitude) ||
      !same(point.ref_longitude, again.ref_longitude) ||
      !same(point.ref_height, again.ref_height)) {
    std::abort();
  }
  rx::fuzz::ScratchDirectory::get().empty();
  return 0;
}
