// The Telnet side of a network serial line: whatever the server sends, the data and the
// answers do not depend on how the stream was cut into reads, every answer is a whole
// option negotiation, and data escaped by the client's own encoder comes back unchanged.
//
// Input: one selector byte (the read size is selector % 61 + 1), then the server's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/telnet_codec.h"

namespace {

using rx::telnet::Bytes;
namespace telnet = rx::telnet;

struct Received {
  Bytes data, reply;
  uint32_t baud = 0;
  bool accepted = false, refused = false;
};

Received receive(std::span<const uint8_t> in, size_t piece) {
  telnet::ClientCodec codec;
  Bytes offers;
  codec.start(offers);
  Received r;
  for (size_t at = 0; at < in.size(); at += piece) {
    codec.receive(in.subspan(at, std::min(piece, in.size() - at)), r.data, r.reply);
  }
  r.baud = codec.reported_baud();
  r.accepted = codec.com_port_accepted();
  r.refused = codec.com_port_refused();
  return r;
}

bool whole_negotiations(const Bytes& reply) {
  if (reply.size() % 3 != 0) return false;
  for (size_t i = 0; i < reply.size(); i += 3) {
    if (reply[i] != telnet::kIac || reply[i + 1] < telnet::kWill || reply[i + 1] > telnet::kDont) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = data[0] % 61 + 1;
  const std::span<const uint8_t> stream(data + 1, size - 1);

  // A stream as the server sends it.
  const Received whole = receive(stream, stream.size() + 1);
  const Received cut = receive(stream, piece);
  if (whole.data != cut.data || whole.reply != cut.reply || whole.baud != cut.baud ||
      whole.accepted != cut.accepted || whole.refused != cut.refused) {
    std::abort();
  }
  if (!whole_negotiations(whole.reply) || whole.data.size() > stream.size()) std::abort();

  // The same bytes as data, escaped: they come back as they were, with nothing to answer.
  Bytes escaped;
  for (uint8_t b : stream) telnet::put_data(b, escaped);
  const Received data_back = receive(escaped, piece);
  if (!std::equal(data_back.data.begin(), data_back.data.end(), stream.begin(), stream.end()) ||
      !data_back.reply.empty()) {
    std::abort();
  }

  // The server's report of the rate, its value escaped as the client escapes its own.
  if (stream.size() >= 4) {
    Bytes report;
    telnet::put_com_port(telnet::kServerOffset + telnet::kSetBaudRate, stream.first(4), report);
    const uint32_t baud = static_cast<uint32_t>(stream[0]) << 24 |
                          static_cast<uint32_t>(stream[1]) << 16 |
                          static_cast<uint32_t>(stream[2]) << 8 | stream[3];
    const Received reported = receive(report, piece);
    if (reported.baud != baud || !reported.data.empty() || !reported.reply.empty()) std::abort();
  }
  return 0;
}
