// The record command, file naming, open modes, closing, the raw capture, event marks
// and write errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <vector>

#include "link/frame.h"
#include "link/message_table.h"
#include "record/recorder.h"
#include "record_test_support.h"
#include "session/receiver_edition.h"
#include "support/file_size_limit.h"

namespace rx {
namespace {

using testing::command;
using testing::pc_date;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// These tests drive a Recorder with typed command lines or direct calls, then compare the returned
// message, the word's state and the exact bytes on disk. Each fixture owns a fresh temporary
// directory, so serial numbers start from 01 unless the test plants files there first. The command
// helper supplies a fixed PC date, 10 November 1994, which is why most names begin with 941110.
// Messages are fed in through the record and put calls, and contents are normally compared after a
// close or flush, when buffered bytes have reached the file.
constexpr std::string_view kPositionHeader =
    "month,day,year,hour,minutes,seconds,lat(ms),long(ms),height,height_msl,north,east,"
    "vertical,velocity,heading,dop_type,dop,no_vis_sat,no_tracked,rcvr_status,"
    "svid_1,ch_mode_1,sig_str_1,ch_stat_1,svid_2,ch_mode_2,sig_str_2,ch_stat_2,"
    "svid_3,ch_mode_3,sig_str_3,ch_stat_3,svid_4,ch_mode_4,sig_str_4,ch_stat_4,"
    "svid_5,ch_mode_5,sig_str_5,ch_stat_5,svid_6,ch_mode_6,sig_str_6,ch_stat_6\r\n";

// A zero model gives this position row.
constexpr std::string_view kZeroPositionRow =
    "0,0,0,0,0,0.000000000,0,0,0.00,0.00,  0.0,  0.0,  0.0,  0.00,  0.0,PDOP,0.0, 0,0,0,"
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\r\n";

// Builds a complete frame for the message id a, b. The payload is copied byte by byte into a fixed
// buffer, and the result is cut to the length end_frame returns, so unused buffer bytes never
// reach the recorder. The payload plus the framing must fit in 400 bytes.
std::vector<uint8_t> frame(char a, char b, std::initializer_list<uint8_t> payload) {
  std::array<uint8_t, 400> buffer{};
  FrameWriter w(buffer);
  w.begin_frame(a, b);
  for (uint8_t byte : payload) w.put_byte(byte);
  const uint16_t length = w.end_frame();
  return std::vector<uint8_t>(buffer.begin(), buffer.begin() + length);
}

class RecordFiles : public ::testing::Test {
 protected:
  // The directory must be declared before the recorder: the recorder's initializer reads its path,
  // and members are destroyed in reverse order, so the recorder is gone before the directory is
  // removed.
  TempDir dir;
  Recorder recorder{RecordWords(), LogLayout{}, dir.path()};
  Model model;

