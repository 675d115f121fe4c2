#include "session/capture_player.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "decode/decode.h"
#include "link/transmitter.h"
#include "session/command_file.h"
#include "session/frame_steps.h"

namespace rx {

namespace {

// Progress is reported after this many receive steps.
constexpr uint64_t kProgressSteps = 8192;
// The playback budget is topped up below this many bytes: a capture may be longer than
// one budget (or of unknown length, on standard input); the end of the file ends it.
constexpr int32_t kBudgetLow = INT32_MAX / 2;

}  // namespace

CapturePlayer::CapturePlayer(const ReceiverEdition& edition, Recorder& recorder,
                             uint8_t channel_count, const ReferencePoint& reference)
    : edition_(edition),
      recorder_(recorder),
      channel_count_(channel_count),
      decode_options_(edition.decode) {
  decode_options_.reference = reference;
}

int CapturePlayer::play(std::FILE* file, CaptureFormat format, FrameObserver* observer,
                        const std::function<void(uint64_t)>& progress) {
  return format == CaptureFormat::bin ? play_bytes(file, observer, progress)
                                      : play_lines(file, observer, progress);
}

// The steps of a valid frame, as in the console but for the page.
void CapturePlayer::take(const ReceiveResult& result, FrameObserver* observer) {
  const int16_t index = result.message_index;
  const auto frame = std::span<const uint8_t>(link_.receive_buffer.data(), result.received_count);
  take_frame(FrameSteps{recorder_, model_, decode_options_, nullptr, channel_count_}, index, frame);
  ++counts_.frames[static_cast<size_t>(index)];
  ++counts_.valid;
  if (observer) observer->on_frame(index, frame, model_);
}

int CapturePlayer::play_bytes(std::FILE* file, FrameObserver* observer,
                              const std::function<void(uint64_t)>& progress) {
  ReceiveIo io{port_, clock_, file, nullptr};
  link_.byte_playback = true;
  link_.playback_remaining = INT32_MAX;
  int64_t granted = INT32_MAX;
  uint64_t steps = 0;
  for (;;) {
    if (link_.playback_remaining < kBudgetLow) {
      granted += INT32_MAX - link_.playback_remaining;
      link_.playback_remaining = INT32_MAX;
    }
    const ReceiveResult result = receive_frame(link_, edition_.messages, io);
    if (result.frame_ok) {
      take(result, observer);
    } else if (result.received_count > 0) {
      ++counts_.bad_data;
    }
    if (result.playback_ended || (!link_.byte_playback && result.received_count == 0)) break;
    if (progress && ++steps % kProgressSteps == 0) {
      progress(static_cast<uint64_t>(granted - link_.playback_remaining));
    }
  }
  // The byte that found the end was counted off the budget but never taken.
  counts_.bytes = static_cast<uint64_t>(granted - link_.playback_remaining - 1);
  link_.byte_playback = false;
  if (std::ferror(file)) return errno != 0 ? errno : EIO;
  return 0;
}

int CapturePlayer::play_lines(std::FILE* file, FrameObserver* observer,
                              const std::function<void(uint64_t)>& progress) {
  ReceiveIo io{port_, clock_, nullptr, nullptr};
  // Frames built from the lines go to the frame receiver, as after `run NAME.all`.
  link_.loopback_mode = true;
  uint64_t steps = 0;
  while (read_command_file_line(file, line_)) {
    counts_.bytes += line_.size();
    if (progress && ++steps % kProgressSteps == 0) progress(counts_.bytes);
    fold_command_line_case(line_, false);
    words_.split(line_);
    const char first = words_.first(0);
    if (first == '\r' || first == '\n' || first == '\0') continue;  // an empty line
    // A line that is no frame, or holds no hex frame, builds nothing: bad data here.
    const uint16_t length =
        first == '@' ? frame_from_hex_text(words_.word(0), link_.transmit_buffer) : 0;
    if (length == 0) {
      ++counts_.bad_data;
      continue;
    }
    link_.loopback_length = length;
    std::memcpy(link_.receive_buffer.data(), link_.transmit_buffer.data(), length);
    const ReceiveResult result = receive_frame(link_, edition_.messages, io);
    if (result.frame_ok) {
      take(result, observer);
    } else if (result.received_count > 0) {
      ++counts_.bad_data;
    }
  }
  if (std::ferror(file)) return errno != 0 ? errno : EIO;
  return 0;
}

}  // namespace rx
