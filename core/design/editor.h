#pragma once
// The editor: the one way the card's items and the sheet settings change. The mouse work, the
// property dialog, the alignment menu and the sheet panel all call it; nothing else writes the
// document. It tells its observers which item changed, so that the card redraws that item
// alone, and it keeps the history that undo and redo walk.
//
// The editor works on values: a caller works out the new record (a moved string, a line made
// longer) and hands it over whole. A record handed over unchanged is no change: it leaves no
// step in the history and marks nothing.
//
// The history is one step a command: changes made between beginStep() and endStep() (or inside
// one EditStep) undo as one, as a whole drag does. flgChange follows the history: a change that
// marks the layout changed sets it, and undoing every such change since the last load or save
// clears it again. The history is bounded by the memory its steps hold: past HistoryBudget the
// oldest steps are dropped, the last step always kept.
//
// The card has two faces, and the document's arrays hold the one shown (Document::shownSide).
// Showing the other face is no change of the layout and no step; every step that changes items
// remembers the face it was made on, and undo and redo show that face before they take it back
// or do it again.

#include "core/layout/model.h"
#include "core/layout/sheet_panel.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pomelda {

// The kinds of item the card shows, counted as SelectedKind counts them.
enum class ItemType : int16_t { String = 0, Picture = 1, Line = 2 };

struct ItemRef {
    ItemType kind = ItemType::String;
    int index = 0;
    friend bool operator==(const ItemRef&, const ItemRef&) = default;
};

// Whether a change marks the layout changed (flgChange 1). Adding an item or copying a line does
// not: an item the user never touched is not worth a save question; centring and releasing an
// alignment do not either.
enum class Mark { Changed, Unchanged };

class EditorObserver {
public:
    virtual ~EditorObserver() = default;
    // The record of `item` is new: changed, added (its count grew), taken back by undo, or its
    // count shrank past it (an add undone).
    virtual void itemChanged(ItemRef item) = 0;
    // The sheet settings or the panel texts changed.
    virtual void sheetChanged() {}
    // What undo and redo can do has changed.
    virtual void historyChanged() {}
    // The other face of the card is shown: every item of the document's arrays is another.
    virtual void sideChanged() {}
};

class Editor {
public:
    explicit Editor(State& st);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    const Document& document() const { return st_; }

    // Observers are told in the order they were added; each stays until removed.
    void addObserver(EditorObserver* o);
    void removeObserver(EditorObserver* o);

    // Adds a record at the end of its kind; its index, or nothing when the 16-bit count cannot
    // grow. The layout is not marked changed.
    std::optional<int> addString(const StrItem& s);
    std::optional<int> addPicture(const PicItem& p);
    std::optional<int> addLine(const LinItem& l);

    // Replaces the record of an item of the layout: a move, a resize, a stretch, new text and
    // font, a colour, a picture, an alignment. False (and nothing changed) for an index that is
    // not an item of the layout.
    bool setString(int i, const StrItem& s, Mark mark = Mark::Changed);
    bool setPicture(int i, const PicItem& p, Mark mark = Mark::Changed);
    bool setLine(int i, const LinItem& l, Mark mark = Mark::Changed);

    // Deletes an item: its record is marked Deleted and stays in its array, so that no other
    // index moves; a string also loses its caption and its Top. Marks the layout changed.
    bool remove(ItemRef item);

    // Copies line i 200 twips lower, with its thickness and colour; the copy's index.
    std::optional<int> copyLine(int i);
    inline static constexpr float CopyOffset = 200;

    // One box of the sheet settings panel: its text, and the values the panel's rules read from
    // it (marks the layout changed). A text the box already holds is no change. Typing into one
    // box is one step: a change of the box that made the last step joins that step, unless the
    // step has been undone or saved since.
    void changePanel(PanelField f, const std::string& text);
    // The width or height box losing the focus with `text` in it, by the panel's rules.
    SizeCheck leaveSizeBox(PanelField f, std::string_view text);
    // The paper the sheet prints on (a card-stock preset's) and whether the sheet is held turned
    // on it (Document::Landscape); marks the layout changed. The same paper, held the same way,
    // is no change.
    void changePaper(const Paper& paper, bool landscape = false);
    // The merge table the layout prints from, as the layout file keeps it (Document::MergeFile,
    // rememberedTablePath); empty for none. Marks the layout changed; the same table is no change.
    void changeMergeFile(const std::string& stored);

    // Changes until the matching endStep() are one step. Steps nest; the outermost counts.
    void beginStep();
    void endStep();

