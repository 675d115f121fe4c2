#pragma once
// The simulated link unit: a six-channel receiver with a radio data link, four serial
// ports, event input and control outputs, answering the P and R families. Its simple
// settings are kept in SettingsInForce like the receiver's; what is kept per port, per
// control output and in the mailbox lives here.
#include <array>
#include <cstdint>
#include <span>

#include "sim/navigation.h"
#include "sim/requests.h"

namespace rx::sim {

inline constexpr int kLinkPorts = 4;  // A..D
inline constexpr int kControlOutputs = 8;
inline constexpr int kMailLength = 40;
inline constexpr uint8_t kLinkVersionMajor = 2;
inline constexpr uint8_t kLinkVersionMinor = 14;
// Events arrive on the event input once a minute, on the whole minute.
inline constexpr int kEventPeriodS = 60;

struct LinkPort {
  uint8_t config = 0x48;  // baud code 4 (9600) in bits 6..4, eight data bits, 1 stop, no parity
  uint8_t diff_format = 0;
  uint16_t dip_id = 0;
  uint8_t sdop_rate = 0;
  uint8_t srop_format = 0;
  uint8_t srop_rate = 0;
  uint8_t seop = 0;
  uint8_t saop = 0;
  uint8_t output_format = 0;
  uint8_t output_rate = 0;
};

struct LinkUnitState {
  std::array<LinkPort, kLinkPorts> ports{};
  // The last setting of each control output: the payload of its Rp message.
  std::array<std::array<uint8_t, 12>, kControlOutputs> control_outputs{};
  std::array<uint8_t, kMailLength> mailbox{};
};

// Port A talks to the console, B takes RTCM-104 corrections from station 2, C sends
// NMEA once a second, D is free.
LinkUnitState default_link_unit();

// Stores what a link-unit request sets beyond SettingsInForce (ports, control outputs,
// mail). Queries and values the unit cannot take change nothing.
void apply_link_request(LinkUnitState& unit, int row, std::span<const uint8_t> payload);

// Builds the link unit's answer to a setting row whose answer needs more than the
// settings in force (see AnswerKind), or the RA self-test; returns the frame length, or
// 0 when the row is not one of these.
uint16_t build_link_answer(const LinkUnitState& unit, const SettingsInForce& settings, int row,
                           std::span<const uint8_t> payload, const Epoch& epoch,
                           std::span<uint8_t> out);

// RA: the self-test result word of the receiver and the board byte of the link board.
uint16_t build_link_self_test(std::span<uint8_t> out);
// Rw, Rx, Ry: the unit's position reports in the coordinate system in force.
uint16_t build_unit_position(const SettingsInForce& settings, const Epoch& epoch,
                             std::span<uint8_t> out);
uint16_t build_unit_short(const SettingsInForce& settings, const Epoch& epoch,
                          std::span<uint8_t> out);
uint16_t build_unit_extended(const SettingsInForce& settings, const Epoch& epoch,
                             std::span<uint8_t> out);

// A position in the coordinate system in force: the three counts of a position block
// (milliarcseconds and centimetres geodetic; hundredths of a metre or a foot otherwise)
// and the zone.
struct UnitCoordinates {
  int32_t c1 = 0, c2 = 0, c3 = 0;
  uint8_t zone = 0;
};
UnitCoordinates unit_coordinates(const SettingsInForce& settings, const Geodetic& position);

}  // namespace rx::sim
