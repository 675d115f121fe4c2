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

#include "conversions/geodesy.h"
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

  size_t fix_count() const { return fix_count_; }
  size_t sample_count() const { return sample_count_; }
  // Passes of satellites across the sky (a satellite coming into view begins one).
  size_t track_count() const { return passes_; }

  // The whole document, `title` (a capture's name, say) in its heading.
  std::string document(std::string_view title) const;
  // Writes the document to `file` and flushes it: 0, or the errno of the failure.
  int write(std::FILE* file, std::string_view title) const;

 private:
  // A fix as the mean and the scatter take it, Earth-centred: made once when it comes,
  // not again for the report.
  struct TimedFix {
    Ecef at;
  };
  struct Sample {
    double time;  // seconds since 1970, UTC
    uint8_t tracked;
    double dop;
    bool joins;  // continues the sample before it
  };
  // The samples of one slot of time (past kExactSamples): the lowest and highest values
  // of each series, and whether the slot's first sample continues the one before it.
  struct SampleSpan {
    int64_t slot;  // of span_seconds_ from 1970
    double time;   // the earliest sample's
    uint8_t low_tracked, high_tracked;
    double low_dop, high_dop;
    bool joins;
  };
  // The fixes counted in square cells of a local frame (past kExactFixes): the scatter's
  // radii then come from the cells' centres, within half a cell's diagonal of the
  // exact ones. When too many cells are taken, the cells double in size.
  struct FixCell {
    int32_t east, north;
    uint32_t count;  // 0: the slot is free
  };
  struct FixGrid {
    LocalFrame frame;
    double cell = 0;  // metres
    std::vector<FixCell> slots, spare;
    size_t used = 0;
    void start(const Ecef& origin);
    void add(const Enu& offset);
    void insert(std::vector<FixCell>& into, int32_t east, int32_t north, uint32_t count);
    void coarsen();
  };
  struct SkyPoint {
    float azimuth, elevation;  // degrees
  };
  struct SkyTrack {
    uint8_t svid = 0;
    uint8_t health = 0;  // as last reported
    uint32_t count = 0;  // of its points in sky_points_
    SkyPoint last{};
  };
  // A point of a track; the points of all tracks share one store, so that a pass
  // beginning allocates nothing of its own.
  struct TrackPoint {
    SkyPoint point;
    uint32_t track;
  };

  void add_fix(const Fix& fix);
  void add_sample(const PositionStatus& position);
  void add_span(const Sample& sample);
  void add_visible_list(const std::array<VisibleSatellite, 12>& satellites, size_t count);
  void keep_for_drawing(const TimedFix& fix);
  void end_pass(size_t svid);
  void start_sky_dedupe();
  void add_sky_point(size_t track, const SkyPoint& point);

  std::string sky_group() const;
  std::string track_group() const;
  std::string timeline_group() const;

  // Every fix and sample while there are few; past that, bounded summaries of them, so
  // that the report of a long capture takes no more memory than a day's.
  std::vector<TimedFix> fixes_;
  std::vector<Sample> samples_;
  size_t fix_count_ = 0, sample_count_ = 0;
  EcefMean fix_sum_;
  FixGrid grid_;  // in use once fixes_ is given up
  bool gridded_ = false;
  // Fixes for the scatter's points: those whose number is a multiple of draw_stride_.
  std::vector<TimedFix> drawn_;
  size_t draw_stride_ = 1;
  size_t drawn_seen_ = 0;  // fixes offered to drawn_
  TimedFix newest_{};
  double previous_time_ = 0;       // of the last sample
  std::vector<SampleSpan> spans_;  // by slot, in use once samples_ is given up
  double span_seconds_ = 1;
  bool spanned_ = false;
  std::vector<SkyTrack> tracks_;
  // The track each SVID is drawing now, as an index into tracks_; -1 for none.
  std::array<int32_t, 256> open_track_;
  // Whether each SVID is in view now (a bit each, so that the passes a visible list
  // ends are found a word at a time), and the point of its pass not yet drawn: past
  // kExactSkyPoints, a point where an earlier pass of the satellite has been (in whole
  // degrees) adds nothing but the link to the next new one. A long capture's passes
  // retrace earlier days' paths; they are drawn once, so that the sky takes no more
  // room than a day's or two.
  using SvidSet = std::array<uint64_t, 4>;
  SvidSet in_pass_{};
  std::array<bool, 256> held_{};
  std::array<SkyPoint, 256> held_point_{};
  // Per SVID, a bit per degree of sky: where earlier passes were, then where this one was.
  std::vector<std::vector<uint64_t>> visited_;
  size_t passes_ = 0;
  std::vector<TrackPoint> sky_points_;
  bool sky_deduped_ = false;
  uint32_t fixes_stored_ = 0;  // FixHistory::stored at the last fix taken
  bool joins_ = false;         // the next sample continues the time line
  ReferencePoint reference_;
  double first_time_ = 0, last_time_ = 0;  // of the samples
};

}  // namespace rx
