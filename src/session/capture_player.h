#pragma once
// Plays a capture without a terminal: the frame receiver takes a raw capture byte by
// byte as the console's playback does, or the hex lines of an "all" log as the console
// runs them, and every valid frame takes the steps of session/frame_steps.h (the
// all-frames line, the decoder, the data-log rows) without a page.
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

#include "commands/command_words.h"
#include "decode/decode.h"
#include "link/frame_receiver.h"
#include "model/model.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "record/recorder.h"
#include "session/receiver_edition.h"

namespace rx {

enum class CaptureFormat { bin, all };

// Told of every valid frame once the model and the logs have taken it.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  virtual void on_frame(int16_t index, std::span<const uint8_t> frame, const Model& model) = 0;
};

struct PlayCounts {
  std::array<uint64_t, kMessageCount> frames{};  // valid frames by message index
  uint64_t valid = 0;
  uint64_t bad_data = 0;  // frames that failed their checks, and lines that are no frame
  uint64_t bytes = 0;     // bytes of the capture taken
};

class CapturePlayer {
 public:
  // `recorder` holds the record files already open; `channel_count` is the answer the
  // console's channel prompt would have had (6 or 8); `reference` the operator's
  // reference point (the console's GPS_DFLT.DTA), from which Ba's offsets are measured.
  CapturePlayer(const ReceiverEdition& edition, Recorder& recorder, uint8_t channel_count,
                const ReferencePoint& reference = {});

  // Plays the whole file. `observer` may be null; `progress` (may be empty) is called
  // now and then with the bytes taken so far. Returns 0, or the errno of a read error.
  int play(std::FILE* file, CaptureFormat format, FrameObserver* observer,
           const std::function<void(uint64_t bytes)>& progress);

  const Model& model() const { return model_; }
  const PlayCounts& counts() const { return counts_; }

 private:
  // Neither port nor clock has anything to give: the capture is the only source.
  class NoPort : public SerialPort {
   public:
    void open(int) override {}
    void close() override {}
    void set_line(int) override {}
    void flush_input() override {}
    size_t bytes_waiting() override { return 0; }
    int read_byte() override { return -1; }
    SendResult send_byte(uint8_t) override { return SendResult::port_closed; }
    int poll_fd() const override { return -1; }
    std::string take_notice() override { return {}; }
  };
  class NoWaitClock : public Clock {
   public:
    LocalTime local_time() override { return {}; }
    int64_t calendar_seconds() override { return 0; }
    int64_t monotonic_microseconds() override { return 0; }
    bool wait_readable(std::initializer_list<int>, int) override { return false; }
  };

  int play_bytes(std::FILE* file, FrameObserver* observer,
                 const std::function<void(uint64_t)>& progress);
  int play_lines(std::FILE* file, FrameObserver* observer,
                 const std::function<void(uint64_t)>& progress);
  void take(const ReceiveResult& result, FrameObserver* observer);

  const ReceiverEdition& edition_;
  Recorder& recorder_;
  uint8_t channel_count_;
  DecodeOptions decode_options_;
  Model model_;
  LinkState link_;
  NoPort port_;
  NoWaitClock clock_;
  PlayCounts counts_;
  std::string line_;
  CommandWords words_;
};

}  // namespace rx
