// The card preview on the offscreen platform: where each item is shown after a refresh, and
// what a missing or unreadable picture does.

#include "core/base/numbers.h"
#include "core/base/units.h"
#include "core/design/card.h"
#include "core/layout/layout_file.h"
#include "gui/fonts/fonts.h"
#include "gui/fonts/item_style.h"
#include "support/window_session.h"
#include "widgets/design/card_preview.h"
#include "widgets/design/card_refresh.h"
#include "widgets/design/preview_elements.h"
#include "widgets/shell/frmMain.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <utility>

using pomelda::TwipPerMm;
using pomelda::test::card;
using pomelda::test::Session;
using pomelda::test::str;

namespace {

const float CardLeft = 120;
const float CardWidth = 91 * TwipPerMm;

// The caption's width in twips as the preview measures it.
float textWidth(const frmMain& w, const pomelda::StrItem& s)
{
    return static_cast<float>(
        QFontMetricsF(pomelda::itemFont(s), w.client()).horizontalAdvance(QString::fromStdString(s.Caption)) *
        w.scale().perPixelX);
}

}  // namespace

class TestPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pomelda::installJapaneseFonts(); }

    void stringsArePlacedByTheAlignmentRule();
    void stringFontsAndColours();
    void deletedItemsAreNotShown();
    void picturesTakeTheirPlaceAndSize();
    void missingAndUnreadablePictures();
    void linesAndRefreshesKeepTwips();
    void wildCardSizesNeitherCrashNorHang();
    void pressGoesToTheElementOnTop();
    void changesArePaintedWhereTheyHappen();
    void aRefreshPaintsWhatTheRecordsChanged();
    void crowdedCardsAreMeasuredAsOthersAre();
    void hugeFontSizesStillDraw();
    void stringsStayOutOfThePanels();
};

void TestPreview::stringsArePlacedByTheAlignmentRule()
{
    Session s;
    s.write("Card.qrn", card(str(1, "自由", {"左余白=5", "上余白=3"}) + str(2, "左", {"位置揃え種別=1", "上余白=10"}) +
                             str(3, "右寄せ", {"位置揃え種別=2", "基準位置からの距離=4", "上余白=20"}) +
                             str(4, "中央の文字", {"位置揃え種別=3", "基準位置からの距離=30"}) +
                             str(5, "右端", {"位置揃え種別=2"})));
    frmMain& w = s.start();
    QVERIFY(s.loaded);
    const auto& d = s.st.DataStr;

    QCOMPARE(w.preview()->label1(0).leftTwips(), 200 + TwipPerMm * 5);
    QCOMPARE(w.preview()->label1(0).topTwips(), 100 + TwipPerMm * 3);
    // Left alignment at 0 mm starts at the card's edge itself, 80 twips left of Left = 0.
    QCOMPARE(w.preview()->label1(1).leftTwips(), CardLeft);
    QCOMPARE(w.preview()->label1(1).topTwips(), 100 + TwipPerMm * 10);
    QCOMPARE(w.preview()->label1(2).leftTwips(), CardLeft + CardWidth - (textWidth(w, d[2]) + 4 * TwipPerMm));
    // A centred string shares the card's centre whatever its distance.
    QCOMPARE(w.preview()->label1(3).leftTwips() + textWidth(w, d[3]) / 2, CardLeft + CardWidth / 2);
    // Right alignment at 0 mm ends exactly at the card's right edge.
    QCOMPARE(w.preview()->label1(4).leftTwips() + textWidth(w, d[4]), CardLeft + CardWidth);

    // The widgets sit at the nearest pixel of those places.
    QCOMPARE(w.preview()->label1(0).pixelRect().topLeft(), QPoint(qRound((200 + TwipPerMm * 5) / w.scale().perPixelX),
                                                                  qRound((100 + TwipPerMm * 3) / w.scale().perPixelY)));
    for (int i = 0; i < 5; ++i) {
        QVERIFY(w.preview()->label1(i).isVisible());
    }
}

