/*
 * Applies edits to the layout in a State and keeps them as steps that can be undone and redone. An
 * edit opens a step, touch or touchSheet copies the old values before the first write, and closing
 * the outermost step reads the new values, drops what did not change and files the rest in the
 * history. Undo and redo put those copies back and move position_, the number of steps now in
 * force. Comparing it with the saved position gives flgChange after an undo or redo. Observers are
 * told once the document holds the new values.
 */
#include "core/design/editor.h"

#include <algorithm>
#include <limits>

namespace pomelda {
namespace {

template <class T>
bool isItem(const std::vector<T>& items, int16_t count, int i)
{
    // The count and the array's length are held separately, so an index has to lie below both.
    return i >= 0 && i < count && static_cast<size_t>(i) < items.size();
}

// The memory a text holds beyond its own object.
size_t heap(const std::string& s)
{
    // A string with no more capacity than an empty one keeps its text inside the object, which
    // sizeof already counts. Beyond that the block is the capacity plus one byte for the closing
    // zero.
    static const size_t inPlace = std::string().capacity();
    return s.capacity() > inPlace ? s.capacity() + 1 : 0;
}

size_t heap(const StrItem& s)
{
    return heap(s.FontName) + heap(s.Caption);
}
size_t heap(const PicItem& p)
{
    return heap(p.Name);
}
size_t heap(const LinItem&)
{
    return 0;
}

size_t heap(const PanelTexts& panel)
{
    size_t n = 0;
    for (int i = 0; i < PanelFieldCount; ++i) {
        n += heap(panel[static_cast<PanelField>(i)]);
    }
    return n;
}

}  // namespace

Editor::Editor(State& st) : st_(st) {}

void Editor::addObserver(EditorObserver* o)
{
    // A second registration is ignored, as the observer would otherwise be told of each change
    // twice.
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end()) {
        observers_.push_back(o);
    }
}

void Editor::removeObserver(EditorObserver* o)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

int16_t Editor::count(ItemType kind) const
{
    switch (kind) {
    case ItemType::String: return st_.NumStr;
    case ItemType::Picture: return st_.NumPic;
    case ItemType::Line: return st_.NumLin;
    }
    return 0;
}

size_t Editor::size(ItemType kind) const
{
    switch (kind) {
    case ItemType::String: return st_.DataStr.size();
    case ItemType::Picture: return st_.DataPic.size();
    case ItemType::Line: return st_.DataLin.size();
    }
    return 0;
}

void Editor::resize(ItemType kind, size_t n)
{
    switch (kind) {
    case ItemType::String: st_.DataStr.resize(n); break;
    case ItemType::Picture: st_.DataPic.resize(n); break;
    case ItemType::Line: st_.DataLin.resize(n); break;
    }
}

Editor::Record Editor::record(ItemRef item) const
{
    // An index past the end gives a blank record, which is what an add has as its old value. A
    // negative index turns into a huge one here and ends the same way.
    const auto at = static_cast<size_t>(item.index);
    switch (item.kind) {
    case ItemType::String: return at < st_.DataStr.size() ? st_.DataStr[at] : StrItem{};
    case ItemType::Picture: return at < st_.DataPic.size() ? st_.DataPic[at] : PicItem{};
    case ItemType::Line: return at < st_.DataLin.size() ? st_.DataLin[at] : LinItem{};
    }
    return StrItem{};
}

// The record must be of the kind the item names, or std::get throws. The count is set outright
// rather than raised, so the same call serves an add, an undo and a redo.
void Editor::put(ItemRef item, const Record& r, int16_t n)
{
    const auto at = static_cast<size_t>(item.index);
    switch (item.kind) {
    case ItemType::String:
        ensureElement(st_.DataStr, at);
        st_.DataStr[at] = std::get<StrItem>(r);
        st_.NumStr = n;
        break;
    case ItemType::Picture:
        ensureElement(st_.DataPic, at);
        st_.DataPic[at] = std::get<PicItem>(r);
        st_.NumPic = n;
        break;
    case ItemType::Line:
        ensureElement(st_.DataLin, at);
        st_.DataLin[at] = std::get<LinItem>(r);
        st_.NumLin = n;
        break;
    }
}

