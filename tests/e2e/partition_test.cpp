// The console on a receiver behind a real ser2net when the network between them stops
// carrying packets without a word (no reset): a command typed then is said not to have
// been sent, within about ten seconds, and the link comes back when the network does.
// The partition is made with nftables in a network namespace of the test's own.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/harness.h"
#include "e2e/ser2net.h"
#include "support/network_namespace.h"

namespace rx::e2e {
namespace {

using namespace std::chrono_literals;

bool position_page_shown(const ConsoleSession& s) {
  return s.row(18).find("* Position Channel Status *") != std::string::npos &&
         s.row(1).starts_with("TIME");
}

struct PartitionCase {
  const char* name;
  Ser2net::Protocol protocol;
  friend void PrintTo(const PartitionCase& c, std::ostream* out) { *out << c.name; }
};

class E2ePartition : public ::testing::TestWithParam<PartitionCase> {};

TEST_P(E2ePartition, ACommandTypedDuringAPartitionIsSaidNotSent) {
  std::string why;
  if (!rx::testing::enter_network_namespace(why)) GTEST_SKIP() << "no network namespace: " << why;
  Simulator sim({"--channels", "6"});
  ASSERT_FALSE(sim.device().empty());
  Ser2net server(GetParam().protocol, sim.device());
  ASSERT_TRUE(server.running()) << server.output();
  SessionOptions options;
  options.com1_device = server.url();
  ConsoleSession s(options);
  ASSERT_NO_FATAL_FAILURE(answer_prompts(s));
  ASSERT_TRUE(s.wait_for_screen([&] { return position_page_shown(s); }, 20s)) << s.dump();
  s.type("mask\r");
  ASSERT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = ", 5s)) << s.dump();

  rx::testing::Partition partition(server.port());
  ASSERT_TRUE(partition.cut()) << "nft could not drop the server's packets";
  s.type("mask 10\r");
  const auto typed = std::chrono::steady_clock::now();
  const std::string not_sent =
      "Response: mask 10 not sent: COM1 (" + server.url() + ") connection lost";
  ASSERT_TRUE(s.wait_for_text(kResponseRow, not_sent, 25s)) << s.dump();
  const auto took = std::chrono::steady_clock::now() - typed;
  EXPECT_LT(took, 16s) << "a dead connection is found within about ten seconds";
  // The reason and the next try on the row below.
  EXPECT_TRUE(s.wait_for_text(kResponseRow + 1, "; retry in ", 2s)) << s.dump();
  // Meanwhile, and after, the operator is answered.
  s.type("com\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: Comport = 1", 3s)) << s.dump();

  ASSERT_TRUE(partition.heal());
  EXPECT_TRUE(s.wait_for_screen(
      [&] { return s.ever_shown(kResponseRow, "COM1 (" + server.url() + "): connected again"); },
      40s))
      << s.dump();
  s.type("mask 10\r");
  EXPECT_TRUE(s.wait_for_text(kResponseRow, "Response: mask angle = 10", 10s)) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Protocols, E2ePartition,
                         ::testing::Values(PartitionCase{"raw_tcp", Ser2net::Protocol::raw_tcp},
                                           PartitionCase{"rfc2217", Ser2net::Protocol::rfc2217}),
                         CaseName());

}  // namespace
}  // namespace rx::e2e
