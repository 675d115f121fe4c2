/*
 * Packs a reference time and its corrections into one frame of scaled integers.
 */
#include "link/correction_frame.h"

#include "conversions/conversions.h"

namespace rx {

uint16_t encode_correction_frame(
    double time_s, std::span<const CorrectionFrameEntry, kCorrectionsPerFrame> entries,
    FrameWriter& frame) {
  frame.begin_frame('C', 'e');
  frame.put_be(saturate_unsigned_field(scale_round(time_s, 0.1), 24), 3);  // 0.1 s
  for (const CorrectionFrameEntry& c : entries) {
    // Empty entries are written too, so the frame's length stays fixed.
    frame.put_byte(c.svid);
    // The cast keeps the two's complement bits: -1.5 m becomes -150, sent as FF FF 6A.
    frame.put_be(static_cast<uint32_t>(saturate_signed_field(scale_round(c.prc_m, 0.01), 24)),
                 3);  // centimetres
    frame.put_be(static_cast<uint32_t>(saturate_signed_field(scale_round(c.prrc_mps, 0.001), 16)),
                 2);  // mm/s
    frame.put_byte(c.iode);
  }
  // An overflow in any put above surfaces only here, as 0.
  return frame.end_frame();
}

}  // namespace rx
