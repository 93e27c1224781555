// The card following the editor: each change the editor makes, and its undo and redo, shows on
// the card at once, item by item, without a full refresh (dspData). What the card then shows is
// what a full refresh would show.

#include "core/base/units.h"
#include "core/design/card.h"
#include "core/design/editor.h"
#include "gui/fonts/fonts.h"
#include "gui/fonts/item_style.h"
#include "support/window_session.h"
#include "widgets/design/card_preview.h"
#include "widgets/design/card_refresh.h"
#include "widgets/shell/frmMain.h"

#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QImage>
#include <QtTest>

#include <functional>

using pomelda::Editor;
using pomelda::ItemType;
using pomelda::Mark;
using pomelda::TwipPerMm;
using pomelda::test::card;
using pomelda::test::Session;
using pomelda::test::str;

namespace {

QString twips(const pomelda::TwipsRect& r)
{
    return QStringLiteral("(%1, %2) %3 x %4")
        .arg(r.left, 0, 'g', 9)
        .arg(r.top, 0, 'g', 9)
        .arg(r.width, 0, 'g', 9)
        .arg(r.height, 0, 'g', 9);
}

// Everything the card's elements show, one line an element, exact to the last bit of each place.
QStringList shown(pomelda::CardPreview& p)
{
    QStringList out{QStringLiteral("card ") + twips(p.cardRect())};
    for (int i = 0; i < p.label1Count(); ++i) {
        const pomelda::LabelRef l = p.label1(i);
        out << QStringLiteral("Label1(%1) %2 %3 [%4] %5 %6")
                   .arg(i)
                   .arg(l.isVisible() ? "shown" : "hidden", l.text(), l.font().toString(), l.color().name(),
                        twips(l.twips()));
    }
    for (int i = 0; i < p.pic1Count(); ++i) {
        const pomelda::PictureRef b = p.pic1(i);
        const QImage& img = b.picture();
        const QByteArray sum = QCryptographicHash::hash(
            QByteArrayView(img.constBits(), img.isNull() ? 0 : img.sizeInBytes()), QCryptographicHash::Md5);
        out << QStringLiteral("pic1(%1) %2 %3 picture %4x%5 %6")
                   .arg(i)
                   .arg(b.isVisible() ? "shown" : "hidden", twips(b.twips()))
                   .arg(img.width())
                   .arg(img.height())
                   .arg(QString::fromLatin1(sum.toHex()));
    }
    for (int i = 0; i < p.lin1Count(); ++i) {
        const pomelda::LineRef l = p.lin1(i);
        out << QStringLiteral("Lin1(%1) %2 (%3, %4)-(%5, %6) %7 px colour %8")
                   .arg(i)
                   .arg(l.isVisible() ? "shown" : "hidden")
                   .arg(l.p1().x, 0, 'g', 9)
                   .arg(l.p1().y, 0, 'g', 9)
                   .arg(l.p2().x, 0, 'g', 9)
                   .arg(l.p2().y, 0, 'g', 9)
                   .arg(l.width())
                   .arg(l.color());
    }
    return out;
}

// A card with a string of each alignment, two pictures and two lines.
QStringList layout()
{
    return card(
        str(1, "自由", {"左余白=5", "上余白=3"}) +
        str(2, "右寄せ", {"位置揃え種別=2", "基準位置からの距離=4", "上余白=20"}) +
        str(3, "中央", {"位置揃え種別=3", "上余白=30"}) +
        QStringList{
            "画像1上余白=300",  "画像1左余白=300",  "画像1高さ=400", "画像1幅=800",  "画像1ファイル名=Msgbox02.ico",
            "画像2上余白=1500", "画像2左余白=3000", "画像2高さ=300", "画像2幅=300",  "画像2ファイル名=",
            "直線1X1=300",      "直線1Y1=2800",     "直線1X2=5000",  "直線1Y2=2800", "直線1太さ=2",
            "直線2X1=600",      "直線2Y1=600",      "直線2X2=600",   "直線2Y2=2000", "直線2太さ=1"});
}

// A started window, the debug log on, with a red and a blue picture file beside the layout.
struct Started {
    Started()
    {
        s.write("Quarn.hst", {"DBG=ON", "Card", "Mine"});
        s.write("Card.qrn", layout());
        for (const auto& [name, colour] : {std::pair{"red.png", Qt::red}, {"blue.png", Qt::blue}}) {
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(colour);
            img.save(s.file(QString::fromLatin1(name)));
        }
        w = &s.start();
    }
    Editor& editor() { return w->editor(); }
    pomelda::CardPreview& preview() { return *w->preview(); }
    qsizetype refreshes() const { return s.read("Debug.txt").count(QStringLiteral("\"Enter dspData\"")); }

