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

// One row per record word: X(word, recordable, header writer, row writer). The rec::
// codes (the row's position), their count and the table of record_words.cpp are all
// expanded from it; the writers are record_words.cpp's. `all` has no row writer: the
// recorder writes its hex line of every frame before the page; evt writes event marks,
// bin the raw bytes; the others log nothing after a page.
#define RX_RECORD_WORD_ROWS(X)                          \
  X(non, false, nullptr, nullptr)                       \
  X(pos, true, position_header_6, position_row_6)       \
  X(vis, false, nullptr, nullptr)                       \
  X(dop, false, nullptr, nullptr)                       \
  X(als, false, nullptr, nullptr)                       \
  X(alm, true, nullptr, hex_line)                       \
  X(eph, true, nullptr, hex_line)                       \
  X(rng, true, range_header_6, range_row_6)             \
  X(cor, true, corrections_header, corrections_row)     \
  X(all, true, nullptr, nullptr)                        \
  X(alt, true, nullptr, alert_text)                     \
  X(evt, true, nullptr, nullptr)                        \
  X(dsp, true, nullptr, display_hex_line)               \
  X(bin, true, nullptr, nullptr)                        \
  X(ext, true, extended_header_6, extended_row_6)       \
  X(bcn, false, nullptr, nullptr)                       \
  X(ein, true, unit_position_header, unit_position_row) \
  X(ps8, true, position_header_8, position_row_8)       \
  X(rg8, true, range_header_8, range_row_8)             \
  X(et8, true, extended_header_8, extended_row_8)

// Record word codes: the positions of the rows.
namespace rec {
namespace position {
#define RX_RECORD_WORD_POSITION(word, ...) word,
enum : int16_t { RX_RECORD_WORD_ROWS(RX_RECORD_WORD_POSITION) end };
#undef RX_RECORD_WORD_POSITION
}  // namespace position
#define RX_RECORD_WORD_CODE(word, ...) inline constexpr int16_t word = position::word;
RX_RECORD_WORD_ROWS(RX_RECORD_WORD_CODE)
#undef RX_RECORD_WORD_CODE
}  // namespace rec
inline constexpr int kRecordWordCount = rec::position::end;
static_assert(kRecordWordCount == 20 && rec::pos == 1 && rec::all == 9 && rec::et8 == 19);

// How one program's logs are laid out: every field one layout, in which the older
// six-channel program differs from the full one.
struct LogLayout {
  // The corrections log's columns: the older ones (six channels a row, each heading
  // "Ch" without its number), or eight channels a row, the last two from the second part.
  bool older_corrections_columns = false;
  // The alert planning text's SVID columns: the receiver's count (0), or always this many.
  uint8_t alert_text_channels = 0;
  // Whether `record ext` opens the extended-data log; the six-channel program has none.
  bool extended_log = true;
};

// What the header writer of a word is given when its file opens.
struct LogHeaderInput {
  const LogLayout& layout;
  uint8_t coordinate_system;  // the link unit's, as of the last decoded frame
  CorrectionsRowState& corrections;
};

// What the row writer of a word is given for each message it logs, after the page.
struct LogRowInput {
  int16_t index;
  std::span<const uint8_t> frame;
  const Model& model;
  uint8_t channel_count;  // the operator's channel count
  const LogLayout& layout;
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
