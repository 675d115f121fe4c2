// What publishing costs the main loop per decoded message: the JSON object of a Ba
// position and its two topics, handed to a client that only takes it, and to the real
// client while its broker is away (the message is held, nothing touches the network).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "decode/decode.h"
#include "link/frame.h"
#include "link/message_table.h"
#include "model/model.h"
#include "session/publisher.h"

namespace {

class TakingClient : public rx::MqttClient {
 public:
  void publish(const std::string&, std::string_view payload, bool) override {
    bytes_ += payload.size();
  }
  rx::MqttStatus status() const override { return {}; }
  bool wait_for_room(int, int) override { return true; }
  bool drain(int) override { return true; }

 private:
  size_t bytes_ = 0;
};

// A decoded Ba position (68 bytes) with varied fields.
struct DecodedPosition {
  DecodedPosition() {
    rx::FrameWriter writer(buffer);
    writer.begin_frame('B', 'a');
    for (int i = 0; i < 61; ++i) writer.put_byte(static_cast<uint8_t>(1 + i * 7));
    frame = std::vector<uint8_t>(buffer.begin(), buffer.begin() + writer.end_frame());
    rx::decode_message(rx::msg::Ba, frame, model, rx::DecodeOptions{});
  }
  std::array<uint8_t, 128> buffer{};
  std::vector<uint8_t> frame;
  rx::Model model;
};

void BM_PublishPositionToATakingClient(benchmark::State& state) {
  DecodedPosition position;
  rx::MessagePublisher publisher(std::make_unique<TakingClient>(), "site7");
  for (auto _ : state) publisher.publish(rx::msg::Ba, position.frame, position.model);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PublishPositionToATakingClient);

void BM_PublishPositionWhileTheBrokerIsAway(benchmark::State& state) {
  DecodedPosition position;
  // Port 9 of 127.0.0.1 (discard): nothing listens there on a test machine.
  rx::PublishSetup setup = rx::make_publisher("mqtt://127.0.0.1:9/site7", "", "", "", true);
  for (auto _ : state) setup.publisher->publish(rx::msg::Ba, position.frame, position.model);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PublishPositionWhileTheBrokerIsAway);

}  // namespace
