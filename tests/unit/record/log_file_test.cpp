// A record file gathers its pieces and writes them as a DOS text file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "record/log_file.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LogFile, PiecesOfAnyLengthReachTheFileInOrderWithCrLf) {
  rx::testing::TempDir dir;
  WriteErrors errors;
  LogFile out;
  ASSERT_EQ(out.create(dir.path() / "a.pos", "a.pos", LogFile::Kind::text, errors), 0);
  const std::string long_text(3000, 'x');  // longer than the room kept for one piece
  std::string expected;
  for (int row = 0; row < 2000; ++row) {  // several times the gathering buffer
    out.print("%d,%.2f,", row, row / 4.0);
    out.print("%s|%s\n", row % 500 == 0 ? long_text.c_str() : "", "end");
    out.text("line\nend\r");
    char piece[64];
    std::snprintf(piece, sizeof piece, "%d,%.2f,", row, row / 4.0);
    expected += piece;
    expected += (row % 500 == 0 ? long_text : "") + "|end\r\nline\r\nend\r";
  }
  out.close();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(read_file(dir.path() / "a.pos"), expected);
}

TEST(LogFile, AWriteErrorIsNotedOnceWithTheFileName) {
  WriteErrors errors;
  LogFile out;
  ASSERT_EQ(out.replace("/dev/full", "full.pos", LogFile::Kind::text, errors), 0);
  for (int i = 0; i < 100000; ++i) out.print("%d,", i);
  out.close();
  EXPECT_EQ(errors.take(), "full.pos: No space left on device");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace rx
