#pragma once
// The record words, one row each (the word, whether `record` takes it, the header and
// row writers of its file), and the words that log each message, from the record-word
// column of link/messages.def.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "model/model.h"
#include "record/log_file.h"
#include "record/log_writers.h"

namespace rx {

// Record word codes: the positions in the full table of twenty words.
namespace rec {
inline constexpr int16_t non = 0, pos = 1, vis = 2, dop = 3, als = 4, alm = 5, eph = 6, rng = 7,
                         cor = 8, all = 9, alt = 10, evt = 11, dsp = 12, bin = 13, ext = 14,
                         bcn = 15, ein = 16, ps8 = 17, rg8 = 18, et8 = 19;
}
inline constexpr int kRecordWordCount = 20;

// What the header writer of a word is given when its file opens.
struct LogHeaderInput {
  bool six_channel_build;
  uint8_t coordinate_system;  // the link unit's, as of the last decoded frame
  CorrectionsRowState& corrections;
};

// What the row writer of a word is given for each message it logs, after the page.
struct LogRowInput {
  int16_t index;
  std::span<const uint8_t> frame;
  const Model& model;
  uint8_t channel_count;  // the operator's channel count
  bool six_channel_build;
  CorrectionsRowState& corrections;
};

struct RecordWordRow {
  const char* word;
  bool recordable;
  void (*header)(LogFile& out, const LogHeaderInput& input);  // nullptr: no header
  void (*row)(LogFile& out, const LogRowInput& input);        // nullptr: not after a page
};

// Indexed by the rec:: codes.
extern const std::array<RecordWordRow, kRecordWordCount> kRecordWordRows;

// The record words that log message `index`, bit (1 << code) per word; 0 for an index
// outside the message table.
uint32_t message_record_words(int16_t index);
inline bool logs_message(int16_t code, int16_t index) {
  return (message_record_words(index) >> code & 1u) != 0;
}

struct RecordWord {
  int16_t code = 0;
  const char* word = "";
  bool recordable = false;
  std::string file_name;  // open record file; empty when not recording
};

// The record words of one program.
class RecordWords {
 public:
  RecordWords();  // all twenty
  RecordWords without(std::initializer_list<const char*> words) const;

  // First present entry whose word equals `word`, or nullptr.
  RecordWord* find(std::string_view word);
  RecordWord& at(int16_t code) { return words_[static_cast<size_t>(code)]; }
  const RecordWord& at(int16_t code) const { return words_[static_cast<size_t>(code)]; }
  bool present(int16_t code) const {
    return code >= 0 && code < kRecordWordCount && present_[static_cast<size_t>(code)];
  }
  int size() const;

 private:
  std::array<RecordWord, kRecordWordCount> words_;
  std::array<bool, kRecordWordCount> present_{};
};

}  // namespace rx
