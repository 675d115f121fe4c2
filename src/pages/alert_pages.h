#pragma once
// The alert planning page: the receiver's satellite selection information for one
// moment, shown in display mode 8 as one of two views.
#include "pages/display.h"

namespace rx {

// Draws SatelliteSelectionInfo in the right pane: 6 channels is the page of Cd (page
// identity 52), 8 the page of Fd (66). The pane is cleared on every drawing. While
// `show_selection_sub_page` is set the page shows the DOP table of satellite selections
// with `channels` SVID columns, otherwise the list of visible satellites. The page
// writes its own title, "* Alert Planning Data *".
void show_alert_planning_page(PageContext& context, int channels);

}  // namespace rx
