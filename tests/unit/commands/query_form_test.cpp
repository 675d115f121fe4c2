// A query asks once: the next command, of the same keyword or another, goes out in its
// setting form with the values it was given.
#include <gtest/gtest.h>

#include <string>

#include "commands/diagnostic_handlers.h"
#include "commands/handlers.h"
#include "commands/link_unit_handlers.h"
#include "commands/navigation_handlers.h"
#include "unit/commands/command_bench.h"

namespace rx::testing {
namespace {

struct QueryThenSetting {
  const char* query;  // a line that sends the query form
  CommandHandler query_handler;
  const char* line;  // then this line must send its setting form
  CommandHandler handler;
  const char* id;
  const char* payload;
};

const QueryThenSetting kCases[] = {
    {"mask", handle_mask, "mask 10", handle_mask, "Ag", "0A"},
    {"hgt 5 x", handle_hgt, "lat 1 0 0", handle_lat, "Ad", "00 36 EE 80"},
    {"ss 9 5", handle_ss, "dto 44", handle_dto, "AJ", "2C"},
    {"pos", handle_pos, "pos 1", handle_pos, "Ba", "01"},
    {"scs z", handle_scs, "utm 12", handle_utm, "RD", "0C"},
    {"eo", handle_eo, "cclogic1 5", handle_cclogic1, "Tc", "05"},
    {"dcxo", handle_dcxo, "fullnav 2", handle_fullnav, "Wy", "02"},
    {"dip", handle_dip, "nmea gga", handle_nmea, "Rr", "80"},
};

TEST(QueryForm, IsNotCarriedToTheNextCommand) {
  for (const QueryThenSetting& c : kCases) {
    SCOPED_TRACE(std::string(c.query) + " then " + c.line);
    CommandBench bench;
    bench.run(c.query_handler, c.query);
    EXPECT_EQ(bench.run(c.handler, c.line), frame_text(c.id, c.payload));
  }
}

}  // namespace
}  // namespace rx::testing
