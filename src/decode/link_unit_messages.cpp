// Link-unit answers: the P and R message families.
#include "decode/decoders.h"
#include "link/byte_reader.h"
#include "link/message_table.h"

namespace rx {

namespace {

// Rn: the time tag and the position of the latest event input, in the unit's
// coordinate system (milliarcseconds, or hundredths of metres or feet).
void decode_event_report(Payload payload, LinkUnitState& unit) {
  ByteReader r(payload);
  unit.event_month = r.u8();
  unit.event_day = r.u8();
  unit.event_year = r.u16();
  unit.event_hour = r.u8();
  unit.event_minute = r.u8();
  unit.event_second = r.u8();
  unit.event_millisecond = r.u16();  // ms
  unit.event_coord_1 = r.s32();      // latitude mas, northing or X; 0.01 unit otherwise
  unit.event_coord_2 = r.s32();      // longitude mas, easting or Y
  unit.event_coord_3 = r.s32();      // height or Z, 0.01 unit
  unit.event_zone = r.u8();          // UTM or state-plane zone
}

}  // namespace

void decode_link_unit(int16_t index, Payload payload, Model& model) {
  switch (index) {
    case msg::Re:
      // The unit relays corrections in the receiver's own layout and table.
      decode_corrections(payload, model.corrections);
      break;
    case msg::Rn:
      decode_event_report(payload, model.link_unit);
      break;
    default:
      // Every other index, inside the families or not, stores nothing here.
      break;
  }
}

}  // namespace rx
