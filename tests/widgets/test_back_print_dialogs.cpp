// The back of the card through the print dialogs: the number dialog, the start-slot dialog and
// the print preview offer 表面, 裏面 and 両面 for a layout with a back, and nothing new for one
// without; the choice prints the faces chosen (two pages a sheet for 両面, asked two-sided), the
// test print backs its slot, and the preview pages through the back pages as they will print.
// Prints go to a recording surface given to the session.

#include "core/layout/model.h"
#include "core/print/composer.h"
#include "core/print/print_run.h"
#include "core/print/recording_surface.h"
#include "gui/fonts/fonts.h"
#include "support/window_session.h"
#include "widgets/design/card_preview.h"
#include "widgets/print/frmInpNum.h"
#include "widgets/print/frmPosLabel.h"
#include "widgets/print/frmPreview.h"
#include "widgets/print/preview_card_view.h"
#include "widgets/print/print_session.h"
#include "widgets/shell/frmMain.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using pomelda::RecordedCall;
using pomelda::test::child;
using pomelda::test::Session;
using Kind = RecordedCall::Kind;

namespace {

// The session's output: every print on one recording surface.
class RecordingOutput : public pomelda::PrintOutput {
public:
    pomelda::RecordingSurface surface;
    int begun = 0;

    std::string unavailable(QPrinter&) override { return {}; }
    std::unique_ptr<pomelda::RunSurface> begin(QPrinter&) override
    {
        ++begun;
        struct Run : pomelda::RunSurface {
            pomelda::RecordingSurface& s;
            explicit Run(pomelda::RecordingSurface& to) : s(to) {}
            pomelda::PrinterSurface& surface() override { return s; }
            bool finish(std::string&) override { return true; }
        };
        return std::make_unique<Run>(surface);
    }

    // The texts printed, and the page breaks (EndDoc, NewPage) among them, as one line each.
    std::vector<std::string> pages() const
    {
        std::vector<std::string> out;
        for (const RecordedCall& c : surface.calls) {
            if (c.kind == Kind::Print && c.text != " ") {
                out.push_back(c.text);
            } else if (c.kind == Kind::EndDoc) {
                out.push_back("-- end");
            } else if (c.kind == Kind::NewPage) {
                out.push_back("-- page");
            }
        }
        return out;
    }
    std::vector<RecordedCall> texts() const
    {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : surface.calls) {
            if (c.kind == Kind::Print && c.text != " ") {
                out.push_back(c);
            }
        }
        return out;
    }
};

// A 2 x 5 sheet of 91 x 55 mm cards whose front says Omote, and whose back says Ura unless
// `withBack` is false.
QStringList twoFaced(bool withBack)
{
    QStringList lines{"上余白=10",
                      "左余白=12.5",
                      "ラベル幅=91",
                      "ラベル高さ=55",
                      "列数=2",
                      "行数=5",
                      "文字列1内容=Omote",
                      "文字列1上余白=5",
                      "文字列1左余白=10",
                      "文字列1文字サイズ=10",
                      "文字列1フォント名=IPAGothic"};
    if (withBack) {
        lines << "裏文字列1内容=Ura"
              << "裏文字列1上余白=5"
              << "裏文字列1左余白=10"
              << "裏文字列1文字サイズ=10"
              << "裏文字列1フォント名=IPAGothic";
    }
    return lines;
}

struct Fixture {
    Session s;
    frmMain* w = nullptr;
    RecordingOutput* out = nullptr;

    explicit Fixture(bool withBack = true, const QStringList& more = {})
    {
        s.write(QStringLiteral("Card.qrn"), twoFaced(withBack) + more);
        w = &s.start();
        auto o = std::make_unique<RecordingOutput>();
        out = o.get();
        w->printSession().setOutput(std::move(o));
        w->printSession().setSetUpDialog([](QPrinter&, QWidget*) { return false; });
    }
    template <class T>
    T* opened(const char* button, const char* name)
    {
        QTest::mouseClick(s.find<QPushButton>(QLatin1String(button)), Qt::LeftButton);
        auto* d = w->findChild<T*>(QLatin1String(name));
        if (d) {
            [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(d);
        }
        return d;
    }
    frmInpNum* openInpNum() { return opened<frmInpNum>("cmdCommit", "frmInpNum"); }
    frmPosLabel* openPosLabel() { return opened<frmPosLabel>("cmdPrnTest", "frmPosLabel"); }
};

// The radio buttons of a window, by their accessible names, in order.
QStringList faceButtons(QWidget* w)
{
    QStringList names;
    for (QRadioButton* r : w->findChildren<QRadioButton*>()) {
        names << QAccessible::queryAccessibleInterface(r)->text(QAccessible::Name);
    }
    return names;
}

QRect px(const QWidget& w, double width, double height)
{
    return pomelda::toPixels(pomelda::scaleOf(w), QRectF(0, 0, width, height));
}

}  // namespace

class TestBackPrintDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pomelda::installJapaneseFonts();
        pomelda::installQtTranslations(*QCoreApplication::instance());
    }

    // A layout without a back: the dialogs are as they always were, and print as they did.
    void noBackOffersNothingNew()
    {
        Fixture f(false);
        frmInpNum* d = f.openInpNum();
        QVERIFY(d);
        QCOMPARE(faceButtons(d), QStringList());
        // The 差し込み印刷 part below them all (1935 twips).
        QCOMPARE(d->size(), px(*d, 3255, 1725 + 480 + 1935).size());
        child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("2"));
        QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
        std::vector<std::string> sheet(10, "Omote");
        sheet.push_back("-- end");
        std::vector<std::string> sheets = sheet;
        sheets.insert(sheets.end(), sheet.begin(), sheet.end());
        QCOMPARE(f.out->pages(), sheets);
        QVERIFY(f.out->surface.twoSided.empty());

        frmPosLabel* p = f.openPosLabel();
        QVERIFY(p);
        QCOMPARE(faceButtons(p), QStringList());
        QCOMPARE(p->size(), px(*p, frmPosLabel::DialogWidth, frmPosLabel::DialogHeight).size());
        QTest::keyClick(p, Qt::Key_Escape);

        QPointer<frmPreview> preview = frmPreview::open(f.s.st, *f.w, f.w->printSession(), 2);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QCOMPARE(faceButtons(preview), QStringList());
        QCOMPARE(child<QLabel>(preview, "lblSheet")->text(), QStringLiteral("1 / 2 枚目"));
        preview->close();
    }

    // 両面 in the number dialog: each sheet one document of two pages, the fronts then the
    // backs, asked two-sided; the choice stays for the next dialog of the session.
    void theNumberDialogPrintsTheFacesChosen()
    {
        Fixture f;
        frmInpNum* d = f.openInpNum();
        QVERIFY(d);
        QCOMPARE(faceButtons(d), (QStringList{"表面", "裏面", "両面"}));
        QVERIFY(child<QRadioButton>(d, "optFront")->isChecked());
        QCOMPARE(d->size(), px(*d, 3255, 1725 + 480 + 420 + 1935).size());
        QTest::mouseClick(child<QRadioButton>(d, "optBoth"), Qt::LeftButton);
        child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("2"));
        QTest::mouseClick(child<QPushButton>(d, "cmdCommit"), Qt::LeftButton);
        std::vector<std::string> sheet(10, "Omote");
        sheet.push_back("-- page");
        sheet.insert(sheet.end(), 10, "Ura");
        sheet.push_back("-- end");
        std::vector<std::string> two = sheet;
        two.insert(two.end(), sheet.begin(), sheet.end());
        QCOMPARE(f.out->pages(), two);
        QCOMPARE(f.out->surface.twoSided, (std::vector<bool>{true, false}));
        QCOMPARE(f.w->printSession().chosenSides(), pomelda::PrintSides::Both);

        // 裏面 alone: the backs, a document a sheet, nothing asked of the printer's sides.
        f.out->surface.calls.clear();
        f.out->surface.twoSided.clear();
        frmInpNum* again = f.openInpNum();
        QVERIFY(child<QRadioButton>(again, "optBoth")->isChecked());
        QTest::mouseClick(child<QRadioButton>(again, "optBack"), Qt::LeftButton);
        child<QLineEdit>(again, "txtInput")->setText(QStringLiteral("1"));
        QTest::mouseClick(child<QPushButton>(again, "cmdCommit"), Qt::LeftButton);
        std::vector<std::string> backs(10, "Ura");
        backs.push_back("-- end");
        QCOMPARE(f.out->pages(), backs);
        QVERIFY(f.out->surface.twoSided.empty());
    }

    // The test print of slot 2 (the left-hand card of the second row): 裏面 prints its back alone
    // in the back page's right-hand slot of that row, where the sheet turned about its long edge
    // puts it behind slot 2; 両面 the front and then the back, in one document.
    void theTestPrintBacksItsSlot()
    {
        Fixture f;
        f.w->printSession().chooseSides(pomelda::PrintSides::Back);
        frmPosLabel* d = f.openPosLabel();
        QVERIFY(d);
        QCOMPARE(faceButtons(d), (QStringList{"表面", "裏面", "両面"}));
        QVERIFY(child<QRadioButton>(d, "optBack")->isChecked());
        QCOMPARE(d->size(),
                 px(*d, frmPosLabel::DialogWidth, frmPosLabel::DialogHeight + frmPosLabel::SideRowHeight).size());
        QTest::mouseClick(d, Qt::LeftButton, {}, d->slotPixels(2).center());
        QCOMPARE(f.out->pages(), (std::vector<std::string>{"Ura", "-- end"}));
        QCOMPARE(f.s.st.StartPos, int16_t(2));
        // Where the composer puts the back page's slot 3, from the same sheet and profile.
        const pomelda::TwipsRect behind = pomelda::backSlotOnPrinter(f.s.st, 3);
        QCOMPARE(pomelda::backingSlot(f.s.st, 2), 3);
        QVERIFY(std::abs(f.out->texts()[0].at.x - (behind.left + 11.5f * pomelda::TwipPerMm)) < 1);
        QVERIFY(std::abs(f.out->texts()[0].at.y - (behind.top + 5.5f * pomelda::TwipPerMm)) < 1);

        f.out->surface.calls.clear();
        frmPosLabel* again = f.openPosLabel();
        QTest::mouseClick(child<QRadioButton>(again, "optBoth"), Qt::LeftButton);
        QTest::keyClick(again, Qt::Key_Right);  // slot 1
        QTest::keyClick(again, Qt::Key_Return);
        QCOMPARE(f.out->pages(), (std::vector<std::string>{"Omote", "-- page", "Ura", "-- end"}));
        QCOMPARE(f.out->surface.twoSided, (std::vector<bool>{true, false}));
        const pomelda::TwipsRect front = pomelda::slotOnPrinter(f.s.st, 1);
        const pomelda::TwipsRect back = pomelda::backSlotOnPrinter(f.s.st, 0);
        QVERIFY(std::abs(f.out->texts()[0].at.x - (front.left + 11.5f * pomelda::TwipPerMm)) < 1);
        QVERIFY(std::abs(f.out->texts()[1].at.x - (back.left + 11.5f * pomelda::TwipPerMm)) < 1);
    }

    // A missing picture of the back is named before the print, as the layout file names it.
    void aMissingBackPictureIsNamed()
    {
        Fixture f(true, {"裏画像1上余白=1500", "裏画像1左余白=1500", "裏画像1幅=600", "裏画像1高さ=600",
                         "裏画像1ファイル名=gone.png"});
        f.s.ui.messages.clear();
        QVERIFY(f.w->printSession().printSheets(1, pomelda::RunHooks{}, true, pomelda::PrintSides::Both));
        QCOMPARE(f.s.ui.messages, std::vector<std::string>{
                                      "次の画像のファイルがみつかりません。画面に表示されているとおりに印刷します。\r\n"
                                      "裏画像1：gone.png"});
    }

    // The card's two faces as a print reads them: the face the window shows from the card, the
    // other from the document, whichever is shown.
    void theFacesOfTheCard()
    {
        Fixture f;
        pomelda::PreviewCardView front(*f.w->preview(), f.s.st, pomelda::Side::Front);
        pomelda::PreviewCardView back(*f.w->preview(), f.s.st, pomelda::Side::Back);
        QCOMPARE(front.shownText(0), std::string("Omote"));
        QCOMPARE(back.shownText(0), std::string("Ura"));
        QCOMPARE(back.card(), front.card());
        QCOMPARE(back.screen().perPixelX, front.screen().perPixelX);
    }

    // The preview of a layout with a back: 両面 pages front, back, front, back; 裏面 the backs
    // alone; each back page with the back's text in the mirrored slots, and its slot outlines
    // there too.
    void thePreviewShowsTheBackPages()
    {
        Fixture f;
        QPrinter& printer = f.w->printSession().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(f.s.file(QStringLiteral("run.pdf")));
        f.w->printSession().chooseSides(pomelda::PrintSides::Both);
        QPointer<frmPreview> p = frmPreview::open(f.s.st, *f.w, f.w->printSession(), 2);
        QVERIFY(QTest::qWaitForWindowExposed(p));
        QCOMPARE(faceButtons(p), (QStringList{"表面", "裏面", "両面"}));
        QVERIFY(child<QRadioButton>(p, "optBoth")->isChecked());
        QLabel* label = child<QLabel>(p, "lblSheet");
        QCOMPARE(label->text(), QStringLiteral("1 / 2 枚目 表面"));
        const QImage frontPage = p->sheetImage(72, false);
        const std::vector<pomelda::TwipsRect> frontSlots = p->sheetLayout().slotRects;

        QTest::mouseClick(child<QPushButton>(p, "cmdNext"), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("1 / 2 枚目 裏面"));
        QCOMPARE(p->face(), pomelda::Side::Back);
        const QImage backPage = p->sheetImage(72, false);
        QVERIFY(backPage != frontPage);
        // The back page's slots: the paper's width (210 mm) less each front slot's right edge.
        const std::vector<pomelda::TwipsRect>& backSlots = p->sheetLayout().slotRects;
        const float paper = 210 * pomelda::TwipPerMm;
        QCOMPARE(backSlots.size(), size_t(10));
        for (int i = 0; i < 10; ++i) {
            const pomelda::TwipsRect& front = frontSlots[static_cast<size_t>(i ^ 1)];
            QVERIFY2(std::abs(backSlots[static_cast<size_t>(i)].left - (paper - front.right())) < 1,
                     qPrintable(QString::number(i)));
            QCOMPARE(backSlots[static_cast<size_t>(i)].top, front.top);
        }
        QTest::mouseClick(child<QPushButton>(p, "cmdNext"), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("2 / 2 枚目 表面"));
        QTest::mouseClick(child<QPushButton>(p, "cmdNext"), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("2 / 2 枚目 裏面"));
        QVERIFY(!child<QPushButton>(p, "cmdNext")->isEnabled());
        QTest::mouseClick(child<QPushButton>(p, "cmdPrev"), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("2 / 2 枚目 表面"));
        QTest::mouseClick(child<QPushButton>(p, "cmdPrev"), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("1 / 2 枚目 裏面"));

        QTest::mouseClick(child<QRadioButton>(p, "optBack"), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("1 / 2 枚目 裏面"));
        QCOMPARE(p->sheetImage(72, false), backPage);
        QTest::mouseClick(child<QPushButton>(p, "cmdNext"), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("2 / 2 枚目 裏面"));
        QCOMPARE(f.w->printSession().chosenSides(), pomelda::PrintSides::Back);
        QTest::mouseClick(child<QRadioButton>(p, "optFront"), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("2 / 2 枚目 表面"));
        QCOMPARE(p->sheetImage(72, false), frontPage);
        // The preview printed nothing.
        QCOMPARE(f.out->begun, 0);
        p->close();
    }

    // The number dialog with 両面 chosen, for the guide (scripts/screenshot --back-print).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("POMELDA_SCREENSHOTS");
        if (folder.isEmpty()) {
            QSKIP("POMELDA_SCREENSHOTS is not set");
        }
        Fixture f;
        f.w->printSession().chooseSides(pomelda::PrintSides::Both);
        frmInpNum* d = f.openInpNum();
        child<QLineEdit>(d, "txtInput")->setText(QStringLiteral("2"));
        QTest::qWait(300);
        QVERIFY(d->grab().save(folder + QStringLiteral("/frmInpNum-sides.png")));
    }
};

QTEST_MAIN(TestBackPrintDialogs)
#include "test_back_print_dialogs.moc"
