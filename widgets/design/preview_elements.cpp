#include "widgets/design/preview_elements.h"

#include <algorithm>

namespace pomelda {

QRect toPixels(const ScreenScale& scale, const QRectF& r)
{
    const int x = scale.toPixelsX(r.left());
    const int y = scale.toPixelsY(r.top());
    const int w = scale.toPixelsX(double(r.left()) + r.width()) - x;
    const int h = scale.toPixelsY(double(r.top()) + r.height()) - y;
    return {x, y, std::max(w, 0), std::max(h, 0)};
}

}  // namespace pomelda
