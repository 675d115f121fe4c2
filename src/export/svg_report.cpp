/*
 * Gathers fixes, position samples and satellite sightings message by message and draws them as one
 * SVG page with a sky plot, a scatter of the fixes and a time line. begin_capture() cuts the open
 * passes and the joined line between captures while the totals run on, and add() sends each
 * message to the fix, sample or satellite path. Each path keeps exact data up to a limit, then
 * replays it into a compact form: cells, spans of time, or bits for degrees of sky already drawn.
 * write() builds the whole document in memory through the three group methods, which change no
 * state, and then sends it to the stream.
 */
#include "export/svg_report.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include "conversions/geodesy.h"
#include "conversions/plot_geometry.h"
#include "conversions/utc_time.h"
#include "export/xml_text.h"
#include "link/message_table.h"

namespace rx {

namespace {

// The page: a heading, the sky plot and the track side by side, the time line below.
constexpr double kWidth = 1000;
// The time line ends at 570 + 480 = 1050, which leaves the same 20 pixels of margin as at the
// sides, where the panels run from 20 to 490 and from 510 to 980.
constexpr double kHeight = 1070;
constexpr double kPanel = 470;  // sky and track panels are square
constexpr double kPanelTop = 80;
constexpr double kTimelineTop = 570;
constexpr double kTimelineHeight = 480;

// Samples further apart than this do not join in the time line.
constexpr double kTimelineGap = 300;  // seconds
// More points than these are thinned for drawing; figures use every one.
constexpr size_t kMostScatterPoints = 4000;
// One column for each pixel of the time line's plot, whose width is (1000 - 40 - 30) - 70 = 860; a
// change to the margins in timeline_group() needs a change here.
constexpr size_t kTimelineColumns = 860;
// Past these counts (more than a day of fixes and samples at 1 Hz), fixes are counted
// in cells and samples summarised in spans of time, so that memory stays bounded.
constexpr size_t kExactFixes = 100'000;
constexpr size_t kExactSamples = 100'000;
// The cells' table: slots for twice the most cells taken, so that probes stay short.
constexpr size_t kGridSlotBits = 17;
// A power of two, since insert() wraps its probe with the mask kGridSlots - 1 and takes the first
// slot from the top kGridSlotBits bits of a product.
constexpr size_t kGridSlots = size_t{1} << kGridSlotBits;
// Half of the 131072 slots. The probe in insert() ends at a match or an empty slot, so the table
// must never fill up.
constexpr size_t kMostCells = kGridSlots / 2;
constexpr double kFirstCell = 0.001;  // metres
// Cells stay within the range of their indices.
constexpr double kMostCellIndex = 1e9;
// Spans of time: at least four in every column of the time line.
constexpr size_t kMostSpans = 8192;
// Past this many points of the sky, a point where an earlier pass of the same satellite
// has been is drawn no more (a long capture's passes retrace earlier days' paths).
constexpr size_t kExactSkyPoints = 50'000;
// Words of a bit per whole degree of the sky (azimuth 0 to 359, elevation 0 to 90).
constexpr size_t kSkyWords = (360 * 91 + 63) / 64;
// Fixes kept for drawing the scatter (of which at most kMostScatterPoints are drawn).
constexpr size_t kDrawKept = 4 * kMostScatterPoints;

// Colours that stay apart on white; a satellite keeps its colour for the whole report.
constexpr const char* kTrackColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                         "#17becf", "#8c564b", "#e377c2", "#7f7f00", "#393b79"};

// Numbers for the document, with a point as decimal mark whatever the locale.
std::string num(double value, int decimals = 1) {
  // NaN and infinity have no form that an SVG attribute accepts, so they are written as 0 and the
  // document stays readable.
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

// The content is escaped here, but the attributes go in as they stand, so callers must pass
// well-formed markup in them. The same holds for line() and circle().
void text(std::string& out, double x, double y, std::string_view content,
          std::string_view attributes = "") {
  out += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"";
  if (!attributes.empty()) {
    out += ' ';
    out += attributes;
  }
  out += '>';
  out += xml_escaped(content);
  out += "</text>\n";
}

void line(std::string& out, double x1, double y1, double x2, double y2,
          std::string_view attributes) {
  out += "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
         num(y2) + "\" ";
  out += attributes;
  out += "/>\n";
}

void circle(std::string& out, double cx, double cy, double r, std::string_view attributes) {
  out += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" ";
  out += attributes;
  out += "/>\n";
}

void panel(std::string& out, double width, double height, std::string_view heading) {
  out += "<rect x=\"0\" y=\"0\" width=\"" + num(width) + "\" height=\"" + num(height) +
         "\" fill=\"#ffffff\" stroke=\"#888888\"/>\n";
  text(out, 12, 22, heading, "font-size=\"16\" font-weight=\"bold\"");
}

// Seconds since 1970 of a position's date and time; NaN where the GPX and the JSON give
// no time either.
double seconds_of(const PositionStatus& p) {
  // A date or time out of range gives no value, which becomes NaN here; add_sample() drops such a
  // position instead of placing it wrongly on the axis.
  const std::optional<UtcTime> time =
      valid_utc_time(p.year, p.month, p.day, p.hour, p.minutes, p.seconds);
  return time ? unix_seconds(*time) : NAN;
}

std::string clock_text(double seconds) {
  const int64_t whole = static_cast<int64_t>(std::floor(seconds));
  // The remainder of a negative number is negative in C++, so a day is added and the remainder
  // taken again: -1 second gives -1 + 86400 = 86399, which is 23:59 of the day before.
  const int64_t of_day = ((whole % 86400) + 86400) % 86400;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", static_cast<int>(of_day / 3600),
                static_cast<int>(of_day / 60 % 60));
  return buffer;
}

std::string date_text(double seconds) {
  int64_t year = 0;
  unsigned month = 0, day = 0;
  // Rounding down, not towards zero, puts times before 1970 on the right day: -1 second is day -1,
  // 1969-12-31, and not day 0.
  civil_from_days(static_cast<int64_t>(std::floor(seconds / 86400.0)), year, month, day);
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(year), month,
                day);
  return buffer;
}

std::string date_time_text(double seconds) {
  return date_text(seconds) + " " + clock_text(seconds);
}

