// Link-unit settings: identifier, differential correction, data link alarm, correction
// option, software version, control port, radio delay and channels, coordinate system and
// its reference point, NMEA sentences, height reference, zones, antenna height, magnetic
// variance and radio call sign (Ra..Rc, Re..Rg, Ri..Rl, Rr, RC..RI).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "commands/arguments.h"
#include "commands/link_unit_common.h"
#include "commands/link_unit_handlers.h"

namespace rx {

using namespace link_unit;

namespace {

constexpr OptionLetter kCoordinateSystem[] = {
    {'g', 0},  // geodetic
    {'m', 1},  // local, metres
    {'f', 2},  // local, feet
    {'u', 3},  // UTM
    {'s', 4},  // state plane NAD27
    {'e', 5},  // ECEF
    {'p', 6},  // state plane NAD83
};
constexpr OptionLetter kCorrectionOption[] = {{'l', 0}, {'o', 1}};
constexpr OptionLetter kControlPort[] = {{'a', 0}, {'b', 1}};
constexpr OptionLetter kHeightReference[] = {{'m', 0}, {'e', 1}};  // mean sea level, ellipsoid
constexpr OptionLetter kLinkAlarmMode[] = {{'d', 0}, {'e', 1}, {'s', 2}};
constexpr size_t kCallSignBytes = 8;
constexpr uint8_t kLinkAlarmDefaultTime = 20;

bool is_call_sign_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

uint16_t handle_setid(CommandContext& context) {
  return number_command(context, context.settings.link_unit.unit_id, "Ra", 0xFF);
}

uint16_t handle_dcmode(CommandContext& context) {
  return option_command(context, kDisableEnable, context.settings.link_unit.diff_correction, "Rb");
}

uint16_t handle_dla(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const CommandWords& w = context.words;
  ArgumentNotes& notes = context.notes;
  const uint8_t count = arguments(w);
  std::optional<uint8_t> mode;
  if (count == 1 || count == 2) {
    u.link_alarm_time = kLinkAlarmDefaultTime;
    mode = args::option(w, 1, kLinkAlarmMode);
  }
  if (mode) {
    u.link_alarm_mode = *mode;
    if (*mode != 0 && count == 2) u.link_alarm_time = args::u8(w, 2, notes);
  }
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'c');
  if (!mode) {
    args::put_repeated(frame, 0xFF, 2);
  } else {
    frame.put_be(u.link_alarm_mode, 1);
    frame.put_be(u.link_alarm_time, 1);
  }
  return frame.end_frame();
}

uint16_t handle_diff(CommandContext& context) {
  return option_command(context, kCorrectionOption, context.settings.link_unit.correction_option,
                        "Re");
}

uint16_t handle_ver(CommandContext& context) {
  return args::bare_frame(context.frame, 'R', 'f');
}

uint16_t handle_port(CommandContext& context) {
  return option_command(context, kControlPort, context.settings.link_unit.control_port, "Rg");
}

uint16_t handle_srd(CommandContext& context) {
  return number_command(context, context.settings.link_unit.radio_delay, "Ri", 0xFF);  // ms
}

// No query form: what the arguments do not give goes as FF.
uint16_t handle_src(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const CommandWords& w = context.words;
  ArgumentNotes& notes = context.notes;
  const uint8_t count = arguments(w);
  u.transmit_channel_mode =
      count >= 1 ? args::option(w, 1, kDisableEnable).value_or(kNotGiven) : kNotGiven;
  u.receive_transmit = count >= 2 ? args::u8(w, 2, notes) : kNotGiven;
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'j');
  frame.put_be(u.transmit_channel_mode, 1);
  frame.put_be(u.receive_transmit, 1);
  return frame.end_frame();
}

uint16_t encode_scs(const CommandSettings& settings, FrameWriter& frame, Form form) {
  return args::encode_one_byte(frame, "Rk", settings.coordinate_system, 0xFF, form);
}

