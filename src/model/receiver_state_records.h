#pragma once
// Records of the receiver state, test, beacon and channel-logic messages.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rx {

// Self-test answer of Ca (six-channel model), Fa (eight-channel model) or the link
// unit's RA. Each set bit is a failed check.
struct SelfTestResult {
  uint16_t result_word = 0;
  uint8_t board_byte = 0;  // link unit's board checks; RA only
  bool operator==(const SelfTestResult&) const = default;
};

// Cg: what the receiver is doing.
inline constexpr uint8_t kModeIdle = 0;
inline constexpr uint8_t kModePositionFix = 1;

struct ReceiverMode {
  uint8_t operating_mode = kModeIdle;  // 0 idle, 1 position fix
  // The mode of the last Cg answer as it was sent, also one without a name (which
  // leaves operating_mode as it was): the response line shows this answer.
  uint8_t answered_mode = kModeIdle;
  bool operator==(const ReceiverMode&) const = default;
};

// Total length of the identification frame Cj, "@@" through CR LF.
inline constexpr size_t kIdFrameLength = 294;

// Cj: the whole identification frame, kept for the identification page.
struct ReceiverIdFrame {
  std::array<uint8_t, kIdFrameLength> frame_copy{};
  bool operator==(const ReceiverIdFrame&) const = default;
};

// Db and the answer fields of Dd.
struct BeaconStatus {
  uint8_t good_bit_rate = 0;      // percent
  uint8_t search_mode = 0;        // 0 automatic, otherwise fixed
  uint8_t blanking_count = 0;     // data blanking count
  int16_t signal_strength = 0;    // dB uV/m
  int8_t snr = 0;                 // dB
  uint16_t beacon_frequency = 0;  // 0.1 kHz
  uint8_t bit_rate = 0;           // bps
  uint8_t lock_status = 0;        // 0 search, 1 acquire, otherwise lock
  uint8_t last_rtcm_type = 0;
  uint16_t answer_param1 = 0;  // of the last beacon command answer (Dd)
  uint8_t answer_param2 = 0;
  char answer_command = 0;  // command letter of the last answer
  bool operator==(const BeaconStatus&) const = default;
};

inline constexpr size_t kBeaconDirectorySize = 128;

struct BeaconDirectoryEntry {
  uint16_t frequency = 0;  // 0.1 kHz
  uint8_t value = 0;
  bool operator==(const BeaconDirectoryEntry&) const = default;
};

// Directory answers of Dd, gathered until the directory request resets the count.
struct BeaconDirectory {
  uint16_t entry_count = 0;  // 0..128
  std::array<BeaconDirectoryEntry, kBeaconDirectorySize> directory{};
  bool operator==(const BeaconDirectory&) const = default;
};

// Ta: oscillator factory test.
struct FactoryTestResult {
  uint16_t frequency_offset = 0;
  uint8_t warp_word = 0;
  uint16_t step_size = 0;
  bool operator==(const FactoryTestResult&) const = default;
};

// Tb: satellite offset test.
struct SatelliteOffsetResult {
  uint8_t offset_channel = 0;  // 0 = no answer to show
  uint8_t offset_svid = 0;
  uint16_t offset_value = 0;
  bool operator==(const SatelliteOffsetResult&) const = default;
};

// Tracking states and search modes of the channel control logic.
inline constexpr uint8_t kLogicStateNull = 0;
inline constexpr uint8_t kLogicStateSearch = 1;
inline constexpr uint8_t kLogicStateReacquire = 2;
inline constexpr uint8_t kLogicStateTrack = 3;

// One channel of channel control logic message #1 (Tc).
struct ChannelLogicEntry {
  uint8_t id = 0;     // SVID
  uint8_t state = 0;  // 0 null, 1 search, 2 reacquire, 3 track
  uint8_t mode = 0;   // 0..5 = S1, S2, S3, R1, R2, R3
  int16_t offset = 0;
  int16_t doppler_estimate = 0;
  bool operator==(const ChannelLogicEntry&) const = default;
};

// One channel of channel control logic message #2 (Td).
struct ChannelLogicDetail {
  uint8_t channel = 0;  // 0-based
  uint8_t id = 0;       // SVID
  uint8_t state = 0;
  uint8_t mode = 0;
  uint8_t pattern = 0;  // 0 off, 1 on
  uint8_t step = 0;
  int16_t offset = 0;
  int16_t doppler_estimate = 0;
  int32_t code_range = 0;
  int32_t code_position_estimate = 0;
  bool operator==(const ChannelLogicDetail&) const = default;
};

inline constexpr size_t kLogic1Entries = 6;
inline constexpr size_t kLogic2Entries = 2;

// Tc and Td share the common block; each fills its own table.
struct ChannelControlLogic {
  uint8_t application = 0;            // 0..4, the receiver's application types
  uint8_t select_logic = 0;           // 0, 1 or 2
  std::array<int16_t, 3> velocity{};  // m/s
  int16_t osc_estimate = 0;           // Hz
  uint8_t osc_recalc = 0;             // 0 or 1
  uint8_t ph1_search = 0;             // 0 or 1
  std::array<ChannelLogicEntry, kLogic1Entries> logic1{};
  std::array<ChannelLogicDetail, kLogic2Entries> logic2{};
  bool operator==(const ChannelControlLogic&) const = default;
};

}  // namespace rx
