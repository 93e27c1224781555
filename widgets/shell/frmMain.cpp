#include "widgets/shell/frmMain.h"

#include "core/base/numbers.h"
#include "core/design/adding.h"
#include "core/design/card.h"
#include "core/design/line_drag.h"
#include "core/design/mouse.h"
#include "core/design/picture_drag.h"
#include "core/design/string_drag.h"
#include "core/print/print_run.h"
#include "core/printer/profile.h"
#include "core/shell/app_flow.h"
#include "core/shell/settings.h"
#include "gui/fonts/fonts.h"
#include "gui/fonts/item_style.h"
#include "widgets/design/card_preview.h"
#include "widgets/design/preview_elements.h"
#include "widgets/print/frmInpNum.h"
#include "widgets/print/frmPosLabel.h"
#include "widgets/print/print_session.h"
#include "widgets/shell/sheet_panel_widget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

using pomelda::ElementKind;
using pomelda::PanelField;
using pomelda::ScreenScale;
using MouseStep = pomelda::CardPreview::MouseStep;
using DragLayer = pomelda::CardPreview::DragLayer;

namespace {

// The client area, in twips.
constexpr double ClientWidth = 9450;
constexpr double ClientHeight = 6180;

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString indexed(const char* name, int i)
{
    return q(name) + u'(' + QString::number(i) + u')';
}

// The button codes of the mouse work; 0 for a button it does not know.
int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return pomelda::ButtonLeft;
    case Qt::RightButton: return pomelda::ButtonRight;
    case Qt::MiddleButton: return pomelda::ButtonMiddle;
    default: return 0;
    }
}

pomelda::PressedKind pressedKind(ElementKind k)
{
    switch (k) {
    case ElementKind::String: return pomelda::PressedKind::String;
    case ElementKind::Picture: return pomelda::PressedKind::Picture;
    case ElementKind::Background: break;
    }
    return pomelda::PressedKind::Background;
}

bool dragUnderWay(const pomelda::State& st)
{
    return st.flgDrag == 1 || st.stsLine == 1 || st.flgMoveLin == 1;
}

pomelda::TwipsRect recordBox(const pomelda::PicItem& p)
{
    return {p.Left, p.Top, p.Width, p.Height};
}

}  // namespace

void DropDownCombo::showPopup()
{
    if (onDropDown) {
        onDropDown();
    }
    QComboBox::showPopup();
}

frmMain::frmMain(pomelda::State& st, QWidget* parent) : QMainWindow(parent), st_(st)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Pomelda"));
    setFont(pomelda::uiFont());

    // The client area: the card preview below everything else, then the panels and buttons.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(scale().toPixelsX(ClientWidth), scale().toPixelsY(ClientHeight));
    setCentralWidget(client_);
    preview_ = new pomelda::CardPreview(st_, scale(), client_);
    preview_->setGeometry(0, 0, client_->width(), client_->height());
    preview_->onMouse = [this](const MouseStep& m) { previewMouse(m); };
    preview_->onLeave = [this] { previewLeft(); };
    // The alignment hint: white, its text centred. It lets the pointer through to the card, so
    // that the string it may cover stays under the pointer while the hint is shown.
    label2_ = addLabel(client_, QStringLiteral("Label2"), QStringLiteral("左揃えが設定されています"),
                       {1080, 3360, 3255, 255});
    label2_->setAlignment(Qt::AlignCenter);
    label2_->setAutoFillBackground(true);
    QPalette white = label2_->palette();
    white.setColor(QPalette::Window, Qt::white);
    label2_->setPalette(white);
    label2_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label2_->hide();

    buildRightPanel();
    panel_ = new pomelda::SheetPanel(st_, scale(), client_);
    place(panel_, {120, 3960, 9255, 1695});
    // An accepted width or height resizes the card at once; the other side stays as shown.
    panel_->onCardSizeChanged = [this](PanelField f) {
        pomelda::TwipsRect card = preview_->cardRect();
        const pomelda::Mm side{f == PanelField::Width ? st_.WidthLabel : st_.HeightLabel};
        (f == PanelField::Width ? card.width : card.height) = pomelda::toTwips(side).value;
        preview_->setCardRect(card);
    };
    buildCommandRow();
    buildHiddenElements();
    buildMenus();

    print_ = new pomelda::PrintSession(st_, *preview_, lblCount_, this);
    // One print at a time: the print buttons wait while one runs.
    connect(print_, &pomelda::PrintSession::printingChanged, this, [this](bool printing) {
        cmdCommit_->setEnabled(!printing);
        cmdPrnTest_->setEnabled(!printing);
    });

    // Fixed size: the client area as given, with the menu bar above it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

