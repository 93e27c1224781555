// The editor on a card of two faces: showing the other face is no step and no change, each step
// remembers the face it was made on, and undo and redo show that face before they walk it.

#include "core/design/editor.h"
#include "core/layout/sheet_panel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;

namespace {

// What the observers hear, in order: "side", "item S0" (kind and index), "sheet", "history".
struct Heard : EditorObserver {
    const Document* doc = nullptr;
    std::vector<std::string> told;
    void itemChanged(ItemRef item) override
    {
        told.push_back(std::string("item ") + "SPL"[static_cast<int>(item.kind)] + std::to_string(item.index));
    }
    void sheetChanged() override { told.emplace_back("sheet"); }
    void historyChanged() override { told.emplace_back("history"); }
    void sideChanged() override { told.emplace_back(doc->shownSide == Side::Front ? "side front" : "side back"); }
};

// A loaded layout with two strings on the front and an empty back.
State loaded()
{
    State st;
    st.NumStr = 2;
    st.DataStr[0].Caption = "山田 花子";
    st.DataStr[0].Top = 10;
    st.DataStr[0].Left = 20;
    st.DataStr[1].Caption = "代表取締役";
    panelChanged(st, PanelField::Col, "2");
    st.flgChange = 0;
    return st;
}

StrItem at(StrItem s, float left, float top)
{
    s.Left = left;
    s.Top = top;
    return s;
}

StrItem named(const char* caption)
{
    StrItem s;
    s.Caption = caption;
    s.FontSize = 10;
    return s;
}

}  // namespace

// Showing the other face changes what the arrays hold and nothing of the history: no step, no
// mark, the same memory, and undo and redo as they were.
TEST(EditorFaces, ShowingAFaceIsNoStep)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after a change" : "as loaded");
        State st = loaded();
        Editor e(st);
        Heard heard;
        heard.doc = &st;
        e.addObserver(&heard);
        if (changed) {
            e.setString(0, at(st.DataStr[0], 30, 10));
            e.setString(1, at(st.DataStr[1], 5, 5));
            e.undo();
        }
        const bool undo = e.canUndo();
        const bool redo = e.canRedo();
        const int16_t flag = st.flgChange;
        const size_t bytes = e.historyBytes();
        heard.told.clear();

        EXPECT_TRUE(e.showSide(Side::Back));
        EXPECT_EQ(st.shownSide, Side::Back);
        EXPECT_EQ(e.shownSide(), Side::Back);
        EXPECT_EQ(st.NumStr, 0);  // the back starts empty
        EXPECT_EQ(st.otherFace.NumStr, 2);
        EXPECT_TRUE(e.showSide(Side::Back));  // shown already: nothing to tell
        EXPECT_TRUE(e.showSide(Side::Front));
        EXPECT_EQ(st.DataStr[0].Caption, "山田 花子");
        EXPECT_EQ(heard.told, (std::vector<std::string>{"side back", "side front"}));
        EXPECT_EQ(e.canUndo(), undo);
        EXPECT_EQ(e.canRedo(), redo);
        EXPECT_EQ(st.flgChange, flag);
        EXPECT_EQ(e.historyBytes(), bytes);
    }

    // A step belongs to one face: while one is open the face stays.
    State st = loaded();
    Editor e(st);
    {
        EditStep drag(e);
        e.setString(0, at(st.DataStr[0], 40, 10));
        EXPECT_FALSE(e.showSide(Side::Back));
        EXPECT_EQ(st.shownSide, Side::Front);
    }
    EXPECT_TRUE(e.canUndo());
    EXPECT_EQ(e.undoSide(), Side::Front);
}

