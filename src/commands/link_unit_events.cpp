// Link-unit event input and triggered outputs: the event input switch and report (Rm, Rn),
// the event output and the control outputs, each triggered now, at a time or within a
// range of a position (Ro, Rp).
#include <cstdint>
#include <optional>
#include <string_view>

#include "commands/arguments.h"
#include "commands/link_unit_common.h"
#include "commands/link_unit_handlers.h"

namespace rx {

using namespace link_unit;

namespace {

constexpr OptionLetter kEventInput[] = {
    {'d', 0},  // disabled
    {'e', 1},  // output on request
    {'o', 2},  // output on receipt
};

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

}  // namespace rx
