// The Telnet codec of network serial ports, on byte fixtures.
#include "platform/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/network_address.h"
#include "platform/serial_notices.h"

namespace rx::telnet {
namespace {

std::string hex(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// A codec after the client's offers, with what those offers were.
struct Session {
  ClientCodec codec;
  Bytes offers;
  Bytes data;
  Bytes replies;
  Session() { codec.start(offers); }
  // Feeds the chunks one after the other (as separate reads).
  void receive(const std::vector<Bytes>& chunks) {
    for (const Bytes& chunk : chunks) codec.receive(chunk, data, replies);
  }
};

TEST(TelnetEncode, DataAndLineSettings) {
  Bytes out;
  for (uint8_t b : {0x40, 0xFF, 0x0D}) put_data(b, out);
  EXPECT_EQ(hex(out), "40 FF FF 0D");

  out.clear();
  put_line_settings(4800, out);
  EXPECT_EQ(hex(out),
            "FF FA 2C 01 00 00 12 C0 FF F0 "  // SET-BAUDRATE 4800
            "FF FA 2C 02 08 FF F0 "           // SET-DATASIZE 8
            "FF FA 2C 03 01 FF F0 "           // SET-PARITY none
            "FF FA 2C 04 01 FF F0");          // SET-STOPSIZE 1

  // An IAC inside a value is doubled too (a rate of 0x0000FF00 baud).
  out.clear();
  const uint8_t value[] = {0x00, 0x00, 0xFF, 0x00};
  put_com_port(kSetBaudRate, value, out);
  EXPECT_EQ(hex(out), "FF FA 2C 01 00 00 FF FF 00 FF F0");

  out.clear();
  put_purge_received(out);
  EXPECT_EQ(hex(out), "FF FA 2C 0C 01 FF F0");
}

TEST(TelnetCodec, OffersComPortBinaryAndSuppressGoAhead) {
  Session s;
  EXPECT_EQ(hex(s.offers), "FF FB 2C FF FB 00 FF FD 00 FF FB 03 FF FD 03");
  EXPECT_FALSE(s.codec.com_port_accepted());
}

TEST(TelnetCodec, DataWithEscapedIacSplitAcrossReads) {
  Session s;
  s.receive({{0x40, 0x40, 0xFF}, {0xFF, 0x42}, {0xFF}, {0xFF}, {0x0D, 0x0A}});
  EXPECT_EQ(hex(s.data), "40 40 FF 42 FF 0D 0A");
  EXPECT_EQ(hex(s.replies), "");
}

TEST(TelnetCodec, AnswersAServersGreetingAndReadsItsReports) {
  // What a server sends on a new connection: its own offers, the answers to ours, and
  // reports of the modem state and of the rate set.
  const Bytes greeting = {0xFF, 0xFB, 0x03, 0xFF, 0xFD, 0x03,        // WILL SGA, DO SGA
                          0xFF, 0xFB, 0x01, 0xFF, 0xFE, 0x01,        // WILL ECHO, DONT ECHO
                          0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00,        // DO BINARY, WILL BINARY
                          0xFF, 0xFD, 0x2C,                          // DO COM-PORT-OPTION
                          0xFF, 0xFA, 0x2C, 0x6B, 0x00, 0xFF, 0xF0,  // NOTIFY-MODEMSTATE 0
                          0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0x12,
                          0xC0,               // SET-BAUDRATE answer: 4800
                          0xFF, 0xF0, 0x24};  // and one data byte
  for (size_t chunk : {greeting.size(), size_t{1}, size_t{3}}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk));
    Session s;
    std::vector<Bytes> chunks;
    for (size_t i = 0; i < greeting.size(); i += chunk) {
      chunks.emplace_back(
          greeting.begin() + static_cast<long>(i),
          greeting.begin() + static_cast<long>(std::min(i + chunk, greeting.size())));
    }
    s.receive(chunks);
    // Only the echo is refused; the other options answer our own offers.
    EXPECT_EQ(hex(s.replies), "FF FE 01");
    EXPECT_EQ(hex(s.data), "24");
    EXPECT_TRUE(s.codec.com_port_accepted());
    EXPECT_TRUE(s.codec.take_com_port_agreed());
    EXPECT_FALSE(s.codec.take_com_port_agreed());
    EXPECT_EQ(s.codec.reported_baud(), 4800u);
  }
}

TEST(TelnetCodec, RefusesOptionsItDoesNotSpeakAndAnswersEachChangeOnce) {
  struct Case {
    const char* name;
    Bytes in;
    const char* replies;
  } cases[] = {
      {"terminal type asked", {0xFF, 0xFD, 0x18}, "FF FC 18"},
      {"server will echo", {0xFF, 0xFB, 0x01}, "FF FE 01"},
      {"server will do the com port option itself", {0xFF, 0xFB, 0x2C}, "FF FE 2C"},
      {"refusal of an offer is not answered", {0xFF, 0xFE, 0x00}, ""},
      {"agreement repeated", {0xFF, 0xFD, 0x00, 0xFF, 0xFD, 0x00}, ""},
      {"agreed, then switched off", {0xFF, 0xFB, 0x03, 0xFF, 0xFC, 0x03}, "FF FE 03"},
      {"server asks for an option it had not been offered",
       {0xFF, 0xFD, 0x00, 0xFF, 0xFE, 0x00, 0xFF, 0xFD, 0x00},
       "FF FC 00 FF FB 00"},
      {"NOP and GA are ignored", {0xFF, 0xF1, 0x41, 0xFF, 0xF9}, ""},
  };
  for (const Case& c : cases) {
    Session s;
    s.receive({c.in});
    EXPECT_EQ(hex(s.replies), c.replies) << c.name;
  }
}

TEST(TelnetCodec, RefusedComPortOptionIsKnown) {
  Session s;
  s.receive({{0xFF, 0xFE, 0x2C}});
  EXPECT_TRUE(s.codec.com_port_refused());
  EXPECT_FALSE(s.codec.com_port_accepted());

  Session later;  // agreed first, withdrawn later: our side is switched off as well
  later.receive({{0xFF, 0xFD, 0x2C}, {0xFF, 0xFE, 0x2C}});
  EXPECT_EQ(hex(later.replies), "FF FC 2C");
  EXPECT_TRUE(later.codec.com_port_refused());
  EXPECT_FALSE(later.codec.com_port_accepted());
}

TEST(TelnetCodec, SubnegotiationsWithEscapesOverlongOnesAndMissingEnd) {
  Session s;
  // A rate with an escaped IAC in it, byte by byte.
  const Bytes rate = {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0xFF, 0xF0, 0x31};
  for (uint8_t b : rate) s.receive({{b}});
  EXPECT_EQ(s.codec.reported_baud(), 0x0001FF00u);
  EXPECT_EQ(hex(s.data), "31");

  // A subnegotiation longer than the codec keeps: cut, and the stream goes on after it.
  Bytes overlong = {0xFF, 0xFA, 0x2C, 0x64};
  overlong.insert(overlong.end(), 300, 0x41);
  overlong.insert(overlong.end(), {0xFF, 0xF0, 0x32});
  s.receive({overlong});
  EXPECT_EQ(hex(s.data), "31 32");

  // One that lacks its SE ends at the next command, which is still obeyed.
  s.receive({{0xFF, 0xFA, 0x2C, 0x6A, 0x10, 0xFF, 0xFD, 0x18, 0x33}});
  EXPECT_EQ(hex(s.replies), "FF FC 18");
  EXPECT_EQ(hex(s.data), "31 32 33");
}

TEST(NetworkAddress, ParsesHostAndPortAndRejectsTheRest) {
  struct Case {
    const char* name;
    bool ok;
    const char* host;
    const char* service;
  } cases[] = {
      {"tcp://127.0.0.1:4000", true, "127.0.0.1", "4000"},
      {"rfc2217://receiver.example:2001", true, "receiver.example", "2001"},
      {"rfc2217://[::1]:2001", true, "::1", "2001"},
      {"tcp://host:065535", true, "host", "65535"},
      {"tcp://127.0.0.1", false, "", ""},
      {"tcp://127.0.0.1:", false, "", ""},
      {"tcp://:4000", false, "", ""},
      {"tcp://host:0", false, "", ""},
      {"tcp://host:65536", false, "", ""},
      {"tcp://host:99999999999999999999", false, "", ""},
      {"tcp://host:40a", false, "", ""},
      {"tcp://::1:4000", false, "", ""},
      {"tcp://[::1]4000", false, "", ""},
      {"tcp://a host:4000", false, "", ""},
      {"rfc2217://[[]:4000", false, "", ""},  // a bracket inside the brackets
      {"tcp://a]b:4000", false, "", ""},
  };
  for (const Case& c : cases) {
    NetworkAddress address;
    std::string error;
    EXPECT_EQ(parse_network_address(c.name, address, error), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(address.host, c.host) << c.name;
      EXPECT_EQ(address.service, c.service) << c.name;
    } else {
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
}

TEST(NetworkNotices, NameHostPortAndReasonAndFitTheResponseArea) {
  EXPECT_EQ(connect_failure_notice(0, "tcp://127.0.0.1:4000", "Connection refused", 2),
            "COM1 (tcp://127.0.0.1:4000): Connection refused; retry in 2 s");
  // Too long for one line: the text goes on the next one, the name stays whole.
  EXPECT_EQ(connection_lost_notice(1, "rfc2217://127.0.0.1:47211", "closed by the server", 1),
            "COM2 (rfc2217://127.0.0.1:47211):\r\nconnection lost, closed by the server; retry "
            "in 1 s");
  const std::string long_name = "rfc2217://" + std::string(80, 'h') + ".example:2001";
  const std::string notice = connecting_notice(0, long_name);
  const size_t line_end = notice.find("\r\n");
  ASSERT_NE(line_end, std::string::npos) << notice;
  EXPECT_LE(line_end, kNoticeWidth);
  EXPECT_EQ(notice.substr(line_end - 10), "ple:2001):\r\nconnecting...");
}

}  // namespace
}  // namespace rx::telnet
