#pragma once
// Decoders of the almanac and ephemeris messages: the almanac status (Bd), the almanac
// subframe pages (Cb, and the output acknowledgement Be), the ephemerides (Bf, and the
// input echo Cc) and the notice of an almanac page collected from the sky (Ch). Each
// takes the payload of a valid frame, as long as the message table says.
#include "decode/decoders.h"
#include "model/almanac_records.h"

namespace rx {

// Bd: the RAM summary, then the EEPROM summary.
void decode_almanac_status(Payload payload, AlmanacStatus& status);
// Cb: subframe, page and the eight data words. The one-byte Be acknowledgement shares
// this decoder and stores nothing, so the last almanac page stays intact.
void decode_subframe(Payload payload, SubframeRecord& subframe);
// Bf and Cc: one satellite's ephemeris; an SVID of 38 or above is dropped.
void decode_ephemeris(Payload payload, EphemerisStore& store);
// Ch: subframe and page number only; the data words of the last Cb stay.
void decode_almanac_subframe_received(Payload payload, SubframeRecord& subframe);

}  // namespace rx
