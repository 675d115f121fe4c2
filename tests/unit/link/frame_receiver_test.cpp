#include "link/frame_receiver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link_fixtures.h"

namespace rx::testing {
namespace {

// A Ba payload whose bytes include "@@", "@@@" and CR LF: only the table length ends it.
Bytes ba_payload_with_frame_bytes() {
  // The Ba payload is 61 bytes (68 less 7 of framing), so the 11 tricky bytes fill offsets 10 to
  // 20. The '@' at offset 0 follows the identifier directly, and the closing CR LF puts a false
  // line end right before the checksum. A receiver that looked for a start or a line end inside
  // the payload would cut this frame.
  Bytes p = table_payload("Ba");
  const Bytes tricky = bytes_of("@@Ba\r\n@@@\r\n");
  std::copy(tricky.begin(), tricky.end(), p.begin() + 10);
  p[0] = '@';
  p[p.size() - 2] = 0x0D;
  p[p.size() - 1] = 0x0A;
  return p;
}

// One stream that must yield a single good frame. Noise may stand before the frame but nothing
// behind it, since the test expects the port and the later chunks to be empty afterwards. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct GoodCase {
  std::string name;
  Bytes stream;
  size_t chunk;
  Bytes expected_frame;
  int16_t index;
};

class GoodFrames : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodFrames, AreTakenWholeAndChecked) {
  const GoodCase& c = GetParam();
  ReceiverHarness h;
  h.send_in_chunks(c.stream, c.chunk);
  // One step must collect all the chunks, because the harness feeds the next one only when the
  // receiver waits. For Ba_byte_by_byte that takes 67 waits inside this call.
  const ReceiveResult r = h.step();
  EXPECT_TRUE(r.frame_ok);
  // The count covers the frame alone: noise ahead of it is dropped, and the frame stands at the
  // start of the receive buffer.
  EXPECT_EQ(r.received_count, c.expected_frame.size());
  EXPECT_EQ(r.message_index, c.index);
  EXPECT_EQ(h.received(c.expected_frame.size()), c.expected_frame);
  EXPECT_FALSE(r.playback_ended);
  EXPECT_EQ(h.link.frames_ok, 1u);
  EXPECT_EQ(h.link.frames_bad, 0u);
  EXPECT_TRUE(h.later_chunks.empty());
  EXPECT_TRUE(h.port.incoming.empty());
}

// The payload counts from 1 to 61, which makes the checksum 0x22 and the frame 68 bytes long.
const Bytes kBa = table_frame("Ba");

// In four_at_signs the first two are followed by another '@' where an identifier should be, so
// only the last two can open the frame. Aa and AA have different lengths (10 and 8), so a lookup
// that ignored case would end one of them at the wrong byte.
INSTANTIATE_TEST_SUITE_P(
    Receiver, GoodFrames,
    ::testing::Values(
        GoodCase{"whole_Ba", kBa, kBa.size(), kBa, msg::Ba},
        GoodCase{"Ba_in_chunks_of_5", kBa, 5, kBa, msg::Ba},
        GoodCase{"Ba_in_chunks_of_13", kBa, 13, kBa, msg::Ba},
        GoodCase{"Ba_byte_by_byte", kBa, 1, kBa, msg::Ba},
        GoodCase{"noise_before_frame", bytes_of("\x01zz\r\n\xff") + kBa, 7, kBa, msg::Ba},
        GoodCase{"four_at_signs", bytes_of("@@") + kBa, 3, kBa, msg::Ba},
        GoodCase{"at_x_then_frame", bytes_of("@x") + kBa, 11, kBa, msg::Ba},
        GoodCase{"at_then_noise_then_frame", bytes_of("@\x07@") + kBa, 2, kBa, msg::Ba},
        GoodCase{"payload_with_at_signs_and_crlf", frame("Ba", ba_payload_with_frame_bytes()), 9,
                 frame("Ba", ba_payload_with_frame_bytes()), msg::Ba},
        GoodCase{"no_payload_Cf", frame("Cf"), 3, frame("Cf"), msg::Cf},
        GoodCase{"lower_case_second_letter_Aa", table_frame("Aa"), 4, table_frame("Aa"), msg::Aa},
        GoodCase{"upper_case_second_letter_AA", table_frame("AA"), 4, table_frame("AA"), msg::AA},
        GoodCase{"largest_Wi", table_frame("Wi"), 64, table_frame("Wi"), msg::Wi},
        GoodCase{"last_entry_Wz", table_frame("Wz"), 17, table_frame("Wz"), msg::Wz}),
    [](const auto& case_info) { return case_info.param.name; });

