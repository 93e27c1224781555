/*
 * Drives the mouse functions of strings, pictures and lines on one shared State, to check what has
 * to hold across the three kinds. For pictures and lines a hover comes first, since it sets the
 * pointer shape that tells a resize or an end drag from a move; then come the press, the drag
 * steps and a release or a cancel. A release only hands back the changed record, and the document
 * changes when Editor writes it.
 */
#include "core/design/editor.h"
#include "core/design/line_drag.h"
#include "core/design/mouse.h"
#include "core/design/picture_drag.h"
#include "core/design/string_drag.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;

namespace {

// A string, a picture and a line, none of them touched yet.
struct Mouse : test::CoreFixture {
    TwipsRect label{1000, 500, 600, 200};
    TwipsRect box{3000, 1000, 500, 500};

    Mouse()
    {
        st.NumStr = 1;
        st.DataStr[0].Left = 14;
        st.DataStr[0].Top = 7;
        st.NumPic = 1;
        // Top comes before Left in this record: 1000 down and 3000 across, the same square as
        // `box`, which names left first.
        st.DataPic[0] = {1000, 3000, 500, 500, "a.png"};
        st.NumLin = 1;
        st.DataLin[0] = {1000, 3000, 3000, 3000, 1};
    }
    // Holds only while no drag has been written to the document, since it expects the string and
    // the picture as the constructor set them. The line is not looked at here, so the tests check
    // its ends themselves.
    void expectIdle() const
    {
        EXPECT_EQ(st.flgDrag, 0);
        EXPECT_EQ(st.stsLine, 0);
        EXPECT_EQ(st.flgMoveLin, 0);
        EXPECT_EQ(st.MousePointer, PointerArrow);
        EXPECT_EQ(st.flgChange, 0);
        EXPECT_EQ(st.DataStr[0].Left, 14);
        EXPECT_EQ(st.DataStr[0].Top, 7);
        const PicItem& p = st.DataPic[0];
        EXPECT_EQ((std::vector<float>{p.Top, p.Left, p.Height, p.Width}), (std::vector<float>{1000, 3000, 500, 500}));
    }
};

}  // namespace

// A drag whose release never arrives ends on request, and says which element to put back.
TEST_F(Mouse, ADragThatLostItsReleaseCanBeEnded)
{
    pressString(st, 0, ButtonLeft, {1010, 510}, {label.left, label.top}, true);
    dragString(st, 0, {5000, 5000}, {label.left, label.top});
    EXPECT_EQ(cancelDrag(st, PressedKind::String), (DragCancelled{DragCancelled::String, 0}));
    expectIdle();

    // 490 into a box 500 wide lies in the right border zone, so this drag is a resize.
    hoverPicture(st, 0, {3490, 1250}, box);
    pressPicture(st, 0, ButtonLeft, {3490, 1250}, box, true);
    dragPicture(st, {4000, 1250}, box, false, ScreenScale{});
    EXPECT_EQ(cancelDrag(st, PressedKind::Picture), (DragCancelled{DragCancelled::Picture, 0}));
    expectIdle();

    moveOverBackground(st, {2990, 3000});
    pressBackground(st, ButtonLeft, {2990, 3000});
    moveOverBackground(st, {5000, 5000});
    EXPECT_EQ(cancelDrag(st, PressedKind::Background), (DragCancelled{DragCancelled::LineEnd, 0}));
    expectIdle();
    EXPECT_EQ(st.DataLin[0].x2, 3000);

    moveOverBackground(st, {2000, 3000});
    pressBackground(st, ButtonLeft, {2000, 3000});
    moveOverBackground(st, {2000, 3100});
    EXPECT_EQ(cancelDrag(st, PressedKind::Background), (DragCancelled{DragCancelled::LineMove, 0}));
    expectIdle();
    EXPECT_EQ(st.DataLin[0].y1, 3000) << "the record waits for a release";

    EXPECT_EQ(cancelDrag(st, PressedKind::Background), DragCancelled{});
    // After a cancel the next release is an ordinary one.
    EXPECT_FALSE(releasePicture(st, box, {0, 0, 1, 1}));
    // Both places handed over differ from where the element stood, so a drag still open would give
    // a record; the empty results come from the cancel.
    EXPECT_FALSE(releaseString(st, {label.left, label.top}, {{0, 0}, 10}));
    const BackgroundRelease r = releaseBackground(st, {0, 0});
    EXPECT_FALSE(r.draw || r.moved);
    expectIdle();
}

