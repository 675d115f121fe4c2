#pragma once
// Frames built from named fields, and a receiver harness over the scripted port and the
// fake clock that delivers a byte stream in chunks, one chunk per wait of the receiver.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame_receiver.h"
#include "link/message_table.h"
#include "support/fakes.h"

namespace rx::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes bytes_of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// "@@", the identifier, the payload, the checksum over identifier and payload, CR LF.
inline Bytes frame(std::string_view id, const Bytes& payload = {}) {
  Bytes f;
  f.reserve(payload.size() + 7);
  f.push_back('@');
  f.push_back('@');
  f.push_back(static_cast<uint8_t>(id[0]));
  f.push_back(static_cast<uint8_t>(id[1]));
  for (uint8_t b : payload) f.push_back(b);
  uint8_t sum = 0;
  for (size_t i = 2; i < f.size(); ++i) sum ^= f[i];
  f.push_back(sum);
  f.push_back(0x0D);
  f.push_back(0x0A);
  return f;
}

// A payload of the table length of `id`, counting up from `first`.
inline Bytes table_payload(std::string_view id, uint8_t first = 1) {
  const int16_t index =
      MessageTable().lookup(static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]));
  Bytes p(static_cast<size_t>(MessageTable::total_length(index) - 7));
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(first + i);
  return p;
}

// A whole frame of the table length of `id`.
inline Bytes table_frame(std::string_view id, uint8_t first = 1) {
  return frame(id, table_payload(id, first));
}

// Collects the raw capture.
class CaptureSink : public ByteSink {
 public:
  Bytes bytes;
  void put(uint8_t byte) override { bytes.push_back(byte); }
};

// One receiver with its link state, a scripted line and the raw capture.
struct ReceiverHarness {
  FakeClock clock;
  ScriptedSerialPort port;
  LinkState link;
  MessageTable table;
  CaptureSink capture;
  ReceiveIo io{port, clock, nullptr, &capture};
  std::deque<Bytes> later_chunks;
  int waits = 0;

  ReceiverHarness() {
    clock.on_wait = [this](int) {
      ++waits;
      if (!later_chunks.empty()) {
        port.feed(later_chunks.front());
        later_chunks.pop_front();
      }
    };
  }

  // The first chunk is waiting at once; each later chunk arrives during one wait.
  void send_in_chunks(const Bytes& stream, size_t chunk) {
    for (size_t at = 0; at < stream.size(); at += chunk) {
      const size_t end = at + chunk < stream.size() ? at + chunk : stream.size();
      Bytes part(stream.begin() + static_cast<std::ptrdiff_t>(at),
                 stream.begin() + static_cast<std::ptrdiff_t>(end));
      if (at == 0 && port.incoming.empty() && later_chunks.empty()) {
        port.feed(part);
      } else {
        later_chunks.push_back(part);
      }
    }
  }

  ReceiveResult step() { return receive_frame(link, table, io); }

  Bytes received(size_t n) const {
    return Bytes(link.receive_buffer.begin(),
                 link.receive_buffer.begin() + static_cast<std::ptrdiff_t>(n));
  }

  Bytes left_in_port() const { return Bytes(port.incoming.begin(), port.incoming.end()); }

  // What the main loop does in loopback mode: the built frame goes to the receiver.
  void loop_back(const Bytes& built) {
    link.loopback_mode = true;
    std::copy(built.begin(), built.end(), link.receive_buffer.begin());
    link.loopback_length = static_cast<uint16_t>(built.size());
  }
};

}  // namespace rx::testing
