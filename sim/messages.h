#pragma once
// The data messages of the simulated receiver, built from one navigation epoch. Each
// builder writes a whole frame into `out` and returns its length (0 if it did not fit).
#include <cstdint>
#include <span>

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

// Ba (6 channel blocks) or Ea (8).
uint16_t build_position(const Epoch& epoch, int channels, std::span<uint8_t> out);
// Bb.
uint16_t build_visibility(const Epoch& epoch, std::span<uint8_t> out);
// Bc (6 satellites per combination) or Ec (8): the nine best combinations by the DOP
// type in force, of four satellites (best-of-4) or of all tracked ones (N-in-view).
uint16_t build_dop_table(const Epoch& epoch, int places, std::span<uint8_t> out);
// Bg (6 channel blocks) or Eg (8).
uint16_t build_range(const Epoch& epoch, int channels, std::span<uint8_t> out);
// Ce: part 0 carries channels 1..6, part 1 channels 7 and 8 with the same reference time.
uint16_t build_corrections(const Epoch& epoch, int part, std::span<uint8_t> out);
// Bk (6 URE bytes) or Ek (8).
uint16_t build_extended(const Epoch& epoch, int channels, std::span<uint8_t> out);
// Bj: no leap second pending.
uint16_t build_leap_second(std::span<uint8_t> out);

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
