// The JSON of every row of the message table: one frame of each message, decoded in
// table order into one model, against a golden file; and every row says something.
#include <gtest/gtest.h>

#include <string>

#include "export/message_json.h"
#include "support/golden.h"
#include "unit/decode/fixtures.h"

namespace rx {
namespace {

using rx::test::Bytes;

// A payload of small, varied values (1..28), so that months, days, svids and codes are
// sometimes in range and every field of a message differs from its neighbours.
Bytes varied_payload(int16_t index) {
  Bytes p;
  const size_t size = static_cast<size_t>(MessageTable::total_length(index) - 7);
  for (size_t i = 0; i < size; ++i) p.u8(1 + (i * 5 + static_cast<size_t>(index)) % 28);
  return p;
}

std::string id_of(int16_t index) {
  return std::string(kFullMessageTable[static_cast<size_t>(index)].id, 2);
}

TEST(MessageJsonRows, OneFrameOfEveryMessageMatchesTheGoldenLines) {
  Model model;
  JsonWriter writer;
  std::string lines;
  for (int16_t index = 0; index < kMessageCount; ++index) {
    const std::string id = id_of(index);
    const Bytes payload = varied_payload(index);
    test::decode(model, id.c_str(), payload);
    lines += write_message_json(writer, index, test::frame(id.c_str(), payload), model);
    lines += "\n";
  }
  testing::expect_golden_file("export/every_message.jsonl", lines);
}

TEST(MessageJsonRows, EveryRowWritesAFieldBesidesTheId) {
  Model model;
  for (int16_t index = 0; index < kMessageCount; ++index) {
    const std::string id = id_of(index);
    const Bytes payload = varied_payload(index);
    test::decode(model, id.c_str(), payload);
    const JsonObject o = message_json(index, test::frame(id.c_str(), payload), model);
    EXPECT_EQ(o["id"], id);
    EXPECT_GT(o.size(), 1u) << id;
  }
}

}  // namespace
}  // namespace rx
