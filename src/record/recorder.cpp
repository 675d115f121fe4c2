/*
 * Keeps one LogFile per record word and moves decoded messages into those that are open. A word is
 * opened, gets its header, then one record per message that logs it, and is closed on request, on
 * reopening or at destruction. Each record ends through end_record(), where a failed write stops
 * that word alone and leaves a message for the operator. The hex copy of every frame is written
 * before the page is shown, the other rows after it. The corrections state is shared between
 * header, rows and closing, because a row may stay open across messages.
 */
#include "record/recorder.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace rx {

Recorder::Recorder(RecordWords words, LogLayout layout, std::filesystem::path directory)
    : words_(std::move(words)), layout_(layout), directory_(std::move(directory)) {}

// Ends an open corrections row and writes out whatever is still gathered.
Recorder::~Recorder() {
  close_all();
}

namespace {

// YYMMDDNN.www from the PC's date.
std::string record_file_name(const CalendarTime& date, int serial, const char* word) {
  char name[32];
  // The year keeps its last two digits and the serial gets a leading zero: serial 7 of word pos
  // ends the name in "07.pos".
  std::snprintf(name, sizeof name, "%02u%02u%02u%02d.%s", unsigned{date.year} % 100u,
                unsigned{date.month} % 100u, unsigned{date.day} % 100u, serial, word);
  return name;
}

RecordResponse illegal_command() {
  RecordResponse r;
  r.illegal = true;
  return r;
}

RecordResponse show(std::string text, bool from_first_column = false) {
  RecordResponse r;
  r.message = std::move(text);
  r.from_first_column = from_first_column;
  return r;
}

}  // namespace

// The order matters: the earlier file is closed first, then the new one is opened in the same
// LogFile. When the open fails the word is left not recording, since closing has already cleared
// its name.
RecordResponse Recorder::open_record_file(RecordWord& word, OpenMode mode,
                                          const CalendarTime& pc_date,
                                          uint8_t unit_coordinate_system) {
  // A word that is recording already stops writing its earlier file now.
  const std::string earlier = word.file_name;
  // The name was copied beforehand because close_file() clears it, also when it returns an error.
  if (const int error = close_file(word.code); error != 0) note_close_error(earlier, error);
  // A fresh start forgets an earlier failure, or the next close would report the old file.
  stopped_[static_cast<size_t>(word.code)] = {};
  const std::filesystem::path& dir = directory_;
  LogFile& out = file(word.code);
  // Appending uses serial 1 of the day and never looks for a free number. The header is written
  // again, so a file that is continued holds one header per opening.
  if (mode == OpenMode::append) {
    const std::string name = record_file_name(pc_date, 1, word.word);
    const int error = out.open_append(dir / name, name);
    if (error == ELOOP) {
      return show("Couldn't open " + name + " for appending: it is a symbolic link.\r\n");
    }
    if (error != 0) return show("Couldn't open " + name + " for appending.\r\n");
    word.file_name = name;
    write_header(word.code, unit_coordinate_system);
    return show(name + " open for appending.\r\n", true);
  }
  // Only the raw capture is binary; line end translation would change its bytes.
  const LogFile::Kind kind = word.code == rec::bin ? LogFile::Kind::binary : LogFile::Kind::text;
  for (int serial = 1; serial <= 99; ++serial) {
    const std::string name = record_file_name(pc_date, serial, word.word);
    const int error = out.create(dir / name, name, kind);
    // A name already taken leads to the next serial, so with 01 and 02 present the file becomes
    // 03. Any other error ends the search, as another number would not help.
    if (error == EEXIST) continue;
    if (error != 0) return show("Couldn't open " + name + " for writing.\r\n");
    word.file_name = name;
    write_header(word.code, unit_coordinate_system);
    return show(name + " open for writing.\r\n");
  }
  return show("Exceeded 99 files, not recording data.\r\n");
}

void Recorder::write_header(int16_t code, uint8_t unit_coordinate_system) {
  const auto header = kRecordWordRows[static_cast<size_t>(code)].header;
  // Hex lines, alert text, events and the raw capture have no header.
  if (header != nullptr) {
    header(file(code), {.layout = layout_,
                        .coordinate_system = unit_coordinate_system,
                        .corrections = corrections_});
  }
  // The header counts as a record of its own, so a failure to write it stops the word as a row's
  // would.
  end_record(code);
}

