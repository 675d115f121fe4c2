// Writes the seed corpora of the fuzz targets into a folder (tests/fuzz/corpus):
//   fuzz_make_corpus tests/fuzz/corpus
// serial/    a valid frame of every message of the table (two payloads each, for the
//            three consoles in turn), and a few streams with junk and cut frames;
// command/   every keyword bare, with one and with several arguments; function keys,
//            typed frames and the free-text prompts;
// default_data/  saved reference points, good and damaged;
// run_file/  command files, ".ALL" files and ".BIN" captures;
// telnet/, network_port/  what a Telnet server or a plain TCP one sends;
// address/   network port and broker addresses, good and bad;
// key_map/   terminal key sequences; history/  history files and lines typed;
// message_json/, rxlog/  captures of every message (rxlog's with arguments);
// sim/       rxsim's arguments and the console's requests of every row.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/keyword_table.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "sim/requests.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::string_literals;

int16_t index_of(const char* id) {
  return rx::MessageTable().lookup(static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]));
}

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
    // 17 keys set a display mode (the serial target takes them from the console's table);
    // 17 is none.
    const uint8_t key = static_cast<uint8_t>(index % 18);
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
  // The sky plot (Ctrl+F6, the 16th display key) on visible satellites, and the track
  // (Ctrl+F7, the 17th) on a run of fixes.
  Bytes sky{static_cast<uint8_t>(kFull8 + 3 * 15)};
  for (int variant = 0; variant < 3; ++variant) {
    const Bytes f = variant == 1 ? small_frame(37) : wide_frame(37 + variant % 2);
    sky.insert(sky.end(), f.begin(), f.end());
  }
  write(dir / "sky-plot", sky);
  Bytes track{static_cast<uint8_t>(kFull6 + 3 * 16)};
  for (int i = 0; i < 12; ++i) {
    const Bytes f =
        frame_of(36, [i](int k) { return static_cast<uint8_t>((k * 29 + i * 3) & 0xFF); });
    track.insert(track.end(), f.begin(), f.end());
  }
  write(dir / "track", track);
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
  write(dir / "completion-and-slips", kFull8,
        "mas\t10\rrun \t\t\rhelp ou\t\rpage b\t\t\rmaks 1\rpage sky\rpage\rrun ../\t\r");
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

void telnet(const fs::path& dir) {
  fs::create_directories(dir);
  const Bytes streams[] = {
      // Agreement to every offer, then data with an escaped IAC.
      {255, 253, 44, 255, 253, 0, 255, 251, 0, 255, 253, 3, 255, 251, 3, '@', '@', 255, 255, 'x'},
      // The server's answers to the line settings.
      {255, 250, 44,  101, 0,   0, 37,  128, 255, 240, 255, 250, 44, 102, 8,  255,
       240, 255, 250, 44,  103, 1, 255, 240, 255, 250, 44,  104, 1,  255, 240},
      // Refusals, an unknown option, a command, a subnegotiation cut by another command.
      {255, 254, 44,  255, 252, 0,  255, 251, 24,  255, 253,
       31,  255, 241, 255, 250, 44, 101, 0,   255, 253, 44},
      // A value with IAC doubled, and a stream cut inside a command.
      {255, 250, 44, 101, 0, 0, 255, 255, 255, 255, 255, 240, 'o', 'k', 255, 250},
      // Data only.
      {'@', '@', 'B', 'a', 0, 1, 2, 3, '\r', '\n'},
  };
  int n = 0;
  for (const Bytes& stream : streams) {
    for (uint8_t selector : {uint8_t{0}, uint8_t{3}, uint8_t{0xF1}}) {
      Bytes input{selector};
      input.insert(input.end(), stream.begin(), stream.end());
      write(dir / ("stream-" + std::to_string(n++)), input);
    }
  }
}

void network_port(const fs::path& dir) {
  fs::create_directories(dir);
  // The Telnet streams, over rfc2217:// (odd selectors) and as they are over tcp://.
  for (const auto& entry : fs::directory_iterator(dir.parent_path() / "telnet")) {
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) continue;
    for (uint8_t selector : {uint8_t{0x09}, uint8_t{0x38}, uint8_t{0x13}}) {
      bytes[0] = selector;
      write(dir / (entry.path().filename().string() + "-" + std::to_string(selector)), bytes);
    }
  }
  Bytes frames{0x21};
  for (int index : {36, 37, 46}) {
    const Bytes f = wide_frame(index);
    frames.insert(frames.end(), f.begin(), f.end());
  }
  write(dir / "frames-rfc2217", frames);
  frames[0] = 0x20;
  write(dir / "frames-tcp", frames);
}

