#pragma once
// The card as the composer sees it in the batch output, which has no window: what a full
// refresh of the model would show on the card preview.

#include "core/base/units.h"
#include "core/layout/model.h"
#include "core/print/composer.h"
#include "core/shell/batch.h"

#include <memory>

namespace pomelda {

// Pictures are found where `sources` says: beside the layout file first, then in the program's
// folder; the placeholder from the program's folder or the installed shipped files.
// The view shows the face `side` of the card.
std::unique_ptr<CardView> makeBatchCardView(const State& st, const BatchSources& sources, ScreenScale screen,
                                            Side side = Side::Front);

}  // namespace pomelda
