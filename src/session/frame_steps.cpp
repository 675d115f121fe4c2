/*
 * Runs one valid frame through its steps in a fixed order: the first record is made before
 * decoding, the later steps follow the updated model, and a null publisher, serving or page is
 * skipped.
 */
#include "session/frame_steps.h"

#include "session/publisher.h"
#include "session/serving.h"

namespace rx {

void take_frame(const FrameSteps& steps, int16_t index, std::span<const uint8_t> frame,
                FramePage* page) {
  steps.recorder.record_before_page(index, frame);
  decode_message(index, frame, steps.model, steps.decode);
  if (steps.publisher) steps.publisher->publish(index, frame, steps.model);
  if (steps.serving) steps.serving->serve(index, steps.model, steps.first_byte_ns);
  if (page) page->show_frame(index, frame);
  steps.recorder.record_after_page(index, frame, steps.model, steps.channel_count);
}

}  // namespace rx