uint16_t handle_scs(CommandContext& context) {
  CommandSettings& s = context.settings;
  // Exactly one argument: a surplus one is as wrong as a missing one.
  const std::optional<uint8_t> system =
      exactly(context, 1) ? args::option(context.words, 1, kCoordinateSystem) : std::nullopt;
  if (!system) return encode_scs(s, context.frame, Form::query);
  s.coordinate_system = *system;
  // The link unit's answer overwrites this; until it arrives, the event log and the
  // position pages work with the system just requested.
  context.model_request.coordinate_system = *system;
  return encode_scs(s, context.frame, Form::setting);
}

uint16_t handle_lcsref(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const CommandWords& w = context.words;
  ArgumentNotes& notes = context.notes;
  const bool given = exactly(context, 7);
  if (given) {
    u.lu_ref_latitude = dms_argument(w, 1, notes);
    u.lu_ref_longitude = dms_argument(w, 4, notes);
    // Centimetres, truncated toward zero and held at the field's limits.
    u.lu_ref_height = saturate_s32(args::real(w, 7, notes) * 100);
  }
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'l');
  if (!given) {
    for (int i = 0; i < 3; ++i) frame.put_be(0x7FFFFFFF, 4);
  } else {
    frame.put_be(static_cast<uint32_t>(u.lu_ref_latitude), 4);   // milliarcseconds
    frame.put_be(static_cast<uint32_t>(u.lu_ref_longitude), 4);  // milliarcseconds
    frame.put_be(static_cast<uint32_t>(u.lu_ref_height), 4);     // centimetres
  }
  return frame.end_frame();
}

uint16_t handle_nmea(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const CommandWords& w = context.words;
  uint8_t formats = 0;
  // The sentence's second letter tells it: gGa, gLl, rMc, gSa.
  for (size_t i = 1; i <= arguments(w); ++i) {
    const std::string_view name = w.word(i);
    const char letter = name.size() >= 2 ? name[1] : '\0';
    if (letter == 'g') formats |= 0x80;  // GGA
    if (letter == 'l') formats |= 0x40;  // GLL
    if (letter == 'm') formats |= 0x20;  // RMC
    if (letter == 's') formats |= 0x10;  // GSA
  }
  if (formats != 0) u.nmea_formats = formats;
  return encode_value(context.frame, "Rr", u.nmea_formats, 1, 0x80, query_unless(formats != 0));
}

uint16_t handle_hr(CommandContext& context) {
  return option_command(context, kHeightReference, context.settings.link_unit.height_reference,
                        "RC");
}

uint16_t handle_utm(CommandContext& context) {
  return number_command(context, context.settings.link_unit.utm_zone, "RD", 0xFF);
}

uint16_t handle_spz(CommandContext& context) {
  return number_command(context, context.settings.link_unit.state_plane_zone, "RE", 0xFF);
}

uint16_t handle_ant(CommandContext& context) {
  return number_command(context, context.settings.link_unit.antenna_height, "RF", 0x00);  // metres
}

uint16_t handle_mv(CommandContext& context) {
  return number_command(context, context.settings.link_unit.magnetic_variance, "RG", 0x00);
}

// The leading letters and digits of the one argument, at most eight, padded with blanks.
uint16_t handle_rcss(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const std::string_view word = exactly(context, 1) ? context.words.word(1) : std::string_view();
  size_t length = 0;
  while (length < kCallSignBytes && length < word.size() && is_call_sign_character(word[length])) {
    ++length;
  }
  if (length > 0) {
    u.call_sign.fill(' ');
    word.copy(u.call_sign.data(), length);
  }
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'H');
  if (length == 0) {
    args::put_repeated(frame, 0xFF, kCallSignBytes);
  } else {
    for (char c : u.call_sign) frame.put_byte(static_cast<uint8_t>(c));
  }
  return frame.end_frame();
}

uint16_t handle_rcsx(CommandContext& context) {
  return option_command(context, kDisableEnable, context.settings.link_unit.call_sign_transmittal,
                        "RI");
}

}  // namespace rx