// A length in metres as the scatter's labels give it.
std::string metres_text(double metres) {
  // The decimals shrink as the length grows: 0.05 gives "0.05 m", 1234 gives "1.2 km" and 12345
  // gives "12 km".
  if (metres >= 1000) return num(metres / 1000.0, metres >= 10000 ? 0 : 1) + " km";
  if (metres >= 10) return num(metres, 0) + " m";
  if (metres >= 1) return num(metres, 1) + " m";
  return num(metres, 2) + " m";
}

// A tick label for multiples of `step`, with as many decimals as the step needs.
std::string tick_text(double value, double step) {
  const int decimals = step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
  // Ticks are reached by adding steps up, so the one at zero may come out as a tiny positive or
  // negative number; it is set to 0 to avoid a label such as "-0".
  return num(std::fabs(value) < step * 1e-6 ? 0.0 : value, decimals);
}

}  // namespace

// One set of visited degrees for each value a one-byte satellite number can have. The sets start
// empty and get their words when the thinning of the sky first needs them. An open track of -1
// means none, as 0 is a valid index into tracks_.
SvgReport::SvgReport() : visited_(256) {
  open_track_.fill(-1);
}

// To be called before the messages of each further capture. Passes are closed so that no track
// runs from one capture into the next, and the stored count goes back to 0 so that a fresh model's
// first fix is seen as new. Totals, tracks and samples gathered so far stay.
void SvgReport::begin_capture() {
  for (size_t svid = 0; svid < open_track_.size(); ++svid) end_pass(svid);
  fixes_stored_ = 0;
  joins_ = false;
}

// Called after the model has taken in the message, since the values are read from the model and
// the index just tells which part may have changed.
void SvgReport::add(int16_t index, const Model& model) {
  if (index == msg::Ba || index == msg::Ea || index == msg::Rn) {
    // Several kinds of message lead here, and not each of them stores a fix. Comparing the running
    // count of stored fixes keeps one fix from being counted twice. Of several fixes stored since
    // the last call, just the newest is taken.
    if (model.fixes.stored != fixes_stored_ && model.fixes.count > 0) {
      fixes_stored_ = model.fixes.stored;
      add_fix(model.fixes.newest());
      reference_ = model.fixes.reference;
    }
    // The time line counts position messages, not fixes, so a sample is added even when the fix
    // was not new; Rn brings a fix but no sample.
    if (index != msg::Rn) add_sample(model.position);
  } else if (index == msg::Bb) {
    add_visible_list(model.visibility.satellites, model.visibility.count);
  } else if (index == msg::Cd || index == msg::Fd) {
    add_visible_list(model.selection.satellites, model.selection.count);
  }
}

// Counts the fix and adds it to the sum behind the mean in either mode, then stores it. The first
// 100000 are kept whole; the next one switches to the grid for good, and the earlier ones are
// replayed into it first, in order, so that the cells and the drawing list cover the capture from
// its start.
void SvgReport::add_fix(const Fix& fix) {
  const TimedFix timed{ecef_of(fix.latitude, fix.longitude, fix.height)};
  const Ecef& at = timed.at;
  ++fix_count_;
  newest_ = timed;
  fix_sum_.add(at);
  if (!gridded_) {
    if (fixes_.size() < kExactFixes) {
      fixes_.push_back(timed);
      return;
    }
    // From here on the fixes are counted in cells about the mean so far, which a
    // receiver that stands still hardly leaves.
    gridded_ = true;
    // The origin stays fixed from here on, while the mean moves with each further fix;
    // track_group() makes up for the difference by subtracting the present mean, measured in this
    // frame.
    grid_.start(fix_sum_.mean());
    drawn_.reserve(kDrawKept);
    for (const TimedFix& earlier : fixes_) {
      grid_.add(grid_.frame.enu_of(earlier.at));
      keep_for_drawing(earlier);
    }
    fixes_ = {};
  }
  grid_.add(grid_.frame.enu_of(at));
  keep_for_drawing(timed);
}

// Keeps an even sample of the fixes in bounded memory: those whose number, counted from 0, is a
// multiple of the stride. With a stride of 1 the list is full at number 16000; numbers 0, 2, ...
// 15998 stay, the stride becomes 2, and 16000 is appended as the next multiple.
void SvgReport::keep_for_drawing(const TimedFix& fix) {
  const size_t number = drawn_seen_++;
  if (number % draw_stride_ != 0) return;
  if (drawn_.size() == kDrawKept) {
    // Every other one goes: those kept are the multiples of twice the stride, and so is
    // this one, kDrawKept being even.
    size_t kept = 0;
    // Copying forwards within the list works because the target index is never ahead of the source
    // index.
    for (size_t i = 0; i < drawn_.size(); i += 2) drawn_[kept++] = drawn_[i];
    drawn_.resize(kept);
    draw_stride_ *= 2;
  }
  drawn_.push_back(fix);
}

// Both tables get their full size at once, so that coarsen() can refill the spare one and swap the
// two without allocating. A count of 0 marks an empty slot.
void SvgReport::FixGrid::start(const Ecef& origin) {
  frame = LocalFrame(origin);
  cell = kFirstCell;
  slots.assign(kGridSlots, FixCell{0, 0, 0});
  spare.assign(kGridSlots, FixCell{0, 0, 0});
  used = 0;
}

// Adds a count to a cell by open addressing: from the hashed slot it steps on until it meets the
// cell or an empty slot. `used` rises for whichever table is being filled, so it must be set to 0
// before a table is filled afresh.
void SvgReport::FixGrid::insert(std::vector<FixCell>& into, int32_t east, int32_t north,
                                uint32_t count) {
  // The indices go through uint32_t first: a negative north index would otherwise be widened with
  // its sign and overwrite the east half of the key.
  const uint64_t key = uint64_t{static_cast<uint32_t>(east)} << 32 | static_cast<uint32_t>(north);
  for (size_t i = (key * 0x9E3779B97F4A7C15ull) >> (64 - kGridSlotBits);;
       i = (i + 1) & (kGridSlots - 1)) {
    FixCell& slot = into[i];
    if (slot.count == 0) {
      slot = {east, north, count};
      ++used;
      return;
    }
    if (slot.east == east && slot.north == north) {
      // Counts are added, not raised by one, because coarsen() moves whole cells and several of
      // them may land in one.
      slot.count += count;
      return;
    }
  }
}

