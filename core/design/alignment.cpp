/*
 * Works out an aligned string's left edge and turns the alignment commands into edits of its
 * record. alignedAtDistance, centred and unlocked each take a copy of the record and return it
 * changed; the three commands fetch the live record, pass it through one of them and hand the
 * result to the editor, which does the writing.
 */
#include "core/design/alignment.h"

#include "core/base/numbers.h"
#include "core/design/card.h"
#include "core/design/editor.h"

#include <cmath>
#include <optional>

namespace pomelda {
namespace {

bool isAligned(int16_t AlignType)
{
    return AlignType == AlignLeft || AlignType == AlignRight || AlignType == AlignCentre;
}

// The record of live string `i`, or nothing.
std::optional<StrItem> liveString(const Document& d, int i)
{
    if (i < 0 || i >= d.NumStr || static_cast<size_t>(i) >= d.DataStr.size()) {
        return std::nullopt;
    }
    const StrItem& s = d.DataStr[static_cast<size_t>(i)];
    // A deleted string keeps its slot in the array, so a valid index alone does not make it live.
    if (s.Deleted != 0) {
        return std::nullopt;
    }
    return s;
}

}  // namespace

float alignedLeft(int16_t AlignType, float AlignDistance, float cardLeft, float cardWidth, float textWidth,
                  float freeLeft)
{
    switch (AlignType) {
    case AlignLeft: return cardLeft + TwipPerMm * AlignDistance;
    // The right end is fixed and the text grows leftwards: a card at 120, 3000 wide, with a text
    // 500 wide and 2 mm in, gives 3120 - (500 + 113.4) = 2506.6.
    case AlignRight: return (cardLeft + cardWidth) - (textWidth + TwipPerMm * AlignDistance);
    case AlignCentre: return cardLeft + cardWidth / 2 - textWidth / 2;
    default: return freeLeft;
    }
}

StrItem alignedAtDistance(StrItem s, int16_t AlignMode, float distance)
{
    // Any mode other than AlignLeft is taken as right alignment.
    s.AlignType = AlignMode == AlignLeft ? AlignLeft : AlignRight;
    s.AlignTargetType = 0;
    s.AlignTargetNo = 0;
    s.AlignDistance = distance;
    return s;
}

StrItem centred(StrItem s)
{
    s.AlignType = AlignCentre;
    s.AlignTargetType = 0;
    s.AlignTargetNo = 0;
    return s;
}

StrItem unlocked(StrItem s, Twips shownLeft)
{
    // A free string already stands where its Left puts it: writing the place back would only
    // add the rounding of the round trip to a value the user typed.
    if (isAligned(s.AlignType)) {
        // Takes off the origin that stringLeft adds: a label shown at 767 twips gives 567 / 56.7 =
        // 10 mm.
        s.Left = toMm(Twips{shownLeft.value - StringOrigin.x}).value;
    }
    s.AlignType = AlignFree;
    return s;
}

bool alignStringAt(Editor& editor, int i, int16_t AlignMode, float distance)
{
    const std::optional<StrItem> s = liveString(editor.document(), i);
    return s && editor.setString(i, alignedAtDistance(*s, AlignMode, distance), Mark::Changed);
}

bool centreString(Editor& editor, int i)
{
    const std::optional<StrItem> s = liveString(editor.document(), i);
    return s && editor.setString(i, centred(*s));
}

bool unlockString(Editor& editor, int i, Twips shownLeft)
{
    const std::optional<StrItem> s = liveString(editor.document(), i);
    return s && editor.setString(i, unlocked(*s, shownLeft));
}

std::string distancePrompt(int16_t AlignMode)
{
    return AlignMode == AlignRight ? "ラベルの右端から" : "ラベルの左端から";
}

std::string shownDistance(const StrItem& s)
{
    // A centred string passes this test too and shows the distance it has kept.
    return s.AlignType > 0 ? fmtGeneral(s.AlignDistance) : std::string();
}

float distanceFromText(std::string_view text)
{
    // A distance no single holds could be neither shown nor saved.
    const auto d = static_cast<float>(boxNumber(text));
    return std::isfinite(d) ? d : 0;
}

}  // namespace pomelda
