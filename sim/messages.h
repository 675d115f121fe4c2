#pragma once
// The data messages of the simulated receiver, built from one navigation epoch. Each
// builder writes a whole frame into `out` and returns its length (0 if it did not fit).
#include <cstdint>
#include <span>

#include "link/frame.h"
#include "sim/navigation.h"

namespace rx::sim {

// Magnetic variation near the track, east positive.
inline constexpr double kMagneticVariationDeg = 2.5;
// Range mode of a channel whose measurement is usable.
inline constexpr uint8_t kRangeModeTracking = 0x05;
// Channel tracking mode code of a channel locked on its satellite.
inline constexpr uint8_t kChannelModeTracking = 8;
// Channel status bits: ephemeris collected, and in use for the solution.
inline constexpr uint8_t kChannelEphemeris = 0x08;
inline constexpr uint8_t kChannelUsed = 0x10;
inline constexpr uint8_t kUreNoValue = 63;

// The fields of the position message from the date to the receiver status, with 6 or 8
// channel blocks (the link unit's Rw carries the same).
void put_position_body(FrameWriter& w, const Epoch& epoch, int channels);
// Ba (6 channel blocks) or Ea (8).
uint16_t build_position(const Epoch& epoch, int channels, std::span<uint8_t> out);
// Bb.
uint16_t build_visibility(const Epoch& epoch, std::span<uint8_t> out);
// Bc (6 satellites per combination) or Ec (8): the nine best combinations by the DOP
// type in force, of four satellites (best-of-4) or of all tracked ones (N-in-view).
uint16_t build_dop_table(const Epoch& epoch, int places, std::span<uint8_t> out);
// Cd (6 satellites per combination) or Fd (8): the alert planning data of a planning
// epoch, its visible list and DOP table, under the local date and time asked for.
uint16_t build_alert_planning(const Epoch& epoch, const CivilTime& shown, int places,
                              std::span<uint8_t> out);
// Bg (6 channel blocks) or Eg (8).
uint16_t build_range(const Epoch& epoch, int channels, std::span<uint8_t> out);
// Ce: part 0 carries channels 1..6, part 1 channels 7 and 8 with the same reference time.
// The link unit sends the same as Re.
uint16_t build_corrections(const Epoch& epoch, int part, std::span<uint8_t> out,
                           const char* id = "Ce");
// Bk (6 URE bytes) or Ek (8).
uint16_t build_extended(const Epoch& epoch, int channels, std::span<uint8_t> out);
// Bj: no leap second pending.
uint16_t build_leap_second(std::span<uint8_t> out);

// Almanac held by the receiver: every satellite of the constellation, referred to
// 00:00 GPS time of the current day.
struct AlmanacReference {
  uint16_t week = 0;       // GPS week number
  uint8_t toa = 0;         // time of almanac, 4096 s
  double reference_s = 0;  // the same instant on the Unix time scale
};
AlmanacReference almanac_reference(const Epoch& epoch);

// Bd: the same almanac in RAM and in EEPROM.
uint16_t build_almanac_status(const Epoch& epoch, std::span<uint8_t> out);
// Be: the acknowledgement of the almanac output request, carrying its byte.
uint16_t build_almanac_ack(uint8_t value, std::span<uint8_t> out);
// Cb: the almanac page of a satellite (SVIDs 1..24 on subframe 5 pages 1..24, 25..30
// on subframe 4 pages 2..5, 7 and 8), its eight data words as broadcast.
uint16_t build_almanac_page(const Epoch& epoch, int svid, std::span<uint8_t> out);
// Bf: the ephemeris of a satellite, the words 3..10 of subframes 1, 2 and 3.
uint16_t build_ephemeris(const Epoch& epoch, int svid, std::span<uint8_t> out);
// Issue of data of the ephemeris in use; the corrections refer to the same.
uint8_t ephemeris_iode(const Epoch& epoch, int svid);

// The differential beacon receiver attached to the GPS receiver.
struct BeaconState {
  uint16_t frequency = 3035;  // 0.1 kHz
  uint8_t bit_rate = 100;     // bps
};
inline constexpr int kBeaconDirectorySize = 5;
// Db.
uint16_t build_beacon_status(const Epoch& epoch, const BeaconState& beacon, std::span<uint8_t> out);
// Dd: the answer to a beacon command.
uint16_t build_beacon_answer(uint16_t param1, uint8_t param2, uint8_t letter,
                             std::span<uint8_t> out);
// Frequency (0.1 kHz) and signal value of a beacon of the directory.
struct BeaconEntry {
  uint16_t frequency;
  uint8_t value;
};
BeaconEntry beacon_directory_entry(int index);

// Tc, with the application type in force: the six first channels of the tracking logic.
uint16_t build_channel_logic1(const Epoch& epoch, uint8_t application, std::span<uint8_t> out);
// Td: two channels (1-based; anything outside 1..channel_count reports channel 1).
uint16_t build_channel_logic2(const Epoch& epoch, uint8_t application, uint8_t first,
                              uint8_t second, std::span<uint8_t> out);
// Bz: the correlator display data of every channel.
uint16_t build_display_data(const Epoch& epoch, std::span<uint8_t> out);

// The measurement values of a tracked channel, as the range message carries them.
struct RangeMeasurement {
  double pseudorange_m = 0.0;
  double transmit_time_s = 0.0;  // GPS seconds of the week
  uint32_t icp = 0;              // integrated carrier phase, 1/65536 cycle
  uint32_t raw_code_phase = 0;   // 1/1024 chip within the code period
  int16_t code_disc = 0;
};
RangeMeasurement measure_range(const Epoch& epoch, const TrackedChannel& channel);

}  // namespace rx::sim
