// The back of the card on paper: the back page laid out for a turn of the sheet about its long
// edge (the mirrored slots, with the back page's own offsets), the back face's items drawn on
// it, and the runs and test prints of one face or both.
#include "core/print/composer.h"
#include "core/print/print_run.h"
#include "print_fixture.h"

#include <gtest/gtest.h>

using namespace pomelda;
using namespace pomelda::test;
using Kind = RecordedCall::Kind;

namespace {

constexpr float TPM = TwipPerMm;  // twips a millimetre

struct BackPage : PrintFixture {
    // Three columns of 60 mm cards 2 mm apart from 12 mm in: the fronts span 12..72, 74..134 and
    // 136..196 mm of the 210 mm paper, which leaves 14 mm on the right. Two rows of 40 mm cards,
    // 45 mm apart, from 10 mm down. Offsets 3 mm across and 2 mm down.
    BackPage()
    {
        st.AdjustX = 3;
        st.AdjustY = 2;
        sheet("10", "12", "60", "40", "3", "2", "2", "5");
        addString("Front");
        st.otherFace.DataStr.assign(2, StrItem{});
        StrItem& b = st.otherFace.DataStr[0];
        b.Caption = "Back";
        b.FontName = "IPAGothic";
        b.FontSize = 9;
        b.Left = 5;
        b.Top = 2;
        st.otherFace.NumStr = 1;
    }

    // The texts drawn, in order, without the composer's fixed blank.
    static std::vector<RecordedCall> texts(const std::vector<RecordedCall>& calls)
    {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls) {
            if (c.kind == Kind::Print && c.text != " ") {
                out.push_back(c);
            }
        }
        return out;
    }
    std::vector<RecordedCall> texts() const { return texts(printer.calls); }

    // The kinds of page breaks in order: EndDoc and NewPage.
    std::vector<Kind> breaks() const
    {
        std::vector<Kind> out;
        for (const RecordedCall& c : printer.calls) {
            if (c.kind == Kind::EndDoc || c.kind == Kind::NewPage) {
                out.push_back(c.kind);
            }
        }
        return out;
    }
};

}  // namespace

// Column c of the front is backed by column (columns - 1 - c) of the back page, in the same row;
// a sheet of no columns is one column.
TEST_F(BackPage, TheBackingSlotMirrorsTheColumnAndKeepsTheRow)
{
    const int expected[] = {2, 1, 0, 5, 4, 3};
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(backingSlot(st, slot), expected[slot]) << "slot " << slot;
        EXPECT_EQ(backingSlot(st, backingSlot(st, slot)), slot) << "slot " << slot;
    }
    st.ColLabel = 0;
    EXPECT_EQ(backingSlot(st, 3), 3);
}

// Every column of the sheet of 12 mm left and 14 mm right margins, with the back page's offsets
// unset (the front's 3 and 2 mm stand for them) and set (1.5 and 4 mm): the back page's slot
// c' lies at the paper's width less the right edge of the front's column (2 - c'), net of the
// back offset; the rows keep the top margin.
TEST_F(BackPage, TheBackPageSlotsMirrorTheFrontOnThePaper)
{
    struct Case {
        std::optional<float> backX, backY;
        float lefts[3];  // mm from the back page's drawing origin, columns 0, 1, 2
        float tops[2];   // rows 0, 1
    } cases[] = {
        // Unset: 210 - 196 = 14, 210 - 134 = 76, 210 - 72 = 138, less 3; 10 and 55 less 2.
        {std::nullopt, std::nullopt, {11, 73, 135}, {8, 53}},
        // Set: less 1.5 across and 4 down.
        {1.5f, 4.0f, {12.5f, 74.5f, 136.5f}, {6, 51}},
        // One of them set: the other is the front's.
        {std::nullopt, 0.0f, {11, 73, 135}, {10, 55}},
    };
    for (const Case& c : cases) {
        st.BackAdjustX = c.backX;
        st.BackAdjustY = c.backY;
        for (int slot = 0; slot < 6; ++slot) {
            const TwipsRect back = backSlotOnPrinter(st, slot);
            EXPECT_NEAR(back.left, c.lefts[slot % 3] * TPM, 0.05) << "back slot " << slot;
            EXPECT_NEAR(back.top, c.tops[slot / 3] * TPM, 0.05) << "back slot " << slot;
            EXPECT_FLOAT_EQ(back.width, 60 * TPM);
            EXPECT_FLOAT_EQ(back.height, 40 * TPM);
            // On the paper, as the back is seen, its left edge is the paper's width less the
            // backing front card's right edge (the front's place plus its offset).
            const TwipsRect front = slotOnPrinter(st, backingSlot(st, slot));
            EXPECT_NEAR(back.left + st.BackAdjustX.value_or(st.AdjustX) * TPM,
                        210 * TPM - (front.left + 3 * TPM + front.width), 0.05)
                << "back slot " << slot;
            // The back offsets move back pages only: the front stays at 12 - 3 and 10 - 2 mm.
            EXPECT_NEAR(front.left, (9 + 62 * (2 - slot % 3)) * TPM, 0.05) << "back slot " << slot;
            EXPECT_NEAR(front.top, (8 + 45 * (slot / 3)) * TPM, 0.05) << "back slot " << slot;
        }
    }
}

