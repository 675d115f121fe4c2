#pragma once
// The right-pane pages of the almanac and ephemeris records: the almanac status of
// RAM and EEPROM, the latest almanac subframe page and the latest ephemeris.
#include "conversions/conversions.h"
#include "pages/display.h"

namespace rx {

// Draws AlmanacStatus: the page of Bd in display mode 2 (page identity 39). The
// almanac week is placed next to the week of `today`, a calendar date whose time of
// day is not used.
void show_almanac_status_page(PageContext& context, const CalendarTime& today);
// The same with the receiver's own date as today; before the receiver has reported a
// date, the calendar date of this computer is taken.
void show_almanac_status_page(PageContext& context);
// Draws SubframeRecord: the page of Cb in display mode 3 (page identity 50).
void show_almanac_data_page(PageContext& context);
// Draws the latest ephemeris of EphemerisStore: the page of Bf in display mode 4 and of
// Cc in any mode (page identity 41).
void show_ephemeris_page(PageContext& context);

// The date the almanac status page resolves the almanac week against: the receiver's
// date when it holds one, otherwise `fallback`; the time of day is 00:00:00.
CalendarTime almanac_reference_date(const PositionStatus& position, const CalendarTime& fallback);

}  // namespace rx
