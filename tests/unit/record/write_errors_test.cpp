// Record files on a disk that fills up: what a failed write leaves in the file, how the
// word stops, and what the operator is told.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/message_table.h"
#include "record/recorder.h"
#include "record_test_support.h"
#include "support/file_size_limit.h"

namespace rx {
namespace {

using testing::command;
using testing::FileSizeLimit;
using testing::pc_date;
using testing::read_file;
using testing::TempDir;

// A position frame whose payload bytes all hold `fill`.
std::vector<uint8_t> position_frame(uint8_t fill) {
  std::array<uint8_t, 68> buffer{};
  FrameWriter w(buffer);
  w.begin_frame('B', 'a');
  for (int i = 0; i < 68 - 7; ++i) w.put_byte(fill);
  const uint16_t length = w.end_frame();
  return std::vector<uint8_t>(buffer.begin(), buffer.begin() + length);
}

// Message i of a word's stream, each one different from the one before.
struct Stream {
  const char* name;
  const char* word;
  const char* file;
  std::function<void(Recorder&, Model&, int)> message;
};

const std::vector<Stream> kStreams = {
    {"PositionRows", "pos", "94111001.pos",
     [](Recorder& r, Model& m, int i) {
       m.position.seconds = i + 0.5;
       m.position.no_tracked = static_cast<uint8_t>(i);
       r.record_after_page(msg::Ba, {}, m, 6);
     }},
    // A block of many lines is one record.
    {"AlertBlocks", "alt", "94111001.alt",
     [](Recorder& r, Model& m, int i) {
       m.selection.minutes = static_cast<uint8_t>(i);
       m.selection.count = static_cast<uint8_t>(i % 13);
       r.record_after_page(msg::Cd, {}, m, 6);
     }},
    // Channels 1 to 6 stay open on their line until the second message of the epoch.
    {"CorrectionRowsOverTwoMessages", "cor", "94111001.cor",
     [](Recorder& r, Model& m, int i) {
       m.corrections.time_reference = 100.0 + i / 2;
       m.corrections.second_part = static_cast<uint8_t>(i % 2);
       m.corrections.entries[0].svid = static_cast<uint8_t>(i);
       r.record_after_page(msg::Ce, {}, m, 8);
     }},
    {"HexLinesOfEveryFrame", "all", "94111001.all",
     [](Recorder& r, Model& m, int i) {
       const std::vector<uint8_t> frame = position_frame(static_cast<uint8_t>(i));
       r.record_before_page(msg::Ba, frame);
       r.record_after_page(msg::Ba, frame, m, 6);
     }},
};

void PrintTo(const Stream& s, std::ostream* os) {
  *os << s.name;
}

class FullDisk : public ::testing::TestWithParam<Stream> {};

// Whatever the write that fails, the file keeps whole records up to its last complete
// line, the word stops, the operator reads which file stopped and why, and its close
// says that the file was closed after an error.
TEST_P(FullDisk, LeavesWholeRecordsAndStopsTheWord) {
  const Stream& s = GetParam();
  constexpr int kMessages = 120;
  constexpr rlim_t kLimit = 2500;

  // The same stream on a disk with room: the file's size after each message.
  std::string full;
  std::vector<size_t> boundaries;
  {
    TempDir dir;
    Recorder recorder(RecordWords(), LogLayout{}, dir.path());
    Model model;
    command(recorder, std::string("record ") + s.word);
    for (int i = 0; i < kMessages; ++i) {
      s.message(recorder, model, i);
      boundaries.push_back(read_file(dir / s.file).size());
    }
    recorder.close_all();
    full = read_file(dir / s.file);
  }
  ASSERT_GT(full.size(), 2 * kLimit);

  TempDir dir;
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  Model model;
  std::string stopped;
  {
    FileSizeLimit limit(kLimit);
    command(recorder, std::string("record ") + s.word);
    for (int i = 0; i < kMessages; ++i) s.message(recorder, model, i);
    stopped = recorder.take_write_error();
  }
  EXPECT_EQ(stopped, std::string("Stopped recording ") + s.file + ": File too large");
  EXPECT_EQ(recorder.take_write_error(), "") << "reported once";
  EXPECT_EQ(recorder.words().find(s.word)->file_name, "") << "the word stopped";

  const std::string kept = read_file(dir / s.file);
  EXPECT_LE(kept.size(), kLimit);
  EXPECT_GT(kept.size(), kLimit / 2) << "the records that fitted are kept";
  EXPECT_EQ(full.compare(0, kept.size(), kept), 0) << "nothing torn or glued";
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept.substr(kept.size() - 2), "\r\n") << "the file ends with a complete line";
  bool at_boundary = false;
  for (size_t b : boundaries) at_boundary = at_boundary || b == kept.size();
  EXPECT_TRUE(at_boundary) << "the file ends between two records, at " << kept.size();