// The back page's slots lie from its slot 0 as the front's do, so that its cards can be
// stamped from one.
TEST_F(BackPage, TheBackSlotsShiftAsTheFrontsDo)
{
    st.BackAdjustX = 1.5f;
    for (int slot = 0; slot < 6; ++slot) {
        const TwipsPoint back = slotShift(st, slot, Side::Back);
        const TwipsPoint front = slotShift(st, slot);
        EXPECT_NEAR(back.x, front.x, 0.05) << slot;
        EXPECT_NEAR(back.y, front.y, 0.05) << slot;
    }
}

// The back card draws the back face's items, from its own slot's corner and not mirrored (a
// string 5 mm in stands 5 mm right of the card's left edge); the front card the front's, even
// while the document shows the back.
TEST_F(BackPage, EachFaceDrawsItsOwnItems)
{
    ModelCardView front(st);
    ModelCardView back(st, {}, {}, Side::Back);
    st.StartPos = 0;
    PrnEach(st, printer, back, progress, Side::Back);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, "Back");
    EXPECT_NEAR(texts()[0].at.x, (11 + 1.5f + 5) * TPM, 0.05);
    EXPECT_NEAR(texts()[0].at.y, (8 + 0.5f + 2) * TPM, 0.05);

    printer.calls.clear();
    showSide(st, Side::Back);
    PrnEach(st, printer, front, progress, Side::Front);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, "Front");
    EXPECT_NEAR(texts()[0].at.x, (9 + 1.5f) * TPM, 0.05);

    printer.calls.clear();
    ModelCardView shownBack(st, {}, {}, Side::Back);
    PrnEach(st, printer, shownBack, progress, Side::Back);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, "Back");
}

// 両面: each sheet is one document of two pages, the front's cards and then the back's in the
// mirrored slots, asked two-sided for the run; 裏面: the backs alone, a document a sheet.
TEST_F(BackPage, RunsPrintEachSheetsFacesInTurn)
{
    st.XNameQrn = "Duo";
    ModelCardView front(st);
    ModelCardView back(st, {}, {}, Side::Back);
    const CardFaces faces{front, back};
    EXPECT_TRUE(printRun(st, printer, faces, progress, 2, PrintSides::Both, RunHooks{}));
    EXPECT_EQ(breaks(), (std::vector<Kind>{Kind::NewPage, Kind::EndDoc, Kind::NewPage, Kind::EndDoc}));
    EXPECT_EQ(printer.twoSided, (std::vector<bool>{true, false}));
    EXPECT_EQ(printer.titles, (std::vector<std::string>{"Duo 1/2", "Duo 2/2"}));
    const auto docs = printer.documents();
    ASSERT_EQ(docs.size(), 3u);  // two sheets and the empty one still open
    std::vector<RecordedCall> fronts;
    std::vector<RecordedCall> backs;
    bool onBack = false;
    for (const RecordedCall& c : docs[0]) {
        onBack = onBack || c.kind == Kind::NewPage;
        if (c.kind == Kind::Print && c.text != " ") {
            (onBack ? backs : fronts).push_back(c);
        }
    }
    ASSERT_EQ(fronts.size(), 6u);
    ASSERT_EQ(backs.size(), 6u);
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(fronts[static_cast<size_t>(j)].text, "Front");
        EXPECT_EQ(backs[static_cast<size_t>(j)].text, "Back");
        EXPECT_NEAR(fronts[static_cast<size_t>(j)].at.x, (9 + 62 * (j % 3) + 1.5f) * TPM, 0.05) << j;
        EXPECT_NEAR(backs[static_cast<size_t>(j)].at.x, (11 + 62 * (j % 3) + 1.5f + 5) * TPM, 0.05) << j;
        EXPECT_NEAR(backs[static_cast<size_t>(j)].at.y, (8 + 45 * (j / 3) + 0.5f + 2) * TPM, 0.05) << j;
    }

    printer.calls.clear();
    printer.twoSided.clear();
    EXPECT_TRUE(printRun(st, printer, faces, progress, 2, PrintSides::Back, RunHooks{}));
    EXPECT_EQ(breaks(), (std::vector<Kind>{Kind::EndDoc, Kind::EndDoc}));
    EXPECT_TRUE(printer.twoSided.empty());
    ASSERT_EQ(texts().size(), 12u);
    for (const RecordedCall& c : texts()) {
        EXPECT_EQ(c.text, "Back");
    }
}

