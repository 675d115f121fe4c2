/*
 * Builds and parses the byte stream between the console and a Telnet server that fronts a serial
 * line. The put_ functions append outgoing bytes to the caller's buffer, while receive() walks the
 * incoming ones through a state machine that separates line data, option requests and
 * subnegotiations. Answers to option requests go to a buffer of their own, which the caller has to
 * send. start() comes first on each connection, because negotiate() relies on the offers it
 * records to tell an answer from a new request.
 */
#include "platform/telnet_codec.h"

#include <algorithm>

namespace rx::telnet {

void put_data(uint8_t byte, Bytes& out) {
  out.push_back(byte);
  if (byte == kIac) out.push_back(kIac);
}

// Only the value is escaped: the framing IACs must stay single to be read as commands, and the
// command byte goes out as given, so it must not be 255.
void put_com_port(uint8_t command, std::span<const uint8_t> value, Bytes& out) {
  out.insert(out.end(), {kIac, kSb, kComPortOption, command});
  for (uint8_t b : value) put_data(b, out);
  out.insert(out.end(), {kIac, kSe});
}

void put_line_settings(uint32_t baud, Bytes& out) {
  // Most significant byte first: 9600 is 0x2580 and goes out as 0, 0, 37, 128.
  const uint8_t rate[] = {static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                          static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)};
  const uint8_t data_bits[] = {8};
  const uint8_t parity[] = {kParityNone};
  const uint8_t stop_bits[] = {kStopBitsOne};
  put_com_port(kSetBaudRate, rate, out);
  put_com_port(kSetDataSize, data_bits, out);
  put_com_port(kSetParity, parity, out);
  put_com_port(kSetStopSize, stop_bits, out);
}

void put_purge_received(Bytes& out) {
  const uint8_t which[] = {kPurgeReceived};
  put_com_port(kPurgeData, which, out);
}

void ClientCodec::start(Bytes& out) {
  *this = ClientCodec();
  out.insert(out.end(), {kIac, kWill, kComPortOption, kIac, kWill, kBinary, kIac, kDo, kBinary,
                         kIac, kWill, kSuppressGoAhead, kIac, kDo, kSuppressGoAhead});
  // Marked as pending so that the server's DO or WILL is taken as the answer; confirming it again
  // could set off an endless exchange.
  for (uint8_t option : {kComPortOption, kBinary, kSuppressGoAhead}) offered_local_[option] = true;
  for (uint8_t option : {kBinary, kSuppressGoAhead}) offered_remote_[option] = true;
}

bool ClientCodec::take_com_port_agreed() {
  const bool agreed = com_port_agreed_;
  com_port_agreed_ = false;
  return agreed;
}

bool ClientCodec::wanted_local(uint8_t option) {
  return option == kComPortOption || option == kBinary || option == kSuppressGoAhead;
}

bool ClientCodec::wanted_remote(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead;
}

// Answers so that no request is left open and no answer is repeated: an agreement that
// answers our own offer, or a change to the state already in force, is not answered.
void ClientCodec::negotiate(uint8_t verb, uint8_t option, Bytes& reply) {
  // After start(), DO 44 answers our offer: the option comes into force and nothing is sent. A
  // repeated DO 44 changes nothing, but one that follows a DONT is a new request and gets WILL 44.
  switch (verb) {
    case kDo:
      if (!wanted_local(option)) {
        reply.insert(reply.end(), {kIac, kWont, option});
      } else if (!local_[option]) {
        local_[option] = true;
        if (!offered_local_[option]) reply.insert(reply.end(), {kIac, kWill, option});
        if (option == kComPortOption) com_port_agreed_ = true;
      }
      offered_local_[option] = false;
      break;
    case kDont:
      // A DONT for an option not in force needs no WONT: it either refuses our offer or changes
      // nothing.
      if (local_[option]) {
        local_[option] = false;
        reply.insert(reply.end(), {kIac, kWont, option});
      }
      offered_local_[option] = false;
      if (option == kComPortOption) com_port_refused_ = true;
      break;
    case kWill:
      if (!wanted_remote(option)) {
        reply.insert(reply.end(), {kIac, kDont, option});
      } else if (!remote_[option]) {
        remote_[option] = true;
        if (!offered_remote_[option]) reply.insert(reply.end(), {kIac, kDo, option});
      }
      offered_remote_[option] = false;
      break;
    case kWont:
      if (remote_[option]) {
        remote_[option] = false;
        reply.insert(reply.end(), {kIac, kDont, option});
      }
      offered_remote_[option] = false;
      break;
    default:
      break;
  }
}

void ClientCodec::end_subnegotiation() {
  // sub_length_ also counts bytes that were not stored, so it is cut to the buffer size before it
  // serves as a bound.
  const size_t n = std::min(sub_length_, sizeof sub_);
  sub_length_ = 0;
  if (n < 2 || sub_[0] != kComPortOption) return;
  // Option, command and four rate bytes make the 6; shorter answers, and those to other commands,
  // leave the reported rate as it was.
  if (sub_[1] == kServerOffset + kSetBaudRate && n >= 6) {
    reported_baud_ = static_cast<uint32_t>(sub_[2]) << 24 | static_cast<uint32_t>(sub_[3]) << 16 |
                     static_cast<uint32_t>(sub_[4]) << 8 | sub_[5];
  }
}

// state_ outlives the call: a 255 that ends one read and a 255 that begins the next still give a
// single data byte 255.
void ClientCodec::receive(std::span<const uint8_t> in, Bytes& data, Bytes& reply) {
  for (uint8_t b : in) {
    switch (state_) {
      case State::data:
        if (b == kIac) {
          state_ = State::iac;
        } else {
          data.push_back(b);
        }
        break;
      case State::iac:
        command(b, data);
        break;
      case State::will:
      case State::wont:
      case State::do_:
      case State::dont: {
        const uint8_t verb = state_ == State::will   ? kWill
                             : state_ == State::wont ? kWont
                             : state_ == State::do_  ? kDo
                                                     : kDont;
        negotiate(verb, b, reply);
        state_ = State::data;
        break;
      }
      case State::sb:
        if (b == kIac) {
          state_ = State::sb_iac;
        } else {
          keep_sub(b);
        }
        break;
      case State::sb_iac:
        if (b == kIac) {
          keep_sub(b);
          state_ = State::sb;
        } else {
          // SE ends it; any other command ends a subnegotiation that lacked its SE.
          end_subnegotiation();
          if (b == kSe) {
            state_ = State::data;
          } else {
            // The byte after this IAC is already a command code, so it is handled here and not
            // lost; command() also sets the next state.
            command(b, data);
          }
        }
        break;
    }
  }
}

void ClientCodec::command(uint8_t b, Bytes& data) {
  switch (b) {
    case kIac:
      data.push_back(kIac);
      state_ = State::data;
      break;
    case kWill:
      state_ = State::will;
      break;
    case kWont:
      state_ = State::wont;
      break;
    case kDo:
      state_ = State::do_;
      break;
    case kDont:
      state_ = State::dont;
      break;
    case kSb:
      sub_length_ = 0;
      state_ = State::sb;
      break;
    default:  // NOP, GA, break, ...: nothing to do for a serial line
      state_ = State::data;
      break;
  }
}

// Counts on past the end of the buffer without storing, so an overlong subnegotiation is still
// read through to its end and cannot overwrite other members.
void ClientCodec::keep_sub(uint8_t b) {
  if (sub_length_ < sizeof sub_) sub_[sub_length_] = b;
  ++sub_length_;
}

}  // namespace rx::telnet