void SvgReport::FixGrid::add(const Enu& offset) {
  // A NaN or an infinity must stop here: the loop below would not end for an infinite offset, and
  // converting NaN to an integer is undefined.
  if (!std::isfinite(offset.east) || !std::isfinite(offset.north)) return;
  // The limit of 1e9 fits in an int32_t, so the casts below cannot overflow. An offset of 2000 km
  // would be index 2e9 with cells of 1 mm; one doubling to 2 mm brings it to 1e9, which is taken.
  while (std::max(std::fabs(offset.east), std::fabs(offset.north)) / cell > kMostCellIndex) {
    coarsen();
  }
  // Rounding down, not towards zero, keeps all cells the same size: -0.5 mm falls in cell -1 and
  // 0.5 mm in cell 0, where truncation would put both in cell 0.
  insert(slots, static_cast<int32_t>(std::floor(offset.east / cell)),
         static_cast<int32_t>(std::floor(offset.north / cell)), 1);
  // If the cells lie far apart one doubling may merge few of them, and the next fix then doubles
  // again. Indices are below 2^30 in size, so 30 halvings bring any of them to 0 or -1, and the
  // table stays far from full.
  if (used > kMostCells) coarsen();
}

// Doubles the cell size by moving each count into the spare table. No fix is lost, but the
// positions within the old cells are, so the grid never gets finer again.
void SvgReport::FixGrid::coarsen() {
  cell *= 2;
  std::fill(spare.begin(), spare.end(), FixCell{0, 0, 0});
  used = 0;
  // Halving an index rounds it down: cell k of the new size holds cells 2k and 2k + 1.
  for (const FixCell& c : slots) {
    // The right shift rounds down for negative indices too, as add() does: cells -2 and -1 both
    // become -1, where a division by 2 would turn -1 into 0.
    if (c.count != 0) insert(spare, c.east >> 1, c.north >> 1, c.count);
  }
  slots.swap(spare);
}

// Adds one position to the time line. Whether it joins the one before is decided now, in order of
// arrival, and kept with the sample, because the spans no longer know their neighbours. A position
// without a valid time is passed over and does not break the line by itself.
void SvgReport::add_sample(const PositionStatus& position) {
  const double time = seconds_of(position);
  if (std::isnan(time)) return;
  // The difference counts in both directions, so a clock that steps back by up to 300 seconds
  // still joins, while a greater jump either way starts a new piece.
  const bool joins =
      joins_ && sample_count_ > 0 && std::fabs(time - previous_time_) <= kTimelineGap;
  if (sample_count_ == 0) {
    first_time_ = last_time_ = time;
  } else {
    // Times may go backwards, so the ends of the axis are the smallest and largest time and not
    // those of the first and last sample.
    first_time_ = std::min(first_time_, time);
    last_time_ = std::max(last_time_, time);
  }
  ++sample_count_;
  previous_time_ = time;
  joins_ = true;
  const Sample sample{time, position.no_tracked, position.dop, joins};
  if (!spanned_) {
    if (samples_.size() < kExactSamples) {
      samples_.push_back(sample);
      return;
    }
    spanned_ = true;
    // One more than the limit, because add_span() inserts first and merges afterwards.
    spans_.reserve(kMostSpans + 1);
    for (const Sample& earlier : samples_) add_span(earlier);
    // timeline_group() draws both lists one after the other, so samples left here would appear a
    // second time.
    samples_ = {};
  }
  add_span(sample);
}

// Merges a sample into the span that covers its time, keeping the lowest and highest values so
// that a short peak survives. Spans are sorted by slot, with at most one per slot; slots without
// samples take no entry.
void SvgReport::add_span(const Sample& sample) {
  const auto slot = static_cast<int64_t>(std::floor(sample.time / span_seconds_));
  // Times mostly rise, so a new slot usually belongs at the end; the binary search is for a time
  // at or before the last span.
  auto at = spans_.end();
  if (!spans_.empty() && spans_.back().slot >= slot) {
    at = std::lower_bound(spans_.begin(), spans_.end(), slot,
                          [](const SampleSpan& span, int64_t s) { return span.slot < s; });
  }
  if (at != spans_.end() && at->slot == slot) {
    at->low_tracked = std::min(at->low_tracked, sample.tracked);
    at->high_tracked = std::max(at->high_tracked, sample.tracked);
    at->low_dop = std::min(at->low_dop, sample.dop);
    at->high_dop = std::max(at->high_dop, sample.dop);
    // A span's join tells whether its earliest sample continues the line, so it changes together
    // with the time.
    if (sample.time < at->time) {
      at->time = sample.time;
      at->joins = sample.joins;
    }
    return;
  }
  spans_.insert(at, SampleSpan{slot, sample.time, sample.tracked, sample.tracked, sample.dop,
                               sample.dop, sample.joins});
  // A loop, since spans that lie far apart may have no neighbour to merge with at the first
  // doubling.
  while (spans_.size() > kMostSpans) {
    // Spans twice as long: neighbours of one new slot become one.
    span_seconds_ *= 2;
    size_t kept = 0;
    for (const SampleSpan& span : spans_) {
      // Slot numbers halve as the length doubles: slots 6 and 7 both become 3, the same as
      // dividing their times by the new length. Sorted order is kept, so those that merge are next
      // to each other.
      const int64_t merged = span.slot >> 1;
      if (kept > 0 && spans_[kept - 1].slot == merged) {
        // The time and join of the earlier span stay, as the merged one begins there. Working
        // within the same list is possible because the write position never passes the read
        // position.
        SampleSpan& into = spans_[kept - 1];
        into.low_tracked = std::min(into.low_tracked, span.low_tracked);
        into.high_tracked = std::max(into.high_tracked, span.high_tracked);
        into.low_dop = std::min(into.low_dop, span.low_dop);
        into.high_dop = std::max(into.high_dop, span.high_dop);
      } else {
        spans_[kept] = span;
        spans_[kept].slot = merged;
        ++kept;
      }
    }
    spans_.resize(kept);
  }
}

// The one place where points are added. The points of all tracks share one list in order of
// arrival, and sky_group() uses each track's count to set them apart, so the counts must match the
// list exactly.
void SvgReport::add_sky_point(size_t track, const SkyPoint& point) {
  sky_points_.push_back({point, static_cast<uint32_t>(track)});
  ++tracks_[track].count;
  tracks_[track].last = point;
}

