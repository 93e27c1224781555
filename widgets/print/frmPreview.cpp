#include "widgets/print/frmPreview.h"

#include "core/print/print_run.h"
#include "gui/fonts/fonts.h"
#include "widgets/print/preview_card_view.h"
#include "widgets/print/print_session.h"
#include "widgets/print/side_choice.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One zoom step, in and out.
constexpr double ZoomStep = 1.25;

// Room left around the paper when it fits the window, in pixels.
constexpr int FitMargin = 12;

// The sheet's pictures kept for the zooms gone back to: at most this many, and this many bytes.
constexpr size_t KeptPages = 4;
constexpr qint64 KeptPageBytes = qint64(128) << 20;

QPushButton* button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

frmPreview* frmPreview::open(const pomelda::State& st, QWidget& owner, pomelda::PrintSession& session, int sheets,
                             const pomelda::MergePrint* merge)
{
    for (frmPreview* old : owner.findChildren<frmPreview*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->close();
    }
    auto* preview = new frmPreview(st, owner, session, sheets, merge);
    preview->show();
    return preview;
}

frmPreview::frmPreview(const pomelda::State& st, QWidget& owner, pomelda::PrintSession& session, int sheets,
                       const pomelda::MergePrint* merge)
    : QWidget(&owner, Qt::Window), st_(std::make_unique<pomelda::State>(st)), sheets_(std::max(1, sheets))
{
    if (merge) {
        merge_ = *merge;
        sheets_ = static_cast<int>(std::clamp<long long>(pomelda::mergeSheets(st, *merge), 1, pomelda::MaxSheets));
    }
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(pomelda::uiFont());

    // The preview's own copy: the sheet settings read from the panel as a print reads them,
    // with no messages, no trace and no write of the user's files.
    pomelda::State& copy = *st_;
    // Each painter's copy shows the face it draws: this one the front.
    pomelda::showSide(copy, pomelda::Side::Front);
    copy.ui = &pomelda::Platform::silent();
    copy.dbg = pomelda::DebugLog();
    copy.FlgDbg = 0;
    copy.writeFaults = nullptr;
    pomelda::refreshSheetFromPanel(copy);
    QPrinter& p = session.printer();
    // A print to a file is drawn without the printer's offsets: so is its preview.
    if (pomelda::printsToFile(p)) {
        pomelda::leaveOutPrinterOffsets(copy);
    }
    // Given the state, the view also finds each picture's file, for a print of sharp pictures.
    // The card shows the face the window shows; the other one is taken from the document.
    view_ = std::make_unique<pomelda::PreviewCardView>(session.cardPreview(), st, pomelda::Side::Front);
    const bool withBack = pomelda::hasBack(copy);
    if (withBack) {
        backSt_ = std::make_unique<pomelda::State>(copy);
        pomelda::showSide(*backSt_, pomelda::Side::Back);
        backView_ = std::make_unique<pomelda::PreviewCardView>(session.cardPreview(), st, pomelda::Side::Back);
        sides_ = session.chosenSides();
        face_ = sides_ == pomelda::PrintSides::Back ? pomelda::Side::Back : pomelda::Side::Front;
    }

    {
        // The page of the layout's paper, as its print will put the printer on it (with that
        // printer's own border for it); the preview leaves the printer as it was.
        const QPageLayout chosen = p.pageLayout();
        pomelda::putOnPaper(p, copy);
        printer_.layout = p.pageLayout();
        printer_.upright = p.pageLayout().orientation();
        p.setPageLayout(chosen);
    }
    printer_.resolution = p.resolution();
    printer_.monochrome = p.colorMode() == QPrinter::GrayScale;
    printer_.wholePage = pomelda::printsToFile(p);
    painter_ = std::make_unique<pomelda::SheetPainter>(copy, *view_, printer_);
    layout_ = painter_->layout();
    if (withBack) {
        backPainter_ = std::make_unique<pomelda::SheetPainter>(*backSt_, *backView_, printer_, -1, pomelda::Side::Back);
        backLayout_ = backPainter_->layout();
    }
    if (merge_) {
        painter_->setMerge(&*merge_);
        if (backPainter_) {
            backPainter_->setMerge(&*merge_);
        }
    }

    cmdPrev_ = button(this, "cmdPrev", "前へ");
    cmdNext_ = button(this, "cmdNext", "次へ");
    lblSheet_ = new QLabel(this);
    lblSheet_->setObjectName(QStringLiteral("lblSheet"));
    lblSheet_->setAlignment(Qt::AlignCenter);
    // As wide as the longest run's last sheet, so that paging never moves the buttons.
    lblSheet_->setMinimumWidth(fontMetrics().horizontalAdvance(
        QStringLiteral("%1 / %1 枚目%2").arg(pomelda::MaxSheets).arg(withBack ? QStringLiteral(" 裏面") : QString())));
    cmdZoomOut_ = button(this, "cmdZoomOut", "縮小");
    cmdZoomIn_ = button(this, "cmdZoomIn", "拡大");
    cmdFit_ = button(this, "cmdFit", "全体表示");
    lblZoom_ = new QLabel(this);
    lblZoom_->setObjectName(QStringLiteral("lblZoom"));
    lblZoom_->setAlignment(Qt::AlignCenter);
    lblZoom_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000%")));
    cmdQuit_ = button(this, "cmdQuit", "閉じる");

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("scrPage"));
    area_->setAccessibleName(QStringLiteral("印刷プレビューの用紙"));
    area_->setAlignment(Qt::AlignCenter);
    area_->setBackgroundRole(QPalette::Dark);
    area_->setWidgetResizable(false);
    page_ = new QLabel;
    page_->setObjectName(QStringLiteral("picPage"));
    page_->setAccessibleName(QStringLiteral("用紙"));
    area_->setWidget(page_);
    area_->viewport()->installEventFilter(this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(cmdPrev_);
    bar->addWidget(lblSheet_);
    bar->addWidget(cmdNext_);
    bar->addSpacing(24);
    bar->addWidget(cmdZoomOut_);
    bar->addWidget(lblZoom_);
    bar->addWidget(cmdZoomIn_);
    bar->addWidget(cmdFit_);
    if (withBack) {
        sideChoice_ = std::make_unique<pomelda::SideChoice>(this, sides_, [this, &session](pomelda::PrintSides s) {
            session.chooseSides(s);
            showSides(s);
        });
        bar->addSpacing(24);
        for (int k = 0; k < 3; ++k) {
            bar->addWidget(sideChoice_->button(k));
        }
    }
    bar->addStretch();
    bar->addWidget(cmdQuit_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(bar);
    column->addWidget(area_, 1);

    connect(cmdPrev_, &QPushButton::clicked, this, &frmPreview::previousPage);
    connect(cmdNext_, &QPushButton::clicked, this, &frmPreview::nextPage);
    connect(cmdZoomOut_, &QPushButton::clicked, this, &frmPreview::zoomOut);
    connect(cmdZoomIn_, &QPushButton::clicked, this, &frmPreview::zoomIn);
    connect(cmdFit_, &QPushButton::clicked, this, &frmPreview::fitToWindow);
    connect(cmdQuit_, &QPushButton::clicked, this, &QWidget::close);
    const auto shortcut = [this](const QKeySequence& keys, void (frmPreview::*slot)()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::ZoomIn, &frmPreview::zoomIn);
    // Ctrl and the key that holds "+" unshifted on Japanese and US keyboards alike.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &frmPreview::zoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Semicolon), &frmPreview::zoomIn);
    shortcut(QKeySequence::ZoomOut, &frmPreview::zoomOut);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);

    // Most of the screen's height, the paper's proportions across.
    const QScreen* screen = owner.screen() ? owner.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int height = room.height() * 85 / 100;
    const double aspect = layout_.paper.height > 0 ? layout_.paper.width / layout_.paper.height : 0.7;
    resize(std::clamp(static_cast<int>(height * aspect) + 40, 480, room.width()), height);
    updateControls();
}