void Recorder::end_record(int16_t code) {
  // A word that is not writing is passed over, which lets callers end a record without checking
  // first.
  if (writing(code) && !file(code).end_record()) stop(code);
}

// Called after a LogFile reported a failed write. Name and reason are read before the file is
// closed and the name cleared; the note is for the operator now, the stopped_ entry for a later
// close command. EIO stands in when the file kept no errno.
void Recorder::stop(int16_t code) {
  RecordWord& word = words_.at(code);
  const std::string reason = std::strerror(file(code).error() != 0 ? file(code).error() : EIO);
  write_errors_.note("Stopped recording " + word.file_name + ": " + reason);
  stopped_[static_cast<size_t>(code)] = {word.file_name, reason};
  // The file is given up, so no line end may be added to it later.
  if (code == rec::cor) corrections_.row_open_in_file = false;
  file(code).close();
  word.file_name.clear();
}

// Returns 0 for a code out of range or a clean close, else the errno of the last write or close.
// The word's name is cleared in every case, so a caller that wants it in a message must copy it
// first.
int Recorder::close_file(int16_t code) {
  if (code < 0 || code >= kRecordWordCount) return 0;
  LogFile& out = file(code);
  if (code == rec::cor && corrections_.row_open_in_file && out.is_open()) {
    // The row of channels 1 to 6 waits for channels 7 and 8 that will not come to this
    // file: end it, so that nothing appended later runs into it.
    out.text("\n");
  }
  if (code == rec::cor) corrections_.row_open_in_file = false;
  const int error = out.close();
  words_.at(code).file_name.clear();
  return error;
}

void Recorder::note_close_error(const std::string& name, int error_number) {
  write_errors_.note("Closed " + name + " after a write error: " + std::strerror(error_number));
}

RecordResponse Recorder::record_event_mark(const PositionStatus& position,
                                           const CalendarTime& pc_date, bool& prompt) {
  RecordResponse response;
  // The first mark opens the file by itself; the response then carries the open message, and is
  // otherwise left empty.
  if (!writing(rec::evt) && words_.present(rec::evt)) {
    response = open_record_file(words_.at(rec::evt), OpenMode::new_file, pc_date);
  }
  if (writing(rec::evt)) {
    write_event_mark(file(rec::evt), position);
    end_record(rec::evt);
  }
  // Asked again after the write, because a failed one closes the file. The prompt for a
  // description is thus given only when there is a file to take it.
  prompt = writing(rec::evt);
  return response;
}

void Recorder::write_event_description(std::string_view line) {
  if (!writing(rec::evt)) return;
  // The description is the line's text up to its first NUL: a function key's line (0,
  // scan code, CR) is an empty description, and an extended key typed into the text
  // (0 and its scan code) ends the description there. No key codes reach the file.
  line = line.substr(0, line.find('\0'));
  LogFile& out = file(rec::evt);
  out.text(line);
  out.text("\n");
  end_record(rec::evt);
}

bool Recorder::writing(int16_t code) const {
  // present() also checks the range, so it must come before the array access. This asks the file
  // itself, while is_recording() goes by the name shown to the operator.
  return words_.present(code) && files_[static_cast<size_t>(code)].is_open();
}

bool Recorder::is_recording(int16_t code) const {
  return words_.present(code) && !words_.at(code).file_name.empty();
}

RecordResponse Recorder::open_new(int16_t code, const CalendarTime& pc_date,
                                  uint8_t unit_coordinate_system) {
  if (!words_.present(code) || !words_.at(code).recordable) return illegal_command();
  return open_record_file(words_.at(code), OpenMode::new_file, pc_date, unit_coordinate_system);
}

RecordResponse Recorder::open_append(int16_t code, const CalendarTime& pc_date,
                                     uint8_t unit_coordinate_system) {
  if (!words_.present(code) || !words_.at(code).recordable) return illegal_command();
  return open_record_file(words_.at(code), OpenMode::append, pc_date, unit_coordinate_system);
}