void TestPreview::stringFontsAndColours()
{
    Session s;
    s.write("Card.qrn",
            card(QStringList{"文字列1内容=既定の書体", "文字列1文字サイズ=12"} +
                 str(2, "Italic 斜体", {"斜体=ON", "太字=ON", "色=255"}) + str(3, "Blue", {"色=16711680"})));
    s.st.FlgDbg = 0;
    frmMain& w = s.start();
    const auto& d = s.st.DataStr;

    // No font name: drawn in ＭＳ ゴシック, which is a Japanese face here; the stored name stays empty.
    QCOMPARE(w.preview()->label1(0).font().family(), QStringLiteral("ＭＳ ゴシック"));
    QVERIFY2(QFontInfo(w.preview()->label1(0).font()).family().startsWith(QLatin1String("IPA")),
             qPrintable(QFontInfo(w.preview()->label1(0).font()).family()));
    QCOMPARE(d[0].FontName, std::string());
    QCOMPARE(w.preview()->label1(0).text(), QStringLiteral("既定の書体"));

    // Italic: the label is 7 % wider than its text, and the recorded width is the label's.
    QVERIFY(w.preview()->label1(1).font().italic());
    QVERIFY(w.preview()->label1(1).font().bold());
    QCOMPARE(w.preview()->label1(1).widthTwips(), textWidth(w, d[1]) * 1.07f);
    QCOMPARE(d[1].Width, w.preview()->label1(1).widthTwips() / TwipPerMm);
    QCOMPARE(d[2].Width, textWidth(w, d[2]) / TwipPerMm);

    QCOMPARE(w.preview()->label1(1).color(), QColor(255, 0, 0));
    QCOMPARE(w.preview()->label1(2).color(), QColor(0, 0, 255));
    // The measuring font is left as the last string set it.
    QCOMPARE(w.cardRefresh().measureFont().family(), QStringLiteral("ＭＳ ゴシック"));
    QVERIFY(!w.cardRefresh().measureFont().italic());
}

void TestPreview::deletedItemsAreNotShown()
{
    Session s;
    s.write("Card.qrn", card(str(1, "消える", {"左余白=5", "上余白=5"}) +
                             QStringList{"画像1上余白=300", "画像1左余白=300", "画像1高さ=200", "画像1幅=200",
                                         "画像1ファイル名=Msgbox02.ico", "直線1X1=200", "直線1Y1=200", "直線1X2=900",
                                         "直線1Y2=200", "直線1太さ=1"}));
    frmMain& w = s.start();
    QVERIFY(w.preview()->label1(0).isVisible());
    QVERIFY(w.preview()->pic1(0).isVisible());
    QVERIFY(w.preview()->lin1(0).isVisible());

    // Deleted as the property dialog deletes them: the string emptied, the others hidden.
    s.st.DataStr[0].Deleted = 1;
    s.st.DataStr[0].Caption.clear();
    s.st.DataPic[0].Deleted = 1;
    s.st.DataLin[0].Deleted = 1;
    w.preview()->pic1(0).hide();
    w.preview()->lin1(0).hide();
    w.dspData();
    QCOMPARE(w.preview()->label1(0).text(), QString());
    QCOMPARE(w.preview()->label1(0).pixelRect().topLeft(), QPoint(0, 0));
    // The emptied label is hidden, with no width left to take a press.
    QVERIFY(!w.preview()->label1(0).isVisible());
    QCOMPARE(w.preview()->label1(0).widthTwips(), 0.0f);
    QCOMPARE(w.preview()->elementAt({10, 10}), pomelda::ElementHit{});
    QVERIFY(!w.preview()->pic1(0).isVisible());
    QVERIFY(!w.preview()->lin1(0).isVisible());

    // A layout with no items at all shows none, and the first picture box holds the placeholder.
    s.write("Card.qrn", card({}));
    w.clrData();
    pomelda::ReadXX(s.st);
    w.dspData();
    QVERIFY(!w.preview()->label1(0).isVisible());
    QVERIFY(!w.preview()->pic1(0).isVisible());
    QVERIFY(w.preview()->pic1(0).hasPicture());
}

void TestPreview::picturesTakeTheirPlaceAndSize()
{
    Session s;
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(s.file("logo.png")));
    s.write("Card.qrn",
            card({"画像1上余白=300", "画像1左余白=450.5", "画像1高さ=600", "画像1幅=1200", "画像1ファイル名=logo.png",
                  "画像2上余白=1000", "画像2左余白=1000", "画像2高さ=500", "画像2幅=500", "画像2ファイル名="}));
    frmMain& w = s.start();
    QVERIFY(s.ui.messages.empty());

    const pomelda::PictureRef p = w.preview()->pic1(0);
    QCOMPARE(p.twips(), (pomelda::TwipsRect{450.5, 300, 1200, 600}));
    QCOMPARE(p.pixelRect(), pomelda::toPixels(w.scale(), QRectF(450.5, 300, 1200, 600)));
    QCOMPARE(p.picture().pixelColor(5, 5), QColor(Qt::red));
    // Stretched to the box: what shows is red from corner to corner.
    const QImage shown = w.preview()->grab(p.pixelRect()).toImage();
    QCOMPARE(shown.pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(Qt::red));
    // An empty file name shows the placeholder.
    QVERIFY(w.preview()->pic1(1).hasPicture());
    QCOMPARE(w.preview()->pic1(1).picture().size(), QSize(32, 32));
}

