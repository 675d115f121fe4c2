// Receiver state (self-test, mode, identification), beacon answers, factory tests and
// channel control logic.
#include "decode/receiver_state.h"

#include <algorithm>
#include <cstddef>

#include "conversions/byte_reader.h"
#include "link/message_table.h"

namespace rx {

namespace {

inline constexpr char kDirectoryAnswer = 'D';

// Application, selection logic, velocity, oscillator: the first 12 bytes of Tc and Td.
void read_logic_common(ByteReader& r, ChannelControlLogic& logic) {
  logic.application = r.u8();
  logic.select_logic = r.u8();
  // Three components of two bytes complete the 12-byte block: 1 + 1 + 6 + 2 + 1 + 1.
  for (int16_t& component : logic.velocity) component = r.s16();  // m/s
  logic.osc_estimate = r.s16();                                   // Hz
  logic.osc_recalc = r.u8();
  logic.ph1_search = r.u8();
}

void read_logic_entry(ByteReader& r, ChannelLogicEntry& entry) {
  entry.id = r.u8();
  entry.state = r.u8();
  entry.mode = r.u8();
  entry.offset = r.s16();
  entry.doppler_estimate = r.s16();
}

void read_logic_detail(ByteReader& r, ChannelLogicDetail& detail) {
  detail.channel = r.u8();  // 0-based
  detail.id = r.u8();
  detail.state = r.u8();
  detail.mode = r.u8();
  detail.pattern = r.u8();
  detail.step = r.u8();
  detail.offset = r.s16();
  detail.doppler_estimate = r.s16();
  detail.code_range = r.s32();
  detail.code_position_estimate = r.s32();
}

}  // namespace

// Without a board byte the field keeps what an earlier answer stored, so it need not belong to the
// same test as result_word.
void decode_self_test(std::span<const uint8_t> payload, bool board_byte_follows,
                      SelfTestResult& result) {
  ByteReader r(payload);
  result.result_word = r.u16();  // a set bit is a failed check
  if (board_byte_follows) result.board_byte = r.u8();
}

// A mode byte of 7 is stored in answered_mode but leaves operating_mode at its previous value, so
// the two fields can differ.
void decode_receiver_mode(std::span<const uint8_t> payload, ReceiverMode& mode) {
  ByteReader r(payload);
  const uint8_t operating_mode = r.u8();
  mode.answered_mode = operating_mode;
  if (operating_mode == kModeIdle || operating_mode == kModePositionFix) {
    mode.operating_mode = operating_mode;
  }
}

void decode_identification(std::span<const uint8_t> whole_frame, ReceiverIdFrame& id_frame) {
  const auto table_length = static_cast<size_t>(MessageTable::total_length(msg::Cj));
  // The smallest of the three limits keeps the read inside the received frame and the copy inside
  // the buffer.
  const size_t length = std::min({table_length, whole_frame.size(), id_frame.frame_copy.size()});
  ByteReader r(whole_frame);
  const std::span<const uint8_t> bytes = r.bytes(length);
  // Clearing first removes the tail of an earlier, longer frame, since the copy below covers only
  // the bytes just read.
  id_frame.frame_copy.fill(0);
  std::copy(bytes.begin(), bytes.end(), id_frame.frame_copy.begin());
}

void decode_beacon_status(std::span<const uint8_t> payload, BeaconStatus& status) {
  ByteReader r(payload);
  status.good_bit_rate = r.u8();  // percent
  status.search_mode = r.u8();
  status.blanking_count = r.u8();
  status.signal_strength = r.s16();   // dB uV/m
  status.snr = r.s8();                // dB
  status.beacon_frequency = r.u16();  // 0.1 kHz
  status.bit_rate = r.u8();           // bps
  status.lock_status = r.u8();
  status.last_rtcm_type = r.u8();
}

// The status fields take every answer; only a directory answer goes on to the table. Entries are
// appended in order of arrival with no search for duplicates, and nothing here sets the count
// back.
void decode_beacon_answer(std::span<const uint8_t> payload, BeaconStatus& status,
                          BeaconDirectory& directory) {
  ByteReader r(payload);
  status.answer_param1 = r.u16();
  status.answer_param2 = r.u8();
  status.answer_command = static_cast<char>(r.u8());
  if (status.answer_command != kDirectoryAnswer) return;
  // A directory answer beyond the table's size is dropped; the count stays at the limit.
  if (directory.entry_count >= directory.directory.size()) return;
  // The count doubles as the index of the next free entry, so it is raised only after the entry is
  // filled.
  BeaconDirectoryEntry& entry = directory.directory[directory.entry_count];
  entry.frequency = status.answer_param1;  // 0.1 kHz
  entry.value = status.answer_param2;
  ++directory.entry_count;
}

void decode_factory_test(std::span<const uint8_t> payload, FactoryTestResult& result) {
  ByteReader r(payload);
  result.frequency_offset = r.u16();
  result.warp_word = r.u8();
  result.step_size = r.u16();
}

// A channel of 0 still overwrites the SVID and the value, so offset_channel has to be checked
// before they are shown.
void decode_satellite_offset(std::span<const uint8_t> payload, SatelliteOffsetResult& result) {
  ByteReader r(payload);
  result.offset_channel = r.u8();  // 0 = no answer to show
  result.offset_svid = r.u8();
  result.offset_value = r.u16();
}

// Six entries of 7 bytes follow the 12 common bytes, 54 in all. The common fields are shared with
// decode_channel_logic_2 and hold whichever message came last, while logic1 and logic2 are filled
// separately.
void decode_channel_logic_1(std::span<const uint8_t> payload, ChannelControlLogic& logic) {
  ByteReader r(payload);
  read_logic_common(r, logic);
  for (ChannelLogicEntry& entry : logic.logic1) read_logic_entry(r, entry);
}

// Two entries of 18 bytes follow the 12 common bytes, 48 in all.
void decode_channel_logic_2(std::span<const uint8_t> payload, ChannelControlLogic& logic) {
  ByteReader r(payload);
  read_logic_common(r, logic);
  for (ChannelLogicDetail& detail : logic.logic2) read_logic_detail(r, detail);
}

}  // namespace rx