// A layout without a back prints for 両面 exactly what it always printed: the same calls, the
// same titles, and nothing asked of the printer's sides. 表面 of a layout with a back likewise.
TEST_F(BackPage, OneFacePrintsAsItAlwaysDid)
{
    st.XNameQrn = "One";
    const auto run = [&](const std::function<void(RecordingSurface&)>& print) {
        RecordingSurface p;
        print(p);
        return std::make_tuple(p.transcript(), p.titles, p.twoSided);
    };
    ModelCardView front(st);
    ModelCardView back(st, {}, {}, Side::Back);
    const auto before = run([&](RecordingSurface& p) { printRun(st, p, front, progress, 3, RunHooks{}); });
    EXPECT_EQ(run([&](RecordingSurface& p) {
                  printRun(st, p, CardFaces{front, back}, progress, 3, PrintSides::Front, RunHooks{});
              }),
              before);
    st.otherFace.DataStr[0].Deleted = -1;  // a back of deleted items is no back
    ASSERT_FALSE(hasBack(st));
    ASSERT_EQ(sidesOf(st, PrintSides::Both), PrintSides::Front);
    EXPECT_EQ(run([&](RecordingSurface& p) {
                  printRun(st, p, CardFaces{front, back}, progress, 3, sidesOf(st, PrintSides::Both), RunHooks{});
              }),
              before);
    EXPECT_TRUE(std::get<2>(before).empty());
}

// A stop while the back page prints ends the sheet's document there, and the printer gets its
// own sides back.
TEST_F(BackPage, AStopOnTheBackPageEndsTheDocument)
{
    ModelCardView front(st);
    ModelCardView back(st, {}, {}, Side::Back);
    int cards = 0;
    RunHooks hooks;
    hooks.stopRequested = [&] { return ++cards == 8; };
    EXPECT_FALSE(printRun(st, printer, CardFaces{front, back}, progress, 3, PrintSides::Both, hooks));
    EXPECT_EQ(breaks(), (std::vector<Kind>{Kind::NewPage, Kind::EndDoc}));
    EXPECT_EQ(texts().size(), 8u);
    EXPECT_EQ(printer.twoSided, (std::vector<bool>{true, false}));
}

