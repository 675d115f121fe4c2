// Received bytes through the whole console: frame receiver, decoders, the model, the
// page of the display mode and the data logs; then every page of each message that the
// input names, drawn in every display mode from the model as it stands; a response line
// must say how far its text reaches as the screen shows it.
//
// Input: one selector byte, then the bytes on the serial line.
//   selector % 3            console (full program 8 / 6 channels, six-channel program)
//   (selector / 3) % (N+1)  the function key of display mode n pressed first, for the N
//                           keys that set a display mode (N: none)
//   selector & 0x40         every data log and the all-frames log recording
//   selector & 0x80         the raw capture recording
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/function_keys.h"
#include "fuzz/fuzz_rig.h"
#include "link/message_table.h"
#include "pages/display.h"

namespace {

// The keys that set a display mode, and how many modes there are, from the console's own
// table: a key added there is fuzzed too.
constexpr size_t kDisplayKeyCount = [] {
  size_t n = 0;
  for (const rx::FunctionKey& key : rx::kFunctionKeys) n += key.mode >= 0 ? 1 : 0;
  return n;
}();
constexpr std::array<uint8_t, kDisplayKeyCount> kDisplayKeys = [] {
  std::array<uint8_t, kDisplayKeyCount> keys{};
  size_t n = 0;
  for (const rx::FunctionKey& key : rx::kFunctionKeys) {
    if (key.mode >= 0) keys[n++] = key.scan;
  }
  return keys;
}();
constexpr int16_t kDisplayModes = [] {
  int16_t modes = 0;
  for (const rx::FunctionKey& key : rx::kFunctionKeys) {
    if (key.mode >= modes) modes = static_cast<int16_t>(key.mode + 1);
  }
  return modes;
}();
static_assert(kDisplayModes == rx::mode::track + 1, "the track is the last display mode");

rx::ResponseExtent extent_on_screen(const rx::Screen& screen) {
  constexpr int kFirstResponseRow = 22;
  rx::ResponseExtent extent;
  for (int row = 0; row < rx::ResponseExtent::kRows; ++row) {
    const std::string text = screen.row_bytes(kFirstResponseRow + row);
    const size_t last = text.find_last_not_of(' ');
    extent.row_end[static_cast<size_t>(row)] =
        static_cast<uint8_t>(last == std::string::npos ? 0 : last + 1);
  }
  return extent;
}

constexpr const char* kLogWords[] = {"pos", "alm", "eph", "rng", "cor", "all", "alt",
                                     "evt", "dsp", "ext", "ein", "ps8", "rg8", "et8"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  rx::fuzz::Rig rig(rx::fuzz::choose_edition(selector));
  if (!rig.started) return 0;
  if (selector & 0x40) {
    for (const char* word : kLogWords) rig.line(std::string("record ") + word);
  }
  if (selector & 0x80) rig.line("record bin");
  const size_t key = (selector / 3) % (kDisplayKeyCount + 1);
  if (key < kDisplayKeys.size()) {
    rig.terminal.press_function_key(kDisplayKeys[key]);
    rig.run(100);
  }
  rig.port.sent.clear();

  // The bytes arrive as fast as the line carries them; a frame cut short is ended by
  // the quiet line after it.
  const uint8_t* bytes = data + 1;
  const size_t count = size - 1;
  rig.port.incoming.insert(rig.port.incoming.end(), bytes, bytes + count);
  rig.run(static_cast<int>(count) + 16);
  if (rig.console.finished()) return 0;

  // Every message the input names: its page in every display mode, as the model stands.
  const rx::Edition& edition = rig.console.edition();
  std::bitset<rx::kMessageCount> named;
  for (size_t i = 0; i + 3 < count; ++i) {
    if (bytes[i] != '@' || bytes[i + 1] != '@') continue;
    const int16_t index = edition.receiver.messages.lookup(bytes[i + 2], bytes[i + 3]);
    if (index >= 0 && index < rx::kMessageCount) named.set(static_cast<size_t>(index));
  }
  rx::DisplayState& display = rig.console.display();
  const int16_t mode_before = display.display_mode;
  for (int16_t mode = 0; mode < kDisplayModes; ++mode) {
    display.display_mode = mode;
    for (size_t index = 0; index < named.size(); ++index) {
      if (!named.test(index)) continue;
      rx::PageContext context{rig.console.model(),
                              display,
                              rig.console.screen(),
                              rig.console.response(),
                              rig.console.titles(),
                              edition.pages,
                              rig.console.state().channel_count,
                              rig.console.state().show_selection_sub_page};
      const std::optional<rx::ResponseExtent> extent =
          rx::show_message(static_cast<int16_t>(index), context);
      // What a page says it wrote in the response area is what the screen shows there.
      if (extent && *extent != extent_on_screen(rig.console.screen())) __builtin_trap();
    }
  }
  display.display_mode = mode_before;
  // The console goes on answering keys after all of it.
  rig.line("cid");
  return 0;
}
