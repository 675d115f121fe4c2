// Keystrokes through the console's input and dispatcher: every keyword with whatever
// follows it, typed hexadecimal frames, function keys (a 0 and a scan code), prompts
// waiting for their line. Every frame built goes to the serial line and must be whole.
//
// Input: one selector byte (selector % 3: the console, as in the serial target), then
// the keys. A final Enter is added.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  rx::fuzz::Rig rig(rx::fuzz::choose_edition(data[0]));
  if (!rig.started) return 0;
  std::string keys(reinterpret_cast<const char*>(data + 1), size - 1);
  rx::fuzz::keep_paths_local(keys);
  keys += '\r';
  for (char c : keys) rig.terminal.keys.push_back(static_cast<unsigned char>(c));
  // A run file from the scratch directory (a log just recorded) is bounded too.
  rig.run(static_cast<int>(keys.size()) * 2 + 200);
  if (rig.console.finished() || rig.console.state().command_file_active) return 0;
  // The console still answers: a query goes out as one frame.
  rig.port.sent.clear();
  rig.line("\r");
  rig.line("pos");
  if (!rig.console.link().loopback_mode && !rig.console.state().mail_prompt_pending &&
      !rig.console.state().user_message_prompt_pending &&
      !rig.console.state().event_description_pending && rig.port.sent.empty()) {
    std::abort();
  }
  return 0;
}
