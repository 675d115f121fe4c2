// Link-unit commands: position report requests and messages through the data link
// (P family), and the unit's settings and requests (R family): identifier, differential
// correction, data link alarm, the four serial ports, radio link, coordinate system and
// reference point, event input and outputs, control outputs, NMEA sentences, height
// reference, zones, antenna height, magnetic variance and radio call sign.
//
// Most parsed values go straight into the link unit's state, where the answer of the
// same identifier overwrites them; until it arrives the console works with the value
// requested.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "commands/arguments.h"
#include "commands/handlers.h"
#include "commands/link_unit_handlers.h"

namespace rx {

namespace {

using args::OptionLetter;
using args::take_query;

constexpr OptionLetter kCoordinateSystem[] = {
    {'g', 0},  // geodetic
    {'m', 1},  // local, metres
    {'f', 2},  // local, feet
    {'u', 3},  // UTM
    {'s', 4},  // state plane NAD27
    {'e', 5},  // ECEF
    {'p', 6},  // state plane NAD83
};
constexpr OptionLetter kPortLetter[] = {{'a', 0}, {'b', 1}, {'c', 2}, {'d', 3}};
constexpr OptionLetter kDisableEnable[] = {{'d', 0}, {'e', 1}};
constexpr OptionLetter kCorrectionOption[] = {{'l', 0}, {'o', 1}};
constexpr OptionLetter kControlPort[] = {{'a', 0}, {'b', 1}};
constexpr OptionLetter kEventInput[] = {
    {'d', 0},  // disabled
    {'e', 1},  // output on request
    {'o', 2},  // output on receipt
};
constexpr OptionLetter kHeightReference[] = {{'m', 0}, {'e', 1}};  // mean sea level, ellipsoid
constexpr OptionLetter kUserMessageMode[] = {{'a', 0}, {'b', 1}, {'d', 2}};
constexpr OptionLetter kLinkAlarmMode[] = {{'d', 0}, {'e', 1}, {'s', 2}};
constexpr OptionLetter kDipFormat[] = {{'n', 0}, {'r', 1}, {'m', 2}};
constexpr OptionLetter kSdopFormat[] = {
    {'n', 0},  // none
    {'r', 1},  // RTCM-104
    {'m', 2},  // the receiver maker's own format
    {'d', 3},
};
constexpr OptionLetter kSropFormat[] = {
    {'n', 0},  // none
    {'s', 1},  // range
    {'a', 2},  // range ASCII
};
constexpr OptionLetter kPortOutputMode[] = {{'p', 0}, {'c', 1}};  // polled, continuous

constexpr size_t kMessageTextBytes = 40;
constexpr size_t kCallSignBytes = 8;
constexpr uint8_t kLinkAlarmDefaultTime = 20;
constexpr uint8_t kNotGiven = 0xFF;
constexpr uint16_t kNotGiven16 = 0xFFFF;

// Arguments of the line; a line of only Enter (255) has none.
uint8_t arguments(const CommandWords& words) {
  const uint8_t count = words.argument_count();
  return count == 255 ? 0 : count;
}

bool exactly(const CommandContext& context, uint8_t count) {
  return arguments(context.words) == count;
}

std::optional<uint8_t> port_letter(const CommandWords& words, size_t i) {
  return args::option(words, i, kPortLetter);
}

// Degrees (16 bits), minutes (8 bits) and real seconds from three consecutive words.
int32_t dms_argument(const CommandWords& words, size_t first) {
  return dms_to_mas(args::s16(words, first), args::u8(words, first + 1),
                    args::real(words, first + 2));
}

// A message whose payload is one setting of `bytes` bytes, or its query fill.
uint16_t encode_value(CommandSettings& settings, FrameWriter& frame, const char* id, uint32_t value,
                      int bytes, uint8_t query_byte) {
  frame.begin_frame(id[0], id[1]);
  if (take_query(settings)) {
    args::put_repeated(frame, query_byte, bytes);
  } else {
    frame.put_be(value, bytes);
  }
  return frame.end_frame();
}

// The command pattern of a keyword with exactly one integer argument that keeps the
// field's low bits.
template <typename Field>
uint16_t number_command(CommandContext& context, Field& field, const char* id, uint8_t query_byte) {
  if (exactly(context, 1)) {
    field = static_cast<Field>(args::integer(context.words, 1));
  } else {
    context.settings.query_only = true;
  }
  return encode_value(context.settings, context.frame, id, static_cast<uint32_t>(field),
                      sizeof(Field), query_byte);
}

// The command pattern of a keyword with exactly one option letter, sent as one byte.
uint16_t option_command(CommandContext& context, args::OptionLetters letters, uint8_t& field,
                        const char* id) {
  const std::optional<uint8_t> value =
      exactly(context, 1) ? args::option(context.words, 1, letters) : std::nullopt;
  if (value) {
    field = *value;
  } else {
    context.settings.query_only = true;
  }
  return args::encode_one_byte(context.settings, context.frame, id, field, 0xFF);
}

// The 40 bytes of a message line, whatever they hold; bytes the line did not fill are 0.
void put_message_text(FrameWriter& frame, std::string_view text) {
  for (size_t i = 0; i < kMessageTextBytes; ++i) {
    frame.put_byte(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
}

// The two- or three-argument per-port commands: port, then one or two bytes, or the
// query fill of every byte.
uint16_t encode_port_request(CommandSettings& settings, FrameWriter& frame, const char* id,
                             int value_bytes) {
  const PortRequest& p = settings.link_unit.port_request;
  frame.begin_frame(id[0], id[1]);
  if (take_query(settings)) {
    args::put_repeated(frame, 0xFF, 1 + value_bytes);
  } else {
    frame.put_be(p.port, 1);
    frame.put_be(p.value_1, 1);
    if (value_bytes == 2) frame.put_be(p.value_2, 1);
  }
  return frame.end_frame();
}

// `pop`, `sdop`, `srop`: port, rate and format, exactly three arguments. `format` reads
// the third argument, or gives nothing for an unknown letter.
template <typename FormatReader>
uint16_t port_output_command(CommandContext& context, const char* id, FormatReader format) {
  CommandSettings& s = context.settings;
  const CommandWords& w = context.words;
  const std::optional<uint8_t> port = exactly(context, 3) ? port_letter(w, 1) : std::nullopt;
  const std::optional<uint8_t> value = port ? format(w) : std::nullopt;
  if (port && value) {
    s.link_unit.port_request.port = *port;
    s.link_unit.port_request.value_1 = args::u8(w, 2);  // rate
    s.link_unit.port_request.value_2 = *value;
  } else {
    s.query_only = true;
  }
  return encode_port_request(s, context.frame, id, 2);
}

// `seop`, `saop`: port and polled or continuous output, exactly two arguments.
uint16_t port_mode_command(CommandContext& context, const char* id) {
  CommandSettings& s = context.settings;
  const CommandWords& w = context.words;
  const std::optional<uint8_t> port = exactly(context, 2) ? port_letter(w, 1) : std::nullopt;
  const std::optional<uint8_t> mode = port ? args::option(w, 2, kPortOutputMode) : std::nullopt;
  if (port && mode) {
    s.link_unit.port_request.port = *port;
    s.link_unit.port_request.value_1 = *mode;
  } else {
    s.query_only = true;
  }
  return encode_port_request(s, context.frame, id, 1);
}

// Serial line configuration byte of `cnfg`: baud code in bits 6..4, eight data bits
// 0x08, two stop bits 0x04, parity in bits 1..0.
uint8_t port_configuration(const CommandWords& w) {
  uint8_t config = 0;
  switch (args::integer(w, 2)) {
    case 300:
      config = 0x00;
      break;
    case 1200:
      config = 0x10;
      break;
    case 2400:
      config = 0x20;
      break;
    case 4800:
      config = 0x30;
      break;
    case 19200:
      config = 0x50;
      break;
    default:
      config = 0x40;
      break;  // 9600
  }
  if (w.first(3) != '7') config |= 0x08;
  if (w.first(4) == '2') config |= 0x04;
  if (w.first(5) == 'e') {
    config |= 0x02;
  } else if (w.first(5) == 'o') {
    config |= 0x01;
  }
  return config;
}

// Event output mode words: "d..." disabled; by time "th" / "tl" (active high / low);
// by position "ph" / "pl".
std::optional<uint8_t> event_output_mode(std::string_view word) {
  if (word.starts_with('d')) return 0;
  if (word.starts_with("th")) return 1;
  if (word.starts_with("ph")) return 2;
  if (word.starts_with("tl")) return 3;
  if (word.starts_with("pl")) return 4;
  return std::nullopt;
}

bool by_time(uint8_t event_mode) {
  return event_mode == 1 || event_mode == 3;
}
bool by_position(uint8_t event_mode) {
  return event_mode == 2 || event_mode == 4;
}

// Control output mode words: low / high now, at a time, or within a range of a position.
std::optional<uint8_t> control_output_mode(std::string_view word) {
  if (word == "l") return 0;
  if (word == "h") return 1;
  if (word == "lt") return 2;
  if (word == "ht") return 3;
  if (word == "lp") return 4;
  if (word == "hp") return 5;
  return std::nullopt;
}

// The arguments that each control output mode needs, counting the number and the mode.
bool control_output_count_fits(uint8_t mode, uint8_t count) {
  switch (mode) {
    case 2:
    case 3:
      return count == 8;  // month, day, year, hour, minute, second
    case 4:
    case 5:
      return count == 9;  // latitude and longitude as d m s, radius
    default:
      return count >= 2 && count <= 9;
  }
}

bool is_call_sign_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

uint16_t encode_eo(CommandSettings& settings, const LinkUnitSettings& u, FrameWriter& frame) {
  frame.begin_frame('R', 'o');
  if (take_query(settings)) {
    args::put_repeated(frame, 0xFF, 11);
  } else if (by_time(u.event_output_mode)) {
    frame.put_be(u.event_output_mode, 1);
    frame.put_be(u.eo_month, 1);
    frame.put_be(u.eo_day, 1);
    frame.put_be(u.eo_year, 2);
    frame.put_be(u.eo_hour, 1);
    frame.put_be(u.eo_minute, 1);
    frame.put_be(u.eo_second, 1);
    frame.put_be(u.eo_millisecond, 2);
    frame.put_be(0x00, 1);
  } else if (by_position(u.event_output_mode)) {
    frame.put_be(u.event_output_mode, 1);
    frame.put_be(static_cast<uint32_t>(u.eo_latitude), 4);   // milliarcseconds
    frame.put_be(static_cast<uint32_t>(u.eo_longitude), 4);  // milliarcseconds
    frame.put_be(u.eo_radius, 2);                            // metres
  } else {
    frame.put_be(u.event_output_mode, 1);
    args::put_repeated(frame, 0xFF, 10);
  }
  return frame.end_frame();
}

uint16_t encode_co(CommandSettings& settings, const LinkUnitSettings& u, FrameWriter& frame) {
  frame.begin_frame('R', 'p');
  frame.put_be(u.control_output_number, 1);  // in the query form too
  const uint8_t mode = u.control_output_mode;
  if (take_query(settings)) {
    args::put_repeated(frame, 0xFF, 11);
  } else if (mode == 2 || mode == 3) {
    frame.put_be(mode, 1);
    frame.put_be(u.co_month, 1);
    frame.put_be(u.co_day, 1);
    frame.put_be(u.co_year, 2);
    frame.put_be(u.co_hour, 1);
    frame.put_be(u.co_minute, 1);
    frame.put_be(u.co_second, 1);
    args::put_repeated(frame, 0x00, 3);
  } else if (mode == 4 || mode == 5) {
    frame.put_be(mode, 1);
    frame.put_be(static_cast<uint32_t>(u.co_latitude), 4);   // milliarcseconds
    frame.put_be(static_cast<uint32_t>(u.co_longitude), 4);  // milliarcseconds
    frame.put_be(u.co_radius, 2);                            // metres
  } else {
    frame.put_be(mode, 1);
    args::put_repeated(frame, 0xFF, 10);
  }
  return frame.end_frame();
}

}  // namespace

// ---- P family ----

uint16_t handle_sposr(CommandContext& context) {
  return number_command(context, context.settings.link_unit.destination_id, "Pa", 0xFF);
}

uint16_t handle_eposr(CommandContext& context) {
  return number_command(context, context.settings.link_unit.destination_id, "Pb", 0xFF);
}

uint16_t handle_umpx_arguments(CommandContext& context) {
  LinkUnitSettings& lu = context.settings.link_unit;
  const std::optional<uint8_t> mode =
      exactly(context, 2) ? args::option(context.words, 2, kUserMessageMode) : std::nullopt;
  if (exactly(context, 2))
    context.settings.link_unit.mail_destination = args::u16(context.words, 1);
  if (mode) lu.user_message_mode = *mode;
  lu.user_message_query = !mode;
  return 0;
}

uint16_t handle_umpx(CommandContext& context) {
  CommandSettings& s = context.settings;
  const bool query = take_query(s) || s.link_unit.user_message_query;
  s.link_unit.user_message_query = false;
  FrameWriter& frame = context.frame;
  frame.begin_frame('P', 'c');
  if (query) {
    args::put_repeated(frame, 0xFF, 3);
  } else {
    frame.put_be(context.settings.link_unit.mail_destination, 2);
    frame.put_be(s.link_unit.user_message_mode, 1);
  }
  put_message_text(frame, context.user_message_text);
  return frame.end_frame();
}

// No query form: what the arguments do not give goes as FF (the channel switch keeps its
// value when it is not given).
uint16_t handle_srci(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const CommandWords& w = context.words;
  const uint8_t count = arguments(w);
  u.mail_destination = count >= 1 ? args::u16(w, 1) : kNotGiven16;
  if (count >= 2) u.transmit_channel_mode = args::option(w, 2, kDisableEnable).value_or(kNotGiven);
  u.receive_transmit = count >= 3 ? args::u8(w, 3) : kNotGiven;
  FrameWriter& frame = context.frame;
  frame.begin_frame('P', 'd');
  frame.put_be(u.mail_destination, 2);
  frame.put_be(u.transmit_channel_mode, 1);
  frame.put_be(u.receive_transmit, 1);
  return frame.end_frame();
}

uint16_t handle_umrr(CommandContext& context) {
  return number_command(context, context.settings.link_unit.mail_destination, "Pe", 0x00);
}

// ---- R family ----

uint16_t handle_setid(CommandContext& context) {
  return number_command(context, context.settings.link_unit.unit_id, "Ra", 0xFF);
}

uint16_t handle_dcmode(CommandContext& context) {
  return option_command(context, kDisableEnable, context.settings.link_unit.diff_correction, "Rb");
}

uint16_t handle_dla(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const CommandWords& w = context.words;
  const uint8_t count = arguments(w);
  std::optional<uint8_t> mode;
  if (count == 1 || count == 2) {
    u.link_alarm_time = kLinkAlarmDefaultTime;
    mode = args::option(w, 1, kLinkAlarmMode);
  }
  if (mode) {
    u.link_alarm_mode = *mode;
    if (*mode != 0 && count == 2) u.link_alarm_time = args::u8(w, 2);
  } else {
    context.settings.query_only = true;
  }
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'c');
  if (take_query(context.settings)) {
    args::put_repeated(frame, 0xFF, 2);
  } else {
    frame.put_be(u.link_alarm_mode, 1);
    frame.put_be(u.link_alarm_time, 1);
  }
  return frame.end_frame();
}

// A valid port alone asks for port, FF, FF FF: the format and identifier are optional.
uint16_t handle_dip(CommandContext& context) {
  CommandSettings& s = context.settings;
  PortRequest& p = s.link_unit.port_request;
  const CommandWords& w = context.words;
  const uint8_t count = arguments(w);
  const std::optional<uint8_t> port = count >= 1 && count <= 3 ? port_letter(w, 1) : std::nullopt;
  if (port) {
    p.port = *port;
    p.value_1 = count >= 2 ? args::option(w, 2, kDipFormat).value_or(kNotGiven) : kNotGiven;
    p.port_id = count == 3 ? args::u16(w, 3) : kNotGiven16;
  } else {
    s.query_only = true;
  }
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'd');
  if (take_query(s)) {
    args::put_repeated(frame, 0xFF, 4);
  } else {
    frame.put_be(p.port, 1);
    frame.put_be(p.value_1, 1);  // format
    frame.put_be(p.port_id, 2);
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

uint16_t handle_cnfg(CommandContext& context) {
  CommandSettings& s = context.settings;
  const CommandWords& w = context.words;
  const std::optional<uint8_t> port = exactly(context, 5) ? port_letter(w, 1) : std::nullopt;
  if (port) {
    s.link_unit.port_request.port = *port;
    s.link_unit.port_request.value_1 = port_configuration(w);
  } else {
    s.query_only = true;
  }
  return encode_port_request(s, context.frame, "Rh", 1);
}

uint16_t handle_srd(CommandContext& context) {
  return number_command(context, context.settings.link_unit.radio_delay, "Ri", 0xFF);  // ms
}

// No query form: what the arguments do not give goes as FF.
uint16_t handle_src(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const CommandWords& w = context.words;
  const uint8_t count = arguments(w);
  u.transmit_channel_mode =
      count >= 1 ? args::option(w, 1, kDisableEnable).value_or(kNotGiven) : kNotGiven;
  u.receive_transmit = count >= 2 ? args::u8(w, 2) : kNotGiven;
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'j');
  frame.put_be(u.transmit_channel_mode, 1);
  frame.put_be(u.receive_transmit, 1);
  return frame.end_frame();
}

uint16_t encode_scs(CommandSettings& settings, FrameWriter& frame) {
  return args::encode_one_byte(settings, frame, "Rk", settings.coordinate_system, 0xFF);
}

uint16_t handle_scs(CommandContext& context) {
  CommandSettings& s = context.settings;
  // Exactly one argument: a surplus one is as wrong as a missing one.
  const std::optional<uint8_t> system =
      exactly(context, 1) ? args::option(context.words, 1, kCoordinateSystem) : std::nullopt;
  if (system) {
    s.coordinate_system = *system;
    // The link unit's answer overwrites this; until it arrives, the event log and the
    // position pages work with the system just requested.
    context.model_request.coordinate_system = *system;
  } else {
    s.query_only = true;
  }
  return encode_scs(s, context.frame);
}

uint16_t handle_lcsref(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const CommandWords& w = context.words;
  if (exactly(context, 7)) {
    u.lu_ref_latitude = dms_argument(w, 1);
    u.lu_ref_longitude = dms_argument(w, 4);
    // Centimetres, truncated toward zero.
    u.lu_ref_height = static_cast<int32_t>(args::truncated_low_bits(args::real(w, 7) * 100));
  } else {
    context.settings.query_only = true;
  }
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'l');
  if (take_query(context.settings)) {
    for (int i = 0; i < 3; ++i) frame.put_be(0x7FFFFFFF, 4);
  } else {
    frame.put_be(static_cast<uint32_t>(u.lu_ref_latitude), 4);   // milliarcseconds
    frame.put_be(static_cast<uint32_t>(u.lu_ref_longitude), 4);  // milliarcseconds
    frame.put_be(static_cast<uint32_t>(u.lu_ref_height), 4);     // centimetres
  }
  return frame.end_frame();
}

uint16_t handle_ei(CommandContext& context) {
  return option_command(context, kEventInput, context.settings.link_unit.event_input, "Rm");
}

uint16_t handle_emr(CommandContext& context) {
  return args::bare_frame(context.frame, 'R', 'n');
}

uint16_t handle_eo(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const CommandWords& w = context.words;
  const uint8_t count = arguments(w);
  std::optional<uint8_t> mode;
  if (count == 8) {
    mode = event_output_mode(w.word(1));
  } else if (count == 1 && (w.first(1) == 'd' || w.first(1) == 'D')) {
    mode = 0;
  }
  if (mode) {
    u.event_output_mode = *mode;
    if (by_time(*mode)) {
      u.eo_month = args::u8(w, 2);
      u.eo_day = args::u8(w, 3);
      u.eo_year = args::u16(w, 4);  // four digits, as typed
      u.eo_hour = args::u8(w, 5);
      u.eo_minute = args::u8(w, 6);
      u.eo_second = args::u8(w, 7);
      u.eo_millisecond = args::u16(w, 8);
    } else if (by_position(*mode)) {
      u.eo_latitude = dms_argument(w, 2);
      u.eo_longitude = dms_argument(w, 5);
      u.eo_radius = args::u16(w, 8);  // metres
    }
  } else {
    context.settings.query_only = true;
  }
  return encode_eo(context.settings, u, context.frame);
}

uint16_t handle_co(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const CommandWords& w = context.words;
  const uint8_t count = arguments(w);
  std::optional<uint8_t> mode;
  if (count >= 1 && count <= 9) {
    u.control_output_number = args::u8(w, 1);
    if (count >= 2) mode = control_output_mode(w.word(2));
    if (mode && !control_output_count_fits(*mode, count)) mode.reset();
  }
  if (mode) {
    u.control_output_mode = *mode;
    if (*mode == 2 || *mode == 3) {
      u.co_month = args::u8(w, 3);
      u.co_day = args::u8(w, 4);
      u.co_year = args::u16(w, 5);
      u.co_hour = args::u8(w, 6);
      u.co_minute = args::u8(w, 7);
      u.co_second = args::u8(w, 8);
    } else if (*mode == 4 || *mode == 5) {
      u.co_latitude = dms_argument(w, 3);
      u.co_longitude = dms_argument(w, 6);
      u.co_radius = args::u16(w, 9);  // metres
    }
  } else {
    context.settings.query_only = true;
  }
  return encode_co(context.settings, u, context.frame);
}

uint16_t handle_pop(CommandContext& context) {
  return port_output_command(context, "Rq", [](const CommandWords& w) -> std::optional<uint8_t> {
    return args::u8(w, 3);  // position output format number 0..10
  });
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
  if (formats != 0) {
    u.nmea_formats = formats;
  } else {
    context.settings.query_only = true;
  }
  return encode_value(context.settings, context.frame, "Rr", u.nmea_formats, 1, 0x80);
}

uint16_t handle_sdop(CommandContext& context) {
  return port_output_command(context, "Rs",
                             [](const CommandWords& w) { return args::option(w, 3, kSdopFormat); });
}

uint16_t handle_srop(CommandContext& context) {
  return port_output_command(context, "Rt",
                             [](const CommandWords& w) { return args::option(w, 3, kSropFormat); });
}

uint16_t handle_seop(CommandContext& context) {
  return port_mode_command(context, "Ru");
}

uint16_t handle_saop(CommandContext& context) {
  return port_mode_command(context, "Rv");
}

uint16_t handle_pos6(CommandContext& context) {
  return number_command(context, context.settings.link_unit.lu_position_rate, "Rw", 0x00);
}

uint16_t handle_spos(CommandContext& context) {
  return args::bare_frame(context.frame, 'R', 'x');
}

uint16_t handle_epos(CommandContext& context) {
  return args::bare_frame(context.frame, 'R', 'y');
}

uint16_t handle_pd(CommandContext& context) {
  return args::bare_frame(context.frame, 'R', 'z');
}

uint16_t handle_mail(CommandContext& context) {
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'B');
  put_message_text(frame, context.mail_message_text);
  return frame.end_frame();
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
  } else {
    context.settings.query_only = true;
  }
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'H');
  if (take_query(context.settings)) {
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
