// Playing a capture into the logs, into JSON Lines or into a GPX track allocates nothing
// per frame: the count of allocations is the same for a capture of 200 seconds as for
// one of 2,000. The SVG report's stores grow by doubling, a few times for a capture, and
// so do the publishing client's batches, whose largest size depends on how fast the
// broker reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "console/console.h"
#include "export/gpx_writer.h"
#include "export/message_json.h"
#include "export/svg_report.h"
#include "session/capture_player.h"
#include "session/publisher.h"
#include "support/capture_fixture.h"
#include "support/fakes.h"
#include "support/mqtt_broker.h"
#include "support/temp_dir.h"

namespace {
// Counts every operator new of this test program while counting is on.
bool counting = false;
long allocations = 0;
}  // namespace

// The replacement operators pair malloc with free; gcc, seeing both inlined, takes the
// free for one of a pointer from operator new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace rx {
namespace {

// Each frame's JSON object, written to a file as rxlog writes its lines.
class JsonLines : public FrameObserver {
 public:
  explicit JsonLines(std::FILE* out) : out_(out) {}
  void on_frame(int16_t index, std::span<const uint8_t> frame, const Model& model) override {
    const std::string_view line = write_message_json(writer_, index, frame, model);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
  }

 private:
  std::FILE* out_;
  JsonWriter writer_;
};

// Each frame's GPX point and the SVG report, as rxlog gives them.
class Documents : public FrameObserver {
 public:
  GpxWriter* gpx = nullptr;
  SvgReport* svg = nullptr;
  void on_frame(int16_t index, std::span<const uint8_t>, const Model& model) override {
    if (gpx != nullptr && gpx_point(index, model, point_)) gpx->add(point_);
    if (svg != nullptr) svg->add(index, model);
  }

