/*
 * Turns mouse steps on the card into moves of labels, picture boxes and lines, and finished drags
 * into records for the editor. step() sends each press, move, release or lost release to its
 * handler, which hands positions in twips to the core's functions and applies their answers to the
 * preview. The handlers share the drag flags and current indices in State, and pressedAt_, which a
 * started press fills and a release reads. cancel() puts an element back from the document's
 * record.
 */
#include "widgets/design/card_mouse.h"

#include "core/design/adding.h"
#include "core/design/editor.h"
#include "core/design/line_drag.h"
#include "core/design/mouse.h"
#include "core/design/picture_drag.h"
#include "core/design/string_drag.h"
#include "gui/fonts/item_style.h"
#include "widgets/design/card_refresh.h"

#include <QGuiApplication>
#include <QLabel>

namespace pomelda {
namespace {

using MouseStep = CardPreview::MouseStep;
using DragLayer = CardPreview::DragLayer;

// The button codes of the mouse work; 0 for a button it does not know.
int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return ButtonLeft;
    case Qt::RightButton: return ButtonRight;
    case Qt::MiddleButton: return ButtonMiddle;
    default: return 0;
    }
}

PressedKind pressedKind(ElementKind k)
{
    switch (k) {
    case ElementKind::String: return PressedKind::String;
    case ElementKind::Picture: return PressedKind::Picture;
    case ElementKind::Background: break;
    }
    return PressedKind::Background;
}

// The preview may hold no pressed element while one of these flags is still set, so callers test
// both.
bool dragUnderWay(const State& st)
{
    return st.flgDrag == 1 || st.stsLine == 1 || st.flgMoveLin == 1;
}

TwipsRect recordBox(const PicItem& p)
{
    return {p.Left, p.Top, p.Width, p.Height};
}

}  // namespace

// `hint` is dereferenced and `foreground` called without a test, so both must be set; only
// onOpenProperty may stay empty.
CardMouse::CardMouse(State& st, Editor& editor, CardPreview& preview, QLabel* hint, std::function<bool()> foreground)
    : st_(st), editor_(editor), preview_(preview), hint_(hint), foreground_(std::move(foreground))
{
}

