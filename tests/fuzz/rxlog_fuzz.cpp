// rxlog as a whole: its arguments, the capture reader, the data logs, the GPX track, the
// SVG report and the JSON Lines, all written into the scratch directory.
//
// Input: the arguments (words parted by blanks, up to the first newline), then the
// capture. Before the words come the outputs -g t.gpx -s t.svg -j t.json --force
// -r pos,alt and after them the capture's name, cap.bin (or cap.all when the first word
// is "all", which is not passed).
// Words that would reach past the scratch directory (a '/', "-" for standard input) or
// the network (--publish) are not passed.
#include <stdio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch_directory.h"
#include "tools/rxlog.h"

namespace {

// The program works in the scratch directory, with nothing on standard input.
struct InScratch {
  InScratch() {
    if (chdir(rx::fuzz::ScratchDirectory::get().path().c_str()) != 0) std::abort();
    if (!std::freopen("/dev/null", "r", stdin)) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const InScratch in_scratch;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  std::string words(input.substr(0, newline));
  const std::string_view capture =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  rx::fuzz::keep_paths_local(words);

  std::vector<std::string> arguments = {"rxlog", "-g",     "t.gpx",   "-s", "t.svg",
                                        "-j",    "t.json", "--force", "-r", "pos,alt"};
  bool all_log = false;
  size_t start = 0;
  while (start < words.size()) {
    size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(start, end - start);
    start = end + 1;
    if (word.empty() || word == "-" || word.starts_with("--p")) continue;
    if (arguments.size() == 10 && word == "all" && !all_log) {
      all_log = true;
      continue;
    }
    arguments.push_back(word);
  }
  const std::string name = all_log ? "cap.all" : "cap.bin";
  arguments.push_back(name);

  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) std::abort();
  if (!capture.empty() && std::fwrite(capture.data(), 1, capture.size(), file) != capture.size()) {
    std::abort();
  }
  std::fclose(file);

  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  rx::rxlog_main(static_cast<int>(arguments.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  rx::fuzz::ScratchDirectory::get().empty();
  return 0;
}