// Edit the front, switch, add and move a string on the back, and go back to the front: undo
// shows the back for the back's steps and the front for the front's, each taking back its own
// face's items; redo walks the same way forward.
TEST(EditorFaces, UndoAndRedoShowTheFaceOfTheirStep)
{
    State st = loaded();
    Editor e(st);
    Heard heard;
    heard.doc = &st;
    e.addObserver(&heard);
    e.setString(0, at(st.DataStr[0], 30, 12));  // the front's name moved
    e.showSide(Side::Back);
    ASSERT_EQ(e.addString(named("Hanako Yamada")), 0);
    e.setString(0, at(st.DataStr[0], 8, 40));  // the back's string moved
    e.showSide(Side::Front);
    const Face front = faceOf(st, Side::Front);
    const Face back = faceOf(st, Side::Back);
    EXPECT_EQ(e.undoSide(), Side::Back);
    EXPECT_FALSE(e.redoSide().has_value());

    heard.told.clear();
    e.undo();  // the back's move
    EXPECT_EQ(st.shownSide, Side::Back);
    EXPECT_EQ(heard.told, (std::vector<std::string>{"side back", "item S0", "history"}));
    EXPECT_EQ(st.NumStr, 1);
    EXPECT_EQ(st.DataStr[0].Left, 0);
    EXPECT_EQ(st.DataStr[0].Caption, "Hanako Yamada");
    EXPECT_EQ(faceOf(st, Side::Front), front);

    e.undo();  // the back's add: the face stays
    EXPECT_EQ(st.shownSide, Side::Back);
    EXPECT_EQ(st.NumStr, 0);
    EXPECT_EQ(e.undoSide(), Side::Front);

    heard.told.clear();
    e.undo();  // the front's move
    EXPECT_EQ(heard.told, (std::vector<std::string>{"side front", "item S0", "history"}));
    EXPECT_EQ(st.shownSide, Side::Front);
    EXPECT_EQ(st.DataStr[0].Left, 20);
    EXPECT_EQ(st.DataStr[0].Caption, "山田 花子");
    EXPECT_EQ(st.otherFace.NumStr, 0);
    EXPECT_FALSE(e.canUndo());
    EXPECT_EQ(st.flgChange, 0);

    e.showSide(Side::Back);
    e.redo();  // the front's move, shown on the front
    EXPECT_EQ(st.shownSide, Side::Front);
    EXPECT_EQ(st.DataStr[0].Left, 30);
    EXPECT_EQ(st.flgChange, 1);
    e.redo();
    e.redo();
    EXPECT_EQ(st.shownSide, Side::Back);
    EXPECT_EQ(faceOf(st, Side::Front), front);
    EXPECT_EQ(faceOf(st, Side::Back), back);
    EXPECT_FALSE(e.canRedo());
}

// The sheet is both faces': a step of the panel alone is undone on the face shown.
TEST(EditorFaces, APanelStepKeepsTheFaceShown)
{
    State st = loaded();
    Editor e(st);
    e.showSide(Side::Back);
    e.changePanel(PanelField::Col, "3");
    EXPECT_FALSE(e.undoSide().has_value());
    e.showSide(Side::Front);
    e.undo();
    EXPECT_EQ(st.shownSide, Side::Front);
    EXPECT_EQ(st.ColLabel, 2);
    e.redo();
    EXPECT_EQ(st.shownSide, Side::Front);
    EXPECT_EQ(st.ColLabel, 3);
}

// A step costs the history the same on either face, switching costs nothing, and the budget
// still drops the oldest steps, whichever face they were made on.
TEST(EditorFaces, TheHistoryCountsBothFacesAlike)
{
    State st = loaded();
    std::string caption;
    for (int i = 0; i < 60000; ++i) {
        caption += "あ";
    }
    st.DataStr[0].Caption = caption;
    Editor e(st);
    e.showSide(Side::Back);
    e.addString(st.otherFace.DataStr[0]);
    e.showSide(Side::Front);
    e.resetHistory();

    const auto drag = [&](Side side, int n) {
        e.showSide(side);
        EditStep step(e);
        e.setString(0, at(st.DataStr[0], 0, static_cast<float>(n)));
    };
    drag(Side::Front, 1);
    const size_t one = e.historyBytes();
    drag(Side::Back, 1);
    EXPECT_EQ(e.historyBytes(), 2 * one);
    e.showSide(Side::Front);
    EXPECT_EQ(e.historyBytes(), 2 * one);

    const int drags = static_cast<int>(2 * Editor::HistoryBudget / one);
    for (int n = 2; n <= drags; ++n) {
        drag(n % 2 == 0 ? Side::Front : Side::Back, n);
        ASSERT_LE(e.historyBytes(), Editor::HistoryBudget);
    }
    int undone = 0;
    while (e.canUndo()) {
        e.undo();
        ++undone;
    }
    EXPECT_GT(undone, drags / 3);
    EXPECT_LT(undone, drags / 2 + 2);
    // The oldest step left is taken back on its own face, to the drag before it.
    const int oldest = drags - undone + 1;
    EXPECT_EQ(st.shownSide, oldest % 2 == 0 ? Side::Front : Side::Back);
    EXPECT_EQ(st.DataStr[0].Top, static_cast<float>(oldest - 2));
    EXPECT_EQ(st.DataStr[0].Caption, caption);
    e.resetHistory();
    EXPECT_EQ(e.historyBytes(), 0u);
}