// Runs once, when the sky has more points than are kept exactly. It marks the degrees of the
// points drawn so far, so that later passes can be compared with them.
void SvgReport::start_sky_dedupe() {
  sky_deduped_ = true;
  for (size_t t = 0; t < tracks_.size(); ++t) {
    std::vector<uint64_t>& visited = visited_[tracks_[t].svid];
    // Two halves: the first holds the degrees of finished passes, the second those of the present
    // pass. They are kept apart so that a pass is not taken for a retrace of itself.
    if (visited.empty()) visited.assign(2 * kSkyWords, 0);
  }
  for (const TrackPoint& p : sky_points_) {
    const uint8_t svid = tracks_[p.track].svid;
    const size_t base = open_track_[svid] == static_cast<int32_t>(p.track) ? kSkyWords : 0;
    const auto degree =
        static_cast<size_t>(p.point.elevation) * 360 + static_cast<size_t>(p.point.azimuth);
    // One bit per degree: elevation 45 and azimuth 10 give 45 * 360 + 10 = 16210, which is word
    // 253, bit 18. The highest, 90 * 360 + 359 = 32759, falls in the last of the 512 words.
    visited_[svid][base + degree / 64] |= uint64_t{1} << (degree % 64);
  }
}

// Closes a satellite's pass. A point held back is drawn first if the pass has a track, so the line
// reaches the last place seen; a pass that merely retraced earlier ones has no track and leaves
// nothing. begin_capture() also calls this for satellites that are not in a pass.
void SvgReport::end_pass(size_t svid) {
  // The pass ends where the satellite was last seen.
  if (open_track_[svid] >= 0 && held_[svid]) {
    add_sky_point(static_cast<size_t>(open_track_[svid]), held_point_[svid]);
  }
  open_track_[svid] = -1;
  held_[svid] = false;
  const uint64_t bit = uint64_t{1} << (svid % 64);
  if ((in_pass_[svid / 64] & bit) == 0) return;
  in_pass_[svid / 64] &= ~bit;
  std::vector<uint64_t>& visited = visited_[svid];
  if (visited.empty()) return;
  for (size_t w = 0; w < kSkyWords; ++w) {
    // The finished pass now counts as an earlier one, and the second half is cleared for the next.
    visited[w] |= visited[kSkyWords + w];
    visited[kSkyWords + w] = 0;
  }
}

// Takes one list of the satellites in view: it extends or starts their tracks, then ends the
// passes of those missing from it. Until the sky is thinned, each change of place is drawn.
// Afterwards a point on a degree that an earlier pass covered is held back, and drawn later only
// if the pass goes on to new ground or ends with a track open.
void SvgReport::add_visible_list(const std::array<VisibleSatellite, 12>& satellites, size_t count) {
  count = std::min(count, satellites.size());
  // Filled only by entries that pass the checks below, so a satellite listed below the horizon
  // ends its pass just like one that is missing.
  SvidSet in_view{};
  for (size_t k = 0; k < count; ++k) {
    const VisibleSatellite& s = satellites[k];
    if (s.svid == 0 || s.elevation < 0) continue;
    // An azimuth of 360 becomes 0 and the elevation stops at 90, which keeps the degree index
    // computed from them within the visited words.
    const SkyPoint point{static_cast<float>(s.azimuth % 360),
                         static_cast<float>(std::min<int>(s.elevation, 90))};
    const uint8_t svid = s.svid;
    const uint64_t svid_bit = uint64_t{1} << (svid % 64);
    in_view[svid / 64] |= svid_bit;
    int32_t& open = open_track_[svid];
    // A pass is tracked apart from the open track, because a pass that retraces old ground has no
    // track yet must still be counted, and counted once.
    if ((in_pass_[svid / 64] & svid_bit) == 0) {
      in_pass_[svid / 64] |= svid_bit;
      held_[svid] = false;
      ++passes_;
    }
    if (!sky_deduped_) {
      if (open < 0) {
        open = static_cast<int32_t>(tracks_.size());
        tracks_.push_back(SkyTrack{svid, s.health, 0, {}});
      }
      SkyTrack& track = tracks_[static_cast<size_t>(open)];
      track.health = s.health;
      // Successive lists often repeat the same place; storing just the changes keeps the list of
      // points short.
      if (track.count == 0 || track.last.azimuth != point.azimuth ||
          track.last.elevation != point.elevation) {
        add_sky_point(static_cast<size_t>(open), point);
      }
      continue;
    }
    if (open >= 0) {
      SkyTrack& track = tracks_[static_cast<size_t>(open)];
      track.health = s.health;
      // The place to compare with is the last one seen, which is the held point if there is one
      // and otherwise the last point drawn.
      const SkyPoint& last = held_[svid] ? held_point_[svid] : track.last;
      if (last.azimuth == point.azimuth && last.elevation == point.elevation) continue;
    } else if (held_[svid] && held_point_[svid].azimuth == point.azimuth &&
               held_point_[svid].elevation == point.elevation) {
      continue;
    }
    std::vector<uint64_t>& visited = visited_[svid];
    if (visited.empty()) visited.assign(2 * kSkyWords, 0);
    const auto degree =
        static_cast<size_t>(point.elevation) * 360 + static_cast<size_t>(point.azimuth);
    const uint64_t bit = uint64_t{1} << (degree % 64);
    // The test looks at the first half alone. The held point is overwritten by each further one,
    // so of a retraced stretch just its latest place is remembered.
    if ((visited[degree / 64] & bit) != 0) {
      held_[svid] = true;
      held_point_[svid] = point;
      continue;
    }
    visited[kSkyWords + degree / 64] |= bit;
    if (open < 0) {
      open = static_cast<int32_t>(tracks_.size());
      tracks_.push_back(SkyTrack{svid, s.health, 0, {}});
    }
    tracks_[static_cast<size_t>(open)].health = s.health;
    // The held point goes first so that the line leads up to the new ground: with A drawn, B and C
    // held back in turn and D new, the track runs A, C, D. Without it the line would jump from A
    // straight to D.
    if (held_[svid]) add_sky_point(static_cast<size_t>(open), held_point_[svid]);
    held_[svid] = false;
    add_sky_point(static_cast<size_t>(open), point);
  }
  // A satellite that left the list, or went below the horizon, ends its track.
  for (size_t w = 0; w < in_pass_.size(); ++w) {
    // Goes through the satellites in a pass but not in this list, lowest bit first; left & (left -
    // 1) clears the bit just handled. Bit 3 of word 1 is satellite 67. `left` is a copy, so
    // end_pass() may clear bits of in_pass_ meanwhile.
    for (uint64_t left = in_pass_[w] & ~in_view[w]; left != 0; left &= left - 1) {
      end_pass(w * 64 + static_cast<size_t>(std::countr_zero(left)));
    }
  }
  // Done after the ended passes are closed, because start_sky_dedupe() tells present passes from
  // finished ones by their open tracks.
  if (!sky_deduped_ && sky_points_.size() > kExactSkyPoints) start_sky_dedupe();
}

