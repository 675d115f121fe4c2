/*
 * Keeps the receiver's settings as raw message payloads, one fixed-size slot per row of the
 * request table, and reads parameters back from those bytes. default_settings() fills the slots
 * first; apply_setting() then checks a message's kind and length, sets queries aside through
 * is_query(), and stores what is in range. The small readers at the end take single values from
 * the same slots. Per-channel selections and satellite offsets live in arrays of their own, and
 * the datum number has one home in the "Ap" slot, which both "Ao" and "Ap" write.
 */
#include "sim/settings.h"

#include <algorithm>
#include <initializer_list>

#include "conversions/byte_reader.h"

namespace rx::sim {
namespace {

// The result is used as an index without a check, so pass only identifiers that are in
// kRequestTable.
int row_of(const char* id) {
  return find_request(id);
}

// Writes just the bytes given and leaves the rest of the slot at zero: "Ro" lists one byte of its
// eleven. No range check is made, and the list must fit in kMaxSettingPayload.
void store(SettingsInForce& s, const char* id, std::initializer_list<uint8_t> bytes) {
  auto& p = s.payload[row_of(id)];
  std::copy(bytes.begin(), bytes.end(), p.begin());
}

// Seven bytes of each frame are not payload: "Ab" with length 10 carries 3 bytes, "Cf" with length
// 7 none. A row shorter than 7 would wrap around to a huge size.
size_t payload_length(const RequestRow& row) {
  return row.length - 7u;
}

bool all_bytes(std::span<const uint8_t> payload, uint8_t value) {
  return std::all_of(payload.begin(), payload.end(), [value](uint8_t b) { return b == value; });
}

}  // namespace

SettingsInForce default_settings() {
  SettingsInForce s;
  store(s, "Ab", {0x00, 0, 0});
  store(s, "Ag", {5});
  store(s, "Ah", {0});
  store(s, "Aj", {1});          // PDOP
  store(s, "Ak", {0x00, 10});   // hysteresis 1.0
  // Two-byte values are stored high byte first, here in tenths: 0x0078 is 120, or 12.0.
  store(s, "Al", {0x00, 120});  // 3-D to 2-D at 12.0
  store(s, "AC", {0x00, 200});  // 2-D to none at 20.0
  store(s, "Am", {0x00, 0, 0, 0, 0});
  store(s, "An", {1});
  // WGS-84: a = 6378137.000 m, 1/f = 298.257223563, no shifts.
  store(s, "Ap",
        {kWgs84DatumNumber, 0x61, 0x52, 0x99, 0x00, 0x00, 0x01, 0x2A, 0x0F, 0x54, 0xEB, 0x8B, 0, 0,
         0, 0, 0, 0});
  store(s, "Aq", {1});
  store(s, "Ar", {0});
  store(s, "As", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  store(s, "At", {0});
  store(s, "Au", {0, 0, 0, 0, 0});
  store(s, "Av", {0});
  store(s, "Aw", {1});
  store(s, "Ax", {0, 0});
  store(s, "Ay", {0, 0, 0, 0});
  store(s, "Az", {0, 0, 0, 0});
  store(s, "AA", {0});
  store(s, "AB", {2});  // land
  store(s, "AD", {10, 30});
  store(s, "AE", {0});
  store(s, "AF", {0x00, 100});  // 10.0 degrees
  store(s, "AG", {0});
  store(s, "AH", {0});
  store(s, "AI", {0x00, 50});  // 5.0
  store(s, "AJ", {60});
  store(s, "Rk", {0});                             // geodetic
  store(s, "Cg", {1});                             // position fix mode
  store(s, "Ta", {0x05, 0x5F, 0x80, 0x00, 0x10});  // offset 1375, warp word 128, step 16
  // The link unit: identifier 1, corrections on, alarm off after 20 s, port A in
  // control, 50 ms radio delay, transmitting on channel 1, the reference point at the
  // track centre (47.5 N, 8.5 E, 400 m), events off, GGA, mean sea level, UTM zone 32,
  // antenna 2 m, variance 2 degrees east.
  store(s, "Ra", {0x00, 0x01});
  store(s, "Rb", {1});
  store(s, "Rc", {0, 20});
  store(s, "Re", {0});
  store(s, "Rg", {0});
  store(s, "Ri", {0x00, 50});
  store(s, "Rj", {1, 0});
  store(s, "Rl", {0x0A, 0x31, 0x40, 0xC0, 0x01, 0xD2, 0xEB, 0x40, 0x00, 0x00, 0x9C, 0x40});
  store(s, "Rm", {0});
  store(s, "Ro", {0});
  store(s, "Rr", {0x80});
  store(s, "RC", {0});
  store(s, "RD", {32});
  store(s, "RE", {0});
  store(s, "RF", {2});
  store(s, "RG", {2});
  store(s, "RH", {'L', 'U', '0', '0', '0', '1', ' ', ' '});
  store(s, "RI", {0});
  return s;
}

bool is_query(const RequestRow& row, std::span<const uint8_t> payload) {
  switch (row.answer) {
    case AnswerKind::echo:
      // The four-iterator form also compares lengths, so a payload of another size is no query.
      // The cast is needed where char is signed: there '\xFF' is -1 and would never equal 255.
      return std::equal(payload.begin(), payload.end(), row.query.begin(), row.query.end(),
                        [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
    case AnswerKind::manual_select:
      return payload.size() < 2 || payload[1] == 0xFF;
    case AnswerKind::ignore_mask:
      return payload.empty() || payload[0] != 0x00;
    case AnswerKind::datum_number:
    case AnswerKind::link_corrections:
      return payload.empty() || payload[0] == 0xFF;
    case AnswerKind::user_datum:
      return all_bytes(payload, 0x00);
    // merge_echo needs no case of its own: a payload of FF bytes changes nothing when applied, so
    // it already acts as a query. A satellite offset with SVID FF is likewise left unstored by
    // apply_setting().
    default:
      return false;
  }
}

void apply_setting(SettingsInForce& settings, int row, std::span<const uint8_t> payload,
                   int channel_count) {
  if (row < 0 || row >= kRequestCount) return;
  const RequestRow& r = kRequestTable[row];
  // The exact length match is what allows the cases below to index payload without further checks.
  if (r.kind != RequestKind::setting || payload.size() != payload_length(r)) return;
  if (is_query(r, payload)) return;
  switch (r.answer) {
    case AnswerKind::echo:
    case AnswerKind::link_corrections:
      // A bad first byte rejects the whole message, so no slot is left half updated: "Ag" takes 0
      // to 90 and ignores 91. Only byte 0 is checked.
      if (payload[0] > r.first_max || payload.size() > kMaxSettingPayload) return;
      std::copy(payload.begin(), payload.end(), settings.payload[row].begin());
      return;
    case AnswerKind::merge_echo:
      // FF in byte 0 means keep, so it is exempt from the range check. For "Rj", FF 05 leaves byte
      // 0 alone and sets byte 1 to 5, while 02 05 changes nothing.
      if (payload[0] != 0xFF && payload[0] > r.first_max) return;
      for (size_t i = 0; i < payload.size() && i < kMaxSettingPayload; ++i) {
        if (payload[i] != 0xFF) settings.payload[row][i] = payload[i];
      }
      return;
    case AnswerKind::satellite_offset: {
      ByteReader in(payload);
      const uint8_t channel = in.u8();
      const uint8_t svid = in.u8();
      const uint16_t offset = in.u16();
      // Channels count from 1 and the arrays from 0. The limit of 8 is the array size and holds
      // even if channel_count is larger.
      if (channel >= 1 && channel <= channel_count && channel <= 8 && svid != 0xFF) {
        settings.offset_svid[channel - 1] = svid;
        settings.offset[channel - 1] = offset;
      }
      return;
    }
    case AnswerKind::manual_select:
      if (payload[0] >= 1 && payload[0] <= channel_count && payload[0] <= 8) {
        settings.manual_select[payload[0] - 1] = payload[1];
      }
      return;
    case AnswerKind::ignore_mask:
      std::copy(payload.begin(), payload.end(), settings.payload[row].begin());
      return;
    case AnswerKind::datum_number:
      // Goes into byte 0 of the "Ap" slot, not the row's own, so read it through datum_number();
      // the other 17 bytes there stay as they were.
      if (payload[0] <= r.first_max) settings.payload[row_of("Ap")][0] = payload[0];
      return;
    case AnswerKind::user_datum:
      if (payload[0] <= r.first_max)
        std::copy(payload.begin(), payload.end(), settings.payload[row].begin());
      return;
    case AnswerKind::defaults:
      // Replaces the whole structure, so manual selections and satellite offsets are cleared too.
      settings = default_settings();
      return;
    default:
      return;
  }
}

// Returns a view into settings, not a copy: it must not outlive them, and it shows later changes.
// row must be a valid index. "Cc" has 73 payload bytes, so its view is cut to 18, all zero because
// nothing stores them.
std::span<const uint8_t> stored_payload(const SettingsInForce& settings, int row) {
  // Only settings up to kMaxSettingPayload bytes are stored; data loads are not.
  const size_t length = std::min<size_t>(payload_length(kRequestTable[row]), kMaxSettingPayload);
  return std::span<const uint8_t>(settings.payload[row]).first(length);
}

int gmt_offset_seconds(const SettingsInForce& settings) {
  ByteReader r(stored_payload(settings, row_of("Ab")));
  const uint8_t sign = r.u8();  // 00 positive, anything else negative
  const int hours = r.u8();
  const int minutes = r.u8();
  // The sign byte applies to hours and minutes together: 01 05 1E is 5 * 3600 + 30 * 60 = 19800,
  // returned as -19800.
  const int magnitude = hours * 3600 + minutes * 60;
  return sign == 0 ? magnitude : -magnitude;
}

double mask_angle_deg(const SettingsInForce& settings) {
  return settings.payload[row_of("Ag")][0];
}

uint8_t dop_wire_code(const SettingsInForce& settings) {
  return settings.payload[row_of("Aj")][0];
}

bool all_in_view(const SettingsInForce& settings) {
  return settings.payload[row_of("Ar")][0] == 1;
}

// Skips the leading byte and takes the next four as one 32-bit mask, in which SVID 5 is bit 4, or
// 0x10.
uint32_t ignore_mask(const SettingsInForce& settings) {
  ByteReader r(stored_payload(settings, row_of("Am")));
  r.u8();  // always 00 once stored
  return r.u32();
}

uint8_t datum_number(const SettingsInForce& settings) {
  return settings.payload[row_of("Ap")][0];
}

}  // namespace rx::sim
