#include "widgets/shell/frmMain.h"

#include "core/base/folder.h"
#include "core/base/numbers.h"
#include "core/base/textfile.h"
#include "core/design/card.h"
#include "core/design/editor.h"
#include "core/design/properties.h"
#include "core/layout/sheet_panel.h"
#include "core/print/print_run.h"
#include "core/printer/profile.h"
#include "core/shell/app_flow.h"
#include "core/shell/settings.h"
#include "gui/fonts/fonts.h"
#include "widgets/commands/alignment_commands.h"
#include "widgets/commands/file_commands.h"
#include "widgets/commands/frmChkPrn.h"
#include "widgets/commands/frmInpStr.h"
#include "widgets/commands/frmProperty.h"
#include "widgets/commands/undo_commands.h"
#include "widgets/design/card_follower.h"
#include "widgets/design/card_mouse.h"
#include "widgets/design/card_preview.h"
#include "widgets/design/card_refresh.h"
#include "widgets/design/preview_elements.h"
#include "widgets/print/frmInpNum.h"
#include "widgets/print/frmPosLabel.h"
#include "widgets/print/frmPreview.h"
#include "widgets/print/print_session.h"
#include "widgets/shell/sheet_panel_widget.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <initializer_list>

using pomelda::ElementKind;
using pomelda::PanelField;
using pomelda::ScreenScale;

namespace {

// The client area, in twips.
constexpr double ClientWidth = 9450;
constexpr double ClientHeight = 6180;

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Where a window of `size` at `topLeft` lies whole within `room`, as far as it fits.
QPoint within(const QRect& room, QPoint topLeft, QSize size)
{
    return {std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())),
            std::clamp(topLeft.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()))};
}

// The face switch's colours: the checked button's, and the frame of the card area on the back.
const QColor FrontButtonTint(0xc8, 0xdc, 0xff);
const QColor BackButtonTint(0xff, 0xc8, 0x8c);
const QColor BackTint(0xb0, 0x40, 0x00);

QString indexed(const char* name, int i)
{
    return q(name) + u'(' + QString::number(i) + u')';
}

}  // namespace