// Draws the disc, then a line for each track with a dot and number at its latest place. Passes may
// still be open, as held points are read from the state without being added to the tracks.
std::string SvgReport::sky_group() const {
  std::string out;
  out += "<g id=\"sky\" transform=\"translate(20," + num(kPanelTop) + ")\">\n";
  panel(out, kPanel, kPanel, "Sky: satellite tracks");
  const double cx = kPanel / 2;
  const double cy = kPanel / 2 + 15;
  const double radius = 195;
  // SVG's y axis points down, so the disc's y is subtracted to put north at the top.
  const auto at = [&](double azimuth, double elevation) {
    const DiscPoint p = sky_disc_point(azimuth, elevation);
    return std::pair{cx + p.x * radius, cy - p.y * radius};
  };
  line(out, cx - radius, cy, cx + radius, cy, "stroke=\"#cccccc\"");
  line(out, cx, cy - radius, cx, cy + radius, "stroke=\"#cccccc\"");
  // The rings sit where elevation falls evenly from the centre to the rim: (90 - 60) / 90 is a
  // third of the radius, and (90 - 30) / 90 is two thirds.
  circle(out, cx, cy, radius / 3, "fill=\"none\" stroke=\"#aaaaaa\" stroke-dasharray=\"4 4\"");
  circle(out, cx, cy, radius * 2 / 3, "fill=\"none\" stroke=\"#aaaaaa\" stroke-dasharray=\"4 4\"");
  circle(out, cx, cy, radius, "fill=\"none\" stroke=\"#444444\" stroke-width=\"1.5\"");
  const std::string label = "font-size=\"11\" fill=\"#777777\"";
  text(out, cx + 4, cy - radius / 3 - 3, "60\xC2\xB0", label);
  text(out, cx + 4, cy - radius * 2 / 3 - 3, "30\xC2\xB0", label);
  const std::string compass = "font-size=\"14\" font-weight=\"bold\" text-anchor=\"middle\"";
  text(out, cx, cy - radius - 8, "N", compass);
  text(out, cx, cy + radius + 18, "S", compass);
  text(out, cx + radius + 12, cy + 5, "E", compass);
  text(out, cx - radius - 12, cy + 5, "W", compass);

  if (tracks_.empty()) {
    text(out, cx, cy + 40, "no visible satellites in the capture",
         "font-size=\"13\" text-anchor=\"middle\" fill=\"#555555\"");
  }
  // The points of each track together, in their order.
  std::vector<size_t> first(tracks_.size() + 1, 0);
  // Running totals give each track its range in `ordered`: counts of 3 and 2 give 0, 3, 5. Placing
  // the points then takes one pass over the list and keeps their order within each track.
  for (size_t t = 0; t < tracks_.size(); ++t) first[t + 1] = first[t] + tracks_[t].count;
  std::vector<SkyPoint> ordered(sky_points_.size());
  {
    std::vector<size_t> next(first.begin(), first.end() - 1);
    for (const TrackPoint& p : sky_points_) ordered[next[p.track]++] = p.point;
  }
  for (size_t t = 0; t < tracks_.size(); ++t) {
    const SkyTrack& track = tracks_[t];
    const std::span<const SkyPoint> points(ordered.data() + first[t], track.count);
    // Satellites whose numbers differ by a multiple of ten share a colour; the number beside the
    // dot tells them apart.
    const char* colour = kTrackColours[track.svid % std::size(kTrackColours)];
    // A pass still in view ends where the satellite is now.
    const bool held = open_track_[track.svid] == static_cast<int32_t>(t) && held_[track.svid];
    const SkyPoint& last = held ? held_point_[track.svid] : track.last;
    // A line needs two points, the held one included; a track with a single point shows just its
    // dot.
    if (points.size() + (held ? 1 : 0) > 1) {
      out += "<polyline fill=\"none\" stroke=\"";
      out += colour;
      out += "\" stroke-width=\"2\" stroke-linejoin=\"round\" points=\"";
      for (const SkyPoint& p : points) {
        const auto [x, y] = at(p.azimuth, p.elevation);
        out += num(x) + "," + num(y) + " ";
      }
      if (held) {
        const auto [x, y] = at(last.azimuth, last.elevation);
        out += num(x) + "," + num(y) + " ";
      }
      out += "\"/>\n";
    }
    const auto [x, y] = at(last.azimuth, last.elevation);
    circle(out, x, y, 3.5, std::string("fill=\"") + colour + "\"");
    // Unhealthy satellites are named in bold, removed ones in grey.
    std::string attributes = std::string("font-size=\"12\" fill=\"") +
                             (track.health == 0 || track.health == 2 ? colour : "#999999") + "\"";
    if (track.health == 2) attributes += " font-weight=\"bold\"";
    text(out, x + 5, y - 5, std::to_string(track.svid), attributes);
  }
  out += "</g>\n";
  return out;
}

