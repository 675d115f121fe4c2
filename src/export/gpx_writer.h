#pragma once
// A GPX 1.1 track of the position messages: one track, one segment per capture, one
// point per position message (Ba, Ea, and the link unit's event position Rn when it is
// given in latitude and longitude).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "export/message_json.h"
#include "export/output_file.h"
#include "model/model.h"

namespace rx {

struct GpxPoint {
  double lat_deg = 0;
  double lon_deg = 0;
  bool has_ele = false;
  double ele_m = 0;                // above mean sea level
  char time[kIsoTimeSize]{};       // empty: no time
  const char* fix = nullptr;       // "none", "2d", "3d"; nullptr: not known
  int sat = -1;                    // satellites tracked; -1: not known
  const char* dop_name = nullptr;  // "hdop", "vdop" or "pdop"
  double dop = 0;
};

// The point of a message just decoded into `model`; false for a message that carries
// no position in latitude and longitude.
bool gpx_point(int16_t index, const Model& model, GpxPoint& point);

class GpxWriter {
 public:
  GpxWriter() = default;
  GpxWriter(const GpxWriter&) = delete;
  GpxWriter& operator=(const GpxWriter&) = delete;

  // Opens the document (under a temporary name until close()) and writes its head,
  // with the track named `track_name`. An existing file is replaced only when `replace`
  // is set. Returns 0 or errno.
  int open(const std::filesystem::path& path, bool replace, std::string_view track_name);
  bool is_open() const { return out_.is_open(); }
  // One segment per capture.
  void begin_segment();
  // Writes the point; false, writing nothing, for a point that no GPX 1.1 document may
  // hold (a latitude past 90 degrees, a longitude past 180), which is counted.
  bool add(const GpxPoint& point);
  // Points refused by add() since open().
  uint64_t left_out() const { return left_out_; }
  void end_segment();
  // Writes the tail, closes and gives the document its name; returns 0 or the errno of
  // the first write error, after which no document is left under the name.
  int close();
  // Closes without a document (as the destructor does when close() was not called).
  void abandon() { out_.abandon(); }

 private:
  void write(std::string_view text);
  OutputFile out_;
  bool in_segment_ = false;
  int error_ = 0;
  uint64_t left_out_ = 0;
};

}  // namespace rx
