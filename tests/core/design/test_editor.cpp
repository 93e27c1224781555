// The editor: every change of an item or of the sheet goes through it, its observers hear which
// item changed, and undo and redo walk its history with flgChange following.

#include "core/design/editor.h"
#include "core/layout/sheet_panel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;

namespace {

struct Heard : EditorObserver {
    std::vector<ItemRef> items;
    int sheets = 0;
    int histories = 0;
    void itemChanged(ItemRef item) override { items.push_back(item); }
    void sheetChanged() override { ++sheets; }
    void historyChanged() override { ++histories; }
};

// A loaded layout: two strings, a picture and a line, and the panel filled.
State loaded()
{
    State st;
    st.NumStr = 2;
    st.DataStr[0].Caption = "山田 花子";
    st.DataStr[0].Top = 10.5f;
    st.DataStr[0].Left = 20;
    st.DataStr[1].Caption = "代表取締役";
    st.NumPic = 1;
    st.DataPic[0] = {300, 450, 600, 900, "logo.png"};
    st.NumLin = 1;
    st.DataLin[0].x1 = 1000;
    st.DataLin[0].y1 = 1000;
    st.DataLin[0].x2 = 3000;
    st.DataLin[0].y2 = 1000;
    st.DataLin[0].Width = 2;
    st.DataLin[0].Color = 255;
    st.DataLin[0].AlignType = 1;
    for (const auto& [f, text] : {std::pair{PanelField::TopMargin, "11"},
                                  {PanelField::LeftMargin, "14"},
                                  {PanelField::Width, "91"},
                                  {PanelField::Height, "55"},
                                  {PanelField::GapY, "0"},
                                  {PanelField::GapX, "0"},
                                  {PanelField::Col, "2"},
                                  {PanelField::Row, "5"}}) {
        panelChanged(st, f, text);
    }
    st.flgChange = 0;
    return st;
}

}  // namespace

// A record handed back as it is changes nothing: no step, no mark, no word to the observers.
TEST(Editor, AnUnchangedRecordIsNoChange)
{
    State st = loaded();
    Editor e(st);
    Heard heard;
    e.addObserver(&heard);
    {
        EditStep drag(e);
        EXPECT_TRUE(e.setString(0, st.DataStr[0]));
        StrItem moved = st.DataStr[0];
        moved.Left = 30;
        e.setString(0, moved);
        moved.Left = 20;  // and back where it was before the release
        e.setString(0, moved);
    }
    e.changePanel(PanelField::Col, "2");
    EXPECT_FALSE(e.canUndo());
    EXPECT_EQ(st.flgChange, 0);
    EXPECT_TRUE(heard.items.empty());
    EXPECT_EQ(heard.sheets, 0);
    EXPECT_EQ(st.DataStr[0].Top, 10.5f);
}

// Every kind of change undoes back to a document equal to the loaded one, and redoes to the
// edited one; a step is one undo however many changes it holds; flgChange follows.
TEST(Editor, UndoAndRedoWalkEveryKindOfChange)
{
    State st = loaded();
    const Document before = st;
    Editor e(st);
    Heard heard;
    e.addObserver(&heard);

    {
        EditStep drag(e);  // one drag: many moves, one step
        for (int i = 1; i <= 20; ++i) {
            StrItem s = st.DataStr[1];
            s.Top = static_cast<float>(i);
            e.setString(1, s);
        }
    }
    PicItem stretched = st.DataPic[0];
    stretched.Width = 1200;
    e.setPicture(0, stretched);
    LinItem red = st.DataLin[0];
    red.Color = 0xff0000;
    e.setLine(0, red);
    StrItem third;
    third.Caption = "文字列3";
    ASSERT_EQ(e.addString(third), 2);
    ASSERT_EQ(e.copyLine(0), 1);
    e.remove({ItemType::Picture, 0});
    e.remove({ItemType::String, 0});
    e.changePanel(PanelField::Col, "3");
    const Document after = st;

    // The results of each kind.
    EXPECT_EQ(st.DataStr[1].Top, 20);
    EXPECT_EQ(st.NumStr, 3);
    EXPECT_EQ(st.DataStr[0].Deleted, 1);
    EXPECT_EQ(st.DataStr[0].Caption, "");
    EXPECT_EQ(st.DataStr[0].Top, 0);
    EXPECT_EQ(st.DataStr[0].Left, 20);
    EXPECT_EQ(st.DataPic[0].Deleted, 1);
    EXPECT_EQ(st.ColLabel, 3);
    EXPECT_EQ(st.flgChange, 1);

    int steps = 0;
    while (e.canUndo()) {
        e.undo();
        ++steps;
    }
    EXPECT_EQ(steps, 8);
    EXPECT_TRUE(static_cast<const Document&>(st) == before);
    EXPECT_EQ(st.flgChange, 0);
    EXPECT_EQ(st.NumStr, 2);
    EXPECT_EQ(st.NumLin, 1);

    while (e.canRedo()) {
        e.redo();
    }
    EXPECT_TRUE(static_cast<const Document&>(st) == after);
    EXPECT_EQ(st.flgChange, 1);
    // The observers heard of each item every time it changed, and of the sheet.
    EXPECT_NE(std::find(heard.items.begin(), heard.items.end(), ItemRef{ItemType::Line, 1}), heard.items.end());
    EXPECT_EQ(heard.sheets, 3);
    EXPECT_EQ(std::count(heard.items.begin(), heard.items.end(), ItemRef{ItemType::String, 1}), 3);
}

