// Link-unit event input and triggered outputs: the event input switch and report (Rm, Rn),
// the event output and the control outputs, each triggered now, at a time or within a
// range of a position (Ro, Rp).
#include <cstdint>
#include <optional>

#include "commands/arguments.h"
#include "commands/link_unit_common.h"
#include "commands/link_unit_handlers.h"
#include "commands/output_trigger.h"

namespace rx {

using namespace link_unit;

namespace {

constexpr OptionLetter kEventInput[] = {
    {'d', 0},  // disabled
    {'e', 1},  // output on request
    {'o', 2},  // output on receipt
};

// What a trigger of the line asks for, kept in the operator's settings: the mode, and
// the values of its kind.
void keep_event_output(const OutputTrigger& t, LinkUnitSettings& u) {
  u.event_output_mode = t.mode;
  if (t.kind == TriggerKind::time) {
    u.eo_month = t.month;
    u.eo_day = t.day;
    u.eo_year = t.year;
    u.eo_hour = t.hour;
    u.eo_minute = t.minute;
    u.eo_second = t.second;
    u.eo_millisecond = t.millisecond;
  } else if (t.kind == TriggerKind::position) {
    u.eo_latitude = t.latitude;
    u.eo_longitude = t.longitude;
    u.eo_radius = t.radius;
  }
}

void keep_control_output(const OutputTrigger& t, LinkUnitSettings& u) {
  u.control_output_mode = t.mode;
  if (t.kind == TriggerKind::time) {
    u.co_month = t.month;
    u.co_day = t.day;
    u.co_year = t.year;
    u.co_hour = t.hour;
    u.co_minute = t.minute;
    u.co_second = t.second;
  } else if (t.kind == TriggerKind::position) {
    u.co_latitude = t.latitude;
    u.co_longitude = t.longitude;
    u.co_radius = t.radius;
  }
}

}  // namespace

uint16_t handle_ei(CommandContext& context) {
  return option_command(context, kEventInput, context.settings.link_unit.event_input, "Rm");
}

uint16_t handle_emr(CommandContext& context) {
  return args::bare_frame(context.frame, 'R', 'n');
}

uint16_t handle_eo(CommandContext& context) {
  const std::optional<OutputTrigger> trigger =
      read_output_trigger(kEventOutputTrigger, context.words, context.notes);
  if (trigger) keep_event_output(*trigger, context.settings.link_unit);
  return encode_output_trigger(kEventOutputTrigger, trigger, 0, context.frame);
}

uint16_t handle_co(CommandContext& context) {
  LinkUnitSettings& u = context.settings.link_unit;
  const std::optional<uint8_t> number =
      read_output_number(kControlOutputTrigger, context.words, context.notes);
  if (number) u.control_output_number = *number;
  const std::optional<OutputTrigger> trigger =
      read_output_trigger(kControlOutputTrigger, context.words, context.notes);
  if (trigger) keep_control_output(*trigger, u);
  return encode_output_trigger(kControlOutputTrigger, trigger, u.control_output_number,
                               context.frame);
}

}  // namespace rx
