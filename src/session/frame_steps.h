#pragma once
// The steps of one valid frame, the same wherever frames come from (the line, a capture
// played back in the console or in rxlog): the all-frames line, the decoder, publishing,
// serving the machine, the page (only where there is a screen), the data-log rows.
#include <cstdint>
#include <span>

#include "decode/decode.h"
#include "model/model.h"
#include "record/recorder.h"

namespace rx {

class MessagePublisher;
class Serving;

// The page step of a frame, which the console draws; nothing without a screen.
class FramePage {
 public:
  virtual void show_frame(int16_t index, std::span<const uint8_t> frame) = 0;

 protected:
  ~FramePage() = default;
};

struct FrameSteps {
  Recorder& recorder;
  Model& model;
  DecodeOptions decode;  // with the operator's reference point
  MessagePublisher* publisher = nullptr;
  uint8_t channel_count = 6;  // 6 or 8, as the receiver was started
  // NMEA and time for the machine, from frames of the line.
  Serving* serving = nullptr;
  int64_t first_byte_ns = 0;  // when the frame's first byte arrived; 0: not from the line
};

// Message `index`, whose whole frame is `frame`, through the steps in their order: the
// page sees the model with the frame decoded, the data-log rows what the page saw.
void take_frame(const FrameSteps& steps, int16_t index, std::span<const uint8_t> frame,
                FramePage* page = nullptr);

}  // namespace rx
