// Writes the seed corpora of the fuzz targets into a folder (tests/fuzz/corpus):
//   fuzz_make_corpus tests/fuzz/corpus
// serial/    a valid frame of every message of the table (two payloads each, for the
//            three consoles in turn), and a few streams with junk and cut frames;
// command/   every keyword bare, with one and with several arguments; function keys,
//            typed frames and the free-text prompts;
// default_data/  saved reference points, good and damaged;
// run_file/  command files, ".ALL" files and ".BIN" captures.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/keyword_table.h"
#include "link/frame.h"
#include "link/message_table.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Selector bytes: console in the low part (see the targets).
constexpr uint8_t kFull8 = 0, kFull6 = 1, kSix = 2;

// A frame of message `index`, its payload from `value(i)`.
template <class Value>
Bytes frame_of(int index, Value value) {
  const rx::MessageTableEntry& entry = rx::kFullMessageTable[static_cast<size_t>(index)];
  Bytes buffer(static_cast<size_t>(entry.total_length));
  rx::FrameWriter writer(buffer);
  writer.begin_frame(entry.id[0], entry.id[1]);
  for (int i = 0; i < entry.total_length - 7; ++i) writer.put_byte(value(i));
  writer.end_frame();
  return buffer;
}

// Small values: counts, codes and channel numbers within their ranges.
Bytes small_frame(int index) {
  return frame_of(index, [index](int i) { return static_cast<uint8_t>((i * 7 + index) % 13); });
}
Bytes wide_frame(int index) {
  return frame_of(index,
                  [index](int i) { return static_cast<uint8_t>((i * 61 + index * 17) & 0xFF); });
}

void write(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}
void write(const fs::path& path, uint8_t selector, const std::string& text) {
  Bytes bytes{selector};
  bytes.insert(bytes.end(), text.begin(), text.end());
  write(path, bytes);
}

std::string hex_line(const Bytes& frame) {
  std::string line(frame.begin(), frame.begin() + 4);
  char digits[3];
  for (size_t i = 4; i + 3 < frame.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02X", frame[i]);
    line += digits;
  }
  return line + "\r\n";
}

void serial(const fs::path& dir) {
  fs::create_directories(dir);
  for (int index = 0; index < rx::kMessageCount; ++index) {
    const std::string id{rx::kFullMessageTable[index].id[0], rx::kFullMessageTable[index].id[1]};
    // The console in turn, and a function key chosen by the message.
    const uint8_t console = static_cast<uint8_t>(index % 3);
    const uint8_t key = static_cast<uint8_t>(index % 16);
    for (int variant = 0; variant < 2; ++variant) {
      Bytes input{static_cast<uint8_t>(console + 3 * key)};
      const Bytes f = variant == 0 ? small_frame(index) : wide_frame(index);
      input.insert(input.end(), f.begin(), f.end());
      write(dir / (std::to_string(index) + "-" + id + (variant == 0 ? "-small" : "-wide")), input);
    }
  }
  // Streams: a family of frames with junk between them, a cut frame and a damaged one,
  // with every log recording (0x40) and the raw capture (0x80).
  const int families[][6] = {{36, 37, 38, 39, 42, 43},   // position and measurements
                             {61, 62, 63, 64, 46, 36},   // eight-channel answers
                             {67, 68, 85, 94, 71, 72},   // link unit
                             {49, 52, 58, 59, 60, 66}};  // tests, alerts, beacons
  int n = 0;
  for (const auto& family : families) {
    for (uint8_t console : {kFull8, kFull6, kSix}) {
      Bytes input{static_cast<uint8_t>(console + 3 * (n % 15) + (n % 2 ? 0x40 : 0x80))};
      for (int index : family) {
        const Bytes f = small_frame(index);
        input.insert(input.end(), {'x', '@', 0x00, 0xFF});
        input.insert(input.end(), f.begin(), f.end());
      }
      Bytes cut = wide_frame(family[0]);
      input.insert(input.end(), cut.begin(), cut.begin() + static_cast<long>(cut.size() / 2));
      Bytes damaged = small_frame(family[1]);
      damaged[damaged.size() - 3] ^= 0x5A;
      input.insert(input.end(), damaged.begin(), damaged.end());
      write(dir / ("stream-" + std::to_string(n++)), input);
    }
  }
}