CardMouse::~CardMouse()
{
    // Qt keeps override cursors on a stack, so only an override pushed here may be popped; one
    // restore too many would take away another part's cursor.
    if (shownPointer_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void CardMouse::addString()
{
    std::optional<NewString> s = newString(editor_.document(), preview_.cardRect());
    if (!s) {
        return;
    }
    // The record's width is its label's, so the label takes the caption before the add.
    LabelRef label = preview_.label1(s->index);
    label.setContent(QString::fromStdString(s->record.Caption), itemFont(s->record), colorOf(s->record.Color));
    s->record.Width = toMm(Twips{label.widthTwips()}).value;
    // The label was prepared under the index newString() foresaw. If the editor does not answer
    // with that same index, the label is neither placed nor shown.
    if (editor_.addString(s->record) != s->index) {
        return;
    }
    label.moveToTwips(s->labelAt);
    label.show();
}

void CardMouse::addPicture()
{
    const PicItem p = newPicture(preview_.cardRect());
    const std::optional<int> index = editor_.addPicture(p);
    if (!index) {
        return;
    }
    // The placeholder is read the way a refresh reads a picture, its failures handled alike.
    loadPicture(st_, preview_, *index, p.Name);
    // pic1() grows the preview's arrays to reach a new index, so the box need not exist
    // beforehand.
    PictureRef box = preview_.pic1(*index);
    box.setTwips(recordBox(p));
    box.show();
}

void CardMouse::addLine()
{
    const LinItem l = newLine(preview_.cardRect());
    const std::optional<int> index = editor_.addLine(l);
    if (!index) {
        return;
    }
    LineRef e = preview_.lin1(*index);
    e.setEnds({l.x1, l.y1}, {l.x2, l.y2});
    e.setPen(l.Width, l.Color);
    e.show();
}

std::optional<Qt::CursorShape> CardMouse::cursorFor(int16_t shape)
{
    switch (shape) {
    case PointerArrow: return std::nullopt;
    case PointerMove: return Qt::SizeAllCursor;
    case PointerLineEnd: return Qt::SizeFDiagCursor;
    case PointerHeight: return Qt::SizeVerCursor;
    case PointerWidth: return Qt::SizeHorCursor;
    case 11: return Qt::WaitCursor;
    // Any other code forces the arrow on the whole application, whereas PointerArrow removes the
    // override.
    default: return Qt::ArrowCursor;
    }
}

// Keeps at most one override on Qt's stack: the first shape pushes, another shape replaces it in
// place, and PointerArrow pops it. Going from PointerMove to PointerWidth to PointerArrow is thus
// one push, one change and one restore.
void CardMouse::applyPointer()
{
    const std::optional<Qt::CursorShape> want = cursorFor(st_.MousePointer);
    if (!want) {
        if (shownPointer_) {
            QGuiApplication::restoreOverrideCursor();
            shownPointer_.reset();
        }
        return;
    }
    // An empty shownPointer_ equals no code, so a first shape always gets past this test.
    if (shownPointer_ == st_.MousePointer) {
        return;
    }
    if (shownPointer_) {
        QGuiApplication::changeOverrideCursor(*want);
    } else {
        QGuiApplication::setOverrideCursor(*want);
    }
    shownPointer_ = st_.MousePointer;
}

void CardMouse::showHint(const std::string& text)
{
    if (text.empty()) {
        hint_->hide();
        return;
    }
    hint_->setText(QString::fromStdString(text));
    hint_->show();
}

void CardMouse::step(const MouseStep& m)
{
    switch (m.kind) {
    case MouseStep::Press: previewPress(m); break;
    case MouseStep::Move: previewMove(m); break;
    case MouseStep::Release: previewRelease(m); break;
    case MouseStep::Lost: cancel(m.target); break;
    }
    applyPointer();
}

void CardMouse::previewPress(const MouseStep& m)
{
    const int button = buttonCode(m.button);
    // A button without a code, such as a side button, never reaches the core, so it starts no drag
    // and opens no dialog.
    if (button == 0) {
        return;
    }
    PressResult r = PressResult::Nothing;
    const int i = m.target.index;
    switch (m.target.kind) {
    case ElementKind::String: {
        const LabelRef label = preview_.label1(i);
        r = pressString(st_, i, button, m.at, {label.leftTwips(), label.topTwips()}, foreground_());
        break;
    }
    case ElementKind::Picture: r = pressPicture(st_, i, button, m.at, preview_.pic1(i).twips(), foreground_()); break;
    case ElementKind::Background: r = pressBackground(st_, button, m.at); break;
    }
    // A started drag must note the element's place and set up the drag layers now, before the
    // first move shifts it.
    if (r == PressResult::Started) {
        pressStarted(m.target);
    } else if (r == PressResult::OpenProperty && onOpenProperty) {
        // The edit target (SelectedKind and its index) has been set.
        onOpenProperty();
    }
}

void CardMouse::pressStarted(const ElementHit& target)
{
    switch (target.kind) {
    case ElementKind::String:
        // twips() refers to the label's live rectangle; the assignment copies it, so later moves
        // leave the starting place intact.
        pressedAt_ = preview_.label1(target.index).twips();
        preview_.beginDrag(DragLayer::Label, target.index);
        break;
    case ElementKind::Picture:
        pressedAt_ = preview_.pic1(target.index).twips();
        preview_.beginDrag(DragLayer::Picture, target.index);
        break;
    // A line has no box to remember: pressedAt_ keeps its former value, which the background
    // release does not read.
    case ElementKind::Background:
        // A whole-line move repaints only its line; so does an end drag.
        if (st_.CurrLin >= 0 && st_.CurrLin < preview_.lin1Count()) {
            preview_.beginDrag(DragLayer::Line, st_.CurrLin);
        }
        break;
    }
}

void CardMouse::previewMove(const MouseStep& m)
{
    const int i = m.target.index;
    switch (m.target.kind) {
    case ElementKind::String: {
        LabelRef label = preview_.label1(i);
        if (st_.flgDrag == 1) {
            label.moveToTwips(dragString(st_, i, m.at, {label.leftTwips(), label.topTwips()}));
        } else if (const std::optional<StringHover> h = hoverString(st_, i)) {
            // Without a drag only the shown label gets the new width; no record goes to the
            // editor.
            label.setWidthTwips(h->labelWidth);
            showHint(h->hint);
        }
        break;
    }
    case ElementKind::Picture:
        if (st_.flgDrag == 1) {
            // The box that moves is CurrPic, not the step's target. The range is tested first
            // because pic1() would append boxes for an index past the end.
            if (st_.CurrPic >= 0 && st_.CurrPic < preview_.pic1Count()) {
                PictureRef box = preview_.pic1(st_.CurrPic);
                // Shift is read at each step, so pressing it or letting it go in mid-drag counts
                // from the next move.
                box.setTwips(
                    dragPicture(st_, m.at, box.twips(), m.modifiers.testFlag(Qt::ShiftModifier), preview_.scale()));
            }
        } else {
            hoverPicture(st_, i, m.at, preview_.pic1(i).twips());
        }
        break;
    case ElementKind::Background: {
        const BackgroundMove b = moveOverBackground(st_, m.at);
        if (b.draw && b.draw->index < preview_.lin1Count()) {
            preview_.lin1(b.draw->index).setEnds(b.draw->p1, b.draw->p2);
        }
        if (b.hideHint) {
            hint_->hide();
        }
        break;
    }
    }
}

void CardMouse::previewRelease(const MouseStep& m)
{
    switch (m.target.kind) {
    case ElementKind::String: {
        // The dragged label gives back its place and the size its font was realised at; a size
        // the label is not drawn at (beyond the drawing limit) stays as the record has it.
        ShownLabel shown{{pressedAt_.left, pressedAt_.top}, 0};
        const int i = st_.CurrStr;
        // Without a drag, or with an index that the document or the preview does not hold, `shown`
        // keeps the pressed corner and size 0.
        if (st_.flgDrag == 1 && i >= 0 && i < st_.NumStr && i < preview_.label1Count()) {
            const LabelRef l = preview_.label1(i);
            const int16_t asked = editor_.document().DataStr[static_cast<size_t>(i)].FontSize;
            // A FontSize from 1 to MaxDrawnPointSize gives the realised size; 0 or
            // MaxDrawnPointSize + 1 passes the record's own number through.
            const bool drawnAsAsked = asked >= 1 && asked <= MaxDrawnPointSize;
            shown = {{l.leftTwips(), l.topTwips()}, drawnAsAsked ? l.realisedPointSize() : asked};
        }
        if (const std::optional<MovedString> moved = releaseString(st_, {pressedAt_.left, pressedAt_.top}, shown)) {
            editor_.setString(moved->index, moved->record);
        }
        hint_->hide();
        break;
    }
    case ElementKind::Picture: {
        const int i = st_.CurrPic;
        // When CurrPic names no box, the starting rectangle stands in, so the core sees equal
        // start and end.
        const TwipsRect box = i >= 0 && i < preview_.pic1Count() ? preview_.pic1(i).twips() : pressedAt_;
        if (const std::optional<MovedPicture> moved = releasePicture(st_, pressedAt_, box)) {
            editor_.setPicture(moved->index, moved->record);
        }
        break;
    }
    case ElementKind::Background: {
        // A line moved or stretched marks the layout changed, as every other item does: an
        // edit that the save question never asks about would be lost on leaving.
        const BackgroundRelease r = releaseBackground(st_, m.at);
        if (r.moved) {
            editor_.setLine(r.moved->index, r.moved->record);
        }
        if (r.draw && r.draw->index < preview_.lin1Count()) {
            preview_.lin1(r.draw->index).setEnds(r.draw->p1, r.draw->p2);
        }
        break;
    }
    }
    // `buttons` holds what is still down after this release. If left goes up while right is held,
    // the drag layers stay until right goes up too.
    if (m.buttons == Qt::NoButton) {
        preview_.endDrag();
    }
}

void CardMouse::cancel(std::optional<ElementHit> pressed)
{
    // `pressed` is a copy, so it stays usable whatever happens to the preview's own.
    preview_.dropPress();
    // With no element and no drag only the layers are dropped; the core's state, the hint and the
    // pointer stay as they are.
    if (!pressed && !dragUnderWay(st_)) {
        preview_.endDrag();
        return;
    }
    // A drag flag without a known element is cancelled as a press on the background.
    const DragCancelled c = cancelDrag(st_, pressedKind(pressed ? pressed->kind : ElementKind::Background));
    const Document& doc = editor_.document();
    switch (c.kind) {
    case DragCancelled::String: placeStringFromRecord(st_, preview_, c.index); break;
    case DragCancelled::Picture:
        // The index must fit both the document and the preview: with NumPic at 2, index 2 is
        // refused even if a third box exists. Lines follow the same rule.
        if (c.index >= 0 && c.index < doc.NumPic && c.index < preview_.pic1Count()) {
            preview_.pic1(c.index).setTwips(recordBox(doc.DataPic[static_cast<size_t>(c.index)]));
        }
        break;
    case DragCancelled::LineEnd:
    case DragCancelled::LineMove:
        if (c.index >= 0 && c.index < doc.NumLin && c.index < preview_.lin1Count()) {
            const LinItem& l = doc.DataLin[static_cast<size_t>(c.index)];
            preview_.lin1(c.index).setEnds({l.x1, l.y1}, {l.x2, l.y2});
        }
        break;
    case DragCancelled::None: break;
    }
    hint_->hide();
    preview_.endDrag();
    // windowDeactivated() gets here without step(), which otherwise applies the pointer. After a
    // Lost step the second call finds nothing to change.
    applyPointer();
}

void CardMouse::left()
{
    // Off the card nothing can be grabbed: the pointer and the hint go, unless a drag holds them.
    if (preview_.pressedElement() || dragUnderWay(st_)) {
        return;
    }
    // The override covers the whole application, so a grab shape left set would follow the pointer
    // onto other widgets.
    st_.MousePointer = PointerArrow;
    hint_->hide();
    applyPointer();
}

void CardMouse::windowDeactivated()
{
    // Either sign is enough: a press that started no drag is dropped too, and a drag with no
    // pressed element reaches cancel() with an empty one.
    if (preview_.pressedElement() || dragUnderWay(st_)) {
        cancel(preview_.pressedElement());
    }
}

}  // namespace pomelda