// Adding and copying leave flgChange alone, as does undoing them; a copy is 200 twips lower
// with the line's thickness and colour, and nothing else of it.
TEST(Editor, AddsAndCopiesDoNotMarkTheLayout)
{
    State st = loaded();
    Editor e(st);
    const std::optional<int> copy = e.copyLine(0);
    ASSERT_EQ(copy, 1);
    const std::optional<int> again = e.copyLine(*copy);
    ASSERT_EQ(again, 2);
    const LinItem& l = st.DataLin[2];
    EXPECT_EQ(l.x1, 1000);
    EXPECT_EQ(l.x2, 3000);
    EXPECT_EQ(l.y1, 1400);
    EXPECT_EQ(l.y2, 1400);
    EXPECT_EQ(l.Width, 2);
    EXPECT_EQ(l.Color, 255);
    EXPECT_EQ(l.AlignType, 0);
    EXPECT_EQ(st.DataLin[0].y1, 1000);
    EXPECT_EQ(st.flgChange, 0);
    e.undo();
    EXPECT_EQ(st.NumLin, 2);
    EXPECT_EQ(st.flgChange, 0);

    st.NumPic = std::numeric_limits<int16_t>::max();
    EXPECT_EQ(e.addPicture(PicItem{}), std::nullopt);
    EXPECT_FALSE(e.setString(5, StrItem{}));
    EXPECT_FALSE(e.remove({ItemType::Line, -1}));
}

// flgChange is 0 exactly where the history stands at the last load or save; a new change after
// an undo ends the redo, and a save that can no longer be reached leaves the layout changed.
TEST(Editor, TheChangeFlagFollowsTheHistory)
{
    State st = loaded();
    Editor e(st);
    Heard heard;
    e.addObserver(&heard);
    const auto moveTo = [&](float left) {
        StrItem s = st.DataStr[0];
        s.Left = left;
        e.setString(0, s);
    };
    moveTo(1);
    moveTo(2);
    e.markSaved();
    st.flgChange = 0;  // as a save leaves it
    moveTo(3);
    EXPECT_EQ(st.flgChange, 1);
    e.undo();
    EXPECT_EQ(st.flgChange, 0);
    e.undo();
    EXPECT_EQ(st.flgChange, 1);
    EXPECT_EQ(st.DataStr[0].Left, 1);
    e.redo();
    EXPECT_EQ(st.flgChange, 0);

    e.undo();
    moveTo(9);  // the redo of 2 and 3 is gone, and with it the saved state
    EXPECT_FALSE(e.canRedo());
    e.undo();
    EXPECT_EQ(st.DataStr[0].Left, 1);
    EXPECT_EQ(st.flgChange, 1);

    e.resetHistory();
    EXPECT_FALSE(e.canUndo());
    EXPECT_EQ(st.flgChange, 0);
    EXPECT_GT(heard.histories, 0);

    // Steps nest: only the outermost one counts, and undo waits for it to end.
    e.beginStep();
    moveTo(4);
    e.beginStep();
    moveTo(5);
    e.endStep();
    e.undo();
    EXPECT_EQ(st.DataStr[0].Left, 5);
    e.endStep();
    e.undo();
    EXPECT_EQ(st.DataStr[0].Left, 1);
    EXPECT_FALSE(e.canUndo());
}

