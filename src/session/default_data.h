#pragma once
// GPS_DFLT.DTA: the operator's reference point kept between runs, one text line
// "lat, lon, height" (radians, radians, metres) with 14 decimals.
#include <filesystem>

#include "model/model.h"

namespace rx {

inline constexpr const char* kDefaultDataFile = "GPS_DFLT.DTA";

// Reads the file into `point` (zeros for numbers that cannot be read, and all zeros
// for implausible or non-finite values). Returns false when it cannot be opened.
bool read_default_data_file(const std::filesystem::path& path, ReferencePoint& point);
// Writes the file through a temporary file renamed over the old one, so that a failed
// write never destroys the saved point. Returns false when it could not be written.
bool write_default_data_file(const std::filesystem::path& path, const ReferencePoint& point);

}  // namespace rx
