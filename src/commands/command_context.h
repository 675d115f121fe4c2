#pragma once
// What a command handler sees: the words of the line, the settings it stores, the
// receiver model it may consult (never write: the decoders fill it), and the frame it
// builds.
#include <cstdint>
#include <string_view>

#include "commands/argument_notes.h"
#include "commands/command_words.h"
#include "link/frame.h"
#include "model/command_settings.h"
#include "model/model.h"
#include "model/model_requests.h"

namespace rx {

struct CommandContext {
  const CommandWords& words;
  CommandSettings& settings;
  const Model& model;
  FrameWriter& frame;
  // The texts typed after "Enter Mail Message: " and "Enter Message: ", 40 bytes each.
  std::string_view mail_message_text = {};
  std::string_view user_message_text = {};
  // Set by a handler whose line is not a valid command.
  bool illegal_command = false;
  // Set by `refpt`: the reference point line is to be shown.
  bool show_reference_point = false;
  // What the console is to apply to the model before the answer arrives.
  ModelRequest model_request = {};
  // What the operator is to be told about arguments that did not go out as typed.
  ArgumentNotes notes = {};
};

// A handler returns the total length of the frame it built in `frame`, or 0.
using CommandHandler = uint16_t (*)(CommandContext&);

// The handler of a keyword code, or nullptr for the words that the dispatcher handles
// itself and for those whose family is not built yet.
CommandHandler keyword_handler(int16_t code);

}  // namespace rx
