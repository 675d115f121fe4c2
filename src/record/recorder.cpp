#include "record/recorder.h"

namespace rx {

namespace {

struct WordRow {
  const char* word;
  bool recordable;
};

constexpr WordRow kWordRows[kRecordWordCount] = {
    {"non", false}, {"pos", true}, {"vis", false}, {"dop", false}, {"als", false},
    {"alm", true},  {"eph", true}, {"rng", true},  {"cor", true},  {"all", true},
    {"alt", true},  {"evt", true}, {"dsp", true},  {"bin", true},  {"ext", true},
    {"bcn", false}, {"ein", true}, {"ps8", true},  {"rg8", true},  {"et8", true},
};

}  // namespace

RecordWords::RecordWords() {
  for (int i = 0; i < kRecordWordCount; ++i) {
    words_[i].code = static_cast<int16_t>(i);
    words_[i].word = kWordRows[i].word;
    words_[i].recordable = kWordRows[i].recordable;
  }
  present_.fill(true);
}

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
    if (present_[i] && word == words_[i].word) return &words_[i];
  }
  return nullptr;
}

int RecordWords::size() const {
  int n = 0;
  for (bool p : present_) n += p ? 1 : 0;
  return n;
}

Recorder::Recorder(RecordWords words, LogLayout layout, std::filesystem::path directory)
    : words_(std::move(words)), layout_(layout), directory_(std::move(directory)) {}

Recorder::~Recorder() { close_all(); }

RecordResponse Recorder::record_command(const CommandWords&, const CalendarTime&, bool) {
  return {};
}
RecordResponse Recorder::record_event_mark(const PositionStatus&, const CalendarTime&,
                                           bool& prompt) {
  prompt = false;
  return {};
}
void Recorder::write_event_description(std::string_view) {}
bool Recorder::is_recording(int16_t code) const {
  return words_.present(code) && !words_.at(code).file_name.empty();
}
RecordResponse Recorder::open_new(int16_t, const CalendarTime&) { return {}; }
RecordResponse Recorder::close(int16_t) { return {}; }
bool Recorder::binary_capture_on() const { return false; }
void Recorder::put(uint8_t) {}
void Recorder::record_before_page(int16_t, std::span<const uint8_t>) {}
void Recorder::record_after_page(int16_t, std::span<const uint8_t>, const Model&, uint8_t) {}
void Recorder::flush() {}
void Recorder::close_all() {}
std::string Recorder::take_write_error() { return {}; }

}  // namespace rx