// The test print of slot 4 (column 1 of row 1) and of slot 3 (column 0): its back lands in the
// back page's slot behind it, alone for 裏面 and after the front in one document of two pages
// for 両面. The chosen slot stays the one chosen.
TEST_F(BackPage, ATestPrintBacksTheChosenSlot)
{
    ModelCardView front(st);
    ModelCardView back(st, {}, {}, Side::Back);
    const CardFaces faces{front, back};
    st.XNameQrn = "Duo";
    testPrint(st, printer, faces, progress, 3, PrintSides::Both);
    EXPECT_EQ(breaks(), (std::vector<Kind>{Kind::NewPage, Kind::EndDoc}));
    EXPECT_EQ(printer.twoSided, (std::vector<bool>{true, false}));
    EXPECT_EQ(printer.titles, (std::vector<std::string>{"Duo"}));
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_EQ(texts()[0].text, "Front");
    EXPECT_NEAR(texts()[0].at.x, (9 + 1.5f) * TPM, 0.05);
    EXPECT_NEAR(texts()[0].at.y, (53 + 0.5f) * TPM, 0.05);
    // Front slot 3 (12..72 mm) is backed at 210 - 72 = 138 mm, less the offset: back slot 5.
    EXPECT_EQ(texts()[1].text, "Back");
    EXPECT_NEAR(texts()[1].at.x, (135 + 1.5f + 5) * TPM, 0.05);
    EXPECT_NEAR(texts()[1].at.y, (53 + 0.5f + 2) * TPM, 0.05);
    EXPECT_EQ(st.StartPos, 3);
    EXPECT_EQ(st.flgTest, 1);

    printer.calls.clear();
    printer.twoSided.clear();
    st.BackAdjustX = 1;
    testPrint(st, printer, faces, progress, 4, PrintSides::Back);
    EXPECT_EQ(breaks(), (std::vector<Kind>{Kind::EndDoc}));
    EXPECT_TRUE(printer.twoSided.empty());
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, "Back");
    // The middle column backs itself: 210 - 134 = 76 mm, less 1.
    EXPECT_NEAR(texts()[0].at.x, (75 + 1.5f + 5) * TPM, 0.05);
    EXPECT_EQ(st.StartPos, 4);
}

// A print to a file leaves out the back page's offsets with the front's; whether a card lands
// on the paper is asked of the pages that print.
TEST_F(BackPage, TheBackOffsetsLeaveAFileAndCountForTheBackPage)
{
    st.BackAdjustX = 300;  // every back lands off the page
    EXPECT_TRUE(anyCardOnPaper(st, printer, PrintSides::Front));
    EXPECT_FALSE(anyCardOnPaper(st, printer, PrintSides::Back));
    EXPECT_FALSE(anyCardOnPaper(st, printer, PrintSides::Back, 3));
    EXPECT_TRUE(anyCardOnPaper(st, printer, PrintSides::Both));
    leaveOutPrinterOffsets(st);
    EXPECT_FALSE(st.BackAdjustX.has_value());
    EXPECT_FALSE(st.BackAdjustY.has_value());
    EXPECT_TRUE(anyCardOnPaper(st, printer, PrintSides::Back));
    EXPECT_NEAR(backSlotOnPrinter(st, 0).left, 14 * TPM, 0.05);
}

// A paper wider than it is high turns about its long edge across the sheet: the rows are
// mirrored, the columns stay. A4 across (297 x 210 mm), two rows of 40 mm cards 45 mm apart from
// 10 mm down: the fronts span 10..50 and 55..95 mm, the backs 210 - 95 = 115 and 210 - 50 = 160.
TEST_F(BackPage, APaperAcrossMirrorsTheRows)
{
    st.paper = {"A4横", 297, 210};
    const int expected[] = {3, 4, 5, 0, 1, 2};
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(backingSlot(st, slot), expected[slot]) << "slot " << slot;
        const TwipsRect back = backSlotOnPrinter(st, slot);
        // The front's 12 mm less 3 across; 115 and 160 mm less 2 down.
        EXPECT_NEAR(back.left, (9 + 62 * (slot % 3)) * TPM, 0.05) << "back slot " << slot;
        EXPECT_NEAR(back.top, (slot < 3 ? 113 : 158) * TPM, 0.05) << "back slot " << slot;
    }
}

// A back picture whose file is missing is named as the layout file names it, 裏画像.
TEST_F(BackPage, AMissingBackPictureIsNamedAsABackItem)
{
    st.otherFace.DataPic.assign(2, PicItem{});
    st.otherFace.DataPic[0].Name = "gone.png";
    st.otherFace.DataPic[0].Width = 300;
    st.otherFace.DataPic[0].Height = 300;
    st.otherFace.NumPic = 1;
    ModelCardView front(st);
    ModelCardView back(st, {}, {}, Side::Back);
    EXPECT_TRUE(missingPictures(st, front).empty());
    const std::vector<MissingPicture> missing = missingPictures(st, back, {}, Side::Back);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missingPicturesMessage(missing),
              "次の画像のファイルがみつかりません。画面に表示されているとおりに印刷します。\r\n裏画像1：gone.png");
}
