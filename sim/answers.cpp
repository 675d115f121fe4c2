#include "sim/answers.h"

#include <algorithm>

#include "conversions/byte_reader.h"
#include "conversions/conversions.h"
#include "link/frame.h"
#include "sim/messages.h"

namespace rx::sim {
namespace {

// The identification text: rows of up to 38 characters, each ended by CR LF so that it
// stays clear of the border of the console's left region, and a short last row.
constexpr int kIdentificationRowWidth = 38;

void put_identification(FrameWriter& w, int channel_count) {
  const char* rows[] = {
      channel_count == 8 ? "LXR8 GPS RECEIVER, 8 CHANNELS" : "LXR6 GPS RECEIVER, 6 CHANNELS",
      "L1 C/A CODE, CONTINUOUS TRACKING",
      "SOFTWARE VERSION 3.02   12/01/1994",
      "NAVIGATION PROCESSOR    REV C",
      "DSP FIRMWARE            REV 1.7",
      "SERIAL NUMBER           0421-6613",
      "OPTIONS: DGPS, BEACON, CHANNEL LOGIC",
  };
  int written = 0;
  auto put = [&](char c) {
    if (written < kIdentificationLength) w.put_byte(static_cast<uint8_t>(c));
    ++written;
  };
  for (const char* row : rows) {
    int column = 0;
    for (const char* c = row; *c != '\0' && column < kIdentificationRowWidth; ++c, ++column)
      put(*c);
    for (; column < kIdentificationRowWidth; ++column) put(' ');
    put('\r');
    put('\n');
  }
  // 7 rows of 40 bytes; the last 7 bytes of the text.
  for (const char* c = "READY\r\n"; *c != '\0'; ++c) put(*c);
  while (written < kIdentificationLength) put(' ');
}

// Cd, Fd: the request's local date and time, GMT offset, place and mask.
uint16_t alert_planning_answer(const SettingsInForce& settings, const RequestRow& r,
                               std::span<const uint8_t> payload, int channel_count,
                               std::span<uint8_t> out) {
  ByteReader in(payload);
  CivilTime shown;
  shown.month = in.u8();
  shown.day = in.u8();
  shown.year = in.u16();
  shown.hour = in.u8();
  shown.minute = in.u8();
  const bool west = in.u8() != 0;  // GMT sign: FF for a negative offset
  const int gmt_hours = in.u8();
  const int gmt_minutes = in.u8();
  Geodetic place;
  place.latitude_rad = mas_to_radians(static_cast<int32_t>(in.u32()));
  place.longitude_rad = mas_to_radians(static_cast<int32_t>(in.u32()));
  place.height_m = static_cast<int16_t>(in.u16());  // whole metres
  const double mask_deg = in.u8();
  // Values out of range plan for the nearest instant there is; the page shows them as
  // asked for.
  const int64_t day =
      days_from_civil(std::clamp(shown.year, 1980, 2099), std::clamp(shown.month, 1, 12), 1) +
      std::clamp(shown.day, 1, 31) - 1;
  const double local_s = static_cast<double>(day) * 86400.0 + std::min(shown.hour, 23) * 3600.0 +
                         std::min(shown.minute, 59) * 60.0;
  const int gmt_s = (gmt_hours * 3600 + gmt_minutes * 60) * (west ? -1 : 1);
  const Epoch plan = planning_epoch(settings, channel_count, local_s - gmt_s, place, mask_deg);
  return build_alert_planning(plan, shown, r.channels == 8 ? 8 : 6, out);
}

}  // namespace

uint16_t build_answer(const SettingsInForce& settings, int row, std::span<const uint8_t> payload,
                      const Epoch& epoch, std::span<uint8_t> out) {
  if (row < 0 || row >= kRequestCount) return 0;
  const RequestRow& r = kRequestTable[row];
  if (r.kind != RequestKind::setting) return 0;
  if (r.answer == AnswerKind::alert_planning) {
    return alert_planning_answer(settings, r, payload, epoch.channel_count, out);
  }
  FrameWriter w(out);
  w.begin_frame(r.id[0], r.id[1]);
  switch (r.answer) {
    case AnswerKind::time:
      w.put_byte(static_cast<uint8_t>(epoch.local.hour));
      w.put_byte(static_cast<uint8_t>(epoch.local.minute));
      w.put_byte(static_cast<uint8_t>(epoch.local.second));  // whole seconds
      break;
    case AnswerKind::date:
      w.put_byte(static_cast<uint8_t>(epoch.local.month));
      w.put_byte(static_cast<uint8_t>(epoch.local.day));
      w.put_be(static_cast<uint16_t>(epoch.local.year), 2);
      break;
    case AnswerKind::latitude:
      w.put_be(static_cast<uint32_t>(radians_to_mas(epoch.track.position.latitude_rad)), 4);  // mas
      break;
    case AnswerKind::longitude:
      w.put_be(static_cast<uint32_t>(radians_to_mas(epoch.track.position.longitude_rad)),
               4);  // mas
      break;
    case AnswerKind::height:
      w.put_be(static_cast<uint32_t>(scale_round(epoch.track.position.height_m, 0.01)),
               4);                                                                      // cm, GPS
      w.put_be(static_cast<uint32_t>(scale_round(epoch.track.height_msl_m, 0.01)), 4);  // cm, MSL
      break;
    case AnswerKind::manual_select: {
      const uint8_t channel = payload.empty() ? 0 : payload[0];
      const bool valid = channel >= 1 && channel <= epoch.channel_count && channel <= 8;
      w.put_byte(valid ? channel : 0);
      w.put_byte(valid ? settings.manual_select[channel - 1] : 0);  // SVID
      break;
    }
    case AnswerKind::datum_number:
      w.put_byte(datum_number(settings));
      break;
    case AnswerKind::satellite_offset: {
      const uint8_t channel = payload.empty() ? 0 : payload[0];
      if (channel < 1 || channel > epoch.channel_count || channel > 8) {
        for (int k = 0; k < 4; ++k) w.put_byte(0);  // channel 0: no test to report
        break;
      }
      const uint8_t set_svid = settings.offset_svid[channel - 1];
      w.put_byte(channel);
      w.put_byte(set_svid != 0 ? set_svid : epoch.channels[channel - 1].svid);
      w.put_be(settings.offset[channel - 1], 2);
      break;
    }
    case AnswerKind::echo:
    case AnswerKind::merge_echo:
    case AnswerKind::ignore_mask:
    case AnswerKind::user_datum:
      for (uint8_t b : stored_payload(settings, row)) w.put_byte(b);
      break;
    case AnswerKind::self_test:
      w.put_be(kSelfTestPassed, 2);  // a set bit is a failed check
      break;
    case AnswerKind::defaults:
    case AnswerKind::acknowledge:
      break;  // no payload: the announcement alone
    case AnswerKind::identification:
      put_identification(w, epoch.channel_count);
      break;
    case AnswerKind::input_echo:
      for (uint8_t b : payload) w.put_byte(b);
      break;
    default:  // no answer, or one that build_answer does not make
      return 0;
  }
  return w.end_frame();
}

}  // namespace rx::sim