// The values go in by position, so their order has to match SheetPart. A field added here must
// also be written back by setSheet, or undo would leave it as it is.
Editor::SheetPart Editor::sheet() const
{
    return {st_.panel, st_.yy0,  st_.xx0,   st_.WidthLabel, st_.HeightLabel, st_.ColLabel,  st_.RowLabel,
            st_.GapX,  st_.GapY, st_.NextX, st_.NextY,      st_.paper,       st_.Landscape, st_.MergeFile};
}

void Editor::setSheet(const SheetPart& s)
{
    st_.panel = s.panel;
    st_.yy0 = s.yy0;
    st_.xx0 = s.xx0;
    st_.WidthLabel = s.WidthLabel;
    st_.HeightLabel = s.HeightLabel;
    st_.ColLabel = s.ColLabel;
    st_.RowLabel = s.RowLabel;
    st_.GapX = s.GapX;
    st_.GapY = s.GapY;
    st_.NextX = s.NextX;
    st_.NextY = s.NextY;
    st_.paper = s.paper;
    st_.Landscape = s.Landscape;
    st_.MergeFile = s.MergeFile;
}

// Must run before the item is written. Only the first call for an item in a step takes a copy, so
// several edits of it undo together to the record before the first. The after values are
// placeholders until finishStep reads the real ones.
void Editor::touch(ItemRef item)
{
    for (const ItemChange& c : open_.items) {
        if (c.item == item) {
            return;
        }
    }
    const Record r = record(item);
    const int16_t n = count(item.kind);
    const size_t z = size(item.kind);
    open_.items.push_back({item, r, r, n, n, z, z});
}

void Editor::touchSheet()
{
    if (!open_.sheetBefore) {
        open_.sheetBefore = sheet();
    }
}

void Editor::beginStep()
{
    ++depth_;
}

void Editor::endStep()
{
    // An end without an open step does nothing, as happens when resetHistory has set the depth to
    // 0 in between.
    if (depth_ == 0) {
        return;
    }
    if (--depth_ == 0) {
        finishStep();
    }
}

void Editor::finishStep()
{
    Step step = std::move(open_);
    // A moved-from optional still holds a value: without this reset touchSheet would find
    // sheetBefore set and skip the copy for the next step.
    open_ = Step{};
    step.marks = openMarks_;
    step.joins = openJoins_;
    openMarks_ = false;
    openJoins_ = 0;
    // What the step left as it found is no change.
    for (ItemChange& c : step.items) {
        c.after = record(c.item);
        c.countAfter = count(c.item.kind);
        c.sizeAfter = size(c.item.kind);
    }
    // The count is compared as well because adding a blank record past the end leaves before and
    // after equal, and only the count shows the add.
    step.items.erase(
        std::remove_if(step.items.begin(), step.items.end(),
                       [](const ItemChange& c) { return c.before == c.after && c.countBefore == c.countAfter; }),
        step.items.end());
    if (step.sheetBefore) {
        step.sheetAfter = sheet();
        if (*step.sheetAfter == *step.sheetBefore) {
            step.sheetBefore.reset();
            step.sheetAfter.reset();
        }
    }
    // The mark goes with the empty step, so a size box that is accepted without a change does not
    // set flgChange.
    if (step.items.empty() && !step.sheetBefore) {
        return;
    }
    // Only a step with items remembers a side; undoing a step of the sheet alone leaves the shown
    // side as it is.
    if (!step.items.empty()) {
        step.side = st_.shownSide;
    }
    // More typing into the box of the last step joins it.
    if (step.joins != 0 && step.items.empty() && position_ == history_.size() && position_ > 0 &&
        history_.back().joins == step.joins && saved_ != position_) {
        // Only sheetAfter moves on, so typing 5 and then 50 is undone in one go to the text before
        // the 5. The test above refuses this when steps are waiting to be redone or when the save
        // stands at this position, since the saved state would then be overwritten in the history.
        Step& last = history_.back();
        last.sheetAfter = step.sheetAfter;
        last.marks = last.marks || step.marks;
        if (last.sheetAfter == last.sheetBefore) {
            // Typed back to what it was: the step is no change any more.
            historyBytes_ -= last.bytes;
            // With the save at position 0, typing 50 over 5 and then 5 again drops the only step;
            // position_ is back at 0 and followHistory clears flgChange.
            history_.pop_back();
            position_ = history_.size();
            followHistory();
        } else {
            recount(last);
            if (last.marks) {
                st_.flgChange = 1;
            }
        }
        tellSheet();
        tellHistory();
        return;
    }
    // A new step ends the steps that were undone: they can no longer be redone.
    dropRedo();
    // The saved state was among the steps just dropped: saved at 3, undone to 1, then edited. If
    // the 3 were kept, two more edits would reach position 3 and pass for the saved layout.
    if (saved_ && *saved_ > position_) {
        saved_.reset();
    }
    history_.push_back(std::move(step));
    position_ = history_.size();
    recount(history_.back());
    if (history_.back().marks) {
        st_.flgChange = 1;
    }
    for (const ItemChange& c : history_.back().items) {
        tellItem(c.item);
    }
    if (history_.back().sheetBefore) {
        tellSheet();
    }
    tellHistory();
}

