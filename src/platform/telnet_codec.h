#pragma once
// The Telnet side of a serial line served over the network with the COM-PORT-OPTION:
// data bytes with IAC escaped both ways, option negotiation, and the line settings as
// subnegotiations. Knows nothing of sockets: bytes in, bytes out.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rx::telnet {

inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kSe = 240;

inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kComPortOption = 44;

// COM-PORT-OPTION commands from the client; the server answers with the same value + 100.
inline constexpr uint8_t kSetBaudRate = 1;
inline constexpr uint8_t kSetDataSize = 2;
inline constexpr uint8_t kSetParity = 3;
inline constexpr uint8_t kSetStopSize = 4;
inline constexpr uint8_t kPurgeData = 12;
inline constexpr uint8_t kServerOffset = 100;

inline constexpr uint8_t kParityNone = 1;
inline constexpr uint8_t kStopBitsOne = 1;
// Purges the server's buffer of bytes received from the serial line, not yet sent on.
inline constexpr uint8_t kPurgeReceived = 1;

using Bytes = std::vector<uint8_t>;

// Appends a data byte, doubled when it is IAC.
void put_data(uint8_t byte, Bytes& out);
// Appends IAC SB COM-PORT-OPTION command value IAC SE, with IAC in the value doubled.
void put_com_port(uint8_t command, std::span<const uint8_t> value, Bytes& out);
// The line settings 8-N-1 at `baud`: SET-BAUDRATE, SET-DATASIZE, SET-PARITY, SET-STOPSIZE.
void put_line_settings(uint32_t baud, Bytes& out);
// PURGE-DATA of the server's receive buffer.
void put_purge_received(Bytes& out);

// One client connection's Telnet state: what each side has agreed, and the parser of the
// incoming stream, which keeps its place between reads (a command or an escaped IAC
// may be split across them).
class ClientCodec {
 public:
  // The offers a client makes on a new connection: WILL COM-PORT-OPTION, and BINARY and
  // SUPPRESS-GO-AHEAD in both directions. Resets the state of a previous connection.
  void start(Bytes& out);

  // Takes received bytes: appends the data bytes to `data` and the answers the protocol
  // needs (option negotiation) to `reply`.
  void receive(std::span<const uint8_t> in, Bytes& data, Bytes& reply);

  // The server agreed to the COM-PORT-OPTION (DO), or refused it (DONT).
  bool com_port_accepted() const { return local_[kComPortOption]; }
  bool com_port_refused() const { return com_port_refused_; }
  // The rate the server last reported in its answer to SET-BAUDRATE, 0 before any.
  uint32_t reported_baud() const { return reported_baud_; }
  // Set when the server has just agreed to the COM-PORT-OPTION; cleared by the call.
  bool take_com_port_agreed();

 private:
  enum class State { data, iac, will, wont, do_, dont, sb, sb_iac };

  // Options we perform, and options we want the server to perform; others are refused.
  static bool wanted_local(uint8_t option);
  static bool wanted_remote(uint8_t option);
  void command(uint8_t b, Bytes& data);
  void negotiate(uint8_t verb, uint8_t option, Bytes& reply);
  void keep_sub(uint8_t b);
  void end_subnegotiation();

  State state_ = State::data;
  bool local_[256]{};           // options we perform (the server said DO)
  bool remote_[256]{};          // options the server performs (it said WILL)
  bool offered_local_[256]{};   // we said WILL and await the answer
  bool offered_remote_[256]{};  // we said DO and await the answer
  bool com_port_refused_ = false;
  bool com_port_agreed_ = false;
  uint32_t reported_baud_ = 0;
  // Subnegotiation being read: option, command, value. Longer ones are cut.
  uint8_t sub_[64]{};
  size_t sub_length_ = 0;
};

}  // namespace rx::telnet
