/*
 * Answers requests on tables of waypoints and routes and derives steering data toward the end of
 * the active leg. A request's payload is read into name blocks, these are resolved to table slots,
 * the tables are changed if the request asks for it, and the outcome is written as a frame. Routes
 * and the leg refer to waypoints by number, not by slot, so removing a waypoint must also clean
 * both. A slot is free when its number is 0, and -1 stands for "no slot" throughout. The tables
 * start from factory_library, whose entries stay without a date until stamp_library runs.
 */
#include "sim/waypoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "conversions/byte_reader.h"
#include "conversions/conversions.h"
#include "link/frame.h"
#include "sim/message_fields.h"

namespace rx::sim {
namespace {

constexpr double kEarthRadiusM = 6371000.0;   // mean radius, for distances and bearings
// Compared with the raw unsigned word before it is cast. As a signed count of milliarcseconds it
// is about -477 degrees, so no real latitude can be taken for it.
constexpr uint32_t kNoPosition = 0x99999999;  // latitude of a waypoint query
constexpr uint8_t kStatusOnLeg = 0x01;        // Wa status bits
constexpr uint8_t kStatusInRoute = 0x02;

// The name the console sends with a leg from the present position.
constexpr EntryName kNoneName = {'N', 'O', 'N', 'E', 0, ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// How a request or an answer refers to an entry: 2 bytes of number and 12 of name, 14 in the
// frame.
struct NameBlock {
  uint16_t number = 0;
  EntryName name{};
};

// Takes 14 bytes from the reader, so several blocks must be read in the order in which the payload
// holds them.
NameBlock read_block(ByteReader& r) {
  NameBlock b;
  b.number = r.u16();
  for (uint8_t& c : b.name) c = r.u8();
  return b;
}

// Writes the same 14 bytes that read_block takes. The fill of the unknown-route answer counts on
// this size.
void put_block(FrameWriter& w, uint16_t number, const EntryName& name) {
  w.put_be(number, 2);
  for (uint8_t c : name) w.put_byte(c);
}

// Names compare up to their first NUL, as the console prints them.
bool same_name(const EntryName& a, const EntryName& b) {
  // Bytes after a common NUL are ignored, so padding with spaces or with zeros makes no
  // difference. Case does matter.
  for (int i = 0; i < kNameLength; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

// The initialiser follows the member order of Stamp, where the year comes last.
Stamp stamp_of(const CivilTime& t) {
  return {static_cast<uint8_t>(t.month), static_cast<uint8_t>(t.day), static_cast<uint8_t>(t.hour),
          static_cast<uint8_t>(t.minute), static_cast<uint16_t>(t.year)};
}

// Writes 6 bytes, with the year between day and hour, unlike the member order of Stamp.
void put_stamp(FrameWriter& w, const Stamp& s) {
  w.put_byte(s.month);
  w.put_byte(s.day);
  w.put_be(s.year, 2);
  w.put_byte(s.hour);
  w.put_byte(s.minute);
}

// A block names an entry by its number when it carries one, else by its name.
template <typename Entries>
int find_entry(const Entries& entries, const NameBlock& b) {
  // With a usable number the name is not looked at: a block with number 3 finds entry 3 whatever
  // its name says. Both 0 and kNoEntry fall back to the name. Free slots are skipped, and the
  // first match wins.
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    if (e.number == 0) continue;
    if (b.number != 0 && b.number != kNoEntry ? e.number == b.number : same_name(e.name, b.name))
      return static_cast<int>(i);
  }
  return -1;
}

// Gives the lowest free slot, or -1 when the table is full. Slot and number drift apart once
// entries have been deleted, so neither can be computed from the other.
template <typename Entries>
int free_slot(const Entries& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].number == 0) return static_cast<int>(i);
  }
  return -1;
}

// Resolves a number held by a route or the leg. Zero must be refused first, because it would match
// a free slot.
const Waypoint* waypoint_numbered(const WaypointLibrary& lib, uint16_t number) {
  if (number == 0 || number == kNoEntry) return nullptr;
  for (const Waypoint& w : lib.waypoints) {
    if (w.number == number) return &w;
  }
  return nullptr;
}

// Changes units only, to radians and metres; the height type and the datum have no influence.
Geodetic position_of(const Waypoint& w) {
  return {mas_to_radians(w.latitude_mas), mas_to_radians(w.longitude_mas), w.height_cm / 100.0};
}

// Haversine distance on a sphere, ignoring heights. The min keeps rounding from pushing the
// argument of asin above 1, which would give NaN for points nearly opposite each other.
double distance_m(const Geodetic& a, const Geodetic& b) {
  const double dlat = b.latitude_rad - a.latitude_rad;
  const double dlon = b.longitude_rad - a.longitude_rad;
  const double h =
      std::sin(dlat / 2) * std::sin(dlat / 2) +
      std::cos(a.latitude_rad) * std::cos(b.latitude_rad) * std::sin(dlon / 2) * std::sin(dlon / 2);
  return 2 * kEarthRadiusM * std::asin(std::min(1.0, std::sqrt(h)));
}

// Initial true bearing from a to b, 0 <= bearing < 360 degrees.
double bearing_deg(const Geodetic& a, const Geodetic& b) {
  // The components toward east (y) and north (x) give an angle of -180 to 180 degrees; negative
  // ones are moved up by a full turn, so -90 becomes 270.
  const double dlon = b.longitude_rad - a.longitude_rad;
  const double y = std::sin(dlon) * std::cos(b.latitude_rad);
  const double x = std::cos(a.latitude_rad) * std::sin(b.latitude_rad) -
                   std::sin(a.latitude_rad) * std::cos(b.latitude_rad) * std::cos(dlon);
  const double deg = std::atan2(y, x) / kDegree;
  return deg < 0 ? deg + 360.0 : deg;
}

// An angle in degrees into -180 <= angle < 180.
double signed_angle(double deg) {
  // Removes whole turns: 270 gives floor(450 / 360) = 1 and so -90, while 180 itself becomes -180.
  return deg - 360.0 * std::floor((deg + 180.0) / 360.0);
}

// Rounds to hundredths and clamps before narrowing, so a huge value saturates instead of wrapping.
// The result is the two's complement pattern that put_be writes: -1.5 becomes -150, sent as
// FFFFFF6A.
uint32_t hundredths_s32(double value) {
  return static_cast<uint32_t>(
      static_cast<int32_t>(std::clamp(std::llround(value * 100.0), -2147483647LL, 2147483647LL)));
}
// A bearing in hundredths of a degree, 0 to 359.99.
uint16_t bearing_u16(double deg) {
  // The remainder is needed after rounding: 359.996 rounds to 36000 and must go out as 0.
  return static_cast<uint16_t>(std::lround(deg * 100.0) % 36000);
}

// Works the status out afresh from the leg and the routes, so no flag has to be kept up to date.
// Just the first `count` points of a route are searched; both bits can be set together.
uint8_t waypoint_status(const WaypointLibrary& lib, uint16_t number) {
  uint8_t status = 0;
  if (lib.leg.active && (lib.leg.start == number || lib.leg.end == number)) status |= kStatusOnLeg;
  for (const Route& r : lib.routes) {
    if (r.number != 0 && std::find(r.points.begin(), r.points.begin() + r.count, number) !=
                             r.points.begin() + r.count) {
      status |= kStatusInRoute;
    }
  }
  return status;
}

// Writes a payload of 42 bytes; put_unknown_waypoint must keep to the same length.
void put_waypoint(FrameWriter& w, const WaypointLibrary& lib, const Waypoint& wp,
                  const Epoch& epoch) {
  w.put_byte(0);
  put_block(w, wp.number, wp.name);
  put_stamp(w, wp.stamp);
  w.put_be(static_cast<uint32_t>(wp.latitude_mas), 4);
  w.put_be(static_cast<uint32_t>(wp.longitude_mas), 4);
  w.put_be(static_cast<uint32_t>(wp.height_cm), 4);
  w.put_byte(wp.height_type);
  w.put_byte(wp.datum);
  // Range and bearing from where the receiver is now.
  const Geodetic here = epoch.track.position;
  // Half the Earth's circumference is about 2.0e9 cm, so the range fits in 32 bits.
  w.put_be(static_cast<uint32_t>(std::llround(distance_m(here, position_of(wp)) * 100.0)), 4);
  w.put_be(bearing_u16(bearing_deg(here, position_of(wp))), 2);
  w.put_byte(waypoint_status(lib, wp.number));
}

// Wa for a name the library does not hold: the name with kNoEntry, nothing else.
void put_unknown_waypoint(FrameWriter& w, const EntryName& name) {
  w.put_byte(0);
  put_block(w, kNoEntry, name);
  // Stands in for the fields after the block: stamp 6, position and height 12, type and datum 2,
  // range 4, bearing 2, status 1.
  for (int k = 0; k < 27; ++k) w.put_byte(0);
}

// A negative slot echoes the asked name with kNoEntry. Callers also pass -1 for a known waypoint
// when the operation on it was not done.
void put_waypoint_block(FrameWriter& w, const WaypointLibrary& lib, int slot,
                        const EntryName& asked) {
  if (slot < 0) {
    put_block(w, kNoEntry, asked);
  } else {
    put_block(w, lib.waypoints[slot].number, lib.waypoints[slot].name);
  }
}

// The counterpart of put_waypoint_block for routes, with the same meaning of a negative slot.
void put_route_block(FrameWriter& w, const WaypointLibrary& lib, int slot, const EntryName& asked) {
  if (slot < 0) {
    put_block(w, kNoEntry, asked);
  } else {
    put_block(w, lib.routes[slot].number, lib.routes[slot].name);
  }
}

// A number that names no waypoint, kNoEntry included, is shown as NONE.
void put_leg_end(FrameWriter& w, const WaypointLibrary& lib, uint16_t number) {
  const Waypoint* wp = waypoint_numbered(lib, number);
  if (wp != nullptr) {
    put_block(w, wp->number, wp->name);
  } else {
    put_block(w, kNoEntry, kNoneName);
  }
}

// Drops each occurrence of the number and closes the gaps: {1, 2, 3, 2} without 2 becomes {1, 3}
// with count 2. The tail is zeroed, since std::remove leaves old values there. A leg that starts
// or ends at the waypoint is cancelled as a whole.
void remove_from_routes(WaypointLibrary& lib, uint16_t number) {
  for (Route& r : lib.routes) {
    auto end = std::remove(r.points.begin(), r.points.begin() + r.count, number);
    const int kept = static_cast<int>(end - r.points.begin());
    std::fill(r.points.begin() + kept, r.points.end(), 0);
    r.count = kept;
  }
  if (lib.leg.start == number || lib.leg.end == number) lib.leg = {};
}

// The number is copied first because clearing the slot sets it to 0, and the routes and the leg
// are searched by it.
void delete_waypoint_in(WaypointLibrary& lib, int slot) {
  const uint16_t number = lib.waypoints[slot].number;
  lib.waypoints[slot] = {};
  remove_from_routes(lib, number);
}

// Gives the slot of an empty route with the next number, or -1 when the table is full; the counter
// advances only on success.
int new_route(WaypointLibrary& lib, const EntryName& name, const Stamp& stamp) {
  const int slot = free_slot(lib.routes);
  if (slot < 0) return -1;
  Route& r = lib.routes[slot];
  r = {};
  r.number = lib.next_route++;
  r.name = name;
  r.stamp = stamp;
  return slot;
}

// N counts the literal's terminator, which the loop leaves out: "tower" has N = 6 and 5 bytes are
// copied. The rest stays zero, and text beyond 12 characters is cut.
template <size_t N>
EntryName name_of(const char (&text)[N]) {
  EntryName n{};
  for (size_t i = 0; i + 1 < N && i < n.size(); ++i) n[i] = static_cast<uint8_t>(text[i]);
  return n;
}

// Turns offsets in metres from the track centre into angles. East metres are divided by the radius
// of the parallel, which shrinks with the cosine of the latitude. The library must have a free
// slot, since the result of free_slot is used directly as an index.
void add_factory_waypoint(WaypointLibrary& lib, const EntryName& name, double north_m,
                          double east_m, double height_m) {
  const double lat0 = kTrackCentre.latitude_rad;
  Waypoint& w = lib.waypoints[free_slot(lib.waypoints)];
  w.number = lib.next_waypoint++;
  w.name = name;
  w.latitude_mas = radians_to_mas(lat0 + north_m / meridian_radius_m(lat0));
  w.longitude_mas = radians_to_mas(kTrackCentre.longitude_rad +
                                   east_m / (prime_vertical_radius_m(lat0) * std::cos(lat0)));
  w.height_cm = static_cast<int32_t>(std::lround(height_m * 100.0));
  w.height_type = 0;
}

}  // namespace

