// Files given to `run`: a command file of lines, a ".ALL" file of hexadecimal frames
// fed back to the decoders, a ".BIN" raw capture played back byte by byte.
//
// Input: one selector byte, then the file.
//   selector % 3          console (as in the serial target)
//   (selector / 3) % 3    kind: 0 command file, 1 ".ALL", 2 ".BIN"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  rx::fuzz::Rig rig(rx::fuzz::choose_edition(selector));
  if (!rig.started) return 0;
  static constexpr const char* kNames[] = {"FUZZ.TXT", "FUZZ.ALL", "FUZZ.BIN"};
  const int kind = (selector / 3) % 3;
  std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
  if (kind != 2) rx::fuzz::keep_paths_local(content);

  const std::filesystem::path path = rx::fuzz::ScratchDirectory::get().path() / kNames[kind];
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (!content.empty() && std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
    std::abort();
  }
  std::fclose(file);

  // Names are typed in lower case; the console finds the file whatever its case.
  std::string name = kNames[kind];
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A line or a frame per iteration; a file that pauses or runs itself is cut short.
  rig.line("run " + name, static_cast<int>(content.size()) * 2 + 200);
  if (rig.console.finished() || rig.console.state().command_file_active) return 0;
  rig.line("cid");
  return 0;
}
