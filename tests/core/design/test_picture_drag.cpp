#include "core/design/adding.h"
#include "core/design/card.h"
#include "core/design/editor.h"
#include "core/design/picture_drag.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace pomelda;

namespace pomelda {
inline void PrintTo(const TwipsRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << ")";
}
}  // namespace pomelda

namespace {

// One picture, its box 500 x 500 at (1000, 1000), as its record says.
struct PictureDrag : ::testing::Test {
    State st;
    TwipsRect box{1000, 1000, 500, 500};
    ScreenScale scale;

    PictureDrag()
    {
        st.NumPic = 1;
        st.DataPic[0] = {1000, 1000, 500, 500, "a.png"};
    }
    // Hover and press at (x, y) relative to the box, then one move to (mx, my), also relative
    // to where the box stood at the press.
    TwipsRect drag(float x, float y, float mx, float my, bool shift)
    {
        const TwipsPoint press{box.left + x, box.top + y};
        hoverPicture(st, 0, press, box);
        EXPECT_EQ(pressPicture(st, 0, ButtonLeft, press, box, true), PressResult::Started);
        return dragPicture(st, {box.left + mx, box.top + my}, box, shift, scale);
    }
};

}  // namespace

TEST_F(PictureDrag, TheZonesGiveThePointerShape)
{
    const ResizeZones z = resizeZones(500, 500);
    EXPECT_EQ(z.LeftBorder, 100);
    EXPECT_EQ(z.RightBorder, 400);
    struct Case {
        float x, y;
        int16_t shape;
    } cases[] = {
        {99, 250, PointerWidth},  {401, 250, PointerWidth},  {50, 50, PointerWidth},  {450, 450, PointerWidth},
        {100, 100, PointerMove},  {400, 400, PointerMove},   {250, 250, PointerMove}, {250, 450, PointerHeight},
        {250, 99, PointerHeight}, {100, 401, PointerHeight},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureShape(z, c.x, c.y), c.shape) << c.x << ", " << c.y;
        hoverPicture(st, 0, {box.left + c.x, box.top + c.y}, box);
        EXPECT_EQ(st.MousePointer, c.shape);
    }
    EXPECT_EQ(st.CurrPic, 0);
}

// From each edge, the opposite edge stays; with Shift the other side follows the ratio.
TEST_F(PictureDrag, ResizesFromTheGrabbedEdge)
{
    struct Case {
        const char* what;
        float x, y, mx, my;
        bool shift;
        TwipsRect after;
    } cases[] = {
        {"right", 490, 250, 990, 250, false, {1000, 1000, 990, 500}},
        {"right, Shift: 1000 wide doubles the height", 490, 250, 1000, 260, true, {1000, 1000, 1000, 1000}},
        {"left", 10, 250, -190, 300, false, {800, 1000, 700, 500}},
        {"left, Shift", 10, 250, -90, 250, true, {900, 1000, 600, 600}},
        {"top", 250, 10, 300, 110, false, {1000, 1100, 500, 400}},
        {"top, Shift", 250, 10, 250, -90, true, {1000, 900, 600, 600}},
        {"bottom", 250, 490, 250, 690, false, {1000, 1000, 500, 690}},
        {"bottom, Shift", 250, 490, 250, 240, true, {1000, 1000, 240, 240}},
        {"middle: a move", 250, 250, 350, 150, false, {1100, 900, 500, 500}},
        {"middle with Shift: still a move", 250, 250, 350, 150, true, {1100, 900, 500, 500}},
    };
    for (const Case& c : cases) {
        st.flgDrag = 0;
        EXPECT_EQ(drag(c.x, c.y, c.mx, c.my, c.shift), c.after) << c.what;
    }
}

TEST_F(PictureDrag, TheLeftEdgeStaysGrabbedOverManySteps)
{
    hoverPicture(st, 0, {1010, 1250}, box);
    pressPicture(st, 0, ButtonLeft, {1010, 1250}, box, true);
    for (const float x : {810.0f, 700.0f, 1200.0f, 1300.0f}) {
        box = dragPicture(st, {x, 1250}, box, false, scale);
        EXPECT_EQ(box.left, x - 10);
        EXPECT_EQ(box.right(), 1500);
    }
}

