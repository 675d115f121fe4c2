/*
 * Chooses which corrections go to the receiver and encodes them. Satellites that pass the
 * tracked-or-seen test are sorted, cut to the room the frames give, and written
 * kCorrectionsPerFrame at a time; unused entries of the last frame keep their defaults.
 */
#include "corrections/receiver_frames.h"

#include <algorithm>
#include <span>

namespace rx {

ReceiverCorrectionFrames build_receiver_frames(const CorrectionSet& set,
                                               const SatelliteVisibility& visible,
                                               const PositionStatus& tracking, int frames) {
  // Keeps the writes to out.frames and out.sent within their arrays, whatever the caller asks for.
  frames = std::clamp(frames, 1, kMaxCorrectionFrames);
  // Each correction with whether a channel tracks it and its elevation (-100 when the
  // receiver has not listed it).
  struct Candidate {
    SatelliteCorrection c;
    bool tracked;
    int elevation;
  };
  std::array<Candidate, kGpsSatellites> candidates{};
  int n = 0;
  const int listed = std::min<int>(visible.count, static_cast<int>(visible.satellites.size()));
  for (int i = 0; i < set.count && i < kGpsSatellites; ++i) {
    const SatelliteCorrection& c = set.satellites[i];
    int elevation = -100;
    // An empty visible list rules nothing out, so every satellite then counts as seen.
    bool seen = listed == 0;
    for (int k = 0; k < listed; ++k) {
      if (visible.satellites[k].svid == c.svid) {
        elevation = visible.satellites[k].elevation;
        seen = true;
      }
    }
    bool tracked = false;
    for (const ChannelStatus& channel : tracking.channels)
      tracked = tracked || channel.svid == c.svid;
    if (seen || tracked) candidates[n++] = {c, tracked, elevation};
  }
  // A tracked satellite at elevation 10 goes before an untracked one at 80. Ties keep the order of
  // the set, as the sort is stable.
  std::stable_sort(candidates.begin(), candidates.begin() + n,
                   [](const Candidate& a, const Candidate& b) {
                     if (a.tracked != b.tracked) return a.tracked;
                     return a.elevation > b.elevation;
                   });
  ReceiverCorrectionFrames out;
  out.satellites = std::min(n, frames * kCorrectionsPerFrame);
  for (int i = 0; i < out.satellites; ++i) out.sent[i] = candidates[i].c;
  // Rounded up: with six a frame, 7 satellites need (7 + 5) / 6 = 2 frames. With no satellites,
  // one frame is still built.
  const int needed =
      std::max(1, (out.satellites + kCorrectionsPerFrame - 1) / kCorrectionsPerFrame);
  for (int f = 0; f < needed; ++f) {
    std::array<CorrectionFrameEntry, kCorrectionsPerFrame> entries{};
    for (int k = 0; k < kCorrectionsPerFrame; ++k) {
      const int i = f * kCorrectionsPerFrame + k;
      if (i < out.satellites) {
        const SatelliteCorrection& c = out.sent[i];
        entries[k] = {c.svid, c.prc_m, c.prrc_mps, c.iode};
      }
    }
    FrameWriter w(out.frames[f]);
    // Only a frame encoded to its full length is counted.
    if (encode_correction_frame(set.tow_s, entries, w) == kCorrectionFrameLength) ++out.count;
  }
  return out;
}

}  // namespace rx
