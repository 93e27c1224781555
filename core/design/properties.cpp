/*
 * Turns the texts and choices of the property dialog into new item records, working on copies so
 * that the record passed in is left alone. Position texts become Offsets in checkPositionBoxes,
 * unplaceable tries those on the item, and the committed functions apply them. For a line,
 * committedLine and lengthFits share movedAndResized, so the check runs the same arithmetic as the
 * commit. Values out of range come back as an empty optional, a named box or false, and nothing is
 * kept between calls.
 */
#include "core/design/properties.h"

#include "core/base/numbers.h"
#include "core/base/text.h"
#include "core/base/units.h"
#include "core/design/card.h"

#include <cmath>
#include <limits>

namespace pomelda {
namespace {

// -1 and 0, as the yes/no fields hold them.
int16_t yesNo(bool b)
{
    return b ? -1 : 0;
}

bool finite(float a, float b)
{
    return std::isfinite(a) && std::isfinite(b);
}

// The line moved and made longer or shorter, as 確定 does; with `env`, the oblique case traces
// its working values.
LinItem movedAndResized(const LinItem& l, const LineEdit& e, const Environment* env)
{
    LinItem n = l;
    const float dx = e.move.right * TwipPerMm;
    const float dy = e.move.down * TwipPerMm;
    n.x1 += dx;
    n.x2 += dx;
    n.y1 += dy;
    n.y2 += dy;

    const float s = e.longer ? 1.0f : -1.0f;
    const float step = e.length * TwipPerMm;
    // The case is chosen from the moved ends. A point has to be tested first: the vertical case
    // would match it too, take `away` as -1 and send a longer line upwards.
    if (n.x1 == n.x2 && n.y1 == n.y2) {
        n.y2 += s * step;
    } else if (n.x1 == n.x2) {
        // The sign follows the way the line was drawn, since y2 may lie above y1. With y1 = 500
        // and y2 = 200, 100 twips longer gives `away` = -1 and y2 = 100, so the end still moves
        // away from the start.
        const float away = n.y2 > n.y1 ? 1.0f : -1.0f;
        n.y2 += s * away * step;
    } else if (n.y1 == n.y2) {
        const float away = n.x2 > n.x1 ? 1.0f : -1.0f;
        n.x2 += s * away * step;
    } else {
        const auto trace = [env](const std::string& text) {
            if (env) {
                putDbg(*env, text);
            }
        };
        trace("DataLin(SelectedLin).x2(1) = " + fmtGeneral(n.x2));
        trace("DataLin(SelectedLin).x2(1) = " + fmtGeneral(n.x2));
        // The added length stays in millimetres and is split by the ratios of the sides, which
        // have no unit; TwipPerMm enters only when the end is moved. With C = 300 and B = 400
        // twips, A is 500, and 10 mm gives C2 = 6 and B2 = 8. The signs of B and C carry the
        // direction, so no `away` is needed here.
        const float LenLineB = n.y2 - n.y1;
        const float LenLineC = n.x2 - n.x1;
        const float LenLineA = std::sqrt(LenLineB * LenLineB + LenLineC * LenLineC);
        const float LenLineA2 = e.length;
        const float LenLineB2 = LenLineA2 * (LenLineB / LenLineA);
        const float LenLineC2 = LenLineA2 * (LenLineC / LenLineA);
        trace("LenLineA = " + fmtGeneral(LenLineA) + ", LenLineB = " + fmtGeneral(LenLineB) +
              ", LenLineC = " + fmtGeneral(LenLineC));
        trace("LenLineA2 = " + fmtGeneral(LenLineA2) + ", LenLineB2 = " + fmtGeneral(LenLineB2) +
              ", LenLineC2 = " + fmtGeneral(LenLineC2));
        trace(std::string("optLen(0).Value = ") + (e.longer ? "True" : "False"));
        n.x2 += s * LenLineC2 * TwipPerMm;
        n.y2 += s * LenLineB2 * TwipPerMm;
        trace("DataLin(SelectedLin).x2(2) = " + fmtGeneral(n.x2));
    }
    // Stored as given; holding it between MinThickness and MaxThickness is the part of
    // readThickness.
    n.Width = e.thickness;
    return n;
}

}  // namespace

std::string captionTooLongMessage(size_t chars)
{
    return "文字列が長すぎます（" + std::to_string(chars) + "文字）。" + std::to_string(MaxCaptionChars) +
           "文字以内にしてください";
}

ItemRef selectedItem(const EditState& st)
{
    // Any kind other than 1 and 2 counts as a string. The index is passed on without a check
    // against the item lists.
    switch (st.SelectedKind) {
    case 1: return {ItemType::Picture, st.SelectedPic};
    case 2: return {ItemType::Line, st.SelectedLin};
    default: return {ItemType::String, st.SelectedStr};
    }
}

PositionCheck checkPositionBoxes(std::string_view right, std::string_view down)
{
    const std::optional<float> r = toSingle(typedNumber(right));
    if (!r) {
        return {std::nullopt, PropertyBox::Right};
    }
    const std::optional<float> d = toSingle(typedNumber(down));
    if (!d) {
        return {std::nullopt, PropertyBox::Down};
    }
    return {Offsets{*r, *d}, PropertyBox::Right};
}

std::optional<PropertyBox> unplaceable(const StrItem& s, Offsets move)
{
    // The card shows a string at StringOrigin + TwipPerMm x its place in millimetres.
    const float left = s.Left + move.right;
    // A place that is finite in millimetres can still overflow once it is turned into twips, so
    // both values are tested.
    if (!finite(left, StringOrigin.x + TwipPerMm * left)) {
        return PropertyBox::Right;
    }
    const float top = s.Top + move.down;
    if (!finite(top, StringOrigin.y + TwipPerMm * top)) {
        return PropertyBox::Down;
    }
    return std::nullopt;
}

std::optional<PropertyBox> unplaceable(const PicItem& p, Offsets move)
{
    // Tries the real commit on a copy, so the check cannot drift away from what committedPicture
    // stores.
    const PicItem n = committedPicture(p, move);
    if (!std::isfinite(n.Left)) {
        return PropertyBox::Right;
    }
    if (!std::isfinite(n.Top)) {
        return PropertyBox::Down;
    }
    return std::nullopt;
}

// Judges the move alone; an end carried too far by the length box is found by lengthFits.
std::optional<PropertyBox> unplaceable(const LinItem& l, Offsets move)
{
    const float dx = move.right * TwipPerMm;
    if (!finite(l.x1 + dx, l.x2 + dx)) {
        return PropertyBox::Right;
    }
    const float dy = move.down * TwipPerMm;
    if (!finite(l.y1 + dy, l.y2 + dy)) {
        return PropertyBox::Down;
    }
    return std::nullopt;
}

StrItem committedString(const StrItem& s, const StringEdit& e)
{
    StrItem n = s;
    // The sums are stored without an overflow test; unplaceable gives that answer for the same
    // record and offsets.
    n.Top += e.move.down;
    n.Left += e.move.right;
    n.FontName = e.fontName;
    // A size no 16-bit field holds cannot come from a font; should it, the item keeps its own.
    if (const std::optional<int16_t> size = roundToInt16(e.fontSize)) {
        n.FontSize = *size;
    }
    n.FontBold = yesNo(e.bold);
    n.FontItalic = yesNo(e.italic);
    n.Caption = oneLine(e.caption);
    return n;
}

PicItem committedPicture(const PicItem& p, Offsets move)
{
    PicItem n = p;
    n.Top += move.down * TwipPerMm;
    n.Left += move.right * TwipPerMm;
    return n;
}

LinItem committedLine(const LinItem& l, const LineEdit& e, const Environment& env)
{
    // The environment is what switches on the trace of the oblique case; lengthFits passes null,
    // so a mere trial leaves no trace lines.
    return movedAndResized(l, e, &env);
}

bool lengthFits(const LinItem& l, const LineEdit& e)
{
    const LinItem n = movedAndResized(l, e, nullptr);
    return finite(n.x1, n.y1) && finite(n.x2, n.y2);
}

float lineLengthMm(const LinItem& l)
{
    // Lines along an axis take the plain difference, which avoids the rounding and overflow that
    // squaring can bring. A point ends here too, with length 0.
    if (l.x1 == l.x2) {
        return std::fabs(l.y2 - l.y1) / TwipPerMm;
    }
    if (l.y1 == l.y2) {
        return std::fabs(l.x2 - l.x1) / TwipPerMm;
    }
    const float dy = l.y2 - l.y1;
    const float dx = l.x2 - l.x1;
    return std::sqrt(dy * dy + dx * dx) / TwipPerMm;
}

std::optional<float> readLength(std::string_view text)
{
    const double v = boxNumber(text);
    // Written as a negated comparison so that a NaN would be refused as well. It has to come
    // before the cast, because converting a double beyond the range of float is undefined.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) {
        return std::nullopt;
    }
    return static_cast<float>(v);
}

