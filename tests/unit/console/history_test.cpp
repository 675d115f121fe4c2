// The command history: recall with Up and Down, the last 200 lines, and its file, which
// is written whole, for the user only, and never through a symbolic link.
#include "console/history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace rx {
namespace {

using rx::testing::TempDir;

// Reads in binary so that the comparisons below see the exact bytes, line ends included. A file
// that cannot be opened gives an empty string, which fails a comparison with expected text just as
// wrong content does.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CommandHistory, UpAndDownWalkThroughTheLinesAndBackToTheOneBeingTyped) {
  CommandHistory history;
  EXPECT_FALSE(history.older("ma").has_value()) << "nothing to recall";
  EXPECT_FALSE(history.newer().has_value());
  // Five adds leave three lines: the second "mask 10" repeats the line just before it, and the
  // empty one is dropped.
  for (const char* line : {"pos 1", "mask 10", "mask 10", "", "vis 5"}) history.add(line);
  EXPECT_EQ(history.lines(), (std::vector<std::string>{"pos 1", "mask 10", "vis 5"}));

  EXPECT_EQ(history.older("ma"), "vis 5");
  // Only the text given to the first step up is kept as the line being typed. "ma" comes back at
  // the end of the walk down, not "ignored" or the empty strings passed on the later steps.
  EXPECT_EQ(history.older("ignored"), "mask 10");
  EXPECT_EQ(history.older(""), "pos 1");
  EXPECT_FALSE(history.older("").has_value()) << "the oldest stays";
  EXPECT_EQ(history.newer(), "mask 10");
  EXPECT_EQ(history.newer(), "vis 5");
  EXPECT_EQ(history.newer(), "ma") << "past the newest: the line being typed";
  EXPECT_FALSE(history.newer().has_value());
  // Coming back to the typed line ended that recall, so this call starts a new one from the newest
  // line.
  EXPECT_EQ(history.older("m"), "vis 5");
  history.add("com");  // a new line ends the recall
  EXPECT_EQ(history.older(""), "com");
}

TEST(CommandHistory, KeepsTheLastTwoHundredAcrossRuns) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "state" / "rxconsole" / "history";
  {
    CommandHistory history(file);
    // Numbers 0 to 204 make 205 lines. With 200 kept, the five oldest, 0 to 4, fall out, so the
    // first line read back is "pos 5".
    for (int i = 0; i < 205; ++i) history.add("pos " + std::to_string(i));
  }
  struct stat status {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u) << "directories made for the user only";
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  // Tests only the bits for group and others; the owner's bits are left open.
  EXPECT_EQ(status.st_mode & 0077, 0u);
  CommandHistory again(file);
  ASSERT_EQ(again.lines().size(), CommandHistory::kLimit);
  EXPECT_EQ(again.lines().front(), "pos 5");
  EXPECT_EQ(again.lines().back(), "pos 204");
  EXPECT_EQ(again.older(""), "pos 204");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left behind";
}

TEST(CommandHistory, NeverFollowsALinkAndNeverFails) {
  TempDir dir;
  const std::filesystem::path victim = dir.path() / "victim";
  { std::ofstream(victim) << "precious\n"; }
  std::filesystem::create_directories(dir.path() / "state");
  const std::filesystem::path file = dir.path() / "state" / "history";
  // The link is in place before the history is constructed, so both the reading and the writing
  // meet it.
  std::filesystem::create_symlink(victim, file);
  {
    CommandHistory history(file);
    EXPECT_TRUE(history.lines().empty()) << "a link is not read";
    history.add("mask 10");
  }
  EXPECT_EQ(read_file(victim), "precious\n") << "nor written through";
  EXPECT_FALSE(std::filesystem::is_symlink(file)) << "the link is replaced by the history";
  EXPECT_EQ(read_file(file), "mask 10\n");

  // A directory that is a link is not used at all; a file that cannot be made is no error.
  std::filesystem::create_directory_symlink(dir.path() / "state", dir.path() / "linked");
  // This path leads to the same history file, which by now holds "mask 10". An empty list
  // therefore shows that it was not read, and the unchanged content after the add that it was not
  // written.
  CommandHistory through_link(dir.path() / "linked" / "history");
  EXPECT_TRUE(through_link.lines().empty());
  through_link.add("pos 1");
  EXPECT_EQ(read_file(file), "mask 10\n");
  // Directories cannot be created under /proc, so this file cannot be made whichever user runs the
  // test.
  CommandHistory nowhere("/proc/self/no/such/place/history");
  nowhere.add("pos 1");
  EXPECT_EQ(nowhere.older(""), "pos 1") << "kept for the run";
}

TEST(CommandHistory, FileComesFromTheEnvironment) {
  rx::testing::ScopedEnv state("XDG_STATE_HOME", "/var/state");
  rx::testing::ScopedEnv home("HOME", "/home/op");
  EXPECT_EQ(history_file_from_environment(), "/var/state/rxconsole/history");
  ::setenv("XDG_STATE_HOME", "relative", 1);
  // A relative value counts as unset: the path falls back to the one under HOME.
  EXPECT_EQ(history_file_from_environment(), "/home/op/.local/state/rxconsole/history");
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(history_file_from_environment(), "/home/op/.local/state/rxconsole/history");
  ::unsetenv("HOME");
  // With neither variable there is no base directory, and the result is an empty path.
  EXPECT_EQ(history_file_from_environment(), "");
}

}  // namespace
}  // namespace rx
