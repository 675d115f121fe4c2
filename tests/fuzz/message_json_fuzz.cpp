// Captures played as rxlog plays them, every valid frame into its JSON object and
// through the publisher (on a stand-in for the broker's client): every object is JSON
// whatever text the receiver sent, names its message first and round-trips through the
// JSON library; the publisher puts it on PREFIX/ID, and the position also on
// PREFIX/position.
//
// Input: one selector byte, then the capture.
//   selector & 1   0: a raw capture (".bin"), 1: an all-frames log (".all")
//   selector & 2   an eight-channel receiver
#include <stdio.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "export/message_json.h"
#include "fuzz/scratch_directory.h"
#include "link/message_table.h"
#include "session/capture_player.h"
#include "session/publisher.h"

namespace {

constexpr std::string_view kPrefix = "fuzz/site";

// The broker's client, checking what it is handed.
class CheckingClient : public rx::MqttClient {
 public:
  void publish(const std::string& topic, std::string_view payload, bool retain) override {
    const rx::JsonObject object = rx::JsonObject::parse(payload, nullptr, false);
    if (object.is_discarded() || !object.is_object() || !object.contains("id")) std::abort();
    const std::string id = object["id"].get<std::string>();
    const std::string expected = std::string(kPrefix) + "/" + (retain ? "position" : id);
    if (topic != expected) std::abort();
    ++published_;
  }
  rx::MqttStatus status() const override {
    rx::MqttStatus status;
    status.sent = published_;
    status.connected = true;
    status.state = "connected to fuzz:1883";
    return status;
  }
  bool wait_for_room(int, int) override { return true; }
  bool drain(int) override { return true; }

 private:
  uint64_t published_ = 0;
};

class Checks : public rx::FrameObserver {
 public:
  explicit Checks(rx::MessagePublisher& publisher) : publisher_(publisher) {}
  void on_frame(int16_t index, std::span<const uint8_t> frame, const rx::Model& model) override {
    // The streaming writer's text is JSON (valid UTF-8 whatever bytes the receiver's text
    // held), names its message first, and comes back the same through the library.
    const std::string text(rx::write_message_json(writer_, index, frame, model));
    const rx::JsonObject back = rx::JsonObject::parse(text, nullptr, false);
    if (back.is_discarded() || !back.is_object() || back.empty() || back.begin().key() != "id") {
      std::abort();
    }
    const std::string id(reinterpret_cast<const char*>(frame.data() + 2), 2);
    if (back["id"] != id) std::abort();
    if (rx::JsonObject::parse(back.dump()) != back) std::abort();
    publisher_.publish(index, frame, model);
  }

 private:
  rx::MessagePublisher& publisher_;
  rx::JsonWriter writer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  // fmemopen takes no empty buffer.
  std::string capture(reinterpret_cast<const char*>(data + 1), size - 1);
  capture.push_back('\n');
  std::FILE* file = fmemopen(capture.data(), capture.size(), "rb");
  if (!file) std::abort();

  const rx::ReceiverEdition& edition = rx::full_receiver_edition();
  rx::Recorder recorder(edition.record_words, edition.logs,
                        rx::fuzz::ScratchDirectory::get().path());
  rx::CapturePlayer player(edition, recorder, selector & 2 ? 8 : 6);
  rx::MessagePublisher publisher(std::make_unique<CheckingClient>(), kPrefix);
  Checks checks(publisher);
  player.play(file, selector & 1 ? rx::CaptureFormat::all : rx::CaptureFormat::bin, &checks, {});
  std::fclose(file);
  if (publisher.report().empty()) std::abort();
  return 0;
}