  // The frame argument is empty because the row's values come from the model. As long as a test
  // leaves the model untouched, each call that reaches an open pos log adds exactly
  // kZeroPositionRow.
  void position_message() { recorder.record_after_page(msg::Ba, {}, model, 6); }
};

// A line without a mode and one with "w" behave alike: both open a new file. Opening while the
// word is already recording moves it to the next serial instead of continuing the old file.
TEST_F(RecordFiles, NewFilesTakeTheNextFreeSerialNumberOfThePcDate) {
  RecordResponse first = command(recorder, "record pos");
  EXPECT_FALSE(first.illegal);
  EXPECT_EQ(first.message, "94111001.pos open for writing.\r\n");
  // In these tests the flag is set only by a successful append; opening a new file, or failing to
  // append, leaves it false.
  EXPECT_FALSE(first.from_first_column);
  EXPECT_EQ(recorder.words().at(rec::pos).file_name, "94111001.pos");
  EXPECT_TRUE(recorder.is_recording(rec::pos));

  RecordResponse second = command(recorder, "record pos w");
  EXPECT_EQ(second.message, "94111002.pos open for writing.\r\n");
  EXPECT_EQ(recorder.words().at(rec::pos).file_name, "94111002.pos");
  // The earlier file was closed at the second open (so its buffer is on disk) and
  // receives no row after it.
  EXPECT_EQ(read_file(dir / "94111001.pos"), kPositionHeader);
  // The row is sent while the second file is open, so comparing both files shows which one
  // received it.
  position_message();
  recorder.close_all();
  EXPECT_EQ(read_file(dir / "94111001.pos"), kPositionHeader);
  EXPECT_EQ(read_file(dir / "94111002.pos"),
            std::string(kPositionHeader) + std::string(kZeroPositionRow));
}

// A name is two digits each of year, month, day and serial, then the word as extension. 5 January
// 2003 gives 03, 01, 05 and serial 01, hence 03010501.alm; the year 2000 gives 00.
TEST_F(RecordFiles, NamesAreZeroPaddedAndCarryTheWord) {
  const struct {
    CalendarTime date;
    const char* line;
    const char* name;
  } cases[] = {
      {pc_date(2003, 1, 5), "record alm", "03010501.alm"},
      {pc_date(2000, 12, 31), "record bin", "00123101.bin"},
      {pc_date(1999, 7, 4), "record ps8", "99070401.ps8"},
  };
  // Each case has its own word and date, so the serial stays 01 although one recorder opens them
  // one after another.
  for (const auto& c : cases) {
    EXPECT_EQ(command(recorder, c.line, c.date).message,
              std::string(c.name) + " open for writing.\r\n");
    EXPECT_TRUE(std::filesystem::exists(dir / c.name)) << c.name;
  }
}

// The search takes the lowest free serial, not the one after the highest: with 01, 02 and 04
// present the answer is 03, not 05.
TEST_F(RecordFiles, AFreeGapIsTakenAndExistingFilesAreNeverTouched) {
  write_file(dir / "94111001.pos", "one");
  write_file(dir / "94111002.pos", "two");
  write_file(dir / "94111004.pos", "four");
  EXPECT_EQ(command(recorder, "record pos").message, "94111003.pos open for writing.\r\n");
  recorder.close_all();
  EXPECT_EQ(read_file(dir / "94111001.pos"), "one");
  EXPECT_EQ(read_file(dir / "94111002.pos"), "two");
  EXPECT_EQ(read_file(dir / "94111004.pos"), "four");
}

TEST_F(RecordFiles, NinetyNineFilesOfTheDayStopRecording) {
  for (int n = 1; n <= 99; ++n) {
    char name[16];
    // The name is 12 characters plus the terminator, which fits in 16 bytes. The padding matters,
    // because serial 1 must be written as 01 to occupy the name the recorder tries.
    std::snprintf(name, sizeof name, "941110%02d.pos", n);
    write_file(dir / name, "kept");
  }
  RecordResponse r = command(recorder, "record pos");
  // Running out of serials is not an illegal command: the line was well formed, so the outcome is
  // told through the message alone.
  EXPECT_FALSE(r.illegal);
  EXPECT_EQ(r.message, "Exceeded 99 files, not recording data.\r\n");
  EXPECT_FALSE(recorder.is_recording(rec::pos));
  EXPECT_EQ(recorder.words().at(rec::pos).file_name, "");
  // The word is not recording, so this row must be dropped and not end up in file 99 or in a
  // three-digit serial.
  position_message();
  EXPECT_EQ(read_file(dir / "94111099.pos"), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir / "94111100.pos"));
  // Another word of the same day is not affected.
  EXPECT_EQ(command(recorder, "record rng").message, "94111001.rng open for writing.\r\n");
}

TEST_F(RecordFiles, AppendUsesSerialOneAndAddsAHeaderBlock) {
  write_file(dir / "94111001.pos", "earlier row,\r\n");
  // A higher serial exists and is even empty, yet append must not choose it; the last check shows
  // that it stays empty.
  write_file(dir / "94111002.pos", "");
  RecordResponse r = command(recorder, "record pos a");
  EXPECT_EQ(r.message, "94111001.pos open for appending.\r\n");
  EXPECT_TRUE(r.from_first_column);
  position_message();
  // Appending again closes the file and appends a further header block.
  EXPECT_EQ(command(recorder, "record pos append").message, "94111001.pos open for appending.\r\n");
  recorder.close_all();
  // Expected order: the old content, the header from the first append, the row, then the header
  // from the second append. The second header shows that reopening does not look for one already
  // present.
  EXPECT_EQ(read_file(dir / "94111001.pos"), "earlier row,\r\n" + std::string(kPositionHeader) +
                                                 std::string(kZeroPositionRow) +
                                                 std::string(kPositionHeader));
  EXPECT_EQ(read_file(dir / "94111002.pos"), "");
}

// What is appended starts on a line of its own, whatever the file's last line was.
TEST_F(RecordFiles, AppendStartsOnANewLine) {
  // A CR LF is put in only when the old content does not already end its line. A lone CR does not
  // count as an end, so it becomes CR CR LF, while an empty file gets nothing and the new content
  // starts at its first byte.
  const struct {
    const char* name;
    std::string before;
    std::string after;  // the old content with what appending put behind it
  } cases[] = {
      {"last line without a line end", "earlier row,", "earlier row,\r\n"},
      {"last line ended", "earlier row,\r\n", "earlier row,\r\n"},
      {"last line ended by a carriage return only", "@@Ag0c\r", "@@Ag0c\r\r\n"},
      {"empty file", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory per case keeps serial 01 free for the planted file, so no case appends to what
    // an earlier one wrote.
    TempDir scratch;
    Recorder appender(RecordWords(), LogLayout{}, scratch.path());
    write_file(scratch / "94111001.pos", c.before);
    ASSERT_EQ(command(appender, "record pos a").message, "94111001.pos open for appending.\r\n");
    appender.close_all();
    EXPECT_EQ(read_file(scratch / "94111001.pos"), c.after + std::string(kPositionHeader));
    // A word without a header starts its first row on a new line.
    write_file(scratch / "94111001.all", c.before);
    ASSERT_EQ(command(appender, "record all a").message, "94111001.all open for appending.\r\n");
    // The payload byte 12 is written as hex 0c, which gives the line @@Ag0c, followed by one extra
    // CR before the CR LF.
    appender.record_before_page(msg::Ag, frame('A', 'g', {12}));
    appender.close_all();
    EXPECT_EQ(read_file(scratch / "94111001.all"), c.after + "@@Ag0c\r\r\n");
  }
}

TEST_F(RecordFiles, AppendCreatesAMissingFile) {
  // The answer is the same as for an existing file, so the message does not tell whether the file
  // was created or continued.
  EXPECT_EQ(command(recorder, "record alt a").message, "94111001.alt open for appending.\r\n");
  recorder.close_all();
  EXPECT_TRUE(std::filesystem::exists(dir / "94111001.alt"));
}

// A record file is never written through a symbolic link: appending refuses one by name
// and the file it points to stays as it was; a new file takes the next free name.
TEST_F(RecordFiles, SymbolicLinksAreNeverFollowed) {
  write_file(dir / "elsewhere.txt", "keep me");
  // The target is relative, so it resolves against the link's own directory and points at the
  // elsewhere.txt written above.
  ASSERT_EQ(::symlink("elsewhere.txt", (dir / "94111001.pos").c_str()), 0);
  RecordResponse r = command(recorder, "record pos a");
  EXPECT_EQ(r.message, "Couldn't open 94111001.pos for appending: it is a symbolic link.\r\n");
  EXPECT_FALSE(recorder.is_recording(rec::pos));
  // The link still occupies serial 01, so the search for a new file moves on to 02 instead of
  // replacing the link.
  EXPECT_EQ(command(recorder, "record pos").message, "94111002.pos open for writing.\r\n");
  // A link that points nowhere is a taken name too, and nothing is created through it.
  ASSERT_EQ(::symlink("missing.txt", (dir / "94111001.rng").c_str()), 0);
  EXPECT_EQ(command(recorder, "record rng a").message,
            "Couldn't open 94111001.rng for appending: it is a symbolic link.\r\n");
  EXPECT_EQ(command(recorder, "record rng").message, "94111002.rng open for writing.\r\n");
  recorder.close_all();
  EXPECT_EQ(read_file(dir / "elsewhere.txt"), "keep me");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.txt"));
}

// A log is opened first, so the test also shows that a refused line neither closes nor renames it.
// This matters for "record pos x", which names the recording word and fails only on its mode.
TEST_F(RecordFiles, IllegalLinesChangeNothing) {
  ASSERT_EQ(command(recorder, "record pos").message, "94111001.pos open for writing.\r\n");
  const char* lines[] = {
      "record",      // no word
      "record vis",  // not recordable
      "record non",   "record dop", "record als", "record bcn",
      "record posx",   // four letters
      "record po",     // two letters
      "record xyz",    // unknown word
      "record ab8",    // contains 8, none of ps8, rg8, et8
      "record ps8x",   // contains 8, four letters
      "record pos x",  // unknown mode letter
      "record pos 1",
  };
  for (const char* line : lines) {
    RecordResponse r = command(recorder, line);
    EXPECT_TRUE(r.illegal) << line;
    EXPECT_EQ(r.message, "") << line;
  }
  EXPECT_EQ(recorder.words().at(rec::pos).file_name, "94111001.pos");
  // A row that arrives after the refused lines proves that the log is still open and writable, not
  // merely still named.
  position_message();
  recorder.close_all();
  EXPECT_EQ(read_file(dir / "94111001.pos"),
            std::string(kPositionHeader) + std::string(kZeroPositionRow));
  // One directory entry means that none of the refused lines created a file under any name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// This calls record_command directly, because the command helper picks the variant from the 8 in
// the word and so could never pair "pos" with the eight-channel variant.
TEST_F(RecordFiles, EightChannelWordsGoThroughTheEightChannelVariantOnly) {
  CommandWords words;
  words.split("record ps8\r");
  EXPECT_TRUE(record_command(recorder, words, pc_date(), true, false, 0)
                  .message.starts_with("94111001.ps8"));
  words.split("record pos\r");
  EXPECT_TRUE(record_command(recorder, words, pc_date(), true, false, 0).illegal);
}

TEST_F(RecordFiles, CloseShowsTheNameAndStopsTheLog) {
  command(recorder, "record pos");
  RecordResponse r = command(recorder, "record pos c");
  EXPECT_FALSE(r.illegal);
  // Unlike the open messages, the close message carries no line end. The name in it is the one the
  // word held before the close cleared it, so a second close reports an empty name.
  EXPECT_EQ(r.message, "Closed 94111001.pos");
  EXPECT_FALSE(recorder.is_recording(rec::pos));
  EXPECT_EQ(recorder.words().at(rec::pos).file_name, "");
  position_message();
  EXPECT_EQ(read_file(dir / "94111001.pos"), kPositionHeader);
  // Closing a word that is not recording closes nothing.
  EXPECT_EQ(command(recorder, "record pos close").message, "Closed ");
  EXPECT_EQ(command(recorder, "record eph c").message, "Closed ");
}

TEST_F(RecordFiles, OpenFailuresLeaveTheWordNotRecording) {
  // The directory does not exist and is not created, so both open modes fail while the commands
  // themselves remain legal.
  Recorder nowhere(RecordWords(), LogLayout{}, dir / "missing");
  RecordResponse w = command(nowhere, "record pos");
  EXPECT_EQ(w.message, "Couldn't open 94111001.pos for writing.\r\n");
  EXPECT_FALSE(nowhere.is_recording(rec::pos));
  RecordResponse a = command(nowhere, "record pos a");
  EXPECT_EQ(a.message, "Couldn't open 94111001.pos for appending.\r\n");
  EXPECT_FALSE(a.from_first_column);
  EXPECT_EQ(nowhere.words().at(rec::pos).file_name, "");
  command(nowhere, "record bin");
  // The raw capture has its own on/off query besides the word's state, and a failed open must
  // leave both off.
  EXPECT_FALSE(nowhere.binary_capture_on());
  EXPECT_FALSE(nowhere.is_recording(rec::bin));
}

TEST_F(RecordFiles, RawCaptureTakesEveryByteUnchanged) {
  EXPECT_FALSE(recorder.binary_capture_on());
  EXPECT_EQ(command(recorder, "record bin").message, "94111001.bin open for writing.\r\n");
  EXPECT_TRUE(recorder.binary_capture_on());
  // The bytes include a zero, 0xff and CR and LF in both orders, so cutting at a zero or
  // converting line ends would change the file.
  const std::vector<uint8_t> bytes = {'@', '@', 'B', 'a', 0x0a, 0x0d, 0x00, 0xff, 0x0d, 0x0a};
  for (uint8_t b : bytes) recorder.put(b);
  EXPECT_EQ(command(recorder, "record bin c").message, "Closed 94111001.bin");
  EXPECT_FALSE(recorder.binary_capture_on());
  recorder.put(0x41);  // after the close: dropped
  EXPECT_EQ(read_file(dir / "94111001.bin"), std::string(bytes.begin(), bytes.end()));
}

// Three frames are offered: the first goes to file 01, the second is dropped during the capture,
// and the third goes to file 02 once the capture has ended. Each file therefore holds exactly one
// line.
TEST_F(RecordFiles, AllFramesLogPausesWhileTheRawCaptureRuns) {
  const std::vector<uint8_t> bj = frame('B', 'j', {0x01});
  command(recorder, "record all");
  recorder.record_before_page(msg::Bj, bj);
  command(recorder, "record bin");
  recorder.record_before_page(msg::Bj, bj);  // not written: the capture is on
  // Closing the all-frames log leaves the capture running.
  EXPECT_EQ(command(recorder, "record all c").message, "Closed 94111001.all");
  EXPECT_TRUE(recorder.binary_capture_on());
  // The log can be opened while the capture runs, but it takes frames only after the capture is
  // closed.
  command(recorder, "record all");
  command(recorder, "record bin c");
  recorder.record_before_page(msg::Bj, bj);
  recorder.close_all();
  const std::string line = "@@Bj01\r\r\n";
  EXPECT_EQ(read_file(dir / "94111001.all"), line);
  EXPECT_EQ(read_file(dir / "94111002.all"), line);
}

TEST_F(RecordFiles, EventMarkOpensTheEventFileAndTakesTheDescription) {
  PositionStatus receiver;  // the receiver's date and time, not the PC's
  receiver.month = 3;
  receiver.day = 7;
  receiver.year = 1995;
  receiver.hour = 8;
  receiver.minutes = 5;
  // The fifth decimal is there to separate the two behaviours: rounding to four places would print
  // 04.5679, cutting prints 04.5678.
  receiver.seconds = 4.56789;
  bool prompt = false;
  // The PC date names the file, while the receiver's date and time go into the event line. The
  // prompt argument is an output that tells the caller to ask for a description.
  RecordResponse r = recorder.record_event_mark(receiver, pc_date(), prompt);
  EXPECT_EQ(r.message, "94111001.evt open for writing.\r\n");
  EXPECT_TRUE(prompt);
  recorder.write_event_description("first fix\r");

  // Two-digit values check the column widths against the first mark: month and day are padded with
  // a space, as in " 3/ 7", and the time fields with a zero.
  receiver.day = 17;
  receiver.month = 12;
  receiver.hour = 23;
  receiver.seconds = 59.25;
  // Cleared so that the second mark has to set it again by itself; a leftover true would hide a
  // missing prompt.
  prompt = false;
  r = recorder.record_event_mark(receiver, pc_date(), prompt);
  EXPECT_EQ(r.message, "");  // the open file takes the mark
  EXPECT_TRUE(prompt);
  recorder.write_event_description("\r");  // Enter alone: an empty typed line
  recorder.close_all();
  EXPECT_EQ(read_file(dir / "94111001.evt"),
            "** Event: Date  3/ 7/1995 Time 08:05:04.5678\r\n"  // truncated, not rounded
            "first fix\r\r\n"
            "** Event: Date 12/17/1995 Time 23:05:59.2500\r\n"
            "\r\r\n");
}

// The line of a function key is 0, its scan code and CR: it is an empty description,
// and neither the 0 nor the scan code reaches the file. An extended key typed into the
// text ends the description where it was pressed.
TEST_F(RecordFiles, EventDescriptionEndsAtTheZeroOfAnExtendedKey) {
  // The lengths are passed explicitly because a string built from the bare literal would end at
  // the zero. The last one counts 4 for "gate", 2 for the key, 5 for " open" and 1 for CR. The
  // description stops before the CR of the line, so only CR LF follows it, whereas a line ended by
  // Enter alone leaves CR CR LF.
  const struct {
    std::string line;
    std::string written;
  } cases[] = {
      {std::string("\0\x3b\r", 3), "\r\n"},                // F1
      {std::string("\0\x44\r", 3), "\r\n"},                // F10
      {std::string("gate\0\x48 open\r", 12), "gate\r\n"},  // up arrow inside the text
  };
  for (const auto& c : cases) {
    TempDir scratch;
    Recorder events(RecordWords(), LogLayout{}, scratch.path());
    bool prompt = false;
    events.record_event_mark(PositionStatus{}, pc_date(), prompt);
    ASSERT_TRUE(prompt);
    events.write_event_description(c.line);
    events.close_all();
    EXPECT_EQ(read_file(scratch / "94111001.evt"),
              "** Event: Date  0/ 0/   0 Time 00:00:00.0000\r\n" + c.written)
        << testing::visible(c.line);
  }
}

TEST_F(RecordFiles, EventMarkThatCannotOpenItsFileWritesNothing) {
  Recorder nowhere(RecordWords(), LogLayout{}, dir / "missing");
  // Starts as true so that the call has to clear it. Otherwise the operator would be asked for a
  // description that no open file could take.
  bool prompt = true;
  RecordResponse r = nowhere.record_event_mark(PositionStatus{}, pc_date(), prompt);
  EXPECT_EQ(r.message, "Couldn't open 94111001.evt for writing.\r\n");
  EXPECT_FALSE(prompt);
  EXPECT_FALSE(nowhere.is_recording(rec::evt));
}

// The display log is opened and closed here through the recorder's own calls, not a command line.
// The already-open message only reports the current name, and the close that follows still finds
// serial 01.
TEST_F(RecordFiles, DisplayLogOpensAndClosesForDsp6) {
  EXPECT_EQ(recorder.open_new(rec::dsp, pc_date()).message, "94111001.dsp open for writing.\r\n");
  EXPECT_EQ(recorder.already_recording_message(rec::dsp),
            "94111001.dsp is already open for recording.\r\n");
  EXPECT_EQ(recorder.close(rec::dsp).message, "Closed 94111001.dsp");
  EXPECT_FALSE(recorder.is_recording(rec::dsp));
}

// The file is read while still open, so the rows can be there only because of the flush or an
// earlier write, not because of a close.
TEST_F(RecordFiles, FlushPushesBufferedRowsToDisk) {
  command(recorder, "record pos");
  position_message();
  recorder.flush();
  EXPECT_EQ(read_file(dir / "94111001.pos"),
            std::string(kPositionHeader) + std::string(kZeroPositionRow));
  EXPECT_EQ(recorder.take_write_error(), "");
}

TEST_F(RecordFiles, WriteErrorIsReportedOncePerFileWithItsName) {
  // The disk is full from the start (record files are never reached through a link,
  // so no /dev/full stands in for it).
  rx::testing::FileSizeLimit full_disk(0);
  // Opening succeeds even with no room, since creating an empty file writes no bytes. The failure
  // shows up only through take_write_error, which also clears the report, so the second call
  // returns an empty string.
  ASSERT_EQ(command(recorder, "record pos a").message, "94111001.pos open for appending.\r\n");
  // The header's write fails: the word stops at once.
  EXPECT_EQ(recorder.take_write_error(), "Stopped recording 94111001.pos: File too large");
  EXPECT_EQ(recorder.take_write_error(), "");
  EXPECT_FALSE(recorder.is_recording(rec::pos));
  for (int i = 0; i < 200; ++i) position_message();
  recorder.flush();
  recorder.close_all();
  EXPECT_EQ(recorder.take_write_error(), "") << "a stopped word writes and reports nothing more";

  // A later file gets its own report.
  command(recorder, "record bin a");
  // There is no flush before the check, so the error has to come from put itself once a full chunk
  // is written out.
  for (int i = 0; i < 5000; ++i) recorder.put(0x55);  // more than one chunk of the capture
  EXPECT_EQ(recorder.take_write_error(), "Stopped recording 94111001.bin: File too large");
  EXPECT_EQ(recorder.take_write_error(), "");
  EXPECT_FALSE(recorder.binary_capture_on());
}

// The codes serve as indexes, so the order of the words must not change. The shorter table ends
// after ein, at position 16, which gives 17 entries and keeps the codes of the words before the
// eight-channel ones the same in both.
TEST(RecordWordTable, CodesAreTablePositionsInBothPrograms) {
  RecordWords full;
  const char* order[] = {"non", "pos", "vis", "dop", "als", "alm", "eph", "rng", "cor", "all",
                         "alt", "evt", "dsp", "bin", "ext", "bcn", "ein", "ps8", "rg8", "et8"};
  ASSERT_EQ(full.size(), 20);
  for (int16_t code = 0; code < kRecordWordCount; ++code) {
    const RecordWord* w = full.find(order[code]);
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE(w, nullptr) << order[code];
    EXPECT_EQ(w->code, code);
    EXPECT_EQ(w->file_name, "");
  }
  RecordWords six = six_channel_receiver_edition().record_words;
  EXPECT_EQ(six.size(), 17);
  EXPECT_EQ(six.find("ps8"), nullptr);
  EXPECT_EQ(six.find("ein")->code, rec::ein);
}

class SixChannelRecording : public ::testing::Test {
 protected:
  TempDir dir;
  // Both the word table and the log layout come from the same edition, so the words accepted and
  // the files written belong together.
  Recorder recorder{six_channel_receiver_edition().record_words,
                    six_channel_receiver_edition().logs, dir.path()};
};

TEST_F(SixChannelRecording, HasNoEightChannelOrExtendedDataLogs) {
  // The true argument makes the helper pass these lines to the ordinary variant even when the word
  // contains an 8, so the refusal does not depend on the eight-channel path.
  for (const char* line : {"record ps8", "record rg8", "record et8", "record ext"}) {
    EXPECT_TRUE(command(recorder, line, pc_date(), true).illegal) << line;
  }
  // These words open normally, which shows that the refusals above are specific to those logs and
  // not to the edition's recorder as a whole.
  EXPECT_EQ(command(recorder, "record pos", pc_date(), true).message,
            "94111001.pos open for writing.\r\n");
  EXPECT_EQ(command(recorder, "record cor", pc_date(), true).message,
            "94111001.cor open for writing.\r\n");
}

}  // namespace
}  // namespace rx
