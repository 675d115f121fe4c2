/*
 * Runs the command-line reader on a table of argument lists and checks its run flag, exit status
 * and printed text, with temporary files standing in for standard output and standard error.
 */
#include "console/usage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace rx {
namespace {

// Rewinds first, because writing left the position at the end of the file. The int keeps EOF
// distinct from a 0xFF byte.
std::string contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

TEST(CommandLine, HelpAndVersionPrintAndEndUnknownArgumentsAreRefused) {
  struct Case {
    const Edition& edition;
    std::vector<const char*> args;
    bool run;
    int status;
    // An empty piece is found in any text, so "" here or in err checks nothing: the --port row
    // would pass even with text on standard output.
    const char* out;  // a piece of standard output
    const char* err;  // a piece of standard error
  };
  const Case cases[] = {
      {full_edition(), {"rxconsole"}, true, 0, "", ""},
      {full_edition(), {"rxconsole", "--help"}, false, 0, "Usage: rxconsole [--help]", ""},
      {full_edition(), {"rxconsole", "-h"}, false, 0, "RXCONSOLE_COM1", ""},
      {full_edition(), {"rxconsole", "--help"}, false, 0, "F9 alert planning", ""},
      {six_channel_edition(),
       {"rxconsole6", "--help"},
       false,
       0,
       "with 6 tracking channels on",
       ""},
      {full_edition(), {"rxconsole", "--version"}, false, 0, "rxconsole ", ""},
      {six_channel_edition(), {"rxconsole6", "--version"}, false, 0, "rxconsole6 ", ""},
      {full_edition(), {"rxconsole", "--port"}, false, 2, "", "unknown argument '--port'"},
  };
  for (const Case& c : cases) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    const CommandLine line =
        read_command_line(c.edition, static_cast<int>(c.args.size()), c.args.data(), out, err);
    // Read before fclose, which deletes a tmpfile.
    const std::string printed = contents(out);
    const std::string complained = contents(err);
    std::fclose(out);
    std::fclose(err);
    const std::string trace = c.args.size() > 1 ? c.args[1] : "(none)";
    EXPECT_EQ(line.run, c.run) << trace;
    EXPECT_EQ(line.status, c.status) << trace;
    EXPECT_NE(printed.find(c.out), std::string::npos) << trace << "\n" << printed;
    EXPECT_NE(complained.find(c.err), std::string::npos) << trace << "\n" << complained;
    // The empty pieces of a run case prove nothing, so its silence on both streams is checked
    // here.
    if (c.run) {
      EXPECT_EQ(printed + complained, "");
    }
  }
}

}  // namespace
}  // namespace rx