WaypointLibrary factory_library() {
  WaypointLibrary lib;
  add_factory_waypoint(lib, name_of("tower"), 450.0, 60.0, 412.0);
  add_factory_waypoint(lib, name_of("bridge"), -120.0, 1050.0, 396.0);
  add_factory_waypoint(lib, name_of("hilltop"), 1100.0, 1300.0, 520.0);
  add_factory_waypoint(lib, name_of("harbour"), -1400.0, -1500.0, 395.0);
  // The empty stamp has year 0, which stamp_library takes as "not yet dated".
  const int tour = new_route(lib, name_of("tour"), {});
  Route& r = lib.routes[tour];
  // These are waypoint numbers, handed out from 1 in the order of the calls above. Reordering
  // those calls changes the route and the leg.
  r.points = {1, 2, 3, 4};
  r.count = 4;
  lib.leg.active = true;
  lib.leg.start = 4;  // HARBOUR
  lib.leg.end = 1;    // TOWER
  return lib;
}

void stamp_library(WaypointLibrary& library, const CivilTime& local) {
  // Works once per library. Entries already dated by a request keep their stamp, because only
  // those with year 0 are filled.
  if (library.stamped) return;
  library.stamped = true;
  for (Waypoint& w : library.waypoints) {
    if (w.number != 0 && w.stamp.year == 0) w.stamp = stamp_of(local);
  }
  for (Route& r : library.routes) {
    if (r.number != 0 && r.stamp.year == 0) r.stamp = stamp_of(local);
  }
}

