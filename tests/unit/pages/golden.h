#pragma once
// Golden screens of the pages: the expected 80 x 25 text lives in
// tests/golden/pages/<name>.txt.
#include <string>

#include "support/golden.h"

namespace rx::testing {

inline void expect_golden(const std::string& name, const std::string& actual) {
  expect_golden_file("pages/" + name + ".txt", actual);
}

}  // namespace rx::testing
