// Link-unit serial ports: the differential input, the line configuration and the
// position, differential, range, ephemeris and almanac outputs of each of the four ports
// (Rd, Rh, Rq, Rs..Rv). Each command sends the port it names and its values.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "commands/arguments.h"
#include "commands/link_unit_common.h"
#include "commands/link_unit_handlers.h"
#include "platform/baud_rates.h"

namespace rx {

using namespace link_unit;

namespace {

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

// The two- or three-argument per-port commands: port, then one or two bytes, or the
// query fill of every byte.
uint16_t encode_port_request(const PortRequest& p, FrameWriter& frame, const char* id,
                             int value_bytes, Form form) {
  frame.begin_frame(id[0], id[1]);
  if (form == Form::query) {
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
  PortRequest& p = context.settings.link_unit.port_request;
  const CommandWords& w = context.words;
  ArgumentNotes& notes = context.notes;
  const std::optional<uint8_t> port = exactly(context, 3) ? port_letter(w, 1) : std::nullopt;
  const std::optional<uint8_t> value = port ? format(w, notes) : std::nullopt;
  if (!port || !value) return encode_port_request(p, context.frame, id, 2, Form::query);
  p.port = *port;
  p.value_1 = args::u8(w, 2, notes);  // rate
  p.value_2 = *value;
  return encode_port_request(p, context.frame, id, 2, Form::setting);
}

// `seop`, `saop`: port and polled or continuous output, exactly two arguments.
uint16_t port_mode_command(CommandContext& context, const char* id) {
  PortRequest& p = context.settings.link_unit.port_request;
  const CommandWords& w = context.words;
  const std::optional<uint8_t> port = exactly(context, 2) ? port_letter(w, 1) : std::nullopt;
  const std::optional<uint8_t> mode = port ? args::option(w, 2, kPortOutputMode) : std::nullopt;
  if (!port || !mode) return encode_port_request(p, context.frame, id, 1, Form::query);
  p.port = *port;
  p.value_1 = *mode;
  return encode_port_request(p, context.frame, id, 1, Form::setting);
}

// Serial line configuration byte of `cnfg`: baud code in bits 6..4, eight data bits
// 0x08, two stop bits 0x04, parity in bits 1..0.
uint8_t port_configuration(const CommandWords& w, ArgumentNotes& notes) {
  // A rate the driver does not offer is taken as 9600.
  const uint8_t baud = baud_code(args::integer(w, 2, notes)).value_or(*baud_code(kReceiverBaud));
  uint8_t config = static_cast<uint8_t>(baud << 4);
  if (w.first(3) != '7') config |= 0x08;
  if (w.first(4) == '2') config |= 0x04;
  if (w.first(5) == 'e') {
    config |= 0x02;
  } else if (w.first(5) == 'o') {
    config |= 0x01;
  }
  return config;
}

}  // namespace

// A valid port alone asks for port, FF, FF FF: the format and identifier are optional.
uint16_t handle_dip(CommandContext& context) {
  PortRequest& p = context.settings.link_unit.port_request;
  const CommandWords& w = context.words;
  ArgumentNotes& notes = context.notes;
  const uint8_t count = arguments(w);
  const std::optional<uint8_t> port = count >= 1 && count <= 3 ? port_letter(w, 1) : std::nullopt;
  if (port) {
    p.port = *port;
    p.value_1 = count >= 2 ? args::option(w, 2, kDipFormat).value_or(kNotGiven) : kNotGiven;
    p.port_id = count == 3 ? args::u16(w, 3, notes) : kNotGiven16;
  }
  FrameWriter& frame = context.frame;
  frame.begin_frame('R', 'd');
  if (!port) {
    args::put_repeated(frame, 0xFF, 4);
  } else {
    frame.put_be(p.port, 1);
    frame.put_be(p.value_1, 1);  // format
    frame.put_be(p.port_id, 2);
  }
  return frame.end_frame();
}

uint16_t handle_cnfg(CommandContext& context) {
  PortRequest& p = context.settings.link_unit.port_request;
  const CommandWords& w = context.words;
  ArgumentNotes& notes = context.notes;
  const std::optional<uint8_t> port = exactly(context, 5) ? port_letter(w, 1) : std::nullopt;
  if (!port) return encode_port_request(p, context.frame, "Rh", 1, Form::query);
  p.port = *port;
  p.value_1 = port_configuration(w, notes);
  return encode_port_request(p, context.frame, "Rh", 1, Form::setting);
}

uint16_t handle_pop(CommandContext& context) {
  return port_output_command(
      context, "Rq", [](const CommandWords& w, ArgumentNotes& notes) -> std::optional<uint8_t> {
        return args::u8(w, 3, notes);  // position output format number 0..10
      });
}

uint16_t handle_sdop(CommandContext& context) {
  return port_output_command(context, "Rs", [](const CommandWords& w, ArgumentNotes&) {
    return args::option(w, 3, kSdopFormat);
  });
}

uint16_t handle_srop(CommandContext& context) {
  return port_output_command(context, "Rt", [](const CommandWords& w, ArgumentNotes&) {
    return args::option(w, 3, kSropFormat);
  });
}

uint16_t handle_seop(CommandContext& context) {
  return port_mode_command(context, "Ru");
}

uint16_t handle_saop(CommandContext& context) {
  return port_mode_command(context, "Rv");
}

}  // namespace rx
