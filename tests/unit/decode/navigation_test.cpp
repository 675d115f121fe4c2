// Waypoint (Wa, Wc, Wd, Wg), route (Wf, Wh, Wi, Wk), library (Wx) and navigation
// (Wy, Wz) answers.
#include "decode/navigation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "link/message_table.h"

namespace rx {
namespace {

using test::Bytes;

// Payload bytes of a message of this identifier, checked against its table length.
std::vector<uint8_t> payload_of(const char* id, const Bytes& payload) {
  // The table length counts the whole message, seven bytes more than the payload, so the 370
  // payload bytes of Wi need an entry of 377. EXPECT reports a mismatch under the identifier and
  // still returns the bytes; ASSERT cannot be used here because it needs a function that returns
  // void.
  const int16_t index = test::index_of(id);
  EXPECT_EQ(payload.size() + 7, static_cast<size_t>(MessageTable::total_length(index))) << id;
  return payload.data();
}

// A name block: number and 12 name bytes, the text padded with zero bytes.
Bytes block(uint16_t number, const std::string& name) {
  Bytes b;
  b.be16(number);
  // Twelve bytes follow the number whatever the text is, so a block takes 14 bytes. Longer text is
  // cut after its twelfth character.
  for (size_t i = 0; i < 12; ++i) b.u8(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
  return b;
}

std::string text(const StoredName& name) {
  // The conversion stops at the first zero byte, so a name that fills all 12 characters relies on
  // the zero at index 12. Without it the read would run on past the name.
  return std::string(name.data());
}

StoredName stored(const std::string& name) {
  // Value initialisation zeroes the whole array. The record comparisons look at every element, so
  // leftovers behind the text would make two equal names differ.
  StoredName out{};
  for (size_t i = 0; i < name.size() && i < kNameLength; ++i) out[i] = name[i];
  return out;
}

TEST(WaypointDecoder, WaReadsEveryFieldInWireOrder) {
  // The block takes 14 of the 42 payload bytes. Neighbouring fields get different values, so two
  // swapped reads show up, and 513 is 0x0201, which would read as 258 with its bytes reversed. The
  // negative coordinates and height need sign extension, while the range 0xFFFFFFFE must stay
  // unsigned.
  const auto payload = payload_of("Wa", Bytes()
                                            .u8(0x77)  // not interpreted
                                            .append(block(513, "ABCDEFGHIJKL"))
                                            .u8(3)
                                            .u8(9)
                                            .be16(1994)
                                            .u8(14)
                                            .u8(5)
                                            .s32(-12500000)
                                            .s32(421200000)
                                            .s32(-12345)
                                            .u8(1)
                                            .u8(47)
                                            .be32(0xFFFFFFFE)
                                            .be16(35999)
                                            .u8(0xA5));
  WaypointRecord w;
  w.other_number = 9;  // not carried by Wa
  decode_waypoint(payload, w);
  EXPECT_EQ(w.wp_number, 513);
  EXPECT_EQ(text(w.wp_name), "ABCDEFGHIJKL");  // all 12, NUL behind
  EXPECT_EQ(w.wp_name[12], '\0');
  EXPECT_EQ(w.stamp_month, 3);
  EXPECT_EQ(w.stamp_day, 9);
  EXPECT_EQ(w.stamp_year, 1994);
  EXPECT_EQ(w.stamp_hour, 14);
  EXPECT_EQ(w.stamp_minute, 5);
  EXPECT_EQ(w.wp_latitude, -12500000);
  EXPECT_EQ(w.wp_longitude, 421200000);
  EXPECT_EQ(w.wp_height, -12345);
  EXPECT_EQ(w.wp_height_type, 1);
  EXPECT_EQ(w.wp_datum, 47);
  EXPECT_EQ(w.wp_range, 0xFFFFFFFEu);
  EXPECT_EQ(w.wp_bearing, 35999);
  EXPECT_EQ(w.wp_status, 0xA5);
  EXPECT_EQ(w.other_number, 9);
}

// A name with a NUL inside keeps its first characters; the bytes behind the NUL are
// stored too but never shown.
TEST(WaypointDecoder, NameWithNulAtPositionFiveStopsThere) {
  // Built by hand because block() pads with zeros and could not put other bytes behind the NUL.
  // Five letters, one zero and six Z again make 12 name bytes, so the message keeps its proper
  // length.
  Bytes name_block;
  name_block.be16(1);
  for (char c : std::string("HOMEX")) name_block.u8(static_cast<uint8_t>(c));
  name_block.u8(0).fill(6, 'Z');
  const auto payload = payload_of("Wd", Bytes().append(name_block).fill(0));
  WaypointRecord w;
  decode_deleted_waypoint(payload, w);
  EXPECT_EQ(text(w.wp_name), "HOMEX");
  EXPECT_EQ(w.wp_name[12], '\0');
}

// Each answer overwrites what it carries; the rest keeps earlier values.
TEST(WaypointDecoder, OperationsOverwriteOnlyTheirFields) {
  // The decoders take different records, so each case wraps its own in a lambda with one common
  // signature. The expect function states the fields the answer carries; whatever it leaves alone
  // is thereby required to stay the same.
  struct Case {
    const char* id;
    Bytes payload;
    std::function<void(std::span<const uint8_t>, WaypointRecord&, RouteRecord&)> decode;
    std::function<void(WaypointRecord&, RouteRecord&)> expect;  // edits the "before" records
  };
  const std::vector<Case> cases = {
      {"Wc", Bytes().append(block(1, "START")).append(block(2, "END")),
       [](auto p, auto& w, auto&) { decode_leg(p, w); },
       [](auto& w, auto&) {
         w.wp_number = 1;
         w.wp_name = stored("START");
         w.other_number = 2;
         w.other_name = stored("END");
       }},
      {"Wd", block(3, "GONE"), [](auto p, auto& w, auto&) { decode_deleted_waypoint(p, w); },
       [](auto& w, auto&) {
         w.wp_number = 3;
         w.wp_name = stored("GONE");
       }},
      {"Wf", Bytes().append(block(4, "WP")).append(block(5, "RT")),
       [](auto p, auto& w, auto& r) { decode_route_waypoint(p, w, r); },
       [](auto& w, auto& r) {
         w.wp_number = 4;
         w.wp_name = stored("WP");
         r.route_number = 5;
         r.route_name = stored("RT");
       }},
      {"Wh", Bytes().append(block(6, "WP6")).append(block(7, "RT7")),
       [](auto p, auto& w, auto& r) { decode_route_waypoint(p, w, r); },
       [](auto& w, auto& r) {
         w.wp_number = 6;
         w.wp_name = stored("WP6");
         r.route_number = 7;
         r.route_name = stored("RT7");
       }},
      {"Wg",
       Bytes().append(block(8, "NEW")).u8(1).append(block(9, "REF")).append(block(10, "ROUTE")),
       [](auto p, auto& w, auto& r) { decode_inserted_waypoint(p, w, r); },
       [](auto& w, auto& r) {
         w.wp_number = 8;
         w.wp_name = stored("NEW");
         w.wp_status = 1;
         w.other_number = 9;
         w.other_name = stored("REF");
         r.route_number = 10;
         r.route_name = stored("ROUTE");
       }},
      {"Wk", block(11, "OLD"), [](auto p, auto&, auto& r) { decode_deleted_route(p, r); },
       [](auto&, auto& r) {
         r.route_number = 11;
         r.route_name = stored("OLD");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Both records start with values other than their defaults, so a decoder that cleared a record
    // before filling it would fail. The expected copies are taken before decoding and edited
    // separately, which lets the two whole-record comparisons catch a write to a field the answer
    // does not carry.
    WaypointRecord w{.wp_number = 100,
                     .wp_name = stored("OLDWP"),
                     .stamp_month = 12,
                     .stamp_hour = 23,
                     .wp_latitude = 1234,
                     .wp_status = 0x5A,
                     .other_number = 200,
                     .other_name = stored("LASTEND")};
    RouteRecord r{.route_number = 300, .route_name = stored("OLDRT"), .route_year = 1993};
    r.route_points[0].number = 42;
    WaypointRecord expected_w = w;
    RouteRecord expected_r = r;
    c.expect(expected_w, expected_r);
    // Payloads shorter than their table length are padded with bytes nobody reads.
    Bytes payload = c.payload;
    // Padding up to the table length keeps payload_of from reporting a mismatch. The filler is
    // non-zero, so if a decoder did store one of these bytes, the comparison below would differ. A
    // payload that is already long enough is left as it is.
    const size_t wanted = static_cast<size_t>(MessageTable::total_length(test::index_of(c.id))) - 7;
    if (payload.size() < wanted) payload.fill(wanted - payload.size(), 0xEE);
    c.decode(payload_of(c.id, payload), w, r);
    EXPECT_EQ(w, expected_w);
    EXPECT_EQ(r, expected_r);
  }
}

TEST(RouteDecoder, WiReadsStampAndAllTwentyFivePoints) {
  Bytes payload;
  payload.append(block(12, "COAST")).u8(7).u8(4).be16(1995).u8(8).u8(30);
  // The route block takes 14 bytes, the stamp 6 and the 25 points 14 each: 14 + 6 + 350 = 370.
  // Numbers run from 1000 to 1024, so each point can be told from its neighbours.
  for (uint16_t k = 0; k < 25; ++k) payload.append(block(static_cast<uint16_t>(k + 1000), "P"));
  payload.fill(0);  // Wi: 370 payload bytes, all used
  RouteRecord r;
  decode_route(payload_of("Wi", payload), r);
  EXPECT_EQ(r.route_number, 12);
  EXPECT_EQ(text(r.route_name), "COAST");
  EXPECT_EQ(r.route_month, 7);
  EXPECT_EQ(r.route_day, 4);
  EXPECT_EQ(r.route_year, 1995);
  EXPECT_EQ(r.route_hour, 8);
  EXPECT_EQ(r.route_minute, 30);
  // The first and last points together check the start and the step of the table. A step wrong by
  // one byte would be 24 bytes off at the last point.
  EXPECT_EQ(r.route_points[0].number, 1000);
  EXPECT_EQ(r.route_points[24].number, 1024);
  EXPECT_EQ(text(r.route_points[24].name), "P");
}

TEST(LibraryDecoder, WxFieldsInWireOrder) {
  // On the wire the byte for organization comes before the two next numbers, although the record
  // lists it after them. A decoder that followed the record's order would read next_wp from the
  // wrong offset.
  const auto payload =
      payload_of("Wx", Bytes().be16(400).be16(100).be16(20).be16(3).u8(1).be16(101).be16(4).u8(1));
  LibraryStatus l;
  decode_library_status(payload, l);
  EXPECT_EQ(l, (LibraryStatus{.wp_capacity = 400,
                              .wp_used = 100,
                              .route_capacity = 20,
                              .route_used = 3,
                              .next_wp = 101,
                              .next_route = 4,
                              .organization = 1,
                              .nvm_state = 1}));
}

// Builds the 46 payload bytes of Wy. Only the last field varies between the tests, so the same
// body serves for a missing time and for a real one.
Bytes long_navigation(uint32_t ttg) {
  return Bytes()
      .be16(4500)        // cmg
      .s32(-100)         // dmg
      .s32(250)          // smg
      .s32(123456)       // atd
      .s32(-789)         // xte
      .be16(27000)       // dtk
      .be32(3000000000)  // rng, beyond the signed range
      .be16(18000)       // brg
      .be16(9000)        // cog
      .s32(-5)           // sog
      .s16(-1500)        // steer
      .s32(42)           // wcv
      .s32(-77)          // pca
      .be32(ttg);
}

TEST(NavigationDecoder, WyLongFormWithTtgNotAvailable) {
  // The wire value 0xFFFFFFFF has to arrive as -1 in ttg, whereas rng keeps 3000000000, which a
  // signed 32-bit read would turn negative. Comparing the whole record also checks that full_form
  // is set to 1.
  NavigationData n;
  decode_full_navigation(payload_of("Wy", long_navigation(0xFFFFFFFF)), n);
  EXPECT_EQ(n, (NavigationData{.full_form = 1,
                               .dmg = -100,
                               .smg = 250,
                               .xte = -789,
                               .rng = 3000000000u,
                               .brg = 18000,
                               .cog = 9000,
                               .sog = -5,
                               .steer = -1500,
                               .cmg = 4500,
                               .atd = 123456,
                               .dtk = 27000,
                               .wcv = 42,
                               .pca = -77,
                               .ttg = -1}));
}

TEST(NavigationDecoder, WzAfterWyClearsTheFlagAndKeepsTheLongFormFields) {
  NavigationData n;
  decode_full_navigation(payload_of("Wy", long_navigation(90)), n);
  // This copy holds the state after Wy. The lines below change just what Wz carries, so cmg, atd,
  // dtk, wcv, pca and ttg must come through the second decode with their long-form values. Both
  // decodes have to use the same record, in this order.
  NavigationData expected = n;
  const auto shorter =
      payload_of("Wz", Bytes().s32(1).s32(2).s32(-3).be32(4).be16(5).be16(6).s32(-7).s16(-8));
  decode_navigation(shorter, n);
  expected.full_form = 0;
  expected.dmg = 1;
  expected.smg = 2;
  expected.xte = -3;
  expected.rng = 4;
  expected.brg = 5;
  expected.cog = 6;
  expected.sog = -7;
  expected.steer = -8;
  EXPECT_EQ(n, expected);
  EXPECT_EQ(n.ttg, 90);
}

// A payload cut short (never handed over by the dispatch, but the decoders hold on
// their own) leaves the missing bytes as zeros and reads nothing beyond it.
TEST(NavigationDecoder, ShortPayloadsReadNothingBeyondTheirEnd) {
  // The first byte is the one Wa does not interpret, the next two give the number 1, and the
  // fourth is the first character of the name.
  const std::vector<uint8_t> four = {0xFF, 0x00, 0x01, 'A'};
  WaypointRecord w;
  // An older, longer name shows that missing bytes are written as zeros, not skipped: skipping
  // them would leave "AREVIOUS" instead of "A".
  w.wp_name = stored("PREVIOUS");
  decode_waypoint(four, w);
  EXPECT_EQ(w.wp_number, 1);
  EXPECT_EQ(text(w.wp_name), "A");
  RouteRecord r;
  // With no bytes at all every field reads as zero, which for a fresh record is the same as its
  // default state.
  decode_route(std::span<const uint8_t>(), r);
  EXPECT_EQ(r, RouteRecord{});
}

}  // namespace
}  // namespace rx
