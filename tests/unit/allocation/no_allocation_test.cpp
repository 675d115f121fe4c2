// Playing a capture into a position log allocates nothing per frame: the count of
// allocations is the same for a capture of 200 seconds as for one of 2,000.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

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

long allocations_while_playing(int seconds, const std::filesystem::path& dir) {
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
  allocations = 0;
  counting = true;
  const int error = player.play(file, CaptureFormat::bin, nullptr, {});
  counting = false;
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

}  // namespace
}  // namespace rx