// Draws the fixes as offsets east and north of their mean, on a square grid scaled to the farthest
// one, with circles for the two error radii. The radii come from each distance while the fixes are
// kept whole, and from the cell counts after that; the dots are a sample in both cases if there
// are many.
std::string SvgReport::track_group() const {
  std::string out;
  out += "<g id=\"track\" transform=\"translate(510," + num(kPanelTop) + ")\">\n";
  panel(out, kPanel, kPanel, "Track: horizontal scatter of the fixes");
  const double cx = kPanel / 2;
  const double cy = kPanel / 2 + 5;
  const double half = 180;  // pixels from the centre to the outermost grid line

  // There is no mean or scale without fixes, so the panel gets bare axes and a note, and the rest
  // is skipped.
  if (fix_count_ == 0) {
    line(out, cx - half, cy, cx + half, cy, "stroke=\"#cccccc\"");
    line(out, cx, cy - half, cx, cy + half, "stroke=\"#cccccc\"");
    text(out, cx, cy + 40, "no fixes in the capture",
         "font-size=\"13\" text-anchor=\"middle\" fill=\"#555555\"");
    out += "</g>\n";
    return out;
  }

  // East and north in the local frame about the fixes' mean taken in Earth-centred
  // coordinates, which keeps its shape round a pole and across the 180-degree meridian.
  const LocalFrame frame(fix_sum_.mean());
  const auto offset_of = [&](const TimedFix& fix) {
    const Enu enu = frame.enu_of(fix.at);
    return EastNorth{enu.east, enu.north};
  };
  std::vector<EastNorth> offsets;  // the points that may be drawn
  double widest = 0;
  CircularErrors errors;
  if (!gridded_) {
    offsets.reserve(fixes_.size());
    std::vector<double> distances;
    distances.reserve(fixes_.size());
    for (const TimedFix& fix : fixes_) {
      const EastNorth offset = offset_of(fix);
      offsets.push_back(offset);
      widest = std::max({widest, std::fabs(offset.east), std::fabs(offset.north)});
      distances.push_back(std::hypot(offset.east, offset.north));
    }
    errors = circular_errors(distances);
  } else {
    // Each fix at its cell's centre: a distance off by at most half the cell's diagonal,
    // and so are the radii (the frame of the cells is the mean's for a receiver that
    // stands still; its tilt against the mean's adds the spread times the spread over
    // the Earth's radius, a millimetre for 80 m).
    const Enu mean = grid_.frame.enu_of(frame.origin());
    std::vector<std::pair<double, uint32_t>> distances;
    distances.reserve(grid_.used);
    const double cell = grid_.cell;
    for (const FixCell& c : grid_.slots) {
      if (c.count == 0) continue;
      const double east = (c.east + 0.5) * cell - mean.east;
      const double north = (c.north + 0.5) * cell - mean.north;
      // Half a cell is added so that the scale takes in the whole cell and not just its centre.
      widest = std::max({widest, std::fabs(east) + cell / 2, std::fabs(north) + cell / 2});
      distances.emplace_back(std::hypot(east, north), c.count);
    }
    std::sort(distances.begin(), distances.end());
    const auto radius = [&](double share) {
      const auto total = static_cast<double>(fix_count_);
      const auto rank =
          std::clamp<size_t>(static_cast<size_t>(std::ceil(share * total - 1e-9)), 1, fix_count_);
      size_t seen = 0;
      // The cells are sorted by distance, so the first one at which the running count reaches the
      // rank holds that fix.
      for (const auto& [distance, count] : distances) {
        seen += count;
        if (seen >= rank) return distance;
      }
      return distances.empty() ? 0.0 : distances.back().first;
    };
    errors.cep50 = radius(0.50);
    errors.cep95 = radius(0.95);
    offsets.reserve(drawn_.size());
    for (const TimedFix& fix : drawn_) offsets.push_back(offset_of(fix));
  }
  const EastNorth newest = offset_of(newest_);
  // Grid lines every `step` metres, three or four of them either side of the mean.
  const double step = round_scale(widest / 3.5, 0.01);
  // A whole number of steps that covers the widest offset, so grid lines fall on the border: 3.2 m
  // with a step of 1 m gives 4 m, and 180 / 4 = 45 pixels per metre. If all fixes coincide, the
  // extent is one step, and the scale below does not divide by zero.
  const double extent = std::max(step, std::ceil(widest / step - 1e-9) * step);
  const double px_per_metre = half / extent;
  const auto x_of = [&](double east) { return cx + east * px_per_metre; };
  const auto y_of = [&](double north) { return cy - north * px_per_metre; };

  const std::string tick = "font-size=\"10\" fill=\"#666666\" text-anchor=\"middle\"";
  // Half a step of tolerance, because the sums of steps may end just past the extent and the last
  // line would be lost.
  for (double v = -extent; v <= extent + step * 0.5; v += step) {
    const bool axis = std::fabs(v) < step * 1e-6;
    const std::string stroke = axis ? "stroke=\"#999999\"" : "stroke=\"#eeeeee\"";
    line(out, x_of(v), cy - half, x_of(v), cy + half, stroke);
    line(out, cx - half, y_of(v), cx + half, y_of(v), stroke);
    text(out, x_of(v), cy + half + 13, tick_text(v, step), tick);
    text(out, cx - half - 14, y_of(v) + 3, tick_text(v, step), tick);
  }
  text(out, cx, cy + half + 28, "east of the mean (m)", "font-size=\"12\" text-anchor=\"middle\"");
  // Placed at the origin and moved by the transform, so that the text turns about its own anchor
  // and not about the panel's corner.
  text(out, 0, 0, "north of the mean (m)",
       "font-size=\"12\" text-anchor=\"middle\" transform=\"translate(" + num(cx - half - 32) +
           "," + num(cy) + ") rotate(-90)\"");

  // Rounded up so that the limit holds: 9000 points give a stride of 3 and 3000 dots, where
  // rounding down would give 2 and 4500.
  const size_t stride = (offsets.size() + kMostScatterPoints - 1) / kMostScatterPoints;
  out += "<g fill=\"#1f77b4\" fill-opacity=\"0.45\">\n";
  for (size_t i = 0; i < offsets.size(); i += stride) {
    circle(out, x_of(offsets[i].east), y_of(offsets[i].north), 1.8, "");
  }
  out += "</g>\n";
  // Drawn from its own copy, since the thinning may have passed over the newest fix.
  circle(out, x_of(newest.east), y_of(newest.north), 3.5,
         "fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\"");

  if (reference_is_set(reference_)) {
    const Enu r = frame.enu_of(
        ecef_of(reference_.ref_latitude, reference_.ref_longitude, reference_.ref_height));
    const double rx = x_of(r.east);
    const double ry = y_of(r.north);
    // A reference far from the fixes is left out; it does not stretch the scale, which depends on
    // the fixes alone.
    if (std::fabs(rx - cx) <= half && std::fabs(ry - cy) <= half) {
      line(out, rx - 5, ry - 5, rx + 5, ry + 5, "stroke=\"#9467bd\" stroke-width=\"2\"");
      line(out, rx - 5, ry + 5, rx + 5, ry - 5, "stroke=\"#9467bd\" stroke-width=\"2\"");
      text(out, rx + 7, ry - 4, "R", "font-size=\"12\" fill=\"#9467bd\"");
    }
  }

  circle(out, cx, cy, errors.cep50 * px_per_metre,
         "fill=\"none\" stroke=\"#2ca02c\" stroke-width=\"2\"");
  circle(out, cx, cy, errors.cep95 * px_per_metre,
         "fill=\"none\" stroke=\"#ff7f0e\" stroke-width=\"2\"");
  const double legend_x = kPanel - 150;
  text(out, legend_x, 44, "CEP50 " + metres_text(errors.cep50),
       "font-size=\"12\" fill=\"#2ca02c\"");
  text(out, legend_x, 60, "CEP95 " + metres_text(errors.cep95),
       "font-size=\"12\" fill=\"#ff7f0e\"");
  text(out, legend_x, 76, std::to_string(fix_count_) + " fixes", "font-size=\"12\"");
  circle(out, legend_x + 4, 88, 3.5, "fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\"");
  text(out, legend_x + 12, 92, "the newest fix", "font-size=\"12\"");

  // The scale bar: one grid step.
  const double bar_y = kPanel - 12;
  const double bar_x = 16;
  const double bar = step * px_per_metre;
  line(out, bar_x, bar_y, bar_x + bar, bar_y, "stroke=\"#000000\" stroke-width=\"3\"");
  line(out, bar_x, bar_y - 5, bar_x, bar_y + 3, "stroke=\"#000000\"");
  line(out, bar_x + bar, bar_y - 5, bar_x + bar, bar_y + 3, "stroke=\"#000000\"");
  text(out, bar_x + bar + 6, bar_y + 4, metres_text(step), "font-size=\"12\"");

  // Where the mean is.
  const double mean_lat = frame.geodetic().latitude * 180 / std::numbers::pi;
  const double mean_lon = frame.geodetic().longitude * 180 / std::numbers::pi;
  // The last literal is split before the E because E is a hexadecimal digit and would otherwise be
  // read as part of the escape; N, S and W are not.
  text(out, kPanel - 12, kPanel - 8,
       "mean " + num(std::fabs(mean_lat), 6) + (mean_lat < 0 ? "\xC2\xB0S " : "\xC2\xB0N ") +
           num(std::fabs(mean_lon), 6) +
           (mean_lon < 0 ? "\xC2\xB0W"
                         : "\xC2\xB0"
                           "E"),
       "font-size=\"11\" fill=\"#555555\" text-anchor=\"end\"");
  out += "</g>\n";
  return out;
}