// The history holds what its budget allows: dragging a string of 60,000 characters again and
// again drops the oldest drags, and what is left undoes and redoes as before. A save that the
// dropped steps took out of reach leaves the layout changed all the way back.
TEST(Editor, TheHistoryIsBoundedByMemory)
{
    State st = loaded();
    std::string caption;
    for (int i = 0; i < 60000; ++i) {
        caption += "あ";
    }
    st.DataStr[0].Caption = caption;
    Editor e(st);
    e.markSaved();
    const auto drag = [&](int n) {
        StrItem s = st.DataStr[0];
        s.Top = static_cast<float>(n);
        EditStep step(e);
        e.setString(0, s);
    };
    drag(1);
    const size_t one = e.historyBytes();
    EXPECT_GT(one, 2 * caption.size());  // the record before the drag and after it
    const int drags = static_cast<int>(2 * Editor::HistoryBudget / one);
    for (int n = 2; n <= drags; ++n) {
        drag(n);
        ASSERT_LE(e.historyBytes(), Editor::HistoryBudget);
    }
    int undone = 0;
    while (e.canUndo()) {
        e.undo();
        ++undone;
    }
    EXPECT_GT(undone, drags / 3);
    EXPECT_LT(undone, drags / 2 + 2);
    EXPECT_EQ(st.DataStr[0].Top, static_cast<float>(drags - undone));
    EXPECT_EQ(st.DataStr[0].Caption, caption);
    EXPECT_EQ(st.flgChange, 1);
    while (e.canRedo()) {
        e.redo();
    }
    EXPECT_EQ(st.DataStr[0].Top, static_cast<float>(drags));

    // Small steps are kept by the thousand, and a new history holds nothing.
    State small = loaded();
    Editor f(small);
    for (int n = 1; n <= 5000; ++n) {
        StrItem s = small.DataStr[1];
        s.Left = static_cast<float>(n);
        f.setString(1, s);
    }
    undone = 0;
    while (f.canUndo()) {
        f.undo();
        ++undone;
    }
    EXPECT_EQ(undone, 5000);
    EXPECT_EQ(small.flgChange, 0);
    e.resetHistory();
    EXPECT_EQ(e.historyBytes(), 0u);
}

// The size boxes go through the panel's rules inside the history: a refused value is no step.
TEST(Editor, TheSizeBoxesAreStepsOfTheirOwn)
{
    State st = loaded();
    Editor e(st);
    EXPECT_EQ(e.leaveSizeBox(PanelField::Width, "500"), SizeCheck::TooLarge);
    EXPECT_FALSE(e.canUndo());
    EXPECT_EQ(st.flgChange, 0);
    EXPECT_EQ(e.leaveSizeBox(PanelField::Width, "90"), SizeCheck::Accepted);
    EXPECT_EQ(st.WidthLabel, 90);
    EXPECT_EQ(st.flgChange, 1);
    e.undo();
    EXPECT_EQ(st.WidthLabel, 91);
    EXPECT_EQ(st.flgChange, 0);
}

// Typing into one box is one step; another box, an undo or a save starts the next; typing back
// to the text the box had leaves no step.
TEST(Editor, TypingIntoOneBoxIsOneStep)
{
    State st = loaded();
    Editor e(st);
    for (const char* text : {"", "1", "12", "120"}) {
        e.changePanel(PanelField::Width, text);
    }
    e.changePanel(PanelField::Height, "5");
    EXPECT_EQ(st.panel[PanelField::Width], "120");
    e.undo();
    EXPECT_EQ(st.panel[PanelField::Height], "55");
    EXPECT_EQ(st.panel[PanelField::Width], "120");
    e.undo();
    EXPECT_EQ(st.panel[PanelField::Width], "91");
    EXPECT_EQ(st.WidthLabel, 91);
    EXPECT_FALSE(e.canUndo());
    EXPECT_EQ(st.flgChange, 0);

    e.changePanel(PanelField::Col, "");
    e.changePanel(PanelField::Col, "2");
    EXPECT_FALSE(e.canUndo());
    EXPECT_EQ(st.flgChange, 0);

    e.changePanel(PanelField::Col, "3");
    e.markSaved();
    e.changePanel(PanelField::Col, "4");
    e.undo();
    EXPECT_EQ(st.panel[PanelField::Col], "3");
    EXPECT_EQ(st.flgChange, 0);
}

// An observer can tell a step taken back or done again from one being made.
TEST(Editor, ObserversTellUndoAndRedoFromChanges)
{
    State st = loaded();
    Editor e(st);
    struct Replays : EditorObserver {
        const Editor* e = nullptr;
        std::vector<bool> items, sheets;
        void itemChanged(ItemRef) override { items.push_back(e->replaying()); }
        void sheetChanged() override { sheets.push_back(e->replaying()); }
    } heard;
    heard.e = &e;
    e.addObserver(&heard);
    StrItem s = st.DataStr[0];
    s.Left = 30;
    e.setString(0, s);
    e.leaveSizeBox(PanelField::Width, "80");
    e.undo();
    e.undo();
    e.redo();
    EXPECT_EQ(heard.items, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(heard.sheets, (std::vector<bool>{false, true}));
    EXPECT_FALSE(e.replaying());
}
