#pragma once
// Saving the layout from a window test. Kept apart from the tests themselves: the layout file's
// header names its table of section words ItemKind, as the editor names its kinds of item, so
// the two headers cannot be included together.

#include "core/layout/model.h"

#include <QByteArray>

namespace pomelda::test {

// Writes the layout with WriteXX and returns the bytes of its file; empty when the save failed.
QByteArray writtenLayout(State& st);

}  // namespace pomelda::test