uint16_t build_waypoint_entry(const WaypointLibrary& library, int slot, const Epoch& epoch,
                              std::span<uint8_t> out) {
  // A slot out of range gives 0 just like a free one, so a caller can step through slots and skip
  // the zeros.
  if (slot < 0 || slot >= kWaypointCapacity || library.waypoints[slot].number == 0) return 0;
  FrameWriter w(out);
  w.begin_frame('W', 'a');
  put_waypoint(w, library, library.waypoints[slot], epoch);
  return w.end_frame();
}

uint16_t build_route_entry(const WaypointLibrary& library, int slot, std::span<uint8_t> out) {
  if (slot < 0 || slot >= kRouteCapacity || library.routes[slot].number == 0) return 0;
  const Route& r = library.routes[slot];
  FrameWriter w(out);
  w.begin_frame('W', 'i');
  put_block(w, r.number, r.name);
  put_stamp(w, r.stamp);
  // All 25 places are written whatever the route's length, so the frame length is constant. A
  // place beyond the count, or one whose number is not in the library, goes out as number 0 with a
  // zeroed name.
  for (int i = 0; i < kRoutePoints; ++i) {
    const Waypoint* wp = i < r.count ? waypoint_numbered(library, r.points[i]) : nullptr;
    if (wp != nullptr) {
      put_block(w, wp->number, wp->name);
    } else {
      put_block(w, 0, EntryName{});
    }
  }
  return w.end_frame();
}

