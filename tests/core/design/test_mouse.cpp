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
        st.DataPic[0] = {1000, 3000, 500, 500, "a.png"};
        st.NumLin = 1;
        st.DataLin[0] = {1000, 3000, 3000, 3000, 1};
    }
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
    EXPECT_EQ(st.DataLin[0].y1, 3100) << "a whole-line move keeps the steps it took";

    EXPECT_EQ(cancelDrag(st, PressedKind::Background), DragCancelled{});
    // After a cancel the next release is an ordinary one.
    EXPECT_FALSE(releasePicture(st, {0, 0, 1, 1}));
    EXPECT_EQ(releaseBackground(st, {0, 0}), std::nullopt);
    expectIdle();
}

TEST_F(Mouse, TheTraceTellsTheMouseWork)
{
    st.dbg.start(dir.file("Debug.txt"));
    hoverPicture(st, 0, {3250, 1250}, box);
    pressPicture(st, 0, ButtonLeft, {3250, 1250}, box, true);
    dragPicture(st, {3300, 1250}, box, false, ScreenScale{});
    releasePicture(st, box);

    // Lines: the shape that mattered, the case that found the line, and the new start.
    moveOverBackground(st, {2990, 3010});
    pressBackground(st, ButtonLeft, {2990, 3010});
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
