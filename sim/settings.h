#pragma once
// The settings in force in the simulated receiver. A setting is kept as the payload of
// its last accepted setting message, so that the answer to a query is that payload and
// the sky, the channels and the messages read their parameters from the same bytes.
#include <array>
#include <cstdint>
#include <span>

#include "sim/requests.h"

namespace rx::sim {

inline constexpr uint8_t kWgs84DatumNumber = 47;

struct SettingsInForce {
  // Indexed by the row of kRequestTable; the datum lives in the Ap row (number first).
  std::array<std::array<uint8_t, kMaxSettingPayload>, kRequestCount> payload{};
  std::array<uint8_t, 8> manual_select{};  // SVID per channel 1..8, 0 = none
  // The satellite offset test: SVID (0 = none set) and offset per channel 1..8.
  std::array<uint8_t, 8> offset_svid{};
  std::array<uint16_t, 8> offset{};
};

// A receiver fresh from the factory: GMT offset 0, mask 5 degrees, automatic selection,
// PDOP, WGS-84, ionospheric and UTC corrections on, best-of-4 fixes, land use.
SettingsInForce default_settings();

// True when the payload is the query form of the row's message (a request for the
// value in force). Rows that always answer with the receiver's own state never are.
bool is_query(const RequestRow& row, std::span<const uint8_t> payload);

// Stores the values of a setting message. Values the receiver cannot take (a guarded
// byte out of range, a channel outside 1..channel_count, a datum above 51) leave the
// setting as it was. Time, date and initial position are taken from the satellites,
// so their settings change nothing.
void apply_setting(SettingsInForce& settings, int row, std::span<const uint8_t> payload,
                   int channel_count);

std::span<const uint8_t> stored_payload(const SettingsInForce& settings, int row);

// Parameters read by the receiver model.
int gmt_offset_seconds(const SettingsInForce& settings);
double mask_angle_deg(const SettingsInForce& settings);
uint8_t dop_wire_code(const SettingsInForce& settings);  // 0 GDOP, 1 PDOP, 2 HDOP, 3 VDOP, 4 TDOP
bool all_in_view(const SettingsInForce& settings);
uint32_t ignore_mask(const SettingsInForce& settings);  // bit n-1 = SVID n
uint8_t datum_number(const SettingsInForce& settings);

}  // namespace rx::sim
