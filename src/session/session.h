#pragma once
// The receiver session: one receiver on one port, without a terminal or a screen. It owns
// what the receiver answered (the model), what the operator asked for (the settings), the
// link's buffers and the record files; it brings the receiver up (the start-up with its
// baud-rate scan), takes each frame through its steps and sends the command frames. The
// console adds the terminal, the screen and the pages on top of one session; nothing is
// global, so a test can run two sessions side by side.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "link/frame_receiver.h"
#include "model/command_settings.h"
#include "model/model.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "record/recorder.h"
#include "session/frame_steps.h"
#include "session/receiver_edition.h"

namespace rx {

class MessagePublisher;
class Serving;
class CorrectionForwarder;

// What the program that runs a session is told while the receiver starts, and how it
// waits meanwhile: the console shows the progress on its screen and ends on a quit signal.
class StartupView {
 public:
  // "Initializing Receiver: Percent Complete ==>   0%".
  virtual void startup_begins() = 0;
  // " 14%", ..., "100%".
  virtual void startup_progress(const char* percent) = 0;
  // Waits n seconds; false when the program is to end instead.
  virtual bool wait_seconds(int n) = 0;
  // Between two looks at a network port that is making its connection; false when the
  // program is to end instead.
  virtual bool connection_wait(int fd, int timeout_ms) = 0;
  // A byte could not be sent in time (the line's hardware handshake holds it).
  virtual void send_timed_out() = 0;

 protected:
  ~StartupView() = default;
};

// One step of the receiver start-up (its tables are in session.cpp).
struct StartupStep {
  enum class Kind : uint8_t {
    open,      // the port, its line at the rate `value`
    wait,      // `value` seconds
    progress,  // `text`, the percentage shown
    flush,
    close,
    switch_sentence,
    binary_probe,
    text_probe,
    time,
    date,
    datum,
    scs,
  };
  Kind kind;
  int value;
  const char* text;
};

class Session {
 public:
  // `directory`: where the record files go.
  Session(const ReceiverEdition& edition, SerialPort& port, Clock& clock,
          MessagePublisher* publisher, std::filesystem::path directory);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const ReceiverEdition& edition() const { return edition_; }
  SerialPort& port() { return port_; }
  Clock& clock() { return clock_; }
  MessagePublisher* publisher() { return publisher_; }
  // NMEA and time for the machine, when asked for (session/serving.h).
  void set_serving(Serving* serving) { serving_ = serving; }
  Serving* serving() { return serving_; }
  // Differential corrections from an NTRIP caster, when asked for
  // (session/correction_forwarder.h).
  void set_corrections(CorrectionForwarder* corrections) { corrections_ = corrections; }
  CorrectionForwarder* corrections() { return corrections_; }
  // Takes what the caster sent and sends the receiver the newest corrections when due;
  // returns the frames sent, whose bytes stay in link().transmit_buffer for the last one.
  int step_corrections(uint8_t channel_count);
  Model& model() { return model_; }
  CommandSettings& settings() { return settings_; }
  LinkState& link() { return link_; }
  Recorder& recorder() { return recorder_; }

  // Opens COM `com` (0 = COM1) and brings the receiver into its binary protocol at 9600
  // baud: the plain start-up the first time, the scan of the other rates when the
  // receiver has not answered since (link().receiver_needs_scan); then sends the PC's
  // time and date and the two queries. Ends at once when the port is not open (the
  // reason is kept for take_port_failure) or when the view says the program ends.
  void start_receiver(int com, StartupView& view);
  // What went wrong with the port during the last start-up, once; "" when nothing did.
  std::string take_port_failure();
  // The start-up has sent its last request on an open port.
  bool receiver_set_up() const { return set_up_; }

  // The start-up of a receiver whose port was not open at start (or went before the
  // start-up was done), run when the port opens without waiting: each call takes the
  // steps that are due, and returns at once.
  enum class LaterStartupEvent {
    none,
    plain_done,    // the requests are sent: a frame is awaited before the scan
    ended,         // the receiver answered
    ended_silent,  // the scan is over and nothing answered
    failed,        // the port went again (take_port_failure says why); tried when it opens
  };
  LaterStartupEvent advance_later_startup(int com, StartupView& view);
  bool later_startup_active() const { return later_.active; }

  // Sends the frame of `length` bytes in link().transmit_buffer; false when the port is
  // not open (its notice says why). `on_timeout` runs for each byte not sent in time.
  // `what` names the frame for a notice that it did not arrive (the typed command).
  bool send_frame(uint16_t length, const std::function<void()>& on_timeout,
                  std::string_view what = {});

  // The steps of one valid frame (see frame_steps.h), with the operator's reference
  // point as it stands and the channel count the receiver was started with;
  // `first_byte_ns` is when a frame of the line began to arrive (0 for others).
  void take_frame(int16_t index, std::span<const uint8_t> frame, uint8_t channel_count,
                  FramePage* page = nullptr, int64_t first_byte_ns = 0);

 private:
  // True (with the reason kept for take_port_failure) when the port is not open.
  bool port_failed_in_startup();
  enum class StepResult { done, wait, connecting, failed };
  StepResult run_startup_step(int com, const StartupStep& step, StartupView& view);
  // Where the start-up run later stands between two calls.
  struct LaterStartup {
    bool active = false;
    std::span<const StartupStep> steps;
    size_t next = 0;
    bool waiting = false;
    bool listening = false;
    bool scanned = false;
    Clock::SecondsWait wait;
    uint64_t frames_before = 0;
  };
  // Waits while a network port is making its connection; false when the program ends.
  bool wait_for_connection(StartupView& view);

  const ReceiverEdition& edition_;
  SerialPort& port_;
  Clock& clock_;
  MessagePublisher* publisher_;
  Serving* serving_ = nullptr;
  CorrectionForwarder* corrections_ = nullptr;
  Model model_;
  CommandSettings settings_;
  LinkState link_;
  Recorder recorder_;
  std::string port_failure_;
  bool set_up_ = false;
  LaterStartup later_;
  uint64_t frames_taken_ = 0;
};

}  // namespace rx