// Each case reads its blocks, resolves them, changes the library if it can and writes the answer.
// A request that cannot be carried out still gets an answer, with kNoEntry or the state in force;
// 0 is returned when the row, its kind, the payload length or the answer kind does not fit.
uint16_t run_library_request(WaypointLibrary& lib, int row, std::span<const uint8_t> payload,
                             const Epoch& epoch, std::span<uint8_t> out) {
  if (row < 0 || row >= kRequestCount) return 0;
  const RequestRow& r = kRequestTable[row];
  // The row's length counts 7 bytes beyond the payload. The cases below do not check lengths
  // themselves.
  if (r.kind != RequestKind::library || payload.size() + 7 != r.length) return 0;
  const Stamp now = stamp_of(epoch.local);
  ByteReader in(payload);
  FrameWriter w(out);
  w.begin_frame(r.id[0], r.id[1]);
  switch (r.answer) {
    case AnswerKind::waypoint: {
      // This byte is not used but must be consumed, or the block after it would be read one byte
      // off.
      in.u8();
      const NameBlock b = read_block(in);
      const uint32_t latitude = in.u32();
      const uint32_t longitude = in.u32();
      const uint32_t height = in.u32();
      const uint8_t height_type = in.u8();
      const uint8_t datum = in.u8();
      int slot = find_entry(lib.waypoints, b);
      // A request with kNoPosition only looks the waypoint up; any other latitude stores one.
      if (latitude != kNoPosition) {
        // An unknown waypoint takes a free slot and the next number, not the number in the block.
        // In a full library the slot stays -1 and the answer is the unknown form. A known waypoint
        // keeps its number and name, so routes through it stay valid.
        if (slot < 0 && (slot = free_slot(lib.waypoints)) >= 0) {
          lib.waypoints[slot].number = lib.next_waypoint++;
          lib.waypoints[slot].name = b.name;
        }
        if (slot >= 0) {
          Waypoint& wp = lib.waypoints[slot];
          wp.latitude_mas = static_cast<int32_t>(latitude);
          wp.longitude_mas = static_cast<int32_t>(longitude);
          wp.height_cm = static_cast<int32_t>(height);
          wp.height_type = height_type == 1 ? 1 : 0;
          wp.datum = datum == 0xFF ? kWgs84DatumNumber : datum;
          wp.stamp = now;
        }
      }
      if (slot < 0) {
        put_unknown_waypoint(w, b.name);
      } else {
        put_waypoint(w, lib, lib.waypoints[slot], epoch);
      }
      break;
    }
    case AnswerKind::all_waypoints:
    case AnswerKind::all_routes:
      break;  // the end of the listing
    case AnswerKind::leg: {
      const NameBlock start = read_block(in);
      const NameBlock end = read_block(in);
      // kNoEntry has to be tested here, since find_entry would fall back to the name in the block.
      // For the start the same number means "from the present position".
      const int end_slot = end.number == kNoEntry ? -1 : find_entry(lib.waypoints, end);
      const bool from_here = start.number == kNoEntry;
      const int start_slot = from_here ? -1 : find_entry(lib.waypoints, start);
      // A leg to a known waypoint, from another known one or from here; anything else
      // leaves the leg in force and shows it.
      if (end_slot >= 0 && (from_here || (start_slot >= 0 && start_slot != end_slot))) {
        lib.leg.active = true;
        lib.leg.end = lib.waypoints[end_slot].number;
        lib.leg.start = from_here ? kNoEntry : lib.waypoints[start_slot].number;
        // Saved with every accepted leg, but navigation_values uses it only when the start number
        // finds no waypoint.
        lib.leg.from = epoch.track.position;
      }
      put_leg_end(w, lib, lib.leg.active ? lib.leg.start : kNoEntry);
      put_leg_end(w, lib, lib.leg.active ? lib.leg.end : kNoEntry);
      break;
    }
    case AnswerKind::delete_waypoint: {
      const NameBlock b = read_block(in);
      const int slot = find_entry(lib.waypoints, b);
      // The answer has to be written before the deletion clears the number and name it shows.
      put_waypoint_block(w, lib, slot, b.name);
      if (slot >= 0) delete_waypoint_in(lib, slot);
      break;
    }
    case AnswerKind::delete_all_waypoints:
      // Goes through delete_waypoint_in so that routes are emptied and the leg is cancelled too.
      // The routes themselves remain, with count 0.
      for (int slot = 0; slot < kWaypointCapacity; ++slot) {
        if (lib.waypoints[slot].number != 0) delete_waypoint_in(lib, slot);
      }
      break;
    case AnswerKind::add_to_route:
    case AnswerKind::remove_from_route: {
      const NameBlock wb = read_block(in);
      const NameBlock rb = read_block(in);
      int wp_slot = find_entry(lib.waypoints, wb);
      int rt_slot = find_entry(lib.routes, rb);
      const bool adding = r.answer == AnswerKind::add_to_route;
      // Adding to an unknown route creates it, but only when the waypoint is known, so a mistyped
      // waypoint leaves no empty route behind.
      if (adding && wp_slot >= 0 && rt_slot < 0) rt_slot = new_route(lib, rb.name, now);
      bool done = false;
      if (wp_slot >= 0 && rt_slot >= 0) {
        Route& route = lib.routes[rt_slot];
        const uint16_t number = lib.waypoints[wp_slot].number;
        uint16_t* at = std::find(route.points.begin(), route.points.begin() + route.count, number);
        // Adding does not look for the number, so a route may pass a waypoint twice; removing
        // takes out the first occurrence only.
        if (adding && route.count < kRoutePoints) {
          route.points[route.count++] = number;
          done = true;
        } else if (!adding && at != route.points.begin() + route.count) {
          // Moves the later points one place forward and zeroes the freed one: {1, 2, 3} without 2
          // becomes {1, 3, 3} and then {1, 3, 0} with count 2.
          std::copy(at + 1, route.points.begin() + route.count, at);
          route.points[--route.count] = 0;
          done = true;
        }
        if (done) route.stamp = now;
      }
      put_waypoint_block(w, lib, done ? wp_slot : -1, wb.name);
      put_route_block(w, lib, rt_slot, rb.name);
      break;
    }
    case AnswerKind::insert_in_route: {
      const NameBlock wb = read_block(in);
      const uint8_t order = in.u8();  // 0 before, 1 after the reference
      const NameBlock ref = read_block(in);
      const NameBlock rb = read_block(in);
      const int wp_slot = find_entry(lib.waypoints, wb);
      const int ref_slot = find_entry(lib.waypoints, ref);
      const int rt_slot = find_entry(lib.routes, rb);
      bool done = false;
      // Unlike adding, inserting needs an existing route.
      if (wp_slot >= 0 && ref_slot >= 0 && rt_slot >= 0 && order <= 1) {
        Route& route = lib.routes[rt_slot];
        const auto end = route.points.begin() + route.count;
        const auto at = std::find(route.points.begin(), end, lib.waypoints[ref_slot].number);
        if (at != end && route.count < kRoutePoints) {
          const auto place = at + order;
          // The ranges overlap toward the right, so the copy runs from the back. Inserting 4 after
          // 2 in {1, 2, 3} moves 3 to the fourth place and gives {1, 2, 4, 3}. The count test
          // above guarantees that end + 1 is still inside the array.
          std::copy_backward(place, end, end + 1);
          *place = lib.waypoints[wp_slot].number;
          ++route.count;
          route.stamp = now;
          done = true;
        }
      }
      put_waypoint_block(w, lib, done ? wp_slot : -1, wb.name);
      w.put_byte(order);
      put_waypoint_block(w, lib, ref_slot, ref.name);
      put_route_block(w, lib, rt_slot, rb.name);
      break;
    }
    case AnswerKind::route: {
      const NameBlock b = read_block(in);
      const int slot = find_entry(lib.routes, b);
      // Starts a new frame in the same buffer in place of the one begun above, so its length is
      // returned at once and `w` is not ended.
      if (slot >= 0) return build_route_entry(lib, slot, out);
      put_block(w, kNoEntry, b.name);
      // The stamp's 6 bytes and 25 blocks of 14, so this answer is as long as that for a known
      // route.
      for (int k = 0; k < 6 + kRoutePoints * 14; ++k) w.put_byte(0);
      break;
    }
    case AnswerKind::delete_route: {
      const NameBlock b = read_block(in);
      const int slot = find_entry(lib.routes, b);
      put_route_block(w, lib, slot, b.name);
      // Nothing else refers to a route by number, so clearing the slot is enough.
      if (slot >= 0) lib.routes[slot] = {};
      break;
    }
    case AnswerKind::delete_all_routes:
      // next_route is not reset, so numbering continues after the deleted routes.
      for (Route& route : lib.routes) route = {};
      break;
    case AnswerKind::library_status: {
      const auto used_waypoints = std::count_if(lib.waypoints.begin(), lib.waypoints.end(),
                                                [](const Waypoint& x) { return x.number != 0; });
      const auto used_routes = std::count_if(lib.routes.begin(), lib.routes.end(),
                                             [](const Route& x) { return x.number != 0; });
      w.put_be(kWaypointCapacity, 2);
      w.put_be(static_cast<uint16_t>(used_waypoints), 2);
      w.put_be(kRouteCapacity, 2);
      w.put_be(static_cast<uint16_t>(used_routes), 2);
      w.put_byte(1);  // organised by name
      w.put_be(lib.next_waypoint, 2);
      w.put_be(lib.next_route, 2);
      w.put_byte(0);  // memory in order
      break;
    }
    default:
      return 0;
  }
  return w.end_frame();
}

