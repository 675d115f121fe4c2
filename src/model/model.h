#pragma once
// The receiver data model: one instance of each record, owned by the console and zero
// at start. Decoders write it; commands, pages and logs only read it. Field names are the
// column names of the data logs. Every record compares field by field, so a change can
// be told from a repeat.
#include <array>
#include <cstdint>

#include "model/almanac_records.h"
#include "model/fix_history.h"
#include "model/link_unit_records.h"
#include "model/navigation_records.h"
#include "model/receiver_state_records.h"
#include "model/reference_point.h"

namespace rx {

struct ChannelStatus {
  uint8_t svid = 0;  // 0 = channel idle
  uint16_t ch_mode = 0;
  uint8_t ch_stat = 0;         // bit 7 marked "x", bit 4 marked "u" on the position page
  uint8_t ure = 0;             // user range error index; 63 = no value
  int16_t code_disc = 0;       // code discriminator, raw count
  uint16_t sig_str = 0;        // signal strength, the wire byte
  int32_t raw_code_phase = 0;  // raw count, 24 bits
  int32_t icp = 0;             // integrated carrier phase, 1/65536 cycle
  int32_t icp_previous = 0;    // the icp of the range message before, 1/65536 cycle
  double transmit_time = 0.0;  // GPS seconds
  bool operator==(const ChannelStatus&) const = default;
};

// rcvr_status bits.
inline constexpr uint8_t kStatusPropagated = 0x80;
inline constexpr uint8_t kStatusBadGeometry = 0x40;
inline constexpr uint8_t kStatus3D = 0x20;
inline constexpr uint8_t kStatus2D = 0x10;
inline constexpr uint8_t kStatusDifferential = 0x04;
inline constexpr uint8_t kStatusInsufficientSats = 0x02;
inline constexpr uint8_t kStatusBadAlmanac = 0x01;

struct PositionStatus {
  uint8_t month = 0;
  uint8_t day = 0;
  uint16_t year = 0;
  uint8_t hour = 0;
  uint8_t minutes = 0;
  double seconds = 0.0;     // with the fraction
  double latitude = 0.0;    // radians, north positive
  double longitude = 0.0;   // radians, east positive
  double height = 0.0;      // metres above the ellipsoid
  double height_msl = 0.0;  // metres above mean sea level
  float north = 0.0f;       // metres from the reference point
  float east = 0.0f;        // metres from the reference point
  float vertical = 0.0f;    // metres above the reference point
  double velocity = 0.0;    // m/s
  double heading = 0.0;     // degrees, true
  double dop = 0.0;         // plain number (the wire's tenths applied)
  uint16_t dop_type = 0;    // 0 = PDOP, otherwise HDOP
  uint8_t no_vis_sat = 0;
  uint8_t no_tracked = 0;
  uint8_t rcvr_status = 0;
  std::array<ChannelStatus, 8> channels{};
  bool operator==(const PositionStatus&) const = default;
};

struct ExtendedSolution {
  double gdop = 0, pdop = 0, hdop = 0, vdop = 0, tdop = 0;  // plain numbers
  double magvar = 0;                                        // degrees
  double v_north = 0, v_east = 0, v_up = 0;                 // m/s
  double aodd = 0;                                          // seconds
  double ecef_x = 0, ecef_y = 0, ecef_z = 0;                // metres
  std::array<double, 10> a_inv{};  // a11 a12 a13 a14 a22 a23 a24 a33 a34 a44, plain numbers
  double clock_bias = 0;           // metres
  double offset = 0;               // m/s
  bool operator==(const ExtendedSolution&) const = default;
};

struct ReceiverSettings {
  int8_t gmt_sign = 0;  // +1, -1; 0 before the first answer
  int8_t gmt_hours = 0;
  uint8_t gmt_minutes = 0;
  uint8_t mask_angle = 0;  // degrees
  uint16_t select_mode = 0;
  std::array<uint8_t, 8> manual_select{};   // SVID per channel
  uint16_t dop_type_setting = 0;            // console code: 0 G, 1 H, 2 P, 3 T, 4 V
  double dop_hysteresis = 0;                // plain number (the wire's tenths applied)
  double dop_threshold = 0;                 // plain number
  uint16_t dop_threshold_kind = 0;          // 0 = 3-D to 2-D, 1 = 2-D to 0-D
  std::array<uint16_t, 38> ignore_flags{};  // index = SVID 1..32
  uint16_t almanac_update = 0;
  uint16_t datum_number = 0;
  double datum_sma = 0;                             // semi-major axis, metres
  double datum_inv_flattening = 0;                  // inverse flattening
  double datum_dx = 0, datum_dy = 0, datum_dz = 0;  // metres
  uint16_t ionospheric_correction = 0;
  uint16_t fix_type = 0;
  double hold_latitude = 0, hold_longitude = 0;  // radians
  double hold_height = 0;                        // metres
  uint8_t hold_height_type = 0;                  // 0 GPS, other MSL
  uint16_t position_hold = 0;
  double altitude_hold_height = 0;        // metres
  uint8_t altitude_hold_height_type = 0;  // 0 GPS, other MSL
  uint16_t altitude_hold = 0;
  uint16_t utc_correction = 0;
  uint16_t epoch_offset = 0;  // milliseconds, kept as the raw count
  uint32_t pps_offset = 0;    // nanoseconds
  uint32_t pps_delay = 0;     // nanoseconds
  uint16_t ephemeris_hold = 0;
  uint8_t application_type = 0;
  uint8_t fix_delay_threshold = 0;
  uint8_t correction_delay_threshold = 0;
  uint8_t output_alignment = 0;
  double high_res_mask = 0;  // degrees
  uint16_t raim_isolation = 0;
  uint16_t flight_phase = 0;
  double raim_alarm_limit = 0;  // the wire's tenths applied
  uint8_t differential_timeout = 0;
  bool operator==(const ReceiverSettings&) const = default;
};

struct VisibleSatellite {
  int8_t elevation = 0;  // degrees
  uint8_t svid = 0;
  uint8_t health = 0;    // 0 healthy, 2 unhealthy, other removed
  int16_t doppler = 0;   // Hz
  uint16_t azimuth = 0;  // degrees
  bool operator==(const VisibleSatellite&) const = default;
};

// The receiver's time that goes with its visible list, which carries none of its own:
// that of the last position before the list, when one has come with a time of day.
struct ListTime {
  bool known = false;
  uint8_t hour = 0, minutes = 0, seconds = 0;
  bool operator==(const ListTime&) const = default;
};

struct SatelliteVisibility {
  uint8_t count = 0;  // 0..12
  std::array<VisibleSatellite, 12> satellites{};
  bool received = false;  // a list has come
  ListTime time;
  bool operator==(const SatelliteVisibility&) const = default;
};

struct DopCombination {
  std::array<uint8_t, 8> svids{};
  uint16_t xdop = 0;  // tenths
  bool operator==(const DopCombination&) const = default;
};

struct DopTable {
  uint16_t dop_code = 0;
  uint8_t valid_count = 0;
  uint8_t selection = 0;  // 4 best-of-4, otherwise N of N-in-view
  std::array<DopCombination, 9> combinations{};
  bool operator==(const DopTable&) const = default;
};

struct SatelliteSelectionInfo {
  uint8_t month = 0, day = 0;
  uint16_t year = 0;
  uint8_t hour = 0, minutes = 0;
  uint8_t count = 0;
  std::array<VisibleSatellite, 12> satellites{};
  uint16_t dop_code = 0;
  std::array<DopCombination, 9> combinations{};
  bool operator==(const SatelliteSelectionInfo&) const = default;
};

struct RangeData {
  double local_time = 0.0;  // GPS seconds
  std::array<uint8_t, 8> range_mode{};
  bool operator==(const RangeData&) const = default;
};

struct CorrectionEntry {
  uint8_t iode = 0;
  uint8_t svid = 0;   // 0 = empty
  double prc = 0.0;   // metres
  double prrc = 0.0;  // m/s
  bool operator==(const CorrectionEntry&) const = default;
};

struct CorrectionTable {
  double time_reference = 0.0;  // GPS seconds
  std::array<CorrectionEntry, 6> entries{};
  double last_reference = 0.0;  // time_reference of the Ce before, GPS seconds
  uint16_t second_part = 0;     // 1 = continues the previous Ce for channels 7 and 8
  bool operator==(const CorrectionTable&) const = default;
};

struct LeapSecondStatus {
  uint16_t leap_code = 0;  // 0 none, 1 add, 2 remove, 3 unknown
  bool operator==(const LeapSecondStatus&) const = default;
};

// The name of a console DOP code (0 GDOP, 1 HDOP, 2 PDOP, 3 TDOP, 4 VDOP), or nullptr
// for any other code.
inline const char* dop_code_name(uint16_t code) {
  constexpr const char* kNames[] = {"GDOP", "HDOP", "PDOP", "TDOP", "VDOP"};
  return code < 5 ? kNames[code] : nullptr;
}

// The health column of the alert planning block: "h", "r" or "u" for health codes 0..2,
// nothing for any other code.
inline const char* alert_health_text(uint8_t health) {
  constexpr const char* kTexts[] = {"      h", "      r", "      u"};
  return health < 3 ? kTexts[health] : "";
}

// The whole picture of the receiver.
struct Model {
  PositionStatus position;
  ExtendedSolution extended;
  ReceiverSettings settings;
  SatelliteVisibility visibility;
  DopTable dop_table;
  SatelliteSelectionInfo selection;
  AlmanacStatus almanac_status;
  SubframeRecord subframe;
  EphemerisStore ephemeris;
  RangeData range;
  CorrectionTable corrections;
  LeapSecondStatus leap_second;
  SelfTestResult self_test;
  ReceiverMode receiver_mode;
  ReceiverIdFrame id_frame;
  BeaconStatus beacon_status;
  BeaconDirectory beacon_directory;
  FactoryTestResult factory_test;
  SatelliteOffsetResult satellite_offset;
  ChannelControlLogic channel_logic;
  WaypointRecord waypoint;
  RouteRecord route;
  LibraryStatus library;
  NavigationData navigation;
  LinkUnitState link_unit;
  FixHistory fixes;  // the last fixes of Ba, Ea and Rn
  bool operator==(const Model&) const = default;
};

}  // namespace rx
