#pragma once
// The outline print: the edge of every slot of the sheet in thin lines, on one page, so that the
// user can hold the page against a sheet of card stock in front of a light and see whether the
// cards will land in their pre-cut slots before a card is spent.

#include "core/layout/model.h"
#include "core/print/printer_surface.h"

namespace pomelda {

// Draws the outline of each slot of the sheet (slotsPerSheet of them, row by row) at the
// pre-cut card's rectangle on the printer, through the profile's scales, in black lines one
// printer pixel wide, and ends the page in portrait. Nothing else is drawn: no numbers and no
// edge of the paper, so that only the slots' own edges show against the light. A sheet without
// slots draws nothing and ends no page. Returns the number of slots drawn.
int printOutline(const State& st, PrinterSurface& printer);

}  // namespace pomelda