// State and PreviewCardView are complete types here, as a unique_ptr needs to delete what it
// holds.
frmPreview::~frmPreview() = default;

// The horizontal figure serves both directions, so the paper keeps its proportions.
double frmPreview::screenDpi() const
{
    return std::max(1, logicalDpiX());
}

void frmPreview::showSheet(int sheet)
{
    const int to = std::clamp(sheet, 1, sheets_);
    const pomelda::Side first = sides_ == pomelda::PrintSides::Back ? pomelda::Side::Back : pomelda::Side::Front;
    if (to == sheet_ && face_ == first) {
        return;
    }
    // Every sheet of the run is printed alike: the picture shown is the sheet's too.
    sheet_ = to;
    face_ = first;
    if (shown_) {
        redraw();
    } else {
        updateControls();
    }
}

void frmPreview::showSides(pomelda::PrintSides sides)
{
    // Only a layout with a back has a back page to show.
    sides_ = backPainter_ ? sides : pomelda::PrintSides::Front;
    const int sheet = sheet_;
    sheet_ = 0;  // shown afresh, from the sheet's first page of these faces
    showSheet(sheet);
}

void frmPreview::nextPage()
{
    if (sides_ == pomelda::PrintSides::Both && face_ == pomelda::Side::Front) {
        face_ = pomelda::Side::Back;
        shown_ ? redraw() : updateControls();
        return;
    }
    if (sheet_ < sheets_) {
        showSheet(sheet_ + 1);
    }
}

