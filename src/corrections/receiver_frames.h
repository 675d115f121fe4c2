#pragma once
// Corrections into the receiver's own correction messages: six satellites a frame, the
// frames after the first with the same reference time (the receiver reads them as the
// continuation of the first). When more satellites are corrected than the frames carry,
// those the receiver's channels track go first, then the highest in its visible list;
// satellites the receiver neither tracks nor sees are left out once it has reported what
// it sees.
#include <array>
#include <cstdint>

#include "corrections/rtcm_records.h"
#include "link/correction_frame.h"
#include "model/model.h"

namespace rx {

inline constexpr int kMaxCorrectionFrames = 2;
inline constexpr int kCorrectionFrameLength = 52;

struct ReceiverCorrectionFrames {
  int count = 0;
  std::array<std::array<uint8_t, kCorrectionFrameLength>, kMaxCorrectionFrames> frames{};
  int satellites = 0;  // corrections carried
  std::array<SatelliteCorrection, kCorrectionsPerFrame * kMaxCorrectionFrames> sent{};
};

// `frames` is 1 for a six-channel receiver, 2 for an eight-channel one.
ReceiverCorrectionFrames build_receiver_frames(const CorrectionSet& set,
                                               const SatelliteVisibility& visible,
                                               const PositionStatus& tracking, int frames);

}  // namespace rx