void address(const fs::path& dir) {
  fs::create_directories(dir);
  const char* addresses[] = {
      "tcp://localhost:2000",
      "rfc2217://192.168.1.20:4001",
      "rfc2217://[::1]:2000",
      "tcp://[fe80::1%eth0]:7",
      "tcp://host",
      "tcp://:2000",
      "rfc2217://host:65536",
      "tcp://a b:1",
      "tcp://::1:2000",
      "/dev/ttyUSB0",
      "mqtt://broker/site7",
      "mqtts://broker:8884/site7/north",
      "mqtt://[::1]:1883/a/b",
      "mqtt://[::1]/x",
      "mqtt://user:pw@broker/site",
      "mqtt://broker:0/x",
      "mqtt://broker/a//b",
      "mqtt://broker/a/+/b",
      "mqtt://broker/#",
      "mqtt://broker/",
      "mqtt://broker:1:2/x",
      "mqtts://[::1/x",
      "http://broker/x",
      "mqtt://broker/site///",
      "TCP://localhost:2000",
      "Rfc2217://host:4001 ",
      "rfc2217://host:4001/x",
      "udp://host:4001",
      "MQTT://broker/site7",
      "mqtt://broker/site7 ",
      "mqtt://broker/site 7/north",
      "mqtt://broker/ a",
  };
  int n = 0;
  for (const char* text : addresses) {
    write(dir / ("address-" + std::to_string(n++)),
          Bytes(text, text + std::char_traits<char>::length(text)));
  }
}

void key_map(const fs::path& dir) {
  fs::create_directories(dir);
  const std::pair<const char*, std::string> inputs[] = {
      {"cursor",
       "\033[A\033[B\033[C\033[D\033[H\033[F\033[2~\033[3~\033[5~\033[6~\033OA\033[1;5C"s},
      {"escape-digits",
       "\0331\0330\033\xEE"
       "5\033x\033\033["
       "12~\033[1;2P"s},
      {"function-sequences", "\xF0\x00\xF0\x05\xF1\x17\xF2\x2A\xF3\x3F"s},
      {"key-codes", "\xEF\x01\xEF\x02\xEF\x03\xEF\x09\xEF\x10\xEF\x47\xEF\x4A\xEF\x52\xEF\x53"s},
      {"typing", "pos 1\r\b\x15vis\x7F\n"s},
      {"cut", "\033[12;\xEE\033[99999999~\033O\033[\x01"s},
  };
  for (const auto& [name, text] : inputs) write(dir / name, Bytes(text.begin(), text.end()));
}

void history(const fs::path& dir) {
  fs::create_directories(dir);
  const std::pair<const char*, std::string> inputs[] = {
      {"file", "pos 1\nvis 1\nrecord pos\n"},
      {"file-and-lines", std::string("pos 1\nvis 1\n") + '\0' + "dop 1\rdop 1\r\rrng 1\r"},
      {"control-characters", std::string("a\x01b\r\n\x7F\n\n\tc\n") + '\0' + "x\ty\r"},
      {"no-end", "one\ntwo"},
      {"only-lines", std::string(1, '\0') + "cid\rcid\rpos\r"},
  };
  for (const auto& [name, text] : inputs) write(dir / name, Bytes(text.begin(), text.end()));
  std::string many;
  for (int i = 0; i < 230; ++i) many += "line " + std::to_string(i) + "\n";
  write(dir / "over-the-limit", Bytes(many.begin(), many.end()));
}

// Every message in a few captures, for the JSON encoder and rxlog.
std::vector<Bytes> captures() {
  std::vector<Bytes> out;
  for (int first = 0; first < rx::kMessageCount; first += 16) {
    Bytes capture;
    for (int index = first; index < first + 16 && index < rx::kMessageCount; ++index) {
      const Bytes f = index % 2 ? wide_frame(index) : small_frame(index);
      capture.insert(capture.end(), f.begin(), f.end());
    }
    out.push_back(capture);
  }
  return out;
}