frmMain::~frmMain()
{
    if (keyPreview_) {
        qApp->removeEventFilter(this);
    }
    if (shownPointer_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

// ---- Building the window ------------------------------------------------------------------

ScreenScale frmMain::scale() const
{
    return {1440.0 / logicalDpiX(), 1440.0 / logicalDpiY()};
}

QLineEdit* frmMain::panelBox(PanelField f) const
{
    return panel_->box(f);
}

void frmMain::place(QWidget* w, QRectF twips)
{
    w->setGeometry(pomelda::toPixels(scale(), twips));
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
        y += scale().toTwipsY(l->height()) + 90;
    }
    lblCount_ = addLabel(client_, QStringLiteral("lblCount"), QString(), {6240, 2760, 1560, 255});
    lblMsg6_ = addLabel(client_, indexed("lblMsg", 6), QString(), {7920, 2760, 1410, 255});

    auto* addStr = addButton(QStringLiteral("cmdAddLabel"), QStringLiteral("文字列追加"), {6000, 3240, 1095, 375});
    auto* addPic = addButton(QStringLiteral("cmdAddPic"), QStringLiteral("画像追加"), {7140, 3240, 1095, 375});
    auto* addLin = addButton(QStringLiteral("cmdAddLin"), QStringLiteral("直線追加"), {8280, 3240, 1095, 375});
    connect(addStr, &QPushButton::clicked, this, &frmMain::cmdAddLabelClick);
    connect(addPic, &QPushButton::clicked, this, &frmMain::cmdAddPicClick);
    connect(addLin, &QPushButton::clicked, this, &frmMain::cmdAddLinClick);
}

void frmMain::buildCommandRow()
{
    auto* fin = addButton(QStringLiteral("cmdFin"), QStringLiteral("終 了"), {120, 5760, 1095, 375});
    // The button does what F1 does.
    connect(fin, &QPushButton::clicked, this, &frmMain::keyF1);
    addButton(QStringLiteral("cmdNewData"), QStringLiteral("新規作成"), {4680, 5760, 1095, 375});
    addButton(QStringLiteral("cmdFileWrite"), QStringLiteral("ﾃﾞｰﾀ保存"), {5880, 5760, 1095, 375});
    cmdPrnTest_ = addButton(QStringLiteral("cmdPrnTest"), QStringLiteral("ﾃｽﾄ印刷"), {7080, 5760, 1095, 375});
    cmdCommit_ = addButton(QStringLiteral("cmdCommit"), QStringLiteral("印 刷"), {8280, 5760, 1095, 375});
    connect(cmdPrnTest_, &QPushButton::clicked, this, &frmMain::cmdPrnTestClick);
    connect(cmdCommit_, &QPushButton::clicked, this, &frmMain::cmdCommitClick);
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
    const int top = g.y() + (g.height() - sz.height()) / 2 - scale().toPixelsY(180);
    move(left, top);
}

bool frmMain::load(const QString& programFolder)
{
    // The debug read-outs are never seen.
    for (int i = 0; i <= 10; ++i) {
        if (auto* l = findChild<QLabel*>(indexed("lblDbg", i))) {
            l->hide();
        }
    }
    QDir::setCurrent(programFolder);
    st_.folder = QDir(programFolder).absolutePath().toStdString();
    pomelda::readSettings(st_);
    // 180 twips above the middle of the screen.
    centreOnScreen();
    st_.stsLine = 0;
    // Key preview: F1 is seen whichever control has the focus.
    if (!keyPreview_) {
        qApp->installEventFilter(this);
        keyPreview_ = true;
    }
    // The printer profile, then the layout (read net of the profile's offsets), then the
    // barcode check.
    if (!pomelda::startupLoad(st_)) {
        return false;
    }
    // The window's frame is known only once it is shown: centre it again with the frame
    // counted, since the window's outer size is what is centred.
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
    preview_->hideItems(numStr, numPic, numLin);
}

void frmMain::dspData()
{
    putDbg(st_, "Enter dspData");
    putDbg(st_, "NextX = " + pomelda::fmtGeneral(st_.NextX) + ", NextY = " + pomelda::fmtGeneral(st_.NextY));
    putDbg(st_, "yy0 = " + pomelda::fmtGeneral(st_.yy0) + ", AdjustY = " + pomelda::fmtGeneral(st_.AdjustY));
    panel_->fill();
    // The card rectangle follows the boxes, without a limit.
    preview_->setCardRect(pomelda::cardRectFromPanel(st_));
    preview_->showStrings();
    preview_->showPictures();
    preview_->showLines();
    setChooserText(cboFName_, st_.XNameQrn);
    setChooserText(cboPrn_, st_.XNamePrn);
    prnListShown_ = false;
    // The box fills above set flgChange; a refresh leaves the layout unchanged.
    st_.flgChange = 0;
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
    // The chosen printer's offsets are read at once, so the next print uses them. When its file
    // cannot be read, the list shows the profile that stays current.
    if (!pomelda::choosePrinterProfile(st_, index)) {
        QSignalBlocker block(cboPrn_);
        cboPrn_->setCurrentIndex(
            cboPrn_->findText(QString::fromStdString(st_.XNamePrn), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

// ---- Printing ---------------------------------------------------------------------------

void frmMain::cmdCommitClick()
{
    if (print_->printing()) {
        return;
    }
    pomelda::refreshSheetFromPanel(st_);
    st_.flgTest = 0;
    st_.InpNumMode = 0;
    if (inpNum_) {
        inpNum_->close();
    }
    inpNum_ = new frmInpNum(st_, *this, *print_);
    inpNum_->show();
}

void frmMain::cmdPrnTestClick()
{
    if (print_->printing()) {
        return;
    }
    pomelda::refreshSheetFromPanel(st_);
    st_.flgTest = 1;
    if (posLabel_) {
        posLabel_->quit();
    }
    posLabel_ = new frmPosLabel(st_, *this, *print_);
    posLabel_->show();
}

// ---- Adding items ------------------------------------------------------------------------

void frmMain::cmdAddLabelClick()
{
    const std::optional<pomelda::AddedString> added = pomelda::addString(st_, preview_->cardRect());
    if (!added) {
        return;
    }
    const pomelda::StrItem& s = st_.DataStr[static_cast<size_t>(added->index)];
    pomelda::LabelRef label = preview_->label1(added->index);
    label.setContent(QString::fromStdString(s.Caption), pomelda::itemFont(s), pomelda::colorOf(s.Color));
    pomelda::takeStringWidth(st_, added->index, pomelda::Twips{label.widthTwips()});
    label.moveToTwips(added->labelAt);
    label.show();
}

void frmMain::cmdAddPicClick()
{
    const std::optional<int> index = pomelda::addPicture(st_, preview_->cardRect());
    if (!index) {
        return;
    }
    const pomelda::PicItem& p = st_.DataPic[static_cast<size_t>(*index)];
    // The placeholder is read the way a refresh reads a picture, its failures handled alike.
    preview_->loadPicture(*index, p.Name);
    pomelda::PictureRef box = preview_->pic1(*index);
    box.setTwips(recordBox(p));
    box.show();
}

void frmMain::cmdAddLinClick()
{
    const std::optional<int> index = pomelda::addLine(st_, preview_->cardRect());
    if (!index) {
        return;
    }
    const pomelda::LinItem& l = st_.DataLin[static_cast<size_t>(*index)];
    pomelda::LineRef e = preview_->lin1(*index);
    e.setEnds({l.x1, l.y1}, {l.x2, l.y2});
    e.setPen(l.Width, l.Color);
    e.show();
}

// ---- Mouse work on the card ---------------------------------------------------------------

bool frmMain::isForeground() const
{
    return QApplication::activeWindow() == this && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

std::optional<Qt::CursorShape> frmMain::cursorFor(int16_t shape)
{
    switch (shape) {
    case pomelda::PointerArrow: return std::nullopt;
    case pomelda::PointerMove: return Qt::SizeAllCursor;
    case pomelda::PointerLineEnd: return Qt::SizeFDiagCursor;
    case pomelda::PointerHeight: return Qt::SizeVerCursor;
    case pomelda::PointerWidth: return Qt::SizeHorCursor;
    case 11: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
    }
}

void frmMain::applyPointer()
{
    const std::optional<Qt::CursorShape> want = cursorFor(st_.MousePointer);
    if (!want) {
        if (shownPointer_) {
            QGuiApplication::restoreOverrideCursor();
            shownPointer_.reset();
        }
        return;
    }
    if (shownPointer_ == st_.MousePointer) {
        return;
    }
    if (shownPointer_) {
        QGuiApplication::changeOverrideCursor(*want);
    } else {
        QGuiApplication::setOverrideCursor(*want);
    }
    shownPointer_ = st_.MousePointer;
}

void frmMain::showHint(const std::string& text)
{
    if (text.empty()) {
        label2_->hide();
        return;
    }
    label2_->setText(QString::fromStdString(text));
    label2_->show();
}

void frmMain::previewMouse(const MouseStep& m)
{
    switch (m.kind) {
    case MouseStep::Press: previewPress(m); break;
    case MouseStep::Move: previewMove(m); break;
    case MouseStep::Release: previewRelease(m); break;
    case MouseStep::Lost: cancelPreviewDrag(m.target); break;
    }
    applyPointer();
}

void frmMain::previewPress(const MouseStep& m)
{
    const int button = buttonCode(m.button);
    if (button == 0) {
        return;
    }
    pomelda::PressResult r = pomelda::PressResult::Nothing;
    const int i = m.target.index;
    switch (m.target.kind) {
    case ElementKind::String: {
        const pomelda::LabelRef label = preview_->label1(i);
        r = pomelda::pressString(st_, i, button, m.at, {label.leftTwips(), label.topTwips()}, isForeground());
        break;
    }
    case ElementKind::Picture:
        r = pomelda::pressPicture(st_, i, button, m.at, preview_->pic1(i).twips(), isForeground());
        break;
    case ElementKind::Background: r = pomelda::pressBackground(st_, button, m.at); break;
    }
    // The property dialog comes later; until then a right-click only sets the edit target.
    if (r == pomelda::PressResult::Started) {
        pressStarted(m.target);
    }
}

void frmMain::pressStarted(const pomelda::ElementHit& target)
{
    switch (target.kind) {
    case ElementKind::String: preview_->beginDrag(DragLayer::Label, target.index); break;
    case ElementKind::Picture: preview_->beginDrag(DragLayer::Picture, target.index); break;
    case ElementKind::Background:
        // A whole-line move repaints only its line; so does an end drag.
        if (st_.CurrLin >= 0 && st_.CurrLin < preview_->lin1Count()) {
            preview_->beginDrag(DragLayer::Line, st_.CurrLin);
        }
        break;
    }
}

void frmMain::previewMove(const MouseStep& m)
{
    const int i = m.target.index;
    switch (m.target.kind) {
    case ElementKind::String: {
        pomelda::LabelRef label = preview_->label1(i);
        if (st_.flgDrag == 1) {
            label.moveToTwips(pomelda::dragString(st_, i, m.at, {label.leftTwips(), label.topTwips()}));
        } else if (const std::optional<pomelda::StringHover> h = pomelda::hoverString(st_, i)) {
            label.setWidthTwips(h->labelWidth);
            showHint(h->hint);
        }
        break;
    }
    case ElementKind::Picture:
        if (st_.flgDrag == 1) {
            if (st_.CurrPic >= 0 && st_.CurrPic < preview_->pic1Count()) {
                pomelda::PictureRef box = preview_->pic1(st_.CurrPic);
                box.setTwips(
                    pomelda::dragPicture(st_, m.at, box.twips(), m.modifiers.testFlag(Qt::ShiftModifier), scale()));
            }
        } else {
            pomelda::hoverPicture(st_, i, m.at, preview_->pic1(i).twips());
        }
        break;
    case ElementKind::Background: {
        const pomelda::BackgroundMove b = pomelda::moveOverBackground(st_, m.at);
        if (b.draw && b.draw->index < preview_->lin1Count()) {
            preview_->lin1(b.draw->index).setEnds(b.draw->p1, b.draw->p2);
        }
        if (b.hideHint) {
            label2_->hide();
        }
        break;
    }
    }
}

void frmMain::previewRelease(const MouseStep& m)
{
    switch (m.target.kind) {
    case ElementKind::String: {
        // Every shown string gives back its place and the size its font was realised at; a size
        // the label is not drawn at (beyond the drawing limit) stays as the record has it.
        const int n = std::min<int>(st_.NumStr, preview_->label1Count());
        std::vector<pomelda::ShownLabel> labels(static_cast<size_t>(std::max(n, 0)));
        std::map<std::tuple<QString, double, bool, bool>, double> realised;
        for (int i = 0; i < n; ++i) {
            const pomelda::LabelRef l = preview_->label1(i);
            const int16_t asked = st_.DataStr[static_cast<size_t>(i)].FontSize;
            double size = asked;
            if (asked >= 1 && asked <= pomelda::MaxDrawnPointSize) {
                const QFont& f = l.font();
                const auto key = std::make_tuple(f.family(), f.pointSizeF(), f.bold(), f.italic());
                auto it = realised.find(key);
                if (it == realised.end()) {
                    it = realised.emplace(key, QFontInfo(f).pointSizeF()).first;
                }
                size = it->second;
            }
            labels[static_cast<size_t>(i)] = {{l.leftTwips(), l.topTwips()}, size, l.isVisible()};
        }
        pomelda::releaseString(st_, labels);
        label2_->hide();
        break;
    }
    case ElementKind::Picture:
        if (st_.CurrPic >= 0 && st_.CurrPic < preview_->pic1Count()) {
            pomelda::releasePicture(st_, preview_->pic1(st_.CurrPic).twips());
        }
        break;
    case ElementKind::Background:
        if (const std::optional<pomelda::LineElementEnds> ends = pomelda::releaseBackground(st_, m.at)) {
            if (ends->index < preview_->lin1Count()) {
                preview_->lin1(ends->index).setEnds(ends->p1, ends->p2);
            }
        }
        break;
    }
    if (m.buttons == Qt::NoButton) {
        preview_->endDrag();
    }
}

void frmMain::cancelPreviewDrag(std::optional<pomelda::ElementHit> pressed)
{
    preview_->dropPress();
    if (!pressed && !dragUnderWay(st_)) {
        preview_->endDrag();
        return;
    }
    const pomelda::DragCancelled c =
        pomelda::cancelDrag(st_, pressedKind(pressed ? pressed->kind : ElementKind::Background));
    switch (c.kind) {
    case pomelda::DragCancelled::String: preview_->placeStringFromRecord(c.index); break;
    case pomelda::DragCancelled::Picture:
        if (c.index >= 0 && c.index < st_.NumPic && c.index < preview_->pic1Count()) {
            preview_->pic1(c.index).setTwips(recordBox(st_.DataPic[static_cast<size_t>(c.index)]));
        }
        break;
    case pomelda::DragCancelled::LineEnd:
        if (c.index >= 0 && c.index < st_.NumLin && c.index < preview_->lin1Count()) {
            const pomelda::LinItem& l = st_.DataLin[static_cast<size_t>(c.index)];
            preview_->lin1(c.index).setEnds({l.x1, l.y1}, {l.x2, l.y2});
        }
        break;
    case pomelda::DragCancelled::LineMove:  // the record followed the pointer: the line stays
    case pomelda::DragCancelled::None: break;
    }
    label2_->hide();
    preview_->endDrag();
    applyPointer();
}

void frmMain::previewLeft()
{
    // Off the card nothing can be grabbed: the pointer and the hint go, unless a drag holds them.
    if (preview_->pressedElement() || dragUnderWay(st_)) {
        return;
    }
    st_.MousePointer = pomelda::PointerArrow;
    label2_->hide();
    applyPointer();
}

void frmMain::changeEvent(QEvent* event)
{
    // A window that stops being the foreground window mid-drag will not see the release.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() &&
        (preview_->pressedElement() || dragUnderWay(st_))) {
        cancelPreviewDrag(preview_->pressedElement());
    }
    QMainWindow::changeEvent(event);
}

// ---- Leaving ----------------------------------------------------------------------------

bool frmMain::runExit()
{
    if (pomelda::exitRequested(st_) == pomelda::ExitOutcome::Ended) {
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

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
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
    if (st_.programEnded || runExit()) {
        event->accept();
    } else {
        event->ignore();
    }
}
