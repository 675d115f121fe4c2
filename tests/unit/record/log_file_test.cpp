// A record file gathers formatted pieces of any length and writes them as DOS text.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "record/log_file.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

// Writes through LogFile and compares the bytes on disk with text built separately. The same rows
// go out unbatched and batched and must give the same file; a second test lets a batched file run
// into a size limit. Files are read back only once closed, by close() or by the failed write.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string rows_written(bool batched, std::string& expected) {
  rx::testing::TempDir dir;
  LogFile out;
  EXPECT_EQ(out.create(dir.path() / "a.pos", "a.pos", LogFile::Kind::text), 0);
  out.set_batched(batched);
  const std::string long_text(3000, 'x');  // longer than the room kept for one piece
  expected.clear();
  for (int row = 0; row < 20000; ++row) {  // several times a batch
    out.print("%d,%.2f,", row, row / 4.0);
    out.print("%s|%s\n", row % 500 == 0 ? long_text.c_str() : "", "end");
    // Each LF gains a CR even when a CR ended the piece before it, so "end\r" and "\n" give
    // "end\r\r\n".
    out.text("line\nend\r");
    out.text("\n");
    EXPECT_TRUE(out.end_record());
    char piece[64];
    std::snprintf(piece, sizeof piece, "%d,%.2f,", row, row / 4.0);
    expected += piece;
    expected += (row % 500 == 0 ? long_text : "") + "|end\r\nline\r\nend\r\r\n";
  }
  EXPECT_EQ(out.close(), 0);
  return read_file(dir.path() / "a.pos");
}

TEST(LogFile, PiecesOfAnyLengthReachTheFileInOrderWithCrLfRecordByRecordOrBatched) {
  std::string expected;
  EXPECT_EQ(rows_written(false, expected), expected);
  EXPECT_EQ(rows_written(true, expected), expected);
}

TEST(LogFile, ABatchedFileThatCannotGrowKeepsItsCompleteLinesAndStops) {
  rx::testing::TempDir dir;
  LogFile out;
  ASSERT_EQ(out.create(dir.path() / "a.pos", "a.pos", LogFile::Kind::text), 0);
  out.set_batched(true);
  bool written = true;
  {
    // The limit holds only inside this block, so the checks below run without it.
    rx::testing::FileSizeLimit limit(400000);  // a batch and a half
    for (int i = 0; i < 100000 && written; ++i) {
      out.print("%d,%d,\n", i, i);
      written = out.end_record();
    }
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(out.error(), EFBIG);
  EXPECT_FALSE(out.is_open());
  const std::string kept = read_file(dir.path() / "a.pos");
  // An empty file must stop the test here, because size() - 2 would wrap and substr() throw.
  ASSERT_FALSE(kept.empty());
  EXPECT_LE(kept.size(), 400000u);
  EXPECT_EQ(kept.substr(kept.size() - 2), "\r\n");
}

}  // namespace
}  // namespace rx