void frmPreview::previousPage()
{
    if (sides_ == pomelda::PrintSides::Both && face_ == pomelda::Side::Back) {
        face_ = pomelda::Side::Front;
        shown_ ? redraw() : updateControls();
        return;
    }
    if (sheet_ > 1) {
        showSheet(sheet_ - 1);
        if (sides_ == pomelda::PrintSides::Both) {
            nextPage();
        }
    }
}

// A step by hand passes false for the fit, so the paper stops following the window's size until
// fitToWindow is used.
void frmPreview::zoomIn()
{
    setZoom(zoom_ * ZoomStep, false);
}

void frmPreview::zoomOut()
{
    setZoom(zoom_ / ZoomStep, false);
}

void frmPreview::fitToWindow()
{
    setZoom(fitZoom(), true);
}

double frmPreview::fitZoom() const
{
    // The maximum viewport size leaves scroll bars out of account, so the result is the same
    // whether or not they are showing.
    const QSize room = area_->maximumViewportSize() - QSize(2 * FitMargin, 2 * FitMargin);
    const double dpi = screenDpi();
    const double width = layout_.paper.width / 1440.0 * dpi;
    const double height = layout_.paper.height / 1440.0 * dpi;
    if (!(width > 0) || !(height > 0) || room.isEmpty()) {
        return 1;
    }
    // The tighter direction decides. Paper of 12240 x 15840 twips at 96 dpi is 816 x 1056 pixels;
    // in a room of 608 x 792 the ratios are 0.745 and 0.75, so 0.745 is taken.
    return std::min(room.width() / width, room.height() / height);
}

void frmPreview::setZoom(double zoom, bool fit)
{
    // Recorded before the early return, so that a zoom step at the limit still ends the fitting.
    fit_ = fit;
    const double to = std::clamp(zoom, MinZoom, MaxZoom);
    // An unchanged zoom is not drawn again, unless there is no picture yet: the first call may ask
    // for the very value zoom_ already holds.
    if (to == zoom_ && shown_ && !page_->pixmap().isNull()) {
        updateControls();
        return;
    }
    zoom_ = to;
    redraw();
}

QImage frmPreview::sheetImage(double dpi, bool guides)
{
    // Each sheet of a run is printed alone, as the run prints it: the slots from the first, on
    // the preview's own copy of the face shown.
    pomelda::SheetPainter& painter = face_ == pomelda::Side::Back ? *backPainter_ : *painter_;
    painter.setSheet(sheet_ - 1);
    return painter.draw(dpi, guides);
}