TEST_F(Mouse, TheTraceTellsTheMouseWork)
{
    st.dbg.start(dir.file("Debug.txt"));
    hoverPicture(st, 0, {3250, 1250}, box);
    pressPicture(st, 0, ButtonLeft, {3250, 1250}, box, true);
    // The drag step is an argument, so it runs before the release and supplies its box. The hover
    // and this step account for the two MouseMove lines expected.
    releasePicture(st, box, dragPicture(st, {3300, 1250}, box, false, ScreenScale{}));

    // Lines: the shape that mattered, the case that found the line, and the new start.
    moveOverBackground(st, {2990, 3010});
    pressBackground(st, ButtonLeft, {2990, 3010});
    // The end at (3000, 3000) was grabbed, so the fixed end (1000, 3000) becomes the start, and
    // those are the numbers traced.
    releaseBackground(st, {2500.5f, 2000});
    st.DataLin[0] = {1000, 1000, 1000, 3000, 1};
    ensureElement(st.DataLin, 3);
    st.NumLin = 4;
    st.DataLin[1] = {5000, 1000, 7000, 1000, 1};
    st.DataLin[2] = {1000, 5000, 3000, 6000, 1};
    st.DataLin[3] = {5000, 5000, 6000, 7000, 1};
    for (const TwipsPoint p : {TwipsPoint{1010, 2000}, TwipsPoint{6000, 990}, TwipsPoint{2000, 5510},
                               TwipsPoint{5510, 6000}, TwipsPoint{9000, 9000}}) {
        moveOverBackground(st, p);
    }
    pressBackground(st, ButtonRight, {9000, 9000});
    releaseBackground(st, {9000, 9000});

    const std::vector<std::string> expected = {
        "\"DBG0\"",
        "\"Enter pic1_MouseMove CurrPic = 0\"",
        "\"Enter pic1_MouseMove CurrPic = 0\"",
        "\"始点・終点の近く ii = 0\"",
        "\"Enter MouseDown Button = 1, MousePointer = 6\"",
        "\"Enter MouseUp stsLine = 1, MousePointer = 6\"",
        "\"DataLin(0).x1 = 1000\"",
        "\"DataLin(0).y1 = 3000\"",
        "\"垂直線 ii = 0\"",
        "\"水平線 ii = 1\"",
        "\"水平よりの斜線 ii = 2\"",
        "\"垂直よりの斜線 ii = 3\"",
        "\"Enter MouseDown Button = 2, MousePointer = 0\"",
        "\"Enter MouseUp stsLine = 0, MousePointer = 0\"",
    };
    EXPECT_EQ(dir.readSjis("Debug.txt"), expected);
}

// Elements outlive their items: one left over from a larger layout takes no part.
TEST_F(Mouse, AnElementWithoutItsItemIsLeftAlone)
{
    // One string and one picture are counted, so index 1 is the first without an item; starting
    // from 0 shows that neither a hover nor a press selects it.
    st.CurrStr = 0;
    st.CurrPic = 0;
    EXPECT_FALSE(hoverString(st, 1));
    EXPECT_EQ(pressString(st, 1, ButtonLeft, {0, 0}, {0, 0}, true), PressResult::Nothing);
    hoverPicture(st, 1, {3250, 1250}, box);
    EXPECT_EQ(pressPicture(st, 1, ButtonRight, {3250, 1250}, box, true), PressResult::Nothing);
    EXPECT_EQ(st.CurrStr, 0);
    EXPECT_EQ(st.CurrPic, 0);
    expectIdle();
}

