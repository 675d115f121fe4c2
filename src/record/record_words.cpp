/*
 * Binds each record word to the functions that write its file, and each message to the words that
 * log it. Small adapters give the log writers one common signature, so that a table indexed by
 * word code can call them. A second table, built at compile time from messages.def, holds a bit
 * mask of words per message. RecordWords is one program's own copy of the word list, in which
 * words can be switched off without moving the codes of the others.
 */
#include "record/record_words.h"

#include "link/message_table.h"

namespace rx {

namespace {

// The table needs one signature for all header writers, so the unused input is accepted and the
// channel count is fixed by the word.
void position_header_6(LogFile& out, const LogHeaderInput&) {
  write_position_header(out, kSixChannels);
}
void position_header_8(LogFile& out, const LogHeaderInput&) {
  write_position_header(out, kEightChannels);
}
void range_header_6(LogFile& out, const LogHeaderInput&) {
  write_range_header(out, kSixChannels);
}
void range_header_8(LogFile& out, const LogHeaderInput&) {
  write_range_header(out, kEightChannels);
}
void extended_header_6(LogFile& out, const LogHeaderInput&) {
  write_extended_header(out, kSixChannels);
}
void extended_header_8(LogFile& out, const LogHeaderInput&) {
  write_extended_header(out, kEightChannels);
}
void corrections_header(LogFile& out, const LogHeaderInput& in) {
  // A newly opened file has no unfinished row. corrections_row_ended is left alone, so it still
  // tells how the last row of the earlier file ended and decides whether the first row here begins
  // with a line end.
  in.corrections.row_open_in_file = false;
  write_corrections_header(out, in.layout.older_corrections_columns);
}
// The columns follow the coordinate system set when the file opens.
void unit_position_header(LogFile& out, const LogHeaderInput& in) {
  write_unit_position_header(out, in.coordinate_system);
}

void position_row_6(LogFile& out, const LogRowInput& in) {
  write_position_row(out, in.model.position, kSixChannels);
}
void position_row_8(LogFile& out, const LogRowInput& in) {
  write_position_row(out, in.model.position, kEightChannels);
}
void range_row_6(LogFile& out, const LogRowInput& in) {
  write_range_row(out, in.model.range, in.model.position, kSixChannels);
}
void range_row_8(LogFile& out, const LogRowInput& in) {
  write_range_row(out, in.model.range, in.model.position, kEightChannels);
}
void extended_row_6(LogFile& out, const LogRowInput& in) {
  write_extended_row(out, in.model.extended, in.model.position, kSixChannels);
}
void extended_row_8(LogFile& out, const LogRowInput& in) {
  write_extended_row(out, in.model.extended, in.model.position, kEightChannels);
}
void corrections_row(LogFile& out, const LogRowInput& in) {
  write_corrections_row(out, in.model.corrections, in.layout.older_corrections_columns,
                        in.corrections);
}
void alert_text(LogFile& out, const LogRowInput& in) {
  // A layout value of 0 means the operator's channel count; any other value overrides it.
  const int fixed = in.layout.alert_text_channels;
  const int channels = fixed != 0 ? fixed : in.channel_count;
  write_alert_text(out, in.model.selection, channels);
}
void unit_position_row(LogFile& out, const LogRowInput& in) {
  write_unit_position_row(out, in.model.link_unit);
}
void hex_line(LogFile& out, const LogRowInput& in) {
  write_hex_record(out, in.frame, MessageTable::total_length(in.index), false);
}
// The display data lines lead with "5," instead of the identifier.
void display_hex_line(LogFile& out, const LogRowInput& in) {
  write_hex_record(out, in.frame, MessageTable::total_length(in.index), true);
}

}  // namespace

// #word turns the name into its text. The rows expand in the same order as the rec:: codes, which
// is what makes a code a valid index here.
#define RX_RECORD_WORD_ROW(word, recordable, header, row) {#word, recordable, header, row},
const std::array<RecordWordRow, kRecordWordCount> kRecordWordRows = {
    {RX_RECORD_WORD_ROWS(RX_RECORD_WORD_ROW)}};
#undef RX_RECORD_WORD_ROW

// The record-word column of messages.def, as one bit per word.
namespace rec {
namespace {

constexpr uint32_t words(std::initializer_list<int16_t> codes) {
  uint32_t mask = 0;
  // {pos, all}, codes 1 and 9, gives 0x202. An empty list gives 0. The codes must stay below 32 to
  // fit the mask.
  for (int16_t code : codes) mask |= uint32_t{1} << code;
  return mask;
}

// The order of messages.def is the message index. The table stands inside rec so that the bare
// words in LOG(...) resolve to the codes.
constexpr std::array<uint32_t, kMessageCount> kMessageWords = {
#define LOG(...) words({__VA_ARGS__})
#define RX_MESSAGE(id, total_length, editions, decoder, page, record_words) record_words,
#include "link/messages.def"
#undef RX_MESSAGE
#undef LOG
};

}  // namespace
}  // namespace rec

uint32_t message_record_words(int16_t index) {
  // An index outside the table logs nothing, so callers may pass one unchecked.
  return index >= 0 && index < kMessageCount ? rec::kMessageWords[static_cast<size_t>(index)] : 0;
}

RecordWords::RecordWords() {
  for (int i = 0; i < kRecordWordCount; ++i) {
    // Each entry stands at the index equal to its code; at() and present() rely on this.
    words_[i].code = static_cast<int16_t>(i);
    words_[i].word = kRecordWordRows[i].word;
    words_[i].recordable = kRecordWordRows[i].recordable;
  }
  present_.fill(true);
}

// Returns a changed copy. A removed word keeps its slot and only loses its present mark, so all
// codes stay valid; a name that matches no word is ignored.
RecordWords RecordWords::without(std::initializer_list<const char*> words) const {
  RecordWords result = *this;
  for (const char* w : words) {
    for (int i = 0; i < kRecordWordCount; ++i) {
      if (std::string_view(result.words_[i].word) == w) result.present_[i] = false;
    }
  }
  return result;
}

RecordWord* RecordWords::find(std::string_view word) {
  for (int i = 0; i < kRecordWordCount; ++i) {
    // The pointer leads into this object, so it must not outlive it. A word that was removed is
    // not found, although its entry still exists.
    if (present_[i] && word == words_[i].word) return &words_[i];
  }
  return nullptr;
}

int RecordWords::size() const {
  int n = 0;
  for (bool p : present_) n += p ? 1 : 0;
  return n;
}

}  // namespace rx
