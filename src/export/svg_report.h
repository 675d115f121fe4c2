#pragma once
// A self-contained SVG report of one or more captures: the sky track of every
// satellite (group id "sky"), the horizontal scatter of the fixes around their mean
// with their CEP50 and CEP95 circles and a scale bar (id "track"), and the satellites
// tracked and the DOP against time (id "timeline"). No script, nothing fetched.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"

namespace rx {

class SvgReport {
 public:
  SvgReport();

  // After each valid frame has been decoded into `model`: position messages give the
  // fixes and the time line, the visible lists (Bb, Cd, Fd) the satellites' tracks.
  void add(int16_t index, const Model& model);
  // A new capture begins: tracks and time lines do not join across the break.
  void begin_capture();

  size_t fix_count() const { return fixes_.size(); }
  size_t sample_count() const { return samples_.size(); }
  size_t track_count() const { return tracks_.size(); }

  // The whole document, `title` (a capture's name, say) in its heading.
  std::string document(std::string_view title) const;
  // Writes the document to `file` and flushes it: 0, or the errno of the failure.
  int write(std::FILE* file, std::string_view title) const;

 private:
  struct TimedFix {
    double latitude, longitude;  // radians
    double height;               // metres above the ellipsoid
  };
  struct Sample {
    double time;  // seconds since 1970, UTC
    uint8_t tracked;
    double dop;
    bool joins;  // continues the sample before it
  };
  struct SkyPoint {
    float azimuth, elevation;  // degrees
  };
  struct SkyTrack {
    uint8_t svid = 0;
    uint8_t health = 0;  // as last reported
    std::vector<SkyPoint> points;
  };

  void add_fix(const Fix& fix);
  void add_sample(const PositionStatus& position);
  void add_visible_list(const std::array<VisibleSatellite, 12>& satellites, size_t count);

  std::string sky_group() const;
  std::string track_group() const;
  std::string timeline_group() const;

  std::vector<TimedFix> fixes_;
  std::vector<Sample> samples_;
  std::vector<SkyTrack> tracks_;
  // The track each SVID is drawing now, as an index into tracks_; -1 for none.
  std::array<int32_t, 256> open_track_;
  uint32_t fixes_stored_ = 0;  // FixHistory::stored at the last fix taken
  bool joins_ = false;         // the next sample continues the time line
  ReferencePoint reference_;
  double first_time_ = 0, last_time_ = 0;  // of the samples
};

}  // namespace rx