void TestPreview::missingAndUnreadablePictures()
{
    Session s;
    s.write("Card.qrn",
            card({"画像1上余白=300", "画像1左余白=300", "画像1高さ=400", "画像1幅=800", "画像1ファイル名=gone.bmp",
                  "画像2上余白=900", "画像2左余白=900", "画像2高さ=300", "画像2幅=300", "画像2ファイル名=notes.png"}));
    s.write("Quarn.hst", {"DBG=ON", "Card", "Mine"});
    QFile notes(s.file("notes.png"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("this is not a picture");
    notes.close();

    frmMain& w = s.start();
    QCOMPARE(s.ui.messages, std::vector<std::string>{"ファイルがみつかりません(gone.bmp)"});
    // Still shown at its place and size, with no picture to show yet.
    QVERIFY(w.preview()->pic1(0).isVisible());
    QCOMPARE(w.preview()->pic1(0).twips(), (pomelda::TwipsRect{300, 300, 800, 400}));
    QVERIFY(!w.preview()->pic1(0).hasPicture());
    // The unreadable file shows the placeholder instead, without a message.
    QCOMPARE(w.preview()->pic1(1).picture().size(), QSize(32, 32));

    // Once per refresh; a box that had a picture keeps it when its file goes missing.
    w.dspData();
    QCOMPARE(s.ui.messages.size(), 2u);
    const QStringList log = s.read("Debug.txt");
    QVERIFY(log.contains("\"Enter ERROR5 Err = 53\""));
    QVERIFY(log.contains("\"Enter ERROR5 Err = 481\""));
    QVERIFY(log.contains("\"DataPic(0).Name = gone.bmp\""));
    QVERIFY(log.contains("\"pic1(0).Width = 800\""));
    QVERIFY(log.contains("\"NumPic = 2\""));

    s.st.DataPic[1].Name = "gone2.png";
    w.dspData();
    QCOMPARE(s.ui.messages.back(), std::string("ファイルがみつかりません(gone2.png)"));
    QCOMPARE(w.preview()->pic1(1).picture().size(), QSize(32, 32));

    // Many items naming one missing file: one message a refresh, an ERROR5 line each.
    s.ui.messages.clear();
    s.st.DataPic[1].Name = "gone.bmp";
    const qsizetype before = s.read("Debug.txt").count("\"Enter ERROR5 Err = 53\"");
    w.dspData();
    QCOMPARE(s.ui.messages, std::vector<std::string>{"ファイルがみつかりません(gone.bmp)"});
    QCOMPARE(s.read("Debug.txt").count("\"Enter ERROR5 Err = 53\""), before + 2);
}

void TestPreview::linesAndRefreshesKeepTwips()
{
    Session s;
    s.write("Card.qrn", card(str(1, "名前", {"左余白=7.3", "上余白=12.35"}) +
                             QStringList{"直線1X1=300.25", "直線1Y1=1500", "直線1X2=4800", "直線1Y2=1500",
                                         "直線1太さ=3", "直線1色=32768"}));
    s.write("Quarn.hst", {"DBG=ON", "Card", "Mine"});
    frmMain& w = s.start();
    const pomelda::LineRef l = w.preview()->lin1(0);
    QVERIFY(l.isVisible());
    QCOMPARE(l.p1(), (pomelda::TwipsPoint{300.25, 1500}));
    QCOMPARE(l.p2(), (pomelda::TwipsPoint{4800, 1500}));
    QCOMPARE(l.width(), 3);
    QCOMPARE(pomelda::colorOf(l.color()), QColor(0, 128, 0));

    // The line is painted in its colour, three pixels thick.
    const QImage shot = w.client()->grab().toImage();
    const QPoint mid(w.scale().toPixelsX(2500), w.scale().toPixelsY(1500));
    QCOMPARE(shot.pixelColor(mid), QColor(0, 128, 0));

    // Refreshing again moves nothing: places are kept in twips, not read back from pixels.
    const float left = w.preview()->label1(0).leftTwips();
    const float top = w.preview()->label1(0).topTwips();
    s.st.flgChange = 1;
    w.dspData();
    w.dspData();
    QCOMPARE(w.preview()->label1(0).leftTwips(), left);
    QCOMPARE(w.preview()->label1(0).topTwips(), top);
    QCOMPARE(s.st.DataStr[0].Left, 7.3f);
    QCOMPARE(s.st.flgChange, int16_t(0));
    QVERIFY(s.read("Debug.txt")
                .contains(QStringLiteral("\"Label1(0).Left = %1(名前)\"")
                              .arg(QString::fromStdString(pomelda::fmtGeneral(left)))));
}

void TestPreview::wildCardSizesNeitherCrashNorHang()
{
    for (const char* size : {"0", "-40", "1e30", "-1e30"}) {
        Session s;
        s.write("Card.qrn", QStringList{QStringLiteral("ラベル幅=%1").arg(size),
                                        QStringLiteral("ラベル高さ=%1").arg(size), "列数=32767"} +
                                str(1, "右", {"位置揃え種別=2", "上余白=1e30"}) + str(2, "中", {"位置揃え種別=3"}) +
                                QStringList{"直線1X1=-1e30", "直線1Y1=1e30", "直線1X2=3e38", "直線1Y2=0", "直線1太さ=1",
                                            "画像1幅=-500", "画像1高さ=1e30", "画像1ファイル名=Msgbox02.ico"});
        frmMain& w = s.start();
        QVERIFY(s.loaded);
        w.client()->grab();  // paints everything once
        QCOMPARE(w.preview()->shp0Twips().width(),
                 static_cast<double>(static_cast<float>(pomelda::leadingNumber(size)) * TwipPerMm));
    }
}

namespace {

// A picture file of one colour.
void solidPicture(const Session& s, const char* name, QColor c)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(c);
    QVERIFY(img.save(s.file(QString::fromLatin1(name))));
}

}  // namespace

// Two strings of full squares cross a line; two pictures lie over both strings and over each
// other. Each point goes to the element the user sees there, which is also the colour painted.
void TestPreview::pressGoesToTheElementOnTop()
{
    using pomelda::ElementHit;
    using pomelda::ElementKind;
    Session s;
    solidPicture(s, "yellow.png", Qt::yellow);
    solidPicture(s, "magenta.png", Qt::magenta);
    const QStringList squares{"文字サイズ=30", "フォント名=ＭＳ ゴシック"};
    s.write("Card.qrn", card(QStringList{"直線1X1=300", "直線1Y1=1500", "直線1X2=3000", "直線1Y2=1500", "直線1太さ=5",
                                         "直線1色=32768"} +
                             str(1, "■■■■■■", squares + QStringList{"左余白=5", "上余白=20", "色=16711680"}) +
                             str(2, "■■■■■■", squares + QStringList{"左余白=15", "上余白=22", "色=255"}) +
                             QStringList{"画像1左余白=2000", "画像1上余白=1300", "画像1幅=600", "画像1高さ=600",
                                         "画像1ファイル名=yellow.png", "画像2左余白=2300", "画像2上余白=1400",
                                         "画像2幅=600", "画像2高さ=600", "画像2ファイル名=magenta.png"}));
    frmMain& w = s.start();
    QVERIFY(s.ui.messages.empty());
    pomelda::CardPreview* preview = w.preview();
    // Both strings cover the line from x = 1050 to 3000.
    QVERIFY(preview->label1(0).twips().right() > 3000 && preview->label1(0).twips().bottom() > 1600);

    struct Case {
        pomelda::TwipsPoint at;
        ElementHit hit;
        QColor painted;
    } cases[] = {
        {{2400, 1500}, {ElementKind::Picture, 1}, Qt::magenta},  // both pictures, both strings, the line
        {{2100, 1350}, {ElementKind::Picture, 0}, Qt::yellow},   // the first picture over both strings
        {{1200, 1500}, {ElementKind::String, 1}, Qt::red},       // both strings and the line
        {{700, 1450}, {ElementKind::String, 0}, Qt::blue},       // the first string over the line
        {{350, 1500}, {}, QColor(0, 128, 0)},                    // the line alone: lines lie below
        {{4000, 3000}, {}, Qt::white},                           // the card
    };
    const QImage shown = preview->grab().toImage();
    for (const Case& c : cases) {
        const QPoint pixel(static_cast<int>(c.at.x / w.scale().perPixelX),
                           static_cast<int>(c.at.y / w.scale().perPixelY));
        const QByteArray where = QByteArray::number(c.at.x) + ", " + QByteArray::number(c.at.y);
        QVERIFY2(preview->elementAt(c.at) == c.hit, where.constData());
        QVERIFY2(preview->elementAt(preview->twipsAt(pixel)) == c.hit, where.constData());
        QVERIFY2(shown.pixelColor(pixel) == c.painted, where.constData());
    }

    // While the button is down every step goes to the element pressed, wherever the pointer goes.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    std::vector<pomelda::CardPreview::MouseStep> steps;
    preview->onMouse = [&steps](const pomelda::CardPreview::MouseStep& m) { steps.push_back(m); };
    const auto pixelOf = [&w](float x, float y) {
        return QPoint(static_cast<int>(x / w.scale().perPixelX), static_cast<int>(y / w.scale().perPixelY));
    };
    QTest::mouseMove(preview, pixelOf(2400, 1500));
    steps.clear();  // the hover that brought the pointer there
    QTest::mousePress(preview, Qt::LeftButton, {}, pixelOf(2400, 1500));
    QCOMPARE(preview->pressedElement(), std::optional<ElementHit>({ElementKind::Picture, 1}));
    QTest::mouseMove(preview, pixelOf(4000, 3000));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, pixelOf(4000, 3000));
    QCOMPARE(preview->pressedElement(), std::nullopt);
    QTest::mouseMove(preview, pixelOf(1200, 1500));
    using Step = pomelda::CardPreview::MouseStep;
    QCOMPARE(steps.size(), 4u);
    QCOMPARE(steps[0].kind, Step::Press);
    QCOMPARE(steps[0].button, Qt::LeftButton);
    QCOMPARE(steps[1].kind, Step::Move);
    QCOMPARE(steps[1].buttons, Qt::MouseButtons(Qt::LeftButton));
    QCOMPARE(steps[2].kind, Step::Release);
    QCOMPARE(steps[3].kind, Step::Move);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(steps[static_cast<size_t>(i)].target == (ElementHit{ElementKind::Picture, 1}),
                 qPrintable(QString::number(i)));
    }
    QVERIFY(qAbs(steps[2].at.x - 4000) < w.scale().perPixelX && qAbs(steps[2].at.y - 3000) < w.scale().perPixelY);
    // Afterwards a move without a button goes to what is under the pointer.
    QVERIFY(steps[3].target == (ElementHit{ElementKind::String, 1}));
}