    // The memory the steps of the history may hold, about: the records they keep before and after
    // a change, with their texts. A drag of a string of 60,000 characters keeps two copies of it.
    inline static constexpr size_t HistoryBudget = size_t{64} << 20;
    // The memory the history's steps hold now, as counted against HistoryBudget.
    size_t historyBytes() const { return historyBytes_; }

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < history_.size(); }
    // Takes back the last step, or does it again; nothing when there is none.
    void undo();
    void redo();
    // True while undo or redo tells the observers of the step it takes back or does again, so
    // that an observer can tell a change taken back from one being made.
    bool replaying() const { return replaying_; }

    // Shows `side` of the card in the document's arrays and tells the observers; nothing of the
    // layout changes, no step is made and flgChange stays. False, showing nothing, while a step
    // is open (a step belongs to one face).
    bool showSide(Side side);
    Side shownSide() const { return st_.shownSide; }
    // The face the next undo or redo works on, which it shows first; nothing for a step of the
    // sheet alone (both faces share the sheet), or when there is no step.
    std::optional<Side> undoSide() const;
    std::optional<Side> redoSide() const;

    // A fresh history, the document as it stands counting as loaded: after a load or a new
    // layout. Clears flgChange.
    void resetHistory();
    // The document as it stands has been written: undoing back to here clears flgChange.
    void markSaved();

private:
    struct SheetPart {
        PanelTexts panel;
        float yy0 = 0, xx0 = 0, WidthLabel = 0, HeightLabel = 0;
        int16_t ColLabel = 0, RowLabel = 0;
        float GapX = 0, GapY = 0, NextX = 0, NextY = 0;
        Paper paper;
        bool Landscape = false;
        std::string MergeFile;
        friend bool operator==(const SheetPart&, const SheetPart&) = default;
    };
    using Record = std::variant<StrItem, PicItem, LinItem>;
    // One item's record before and after a step, with its kind's count.
    struct ItemChange {
        ItemRef item;
        Record before, after;
        int16_t countBefore = 0, countAfter = 0;
        size_t sizeBefore = 0, sizeAfter = 0;  // of the kind's array, which an add may grow
    };
    struct Step {
        std::vector<ItemChange> items;
        std::optional<SheetPart> sheetBefore, sheetAfter;
        std::optional<Side> side;  // the face its items are on; none for the sheet alone
        bool marks = false;
        int joins = 0;     // steps with the same number join: the panel box typed into, from 1
        size_t bytes = 0;  // what the step holds, as counted against HistoryBudget
    };

    // The add and the change of a record of any kind.
    template <class T>
    std::optional<int> add(ItemType kind, const T& record);
    template <class T>
    bool set(std::vector<T>& items, ItemType kind, int i, const T& record, Mark mark);
    SheetPart sheet() const;
    void setSheet(const SheetPart& s);
    Record record(ItemRef item) const;
    void put(ItemRef item, const Record& r, int16_t count);
    int16_t count(ItemType kind) const;
    size_t size(ItemType kind) const;
    void resize(ItemType kind, size_t n);
    // Notes the state of `item` before the step changes it (once a step).
    void touch(ItemRef item);
    void touchSheet();
    void finishStep();
    // Counts the step's memory anew after it has changed, and drops the oldest steps while the
    // history holds more than its budget.
    void recount(Step& s);
    void trim();
    // Drops the steps after position_, which can no longer be redone.
    void dropRedo();
    void apply(const Step& s, bool forward);
    void followHistory();
    void tellItem(ItemRef item);
    void tellSheet();
    void tellHistory();
    void tellSide();

    State& st_;
    std::vector<EditorObserver*> observers_;
    std::deque<Step> history_;
    size_t historyBytes_ = 0;          // the sum of the steps' bytes
    size_t position_ = 0;              // steps done; history_[position_] is the next redo
    std::optional<size_t> saved_ = 0;  // the position that matches the file, if any
    int depth_ = 0;                    // nesting of beginStep()
    Step open_;                        // the step being made
    bool openMarks_ = false;
    int openJoins_ = 0;
    bool replaying_ = false;
};

// An observer made of functions, told for as long as it lives.
class EditorHooks : public EditorObserver {
public:
    explicit EditorHooks(Editor& e) : e_(e) { e_.addObserver(this); }
    ~EditorHooks() override { e_.removeObserver(this); }
    EditorHooks(const EditorHooks&) = delete;
    EditorHooks& operator=(const EditorHooks&) = delete;

    std::function<void(ItemRef)> onItem;
    std::function<void()> onSheet;
    std::function<void()> onHistory;
    std::function<void()> onSide;

    void itemChanged(ItemRef item) override
    {
        if (onItem) {
            onItem(item);
        }
    }
    void sheetChanged() override
    {
        if (onSheet) {
            onSheet();
        }
    }
    void historyChanged() override
    {
        if (onHistory) {
            onHistory();
        }
    }
    void sideChanged() override
    {
        if (onSide) {
            onSide();
        }
    }

private:
    Editor& e_;
};

// One step of the editor's history for the life of a scope.
class EditStep {
public:
    explicit EditStep(Editor& e) : e_(e) { e_.beginStep(); }
    ~EditStep() { e_.endStep(); }
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

private:
    Editor& e_;
};

}  // namespace pomelda