    Session s;
    frmMain* w = nullptr;
};

// A change of the card, one step of the editor.
using Change = std::function<void(Editor&, const pomelda::Document&)>;

// The element a line of shown() is about: "Label1(0)", "pic1(1)"...
QString elementOf(const QString& line)
{
    return line.section(' ', 0, 0);
}

// The lines of `after` that differ from `before`, an element new since `before` included.
QStringList changedElements(const QStringList& before, const QStringList& after)
{
    QStringList out;
    for (qsizetype k = 0; k < after.size(); ++k) {
        if (k >= before.size() || after[k] != before[k]) {
            out << elementOf(after[k]);
        }
    }
    return out;
}

}  // namespace

Q_DECLARE_METATYPE(Change)

class TestPreviewFollows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pomelda::installJapaneseFonts(); }

    void eachChangeAndItsUndoShow_data();
    void eachChangeAndItsUndoShow();
    void stringsArePlacedByTheirRecords();
    void picturesAreReadOnlyWhenTheirFileChanges();
    void undoneAddsAreHidden();
    void undoTakesTheCardSizeBack();
};

void TestPreviewFollows::eachChangeAndItsUndoShow_data()
{
    using pomelda::LinItem;
    using pomelda::PicItem;
    using pomelda::StrItem;
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("element");  // the one element that changes

    const auto s = [](int i, std::function<void(StrItem&)> f) {
        return Change([i, f](Editor& e, const pomelda::Document& d) {
            StrItem x = d.DataStr[static_cast<size_t>(i)];
            f(x);
            e.setString(i, x);
        });
    };
    const auto p = [](int i, std::function<void(PicItem&)> f) {
        return Change([i, f](Editor& e, const pomelda::Document& d) {
            PicItem x = d.DataPic[static_cast<size_t>(i)];
            f(x);
            e.setPicture(i, x);
        });
    };
    const auto l = [](int i, std::function<void(LinItem&)> f) {
        return Change([i, f](Editor& e, const pomelda::Document& d) {
            LinItem x = d.DataLin[static_cast<size_t>(i)];
            f(x);
            e.setLine(i, x);
        });
    };
    QTest::newRow("caption") << s(0, [](StrItem& x) { x.Caption = "書き換えた文字列"; }) << "Label1(0)";
    QTest::newRow("font") << s(0, [](StrItem& x) {
        x.FontName = "ＭＳ 明朝";
        x.FontSize = 16;
        x.FontBold = -1;
        x.FontItalic = -1;
    }) << "Label1(0)";
    QTest::newRow("colour") << s(0, [](StrItem& x) { x.Color = 255; }) << "Label1(0)";
    QTest::newRow("place") << s(0, [](StrItem& x) {
        x.Left += 10.25f;
        x.Top -= 1;
    }) << "Label1(0)";
    QTest::newRow("right-aligned caption") << s(1, [](StrItem& x) { x.Caption = "もっと長い右寄せ"; }) << "Label1(1)";
    QTest::newRow("centred") << s(0, [](StrItem& x) { x.AlignType = 3; }) << "Label1(0)";
    QTest::newRow("alignment released") << s(2, [](StrItem& x) {
        x.AlignType = 0;
        x.Left = 1;
    }) << "Label1(2)";
    QTest::newRow("string deleted") << Change([](Editor& e, const pomelda::Document&) {
        e.remove({ItemType::String, 1});
    }) << "Label1(1)";
    QTest::newRow("picture file") << p(0, [](PicItem& x) { x.Name = "red.png"; }) << "pic1(0)";
    QTest::newRow("picture box") << p(1, [](PicItem& x) {
        x.Left -= 500;
        x.Width = 1200.5f;
    }) << "pic1(1)";
    QTest::newRow("picture deleted") << Change([](Editor& e, const pomelda::Document&) {
        e.remove({ItemType::Picture, 0});
    }) << "pic1(0)";
    QTest::newRow("line ends") << l(1, [](LinItem& x) {
        x.x2 = 1800;
        x.y2 = 316.5f;
    }) << "Lin1(1)";
    QTest::newRow("line pen") << l(0, [](LinItem& x) {
        x.Width = 5;
        x.Color = 0x00ff00;
    }) << "Lin1(0)";
    QTest::newRow("line deleted") << Change([](Editor& e, const pomelda::Document&) {
        e.remove({ItemType::Line, 0});
    }) << "Lin1(0)";
    QTest::newRow("line copied") << Change([](Editor& e, const pomelda::Document&) { e.copyLine(1); }) << "Lin1(2)";
}