// Course and speed are filled in any case; without an active leg the other values keep their
// defaults, with ttg_s at -1.
NavigationValues navigation_values(const WaypointLibrary& lib, const Epoch& epoch) {
  NavigationValues v;
  v.cog = epoch.track.heading_deg;
  v.sog = epoch.track.speed_mps;
  const Waypoint* end = lib.leg.active ? waypoint_numbered(lib, lib.leg.end) : nullptr;
  if (end == nullptr) return v;
  const Waypoint* start_wp = waypoint_numbered(lib, lib.leg.start);
  const Geodetic start = start_wp != nullptr ? position_of(*start_wp) : lib.leg.from;
  const Geodetic target = position_of(*end);
  const Geodetic here = epoch.track.position;

  v.rng = distance_m(here, target);
  v.brg = bearing_deg(here, target);
  v.dtk = bearing_deg(start, target);
  v.dmg = distance_m(start, here);
  v.cmg = bearing_deg(start, here);
  // Cross-track error, right of the track positive, and the distance along it.
  const double angular = v.dmg / kEarthRadiusM;
  // With 1000 m made good at 30 degrees to the right of the track, xte is about 500 m and the
  // distance along the track about 866 m.
  const double xte_angle = std::asin(std::sin(angular) * std::sin((v.cmg - v.dtk) * kDegree));
  v.xte = xte_angle * kEarthRadiusM;
  const double along = std::acos(std::clamp(std::cos(angular) / std::cos(xte_angle), -1.0, 1.0));
  // acos gives no sign, so it is taken from the angle: more than 90 degrees off the track means
  // behind the start.
  v.atd = along * kEarthRadiusM * (std::cos((v.cmg - v.dtk) * kDegree) < 0 ? -1 : 1);
  v.smg = v.sog * std::cos((v.cog - v.dtk) * kDegree);
  // The turn to make, right positive: bearing 10 on course 350 gives -340, which becomes 20.
  v.steer = signed_angle(v.brg - v.cog);
  v.wcv = v.sog * std::cos((v.cog - v.brg) * kDegree);
  // Closest approach if the course is held. When the receiver is not closing, it is nearest now,
  // so the present range is the answer.
  v.pca = v.wcv > 0 ? v.rng * std::abs(std::sin((v.brg - v.cog) * kDegree)) : v.rng;
  // The limit also keeps the time within 32 bits: the longest range, about 2.0e7 m, at 0.01 m/s
  // takes about 2.0e9 s.
  if (v.wcv > 0.01) v.ttg_s = static_cast<int32_t>(std::lround(v.rng / v.wcv));
  return v;
}