// Draws two plots over one time axis, satellites above and DOP below. The ranges are found first
// from samples and spans together, one of which is empty, then come the axes and ticks, and the
// series last so that they lie on top of the grid.
std::string SvgReport::timeline_group() const {
  std::string out;
  out += "<g id=\"timeline\" transform=\"translate(20," + num(kTimelineTop) + ")\">\n";
  panel(out, kWidth - 40, kTimelineHeight, "Satellites tracked and DOP against time");
  const double left = 70;
  const double right = kWidth - 40 - 30;
  const double width = right - left;
  struct Plot {
    double top, bottom;
    const char* title;
  };
  const Plot tracked_plot{45, 205, "satellites tracked"};
  const Plot dop_plot{250, 410, "DOP"};

  double start = first_time_;
  double end = last_time_;
  // The first and last time mean nothing before the first sample, so an empty axis starts at 0.
  if (sample_count_ == 0) start = end = 0;
  // At least a minute, so that a single sample, or several at one time, does not lead to a
  // division by zero in x_of().
  if (end - start < 60) end = start + 60;
  const auto x_of = [&](double t) { return left + (t - start) / (end - start) * width; };

  uint8_t most_tracked = 8;
  double most_dop = 0;
  for (const Sample& s : samples_) {
    most_tracked = std::max(most_tracked, s.tracked);
    most_dop = std::max(most_dop, s.dop);
  }
  for (const SampleSpan& s : spans_) {
    most_tracked = std::max(most_tracked, s.high_tracked);
    most_dop = std::max(most_dop, s.high_dop);
  }
  // Greater values do not stretch the scale; the series clamps them to the top edge of the plot.
  most_dop = std::min(most_dop, 99.0);
  const double dop_step = round_scale(most_dop / 4, 0.5);
  const double dop_top = std::max(dop_step, std::ceil(most_dop / dop_step - 1e-9) * dop_step);
  const double tracked_step = most_tracked > 12 ? 4 : 2;
  // Rounded up to a whole step: up to 8 satellites give 8 with steps of 2, and 13 give 16 with
  // steps of 4.
  const double tracked_top = std::ceil(most_tracked / tracked_step) * tracked_step;

  // Axes and their ticks.
  const std::string tick = "font-size=\"10\" fill=\"#666666\"";
  for (const auto& [plot, step, top] : {std::tuple{tracked_plot, tracked_step, tracked_top},
                                        std::tuple{dop_plot, dop_step, dop_top}}) {
    const auto y_of = [&, p = plot, t = top](double v) {
      return p.bottom - v / t * (p.bottom - p.top);
    };
    for (double v = 0; v <= top + step * 0.5; v += step) {
      line(out, left, y_of(v), right, y_of(v),
           v == 0 ? "stroke=\"#888888\"" : "stroke=\"#eeeeee\"");
      text(out, left - 6, y_of(v) + 3, tick_text(v, step), tick + " text-anchor=\"end\"");
    }
    line(out, left, plot.top, left, plot.bottom, "stroke=\"#888888\"");
    text(out, 0, 0, plot.title,
         "font-size=\"12\" text-anchor=\"middle\" transform=\"translate(" + num(left - 38) + "," +
             num((plot.top + plot.bottom) / 2) + ") rotate(-90)\"");
  }
  // Time ticks at round clock times, at round numbers of days past two days, or at
  // the new years of round numbers of years past four years: about eight of them
  // whatever the span, so that a fault's year far off stretches the axis, not the
  // document.
  constexpr double kIntervals[] = {60,   120,   300,   600,   900,   1800,  3600,
                                   7200, 10800, 21600, 43200, 86400, 172800};
  constexpr double kMostTicks = 8;
  // Stays 0 if even two-day ticks would be more than eight, that is, for more than 16 days. Three
  // hours get ticks each 30 minutes: 10800 / 900 is 12, too many, and 10800 / 1800 is 6.
  double interval = 0;
  for (double candidate : kIntervals) {
    if ((end - start) / candidate <= kMostTicks) {
      interval = candidate;
      break;
    }
  }
  const auto tick_at = [&](double t, const std::string& label) {
    for (const Plot& plot : {tracked_plot, dop_plot}) {
      line(out, x_of(t), plot.top, x_of(t), plot.bottom, "stroke=\"#eeeeee\"");
    }
    text(out, x_of(t), dop_plot.bottom + 15, label, tick + " text-anchor=\"middle\"");
  };
  constexpr double kYear = 365.2425 * 86400;
  if (interval == 0 && (end - start) / kYear > kMostTicks / 2) {
    // Years: the first of January of every 1, 2, 5, 10, ... years.
    int64_t first_year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(static_cast<int64_t>(std::floor(start / 86400)), first_year, month, day);
    const auto step = static_cast<int64_t>(round_scale((end - start) / kYear / kMostTicks, 1));
    // The first multiple of the step after the starting year: from 2023 with a step of 2, (1011 +
    // 1) * 2 = 2024. The new year of the starting year itself would lie at or before the left
    // edge.
    for (int64_t year = (first_year / step + 1) * step;; year += step) {
      const double t = static_cast<double>(days_from_civil(year, 1, 1)) * 86400;
      if (t > end) break;
      tick_at(t, std::to_string(year));
    }
  } else {
    // Round clock times, or round numbers of days labelled with their dates.
    if (interval == 0) interval = round_scale((end - start) / kMostTicks / 86400.0, 7.0) * 86400.0;
    const bool daily = interval >= 86400;
    // Counting in multiples of the interval since 1970 puts ticks on round UTC times, whatever the
    // start: from 10:07 with half an hour, the first is at 10:30.
    for (double t = std::ceil(start / interval) * interval; t <= end; t += interval) {
      tick_at(t, daily ? date_text(t) : clock_text(t));
    }
  }
  text(out, (left + right) / 2, dop_plot.bottom + 34, "time (UTC)",
       "font-size=\"12\" text-anchor=\"middle\"");
  if (sample_count_ != 0) {
    text(out, left, kTimelineHeight - 18,
         "from " + date_time_text(first_time_) + " to " + date_time_text(last_time_) + " UTC, " +
             std::to_string(sample_count_) + " position messages",
         "font-size=\"11\" fill=\"#555555\"");
  } else {
    text(out, (left + right) / 2, (tracked_plot.top + dop_plot.bottom) / 2,
         "no position messages in the capture",
         "font-size=\"13\" text-anchor=\"middle\" fill=\"#555555\"");
  }

  // The two series: a path through every sample, or through the lowest and highest
  // value of each column when there are more samples than columns (of a long capture,
  // from spans of time of at most a quarter of a column each).
  const bool thin = sample_count_ > kTimelineColumns * 2;
  const auto series = [&](const Plot& plot, double top, const char* colour, auto value, auto low_of,
                          auto high_of) {
    const auto y_of = [&](double v) {
      return plot.bottom - std::clamp(v, 0.0, top) / top * (plot.bottom - plot.top);
    };
    std::string d;
    long column = -1;
    double low = 0, high = 0;
    bool open = false;
    // Writes the finished column as a vertical stroke from its highest to its lowest value, led to
    // by a line or by a move if the data had a gap. Before the first column there is nothing to
    // write.
    const auto flush = [&](bool move) {
      if (column < 0) return;
      const double x = left + (static_cast<double>(column) + 0.5) * width / kTimelineColumns;
      d +=
          (move ? "M" : "L") + num(x) + "," + num(y_of(high)) + "L" + num(x) + "," + num(y_of(low));
    };
    bool move_next = true;
    // Gathers values until the column changes or the line breaks; then the finished column is
    // written with its own flag, and the flag for the new one is set from the sample that opens
    // it. A break within one column therefore still starts a separate stroke.
    const auto take = [&](double time, bool joins, double lowest, double highest) {
      // The time at the very end of the axis would give column 860, one past the last, and is put
      // in 859.
      const long c =
          std::clamp(static_cast<long>((time - start) / (end - start) * kTimelineColumns), 0L,
                     static_cast<long>(kTimelineColumns) - 1);
      if (c != column || !joins) {
        flush(move_next);
        move_next = !joins;
        column = c;
        low = lowest;
        high = highest;
      } else {
        low = std::min(low, lowest);
        high = std::max(high, highest);
      }
    };
    for (const Sample& s : samples_) {
      const double v = value(s);
      if (!thin) {
        // The first point is a move even if its sample joins, since a path must begin with one.
        d += (s.joins && open ? "L" : "M") + num(x_of(s.time)) + "," + num(y_of(v));
        open = true;
        continue;
      }
      take(s.time, s.joins, v, v);
    }
    for (const SampleSpan& s : spans_) take(s.time, s.joins, low_of(s), high_of(s));
    // take() writes a column only when the next begins, so the last one is still waiting here.
    if (thin) flush(move_next);
    if (d.empty()) return;
    out += "<path fill=\"none\" stroke=\"";
    out += colour;
    out += "\" stroke-width=\"1.5\" stroke-linejoin=\"round\" d=\"" + d + "\"/>\n";
  };
  series(
      tracked_plot, tracked_top, "#1f77b4", [](const Sample& s) { return double(s.tracked); },
      [](const SampleSpan& s) { return double(s.low_tracked); },
      [](const SampleSpan& s) { return double(s.high_tracked); });
  series(
      dop_plot, dop_top, "#d62728", [](const Sample& s) { return s.dop; },
      [](const SampleSpan& s) { return s.low_dop; },
      [](const SampleSpan& s) { return s.high_dop; });
  out += "</g>\n";
  return out;
}

