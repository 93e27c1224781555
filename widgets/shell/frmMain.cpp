#include "widgets/shell/frmMain.h"

#include "core/base/numbers.h"
#include "core/base/text.h"
#include "core/base/units.h"
#include "core/printer/profile.h"
#include "core/shell/app_flow.h"
#include "gui/fonts/fonts.h"
#include "widgets/shell/qt_platform.h"
#include "core/shell/settings.h"
#include "core/shell/sheet_panel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

using pomelda::PanelField;

namespace {

// The client area, in twips.
constexpr double ClientWidth = 9450;
constexpr double ClientHeight = 6180;

struct PanelBoxDef {
    PanelField field;
    const char* name;
    const char* caption;
    double x, y, w;
    const char* unit;
};

// The sheet settings panel: the eight boxes, their captions and units; places in twips from the frame's corner.
constexpr double BoxHeight = 270;
constexpr PanelBoxDef panelBoxes[pomelda::PanelFieldCount] = {
    {PanelField::TopMargin, "txtTopMargin", "上余白：", 960, 240, 615, "mm"},
    {PanelField::LeftMargin, "txtLeftMargin", "左余白：", 960, 600, 615, "mm"},
    {PanelField::Width, "txtWidth", "名刺幅：", 2880, 240, 615, "mm"},
    {PanelField::Height, "txtHeight", "名刺高さ：", 2880, 600, 615, "mm"},
    {PanelField::GapY, "txtGapY", "縦方向名刺間余白：", 5640, 240, 615, "mm"},
    {PanelField::GapX, "txtGapX", "横方向名刺間余白：", 5640, 600, 615, "mm"},
    {PanelField::Col, "txtCol", "列数（横枚数）：", 8040, 240, 735, "枚"},
    {PanelField::Row, "txtRow", "行数（縦枚数）：", 8040, 600, 735, "枚"},
};
// A unit stands this far right of its box; a caption ends this far left of its box and may
// start just right of the unit of the column before.
constexpr double UnitGap = 45;
constexpr double UnitWidth = 360;
constexpr double CaptionGap = 30;

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString indexed(const char* name, int i)
{
    return q(name) + u'(' + QString::number(i) + u')';
}

}  // namespace

void DropDownCombo::showPopup()
{
    if (onDropDown) {
        onDropDown();
    }
    QComboBox::showPopup();
}

// The central widget: the window paints its shapes and lines on it, like the graphical
// controls they stand for.
class ClientArea : public QWidget {
public:
    explicit ClientArea(frmMain* w) : QWidget(w), win_(w) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        win_->paintClient(p);
    }

private:
    frmMain* win_;
};

namespace {

// The sheet settings frame: light cyan, its caption on the top border line. Painted here rather
// than styled with a style sheet, because a style sheet on a container stops its children from
// taking over the window's font.
class FramePanel : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm = fontMetrics();
        const int line = fm.height() / 2;
        p.fillRect(rect(), frmMain::vbColor(frmMain::LightCyan));
        p.setPen(QColor(0x7a, 0x8a, 0x99));
        p.drawRect(QRect(0, line, width() - 1, height() - line - 1));
        const QRect text(8, 0, fm.horizontalAdvance(title()) + 6, fm.height());
        p.fillRect(text, frmMain::vbColor(frmMain::LightCyan));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(text, Qt::AlignCenter, title());
    }
};

// Text boxes are only 270 twips high: a thin border and little padding let 9 pt text fit. The
// style sheet goes on each box, which has no children whose font it could disturb.
const QString boxStyle =
    QStringLiteral("QLineEdit { border: 1px solid #7a8a99; padding: 0px 2px; background: white; }");

}  // namespace

frmMain::frmMain(pomelda::State& st, QWidget* parent) : QMainWindow(parent), st_(st)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Pomelda"));
    setFont(pomelda::uiFont());

    buildClientArea();
    buildRightPanel();
    buildSheetPanel();
    buildCommandRow();
    buildHiddenElements();
    buildMenus();

    // Fixed size: the client area as given, with the menu bar above it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

frmMain::~frmMain()
{
    if (keyPreview_) {
        qApp->removeEventFilter(this);
    }
}

// ---- Twips and pixels -------------------------------------------------------------------

double frmMain::twipsPerPixelX() const
{
    return 1440.0 / logicalDpiX();
}
double frmMain::twipsPerPixelY() const
{
    return 1440.0 / logicalDpiY();
}
pomelda::TwipsScale frmMain::scale() const
{
    return {twipsPerPixelX(), twipsPerPixelY()};
}
int frmMain::twipsToPixelsX(double twips) const
{
    return scale().toPixelsX(twips);
}
int frmMain::twipsToPixelsY(double twips) const
{
    return scale().toPixelsY(twips);
}
double frmMain::pixelsToTwipsX(int px) const
{
    return px * twipsPerPixelX();
}
double frmMain::pixelsToTwipsY(int px) const
{
    return px * twipsPerPixelY();
}

