#pragma once
// Golden files: expected screens and logs under tests/golden/, compared byte for byte.
// RX_UPDATE_GOLDEN=1 rewrites the files instead of comparing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace rx::testing {

// `relative` is the file's path below tests/golden, e.g. "core/port_prompt.txt".
inline void expect_golden_file(const std::string& relative, const std::string& actual) {
  const std::string path = std::string(RX_GOLDEN_DIR) + "/" + relative;
  const char* update = std::getenv("RX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream out(path, std::ios::binary);
    out << actual;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden file " << path
                         << " (run with RX_UPDATE_GOLDEN=1 to create it)\nactual:\n"
                         << actual;
  std::stringstream expected_stream;
  expected_stream << in.rdbuf();
  const std::string expected = expected_stream.str();
  if (expected == actual) return;
  // Name the first differing line so a one-cell change is easy to find.
  int line = 1;
  for (size_t i = 0; i < expected.size() && i < actual.size() && expected[i] == actual[i]; ++i) {
    if (expected[i] == '\n') ++line;
  }
  ADD_FAILURE() << "golden " << path << " differs from line " << line << "\n--- expected ---\n"
                << expected << "--- actual ---\n"
                << actual;
}

}  // namespace rx::testing
