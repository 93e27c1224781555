#pragma once
// The print commands' core, for code that also sees Qt. Qt defines `slots` as a keyword macro,
// which would empty the miniature's member of that name wherever Qt's headers come first; the
// header is included here with the macro set aside, and the member is reached through
// miniatureSlots().

#include "core/base/units.h"

#include <vector>

#pragma push_macro("slots")
#undef slots
#include "core/print/print_run.h"

namespace pomelda {

inline const std::vector<TwipsRect>& miniatureSlots(const Miniature& m)
{
    return m.slots;
}

}  // namespace pomelda
#pragma pop_macro("slots")
