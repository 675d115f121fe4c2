#pragma once
// Decoder dispatch: every valid frame's values go into the receiver data model.
#include <cstdint>
#include <span>

#include "model/model.h"

namespace rx {

// What the decoders take besides the frame.
struct DecodeOptions {
  // The older six-channel program compares the fix-type answer Ar as a whole byte.
  bool fix_type_whole_byte = false;
  // The operator's reference point, from which the position's local offsets are measured.
  ReferencePoint reference = {};
};

// Decodes a valid frame (the whole frame as received, "@@" first, its table length
// long) of message index 0..125 into the model. Never reads beyond the frame.
void decode_message(int16_t index, std::span<const uint8_t> frame, Model& model,
                    const DecodeOptions& options);

}  // namespace rx
