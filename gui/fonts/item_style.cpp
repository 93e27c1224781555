#include "gui/fonts/item_style.h"

#include <algorithm>

namespace pomelda {

QFont itemFont(const StrItem& s)
{
    QFont f(QString::fromStdString(s.FontName.empty() ? std::string(DefaultFace) : s.FontName));
    // A size of 0 or below (an item whose file gave none) is drawn at the smallest size, 1 pt.
    f.setPointSizeF(std::clamp<int>(s.FontSize, 1, MaxDrawnPointSize));
    f.setBold(s.FontBold != 0);
    f.setItalic(s.FontItalic != 0);
    return f;
}

QColor colorOf(int32_t value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace pomelda
