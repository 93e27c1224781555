#pragma once
// The sheet settings panel's link to the model: every change of a box is stored at once.

#include "core/layout/model.h"

#include <string>

namespace pomelda {

// Change handling of one box: keeps its text, stores its value into the model (margins net of
// the printer offsets, counts rounded half to even) and marks the layout changed. A count that
// does not fit 16 bits is not stored; the model keeps the last count that did.
void panelChanged(State& st, PanelField f, const std::string& text);

// The text the preview refresh puts into a box: the model's value in plain decimal.
std::string panelFillText(const State& st, PanelField f);

// Fills every box from the model through the change handling, as a refresh does.
void fillPanel(State& st);

}  // namespace pomelda