void command(const fs::path& dir) {
  fs::create_directories(dir);
  for (int code = 0; code < rx::kKeywordCount; ++code) {
    const std::string word = rx::kFullKeywordTable[static_cast<size_t>(code)].keyword;
    if (word == "quit") continue;
    const std::string lines = word + "\r" + word + " 1\r" + word + " 12 -3 4.5 e 0 255 65536\r";
    write(dir / ("kw-" + std::to_string(code) + "-" + word), static_cast<uint8_t>(code % 3), lines);
  }
  std::string keys;
  for (int scan : {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x54, 0x5E, 0x5F,
                   0x60, 0x61, 0x62}) {
    keys += '\0';
    keys += static_cast<char>(scan);
  }
  write(dir / "function-keys-8", kFull8, keys + "event one\r");
  write(dir / "function-keys-6", kSix, keys + "\r");
  write(dir / "typed-frames", kFull8,
        "@@Ba01\r@@Aa0C1E0F\r@@Zz\r@@Ba0\r@@" + std::string(40, 'F') + "\r");
  write(dir / "prompts", kFull6, "mail\rhello there\rumpx 1 2 3\ra message\r");
  write(dir / "editing", kFull8, std::string("pos\b\b\bvis 1\r") + std::string(360, 'w') + "\r");
  write(dir / "record-and-run", kFull8, "record pos\rrecord all\rrecord pos c\rrun nofile.txt\r");
  write(dir / "quit", kSix, "quit\r");
}

void default_data(const fs::path& dir) {
  fs::create_directories(dir);
  const std::pair<const char*, const char*> files[] = {
      {"saved", "0.58723456789012, -1.35823456789012, 123.45000000000000"},
      {"zeros", "0.00000000000000, 0.00000000000000, 0.00000000000000"},
      {"negative", "-0.5, -3.1, -100"},
      {"short", "0.5,"},
      {"empty", ""},
      {"words", "north, east, up\n"},
      {"huge", "1e308, -1e308, 1e309"},
      {"not-finite", "nan, inf, -inf"},
      {"many-lines", "0.1, 0.2, 3\n0.4, 0.5, 6\n"},
  };
  for (const auto& [name, text] : files) {
    write(dir / name, Bytes(text, text + std::char_traits<char>::length(text)));
  }
}

void run_file(const fs::path& dir) {
  fs::create_directories(dir);
  constexpr uint8_t kText = 0, kAll = 3, kBin = 6;
  write(dir / "commands-8", kFull8 + kText,
        "pos 1\r\nvis 1\r\npause 1\r\nrecord pos\r\n@@Ba01\r\nrecord pos c\r\ncid\r\n");
  write(dir / "commands-6", kSix + kText, "alm\nmail\nfrom a file\nrun fuzz.txt\n");
  write(dir / "commands-long-line", kFull6 + kText, std::string(700, 'x') + "\npos\n");
  std::string all;
  for (int index : {36, 37, 38, 42, 61, 67, 94}) all += hex_line(small_frame(index));
  write(dir / "all-8", kFull8 + kAll, all);
  write(dir / "all-6", kSix + kAll, all + "@@Zz00\r\n@@Ba\r\nnot a frame\r\n");
  Bytes bin{kFull8 + kBin};
  for (int index : {36, 37, 46, 61, 62, 63}) {
    const Bytes f = wide_frame(index);
    bin.insert(bin.end(), {0x00, 'A'});
    bin.insert(bin.end(), f.begin(), f.end());
  }
  write(dir / "bin-8", bin);
  bin[0] = kSix + kBin;
  bin.resize(bin.size() - 10);
  write(dir / "bin-6-cut", bin);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root(argv[1]);
  serial(root / "serial");
  command(root / "command");
  default_data(root / "default_data");
  run_file(root / "run_file");
  return 0;
}