std::optional<int16_t> readThickness(std::string_view text)
{
    // Rounding comes before the range test: 99.4 becomes 99 and is accepted, while 0.5 goes to the
    // even 0 and is refused.
    const std::optional<int16_t> w = roundToInt16(boxNumber(text));
    if (!w || *w < MinThickness || *w > MaxThickness) {
        return std::nullopt;
    }
    return w;
}

std::optional<std::string> spinUp(std::string_view text)
{
    const double v = boxNumber(text);
    // The limit is compared with the value before rounding: 98.4 passes, rounds to 98 and gives
    // 99, while 99 stays. There is no lower limit, so -5 steps up to -4.
    if (!(v < MaxThickness)) {
        return std::nullopt;
    }
    // A value such as -3000000000 passes the limit but has no 32-bit form; the box then keeps its
    // text.
    const std::optional<int32_t> w = roundToInt32(v);
    if (!w) {
        return std::nullopt;
    }
    return fmtInt(static_cast<long long>(*w) + 1);
}

std::optional<std::string> spinDown(std::string_view text)
{
    const double v = boxNumber(text);
    // There is no upper limit, so 250 steps down to 249 and an oversized value can be brought back
    // into range. A value of 1 or less stays.
    if (!(v > MinThickness)) {
        return std::nullopt;
    }
    const std::optional<int32_t> w = roundToInt32(v);
    if (!w) {
        return std::nullopt;
    }
    return fmtInt(static_cast<long long>(*w) - 1);
}

bool showsPlaceholder(const StrItem& s)
{
    return s.Deleted == 0 && s.Caption.empty();
}

void traceDelete(const Environment& env, ItemRef item, int16_t count)
{
    // Set beforehand so that the pointer is valid even for a kind that none of the cases names.
    const char* kind = "Str";
    switch (item.kind) {
    case ItemType::String: kind = "Str"; break;
    case ItemType::Picture: kind = "Pic"; break;
    case ItemType::Line: kind = "Lin"; break;
    }
    putDbg(env, std::string("Selected") + kind + " = " + std::to_string(item.index) + ", Num" + kind + " = " +
                    std::to_string(count));
}

}  // namespace pomelda
