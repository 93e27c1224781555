#include "core/design/alignment.h"

#include "core/base/units.h"

namespace pomelda {

float alignedLeft(int16_t AlignType, float AlignDistance, float cardLeft, float cardWidth, float textWidth,
                  float freeLeft)
{
    switch (AlignType) {
    case AlignLeft: return cardLeft + TwipPerMm * AlignDistance;
    case AlignRight: return (cardLeft + cardWidth) - (textWidth + TwipPerMm * AlignDistance);
    case AlignCentre: return cardLeft + cardWidth / 2 - textWidth / 2;
    default: return freeLeft;
    }
}

}  // namespace pomelda