// A resize never leaves a box of no size: such a step is not taken, the next sound one is.
TEST_F(PictureDrag, AStepToNoSizeIsNotTaken)
{
    struct Case {
        const char* what;
        float x, y, mx, my;
        bool shift;
        TwipsRect after;
    } cases[] = {
        {"right edge onto the left", 490, 250, 0, 250, false, box},
        {"right edge past the left", 490, 250, -300, 250, false, box},
        {"right edge to under a pixel", 490, 250, 14, 250, false, box},
        {"right edge to a pixel", 490, 250, 15, 250, false, {1000, 1000, 15, 500}},
        {"left edge past the right", 10, 250, 600, 250, false, box},
        {"top edge past the bottom", 250, 10, 250, 510, false, box},
        {"bottom edge above the top", 250, 490, 250, -20, false, box},
        {"moved far away", 250, 250, -1e6f, -1e6f, false, {-1e6f + 750, -1e6f + 750, 500, 500}},
    };
    for (const Case& c : cases) {
        st.flgDrag = 0;
        EXPECT_EQ(drag(c.x, c.y, c.mx, c.my, c.shift), c.after) << c.what;
    }
    // With Shift a wide flat box would lose its height first.
    box = {1000, 1000, 500, 30};
    EXPECT_EQ(drag(490, 15, 200, 15, true), box);
    EXPECT_EQ(drag(490, 15, 250, 15, true), (TwipsRect{1000, 1000, 250, 15}));
    // A box already smaller than a pixel, from a file, still moves.
    box = {1000, 1000, 5, 500};
    st.MousePointer = PointerMove;
    st.DragX = 2;
    st.DragY = 250;
    EXPECT_EQ(dragPicture(st, {1102, 1250}, box, false, scale), (TwipsRect{1100, 1000, 5, 500}));
}

// The release gives the record the box as it stands; the record itself waits for the editor.
TEST_F(PictureDrag, AReleaseAfterADragGivesTheBox)
{
    const TwipsRect pressed = box;
    box = drag(250, 10, 250, 110, false);
    const std::optional<MovedPicture> m = releasePicture(st, pressed, box);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->index, 0);
    EXPECT_EQ((TwipsRect{m->record.Left, m->record.Top, m->record.Width, m->record.Height}),
              (TwipsRect{1000, 1100, 500, 400}));
    EXPECT_EQ(m->record.Name, "a.png");
    EXPECT_EQ(st.flgDrag, 0);
    EXPECT_EQ(st.flgChange, 0);
    EXPECT_EQ(st.DataPic[0].Top, 1000) << "not written by the release";
    EXPECT_EQ(st.MousePointer, PointerHeight) << "left for the next hover";
}

TEST_F(PictureDrag, ClicksGiveNoRecord)
{
    // A left click: the drag ends and nothing moved.
    hoverPicture(st, 0, {1250, 1250}, box);
    EXPECT_EQ(pressPicture(st, 0, ButtonLeft, {1250, 1250}, box, true), PressResult::Started);
    EXPECT_FALSE(releasePicture(st, box, box));
    EXPECT_EQ(st.flgDrag, 0);

    // A right click hands the picture on; its release is no drag.
    EXPECT_EQ(pressPicture(st, 0, ButtonRight, {1250, 1250}, box, true), PressResult::OpenProperty);
    EXPECT_EQ(st.SelectedPic, 0);
    EXPECT_EQ(st.SelectedKind, 1);
    EXPECT_EQ(st.flgDrag, 0);
    EXPECT_FALSE(releasePicture(st, box, {0, 0, 1, 1}));
    EXPECT_EQ(st.flgChange, 0);

    // Nor does a press while another window is in front.
    st.SelectedKind = 0;
    EXPECT_EQ(pressPicture(st, 0, ButtonRight, {1250, 1250}, box, false), PressResult::Nothing);
    EXPECT_EQ(pressPicture(st, 0, ButtonLeft, {1250, 1250}, box, false), PressResult::Nothing);
    EXPECT_EQ(st.SelectedKind, 0);
    EXPECT_EQ(st.flgDrag, 0);
}

TEST_F(PictureDrag, AnAddedPictureIsStagedRightOfTheCardUnchanged)
{
    Editor e(st);
    ASSERT_EQ(e.addPicture(newPicture(cardRect(Mm{91.5f}, Mm{55}))), 1);
    EXPECT_EQ(st.NumPic, 2);
    const PicItem& p = st.DataPic[1];
    EXPECT_EQ(p.Name, "Msgbox02.ico");
    EXPECT_EQ((TwipsRect{p.Left, p.Top, p.Width, p.Height}), (TwipsRect{91.5f * 56.7f + 160, 1420, 500, 500}));
    EXPECT_EQ(p.Deleted, 0);
    EXPECT_EQ(st.flgChange, 0);
}