// The open for a caller that chooses the path. It reports by errno instead of by message, and
// refuses an existing file unless `replace` is set.
int Recorder::open_named(int16_t code, const std::filesystem::path& path, bool replace,
                         uint8_t unit_coordinate_system) {
  if (!words_.present(code) || !words_.at(code).recordable) return EINVAL;
  const std::string earlier = words_.at(code).file_name;
  if (const int error = close_file(code); error != 0) note_close_error(earlier, error);
  stopped_[static_cast<size_t>(code)] = {};
  const LogFile::Kind kind = code == rec::bin ? LogFile::Kind::binary : LogFile::Kind::text;
  const std::string name = path.filename().string();
  LogFile& out = file(code);
  const int error = replace ? out.replace(path, name, kind) : out.create(path, name, kind);
  if (error != 0) return error;
  // Set before the header is written, so the header is gathered with the rows. A full disk may
  // therefore show only at a later flush or close.
  out.set_batched(true);
  words_.at(code).file_name = name;
  write_header(code, unit_coordinate_system);
  return 0;
}

RecordResponse Recorder::close(int16_t code) {
  if (!words_.present(code)) return show("Closed ");
  StoppedFile& stopped = stopped_[static_cast<size_t>(code)];
  if (!is_recording(code) && !stopped.name.empty()) {
    // The file was closed when a write failed; the close must not read as success.
    RecordResponse response =
        show("Closed " + stopped.name + " after a write error: " + stopped.reason);
    // The failure is told once; closing the word again answers with a plain "Closed ".
    stopped = {};
    return response;
  }
  // Copied because close_file() clears the name the message needs.
  const std::string name = words_.at(code).file_name;
  if (const int error = close_file(code); error != 0) {
    return show("Closed " + name + " after a write error: " + std::strerror(error));
  }
  return show("Closed " + name);
}

std::string Recorder::already_recording_message(int16_t code) const {
  const std::string name = words_.present(code) ? words_.at(code).file_name : std::string();
  return name + " is already open for recording.\r\n";
}

bool Recorder::binary_capture_on() const {
  return writing(rec::bin);
}

void Recorder::put(uint8_t byte) {
  // put() writes in chunks, so a failure may appear many bytes after the first one lost.
  if (writing(rec::bin) && !file(rec::bin).put(byte)) stop(rec::bin);
}

void Recorder::record_before_page(int16_t index, std::span<const uint8_t> frame) {
  // The cheap mask test comes first, as this runs for each frame. While the raw capture runs, no
  // hex line is written.
  if (!logs_message(rec::all, index) || !writing(rec::all) || binary_capture_on()) return;
  write_hex_record(file(rec::all), frame, MessageTable::total_length(index), false);
  end_record(rec::all);
}

void Recorder::record_after_page(int16_t index, std::span<const uint8_t> frame, const Model& model,
                                 uint8_t channel_count) {
  const uint32_t words = message_record_words(index);
  if (words == 0) return;
  const LogRowInput input{
      .index = index,
      .frame = frame,
      .model = model,
      .channel_count = channel_count,
      .layout = layout_,
      .corrections = corrections_,
  };
  // Each row is written whole when it is complete. Only the message's own words are
  // looked at (one or two of them): this runs for every frame, most with no file open.
  for (uint32_t left = words; left != 0; left &= left - 1) {
    const auto code = static_cast<int16_t>(std::countr_zero(left));
    if (code >= kRecordWordCount) break;
    const auto row = kRecordWordRows[static_cast<size_t>(code)].row;
    if (row != nullptr && writing(code)) {
      row(file(code), input);
      // Ended for each word on its own, so a full disk stops one log and the loop goes on to the
      // next.
      end_record(code);
    }
  }
}

void Recorder::flush() {
  for (int16_t code = 0; code < kRecordWordCount; ++code) {
    if (writing(code) && !file(code).flush()) stop(code);
  }
}

// Switches the files open at this moment between gathering rows and writing each one. Turning it
// off must flush, because set_batched() itself writes nothing and the held rows would wait for the
// next record.
void Recorder::hold_rows(bool on) {
  for (LogFile& out : files_) {
    if (out.is_open()) out.set_batched(on);
  }
  if (!on) flush();
}

void Recorder::close_all() {
  // Goes through every word even after an error, so one failed file does not keep the others open.
  // The failure is noted and also remembered, so that a later close of that word still reports it.
  for (int16_t code = 0; code < kRecordWordCount; ++code) {
    const std::string name = words_.at(code).file_name;
    if (const int error = close_file(code); error != 0) {
      note_close_error(name, error);
      stopped_[static_cast<size_t>(code)] = {name, std::strerror(error)};
    }
  }
}

// Hands out one message per call, oldest first, and an empty string when none is left; call it
// until then to show them all.
std::string Recorder::take_write_error() {
  return write_errors_.take();
}

}  // namespace rx
