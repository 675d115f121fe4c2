// What reaches a station from outside: the bytes of its share port's clients, and its
// environment file. Whatever the bytes, every frame taken for the receiver is whole ("@@",
// identifier, payload, a checksum that holds, CR LF, at most the longest frame), and no
// file makes the check fail to say why.
//
// Input: byte 0 even: the rest is the clients' bytes, each run of them led by a byte whose
// low two bits pick one of four clients (its next byte the run's length); byte 0 odd: the
// rest is an environment file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "fuzz/scratch_directory.h"
#include "link/frame.h"
#include "tools/client_frames.h"
#include "tools/station_config.h"

namespace {

void check_frames(rx::ClientFrames& frames) {
  while (!frames.empty()) {
    const std::vector<uint8_t> frame = frames.take();
    const size_t n = frame.size();
    if (n < 7 || n > rx::ClientFrames::kLongestFrame || frame[0] != '@' || frame[1] != '@' ||
        frame[n - 2] != '\r' || frame[n - 1] != '\n' || rx::frame_checksum(frame) != frame[n - 3]) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  if ((data[0] & 1) == 0) {
    rx::ClientFrames frames;
    for (size_t i = 0; i + 1 < rest.size();) {
      const uint64_t client = rest[i] & 3;
      const size_t length = std::min<size_t>(rest[i + 1], rest.size() - i - 2);
      frames.client_bytes(client, rest.subspan(i + 2, length));
      if (rest[i] & 4) frames.client_gone(client);
      check_frames(frames);
      i += 2 + length;
    }
    return 0;
  }
  const std::filesystem::path file = rx::fuzz::ScratchDirectory::get().path() / "station.env";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(rest.data()),
              static_cast<std::streamsize>(rest.size()));
  }
  std::FILE* sink = std::fopen("/dev/null", "w");
  const int faults = rx::check_station_file(file, sink);
  std::fclose(sink);
  std::vector<std::string> read_faults;
  const auto lines = rx::read_environment_file(file, read_faults);
  for (const rx::EnvironmentLine& line : lines) {
    if (line.name.empty() || line.line < 1) std::abort();
  }
  if (faults < static_cast<int>(read_faults.size())) std::abort();
  rx::fuzz::ScratchDirectory::get().empty();
  return 0;
}