  // Messages after the stop write nothing; the close says what happened, once.
  s.message(recorder, model, 0);
  EXPECT_EQ(read_file(dir / s.file), kept);
  EXPECT_EQ(command(recorder, std::string("record ") + s.word + " c").message,
            std::string("Closed ") + s.file + " after a write error: File too large");
  EXPECT_EQ(command(recorder, std::string("record ") + s.word + " c").message, "Closed ");
}

// Rows held for a block of frames reach the disk in one large write: when it falls
// short, the file keeps the records written whole, ending between two of them.
TEST_P(FullDisk, HeldRowsWrittenShortLeaveTheWholeRecordsWritten) {
  const Stream& s = GetParam();
  constexpr int kMessages = 120;
  constexpr rlim_t kLimit = 2500;
  std::string full;
  std::vector<size_t> boundaries;
  {
    TempDir dir;
    Recorder recorder(RecordWords(), LogLayout{}, dir.path());
    Model model;
    command(recorder, std::string("record ") + s.word);
    for (int i = 0; i < kMessages; ++i) {
      s.message(recorder, model, i);
      boundaries.push_back(read_file(dir / s.file).size());
    }
    recorder.close_all();
    full = read_file(dir / s.file);
  }

  TempDir dir;
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  Model model;
  std::string stopped;
  {
    FileSizeLimit limit(kLimit);
    command(recorder, std::string("record ") + s.word);
    recorder.hold_rows(true);
    for (int i = 0; i < kMessages; ++i) s.message(recorder, model, i);
    recorder.hold_rows(false);
    stopped = recorder.take_write_error();
  }
  EXPECT_EQ(stopped, std::string("Stopped recording ") + s.file + ": File too large");
  const std::string kept = read_file(dir / s.file);
  EXPECT_LE(kept.size(), kLimit);
  EXPECT_GT(kept.size(), kLimit / 2) << "the records written whole are kept";
  EXPECT_EQ(full.compare(0, kept.size(), kept), 0) << "nothing torn or glued";
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept.substr(kept.size() - 2), "\r\n");
  bool at_boundary = false;
  for (size_t b : boundaries) at_boundary = at_boundary || b == kept.size();
  EXPECT_TRUE(at_boundary) << "the file ends between two records, at " << kept.size();
}

INSTANTIATE_TEST_SUITE_P(Recording, FullDisk, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<Stream>& test) {
                           return std::string(test.param.name);
                         });

// The raw capture stops as the logs do; what reached the file stays.
TEST(FullDisk, StopsTheRawCapture) {
  TempDir dir;
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  std::string stopped;
  {
    FileSizeLimit limit(10000);
    command(recorder, "record bin");
    for (int i = 0; i < 30000 && recorder.binary_capture_on(); ++i) {
      recorder.put(static_cast<uint8_t>(i));
    }
    recorder.flush();
    stopped = recorder.take_write_error();
  }
  EXPECT_EQ(stopped, "Stopped recording 94111001.bin: File too large");
  EXPECT_FALSE(recorder.binary_capture_on());
  const std::string kept = read_file(dir / "94111001.bin");
  EXPECT_EQ(kept.size(), 10000u);
  for (size_t i = 0; i < kept.size(); ++i) {
    ASSERT_EQ(static_cast<uint8_t>(kept[i]), static_cast<uint8_t>(i)) << "byte " << i;
  }
}

// A close whose last write fails is reported by the close itself.
TEST(FullDisk, ACloseThatCannotWriteSaysSo) {
  TempDir dir;
  Recorder recorder(RecordWords(), LogLayout{}, dir.path());
  RecordResponse closed;
  {
    FileSizeLimit limit(100);
    command(recorder, "record bin");
    for (int i = 0; i < 200; ++i) recorder.put(0x40);  // gathered, not yet written
    closed = command(recorder, "record bin c");
  }
  EXPECT_EQ(closed.message, "Closed 94111001.bin after a write error: File too large");
  EXPECT_FALSE(recorder.binary_capture_on());
  EXPECT_EQ(recorder.take_write_error(), "");
}

}  // namespace
}  // namespace rx
