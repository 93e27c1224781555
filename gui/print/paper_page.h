#pragma once
// The page a layout's paper prints on, as Qt's print devices take it: its size upright (a
// standard size when it is one) and its orientation, landscape for a paper that lies across.

#include "core/layout/model.h"

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <algorithm>

namespace pomelda {

// The size of `paper` stood upright: A4 and US Letter as Qt's own sizes (within its tolerance),
// any other as a size of its own.
inline QPageSize pageSizeOf(const Paper& paper)
{
    const QSizeF upright(std::min(paper.width, paper.height), std::max(paper.width, paper.height));
    return QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

// How the paper lies: landscape when it is wider than tall (a sheet of vertical cards).
inline QPageLayout::Orientation orientationOf(const Paper& paper)
{
    return paper.width > paper.height ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// How the document's page lies in the printer: upright for a sheet held turned, which the
// composer turns onto the page itself; otherwise as its paper lies.
inline QPageLayout::Orientation orientationOf(const Document& d)
{
    return d.Landscape ? QPageLayout::Portrait : orientationOf(d.paper);
}

}  // namespace pomelda