 private:
  GpxPoint point_;
};

enum class Into { every_log, gpx, svg };

// Every message of every log into every recordable word's file, or into a document.
long allocations_into(Into into, int seconds, const std::filesystem::path& dir) {
  const std::vector<uint8_t> capture = rx::testing::every_log_capture(seconds);
  std::FILE* file = std::tmpfile();
  std::fwrite(capture.data(), 1, capture.size(), file);
  std::rewind(file);
  const ReceiverEdition& edition = full_receiver_edition();
  Recorder recorder(edition.record_words, edition.logs, dir);
  if (into == Into::every_log) {
    for (int16_t code = 0; code < kRecordWordCount; ++code) {
      if (!edition.record_words.present(code) || !edition.record_words.at(code).recordable ||
          code == rec::bin || code == rec::evt) {
        continue;
      }
      const std::string name = std::string("capture.") + edition.record_words.at(code).word;
      EXPECT_EQ(recorder.open_named(code, dir / name, true), 0) << name;
    }
  }
  GpxWriter gpx;
  SvgReport svg;
  Documents documents;
  if (into == Into::gpx) {
    EXPECT_EQ(gpx.open(dir / "capture.gpx", true, "capture"), 0);
    documents.gpx = &gpx;
  }
  if (into == Into::svg) documents.svg = &svg;
  CapturePlayer player(edition, recorder, 8);
  allocations = 0;
  counting = true;
  const int error = player.play(file, CaptureFormat::bin, &documents, {});
  counting = false;
  EXPECT_EQ(error, 0);
  EXPECT_GT(player.counts().valid, 10u * static_cast<unsigned>(seconds));
  std::fclose(file);
  EXPECT_EQ(gpx.close(), 0);
  return allocations;
}

long allocations_while_playing(int seconds, const std::filesystem::path& dir, bool json = false) {
  const std::vector<uint8_t> capture = rx::testing::day_capture(seconds);
  std::FILE* file = std::tmpfile();
  std::fwrite(capture.data(), 1, capture.size(), file);
  std::rewind(file);
  const ReceiverEdition& edition = full_receiver_edition();
  Recorder recorder(edition.record_words, edition.logs, dir);
  EXPECT_EQ(recorder.open_named(rec::pos, dir / "capture.pos", true), 0);
  EXPECT_EQ(recorder.open_named(rec::rng, dir / "capture.rng", true), 0);
  EXPECT_EQ(recorder.open_named(rec::all, dir / "capture.all", true), 0);
  CapturePlayer player(edition, recorder, 6);
  std::FILE* lines = std::tmpfile();
  JsonLines observer(lines);
  allocations = 0;
  counting = true;
  const int error = player.play(file, CaptureFormat::bin, json ? &observer : nullptr, {});
  counting = false;
  std::fclose(lines);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(player.counts().valid, 4u * static_cast<unsigned>(seconds));
  std::fclose(file);
  return allocations;
}

TEST(Allocation, NonePerFrameWhilePlayingIntoLogs) {
  rx::testing::TempDir dir;
  const long short_capture = allocations_while_playing(200, dir.path());
  const long long_capture = allocations_while_playing(2000, dir.path());
  EXPECT_EQ(short_capture, long_capture);
}

TEST(Allocation, NonePerFrameWhileWritingJsonLines) {
  rx::testing::TempDir dir;
  const long short_capture = allocations_while_playing(200, dir.path(), true);
  const long long_capture = allocations_while_playing(2000, dir.path(), true);
  EXPECT_EQ(short_capture, long_capture);
}

TEST(Allocation, NonePerFrameIntoEveryLogAndTheGpxTrack) {
  rx::testing::TempDir dir;
  for (Into into : {Into::every_log, Into::gpx}) {
    SCOPED_TRACE(into == Into::gpx ? "gpx" : "every log");
    const long short_capture = allocations_into(into, 200, dir.path());
    const long long_capture = allocations_into(into, 2000, dir.path());
    EXPECT_EQ(short_capture, long_capture);
  }
}

TEST(Allocation, TheSvgReportGrowsItsStoresNotPerFrame) {
  rx::testing::TempDir dir;
  const long short_capture = allocations_into(Into::svg, 200, dir.path());
  const long long_capture = allocations_into(Into::svg, 2000, dir.path());
  // Over 30,000 frames more: a store that doubles needs a few more allocations.
  EXPECT_LT(long_capture - short_capture, 100);
}

// Each frame's message published, as rxlog --publish does: waiting for room first.
class Publishing : public FrameObserver {
 public:
  explicit Publishing(MessagePublisher& publisher) : publisher_(publisher) {}
  void on_frame(int16_t index, std::span<const uint8_t> frame, const Model& model) override {
    if (publisher_.wait_for_room(10'000)) publisher_.publish(index, frame, model);
  }

 private:
  MessagePublisher& publisher_;
};

// A capture published to a real broker on this machine, at most once, from a publisher
// made for the run and connected before the count starts.
long allocations_while_publishing(int seconds, const rx::testing::MqttBroker& broker) {
  const std::vector<uint8_t> capture = rx::testing::day_capture(seconds);
  std::FILE* file = std::tmpfile();
  std::fwrite(capture.data(), 1, capture.size(), file);
  std::rewind(file);
  PublishSetup setup = make_publisher(broker.url("alloc"), "", "", "", false);
  EXPECT_TRUE(setup.publisher) << setup.error;
  if (!setup.publisher) return -1;
  MessagePublisher& publisher = *setup.publisher;
  for (int i = 0; i < 1000 && !publisher.client().status().connected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(publisher.client().status().connected);
  const ReceiverEdition& edition = full_receiver_edition();
  Recorder recorder(edition.record_words, edition.logs, {});
  CapturePlayer player(edition, recorder, 6);
  Publishing observer(publisher);
  allocations = 0;
  counting = true;
  const int error = player.play(file, CaptureFormat::bin, &observer, {});
  EXPECT_TRUE(publisher.client().drain(10'000));
  counting = false;
  EXPECT_EQ(error, 0);
  std::fclose(file);
  const MqttStatus status = publisher.client().status();
  // Each second's four messages and the position again.
  EXPECT_EQ(status.sent, 5u * static_cast<unsigned>(seconds));
  EXPECT_EQ(status.dropped, 0u);
  return allocations;
}

TEST(Allocation, NonePerFramePublishingToABroker) {
  rx::testing::MqttBroker broker;
  ASSERT_TRUE(broker.running());
  const long short_capture = allocations_while_publishing(200, broker);
  const long long_capture = allocations_while_publishing(2000, broker);
  // 9,000 messages more: one allocation each would be thousands.
  EXPECT_LT(long_capture - short_capture, 40) << short_capture << " then " << long_capture;
}

// The fake clock's waits take no time, but the console's renders follow the real time,
// as they do on a terminal.
class RealTimeClock : public rx::testing::FakeClock {
 public:
  int64_t monotonic_microseconds() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// The console playing a capture back with the range page shown and the position log
// open, as an operator's `run` does.
long allocations_while_the_console_plays(int seconds, const std::filesystem::path& dir) {
  const std::vector<uint8_t> capture = rx::testing::day_capture(seconds);
  {
    std::FILE* out = std::fopen((dir / "day.bin").c_str(), "wb");
    std::fwrite(capture.data(), 1, capture.size(), out);
    std::fclose(out);
  }
  std::filesystem::remove(dir / "94111001.pos");
  rx::testing::ScriptedSerialPort port;
  rx::testing::FakeTerminal terminal;
  RealTimeClock clock;
  rx::testing::FakeShell shell;
  Console console(full_edition(), Platform{port, terminal, clock, shell, true}, dir);
  terminal.type("\r\r");
  EXPECT_TRUE(console.start());
  // A first answer, so that no baud-rate scan follows.
  port.feed(std::vector<uint8_t>{0x40, 0x40, 0x41, 0x67, 0x0A, 0x2C, 0x0D, 0x0A});
  console.iterate();
  terminal.press_function_key(0x40);  // F6: the range page
  terminal.type("record pos\r");
  for (int i = 0; i < 100 && !terminal.keys.empty(); ++i) console.iterate();
  const uint64_t before = console.link().frames_ok;
  allocations = 0;
  counting = true;
  terminal.type("run day.bin\r");
  for (int i = 0; i < 100 && !console.link().byte_playback; ++i) console.iterate();
  while (!terminal.keys.empty() || console.link().byte_playback) console.iterate();
  counting = false;
  EXPECT_EQ(console.link().frames_ok - before, 4u * static_cast<unsigned>(seconds));
  terminal.type("record pos c\r");
  for (int i = 0; i < 100 && !terminal.keys.empty(); ++i) console.iterate();
  return allocations;
}

TEST(Allocation, NonePerFrameWhileTheConsolePlaysACaptureBack) {
  rx::testing::TempDir dir;
  const long short_capture = allocations_while_the_console_plays(200, dir.path());
  const long long_capture = allocations_while_the_console_plays(2000, dir.path());
  EXPECT_EQ(short_capture, long_capture);
}

}  // namespace
}  // namespace rx
