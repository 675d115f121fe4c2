// Beacon, oscillator and channel logic commands: the differential beacon receiver's
// status request and commands, the oscillator and satellite offset tests, and the two
// channel control logic outputs.
#include <cctype>
#include <cstdint>
#include <string_view>

#include "commands/arguments.h"
#include "commands/diagnostic_handlers.h"

namespace rx {

namespace {

using args::put_repeated;

// The letters that go out as commands; beacon_letter turns any other first character into '?'.
constexpr std::string_view kBeaconLetters = "BCDEFGMRSTVZ";
constexpr char kUnknownBeaconCommand = '?';
constexpr char kDirectoryRequest = 'D';
constexpr char kIntegerParameterCommand = 'G';
constexpr uint8_t kChannels = 8;

bool has_arguments(const CommandContext& context, int needed) {
  return context.words.argument_count() >= needed;
}

char beacon_letter(char typed) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char above 127 may be.
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
  return upper != '\0' && kBeaconLetters.find(upper) != std::string_view::npos
             ? upper
             : kUnknownBeaconCommand;
}

// A channel of 1..8, or 0 for any other value.
uint8_t valid_channel_or_zero(uint8_t channel) {
  // Since 0 is no channel, handle_satoff can use it as the sign to send the query form.
  return channel >= 1 && channel <= kChannels ? channel : 0;
}

// The channel logic output reports channel 1 in place of one it cannot have.
uint8_t reported_channel(uint8_t channel) {
  // The replacement happens only on the way out: a typed 9 stays 9 in the settings and is sent as
  // 1.
  return channel >= 1 && channel <= kChannels ? channel : 1;
}

// Has no query form: the payload is these four bytes whether or not the command was recognised.
uint16_t encode_bcncmd(const DiagnosticSettings& d, FrameWriter& frame) {
  frame.begin_frame('D', 'c');
  frame.put_be(d.beacon_param1, 2);  // 0.1 kHz for most letters
  frame.put_byte(d.beacon_param2);
  frame.put_byte(static_cast<uint8_t>(d.beacon_command));
  return frame.end_frame();
}

uint16_t encode_dcxo(const DiagnosticSettings& d, FrameWriter& frame, Form form) {
  frame.begin_frame('T', 'a');
  if (form == Form::query) {
    // Five fill bytes match the 2 + 1 + 2 bytes of the setting form, so both forms have the same
    // length. A field added to one must be added to the other.
    put_repeated(frame, 0xFF, 5);
  } else {
    frame.put_be(d.frequency_offset, 2);
    frame.put_byte(d.warp_word);
    frame.put_be(d.step_size, 2);
  }
  return frame.end_frame();
}

uint16_t encode_satoff(const DiagnosticSettings& d, FrameWriter& frame, uint8_t channel,
                       Form form) {
  frame.begin_frame('T', 'b');
  // Sent in both forms, so a query still names its channel: channel 3 without further arguments
  // gives 03 FF FF FF.
  frame.put_byte(channel);  // 0 when the channel was not 1..8
  if (form == Form::query) {
    put_repeated(frame, 0xFF, 3);
  } else {
    frame.put_byte(d.offset_svid);
    frame.put_be(d.offset_value, 2);
  }
  return frame.end_frame();
}

uint16_t encode_cclogic2(const DiagnosticSettings& d, FrameWriter& frame, Form form) {
  frame.begin_frame('T', 'd');
  if (form == Form::query) {
    // The fill here is 00, unlike the FF of the other query forms built with put_repeated in these
    // commands.
    put_repeated(frame, 0x00, 3);
  } else {
    frame.put_byte(d.cc_logic2_rate);
    for (uint8_t channel : d.cc_logic2_channels) {
      frame.put_byte(reported_channel(channel));
    }
  }
  return frame.end_frame();
}

}  // namespace

uint16_t handle_bcnstat(CommandContext& context) {
  DiagnosticSettings& d = context.settings.diagnostic;
  // A missing rate is stored and sent as 0; it neither keeps the earlier rate nor asks for a query
  // form.
  d.beacon_rate = has_arguments(context, 1) ? args::u8(context.words, 1, context.notes) : 0;
  context.frame.begin_frame('D', 'a');
  context.frame.put_byte(d.beacon_rate);
  return context.frame.end_frame();
}

