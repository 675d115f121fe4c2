#pragma once
// The operator's last values of the data input, self-test, alert, beacon, oscillator and
// channel-logic commands. The alert commands keep their time, place and mask angle in
// the time and position fields of CommandSettings.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rx {

// One almanac page to load: eight 3-byte words of data.
struct AlmanacInput {
  static constexpr size_t kDataBytes = 24;
  uint8_t subframe = 0;
  uint8_t page = 0;
  std::array<uint8_t, kDataBytes> data{};
};

// One pseudorange correction to load.
struct CorrectionInput {
  uint8_t iode = 0;
  uint8_t svid = 0;
  double prc = 0;   // metres
  double prrc = 0;  // metres per second
};

struct DiagnosticSettings {
  static constexpr size_t kEphemerisSatellites = 38;  // SVID 0..37
  static constexpr size_t kEphemerisBytes = 72;       // twenty-four 3-byte words
  static constexpr size_t kCorrections = 6;

  // Data input.
  AlmanacInput almanac_input;
  std::array<std::array<uint8_t, kEphemerisBytes>, kEphemerisSatellites> ephemeris_input{};
  double correction_time = 0;  // seconds
  std::array<CorrectionInput, kCorrections> correction_input{};
  uint16_t receiver_mode = 0;  // 0 idle, 1 position fix
  uint8_t io_format = 0;       // 0, 1 or 2

  // Beacon receiver.
  uint8_t beacon_rate = 0;
  char beacon_command = 0;     // upper-case letter, or '?'
  uint16_t beacon_param1 = 0;  // a frequency in 0.1 kHz for most letters
  uint8_t beacon_param2 = 0;

  // Oscillator and satellite offset tests.
  uint16_t frequency_offset = 0;
  uint8_t warp_word = 0;
  uint16_t step_size = 0;
  uint8_t offset_svid = 0;
  uint16_t offset_value = 0;

  // Channel control logic outputs.
  uint8_t cc_logic1_rate = 0;
  uint8_t cc_logic2_rate = 0;
  std::array<uint8_t, 2> cc_logic2_channels{};
};

}  // namespace rx