void message_json(const fs::path& dir) {
  fs::create_directories(dir);
  int n = 0;
  for (const Bytes& capture : captures()) {
    Bytes bin{static_cast<uint8_t>(n % 2 ? 2 : 0)};
    bin.insert(bin.end(), capture.begin(), capture.end());
    write(dir / ("bin-" + std::to_string(n)), bin);
    ++n;
  }
  std::string all;
  for (int index : {36, 37, 38, 42, 61, 67, 80, 94}) all += hex_line(wide_frame(index));
  write(dir / "all", 1, all + "@@Zz00\r\nnot a frame\r\n");
  // A text field with bytes that are not UTF-8 (the identification, Cj).
  write(dir / "not-utf8",
        frame_of(index_of("Cj"), [](int i) { return static_cast<uint8_t>(0x80 + i % 0x7F); }));
}

void rxlog(const fs::path& dir) {
  fs::create_directories(dir);
  const char* argument_lines[] = {"",
                                  "-c 8",
                                  "-q",
                                  "--channels 6 --format bin",
                                  "all",
                                  "-r pos,rng,ext,cor,alm,eph,dsp,ein -o logs",
                                  "--json=j.json --svg s.svg",
                                  "-r bin",
                                  "--record evt",
                                  "-x",
                                  "--reference GPS_DFLT.DTA",
                                  "-h"};
  const std::vector<Bytes> all_captures = captures();
  int n = 0;
  for (const char* line : argument_lines) {
    const Bytes& capture = all_captures[static_cast<size_t>(n) % all_captures.size()];
    Bytes input(line, line + std::char_traits<char>::length(line));
    input.push_back('\n');
    if (std::string_view(line) == "all") {
      for (int index : {36, 37, 42, 61}) {
        const std::string text = hex_line(wide_frame(index));
        input.insert(input.end(), text.begin(), text.end());
      }
    } else {
      input.insert(input.end(), capture.begin(), capture.end());
    }
    write(dir / ("args-" + std::to_string(n++)), input);
  }
  // A track: fixes moving east, with the satellites in view.
  Bytes track{'\n'};
  for (int i = 0; i < 20; ++i) {
    for (int index : {36, 37}) {
      const Bytes f =
          frame_of(index, [i](int k) { return static_cast<uint8_t>((k * 13 + i) & 0xFF); });
      track.insert(track.end(), f.begin(), f.end());
    }
  }
  write(dir / "track", track);
  Bytes text_field{'\n'};
  const Bytes cj =
      frame_of(index_of("Cj"), [](int i) { return static_cast<uint8_t>(0x80 + i % 0x7F); });
  text_field.insert(text_field.end(), cj.begin(), cj.end());
  write(dir / "not-utf8", text_field);
}

// The console's requests of every row of the simulator's table: the query form (all
// 0xFF) and a setting of small values.
void sim(const fs::path& dir) {
  fs::create_directories(dir);
  const char* argument_lines[] = {"",         "--channels 8", "--link-unit", "--nmea",
                                  "--silent", "--channels 7", "--corrupt 0", "--seed x"};
  int n = 0;
  for (const char* line : argument_lines) {
    Bytes input(line, line + std::char_traits<char>::length(line));
    input.push_back('\n');
    for (size_t row = static_cast<size_t>(n) % 4; row < rx::sim::kRequestTable.size(); row += 4) {
      const rx::sim::RequestRow& request = rx::sim::kRequestTable[row];
      for (uint8_t fill : {uint8_t{0xFF}, uint8_t{1}}) {
        Bytes f(request.length);
        rx::FrameWriter writer(f);
        writer.begin_frame(request.id[0], request.id[1]);
        for (int i = 0; i < request.length - 7; ++i) writer.put_byte(fill);
        writer.end_frame();
        input.insert(input.end(), f.begin(), f.end());
      }
      input.push_back(0xFE);  // time passes
    }
    write(dir / ("requests-" + std::to_string(n++)), input);
  }
  // The switch out of text output, then a cut frame and junk.
  const std::string nmea = "--nmea\n$PDVXG,FOR,0\r\n@@Ba\x01\r\n\xFE@@Ca\x00\x00\r\n\xFE\xFE"s;
  write(dir / "nmea-switch", Bytes(nmea.begin(), nmea.end()));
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
  telnet(root / "telnet");
  network_port(root / "network_port");
  address(root / "address");
  key_map(root / "key_map");
  history(root / "history");
  message_json(root / "message_json");
  rxlog(root / "rxlog");
  sim(root / "sim");
  return 0;
}