// The element of the changed item shows the change, nothing else changes, and no full refresh
// ran; a full refresh afterwards finds nothing to change. Undo shows the card as it was, and
// redo the change again.
void TestPreviewFollows::eachChangeAndItsUndoShow()
{
    QFETCH(Change, change);
    QFETCH(QString, element);
    Started t;
    QVERIFY(t.s.loaded);
    QVERIFY(t.s.ui.messages.empty());
    const qsizetype refreshes = t.refreshes();
    const pomelda::Document loaded = t.s.st;
    const QStringList before = shown(t.preview());

    change(t.editor(), t.s.st);
    QVERIFY(t.editor().canUndo());
    const QStringList after = shown(t.preview());
    QCOMPARE(t.refreshes(), refreshes);
    QCOMPARE(changedElements(before, after), QStringList{element});
    // Exactly what a full refresh shows.
    const pomelda::Document changed = t.s.st;
    t.w->dspData();
    QCOMPARE(shown(t.preview()), after);
    QVERIFY(static_cast<const pomelda::Document&>(t.s.st) == changed);

    const qsizetype refreshed = t.refreshes();
    // Undone, the card is as it was; an element made for the change stays, hidden.
    t.editor().undo();
    const QStringList undone = shown(t.preview());
    QCOMPARE(undone.mid(0, before.size()), before);
    for (const QString& made : undone.mid(before.size())) {
        QVERIFY2(made.contains(" hidden "), qPrintable(made));
    }
    QVERIFY(static_cast<const pomelda::Document&>(t.s.st) == loaded);
    t.editor().redo();
    QCOMPARE(shown(t.preview()), after);
    QCOMPARE(t.refreshes(), refreshed);
    QVERIFY(t.s.ui.messages.empty());
}

// A string stands where its record puts it: from its Left, or by the alignment rule from the
// card's edges with its caption measured in its font; its Width is its label's.
void TestPreviewFollows::stringsArePlacedByTheirRecords()
{
    Started t;
    const auto textWidth = [&](const pomelda::StrItem& s) {
        return static_cast<float>(
            QFontMetricsF(pomelda::itemFont(s), t.w->client()).horizontalAdvance(QString::fromStdString(s.Caption)) *
            t.w->scale().perPixelX);
    };
    const float cardRight = 120 + 91 * TwipPerMm;
    auto& d = t.s.st.DataStr;

    pomelda::StrItem right = d[1];
    right.Caption = "株式会社サンプル工房";
    right.AlignDistance = 7.5f;
    t.editor().setString(1, right);
    QCOMPARE(t.preview().label1(1).leftTwips(), cardRight - (textWidth(d[1]) + 7.5f * TwipPerMm));
    QCOMPARE(t.preview().label1(1).topTwips(), 100 + 20 * TwipPerMm);

    // Centred, and italic: its label is wider than its text, and so is its Width.
    pomelda::StrItem centred = d[0];
    centred.AlignType = 3;
    centred.FontItalic = -1;
    t.editor().setString(0, centred, Mark::Unchanged);
    QCOMPARE(t.preview().label1(0).leftTwips() + textWidth(d[0]) / 2, 120 + 91 * TwipPerMm / 2);
    QCOMPARE(t.preview().label1(0).widthTwips(), textWidth(d[0]) * 1.07f);
    QCOMPARE(d[0].Width, t.preview().label1(0).widthTwips() / TwipPerMm);
    QVERIFY(t.w->cardRefresh().measureFont().italic());

    // Released, it stands at its Left again.
    t.editor().undo();
    QCOMPARE(t.preview().label1(0).leftTwips(), 200 + 5 * TwipPerMm);
    QCOMPARE(d[0].Width, textWidth(d[0]) / TwipPerMm);
}