// The preview paints again what an element change touches and nothing is left behind.
void TestPreview::changesArePaintedWhereTheyHappen()
{
    Session s;
    solidPicture(s, "red.png", Qt::red);
    s.write("Card.qrn", card(str(1, "■■■■", {"文字サイズ=20", "色=16711680", "左余白=40", "上余白=30"}) +
                             QStringList{"画像1左余白=600", "画像1上余白=600", "画像1幅=600", "画像1高さ=600",
                                         "画像1ファイル名=red.png", "直線1X1=300", "直線1Y1=2800", "直線1X2=5000",
                                         "直線1Y2=2800", "直線1太さ=3"}));
    frmMain& w = s.start();
    pomelda::CardPreview* preview = w.preview();
    const auto colourAt = [&](float x, float y) {
        return preview->grab().toImage().pixelColor(static_cast<int>(x / w.scale().perPixelX),
                                                    static_cast<int>(y / w.scale().perPixelY));
    };
    const pomelda::LabelRef label = preview->label1(0);
    const float inGlyphX = label.leftTwips() + label.heightTwips() / 2;
    const float inGlyphY = label.topTwips() + label.heightTwips() / 2;
    QCOMPARE(colourAt(900, 900), QColor(Qt::red));
    QCOMPARE(colourAt(inGlyphX, inGlyphY), QColor(Qt::blue));
    QCOMPARE(colourAt(2000, 2800), QColor(Qt::black));

    preview->pic1(0).setTwips({3000, 600, 600, 600});
    QCOMPARE(colourAt(900, 900), QColor(Qt::white));
    QCOMPARE(colourAt(3300, 900), QColor(Qt::red));
    preview->label1(0).hide();
    QCOMPARE(colourAt(inGlyphX, inGlyphY), QColor(Qt::white));
    preview->label1(0).show();
    preview->label1(0).setLeftTwips(label.leftTwips() + 1000);
    QCOMPARE(colourAt(inGlyphX, inGlyphY), QColor(Qt::white));
    QCOMPARE(colourAt(inGlyphX + 1000, inGlyphY), QColor(Qt::blue));
    preview->lin1(0).setEnds({300, 3000}, {5000, 3000});
    QCOMPARE(colourAt(2000, 2800), QColor(Qt::white));
    QCOMPARE(colourAt(2000, 3000), QColor(Qt::black));
    // The card's outline follows its size.
    preview->setCardRect({120, 120, 3000, 2000});
    QCOMPARE(colourAt(120 + 91 * TwipPerMm - 8, 2000), QColor(Qt::white));
    QCOMPARE(colourAt(3120 - 8, 2000), QColor(Qt::black));
}