std::string SvgReport::document(std::string_view title) const {
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + num(kWidth, 0) +
         "\" height=\"" + num(kHeight, 0) + "\" viewBox=\"0 0 " + num(kWidth, 0) + " " +
         num(kHeight, 0) + "\" font-family=\"sans-serif\">\n";
  out += "<title>" + xml_escaped(title) + "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#f4f4f4\"/>\n";
  text(out, 20, 34, title, "font-size=\"20\" font-weight=\"bold\"");
  std::string summary =
      std::to_string(fix_count_) + " fixes, " + std::to_string(passes_) + " satellite passes";
  if (sample_count_ != 0) {
    summary += ", " + date_time_text(first_time_) + " to " + date_time_text(last_time_) + " UTC";
  }
  text(out, 20, 58, summary, "font-size=\"13\" fill=\"#444444\"");
  out += sky_group();
  out += track_group();
  out += timeline_group();
  out += "</svg>\n";
  return out;
}

// Writes the whole document and returns 0 or an errno. The stream is flushed but not closed; that
// is left to the caller.
int SvgReport::write(std::FILE* file, std::string_view title) const {
  const std::string content = document(title);
  // Cleared so that a value left by an earlier call is not reported as the cause of this failure;
  // if the failure sets none, EIO is returned, because 0 would mean success.
  errno = 0;
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  // The flush belongs to the check, as buffered data may fail only when it leaves the buffer,
  // after fwrite() has reported the full count.
  if (!written || std::fflush(file) != 0 || std::ferror(file)) return errno != 0 ? errno : EIO;
  return 0;
}

}  // namespace rx