// Takes the step's old size out of the total before adding the new one, so a step that grows by
// joining is not counted twice.
void Editor::recount(Step& s)
{
    historyBytes_ -= s.bytes;
    s.bytes = sizeof(Step) + s.items.capacity() * sizeof(ItemChange);
    for (const ItemChange& c : s.items) {
        s.bytes += std::visit([](const auto& r) { return heap(r); }, c.before);
        s.bytes += std::visit([](const auto& r) { return heap(r); }, c.after);
    }
    if (s.sheetBefore) {
        s.bytes += heap(s.sheetBefore->panel) + heap(s.sheetAfter->panel) + s.sheetBefore->MergeFile.capacity() +
                   s.sheetAfter->MergeFile.capacity();
    }
    historyBytes_ += s.bytes;
    trim();
}

// Undone steps lie at the end, and at position_ 0 the front step is one of them. The loop stops
// there, since dropping it would leave the later ones to be redone on a document they do not fit.
void Editor::trim()
{
    // The oldest step goes first; the step just made stays, whatever it holds.
    while (historyBytes_ > HistoryBudget && history_.size() > 1 && position_ > 0) {
        historyBytes_ -= history_.front().bytes;
        history_.pop_front();
        --position_;
        // A save before the dropped step can no longer be reached by undo.
        if (saved_) {
            // All positions move down by one with the front step gone: a save at 3 becomes 2. A
            // save at 0 becomes empty, and followHistory then reports a change whatever the
            // position.
            saved_ = *saved_ == 0 ? std::nullopt : std::optional<size_t>(*saved_ - 1);
        }
    }
}

void Editor::dropRedo()
{
    while (history_.size() > position_) {
        historyBytes_ -= history_.back().bytes;
        history_.pop_back();
    }
}

