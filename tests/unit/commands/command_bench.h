#pragma once
// Runs command lines through their handlers and shows the frames they build as hex text,
// so that a failing comparison prints both frames byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_context.h"
#include "commands/command_words.h"
#include "commands/handlers.h"
#include "commands/keyword_table.h"
#include "commands/link_unit_handlers.h"
#include "decode/model_requests.h"
#include "link/frame.h"
#include "model/command_settings.h"
#include "model/model.h"

namespace rx::testing {

inline std::string hex_bytes(std::span<const uint8_t> bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", b);
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

// "0C 1E 05" to its bytes; blanks separate the pairs.
inline std::vector<uint8_t> parse_hex(std::string_view text) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

// The whole frame a message should be: "@@", identifier, payload, the exclusive-or of
// identifier and payload, CR LF.
inline std::string frame_text(std::string_view id, std::string_view payload_hex) {
  std::vector<uint8_t> bytes = {'@', '@', static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1])};
  for (uint8_t b : parse_hex(payload_hex)) bytes.push_back(b);
  uint8_t sum = 0;
  for (size_t i = 2; i < bytes.size(); ++i) sum ^= bytes[i];
  bytes.push_back(sum);
  bytes.push_back(0x0D);
  bytes.push_back(0x0A);
  return hex_bytes(bytes);
}

// One console's command state: settings, receiver model and transmit buffer.
class CommandBench {
 public:
  CommandSettings settings;
  std::unique_ptr<Model> model = std::make_unique<Model>();
  bool show_reference_point = false;
  uint16_t length = 0;

  // Runs one typed line (without its Enter) through `handler` and returns the frame it
  // built as hex text, or "" when it built none.
  std::string run(CommandHandler handler, std::string_view line) {
    words_.split(std::string(line) + "\r");
    buffer_.fill(0xEE);
    FrameWriter frame(buffer_);
    CommandContext context{words_, settings, *model, frame};
    length = handler(context);
    // As the console does: what the command asks of the model is applied at once.
    apply_model_request(context.model_request, *model);
    show_reference_point = context.show_reference_point;
    EXPECT_FALSE(context.illegal_command) << line;
    return hex_bytes(std::span<const uint8_t>(buffer_.data(), length));
  }

  // Calls an encoder directly, as the receiver start-up does.
  template <typename Encoder>
  std::string encode(Encoder encoder) {
    buffer_.fill(0xEE);
    FrameWriter frame(buffer_);
    length = encoder(settings, frame);
    return hex_bytes(std::span<const uint8_t>(buffer_.data(), length));
  }

  // Calls an encoder directly in the form given, as the receiver start-up does.
  template <typename Encoder>
  std::string encode(Encoder encoder, Form form) {
    return encode([&](CommandSettings& s, FrameWriter& frame) { return encoder(s, frame, form); });
  }

 private:
  CommandWords words_;
  TransmitBuffer buffer_{};
};

// One command line and the frame it must build, in a fresh console unless `before`
// names a line given to the same handler first. `check` looks at what was stored.
struct FrameCase {
  const char* line;
  CommandHandler handler;
  const char* id;
  const char* payload;
  void (*check)(const CommandSettings&) = nullptr;
  const char* before = nullptr;
};

// The keyword of the line must reach this handler through the keyword table.
inline void expect_wired(std::string_view line, CommandHandler handler) {
  CommandWords words;
  words.split(std::string(line) + "\r");
  const int16_t code = KeywordTable().lookup(words.word(0));
  EXPECT_EQ(keyword_handler(code), handler) << "keyword " << words.word(0);
}

inline void run_frame_cases(std::span<const FrameCase> cases) {
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.before ? std::string(c.before) + " then " + c.line : std::string(c.line));
    CommandBench bench;
    if (c.before) bench.run(c.handler, c.before);
    EXPECT_EQ(bench.run(c.handler, c.line), frame_text(c.id, c.payload));
    if (c.check) c.check(bench.settings);
    expect_wired(c.line, c.handler);
  }
}

}  // namespace rx::testing