uint16_t build_navigation(const WaypointLibrary& library, const Epoch& epoch, bool full,
                          std::span<uint8_t> out) {
  const NavigationValues v = navigation_values(library, epoch);
  FrameWriter w(out);
  // Both forms share one field order; the full one slips its extra fields in between, so the order
  // of these calls is the message layout.
  w.begin_frame('W', full ? 'y' : 'z');
  if (full) w.put_be(bearing_u16(v.cmg), 2);
  w.put_be(hundredths_s32(v.dmg), 4);  // 0.01 m
  w.put_be(hundredths_s32(v.smg), 4);  // 0.01 m/s
  if (full) w.put_be(hundredths_s32(v.atd), 4);
  w.put_be(hundredths_s32(v.xte), 4);
  if (full) w.put_be(bearing_u16(v.dtk), 2);
  w.put_be(static_cast<uint32_t>(std::llround(v.rng * 100.0)), 4);
  w.put_be(bearing_u16(v.brg), 2);  // 0.01 degree
  w.put_be(bearing_u16(v.cog), 2);
  w.put_be(hundredths_s32(v.sog), 4);
  // signed_angle keeps the value within 18000 either way, which fits in 16 signed bits.
  w.put_be(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v.steer * 100.0))), 2);
  if (full) {
    w.put_be(hundredths_s32(v.wcv), 4);
    w.put_be(hundredths_s32(v.pca), 4);
    w.put_be(static_cast<uint32_t>(v.ttg_s), 4);  // whole seconds, FFFFFFFF: none
  }
  return w.end_frame();
}

}  // namespace rx::sim