template <class T>
std::optional<int> Editor::add(ItemType kind, const T& record)
{
    const int16_t n = count(kind);
    // The new count has to fit 16 bits, so 32,766 items still take one more and 32,767 do not. A
    // negative count would give a negative index.
    if (n < 0 || n == std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    const ItemRef item{kind, n};
    EditStep step(*this);
    // Comes before put so that undo knows the array's old length and whatever record it held at
    // this index.
    touch(item);
    put(item, record, static_cast<int16_t>(n + 1));
    return item.index;
}

template <class T>
bool Editor::set(std::vector<T>& items, ItemType kind, int i, const T& record, Mark mark)
{
    if (!isItem(items, count(kind), i)) {
        return false;
    }
    // Setting an equal record succeeds without a step, so a Mark::Changed passed with it has no
    // effect.
    if (items[static_cast<size_t>(i)] == record) {
        return true;
    }
    EditStep step(*this);
    touch({kind, i});
    items[static_cast<size_t>(i)] = record;
    // One marked edit marks the whole step; a later unmarked one in the same step does not take
    // that back.
    openMarks_ = openMarks_ || mark == Mark::Changed;
    return true;
}

std::optional<int> Editor::addString(const StrItem& s)
{
    return add(ItemType::String, s);
}

std::optional<int> Editor::addPicture(const PicItem& p)
{
    return add(ItemType::Picture, p);
}

std::optional<int> Editor::addLine(const LinItem& l)
{
    return add(ItemType::Line, l);
}

bool Editor::setString(int i, const StrItem& s, Mark mark)
{
    return set(st_.DataStr, ItemType::String, i, s, mark);
}

bool Editor::setPicture(int i, const PicItem& p, Mark mark)
{
    return set(st_.DataPic, ItemType::Picture, i, p, mark);
}

bool Editor::setLine(int i, const LinItem& l, Mark mark)
{
    return set(st_.DataLin, ItemType::Line, i, l, mark);
}

bool Editor::remove(ItemRef item)
{
    switch (item.kind) {
    case ItemType::String: {
        if (!isItem(st_.DataStr, st_.NumStr, item.index)) {
            return false;
        }
        // The record stays in its slot with a flag, so the indexes of later items and the count
        // hold. The step keeps the full old record, from which undo brings back the caption and
        // Top cleared here.
        StrItem s = st_.DataStr[static_cast<size_t>(item.index)];
        s.Deleted = 1;
        s.Caption.clear();
        s.Top = 0;
        return setString(item.index, s);
    }
    case ItemType::Picture: {
        if (!isItem(st_.DataPic, st_.NumPic, item.index)) {
            return false;
        }
        PicItem p = st_.DataPic[static_cast<size_t>(item.index)];
        p.Deleted = 1;
        return setPicture(item.index, p);
    }
    case ItemType::Line: {
        if (!isItem(st_.DataLin, st_.NumLin, item.index)) {
            return false;
        }
        LinItem l = st_.DataLin[static_cast<size_t>(item.index)];
        l.Deleted = 1;
        return setLine(item.index, l);
    }
    }
    return false;
}

std::optional<int> Editor::copyLine(int i)
{
    if (!isItem(st_.DataLin, st_.NumLin, i)) {
        return std::nullopt;
    }
    const LinItem& from = st_.DataLin[static_cast<size_t>(i)];
    // A separate object, so it stays valid when addLine grows the array that `from` points into.
    // Fields not copied below, Deleted among them, keep their defaults.
    LinItem copy;
    copy.x1 = from.x1;
    copy.x2 = from.x2;
    copy.y1 = from.y1 + CopyOffset;
    copy.y2 = from.y2 + CopyOffset;
    copy.Width = from.Width;
    copy.Color = from.Color;
    return addLine(copy);
}

void Editor::changePanel(PanelField f, const std::string& text)
{
    if (st_.panel[f] == text) {
        return;
    }
    EditStep step(*this);
    touchSheet();
    panelChanged(st_, f, text);
    openMarks_ = true;
    // Only a change that is a step of its own may join the last one; inside a larger step the
    // depth is above 1. The 1 added keeps field 0 apart from the 0 that means no joining.
    if (depth_ == 1) {
        openJoins_ = static_cast<int>(f) + 1;
    }
}

void Editor::changePaper(const Paper& paper, bool landscape)
{
    if (st_.paper == paper && st_.Landscape == landscape) {
        return;
    }
    EditStep step(*this);
    touchSheet();
    st_.paper = paper;
    st_.Landscape = landscape;
    openMarks_ = true;
}

void Editor::changeMergeFile(const std::string& stored)
{
    if (st_.MergeFile == stored) {
        return;
    }
    EditStep step(*this);
    touchSheet();
    st_.MergeFile = stored;
    openMarks_ = true;
}

SizeCheck Editor::leaveSizeBox(PanelField f, std::string_view text)
{
    EditStep step(*this);
    // The copy has to be taken before sizeBoxLeft, which works on the state directly.
    touchSheet();
    const int16_t changed = st_.flgChange;
    const SizeCheck check = sizeBoxLeft(st_, f, text);
    // Whether the box changed the layout is the history's to say.
    st_.flgChange = changed;
    // If the sheet changes on any other result, that is still a step to undo, but one that does
    // not mark the layout.
    openMarks_ = openMarks_ || check == SizeCheck::Accepted;
    return check;
}

void Editor::apply(const Step& s, bool forward)
{
    // Taken back in the reverse order they were made, so that an add undone after a change of
    // the same item leaves the count it had first.
    if (forward) {
        // The after values were read when the step closed, so with two adds in one step the first
        // already sets the final count and length.
        for (const ItemChange& c : s.items) {
            put(c.item, c.after, c.countAfter);
            resize(c.item.kind, c.sizeAfter);
        }
    } else {
        // An add taken back gives its array the size it had, so that the document is the one
        // before the add, element for element.
        for (auto c = s.items.rbegin(); c != s.items.rend(); ++c) {
            put(c->item, c->before, c->countBefore);
            resize(c->item.kind, c->sizeBefore);
        }
    }
    if (s.sheetBefore) {
        setSheet(forward ? *s.sheetAfter : *s.sheetBefore);
    }
    // Told only after all items and the sheet are in place, so no observer sees a step half
    // applied.
    for (const ItemChange& c : s.items) {
        tellItem(c.item);
    }
    if (s.sheetBefore) {
        tellSheet();
    }
}

void Editor::undo()
{
    // Refused while a step is open, because its copies of old values would no longer fit the
    // document.
    if (depth_ > 0 || !canUndo()) {
        return;
    }
    if (const std::optional<Side> side = undoSide()) {
        showSide(*side);
    }
    // Position 3 means steps 0 to 2 are in force, so the one to take back is at index 2. redo is
    // the mirror image: it applies the step at position_ and then moves on.
    --position_;
    replaying_ = true;
    apply(history_[position_], false);
    replaying_ = false;
    followHistory();
    tellHistory();
}

void Editor::redo()
{
    if (depth_ > 0 || !canRedo()) {
        return;
    }
    if (const std::optional<Side> side = redoSide()) {
        showSide(*side);
    }
    replaying_ = true;
    apply(history_[position_], true);
    replaying_ = false;
    ++position_;
    followHistory();
    tellHistory();
}

bool Editor::showSide(Side side)
{
    if (st_.shownSide == side) {
        return true;
    }
    // A step takes its side from shownSide when it closes, so a switch in the middle would file
    // its items under the wrong side.
    if (depth_ > 0) {
        return false;
    }
    // Qualified because the member function of the same name hides the free one.
    pomelda::showSide(st_, side);
    tellSide();
    return true;
}

std::optional<Side> Editor::undoSide() const
{
    return canUndo() ? history_[position_ - 1].side : std::nullopt;
}

std::optional<Side> Editor::redoSide() const
{
    return canRedo() ? history_[position_].side : std::nullopt;
}

void Editor::followHistory()
{
    if (!saved_) {
        st_.flgChange = 1;
        return;
    }
    // Looks at the steps between the save and now, in either direction: saved at 2 and now at 4,
    // steps 2 and 3 decide. If both are unmarked adds, the layout counts as unchanged.
    const size_t from = std::min(*saved_, position_);
    const size_t to = std::max(*saved_, position_);
    const bool marked =
        std::any_of(history_.begin() + static_cast<std::ptrdiff_t>(from),
                    history_.begin() + static_cast<std::ptrdiff_t>(to), [](const Step& s) { return s.marks; });
    st_.flgChange = marked ? 1 : 0;
}

// Makes the state as it stands the saved one at position 0 and throws away any open step.
// Observers hear only that the history changed, not the items or the sheet.
void Editor::resetHistory()
{
    history_.clear();
    historyBytes_ = 0;
    position_ = 0;
    saved_ = 0;
    open_ = Step{};
    openMarks_ = false;
    openJoins_ = 0;
    depth_ = 0;
    st_.flgChange = 0;
    tellHistory();
}

void Editor::markSaved()
{
    // Notes the position only; flgChange stays as it is and no observer is told.
    saved_ = position_;
}

// An observer must not add or remove observers while it is being told, as that would invalidate
// the loop's iterators; the same holds for the three functions below.
void Editor::tellItem(ItemRef item)
{
    for (EditorObserver* o : observers_) {
        o->itemChanged(item);
    }
}

void Editor::tellSheet()
{
    for (EditorObserver* o : observers_) {
        o->sheetChanged();
    }
}

void Editor::tellSide()
{
    for (EditorObserver* o : observers_) {
        o->sideChanged();
    }
}

void Editor::tellHistory()
{
    for (EditorObserver* o : observers_) {
        o->historyChanged();
    }
}

}  // namespace pomelda
