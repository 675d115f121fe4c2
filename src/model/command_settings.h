#pragma once
// The operator's last value for every setting (zero at start), kept for the run.
#include <array>
#include <cstdint>

#include "conversions/conversions.h"
#include "model/diagnostic_settings.h"
#include "model/link_unit_settings.h"
#include "model/navigation_settings.h"
#include "model/reference_point.h"

namespace rx {

struct CommandSettings {
  // Time, date and position.
  CalendarTime command_time;
  int8_t gmt_hours = 0;
  uint8_t gmt_minutes = 0;
  bool gmt_negative_mark = false;  // the first `gmt` argument began with "-"
  double latitude = 0;             // radians
  double longitude = 0;            // radians
  double height = 0;               // metres
  uint8_t height_type = 0;         // 0 GPS, 1 MSL
  uint16_t position_hold = 0;
  double altitude_hold_height = 0;  // metres
  uint8_t altitude_hold_height_type = 0;
  uint16_t altitude_hold = 0;
  uint16_t utc_correction = 0;
  uint16_t epoch_offset = 0;  // milliseconds
  uint32_t pps_offset = 0;    // nanoseconds
  uint32_t pps_delay = 0;     // nanoseconds
  // The point the position page's north, east and up offsets are measured from: set by
  // `refpt`, read from and written to the default data file.
  ReferencePoint reference;
  uint16_t datum_number = 0;
  double datum_sma = 0;                             // semi-major axis, metres
  double datum_inv_flattening = 0;                  // inverse flattening
  double datum_dx = 0, datum_dy = 0, datum_dz = 0;  // metres

  // Satellite selection, DOP and integrity.
  uint8_t mask_angle = 0;  // degrees
  uint16_t select_mode = 0;
  std::array<uint8_t, 9> manual_select{};     // index = channel 1..8
  std::array<uint16_t, 33> ignore_request{};  // index = SVID 1..32
  uint16_t dop_type_setting = 0;              // console code
  double dop_hysteresis = 0;
  double dop_threshold = 0;
  double high_res_mask = 0;  // degrees
  uint16_t raim_isolation = 0;
  uint16_t flight_phase = 0;
  double raim_alarm_limit = 0;

  // Receiver options.
  uint16_t almanac_update = 0;
  uint16_t ephemeris_hold = 0;
  uint16_t ionospheric_correction = 0;
  uint16_t fix_type = 0;
  uint8_t application_type = 0;
  uint8_t fix_delay_threshold = 0;
  uint8_t correction_delay_threshold = 0;
  uint8_t output_alignment = 0;
  uint8_t differential_timeout = 0;

  // Output requests.
  uint8_t position_rate = 0;
  uint8_t visibility_rate = 0;
  uint8_t dop_rate = 0;
  uint8_t almanac_status_rate = 0;
  uint8_t almanac_output = 0;
  uint8_t ephemeris_output = 0;
  uint8_t range_rate = 0;
  uint8_t correction_rate = 0;
  uint8_t extended_rate = 0;
  uint8_t dsp_rate = 0;

  // Link unit.
  uint8_t coordinate_system = 0;  // 0 geodetic .. 6 state plane NAD83

  // The families with settings of their own.
  DiagnosticSettings diagnostic;
  LinkUnitSettings link_unit;
  NavigationSettings navigation;
};

}  // namespace rx