// A refresh paints only what it changes: after each change to the records it shows what a paint
// from scratch shows, on a small card and on one whose strings are kept painted by blocks. The
// string changed is the last, which lies on top.
void TestPreview::aRefreshPaintsWhatTheRecordsChanged()
{
    using Change = std::function<void(pomelda::State&)>;
    const std::pair<const char*, Change> changes[] = {
        {"caption", [](pomelda::State& st) { st.DataStr[st.NumStr - 1].Caption = "書き換えた文字列"; }},
        {"colour", [](pomelda::State& st) { st.DataStr[st.NumStr - 1].Color = 255; }},
        {"size", [](pomelda::State& st) { st.DataStr[st.NumStr - 1].FontSize = 24; }},
        {"written top to bottom", [](pomelda::State& st) { st.DataStr[st.NumStr - 1].Vertical = -1; }},
        {"place", [](pomelda::State& st) { st.DataStr[st.NumStr - 1].Top += 10; }},
        {"deleted", [](pomelda::State& st) { st.DataStr[st.NumStr - 1].Deleted = 1; }},
        {"picture", [](pomelda::State& st) { st.DataPic[0].Left += 900; }},
        {"line", [](pomelda::State& st) { st.DataLin[0].Color = 255; }},
    };
    for (const int strings : {5, 4200}) {
        for (const auto& [what, change] : changes) {
            Session s;
            s.write("Card.qrn", pomelda::test::crowdedLayout(strings, 1, 1));
            frmMain& w = s.start();
            QVERIFY(s.loaded);
            const QImage before = w.preview()->grab().toImage();
            change(s.st);
            w.dspData();
            const QImage refreshed = w.preview()->grab().toImage();
            w.preview()->repaintAll();
            const QImage scratch = w.preview()->grab().toImage();
            QVERIFY2(refreshed != before, what);
            QVERIFY2(refreshed == scratch, what);
        }
    }
}

