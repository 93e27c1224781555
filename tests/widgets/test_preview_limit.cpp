// The card preview of a layout at the 16-bit limit: 32,767 strings, 32,767 pictures naming one
// file and 32,767 lines start, show, refresh, take presses and leave. Run under the sanitizers
// too, where a child widget per item used to overflow the stack at the first paint.

#include "gui/fonts/fonts.h"
#include "support/window_session.h"
#include "widgets/design/card_preview.h"
#include "widgets/shell/frmMain.h"

#include <QImage>
#include <QtTest>

using pomelda::test::Session;

class TestPreviewLimit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { pomelda::installJapaneseFonts(); }
    void fullLayoutStartsRefreshesAndLeaves();
};

void TestPreviewLimit::fullLayoutStartsRefreshesAndLeaves()
{
    constexpr int Limit = 32767;
    Session s;
    s.write("Card.qrn", pomelda::test::crowdedLayout(Limit, Limit, Limit));
    frmMain& w = s.start();
    QVERIFY(s.loaded);
    QCOMPARE(s.st.NumStr, int16_t(Limit));
    QCOMPARE(s.st.NumPic, int16_t(Limit));
    QCOMPARE(s.st.NumLin, int16_t(Limit));
    QVERIFY(s.ui.messages.empty());
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    pomelda::CardPreview* preview = w.preview();
    QCOMPARE(preview->label1Count(), Limit);
    QCOMPARE(preview->pic1Count(), Limit);
    QCOMPARE(preview->lin1Count(), Limit);
    const pomelda::LabelRef lastLabel = preview->label1(Limit - 1);
    const pomelda::PictureRef lastPicture = preview->pic1(Limit - 1);
    QVERIFY(lastLabel.isVisible() && lastPicture.isVisible() && preview->lin1(Limit - 1).isVisible());
    QCOMPARE(lastLabel.text(), QString::fromStdString(s.st.DataStr.back().Caption));
    QCOMPARE(lastPicture.twips().top, s.st.DataPic[Limit - 1].Top);
    // One file named by every picture item is decoded once: all boxes share its image.
    QCOMPARE(lastPicture.picture().cacheKey(), preview->pic1(0).picture().cacheKey());
    // The picture drawn last is on top, whatever lies below it.
    const pomelda::TwipsRect r = lastPicture.twips();
    QCOMPARE(preview->elementAt({r.left + r.width / 2, r.top + r.height / 2}),
             (pomelda::ElementHit{pomelda::ElementKind::Picture, Limit - 1}));

    // A refresh of the same model shows the same, on the window as in a grab.
    const QImage before = w.client()->grab().toImage();
    w.dspData();
    QCOMPARE(s.st.flgChange, int16_t(0));
    w.repaint();
    QCOMPARE(w.client()->grab().toImage(), before);

    w.keyF1();
    QCOMPARE(s.ui.ended, 1);
    QVERIFY(s.ui.questions.empty());
}

QTEST_MAIN(TestPreviewLimit)
#include "test_preview_limit.moc"