QPoint frmMain::twipsToPixels(QPointF twips) const
{
    return {twipsToPixelsX(twips.x()), twipsToPixelsY(twips.y())};
}

QRect frmMain::twipsToPixels(const QRectF& twips) const
{
    return scale().toPixels(twips);
}

// ---- Building the window ------------------------------------------------------------------

void frmMain::place(QWidget* w, QRectF twips)
{
    w->setGeometry(twipsToPixels(twips));
}

QLabel* frmMain::addLabel(QWidget* parent, const QString& name, const QString& text, QRectF twips)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    place(l, twips);
    return l;
}

QPushButton* frmMain::addButton(const QString& name, const QString& text, QRectF twips)
{
    auto* b = new QPushButton(text, client_);
    b->setObjectName(name);
    place(b, twips);
    return b;
}

QRectF frmMain::shape1Twips() const
{
    return {0, 3720, 9445, 2710};
}
QRectF frmMain::shape2Twips() const
{
    return {5950, 0, 3500, 3735};
}

void frmMain::setShp0Size(double widthTwips, double heightTwips)
{
    shp0_.setSize({widthTwips, heightTwips});
    client_->update();
}

void frmMain::buildClientArea()
{
    client_ = new ClientArea(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(twipsToPixelsX(ClientWidth), twipsToPixelsY(ClientHeight));
    setCentralWidget(client_);

    // Label1(0) and pic1(0): the first elements of the preview arrays, hidden until used.
    label1(0);
    pic1(0);
    lin1(0);

    auto* label2 = addLabel(client_, QStringLiteral("Label2"), QStringLiteral("左揃えが設定されています"),
                            {1080, 3360, 3255, 255});
    label2->hide();
}

void frmMain::buildRightPanel()
{
    // Labels stand right-aligned just left of their choosers.
    auto* prnLabel =
        addLabel(client_, QStringLiteral("lblFNamePrn"), QStringLiteral("プリンタ："), {6000, 120, 1410, 315});
    prnLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboPrn_ = new DropDownCombo(client_);
    cboPrn_->setObjectName(QStringLiteral("cboPrn"));
    place(cboPrn_, {7440, 120, 1890, 315});
    cboPrn_->onDropDown = [this] { cboPrnDropDown(); };
    connect(cboPrn_, &QComboBox::activated, this, [this](int i) { cboPrnActivated(i); });

    auto* fileLabel =
        addLabel(client_, QStringLiteral("lblFName"), QStringLiteral("データファイル："), {6000, 480, 1410, 315});
    fileLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The layout chooser: its list and the switch of layouts come with the layout file commands.
    cboFName_ = new DropDownCombo(client_);
    cboFName_->setObjectName(QStringLiteral("cboFName"));
    place(cboFName_, {7440, 480, 1890, 315});

    // The hints wrap within the panel and stand one below the other, each as high as its
    // text, so that a one-line hint leaves no hole.
    const char* hints[4] = {"対象を右クリックで内容を変更・削除できます。", "マウスドラッグで位置を変更できます。",
                            "直線の端をドラッグすると長さ・傾きが変わります。",
                            "画像はマウスドラッグで拡大・縮小できます。"};
    double y = 900;
    for (int i = 0; i < 4; ++i) {
        auto* l = addLabel(client_, indexed("lblMsg", i + 2), q(hints[i]), {6240, y, 3090, 420});
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int h = l->heightForWidth(l->width());
        if (h > 0) {
            l->resize(l->width(), h);
        }
        y += pixelsToTwipsY(l->height()) + 90;
    }
    addLabel(client_, QStringLiteral("lblCount"), QString(), {6240, 2760, 1560, 255});
    addLabel(client_, indexed("lblMsg", 6), QString(), {7920, 2760, 1410, 255});

    addButton(QStringLiteral("cmdAddLabel"), QStringLiteral("文字列追加"), {6000, 3240, 1095, 375});
    addButton(QStringLiteral("cmdAddPic"), QStringLiteral("画像追加"), {7140, 3240, 1095, 375});
    addButton(QStringLiteral("cmdAddLin"), QStringLiteral("直線追加"), {8280, 3240, 1095, 375});
}

void frmMain::buildSheetPanel()
{
    framPaper_ = new FramePanel(QStringLiteral("台紙設定"), client_);
    framPaper_->setObjectName(QStringLiteral("framPaper"));
    place(framPaper_, {120, 3960, 9255, 1695});

    for (const PanelBoxDef& s : panelBoxes) {
        const QString name = q(s.name);
        auto* box = new QLineEdit(framPaper_);
        box->setObjectName(name);
        box->setStyleSheet(boxStyle);
        place(box, {s.x, s.y, s.w, BoxHeight});
        boxes_[static_cast<size_t>(s.field)] = box;
        const PanelField f = s.field;
        connect(box, &QLineEdit::textChanged, this,
                [this, f](const QString& text) { pomelda::panelChanged(st_, f, text.toStdString()); });

        // The caption may use the room between the unit of the column to the left and the box.
        double captionLeft = 45;
        for (const PanelBoxDef& o : panelBoxes) {
            if (o.x < s.x) {
                captionLeft = std::max(captionLeft, o.x + o.w + UnitGap + UnitWidth + 15);
            }
        }
        const QString base = QStringLiteral("lbl") + name.mid(3);
        auto* cap =
            addLabel(framPaper_, base, q(s.caption), {captionLeft, s.y, s.x - CaptionGap - captionLeft, BoxHeight});
        cap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* unit = addLabel(framPaper_, base + QStringLiteral("Unit"), q(s.unit),
                              {s.x + s.w + UnitGap, s.y, UnitWidth, BoxHeight});
        unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    addLabel(framPaper_, indexed("lblNote", 0), QStringLiteral("※プリンタの機種によっては位置がずれる場合があります。"),
             {1560, 1080, 7600, 240});
    addLabel(framPaper_, indexed("lblNote", 1),
             QStringLiteral("   その場合はメニューの[ﾌﾟﾘﾝﾀ設定]－[基準位置の検出・設定]で調節してください。"),
             {1560, 1320, 7600, 240});
}

void frmMain::buildCommandRow()
{
    auto* fin = addButton(QStringLiteral("cmdFin"), QStringLiteral("終 了"), {120, 5760, 1095, 375});
    // The button does what F1 does.
    connect(fin, &QPushButton::clicked, this, &frmMain::keyF1);
    addButton(QStringLiteral("cmdNewData"), QStringLiteral("新規作成"), {4680, 5760, 1095, 375});
    addButton(QStringLiteral("cmdFileWrite"), QStringLiteral("ﾃﾞｰﾀ保存"), {5880, 5760, 1095, 375});
    addButton(QStringLiteral("cmdPrnTest"), QStringLiteral("ﾃｽﾄ印刷"), {7080, 5760, 1095, 375});
    addButton(QStringLiteral("cmdCommit"), QStringLiteral("印 刷"), {8280, 5760, 1095, 375});
}

void frmMain::buildHiddenElements()
{
    // The picture boxes used when printing pictures and the stretching image.
    auto* pic2 = addLabel(client_, QStringLiteral("Pic2"), QString(), {0, 0, 480, 480});
    pic2->hide();
    auto* pic0 = addLabel(client_, indexed("pic0", 0), QString(), {0, 0, 480, 480});
    pic0->hide();
    auto* img1 = addLabel(client_, QStringLiteral("img1"), QString(), {0, 0, 480, 480});
    img1->setScaledContents(true);
    img1->hide();
    // Debug read-outs: lblDbg() is hidden by start-up, lblDbg2() is never shown.
    for (int i = 0; i <= 10; ++i) {
        addLabel(client_, indexed("lblDbg", i), QString(), {120, 3360, 1000, 255});
    }
    for (int i = 0; i <= 3; ++i) {
        addLabel(client_, indexed("lblDbg2", i), QString(), {120, 3360, 1000, 255})->hide();
    }
}

void frmMain::buildMenus()
{
    auto add = [](QMenu* m, const char* name, const char* text) {
        QAction* a = m->addAction(q(text));
        a->setObjectName(q(name));
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    add(file, "miNew", "印刷ﾃﾞｰﾀを新規作成");
    add(file, "miOverWrite", "印刷ﾃﾞｰﾀを上書き保存");
    add(file, "miNameAs", "印刷ﾃﾞｰﾀを名前をつけて保存");
    file->addSeparator();
    QAction* exit = add(file, "miExit", "終了(&X)");
    connect(exit, &QAction::triggered, this, &frmMain::keyF1);

    QMenu* prn = menuBar()->addMenu(QStringLiteral("ﾌﾟﾘﾝﾀ設定"));
    prn->setObjectName(QStringLiteral("mnuPrn"));
    add(prn, "miSetPrn", "基準位置検出・設定");

    // Only a pop-up, reached from the property dialog.
    mnuOrder_ = menuBar()->addMenu(QStringLiteral("位置揃え"));
    mnuOrder_->setObjectName(QStringLiteral("mnuOrder"));
    mnuOrder_->menuAction()->setVisible(false);
    add(mnuOrder_, "miLeft", "左揃え");
    add(mnuOrder_, "miRight", "右揃え");
    add(mnuOrder_, "miCenter", "中央揃え");
    add(mnuOrder_, "miUnlock", "解除");
    add(mnuOrder_, "miQuit", "中止");
}

// ---- Preview elements -----------------------------------------------------------------

pomelda::PreviewLabel* frmMain::label1(int i)
{
    while (static_cast<int>(label1_.size()) <= i) {
        const int n = static_cast<int>(label1_.size());
        auto* l = new pomelda::PreviewLabel(n, scale(), client_);
        l->setObjectName(indexed("Label1", n));
        label1_.push_back(l);
    }
    return label1_[static_cast<size_t>(i)];
}

pomelda::PreviewImage* frmMain::pic1(int i)
{
    while (static_cast<int>(pic1_.size()) <= i) {
        const int n = static_cast<int>(pic1_.size());
        auto* p = new pomelda::PreviewImage(n, scale(), client_);
        p->setObjectName(indexed("pic1", n));
        pic1_.push_back(p);
    }
    return pic1_[static_cast<size_t>(i)];
}

frmMain::LineElement& frmMain::lin1(int i)
{
    if (static_cast<int>(lin1_.size()) <= i) {
        lin1_.resize(static_cast<size_t>(i) + 1);
    }
    return lin1_[static_cast<size_t>(i)];
}

QColor frmMain::vbColor(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void frmMain::paintClient(QPainter& p)
{
    p.fillRect(client_->rect(), Qt::white);
    const QColor cyan = vbColor(LightCyan);
    p.fillRect(twipsToPixels(shape1Twips()), cyan);
    p.fillRect(twipsToPixels(shape2Twips()), cyan);

    // The card: a black outline inside its rectangle, as a shape control draws it.
    const QRect card = twipsToPixels(shp0_);
    if (card.width() > 0 && card.height() > 0) {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(card.adjusted(0, 0, -1, -1));
    }

    for (const LineElement& l : lin1_) {
        if (!l.visible) {
            continue;
        }
        p.setPen(QPen(vbColor(l.color), std::max(1, l.width), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(twipsToPixels(l.p1), twipsToPixels(l.p2));
    }
}

// ---- Start-up ---------------------------------------------------------------------------

void frmMain::centreOnScreen()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) {
        return;
    }
    const QRect g = s->geometry();
    const QSize sz = frameGeometry().size();
    const int left = g.x() + (g.width() - sz.width()) / 2;
    const int top = g.y() + (g.height() - sz.height()) / 2 - twipsToPixelsY(180);
    move(left, top);
}

bool frmMain::load(const QString& programFolder)
{
    // 1. The debug read-outs are never seen.
    for (int i = 0; i <= 10; ++i) {
        if (auto* l = findChild<QLabel*>(indexed("lblDbg", i))) {
            l->hide();
        }
    }
    // 2. The program's folder becomes the current folder.
    QDir::setCurrent(programFolder);
    st_.folder = QDir(programFolder).absolutePath().toStdString();
    // 3.-5., 11. The settings-and-history file.
    pomelda::readSettings(st_);
    // 6. Centre the window, 180 twips above the middle of the screen.
    centreOnScreen();
    st_.stsLine = 0;
    // 7. The key tables are constants of the core. Key preview: F1 is seen whichever control
    //    has the focus.
    if (!keyPreview_) {
        qApp->installEventFilter(this);
        keyPreview_ = true;
    }
    // 8.-9. Printer profile, layout, barcode check.
    if (!pomelda::startupLoad(st_)) {
        ended_ = true;
        return false;
    }
    // 10. Draw and show. The window's frame is known only once it is shown: centre it again
    //     with the frame counted, as the window's outer size is what the rule centres.
    dspData();
    show();
    centreOnScreen();
    return true;
}

// ---- Preview refresh --------------------------------------------------------------------

void frmMain::setChooserText(QComboBox* combo, const std::string& name)
{
    QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(QString::fromStdString(name));
    combo->setCurrentIndex(0);
}

void frmMain::clrData()
{
    const int numStr = st_.NumStr;
    const int numPic = st_.NumPic;
    const int numLin = st_.NumLin;
    pomelda::clrData(st_);
    for (int i = 0; i < numStr && i < label1Count(); ++i) {
        label1_[static_cast<size_t>(i)]->hide();
    }
    for (int i = 0; i < numPic && i < pic1Count(); ++i) {
        pic1_[static_cast<size_t>(i)]->hide();
    }
    for (int i = 0; i < numLin && i < lin1Count(); ++i) {
        lin1_[static_cast<size_t>(i)].visible = false;
    }
    client_->update();
}

// ---- Printer chooser --------------------------------------------------------------------

void frmMain::cboPrnDropDown()
{
    const std::vector<std::string> names = pomelda::cboPrnDropDown(st_);
    prnListShown_ = true;
    QSignalBlocker block(cboPrn_);
    cboPrn_->clear();
    for (const auto& n : names) {
        cboPrn_->addItem(QString::fromStdString(n));
    }
    // The current name stays shown while the list is open.
    const QString current = QString::fromStdString(st_.XNamePrn);
    cboPrn_->setPlaceholderText(current);
    cboPrn_->setCurrentIndex(cboPrn_->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void frmMain::cboPrnActivated(int index)
{
    // Positions count in the list the drop-down built; the single entry dspData shows is the
    // current name already and no entry of that list.
    if (!prnListShown_) {
        return;
    }
    pomelda::cboPrnClick(st_, index);
}

// ---- Leaving ----------------------------------------------------------------------------

bool frmMain::programEnded() const
{
    if (ended_) {
        return true;
    }
    const auto* qp = dynamic_cast<const pomelda::QtPlatform*>(st_.ui);
    return qp && qp->ended();
}

bool frmMain::runExit()
{
    if (pomelda::exitRequested(st_) == pomelda::ExitOutcome::Ended) {
        ended_ = true;
        return true;
    }
    openNameDialog();
    return false;
}

void frmMain::openNameDialog()
{
    // The name dialog frmInpStr comes with the layout file commands; until then the
    // program simply goes on running, as after a cancelled dialog.
}

void frmMain::keyF1()
{
    runExit();
}

// ---- Sheet panel keys ----------------------------------------------------------------------

bool frmMain::panelKeyPress(QLineEdit* box, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Down the first column of boxes, then the next, and back to the first.
        const auto it = std::find(boxes_.begin(), boxes_.end(), box);
        const size_t next = (static_cast<size_t>(it - boxes_.begin()) + 1) % boxes_.size();
        boxes_[next]->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Overtype: a typed character replaces the one after the caret.
    const QString text = key->text();
    const bool printable = !text.isEmpty() && text.at(0).unicode() >= 32 &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable && !box->hasSelectedText() && box->cursorPosition() < box->text().size()) {
        box->setSelection(box->cursorPosition(), 1);
    }
    return false;
}

void frmMain::panelFocusOut(QLineEdit* box, Qt::FocusReason reason)
{
    const bool width = box == panelBox(PanelField::Width);
    if (!width && box != panelBox(PanelField::Height)) {
        return;
    }
    // Another window taking the focus (a message box, a menu) is no leaving of the box; and
    // while one size box is taking the focus back, the other is not checked, or two refused
    // boxes would pull the focus to and fro for ever.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        (focusReturn_ != nullptr && focusReturn_ != box)) {
        return;
    }
    const float limit = width ? 102.0f : 63.0f;
    const std::string text = box->text().toStdString();
    const std::optional<float> v = pomelda::toSingle(pomelda::trimSpaces(text));
    if (v && *v <= limit) {
        if (width) {
            setShp0Size(*v * pomelda::TwipPerMm, shp0_.height());
            st_.WidthLabel = *v;
        } else {
            setShp0Size(shp0_.width(), *v * pomelda::TwipPerMm);
            st_.HeightLabel = *v;
        }
        st_.flgChange = 1;
        return;
    }
    focusReturn_ = box;
    if (v) {
        st_.ui->msgBox("値が大きすぎます。");
    }
    // The focus comes back once the event that took it away is over.
    QTimer::singleShot(0, box, [this, box] {
        box->setFocus(Qt::OtherFocusReason);
        focusReturn_ = nullptr;
    });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* box = qobject_cast<QLineEdit*>(watched);
        box && std::find(boxes_.begin(), boxes_.end(), box) != boxes_.end()) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) {
            return panelKeyPress(box, static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::FocusOut) {
            panelFocusOut(box, static_cast<QFocusEvent*>(event)->reason());
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (w && w->window() == this && key->key() == Qt::Key_F1) {
            // Holding the key down must not ask the question again and again.
            if (!key->isAutoRepeat()) {
                keyF1();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The close box leaves the way F1 does; an end of the program closes the window too.
    if (programEnded() || runExit()) {
        event->accept();
    } else {
        event->ignore();
    }
}
