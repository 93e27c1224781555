#pragma once
// The card as the composer sees it in the batch output, which has no window: what a full
// refresh of the model would show on the card preview.

#include "core/base/units.h"
#include "core/layout/model.h"
#include "core/print/composer.h"

#include <memory>

namespace pomelda {

std::unique_ptr<CardView> makeBatchCardView(const State& st, ScreenScale screen);

}  // namespace pomelda
