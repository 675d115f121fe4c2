// The start-up scan against a receiver that says nothing: once, at the five baud rates in
// turn, with its progress in the response line, then never again. Slow (about 35 s): the
// suite's name carries "Slow" so that a quick run can leave it out (ctest -E Slow).
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

TEST(E2eSlowScan, SilentReceiverIsScannedOnce) {
  ConsoleSession s;
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kPortPrompt, 10s));
  s.type("\r");
  ASSERT_TRUE(s.wait_for_text(kCommandRow, kChannelPrompt, 5s));
  s.type("\r");
  ASSERT_EQ(s.receiver_read(kStartupFramesLength, 12s).size(), kStartupFramesLength);

  for (const ScanPiece& p : scan_pieces()) {
    std::vector<ReceivedByte> got = s.receiver_read_detailed(p.bytes.size(), 12s);
    Bytes values;
    for (const ReceivedByte& b : got) values.push_back(b.value);
    ASSERT_EQ(hex(values), hex(p.bytes)) << p.what << " at " << p.baud;
    EXPECT_EQ(got.front().baud, p.baud) << p.what;
  }
  // Then the plain start-up's tail at 9600 baud.
  std::vector<ReceivedByte> tail = s.receiver_read_detailed(kStartupFramesLength, 10s);
  ASSERT_EQ(tail.size(), kStartupFramesLength);
  EXPECT_EQ(tail.front().baud, 9600);
  EXPECT_EQ(tail[2].value, 'A');
  EXPECT_EQ(tail[3].value, 'a');

  for (const char* percent : {"  7%", " 14%", " 21%", " 28%", " 35%", " 42%", " 49%", " 56%",
                              " 63%", " 70%", " 77%", " 84%", "100%"}) {
    EXPECT_TRUE(s.ever_shown(kResponseRow, std::string(kProgress) + percent))
        << "the terminal never showed the progress at " << percent;
  }

  // No second scan; the response line says that nothing answered, and the console
  // answers at once.
  EXPECT_EQ(hex(s.receiver_drain(4s)), "");
  EXPECT_EQ(s.row_trimmed(kResponseRow).rfind("Response: No answer from the receiver on COM1 (", 0),
            0u)
      << s.row_trimmed(kResponseRow);
  EXPECT_NE(s.row_trimmed(kResponseRow).find(") at any baud rate"), std::string::npos);
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 1500ms));
  // A first frame from the receiver ends the silence.
  s.type("\r");
  s.receiver_send(frame("Ag", {12}));
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 12", 3s));
  s.type("xyz\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, kIllegal, 3s));
  s.type("\r");
  EXPECT_TRUE(s.wait_for_screen([&] { return s.row_trimmed(kResponseRow) == "Response:"; }, 3s))
      << "the silence is not said again";
}

}  // namespace
}  // namespace rx::e2e