// A card of thousands of strings is measured on the painting threads: every label takes the
// width, and its font the realised size, that a measurement on the window's own thread gives.
void TestPreview::crowdedCardsAreMeasuredAsOthersAre()
{
    Session s;
    s.write("Card.qrn", pomelda::test::crowdedLayout(4200, 0, 0));
    frmMain& w = s.start();
    QVERIFY(s.loaded);
    for (int i = 0; i < s.st.NumStr; i += 7) {
        const pomelda::StrItem& item = s.st.DataStr[static_cast<size_t>(i)];
        const pomelda::LabelRef label = w.preview()->label1(i);
        QCOMPARE(label.widthTwips(),
                 pomelda::labelWidth(pomelda::Twips{textWidth(w, item)}, item.FontItalic != 0).value);
        QCOMPARE(label.realisedPointSize(), QFontInfo(pomelda::itemFont(item)).pointSizeF());
    }
    // Written top to bottom, each label is its column, as measured on the window's thread.
    Session v;
    QStringList vertical = pomelda::test::crowdedLayout(4200, 0, 0);
    for (int i = 0; i < 4200; ++i) {
        vertical << QStringLiteral("文字列%1縦書き=ON").arg(i + 1);
    }
    v.write("Card.qrn", vertical);
    frmMain& wv = v.start();
    QVERIFY(v.loaded);
    for (int i = 0; i < v.st.NumStr; i += 7) {
        const pomelda::StrItem& item = v.st.DataStr[static_cast<size_t>(i)];
        const pomelda::LabelRef label = wv.preview()->label1(i);
        const QSizeF column = pomelda::labelTextSize(QString::fromStdString(item.Caption), pomelda::itemFont(item),
                                                     {true, false}, wv.client());
        QCOMPARE(label.widthTwips(),
                 pomelda::labelWidth(pomelda::Twips{static_cast<float>(column.width() * wv.scale().perPixelX)},
                                     item.FontItalic != 0)
                     .value);
        QCOMPARE(label.heightTwips(), static_cast<float>(column.height() * wv.scale().perPixelY));
    }
}

