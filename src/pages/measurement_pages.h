#pragma once
// The right-pane pages of the measurements: satellite range data, pseudorange
// corrections and the extended solution.
#include "pages/display.h"

namespace rx {

// Draws RangeData with the range fields of the first `channels` channels: 6 is the page
// of Bg (page identity 42), 8 the page of Eg (63); both in display mode 5. Forms the
// range rate against the last drawing and then records this drawing's local time in
// DisplayState::previous_local_time.
void show_range_page(PageContext& context, int channels);
// Draws CorrectionTable: the page of Ce (page identity 53) in display mode 6. The
// continuation message of an 8-channel receiver adds the rows of channels 7 and 8.
void show_corrections_page(PageContext& context);
// Draws ExtendedSolution with the URE of the first `channels` channels: 6 is the page
// of Bk (page identity 46), 8 the page of Ek (64); both in display mode 9.
void show_extension_page(PageContext& context, int channels);

}  // namespace rx
