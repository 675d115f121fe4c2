// The session and the receiver start-up: the port at 9600 baud, the receiver in its
// binary protocol (with the baud-rate scan when it has not answered), the PC's time and
// date sent to it.
#include "session/session.h"

#include <cstring>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>

#include "commands/handlers.h"
#include "link/transmitter.h"
#include "platform/baud_rates.h"
#include "session/correction_forwarder.h"

namespace rx {

namespace {

constexpr char kSwitchSentence[] = "$PDVXG,FOR,0\r\n";  // 14 bytes
constexpr uint8_t kBinaryProbe[] = {0x40, 0x40, 0x54, 0x73, 0x27, 0x0D, 0x0A, 0x00};
constexpr char kTextProbe[] = "BIN\r\n";  // 5 bytes

using Step = StartupStep;
using Kind = StartupStep::Kind;

constexpr Step open_at(int baud) {
  return {Kind::open, baud, nullptr};
}
constexpr Step wait(int seconds) {
  return {Kind::wait, seconds, nullptr};
}
constexpr Step progress(const char* percent) {
  return {Kind::progress, 0, percent};
}
constexpr Step flush{Kind::flush, 0, nullptr};
constexpr Step close{Kind::close, 0, nullptr};
constexpr Step switch_sentence{Kind::switch_sentence, 0, nullptr};
constexpr Step binary_probe{Kind::binary_probe, 0, nullptr};
constexpr Step text_probe{Kind::text_probe, 0, nullptr};

// The scan: at each other rate of the line, the probes, and the progress after each wait.
constexpr Step kScanSteps[] = {
    open_at(4800),  wait(2), progress("  7%"), flush, switch_sentence, wait(2), progress(" 14%"),
    binary_probe,   wait(2), progress(" 21%"), close,  //
    open_at(1200),  wait(2), progress(" 28%"), flush, binary_probe,    wait(2), progress(" 35%"),
    text_probe,     wait(2), progress(" 42%"), close,  //
    open_at(300),   wait(2), progress(" 49%"), flush, binary_probe,    wait(2), progress(" 56%"),
    close,  //
    open_at(2400),  wait(2), progress(" 63%"), flush, binary_probe,    wait(2), progress(" 70%"),
    close,  //
    open_at(19200), wait(2), progress(" 77%"), flush, binary_probe,    wait(2), progress(" 84%"),
    close,
};

// Both forms end so: the receiver's rate, its time and date, two settings asked for.
constexpr Step kPlainSteps[] = {
    open_at(kReceiverBaud),    wait(5),
    progress("100%"),          flush,
    {Kind::time, 0, nullptr},  {Kind::date, 0, nullptr},
    {Kind::datum, 0, nullptr}, {Kind::scs, 0, nullptr},
};

// The scan tries every other rate of the driver's table.
constexpr bool scans_every_other_rate() {
  size_t opened = 0;
  for (int baud : kBaudRates) {
    int found = 0;
    for (const Step& step : kScanSteps) {
      found += step.kind == Kind::open && step.value == baud ? 1 : 0;
    }
    if (found != (baud == kReceiverBaud ? 0 : 1)) return false;
  }
  for (const Step& step : kScanSteps) opened += step.kind == Kind::open ? 1 : 0;
  return opened + 1 == kBaudRates.size();
}
static_assert(scans_every_other_rate());

// After the plain form run later, how long a valid frame may take before the scan runs.
constexpr int kAnswerWaitSeconds = 2;

// The longest the start-up waits for a network port's connection to be made or fail.
constexpr int64_t kLongestConnectionWaitUs = 15'000'000;

}  // namespace

Session::Session(const ReceiverEdition& edition, SerialPort& port, Clock& clock,
                 MessagePublisher* publisher, std::filesystem::path directory)
    : edition_(edition),
      port_(port),
      clock_(clock),
      publisher_(publisher),
      recorder_(edition.record_words, edition.logs, std::move(directory)) {}

void Session::take_frame(int16_t index, std::span<const uint8_t> frame, uint8_t channel_count,
                         FramePage* page, int64_t first_byte_ns) {
  ++frames_taken_;
  DecodeOptions decode = edition_.decode;
  decode.reference = settings_.reference;
  rx::take_frame(
      FrameSteps{recorder_, model_, decode, publisher_, channel_count, serving_, first_byte_ns},
      index, frame, page);
}

bool Session::send_frame(uint16_t length, const std::function<void()>& on_timeout,
                         std::string_view what) {
  const bool sent = transmit_frame(
      port_, std::span<const uint8_t>(link_.transmit_buffer.data(), length), on_timeout);
  if (sent) {
    // Named for the operator by what was typed, else by the frame's identifier.
    char identifier[5] = {'@', '@', '?', '?', '\0'};
    if (length >= 4) {
      identifier[2] = static_cast<char>(link_.transmit_buffer[2]);
      identifier[3] = static_cast<char>(link_.transmit_buffer[3]);
    }
    port_.frame_sent(what.empty() ? std::string_view(identifier) : what);
  }
  return sent;
}

std::string Session::take_port_failure() {
  return std::exchange(port_failure_, std::string());
}

bool Session::wait_for_connection(StartupView& view) {
  // The connection's own time-out ends the wait; the bound is for a name whose lookup
  // does not come back.
  const int64_t deadline_us = clock_.monotonic_microseconds() + kLongestConnectionWaitUs;
  while (port_.connecting() && clock_.monotonic_microseconds() < deadline_us) {
    port_.maintain();
    if (!view.connection_wait(port_.poll_fd(), 50)) return false;
  }
  return true;
}

bool Session::port_failed_in_startup() {
  const std::string why = port_.not_open_notice();
  if (why.empty()) return false;
  // The open failure's own notice may hold a hint (the group that gives access).
  const std::string notice = port_.take_notice();
  port_failure_ = notice.empty() ? why : notice;
  // No waits, no scan and no frames on a port that is not open.
  link_.receiver_needs_scan = false;
  return true;
}

Session::StepResult Session::run_startup_step(int com, const StartupStep& step, StartupView& view) {
  SerialPort& port = port_;
  auto sent = [&](uint16_t n, std::string_view what = {}) {
    send_frame(
        n, [&] { view.send_timed_out(); }, what);
    return port_failed_in_startup() ? StepResult::failed : StepResult::done;
  };
  auto sent_text = [&](const void* bytes, size_t n) {
    std::memcpy(link_.transmit_buffer.data(), bytes, n);
    return sent(static_cast<uint16_t>(n));
  };
  FrameWriter writer(link_.transmit_buffer);
  switch (step.kind) {
    case Kind::open:
      port.open(com);
      if (port.connecting()) return StepResult::connecting;
      if (port_failed_in_startup()) return StepResult::failed;
      port.set_line(step.value);
      return port_failed_in_startup() ? StepResult::failed : StepResult::done;
    case Kind::wait:
      return StepResult::wait;
    case Kind::progress:
      view.startup_progress(step.text);
      return StepResult::done;
    case Kind::flush:
      port.flush_input();
      return StepResult::done;
    case Kind::close:
      port.close();
      return StepResult::done;
    case Kind::switch_sentence:
      return sent_text(kSwitchSentence, sizeof kSwitchSentence - 1);
    case Kind::binary_probe:
      return sent_text(kBinaryProbe, sizeof kBinaryProbe);
    case Kind::text_probe:
      return sent_text(kTextProbe, sizeof kTextProbe - 1);
    case Kind::time: {
      // A station owns a shared receiver and has brought it up: no scan of its line, and
      // its clock is left as the station keeps it. The two queries after only read.
      if (port.shared_line()) {
        link_.receiver_needs_scan = false;
        return StepResult::done;
      }
      const LocalTime now = clock_.local_time();
      settings_.command_time.hour = static_cast<uint8_t>(now.hour);
      settings_.command_time.minutes = static_cast<uint8_t>(now.minute);
      settings_.command_time.seconds = now.second;
      return sent(encode_time(settings_, writer, Form::setting), "time (start-up)");
    }
    case Kind::date: {
      if (port.shared_line()) return StepResult::done;
      const LocalTime now = clock_.local_time();
      settings_.command_time.month = static_cast<uint8_t>(now.month);
      settings_.command_time.day = static_cast<uint8_t>(now.day);
      settings_.command_time.year = static_cast<uint16_t>(now.year);
      return sent(encode_date(settings_, writer, Form::setting), "date (start-up)");
    }
    case Kind::datum:
      return sent(encode_datum(settings_, writer, Form::query), "datum (start-up)");
    case Kind::scs: {
      const StepResult result = sent(encode_scs(settings_, writer, Form::query), "scs (start-up)");
      // Set up: a port that is lost and comes back is not set up again.
      if (result == StepResult::done) set_up_ = true;
      return result;
    }
  }
  return StepResult::done;
}

void Session::start_receiver(int com, StartupView& view) {
  port_failure_.clear();
  // A step ends the start-up at once when the port is not open. Other notices (a rate
  // the line cannot take) stay with the port until the console shows them as it waits.
  auto run = [&](std::span<const StartupStep> steps) {
    for (const StartupStep& step : steps) {
      StepResult result = run_startup_step(com, step, view);
      if (result == StepResult::connecting) {
        if (!wait_for_connection(view)) return false;
        result = run_startup_step(com, step, view);
        if (result == StepResult::connecting) {
          port_failed_in_startup();
          return false;
        }
      }
      if (result == StepResult::failed) return false;
      if (result == StepResult::wait && !view.wait_seconds(step.value)) return false;
    }
    return true;
  };
  view.startup_begins();
  if (!link_.receiver_needs_scan) {
    link_.receiver_needs_scan = true;
  } else {
    link_.receiver_needs_scan = false;
    if (!run(kScanSteps)) return;
  }
  run(kPlainSteps);
}

// A port that could not be opened at start (a server down, a server whose own device
// was missing, a device not plugged in yet) gets the start-up when it opens, step by step
// between the keys and the frames: the plain form, and the scan when no frame has come
// soon after, as at start.
Session::LaterStartupEvent Session::advance_later_startup(int com, StartupView& view) {
  LaterStartup& later = later_;
  if (!later.active) {
    if (set_up_ || link_.receiver_needs_scan) return LaterStartupEvent::none;
    if (!port_.not_open_notice().empty() || port_.connecting()) return LaterStartupEvent::none;
    later = LaterStartup{};
    later.active = true;
    later.steps = kPlainSteps;
    port_failure_.clear();
    view.startup_begins();
  }
  if (later.listening) {
    if (frames_taken_ != later.frames_before) {
      later.active = false;  // the receiver answered
      return LaterStartupEvent::ended;
    }
    if (!clock_.seconds_wait_over(later.wait)) return LaterStartupEvent::none;
    later.listening = false;
    later.scanned = true;
    later.steps = kScanSteps;
    later.next = 0;
    view.startup_begins();
  }
  for (;;) {
    while (later.next < later.steps.size()) {
      if (later.waiting) {
        if (!clock_.seconds_wait_over(later.wait)) return LaterStartupEvent::none;
        later.waiting = false;
      }
      const StartupStep& step = later.steps[later.next];
      const StepResult result = run_startup_step(com, step, view);
      if (result == StepResult::connecting) return LaterStartupEvent::none;  // next round
      if (result == StepResult::failed) {
        // The port went again: the start-up waits for it to come back.
        later.active = false;
        return LaterStartupEvent::failed;
      }
      ++later.next;
      if (result == StepResult::wait) {
        later.waiting = true;
        later.wait = clock_.begin_seconds_wait(step.value);
        return LaterStartupEvent::none;
      }
    }
    if (later.steps.data() != kScanSteps) break;
    later.steps = kPlainSteps;
    later.next = 0;
  }
  if (later.scanned || port_.shared_line()) {
    later.active = false;
    return frames_taken_ == later.frames_before ? LaterStartupEvent::ended_silent
                                                : LaterStartupEvent::ended;
  }
  later.listening = true;
  later.frames_before = frames_taken_;
  later.wait = clock_.begin_seconds_wait(kAnswerWaitSeconds);
  return LaterStartupEvent::plain_done;
}

int Session::step_corrections(uint8_t channel_count) {
  if (corrections_ == nullptr) return 0;
  const double now = static_cast<double>(clock_.realtime_nanoseconds()) * 1e-9;
  corrections_->receive(model_, now);
  return corrections_->forward(*this, channel_count, now);
}

}  // namespace rx