void frmPreview::redraw()
{
    // On a screen of several device pixels to the pixel, the sheet is drawn at the screen's own
    // resolution.
    const double ratio = std::max(1.0, devicePixelRatioF());
    const double dpi = zoom_ * screenDpi() * ratio;
    // A zoom in and out again comes back to its resolution within a rounding.
    const auto same = [dpi](double kept) { return std::abs(kept - dpi) <= 1e-9 * dpi; };
    QImage image;
    // Every sheet of a run without a table prints alike; a merged run's each its own rows.
    const int sheet = merge_ ? sheet_ : 0;
    for (const auto& [face, kept, picture, of] : pages_) {
        if (face == face_ && same(kept) && of == sheet) {
            image = picture;
        }
    }
    if (image.isNull()) {
        image = sheetImage(dpi, true);
        ++pagesDrawn_;
        pages_.emplace_back(face_, dpi, image, sheet);
        qint64 bytes = 0;
        for (const auto& kept : pages_) {
            bytes += std::get<2>(kept).sizeInBytes();
        }
        while (pages_.size() > 1 && (pages_.size() > KeptPages || bytes > KeptPageBytes)) {
            bytes -= std::get<2>(pages_.front()).sizeInBytes();
            pages_.erase(pages_.begin());
        }
    }
    const int face = static_cast<int>(face_);
    if (!same(page_->property("dpi").toDouble()) || page_->property("face").toInt() != face ||
        page_->property("sheet").toInt() != sheet || page_->pixmap().isNull()) {
        image.setDevicePixelRatio(ratio);
        page_->setPixmap(QPixmap::fromImage(image));
        page_->resize((QSizeF(image.size()) / ratio).toSize());
        page_->setProperty("dpi", dpi);
        page_->setProperty("face", face);
        page_->setProperty("sheet", sheet);
    }
    updateControls();
}

void frmPreview::updateControls()
{
    // A layout with a back says which face the page shown is.
    const QString face = !backPainter_                  ? QString()
                         : face_ == pomelda::Side::Back ? QStringLiteral(" 裏面")
                                                        : QStringLiteral(" 表面");
    lblSheet_->setText(QStringLiteral("%1 / %2 枚目%3").arg(sheet_).arg(sheets_).arg(face));
    lblZoom_->setText(QStringLiteral("%1%").arg(std::lround(zoom_ * 100)));
    const bool both = sides_ == pomelda::PrintSides::Both;
    cmdPrev_->setEnabled(sheet_ > 1 || (both && face_ == pomelda::Side::Back));
    cmdNext_->setEnabled(sheet_ < sheets_ || (both && face_ == pomelda::Side::Front));
    cmdZoomOut_->setEnabled(zoom_ > MinZoom);
    cmdZoomIn_->setEnabled(zoom_ < MaxZoom);
}

void frmPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing sets the zoom; a window shown again keeps its sheet and zoom.
    if (!shown_) {
        shown_ = true;
        setZoom(fit_ ? fitZoom() : zoom_, fit_);
    }
}

bool frmPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                const int turn = wheel->angleDelta().y();
                if (turn > 0) {
                    zoomIn();
                } else if (turn < 0) {
                    zoomOut();
                }
                // Taken even when the turn is zero, so that the area does not scroll as well; a
                // wheel without Ctrl goes on to it.
                return true;
            }
        } else if (event->type() == QEvent::Resize && fit_ && shown_ && !refitQueued_) {
            // The paper follows the window until the user zooms, drawn once the resizing of a
            // turn is over.
            refitQueued_ = true;
            // One refit is queued however many resizes come before it runs, and none runs once the
            // window is gone. The fit is asked again inside, as the user may have zoomed
            // meanwhile.
            QTimer::singleShot(0, this, [this] {
                // Cleared first, so that a resize the refit itself brings about can queue another.
                refitQueued_ = false;
                if (fit_) {
                    setZoom(fitZoom(), true);
                }
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}