frmMain::frmMain(pomelda::State& st, QWidget* parent)
    : QMainWindow(parent), st_(st), editor_(std::make_unique<pomelda::Editor>(st))
{
    setObjectName(QStringLiteral("frmMain"));
    setFont(pomelda::uiFont());

    // The client area: the card preview below everything else, then the panels and buttons. It
    // keeps its size; on a screen too small for it (a large scale on a small screen) it scrolls.
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(scale().toPixelsX(ClientWidth), scale().toPixelsY(ClientHeight));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("clientScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(client_);
    setCentralWidget(scroll_);
    preview_ = new pomelda::CardPreview(scale(), client_);
    preview_->setGeometry(0, 0, client_->width(), client_->height());
    // The card shows the document: refreshed whole by dspData, and item by item as the editor
    // changes them.
    refresh_ = std::make_unique<pomelda::CardRefresh>(st_, *preview_);
    follower_ = std::make_unique<pomelda::CardFollower>(*editor_, *refresh_, *preview_);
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
    mouse_ = std::make_unique<pomelda::CardMouse>(st_, *editor_, *preview_, label2_, [this] { return isForeground(); });
    preview_->onMouse = [this](const pomelda::CardPreview::MouseStep& m) { mouse_->step(m); };
    preview_->onLeave = [this] { mouse_->left(); };
    mouse_->onOpenProperty = [this] { openProperty(); };

    buildRightPanel();
    buildSideSwitch();
    panel_ = new pomelda::SheetPanel(st_, *editor_, scale(), client_);
    place(panel_, {120, 3960, 9255, 1695});
    // An accepted width or height resizes the card at once; the other side stays as shown.
    panel_->onCardSizeChanged = [this](PanelField f) {
        pomelda::TwipsRect card = preview_->cardRect();
        const pomelda::Mm side{f == PanelField::Width ? st_.WidthLabel : st_.HeightLabel};
        (f == PanelField::Width ? card.width : card.height) = pomelda::toTwips(side).value;
        preview_->setCardRect(card);
    };
    // What stands below the card moves down with a card taller than the preview area.
    const auto keepBelowCard = [this](QWidget* w) {
        belowCard_.emplace_back(w, QRectF(scale().toTwipsX(w->x()), scale().toTwipsY(w->y()),
                                          scale().toTwipsX(w->width()), scale().toTwipsY(w->height())));
    };
    for (QWidget* w : std::initializer_list<QWidget*>{label2_, panel_, optFront_, optBack_}) {
        keepBelowCard(w);
    }
    preview_->onCardSized = [this] { fitCardRoom(); };
    // An undo or redo of the panel shows its texts again.
    sheetHooks_ = std::make_unique<pomelda::EditorHooks>(*editor_);
    sheetHooks_->onSheet = [this] { panel_->showTexts(); };
    buildCommandRow();
    buildMenus();

    for (const char* name : {"cmdFin", "cmdNewData", "cmdFileWrite", "cmdPrnTest", "cmdCommit"}) {
        if (auto* b = client_->findChild<QPushButton*>(QString::fromUtf8(name))) {
            keepBelowCard(b);
        }
    }

    print_ = new pomelda::PrintSession(st_, *preview_, lblCount_, this);
    // Until the name dialog names it, the calibration saves the profile under its current name,
    // asking before it replaces the file.
    // The calibration's offsets are named and written as a profile through the name dialog.
    saveProfileForCalibration = [this] { return pomelda::nameProfile(st_, this); };
    // One print at a time: the print buttons wait while one runs.
    connect(print_, &pomelda::PrintSession::printingChanged, this, [this](bool printing) {
        cmdCommit_->setEnabled(!printing);
        cmdPrnTest_->setEnabled(!printing);
        miPrint_->setEnabled(!printing);
        miPreview_->setEnabled(!printing);
    });
    // A leave that waited for the print goes on once the print has ended and said all it had to
    // say; queued, so that it runs from the event loop and not from inside the print's caller.
    connect(
        print_, &pomelda::PrintSession::finished, this,
        [this] {
            if (leaveAfterPrint_) {
                leaveAfterPrint_ = false;
                runExit();
            }
        },
        Qt::QueuedConnection);

    // The alignment menu's commands, on the string of the open property dialog. Their number
    // dialog takes the place of an open one, unless that one is printing; the property dialog
    // closes as by its close box, through its check.
    alignment_ = std::make_unique<pomelda::AlignmentCommands>(
        st_, *editor_, *preview_,
        [this](frmInpNum::Alignment a) {
            if (inpNum_ && !inpNum_->printing()) {
                inpNum_->close();
            }
            inpNum_ = new frmInpNum(st_, *this, *print_, lblMsg6_, std::move(a));
            inpNum_->show();
        },
        pomelda::AlignmentCommands::PropertyDialog{
            [this] { return property_ ? std::optional(property_->item()) : std::nullopt; },
            [this] {
                if (property_) {
                    property_->closeChecked();
                }
            }});
    alignment_->connectMenu(*mnuOrder_);

    // The layout file commands: they empty and redraw the card through the window's own refresh.
    // The property dialog and the alignment's number dialog edit one item of the layout, so they
    // close before the layout is emptied or replaced.
    files_ = std::make_unique<pomelda::FileCommands>(
        st_, *editor_,
        pomelda::FileCommands::View{this, [this] { return closeItemDialogs(); }, [this] { clrData(); },
                                    [this] { dspData(); }, [this] { setChooserText(cboFName_, st_.XNameQrn); }});
    // A save clears the changed mark without a change of the document: the title follows each
    // command.
    const auto fileCommand = [this](void (pomelda::FileCommands::*command)()) {
        return [this, command] {
            ((*files_).*command)();
            showTitle();
        };
    };
    connect(findChild<QAction*>(QStringLiteral("miNew")), &QAction::triggered, this,
            fileCommand(&pomelda::FileCommands::newLayout));
    connect(findChild<QPushButton*>(QStringLiteral("cmdNewData")), &QPushButton::clicked, this,
            fileCommand(&pomelda::FileCommands::newLayout));
    connect(findChild<QAction*>(QStringLiteral("miOverWrite")), &QAction::triggered, this,
            fileCommand(&pomelda::FileCommands::overwrite));
    connect(findChild<QAction*>(QStringLiteral("miNameAs")), &QAction::triggered, this,
            fileCommand(&pomelda::FileCommands::saveAs));
    connect(findChild<QPushButton*>(QStringLiteral("cmdFileWrite")), &QPushButton::clicked, this,
            fileCommand(&pomelda::FileCommands::saveAs));
    cboFName_->onDropDown = [this] { return cboFNameDropDown(); };
    connect(cboFName_, &QComboBox::activated, this, [this](int i) { cboFNameActivated(i); });

    // The title bar shows the layout's name, marked while it has unsaved changes; the editor
    // tells of every change and of every undo back to the state last saved.
    titleHooks_ = std::make_unique<pomelda::EditorHooks>(*editor_);
    titleHooks_->onItem = [this](pomelda::ItemRef) { showTitle(); };
    titleHooks_->onSheet = [this] { showTitle(); };
    titleHooks_->onHistory = [this] { showTitle(); };
    showTitle();

    // Fixed size: the client area as given, with the menu bar above it, as far as the screen
    // has room for it.
    fitToScreen();
}

frmMain::~frmMain()
{
    if (keyPreview_) {
        qApp->removeEventFilter(this);
    }
}

// ---- Building the window ------------------------------------------------------------------

ScreenScale frmMain::scale() const
{
    return pomelda::scaleOf(*this);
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
    cboPrn_->onDropDown = [this] {
        cboPrnDropDown();
        return true;
    };
    connect(cboPrn_, &QComboBox::activated, this, [this](int i) { cboPrnActivated(i); });

    auto* fileLabel =
        addLabel(client_, QStringLiteral("lblFName"), QStringLiteral("データファイル："), {6000, 480, 1410, 315});
    fileLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The layout chooser: its list is built as it opens, and an entry chosen replaces the layout.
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

void frmMain::buildSideSwitch()
{
    // The card area's mark while the back is designed: a frame in the back's colour along its
    // edges, clear of the card and its outline. It only draws; the pointer goes through it.
    backFrame_ = new QFrame(client_);
    backFrame_->setObjectName(QStringLiteral("fraBackFace"));
    backFrame_->setAccessibleName(QStringLiteral("裏面を編集中"));
    backFrame_->setFrameStyle(QFrame::Box | QFrame::Plain);
    backFrame_->setLineWidth(4);
    QPalette mark = backFrame_->palette();
    mark.setColor(QPalette::WindowText, BackTint);
    backFrame_->setPalette(mark);
    backFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The area where the card and its items show: left of the right-hand panel, above the lower.
    place(backFrame_, backFrameTwips());

    // Two tabs hanging from the card area's left end into the strip above the sheet panel, where
    // no string shows: nothing of the card lies under them.
    const double top = pomelda::CardPreview::shape1Twips().top() - 30;
    const auto sideButton = [this, top](const char* name, const char* caption, double left) {
        QPushButton* b = addButton(q(name), q(caption), {left, top, 780, 255});
        b->setCheckable(true);
        b->setAccessibleName(q(caption));
        return b;
    };
    optFront_ = sideButton("optFront", "表面", 120);
    optBack_ = sideButton("optBack", "裏面", 900);
    optFront_->setToolTip(QStringLiteral("表面を編集します (Ctrl+PgUp)"));
    optBack_->setToolTip(QStringLiteral("裏面を編集します (Ctrl+PgDown)"));
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(optFront_);
    group->addButton(optBack_);
    // A click shows its face, or leaves the switch as it was when a dialog keeps the face.
    connect(optFront_, &QPushButton::clicked, this, [this] { chooseSide(pomelda::Side::Front); });
    connect(optBack_, &QPushButton::clicked, this, [this] { chooseSide(pomelda::Side::Back); });
    auto* toFront = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(toFront, &QShortcut::activated, this, [this] { chooseSide(pomelda::Side::Front); });
    auto* toBack = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    connect(toBack, &QShortcut::activated, this, [this] { chooseSide(pomelda::Side::Back); });

    // The editor tells of every change of face, a step undone on the other face too.
    sideHooks_ = std::make_unique<pomelda::EditorHooks>(*editor_);
    sideHooks_->onSide = [this] {
        mouse_->left();
        showSideSwitch();
    };
    showSideSwitch();
}

QRectF frmMain::backFrameTwips()
{
    return {0, 0, pomelda::CardPreview::shape2Twips().left(), pomelda::CardPreview::shape1Twips().top()};
}

void frmMain::showSideSwitch()
{
    const bool back = st_.shownSide == pomelda::Side::Back;
    optFront_->setChecked(!back);
    optBack_->setChecked(back);
    // The checked button stands out: bold, and tinted in its face's colour.
    for (QPushButton* b : {optFront_, optBack_}) {
        QFont f = b->font();
        f.setBold(b->isChecked());
        b->setFont(f);
        QPalette p = palette();
        if (b->isChecked()) {
            p.setColor(QPalette::Button, b == optBack_ ? BackButtonTint : FrontButtonTint);
        }
        b->setPalette(p);
    }
    backFrame_->setVisible(back);
}

bool frmMain::chooseSide(pomelda::Side side)
{
    bool shown = st_.shownSide == side;
    // Nothing changes face under a held button: its release would hand over a record of this face.
    if (!shown && !preview_->pressedElement() && closeItemDialogs()) {
        shown = editor_->showSide(side);
    }
    showSideSwitch();
    return shown;
}

bool frmMain::closeItemDialogs()
{
    if (property_ && !property_->closeChecked()) {
        return false;
    }
    if (inpNum_ && inpNum_->mode() == frmInpNum::Mode::AlignDistance && !inpNum_->printing()) {
        inpNum_->close();
    }
    return true;
}

void frmMain::buildMenus()
{
    auto add = [](QMenu* m, const char* name, const char* text) {
        QAction* a = m->addAction(q(text));
        a->setObjectName(q(name));
        return a;
    };
    // The desktop's usual keys, shown in the menu beside their commands.
    QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    add(file, "miNew", "印刷ﾃﾞｰﾀを新規作成")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    add(file, "miOverWrite", "印刷ﾃﾞｰﾀを上書き保存")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    add(file, "miNameAs", "印刷ﾃﾞｰﾀを名前をつけて保存");
    file->addSeparator();
    // The 印 刷 button's command.
    miPrint_ = add(file, "miPrint", "印 刷");
    miPrint_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(miPrint_, &QAction::triggered, this, &frmMain::cmdCommitClick);
    file->addSeparator();
    QAction* exit = add(file, "miExit", "終了(&X)");
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &frmMain::keyF1);

    // Undo and redo of every change through the editor; nothing under a drag.
    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    undo_ = std::make_unique<pomelda::UndoCommands>(*editor_, *edit,
                                                    [this] { return preview_->pressedElement().has_value(); });
    undo_->showSide = [this](pomelda::Side side) { return chooseSide(side); };

    QMenu* prn = menuBar()->addMenu(QStringLiteral("ﾌﾟﾘﾝﾀ設定"));
    prn->setObjectName(QStringLiteral("mnuPrn"));
    QAction* setPrn = add(prn, "miSetPrn", "基準位置検出・設定");
    connect(setPrn, &QAction::triggered, this, &frmMain::openCalibration);
    miPreview_ = add(prn, "miPreview", "印刷プレビュー");
    connect(miPreview_, &QAction::triggered, this, &frmMain::openPreview);
    // Pictures from their files at the printer's resolution; remembered in Quarn.hst with the names.
    QAction* sharp = add(prn, "miSharpPictures", "画像を鮮明に印刷");
    sharp->setCheckable(true);
    connect(sharp, &QAction::toggled, this, [this](bool on) { st_.SharpPictures = on; });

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

void frmMain::fitToScreen()
{
    const QSize whole(client_->width(), client_->height() + menuBar()->sizeHint().height());
    QSize size = whole;
    bool acrossCut = false;
    bool downCut = false;
    if (QScreen* s = screen()) {
        // The frame the window system gives the window counts, once it is known.
        const QSize frame = frameGeometry().size() - geometry().size();
        fittedFrame_ = frame;
        const QSize room = s->availableGeometry().size() - frame;
        // A side cut short scrolls, and its scroll bar takes room across the other side.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
        acrossCut = whole.width() > room.width();
        downCut = whole.height() > room.height();
        acrossCut = acrossCut || (downCut && whole.width() + bar > room.width());
        downCut = downCut || (acrossCut && whole.height() + bar > room.height());
        size = QSize(whole.width() + (downCut ? bar : 0), whole.height() + (acrossCut ? bar : 0)).boundedTo(room);
    }
    // Scroll bars only on a side cut short: a window with room for the whole shows it as it is.
    scroll_->setHorizontalScrollBarPolicy(acrossCut ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(downCut ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setFixedSize(size);
}

void frmMain::fitCardRoom()
{
    // The preview area holds a card of CardRoomHeight; the panel accepts one of MaxCardHeight.
    const pomelda::TwipsRect card = preview_->cardRect();
    const double room = 120 + pomelda::CardRoomHeight.value * pomelda::TwipPerMm;
    const double most = (pomelda::MaxCardHeight.value - pomelda::CardRoomHeight.value) * pomelda::TwipPerMm;
    const double need = static_cast<double>(card.top) + card.height - room;
    // In whole pixels, so that everything below moves alike.
    const double perPixel = scale().perPixelY;
    const double grow = std::isfinite(need) ? std::ceil(std::clamp(need, 0.0, most) / perPixel) * perPixel : 0;
    if (grow == cardRoomGrowth_) {
        return;
    }
    cardRoomGrowth_ = grow;
    for (const auto& [w, twips] : belowCard_) {
        place(w, twips.translated(0, grow));
    }
    place(backFrame_, backFrameTwips().adjusted(0, 0, 0, grow));
    client_->setFixedSize(scale().toPixelsX(ClientWidth), scale().toPixelsY(ClientHeight + grow));
    preview_->setGeometry(0, 0, client_->width(), client_->height());
    preview_->setRoomGrowth(grow);
    if (isVisible()) {
        fitToScreen();
        if (QScreen* s = screen()) {
            move(within(s->availableGeometry(), frameGeometry().topLeft(), frameGeometry().size()));
        }
    }
}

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
    // Never past the screen's available area, where the window fits whole.
    move(within(s->availableGeometry(), {left, top}, sz));
}

bool frmMain::load(const QString& programFolder, const QString& shippedFolder)
{
    QDir::setCurrent(programFolder);
    st_.folder = QDir(programFolder).absolutePath().toStdString();
    pomelda::readSettings(st_);
    if (auto* sharp = findChild<QAction*>(QStringLiteral("miSharpPictures"))) {
        sharp->setChecked(st_.SharpPictures);
    }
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
    panel_->loadStocks(shippedFolder.isEmpty() ? st_.folder : QDir(shippedFolder).absolutePath().toStdString());
    // The window's frame is known only once it is shown: centre it again with the frame
    // counted, since the window's outer size is what is centred.
    dspData();
    // A layout read starts a history of its own.
    editor_->resetHistory();
    show();
    // Now that the frame is known, the window fits the screen's room with it, and again on
    // another screen.
    fitToScreen();
    centreOnScreen();
    if (!screenFollowed_ && windowHandle()) {
        screenFollowed_ = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { fitToScreen(); });
    }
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
    refresh_->hideItems(numStr, numPic, numLin);
    // An emptied layout shows its front.
    showSideSwitch();
}

void frmMain::dspData()
{
    putDbg(st_, "Enter dspData");
    putDbg(st_, "NextX = " + pomelda::fmtGeneral(st_.NextX) + ", NextY = " + pomelda::fmtGeneral(st_.NextY));
    putDbg(st_, "yy0 = " + pomelda::fmtGeneral(st_.yy0) + ", AdjustY = " + pomelda::fmtGeneral(st_.AdjustY));
    panel_->fill();
    // The card rectangle follows the boxes, without a limit.
    preview_->setCardRect(pomelda::cardRectFromPanel(st_));
    refresh_->showStrings();
    refresh_->showPictures();
    refresh_->showLines();
    setChooserText(cboFName_, st_.XNameQrn);
    setChooserText(cboPrn_, st_.XNamePrn);
    prnListShown_ = false;
    fileListShown_ = false;
    showSideSwitch();
    // The box fills above set flgChange; a refresh leaves the layout unchanged.
    st_.flgChange = 0;
    showTitle();
}

void frmMain::showTitle()
{
    const QString name = QString::fromStdString(st_.XNameQrn);
    setWindowTitle(name.isEmpty() ? QStringLiteral("Pomelda[*]") : name + QStringLiteral("[*] - Pomelda"));
    setWindowModified(st_.flgChange == 1);
}

// ---- Printer chooser --------------------------------------------------------------------

void frmMain::fillChooser(QComboBox* combo, const std::vector<std::string>& names, const std::string& current)
{
    QSignalBlocker block(combo);
    combo->clear();
    for (const auto& n : names) {
        combo->addItem(QString::fromStdString(n));
    }
    // The current name stays shown while the list is open.
    const QString shown = QString::fromStdString(current);
    combo->setPlaceholderText(shown);
    combo->setCurrentIndex(combo->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void frmMain::cboPrnDropDown()
{
    const std::vector<std::string> names = pomelda::cboPrnDropDown(st_);
    prnListShown_ = true;
    fillChooser(cboPrn_, names, st_.XNamePrn);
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

// ---- Layout chooser ---------------------------------------------------------------------

void frmMain::openLayoutFile(const QString& path)
{
    files_->openFile(QFile::encodeName(path).toStdString());
    showTitle();
}

bool frmMain::cboFNameDropDown()
{
    const std::optional<std::vector<std::string>> names = files_->openChooser();
    showTitle();
    if (!names || st_.programEnded) {
        return false;
    }
    fileListShown_ = true;
    fillChooser(cboFName_, *names, st_.XNameQrn);
    return true;
}

void frmMain::cboFNameActivated(int index)
{
    // Positions count in the list the drop-down built, as for the printer chooser.
    if (!fileListShown_) {
        return;
    }
    files_->choose(index);
    showTitle();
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
    inpNum_ = new frmInpNum(st_, *this, *print_, lblMsg6_, editor_.get());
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

frmPreview* frmMain::openPreview()
{
    // The preview reads the printer, which a print is using.
    if (print_->printing()) {
        return nullptr;
    }
    return frmPreview::open(st_, *this, *print_, 1);
}

// ---- The mouse work on the card ----------------------------------------------------------

void frmMain::cmdAddLabelClick()
{
    mouse_->addString();
}

void frmMain::cmdAddPicClick()
{
    mouse_->addPicture();
}

void frmMain::cmdAddLinClick()
{
    mouse_->addLine();
}

void frmMain::openProperty()
{
    // A dialog is bound to the item it was opened for: one for another item first closes, through
    // its close check, which may keep it open.
    if (property_) {
        if (property_->item() == pomelda::selectedItem(st_)) {
            property_->raise();
            property_->activateWindow();
            return;
        }
        if (!property_->closeChecked()) {
            return;
        }
    }
    property_ = new frmProperty(st_, *editor_, *preview_, mnuOrder_, this);
    property_->onDefaultPointer = [this] { mouse_->left(); };
    property_->show();
}

frmChkPrn* frmMain::openCalibration()
{
    if (chkPrn_) {
        chkPrn_->raise();
        chkPrn_->activateWindow();
        return chkPrn_;
    }
    frmChkPrn::Hooks hooks;
    hooks.printMark = [this] { return print_->printCalibrationMark(); };
    hooks.markNow = [this] { return print_->calibrationMarkNow(); };
    hooks.printBackMark = [this](bool twoSided) { return print_->printBackCalibrationMark(twoSided); };
    hooks.saveProfile = [this] { return saveProfileForCalibration ? saveProfileForCalibration() : false; };
    hooks.onDefaultPointer = [this] { mouse_->left(); };
    chkPrn_ = new frmChkPrn(st_, std::move(hooks), this);
    connect(print_, &pomelda::PrintSession::printingChanged, chkPrn_, &frmChkPrn::setPrinting);
    chkPrn_->setPrinting(print_->printing());
    chkPrn_->show();
    return chkPrn_;
}

frmProperty* frmMain::propertyDialog() const
{
    return property_;
}

bool frmMain::isForeground() const
{
    return QApplication::activeWindow() == this && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void frmMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // A window manager may give the window its frame only after it has shown, moving it into the
    // frame: the size then counts the frame, and the window is kept on the screen.
    if (!isVisible() || frameGeometry().size() - geometry().size() == fittedFrame_) {
        return;
    }
    fitToScreen();
    if (QScreen* s = screen()) {
        const QRect frame = frameGeometry();
        if (!s->availableGeometry().contains(frame)) {
            move(within(s->availableGeometry(), frame.topLeft(), frame.size()));
        }
    }
}

void frmMain::changeEvent(QEvent* event)
{
    // A window that stops being the foreground window mid-drag will not see the release.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        mouse_->windowDeactivated();
    }
    QMainWindow::changeEvent(event);
}

// ---- Leaving ----------------------------------------------------------------------------

bool frmMain::runExit()
{
    return files_->exit();
}

bool frmMain::leaveDuringPrint()
{
    if (!print_->printing()) {
        return false;
    }
    // Asked once: a leave already waits for the print to stop. The print waits while the
    // question is open, since the question is asked during one of its turns.
    if (!leaveAfterPrint_ && st_.ui->askYesNo(pomelda::StopPrintQuestion)) {
        leaveAfterPrint_ = true;
        print_->stop();
    }
    return true;
}

void frmMain::keyF1()
{
    if (leaveDuringPrint()) {
        return;
    }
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
    // The close box leaves the way F1 does; an end of the program closes the window too. During
    // a print the window stays until the print has ended.
    if (!st_.programEnded && leaveDuringPrint()) {
        event->ignore();
        return;
    }
    if (st_.programEnded || runExit()) {
        event->accept();
    } else {
        event->ignore();
    }
}