// The received count starts at the first possible frame start, so pure noise gives 0. The bytes
// left are those not yet taken, whether they wait in the port or in chunks not yet delivered.
struct BadCase {
  std::string name;
  Bytes stream;
  size_t chunk;
  uint16_t received_count;
  size_t left_in_port;
};

class BadData : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadData, IsReportedWithTheGatheredCount) {
  const BadCase& c = GetParam();
  ReceiverHarness h;
  h.send_in_chunks(c.stream, c.chunk);
  const ReceiveResult r = h.step();
  EXPECT_FALSE(r.frame_ok);
  EXPECT_EQ(r.received_count, c.received_count);
  EXPECT_EQ(
      h.left_in_port().size() +
          [&] {
            size_t n = 0;
            for (const Bytes& b : h.later_chunks) n += b.size();
            return n;
          }(),
      c.left_in_port);
  EXPECT_EQ(h.link.frames_ok, 0u);
  // Noise alone is not a bad frame: noise_only gathers 0 bytes and leaves the counter at 0,
  // whereas lone_at_sign gathers 1 and raises it.
  EXPECT_EQ(h.link.frames_bad, c.received_count > 0 ? 1u : 0u);
}

Bytes with_byte(Bytes b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

// The right checksum is 0x43 ^ 0x66 = 0x25, at offset 4 behind "@@Cf"; 0x26 breaks it and leaves
// the length and the line end intact.
Bytes cf_wrong_checksum() {
  return with_byte(frame("Cf"), 4, 0x26);
}
// Only the last byte changes, so the checksum still matches and the line end alone must cause the
// refusal.
Bytes ba_wrong_line_end() {
  return with_byte(kBa, kBa.size() - 1, 0x0D);
}
// Zz has no table length, so although the framing is correct the receiver cannot tell where the
// frame ends and gathers all 27 bytes until the line is quiet.
Bytes unknown_identifier() {
  return frame("Zz", Bytes(20, 0x55));
}
Bytes ba_cut_short() {
  return Bytes(kBa.begin(), kBa.begin() + 30);
}

INSTANTIATE_TEST_SUITE_P(
    Receiver, BadData,
    ::testing::Values(BadCase{"Cf_wrong_checksum", cf_wrong_checksum(), 7, 7, 0},
                      // The bad frame ends the step; what follows waits for the next one.
                      BadCase{"Cf_wrong_checksum_then_frame", cf_wrong_checksum() + frame("Cf"), 14,
                              7, 7},
                      BadCase{"Ba_wrong_line_end", ba_wrong_line_end(), 10, 68, 0},
                      BadCase{"unknown_identifier_until_quiet", unknown_identifier(), 6, 27, 0},
                      BadCase{"frame_cut_short", ba_cut_short(), 4, 30, 0},
                      BadCase{"noise_only", bytes_of("xyz\r\n\x01"), 2, 0, 0},
                      BadCase{"lone_at_sign", bytes_of("@"), 1, 1, 0}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(Receiver, QuietLineEndsTheStepAfterOneGap) {
  ReceiverHarness h;
  // Nothing waiting: the step returns at once without pausing.
  ReceiveResult r = h.step();
  EXPECT_FALSE(r.frame_ok);
  EXPECT_EQ(r.received_count, 0);
  EXPECT_EQ(h.waits, 0);

  // Three chunks, the frame incomplete: one gap per chunk, then the final quiet gap;
  // the identifier has given the length, so each gap is the frame's.
  h.send_in_chunks(ba_cut_short(), 10);
  r = h.step();
  EXPECT_EQ(r.received_count, 30);
  EXPECT_EQ(h.waits, 3);
  EXPECT_EQ(h.clock.waited_ms, 3 * frame_gap_ms(kReceiverBaud));

  // Noise ends at the line's own quiet gap.
  h.waits = 0;
  h.clock.waited_ms = 0;
  h.send_in_chunks(bytes_of("\x01\x02@@Zz\x05"), 3);
  r = h.step();
  EXPECT_FALSE(r.frame_ok);
  EXPECT_EQ(h.waits, 3);
  EXPECT_EQ(h.clock.waited_ms, 9);

  // Gathered bytes are not carried over: the rest of the frame alone is noise.
  h.waits = 0;
  h.port.feed(Bytes(kBa.begin() + 30, kBa.end()));
  r = h.step();
  EXPECT_FALSE(r.frame_ok);
}

TEST(Receiver, OneFramePerStepAndTheRestStaysInThePort) {
  ReceiverHarness h;
  const Bytes cf = frame("Cf");
  h.port.feed(kBa + cf + bytes_of("@@"));
  ReceiveResult r = h.step();
  EXPECT_TRUE(r.frame_ok);
  EXPECT_EQ(r.message_index, msg::Ba);
  // The trailing "@@" could open another frame, yet it stays behind too: a step takes no byte past
  // the frame it returns.
  EXPECT_EQ(h.left_in_port(), cf + bytes_of("@@"));
  EXPECT_EQ(h.waits, 0);  // a complete frame returns without a pause

  r = h.step();
  EXPECT_TRUE(r.frame_ok);
  EXPECT_EQ(r.message_index, msg::Cf);
  EXPECT_EQ(h.received(7), cf);
}

TEST(Receiver, IdentifierOutsideTheEditionsTableIsUnknown) {
  ReceiverHarness h;
  // Without its row, a well-formed Bz frame is gathered like any unknown identifier, until the
  // line is quiet, so the count is still its full 273 bytes.
  h.table = MessageTable().without({"Bz"});
  h.port.feed(table_frame("Bz"));
  const ReceiveResult r = h.step();
  EXPECT_FALSE(r.frame_ok);
  EXPECT_EQ(r.received_count, 273);
}

TEST(Receiver, GatheringStopsAtTheEndOfTheBuffer) {
  struct Case {
    std::string name;
    Bytes stream;
  };
  // Neither stream has a table length to end it, so the buffer limit must. The first is 2504 bytes
  // long; the second is 4 bytes of start and identifier plus filler up to exactly the limit.
  const Case cases[] = {
      {"unknown_identifier_and_long_noise", bytes_of("@@Zz") + Bytes(2500, 0x41)},
      {"exactly_full", bytes_of("@@Zz") + Bytes(kReceiveBufferSize - 4, 0x00)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverHarness h;
    h.send_in_chunks(c.stream, 333);
    const ReceiveResult r = h.step();
    EXPECT_FALSE(r.frame_ok);
    EXPECT_EQ(r.received_count, kReceiveBufferSize);
    // The capture stops at the same byte as the buffer, which shows that the excess was not taken
    // and thrown away.
    EXPECT_EQ(h.capture.bytes, Bytes(c.stream.begin(), c.stream.begin() + kReceiveBufferSize));
    EXPECT_EQ(h.link.frames_bad, 1u);
  }
}

// A frame of an unknown identifier (a newer firmware's message) is bad data up to the
// next frame start in the same burst; the frames behind it are taken, each byte is
// captured once, and the step never waits for the line to go quiet.
TEST(Receiver, FramesBehindAnUnknownIdentifierAreTaken) {
  struct Case {
    std::string name;
    Bytes unknown;  // what comes first, as bad data
    size_t chunk;
  };
  Bytes at_signs_inside = Bytes(20, 0x55);
  at_signs_inside[3] = '@';
  at_signs_inside[4] = '@';
  at_signs_inside[5] = 'Q';  // "@@Qq": no frame of the table starts there
  at_signs_inside[6] = 'q';
  const Case cases[] = {
      {"whole_burst", unknown_identifier(), 1000},
      {"byte_by_byte", unknown_identifier(), 1},
      {"in_chunks_of_5", unknown_identifier(), 5},
      {"at_signs_of_no_frame_inside", frame("Zz", at_signs_inside), 1000},
      {"two_unknown_frames", frame("Zz", Bytes(3, 1)) + frame("Yq", Bytes(5, 2)), 1000},
      {"start_ends_in_an_at_sign", bytes_of("@@Z@"), 1000},
  };
  const Bytes cf = frame("Cf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverHarness h;
    h.send_in_chunks(c.unknown + kBa + cf, c.chunk);
    // A step that begins before the next piece has come takes nothing; the piece
    // comes while the main loop sleeps.
    auto next = [&h] {
      ReceiveResult r = h.step();
      while (r.received_count == 0 && !h.later_chunks.empty()) {
        h.port.feed(h.later_chunks.front());
        h.later_chunks.pop_front();
        r = h.step();
      }
      return r;
    };
    ReceiveResult r = next();
    EXPECT_FALSE(r.frame_ok);
    EXPECT_EQ(r.received_count, c.unknown.size());
    EXPECT_EQ(h.received(c.unknown.size()), c.unknown);
    r = next();
    EXPECT_TRUE(r.frame_ok);
    EXPECT_EQ(r.message_index, msg::Ba);
    EXPECT_EQ(h.received(kBa.size()), kBa);
    r = next();
    EXPECT_TRUE(r.frame_ok);
    EXPECT_EQ(r.message_index, msg::Cf);
    EXPECT_EQ(h.link.frames_bad, 1u);
    EXPECT_EQ(h.link.frames_ok, 2u);
    EXPECT_EQ(h.capture.bytes, c.unknown + kBa + cf);
    EXPECT_FALSE(h.link.start_carried);
  }
}

// A USB serial adapter delivers a frame in two pieces, the second after its latency
// timer (16 ms): a frame of known length waits for it at every line speed; noise and
// an unknown identifier do not.
TEST(Receiver, FrameOfKnownLengthWaitsForAnAdaptersSecondPiece) {
  struct Case {
    std::string name;
    int baud;
    Bytes stream;
    bool ok;
  };
  const Case cases[] = {
      {"Ba_at_9600", 9600, kBa, true},
      {"Ba_at_19200", 19200, kBa, true},
      {"Ba_at_300", 300, kBa, true},
      {"unknown_identifier", 9600, unknown_identifier(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverHarness h;
    h.port.set_line(c.baud);
    const size_t half = c.stream.size() / 2;
    h.port.feed(Bytes(c.stream.begin(), c.stream.begin() + static_cast<std::ptrdiff_t>(half)));
    // The adapter holds the rest for its latency timer plus the two characters' time.
    const int64_t held_ms = 16 + (20 * 1000 + c.baud - 1) / c.baud;
    Bytes rest(c.stream.begin() + static_cast<std::ptrdiff_t>(half), c.stream.end());
    int64_t waited = 0;
    h.clock.on_wait = [&](int timeout_ms) {
      waited += timeout_ms;
      if (!rest.empty() && waited >= held_ms) {
        h.port.feed(rest);
        rest.clear();
      }
    };
    const ReceiveResult r = h.step();
    EXPECT_EQ(r.frame_ok, c.ok);
    EXPECT_EQ(r.received_count, c.ok ? c.stream.size() : half);
  }
}

TEST(Receiver, FrameGapCoversAdapterLatencyAtTheLinesSpeed) {
  struct Case {
    int baud;
    int gap_ms;
  };
  // 3 ms quiet gap, 16 ms latency timer, two characters of ten bits rounded up.
  const Case cases[] = {
      {19200, 3 + 16 + 2}, {9600, 3 + 16 + 3}, {1200, 3 + 16 + 17}, {300, 3 + 16 + 67}};
  for (const Case& c : cases) EXPECT_EQ(frame_gap_ms(c.baud), c.gap_ms) << c.baud;
}

TEST(Receiver, CaptureGetsEveryByteTakenNoiseIncluded) {
  ReceiverHarness h;
  const Bytes stream = bytes_of("\x10noise@x") + frame("Cf") + bytes_of("tail");
  // The 19 bytes arrive as 6, 6, 6 and 1. The frame ends at byte 15, inside the third chunk, so
  // "tai" is left in the port and "l" is not yet delivered when the first step returns.
  h.send_in_chunks(stream, 6);
  EXPECT_TRUE(h.step().frame_ok);
  const Bytes through_frame(stream.begin(), stream.end() - 4);
  // Bytes still waiting behind the frame are not taken, so not captured yet.
  EXPECT_EQ(h.capture.bytes, through_frame);
  EXPECT_FALSE(h.step().frame_ok);
  EXPECT_EQ(h.capture.bytes, stream);

  // Without a capture sink the receiver works the same.
  h.io.capture = nullptr;
  h.port.feed(frame("Cf"));
  EXPECT_TRUE(h.step().frame_ok);
  EXPECT_EQ(h.capture.bytes, stream);
}

TEST(Receiver, ScanFlagWaitsTwoSecondsUntilAValidFrame) {
  ReceiverHarness h;
  h.link.receiver_needs_scan = true;
  int64_t before = h.clock.seconds;
  ReceiveResult r = h.step();
  // Two seconds pass even with nothing on the line, and a step that receives nothing leaves the
  // flag set.
  EXPECT_EQ(h.clock.seconds - before, 2);
  EXPECT_EQ(r.received_count, 0);
  EXPECT_TRUE(h.link.receiver_needs_scan);

  h.port.feed(cf_wrong_checksum());
  h.step();
  EXPECT_TRUE(h.link.receiver_needs_scan);  // bad data does not count

  h.port.feed(frame("Cf"));
  before = h.clock.seconds;
  r = h.step();
  EXPECT_TRUE(r.frame_ok);
  EXPECT_FALSE(h.link.receiver_needs_scan);
  EXPECT_EQ(h.clock.seconds - before, 2);  // this step still waited first

  before = h.clock.seconds;
  h.step();
  EXPECT_EQ(h.clock.seconds, before);
}

TEST(Loopback, FrameIsAcceptedOnlyAtItsTableLength) {
  struct Case {
    std::string name;
    Bytes built;
    bool ok;
    int16_t index;
  };
  // The Bb request is well formed, but the table gives Bb another length, so it is refused while
  // its index is still reported. A bad checksum keeps the index too; the identifier missing from
  // the table gives kNoMessage.
  const Case cases[] = {
      {"received_Ba_frame", kBa, true, msg::Ba},
      {"received_Cf_frame", frame("Cf"), true, msg::Cf},
      {"Bb_request_of_8_bytes", frame("Bb", {0x01}), false, msg::Bb},
      {"unknown_identifier", frame("Ts"), false, kNoMessage},
      {"bad_checksum", with_byte(frame("Cf"), 4, 0), false, msg::Cf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverHarness h;
    h.port.feed(frame("Cf"));  // bytes from the line are not taken in loopback mode
    h.loop_back(c.built);
    const ReceiveResult r = h.step();
    EXPECT_EQ(r.frame_ok, c.ok);
    EXPECT_EQ(r.received_count, c.built.size());
    EXPECT_EQ(r.message_index, c.index);
    EXPECT_EQ(h.received(c.built.size()), c.built);
    // The step uses up the pending frame; a length left set would offer the same frame to the next
    // step again.
    EXPECT_EQ(h.link.loopback_length, 0);
    EXPECT_EQ(h.left_in_port(), frame("Cf"));
    EXPECT_TRUE(h.capture.bytes.empty());
    EXPECT_EQ(h.waits, 0);
  }
}

TEST(Loopback, StepWithoutAPendingFrameEndsAtOnce) {
  ReceiverHarness h;
  h.link.loopback_mode = true;
  h.port.feed(kBa);
  const ReceiveResult r = h.step();
  EXPECT_FALSE(r.frame_ok);
  EXPECT_EQ(r.received_count, 0);
  EXPECT_EQ(h.left_in_port(), kBa);
  EXPECT_EQ(h.waits, 0);
}

TEST(Loopback, FrameNotStartingWithTwoAtSignsIsBadDataNotAHang) {
  ReceiverHarness h;
  // The checksum 0x22 (0x42 ^ 0x61 ^ 0x01) and the line end are right; only the second byte is
  // wrong. No more bytes can come from the line in this mode, so the step must end by itself and
  // clear the pending length.
  h.loop_back(bytes_of("@xBa\x01\x22\r\n"));
  const ReceiveResult r = h.step();
  EXPECT_FALSE(r.frame_ok);
  EXPECT_GT(r.received_count, 0);
  EXPECT_EQ(h.link.loopback_length, 0);
  EXPECT_EQ(h.step().received_count, 0);
}

// A playback file in a temporary file that is removed when closed.
struct PlaybackFile {
  std::FILE* file = std::tmpfile();
  explicit PlaybackFile(const Bytes& content) {
    std::fwrite(content.data(), 1, content.size(), file);
    // Going back to the start lets the receiver read from the first byte, and C requires a
    // repositioning between writing and reading the same stream.
    std::rewind(file);
  }
  ~PlaybackFile() { std::fclose(file); }
};

TEST(Playback, FramesComeFromTheFileUntilItsEnd) {
  ReceiverHarness h;
  const Bytes cf = frame("Cf");
  const Bytes partial(kBa.begin(), kBa.begin() + 20);
  const Bytes content = bytes_of("junk") + kBa + cf + partial;
  PlaybackFile playback(content);
  h.io.playback = playback.file;
  h.link.byte_playback = true;
  // The content is 4 + 68 + 7 + 20 = 99 bytes.
  h.link.playback_remaining = static_cast<int32_t>(content.size());
  h.port.feed(bytes_of("zz"));  // the line stays untouched while the file plays

  ReceiveResult r = h.step();
  EXPECT_TRUE(r.frame_ok);
  EXPECT_EQ(r.message_index, msg::Ba);
  EXPECT_EQ(h.waits, 0);  // playback reads without pauses
  r = h.step();
  EXPECT_TRUE(r.frame_ok);
  EXPECT_EQ(r.message_index, msg::Cf);
  EXPECT_EQ(h.left_in_port(), bytes_of("zz"));

  // The file runs out in the middle of a frame: playback ends, then the line is read
  // within the same step, and the partial frame is bad data once the line is quiet.
  r = h.step();
  EXPECT_FALSE(r.frame_ok);
  EXPECT_TRUE(r.playback_ended);
  EXPECT_FALSE(h.link.byte_playback);
  // The 20 bytes of the cut Ba frame plus "zz" from the line: gathered bytes survive the change of
  // source within one step.
  EXPECT_EQ(r.received_count, 22);
  EXPECT_TRUE(h.port.incoming.empty());
  EXPECT_EQ(h.capture.bytes, content + bytes_of("zz"));

  h.port.feed(cf);
  r = h.step();
  EXPECT_TRUE(r.frame_ok);
  EXPECT_FALSE(r.playback_ended);
}

TEST(Playback, FramesBehindAnUnknownIdentifierAreTaken) {
  ReceiverHarness h;
  const Bytes content = unknown_identifier() + kBa + frame("Cf");
  PlaybackFile playback(content);
  h.io.playback = playback.file;
  h.link.byte_playback = true;
  h.link.playback_remaining = static_cast<int32_t>(content.size());
  EXPECT_EQ(h.step().received_count, unknown_identifier().size());
  EXPECT_EQ(h.step().message_index, msg::Ba);
  EXPECT_EQ(h.step().message_index, msg::Cf);
  EXPECT_EQ(h.link.frames_ok, 2u);
  EXPECT_EQ(h.waits, 0);
}

TEST(Playback, EndIsReportedOnceWhenTheFileEndsOnAFrame) {
  struct Case {
    std::string name;
    int32_t remaining;  // bytes of the file still to play
  };
  // A count shorter than the file stops at the count; a longer one stops at the file.
  const Case cases[] = {{"count_is_file_length", 7}, {"count_past_file_end", 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiverHarness h;
    // With a count of 7 the file holds a second Cf frame that must not be read. With 50 it holds
    // only one, so the file ends 43 bytes before the count does.
    PlaybackFile playback(frame("Cf") + (c.remaining == 7 ? frame("Cf") : Bytes{}));
    h.io.playback = playback.file;
    h.link.byte_playback = true;
    h.link.playback_remaining = c.remaining;
    EXPECT_TRUE(h.step().frame_ok);
    const ReceiveResult r = h.step();
    EXPECT_TRUE(r.playback_ended);
    EXPECT_FALSE(r.frame_ok);
    EXPECT_EQ(r.received_count, 0);
    EXPECT_EQ(h.capture.bytes, frame("Cf"));
    EXPECT_FALSE(h.step().playback_ended);
  }
}

}  // namespace
}  // namespace rx::testing
