#include "session/default_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace rx {

namespace {

bool plausible(const ReferencePoint& p) {
  if (!std::isfinite(p.ref_latitude) || !std::isfinite(p.ref_longitude) ||
      !std::isfinite(p.ref_height)) {
    return false;
  }
  return std::fabs(p.ref_latitude) <= 324000000.0 && std::fabs(p.ref_longitude) <= 324000000.0 &&
         std::fabs(p.ref_height) <= 1800000.0;
}

}  // namespace

bool read_default_data_file(const std::filesystem::path& path, ReferencePoint& point) {
  point = ReferencePoint{};
  // Only a regular file is data: a directory or a FIFO of that name is no file at all
  // (and a FIFO must not hold the start-up in open()).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  std::FILE* file = nullptr;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) file = fdopen(fd, "r");
  if (!file) {
    ::close(fd);
    return false;
  }
  double values[3] = {0.0, 0.0, 0.0};
  // A number that cannot be read leaves it and the ones after it at zero.
  (void)std::fscanf(file, "%lf, %lf, %lf", &values[0], &values[1], &values[2]);
  std::fclose(file);
  point = ReferencePoint{values[0], values[1], values[2]};
  if (!plausible(point)) point = ReferencePoint{};
  return true;
}

bool write_default_data_file(const std::filesystem::path& path, const ReferencePoint& point) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (!file) return false;
  bool ok = std::fprintf(file, "%.14f, %.14f, %.14f", point.ref_latitude, point.ref_longitude,
                         point.ref_height) > 0;
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  std::error_code error;
  if (ok) std::filesystem::rename(temporary, path, error);
  if (!ok || error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace rx
