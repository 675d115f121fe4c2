// A document reaches its name whole or not at all, however it is written: in small
// pieces through the stream's buffer, in pieces larger than the blocks the file's own
// thread writes, past a file-size limit (a full disk fails the same way), or abandoned
// half-way; the file that was under the name stays as it was until the commit.
#include "export/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Bytes that differ from one position to the next over a long stretch, so that a piece
// written twice, lost or out of order shows.
std::string text_of(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 4099) % 26);
  return text;
}

// Writes `text` in pieces of `piece` bytes (the last one shorter); false once a write
// falls short.
bool write_in_pieces(std::FILE* file, const std::string& text, size_t piece) {
  for (size_t at = 0; at < text.size(); at += piece) {
    const size_t n = std::min(piece, text.size() - at);
    if (std::fwrite(text.data() + at, 1, n, file) != n) return false;
  }
  return true;
}

constexpr size_t kMiB = size_t{1} << 20;

TEST(OutputFile, WritesTheDocumentWholeHoweverItIsWritten) {
  struct Case {
    const char* what;
    size_t size;
    size_t piece;
    int buffering;
  };
  for (const Case& c : {
           Case{"nothing", 0, 1, _IOFBF},
           Case{"one short piece", 100, 100, _IOFBF},
           Case{"small pieces through the stream's buffer", 3 * kMiB + 17, 1000, _IOFBF},
           Case{"pieces longer than a block, unbuffered", 9 * kMiB + 5, kMiB + 123, _IONBF},
           Case{"one piece of many blocks", 13 * kMiB + 1, 13 * kMiB + 1, _IONBF},
           // Where the file system takes direct writes: every block past the cache.
           Case{"whole blocks only", 4 * kMiB, 4096, _IOFBF},
       }) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const fs::path path = dir.path() / "doc";
    const std::string text = text_of(c.size);
    OutputFile out;
    ASSERT_EQ(out.open(path, false), 0);
    std::setvbuf(out.file(), nullptr, c.buffering, c.buffering == _IONBF ? 0 : BUFSIZ);
    EXPECT_TRUE(write_in_pieces(out.file(), text, c.piece));
    EXPECT_FALSE(fs::exists(path)) << "named before its commit";
    EXPECT_EQ(out.commit(), 0);
    EXPECT_EQ(read_file(path), text);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc"});
  }
}

TEST(OutputFile, AFailedWriteIsReportedAtCommitAndLeavesTheNameAsItWas) {
  struct Case {
    const char* what;
    rlim_t limit;
    size_t size;
  };
  for (const Case& c : {
           Case{"inside the first block", 60'000, 200'000},
           Case{"blocks after the first", 3 * kMiB + 5, 20 * kMiB},
       }) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const fs::path path = dir.path() / "doc";
    write_file(path, "the one before\n");
    OutputFile out;
    ASSERT_EQ(out.open(path, true), 0);
    int commit = 0;
    {
      testing::FileSizeLimit limit(c.limit);
      // The writes may all seem to succeed: the failure comes from the thread, later.
      write_in_pieces(out.file(), text_of(c.size), 4096);
      commit = out.commit();
    }
    EXPECT_EQ(commit, EFBIG);
    EXPECT_EQ(read_file(path), "the one before\n");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc"});
  }
}

TEST(OutputFile, AnAbandonedDocumentLeavesTheNameAsItWasAndTheFileServesAgain) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "doc";
  write_file(path, "the one before\n");
  OutputFile out;
  ASSERT_EQ(out.open(path, true), 0);
  EXPECT_TRUE(write_in_pieces(out.file(), text_of(5 * kMiB), 100'000));
  out.abandon();
  EXPECT_EQ(read_file(path), "the one before\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc"});

  const std::string text = text_of(2 * kMiB + 3);
  ASSERT_EQ(out.open(path, true), 0);
  EXPECT_TRUE(write_in_pieces(out.file(), text, 65536));
  EXPECT_EQ(out.commit(), 0);
  EXPECT_EQ(read_file(path), text);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"doc"});
}

}  // namespace
}  // namespace rx