// Each kind dragged through the editor: the release hands over the one record that moved, and
// one undo takes the whole drag back, one redo does it again. A cancelled drag leaves no step.
TEST_F(Mouse, ADragIsOneStepOfTheEditor)
{
    Editor e(st);
    // Copies only the Document part of the State, so the comparisons below leave out the pointer
    // and drag fields.
    const Document loaded = st;
    std::vector<Document> after;

    // A string dragged in three steps.
    TwipsPoint at{label.left, label.top};
    pressString(st, 0, ButtonLeft, {1010, 510}, at, true);
    for (const TwipsPoint p : {TwipsPoint{1100, 520}, TwipsPoint{1300, 700}, TwipsPoint{1310, 710}}) {
        at = dragString(st, 0, p, at);
    }
    const std::optional<MovedString> s = releaseString(st, {label.left, label.top}, {at, 10});
    ASSERT_TRUE(s);
    EXPECT_TRUE(e.setString(s->index, s->record));
    EXPECT_EQ(st.flgChange, 1);
    after.push_back(st);

    // A picture resized from its right edge in two steps.
    hoverPicture(st, 0, {3490, 1250}, box);
    pressPicture(st, 0, ButtonLeft, {3490, 1250}, box, true);
    TwipsRect b = dragPicture(st, {3700, 1250}, box, false, ScreenScale{});
    // The right edge goes to the pointer: 3700 - 3000 gives a width of 700, then 3800 gives 800.
    // Each step starts from the box the last one returned, while the release also needs the box as
    // it was at the press.
    b = dragPicture(st, {3800, 1250}, b, false, ScreenScale{});
    const std::optional<MovedPicture> p = releasePicture(st, box, b);
    ASSERT_TRUE(p);
    EXPECT_TRUE(e.setPicture(p->index, p->record));
    after.push_back(st);

    // A line moved whole in two steps: no mark.
    st.flgChange = 0;
    e.markSaved();
    moveOverBackground(st, {2000, 3000});
    pressBackground(st, ButtonLeft, {2000, 3000});
    moveOverBackground(st, {2100, 3100});
    moveOverBackground(st, {2200, 3300});
    const BackgroundRelease l = releaseBackground(st, {2200, 3300});
    ASSERT_TRUE(l.moved);
    EXPECT_TRUE(e.setLine(l.moved->index, l.moved->record, Mark::Unchanged));
    EXPECT_EQ(st.DataLin[0].y1, 3300);
    EXPECT_EQ(st.flgChange, 0);
    after.push_back(st);

    // A cancelled drag of each kind: no step.
    pressString(st, 0, ButtonLeft, {1010, 510}, at, true);
    dragString(st, 0, {5000, 5000}, at);
    cancelDrag(st, PressedKind::String);
    // The line now runs from (1200, 3300) to (3200, 3300), so the hover has to use its new middle;
    // at the old one it would find nothing.
    moveOverBackground(st, {2200, 3300});
    pressBackground(st, ButtonLeft, {2200, 3300});
    moveOverBackground(st, {2200, 3900});
    cancelDrag(st, PressedKind::Background);
    EXPECT_EQ(static_cast<const Document&>(st), after[2]);
    EXPECT_FALSE(e.canRedo());

    // A step left behind by a cancelled drag would be undone first, and the document would not get
    // back to after[1] here.
    e.undo();
    EXPECT_EQ(static_cast<const Document&>(st), after[1]);
    e.undo();
    EXPECT_EQ(static_cast<const Document&>(st), after[0]);
    e.undo();
    EXPECT_EQ(static_cast<const Document&>(st), loaded);
    EXPECT_FALSE(e.canUndo()) << "three drags, three steps";
    for (const Document& d : after) {
        e.redo();
        EXPECT_EQ(static_cast<const Document&>(st), d);
    }
}