uint16_t handle_bcncmd(CommandContext& context) {
  DiagnosticSettings& d = context.settings.diagnostic;
  const CommandWords& w = context.words;
  ArgumentNotes& notes = context.notes;
  if (!has_arguments(context, 1)) {
    // The parameters stay as they were.
    d.beacon_command = kUnknownBeaconCommand;
    return encode_bcncmd(d, context.frame);
  }
  d.beacon_command = beacon_letter(w.first(1));
  // The directory fills again from the answers to this request.
  if (d.beacon_command == kDirectoryRequest) context.model_request.restart_beacon_directory = true;
  uint16_t param1 = 0;
  if (has_arguments(context, 2)) {
    // The letter decides how the second word is read, so beacon_command must be set first. After
    // 'G' the word is a whole number sent as it is; after other letters it is a real in kHz, so
    // 283.5 becomes 2835 and 310.25 is cut to 3102.
    param1 = d.beacon_command == kIntegerParameterCommand
                 ? args::u16(w, 2, notes)
                 : static_cast<uint16_t>(
                       args::truncated_low_bits(args::real(w, 2, notes) * 10));  // 0.1 kHz
  }
  // Missing parameters are stored as 0, so values from an earlier command do not leak into this
  // one.
  d.beacon_param1 = param1;
  d.beacon_param2 = has_arguments(context, 3) ? args::u8(w, 3, notes) : 0;
  return encode_bcncmd(d, context.frame);
}

uint16_t handle_dcxo(CommandContext& context) {
  DiagnosticSettings& d = context.settings.diagnostic;
  // All three values or none: with fewer, the settings stay untouched and the query form goes out.
  if (!has_arguments(context, 3)) return encode_dcxo(d, context.frame, Form::query);
  d.frequency_offset = args::u16(context.words, 1, context.notes);
  d.warp_word = args::u8(context.words, 2, context.notes);
  d.step_size = args::u16(context.words, 3, context.notes);
  return encode_dcxo(d, context.frame, Form::setting);
}

uint16_t handle_satoff(CommandContext& context) {
  DiagnosticSettings& d = context.settings.diagnostic;
  // The channel goes straight to the encoder and is not kept in the settings, unlike the satellite
  // and its offset.
  const uint8_t channel =
      has_arguments(context, 1)
          ? valid_channel_or_zero(args::checked_u8(context.words, 1, context.notes))
          : 0;
  // Either an unusable channel or a missing value leads to the query form, before anything is
  // stored. A typed channel 9 arrives here as 0.
  if (channel == 0 || !has_arguments(context, 3)) {
    return encode_satoff(d, context.frame, channel, Form::query);
  }
  d.offset_svid = args::u8(context.words, 2, context.notes);
  d.offset_value = args::u16(context.words, 3, context.notes);
  return encode_satoff(d, context.frame, channel, Form::setting);
}

uint16_t handle_cclogic1(CommandContext& context) {
  DiagnosticSettings& d = context.settings.diagnostic;
  const bool given = has_arguments(context, 1);
  // Without an argument the stored rate stays, and encode_one_byte sends the query byte 00 in its
  // place.
  if (given) d.cc_logic1_rate = args::u8(context.words, 1, context.notes);
  return args::encode_one_byte(context.frame, "Tc", d.cc_logic1_rate, 0x00, query_unless(given));
}

uint16_t handle_cclogic2(CommandContext& context) {
  DiagnosticSettings& d = context.settings.diagnostic;
  if (!has_arguments(context, 3)) return encode_cclogic2(d, context.frame, Form::query);
  // Stored as read, channels included; encode_cclogic2 replaces those outside 1..8 when it builds
  // the frame.
  d.cc_logic2_rate = args::u8(context.words, 1, context.notes);
  d.cc_logic2_channels[0] = args::u8(context.words, 2, context.notes);
  d.cc_logic2_channels[1] = args::u8(context.words, 3, context.notes);
  return encode_cclogic2(d, context.frame, Form::setting);
}

}  // namespace rx
