// Playing a capture into the logs, or into JSON Lines, allocates nothing per frame: the
// count of allocations is the same for a capture of 200 seconds as for one of 2,000.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "export/message_json.h"
#include "session/capture_player.h"
#include "support/capture_fixture.h"
#include "support/temp_dir.h"

namespace {
// Counts every operator new of this test program while counting is on.
bool counting = false;
long allocations = 0;
}  // namespace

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

}  // namespace
}  // namespace rx
