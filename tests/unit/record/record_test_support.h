#pragma once
// Shared pieces of the recording tests: a temporary directory per test, the PC date of
// the examples, command lines, whole-file reads and golden log comparison.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "commands/command_words.h"
#include "session/record_command.h"
#include "conversions/conversions.h"
#include "record/recorder.h"

namespace rx::testing {

// 10 November 1994, the date of the naming examples.
inline CalendarTime pc_date(uint16_t year = 1994, uint8_t month = 11, uint8_t day = 10) {
  CalendarTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = 9;
  t.minutes = 15;
  return t;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rxrecord.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A command line as the dispatcher hands it over: lower-cased, ending in CR. The
// 8-channel variant is chosen as the dispatcher chooses it; the six-channel program has
// none.
inline RecordResponse command(Recorder& recorder, std::string_view line,
                              const CalendarTime& date = pc_date(),
                              bool six_channel_program = false,
                              uint8_t unit_coordinate_system = 0) {
  CommandWords words;
  std::string text(line);
  text += '\r';
  words.split(text);
  const bool eight = !six_channel_program && words.word(1).find('8') != std::string_view::npos;
  return record_command(recorder, words, date, eight, six_channel_program, unit_coordinate_system);
}

// Bytes with CR, LF and other control characters made visible, one text line per LF.
inline std::string visible(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "<CR>";
    } else if (c == '\n') {
      out += "<LF>\n";
    } else if (c < 0x20 || c >= 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "<";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += ">";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Compares a log with tests/golden/record/<name> byte for byte; RX_UPDATE_GOLDEN=1
// rewrites the golden file instead.
inline void expect_golden(std::string_view name, const std::string& actual) {
  const std::filesystem::path path = std::filesystem::path(RX_GOLDEN_DIR) / "record" / name;
  const char* update = std::getenv("RX_UPDATE_GOLDEN");
  if (update != nullptr && std::string_view(update) == "1") {
    write_file(path, actual);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << "missing golden file " << path;
  const std::string expected = read_file(path);
  EXPECT_EQ(expected, actual) << "golden " << name << "\n--- expected ---\n"
                              << visible(expected) << "--- actual ---\n"
                              << visible(actual);
}

}  // namespace rx::testing
