// Visible satellites (Bb), DOP table (Bc 6 satellites per combination, Ec 8) and
// satellite selection information (Cd 6 channels, Fd 8).
#include <algorithm>

#include "conversions/byte_reader.h"
#include "decode/decoders.h"

namespace rx {

namespace {

inline constexpr uint8_t kMaxVisible = 12;
inline constexpr size_t kVisibleEntryBytes = 7;

void read_visible_satellite(ByteReader& r, VisibleSatellite& satellite) {
  satellite.svid = r.u8();
  satellite.doppler = r.s16();   // Hz
  satellite.elevation = r.s8();  // degrees
  satellite.azimuth = r.u16();   // degrees
  satellite.health = r.u8();     // 0 healthy, 2 unhealthy, other removed
}

void read_visible_list(ByteReader& r, std::array<VisibleSatellite, 12>& satellites) {
  for (VisibleSatellite& satellite : satellites) read_visible_satellite(r, satellite);
}

// Every combination is read; a 6-satellite table leaves places 7 and 8 as they were.
void read_combinations(ByteReader& r, size_t satellites_per_combination,
                       std::array<DopCombination, 9>& combinations) {
  const size_t places = std::min(satellites_per_combination, combinations[0].svids.size());
  for (DopCombination& combination : combinations) {
    combination.xdop = r.u16();  // 0.1
    for (size_t i = 0; i < places; ++i) combination.svids[i] = r.u8();
  }
}

}  // namespace

void decode_visible_satellites(Payload payload, const PositionStatus& position,
                               SatelliteVisibility& visibility) {
  ByteReader r(payload);
  const uint8_t count = r.u8();
  if (count > kMaxVisible) return;  // not a list this console can hold: keep the last one
  visibility.count = count;
  read_visible_list(r, visibility.satellites);  // always twelve entries on the wire
  visibility.received = true;
  // Month 0 is no position yet; a time of day out of its ranges is none either, rather
  // than a wrong one.
  visibility.time = ListTime{};
  if (position.month != 0 && position.hour < 24 && position.minutes < 60 &&
      position.seconds >= 0.0 && position.seconds < 60.0) {
    visibility.time =
        ListTime{true, position.hour, position.minutes, static_cast<uint8_t>(position.seconds)};
  }
}

void decode_dop_table(Payload payload, size_t satellites_per_combination, DopTable& table) {
  ByteReader r(payload);
  if (auto code = console_dop_code(r.u8())) table.dop_code = *code;
  table.valid_count = r.u8();
  table.selection = r.u8();  // 4 best-of-4, otherwise N of N-in-view
  read_combinations(r, satellites_per_combination, table.combinations);
}

void decode_satellite_selection(Payload payload, size_t channel_count,
                                SatelliteSelectionInfo& selection) {
  ByteReader r(payload);
  selection.month = r.u8();
  selection.day = r.u8();
  selection.year = r.u16();
  selection.hour = r.u8();
  selection.minutes = r.u8();
  const uint8_t count = r.u8();
  if (count <= kMaxVisible) {
    selection.count = count;
    read_visible_list(r, selection.satellites);
  } else {
    // A list the console cannot hold is skipped whole; the last list stays with its
    // count, while the time tag and the DOP table at their fixed places are still taken.
    r.skip(kMaxVisible * kVisibleEntryBytes);
  }
  if (auto code = console_dop_code(r.u8())) selection.dop_code = *code;
  read_combinations(r, channel_count, selection.combinations);
}

}  // namespace rx
