// The session and the receiver start-up: the port at 9600 baud, the receiver in its
// binary protocol (with the baud-rate scan when it has not answered), the PC's time and
// date sent to it.
#include "session/session.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "commands/handlers.h"
#include "link/transmitter.h"
#include "platform/baud_rates.h"

namespace rx {

namespace {

constexpr char kSwitchSentence[] = "$PDVXG,FOR,0\r\n";  // 14 bytes
constexpr uint8_t kBinaryProbe[] = {0x40, 0x40, 0x54, 0x73, 0x27, 0x0D, 0x0A, 0x00};
constexpr char kTextProbe[] = "BIN\r\n";  // 5 bytes

// One rate of the baud-rate scan: the probes sent at it and the progress shown after
// the line is set, after the first probe and after the second.
struct ScanStage {
  int baud;
  const char* after_line;
  bool switch_sentence;
  const char* after_first;
  bool text_probe;
  const char* after_second;
};

constexpr ScanStage kScanStages[] = {
    {4800, "  7%", true, " 14%", false, " 21%"},    {1200, " 28%", false, " 35%", true, " 42%"},
    {300, " 49%", false, " 56%", false, nullptr},   {2400, " 63%", false, " 70%", false, nullptr},
    {19200, " 77%", false, " 84%", false, nullptr},
};

// The scan tries every other rate of the driver's table.
constexpr bool scans_every_other_rate() {
  for (int baud : kBaudRates) {
    int found = 0;
    for (const ScanStage& stage : kScanStages) found += stage.baud == baud ? 1 : 0;
    if (found != (baud == kReceiverBaud ? 0 : 1)) return false;
  }
  return std::size(kScanStages) + 1 == kBaudRates.size();
}
static_assert(scans_every_other_rate());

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

void Session::start_receiver(int com, StartupView& view) {
  SerialPort& port = port_;
  port_failure_.clear();
  // Each step is false when the port is not open (the start-up then ends at once). Other
  // notices (a rate the line cannot take) stay with the port until the console shows
  // them as it waits.
  auto open_at = [&](int baud) {
    port.open(com);
    if (!wait_for_connection(view)) return false;
    if (port_failed_in_startup()) return false;
    port.set_line(baud);
    return !port_failed_in_startup();
  };
  auto send = [&](uint16_t n, std::string_view what = {}) {
    send_frame(n, [&] { view.send_timed_out(); }, what);
    return !port_failed_in_startup();
  };
  auto send_text = [&](const void* bytes, size_t n) {
    std::memcpy(link_.transmit_buffer.data(), bytes, n);
    return send(static_cast<uint16_t>(n));
  };

  view.startup_begins();

  if (!link_.receiver_needs_scan) {
    link_.receiver_needs_scan = true;
  } else {
    link_.receiver_needs_scan = false;
    for (const ScanStage& stage : kScanStages) {
      if (!open_at(stage.baud)) return;
      if (!view.wait_seconds(2)) return;
      view.startup_progress(stage.after_line);
      port.flush_input();
      if (stage.switch_sentence) {
        if (!send_text(kSwitchSentence, sizeof kSwitchSentence - 1)) return;
        if (!view.wait_seconds(2)) return;
        view.startup_progress(stage.after_first);
        if (!send_text(kBinaryProbe, sizeof kBinaryProbe)) return;
        if (!view.wait_seconds(2)) return;
        view.startup_progress(stage.after_second);
      } else {
        if (!send_text(kBinaryProbe, sizeof kBinaryProbe)) return;
        if (!view.wait_seconds(2)) return;
        view.startup_progress(stage.after_first);
        if (stage.text_probe) {
          if (!send_text(kTextProbe, sizeof kTextProbe - 1)) return;
          if (!view.wait_seconds(2)) return;
          view.startup_progress(stage.after_second);
        }
      }
      port.close();
    }
  }

  if (!open_at(kReceiverBaud)) return;
  if (!view.wait_seconds(5)) return;
  view.startup_progress("100%");
  port.flush_input();

  FrameWriter writer(link_.transmit_buffer);
  LocalTime now = clock_.local_time();
  settings_.command_time.hour = static_cast<uint8_t>(now.hour);
  settings_.command_time.minutes = static_cast<uint8_t>(now.minute);
  settings_.command_time.seconds = now.second;
  if (!send(encode_time(settings_, writer), "time (start-up)")) return;
  settings_.command_time.month = static_cast<uint8_t>(now.month);
  settings_.command_time.day = static_cast<uint8_t>(now.day);
  settings_.command_time.year = static_cast<uint16_t>(now.year);
  if (!send(encode_date(settings_, writer), "date (start-up)")) return;
  settings_.query_only = true;
  if (!send(encode_datum(settings_, writer), "datum (start-up)")) return;
  settings_.query_only = true;
  send(encode_scs(settings_, writer), "scs (start-up)");
}

}  // namespace rx
