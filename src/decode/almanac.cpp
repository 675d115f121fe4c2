// Almanac status (Bd), almanac subframe pages (Cb, Be), ephemerides (Bf, Cc) and the
// almanac page received notice (Ch). The bytes are kept as they arrive; nothing here
// interprets the orbital parameters.
#include "decode/almanac.h"

#include <algorithm>

#include "conversions/byte_reader.h"

namespace rx {

namespace {

inline constexpr size_t kSummaryMaskBytes = 4;
// subframe, page and eight 3-byte words: the whole Cb payload.
inline constexpr size_t kSubframePayloadBytes = 2 + kSubframeWords * kDataWordBytes;

// One 8-byte summary block. The SVID mask comes most significant bit first: bit 7 of
// its first byte is SVID 32, bit 0 of its last byte SVID 1. Every flag 1..32 is written.
AlmanacSummary read_summary(ByteReader& r) {
  AlmanacSummary s;
  s.valid = r.u8();
  s.wna = r.u8();        // weeks, modulo 256
  s.toa = r.u8();        // 4096 s
  s.sat_count = r.u8();  // satellites
  const uint32_t mask = r.u32();
  static_assert(kSummaryMaskBytes * 8 == kAlmanacSvids);
  for (size_t svid = 1; svid <= kAlmanacSvids; ++svid) {
    s.in_almanac[svid] = static_cast<uint8_t>((mask >> (svid - 1)) & 1u);
  }
  return s;
}

void read_word(ByteReader& r, DataWord& word) {
  const auto bytes = r.bytes(word.size());
  std::copy(bytes.begin(), bytes.end(), word.begin());
}

}  // namespace

void decode_almanac_status(Payload payload, AlmanacStatus& status) {
  ByteReader r(payload);
  AlmanacStatus decoded;
  decoded.ram = read_summary(r);
  decoded.eeprom = read_summary(r);
  if (r.overrun()) return;  // not a whole message: keep the last status
  status = decoded;
}

void decode_subframe(Payload payload, SubframeRecord& subframe) {
  // Be carries a single acknowledgement byte and no page.
  if (payload.size() < kSubframePayloadBytes) return;
  ByteReader r(payload);
  subframe.subframe = r.u8();
  subframe.page = r.u8();
  for (DataWord& word : subframe.words) read_word(r, word);  // 24-bit words, wire order
}

void decode_ephemeris(Payload payload, EphemerisStore& store) {
  ByteReader r(payload);
  const uint8_t svid = r.u8();
  if (svid >= kEphemerisSlots) return;  // no block for it: current_svid keeps its value
  const auto block = r.bytes(kEphemerisBlockBytes);  // 24 words of 3 bytes
  if (r.overrun()) return;
  store.current_svid = svid;
  std::copy(block.begin(), block.end(), store.ephemeris[svid].begin());
}

void decode_almanac_subframe_received(Payload payload, SubframeRecord& subframe) {
  ByteReader r(payload);
  const uint8_t number = r.u8();
  const uint8_t page = r.u8();
  if (r.overrun()) return;
  subframe.subframe = number;
  subframe.page = page;
}

}  // namespace rx
