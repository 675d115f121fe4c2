#pragma once
// Record files named YYMMDDNN.www for the record words, and the logs written into them.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "conversions/conversions.h"
#include "link/frame_receiver.h"
#include "model/model.h"
#include "record/log_file.h"
#include "record/log_writers.h"
#include "record/record_words.h"

namespace rx {

// What a recording action shows behind "Response: ". `message` is the text exactly as
// the console writes it, line ends included ("94111001.pos open for writing.\r\n").
struct RecordResponse {
  bool illegal = false;            // "Illegal command or command format!"
  std::string message;             // empty: nothing to show
  bool from_first_column = false;  // written over the label (append confirmation)
};

class Recorder : public ByteSink {
 public:
  Recorder(RecordWords words, LogLayout layout, std::filesystem::path directory = ".");
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  RecordWords& words() { return words_; }
  const RecordWords& words() const { return words_; }

  // F10: opens a new evt file when none is open, then writes the event mark with the
  // receiver's date and time. `prompt` is set when the description is to be asked for.
  RecordResponse record_event_mark(const PositionStatus& position, const CalendarTime& pc_date,
                                   bool& prompt);
  // The line that follows an event mark, terminator included; the text ends at a NUL,
  // so a function key's line writes an empty description.
  void write_event_description(std::string_view line);

  bool is_recording(int16_t code) const;
  // What the keyword `record` does with a word's file (the dispatcher reads its
  // arguments): a new file (`record <word>`, `record <word> w`), the day's first file
  // appended to (`record <word> a`), or the file closed (`record <word> c`). `pc_date`
  // names the file; `unit_coordinate_system` is the link unit's coordinate system as the
  // model has it (a fresh model's 0 when left out), whose columns an ein header names.
  RecordResponse open_new(int16_t code, const CalendarTime& pc_date,
                          uint8_t unit_coordinate_system = 0);
  RecordResponse open_append(int16_t code, const CalendarTime& pc_date,
                             uint8_t unit_coordinate_system = 0);
  RecordResponse close(int16_t code);
  // Opens a word's file under a name of the caller's (the capture tool's STEM.www) with
  // the header that `record <word>` writes; its records are written in large pieces.
  // An existing file is emptied only when `replace` is set. Returns 0 or the errno of
  // the failure.
  int open_named(int16_t code, const std::filesystem::path& path, bool replace,
                 uint8_t unit_coordinate_system = 0);
  // "<name> is already open for recording.\r\n" (dsp6 1 while dsp records).
  std::string already_recording_message(int16_t code) const;

  bool binary_capture_on() const;
  // The raw capture of every byte taken by the frame receiver.
  void put(uint8_t byte) override;

  // The all-frames line of a message, written before its page is drawn.
  void record_before_page(int16_t index, std::span<const uint8_t> frame);
  // The data-log row or hex line of a message, written after its page. The console
  // calls it for every decoded frame.
  void record_after_page(int16_t index, std::span<const uint8_t> frame, const Model& model,
                         uint8_t channel_count);

  // Pushes the raw capture's gathered bytes, and the rows held, to their files (called
  // before the console waits for input).
  void flush();
  // While on, whole rows are gathered and written in large blocks (for a block of frames
  // handled at once); turning it off writes what is held.
  void hold_rows(bool on);
  void close_all();
  // A record file stopped by a failed write or close, not yet reported
  // ("Stopped recording 94111001.pos: No space left on device"), or empty.
  std::string take_write_error();
  bool write_error_pending() const { return !write_errors_.empty(); }
  // The file of a word that a failed write or close stopped, and why (the name empty
  // when none has), for a program that names the file itself.
  struct StoppedFile {
    std::string name;
    std::string reason;
  };
  const StoppedFile& stopped_file(int16_t code) const {
    return stopped_[static_cast<size_t>(code)];
  }

 private:
  enum class OpenMode { new_file, append };
  RecordResponse open_record_file(RecordWord& word, OpenMode mode, const CalendarTime& pc_date,
                                  uint8_t unit_coordinate_system = 0);
  void write_header(int16_t code, uint8_t unit_coordinate_system);
  // Writes the record just formatted for a word; a failed write stops the word.
  void end_record(int16_t code);
  // Stops a word whose file a write failed on, keeping why for its close command.
  void stop(int16_t code);
  // Closes a word's file; returns 0 or the errno of a failed write or close.
  int close_file(int16_t code);
  // A failed close that no close command reports.
  void note_close_error(const std::string& name, int error_number);
  LogFile& file(int16_t code) { return files_[static_cast<size_t>(code)]; }
  bool writing(int16_t code) const;

  RecordWords words_;
  LogLayout layout_;
  std::filesystem::path directory_;
  std::array<LogFile, kRecordWordCount> files_;  // the record_stream of each word
  CorrectionsRowState corrections_;
  WriteErrors write_errors_;
  // The file that a failed write (or close_all's close) stopped, and why, until the
  // word's close command (or its next file) has been given.
  std::array<StoppedFile, kRecordWordCount> stopped_;
};

}  // namespace rx
