#pragma once
// What the clients of a station's share port send, cut into whole frames for the
// receiver.
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <vector>

#include "link/frame.h"
#include "platform/broadcast_server.h"

namespace rx {

// Command frames from the share port's clients: each client's bytes cut into whole
// frames ("@@", identifier, payload, checksum, CR LF), everything else dropped; the
// frames wait to go to the receiver one at a time.
class ClientFrames final : public BroadcastInput {
 public:
  static constexpr size_t kLongestFrame = kReceiveBufferSize;
  static constexpr size_t kQueued = 64;

  void client_bytes(uint64_t client, std::span<const uint8_t> bytes) override {
    std::vector<uint8_t>& pending = pending_[client];
    for (uint8_t byte : bytes) {
      if (pending.empty() && byte != '@') continue;
      if (pending.size() == 1 && byte != '@') {
        pending.clear();
        continue;
      }
      pending.push_back(byte);
      const size_t n = pending.size();
      if (n >= 7 && pending[n - 2] == '\r' && pending[n - 1] == '\n' &&
          frame_checksum(pending) == pending[n - 3]) {
        if (queue_.size() < kQueued) {
          queue_.push_back(pending);
        } else {
          ++dropped_;
        }
        pending.clear();
      } else if (n >= kLongestFrame) {
        pending.clear();
        ++dropped_;
      }
    }
  }
  void client_gone(uint64_t client) override { pending_.erase(client); }

  bool empty() const { return queue_.empty(); }
  std::vector<uint8_t> take() {
    std::vector<uint8_t> frame = std::move(queue_.front());
    queue_.pop_front();
    return frame;
  }
  uint64_t dropped() const { return dropped_; }

 private:
  std::map<uint64_t, std::vector<uint8_t>> pending_;
  std::deque<std::vector<uint8_t>> queue_;
  uint64_t dropped_ = 0;
};

}  // namespace rx
