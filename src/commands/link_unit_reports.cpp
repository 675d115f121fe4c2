// Link-unit position reports and messages: the position report requests through the data
// link and to the unit itself (Pa, Pb, Rw..Rz), the user message, the radio channel
// interface and the mail (Pc, Pd, Pe, RB).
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

constexpr OptionLetter kUserMessageMode[] = {{'a', 0}, {'b', 1}, {'d', 2}};
constexpr size_t kMessageTextBytes = 40;

// The 40 bytes of a message line, whatever they hold; bytes the line did not fill are 0.
void put_message_text(FrameWriter& frame, std::string_view text) {
  for (size_t i = 0; i < kMessageTextBytes; ++i) {
    frame.put_byte(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
}

}  // namespace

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
  if (exactly(context, 2)) lu.mail_destination = args::u16(context.words, 1, context.notes);
  if (mode) lu.user_message_mode = *mode;
  lu.user_message_query = !mode;
  return 0;
}

uint16_t handle_umpx(CommandContext& context) {
  CommandSettings& s = context.settings;
  const Form form = s.link_unit.user_message_query ? Form::query : Form::setting;
  s.link_unit.user_message_query = false;
  FrameWriter& frame = context.frame;
  frame.begin_frame('P', 'c');
  if (form == Form::query) {
    args::put_repeated(frame, 0xFF, 3);
  } else {
    frame.put_be(s.link_unit.mail_destination, 2);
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
  ArgumentNotes& notes = context.notes;
  const uint8_t count = arguments(w);
  u.mail_destination = count >= 1 ? args::u16(w, 1, notes) : kNotGiven16;
  if (count >= 2) u.transmit_channel_mode = args::option(w, 2, kDisableEnable).value_or(kNotGiven);
  u.receive_transmit = count >= 3 ? args::u8(w, 3, notes) : kNotGiven;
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

}  // namespace rx