// Sizes far beyond the drawing limit are drawn at the limit; the item keeps its size.
void TestPreview::hugeFontSizesStillDraw()
{
    for (const int size : {500, pomelda::MaxDrawnPointSize, 20000, 32767}) {
        Session s;
        s.write("Card.qrn", card(QStringList{"文字列1内容=■", QStringLiteral("文字列1文字サイズ=%1").arg(size)}));
        frmMain& w = s.start();
        const pomelda::LabelRef label = w.preview()->label1(0);
        QCOMPARE(s.st.DataStr[0].FontSize, int16_t(size));
        QCOMPARE(label.font().pointSizeF(), double(std::min(size, pomelda::MaxDrawnPointSize)));
        QVERIFY(label.heightTwips() > 0);
        QVERIFY(label.widthTwips() > 0);
        // Where strings may show (about 98,000 pixels), the square darkens a good part of it; the
        // rest of it lies under the panels.
        const QImage shown = w.preview()->grab().toImage();
        const QRect area = w.preview()->stringsPixels();
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                dark += qGray(shown.pixel(x, y)) < 64;
            }
        }
        QVERIFY2(dark > 10000, qPrintable(QStringLiteral("%1 pt: %2 dark pixels").arg(size).arg(dark)));
    }
}

// A string of 60,000 characters (all the layout file holds on one line) runs far beyond the card: it shows up to the
// right-hand panel and no further, on a small card and on one whose strings are kept painted by blocks, and the strings
// of a normal card show where they did, outside the card too.
void TestPreview::stringsStayOutOfThePanels()
{
    for (const int strings : {1, 4200}) {
        Session s;
        QStringList layout = strings == 1 ? card(QStringList{}) : pomelda::test::crowdedLayout(strings - 1, 0, 0);
        const QString k = QStringLiteral("文字列%1").arg(strings);
        layout << k + QStringLiteral("内容=") + QString(60000, u'M') << k + QStringLiteral("左余白=5")
               << k + QStringLiteral("上余白=10") << k + QStringLiteral("文字サイズ=10") << k + QStringLiteral("色=0");
        s.write("Card.qrn", layout);
        frmMain& w = s.start();
        QVERIFY(s.loaded);
        pomelda::CardPreview* preview = w.preview();
        QCOMPARE(preview->label1(strings - 1).text().size(), 60000);
        const QImage shown = preview->grab().toImage();
        const QColor cyan = pomelda::colorOf(pomelda::LightCyan);
        for (const QRectF& panel : {pomelda::CardPreview::shape2Twips(), pomelda::CardPreview::shape1Twips()}) {
            const QRect r = pomelda::toPixels(w.scale(), panel) & shown.rect();
            int other = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    other += shown.pixelColor(x, y) != cyan;
                }
            }
            QVERIFY2(
                other == 0,
                qPrintable(QStringLiteral("%1 strings: %2 pixels of a panel painted over").arg(strings).arg(other)));
        }
        // Between the card's right edge and the panel, on the long string's row, it shows.
        const pomelda::LabelRef l = preview->label1(strings - 1);
        const QRect gap =
            pomelda::toPixels(w.scale(), QRectF(preview->shp0Twips().right() + 30, l.topTwips(),
                                                5950 - preview->shp0Twips().right() - 60, l.heightTwips()));
        int dark = 0;
        for (int y = gap.top(); y <= gap.bottom(); ++y) {
            for (int x = gap.left(); x <= gap.right(); ++x) {
                dark += qGray(shown.pixel(x, y)) < 64;
            }
        }
        QVERIFY2(dark > gap.width() * 2, qPrintable(QStringLiteral("%1 strings: %2 dark").arg(strings).arg(dark)));
    }
}

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