// A picture's file is read when the item names another one: a missing file is named once, and
// moving the box then reads nothing and names nothing again.
void TestPreviewFollows::picturesAreReadOnlyWhenTheirFileChanges()
{
    Started t;
    pomelda::PictureRef box = t.preview().pic1(0);
    const QImage placeholder = box.picture();
    QVERIFY(!placeholder.isNull());

    pomelda::PicItem p = t.s.st.DataPic[0];
    p.Name = "blue.png";
    t.editor().setPicture(0, p);
    QCOMPARE(box.picture().pixelColor(0, 0), QColor(Qt::blue));

    p.Name = "gone.png";
    t.editor().setPicture(0, p);
    QCOMPARE(t.s.ui.messages, std::vector<std::string>{"ファイルがみつかりません(gone.png)"});
    QCOMPARE(box.picture().pixelColor(0, 0), QColor(Qt::blue));  // the box keeps what it showed
    for (int step = 1; step <= 3; ++step) {
        p.Left += 100;
        t.editor().setPicture(0, p);
    }
    QCOMPARE(box.twips(), (pomelda::TwipsRect{600, 300, 800, 400}));
    QCOMPARE(t.s.ui.messages.size(), 1u);

    // A file that is no picture shows the placeholder, as a refresh shows it.
    t.s.write("notes.png", {"not a picture"});
    p.Name = "notes.png";
    t.editor().setPicture(0, p);
    QCOMPARE(box.picture(), placeholder);
    QCOMPARE(t.s.ui.messages.size(), 1u);
    // Undo reads the file that is back.
    t.editor().undo();
    t.editor().undo();
    t.editor().undo();
    t.editor().undo();
    t.editor().undo();
    QCOMPARE(box.picture().pixelColor(0, 0), QColor(Qt::blue));
}

// An item added and the add undone: its element shows, then hides, and shows again at redo.
void TestPreviewFollows::undoneAddsAreHidden()
{
    Started t;
    Editor& e = t.editor();
    pomelda::StrItem s;
    s.Caption = "文字列4";
    s.FontName = "ＭＳ ゴシック";
    s.FontSize = 10;
    s.Top = 40;
    pomelda::PicItem p{2000, 4000, 500, 500, "red.png"};
    pomelda::LinItem l;
    l.x1 = 1320;
    l.y1 = 3520;
    l.x2 = 3920;
    l.y2 = 3520;
    l.Width = 1;
    {
        pomelda::EditStep step(e);
        QCOMPARE(e.addString(s), 3);
        QCOMPARE(e.addPicture(p), 2);
        QCOMPARE(e.addLine(l), 2);
    }
    const auto visible = [&] {
        return QList<bool>{t.preview().label1(3).isVisible(), t.preview().pic1(2).isVisible(),
                           t.preview().lin1(2).isVisible()};
    };
    QCOMPARE(visible(), (QList<bool>{true, true, true}));
    QCOMPARE(t.preview().label1(3).text(), QStringLiteral("文字列4"));
    QCOMPARE(t.preview().label1(3).topTwips(), 100 + 40 * TwipPerMm);
    QCOMPARE(t.preview().pic1(2).picture().pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(t.preview().lin1(2).p2(), (pomelda::TwipsPoint{3920, 3520}));
    e.undo();
    QCOMPARE(t.s.st.NumStr, int16_t(3));
    QCOMPARE(visible(), (QList<bool>{false, false, false}));
    QCOMPARE(t.preview().elementAt({4200, 2200}), pomelda::ElementHit{});
    e.redo();
    QCOMPARE(visible(), (QList<bool>{true, true, true}));
}

// Typing a size is the panel's to show once the box accepts it; undo and redo take the card's
// size back and forth at once.
void TestPreviewFollows::undoTakesTheCardSizeBack()
{
    Started t;
    const pomelda::TwipsRect wide = t.preview().cardRect();
    QCOMPARE(wide.width, 91 * TwipPerMm);
    // A size too large for the card, being typed, leaves the card as it is.
    t.editor().changePanel(pomelda::PanelField::Width, "150");
    QCOMPARE(t.s.st.WidthLabel, 150);
    QCOMPARE(t.preview().cardRect(), wide);
    t.editor().undo();
    t.editor().changePanel(pomelda::PanelField::Width, "80");
    QCOMPARE(t.editor().leaveSizeBox(pomelda::PanelField::Width, "80"), pomelda::SizeCheck::Accepted);
    QCOMPARE(t.preview().cardRect(), wide);
    t.preview().setCardRect(pomelda::cardRect(pomelda::Mm{80}, pomelda::Mm{55}));  // as the panel does

    t.editor().undo();
    QCOMPARE(t.preview().cardRect(), wide);
    t.editor().redo();
    QCOMPARE(t.preview().cardRect(), pomelda::cardRect(pomelda::Mm{80}, pomelda::Mm{55}));
}

QTEST_MAIN(TestPreviewFollows)
#include "test_preview_follows.moc"
