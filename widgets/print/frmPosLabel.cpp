#include "widgets/print/frmPosLabel.h"

#include "core/base/numbers.h"
#include "gui/fonts/fonts.h"
#include "widgets/print/dialog_twips.h"
#include "widgets/print/print_session.h"
#include "widgets/print/side_choice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTransform>

using pomelda::placeTwips;

namespace {

// An arrow pointing up, drawn to fill `size`: the sheet goes into the printer top edge first.
QPixmap upArrow(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const double w = size.width();
    const double h = size.height();
    const QPointF head[] = {{w / 2, h * 0.08}, {w * 0.85, h * 0.5}, {w * 0.15, h * 0.5}};
    p.drawPolygon(head, 3);
    p.drawRect(QRectF(w * 0.38, h * 0.48, w * 0.24, h * 0.44));
    return pm;
}

}  // namespace

frmPosLabel::frmPosLabel(pomelda::State& st, QWidget& owner, pomelda::PrintSession& session)
    : QWidget(&owner, Qt::Dialog), st_(st), session_(session)
{
    setObjectName(QStringLiteral("frmPosLabel"));
    setWindowTitle(QStringLiteral("印字位置指定"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(pomelda::uiFont());
    // The dialog itself takes the focus, so that the arrow keys and Enter reach it at once.
    setFocusPolicy(Qt::StrongFocus);
    pomelda::sizeTwips(this, DialogWidth, DialogHeight);

    auto* arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("picArrow"));
    placeTwips(arrow, {1200, 0, 480, 480});
    // A sheet held turned goes in upright all the same: its left edge first, as the miniature,
    // which shows the sheet as it is held, has it.
    arrow->setPixmap(st_.Landscape ? upArrow(arrow->size()).transformed(QTransform().rotate(-90))
                                   : upArrow(arrow->size()));

    auto label = [this](int i, const char* text, QRectF twips) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QStringLiteral("lblMsg(%1)").arg(i));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        placeTwips(l, twips);
        return l;
    };
    label(0, "挿入方向", {1680, 120, 1155, 255});
    label(1, "印字位置をクリックしてください", {240, 4800, DialogWidth - 240, 255});
    label(2, "または矢印キーで位置を指定してEnterキーを押してくだい", {240, 5160, DialogWidth - 240, 555})
        ->setWordWrap(true);

    // Enter belongs to the slots, whichever control has the focus; a focused button is pressed
    // with Space. The outline's button stands left of the arrow, above where any miniature
    // starts, so that no sheet covers it; made first, it is the first that Tab reaches.
    cmdOutline_ = pomelda::dialogButton(this, "cmdOutline", "外枠印刷", {120, 60, 1035, 375});
    cmdQuit_ = pomelda::dialogButton(this, "cmdQuit", "中 止", {120, 5760, 1095, 375});
    cmdSetPrn_ = pomelda::dialogButton(this, "cmdSetPrn", "ﾌﾟﾘﾝﾀ設定", {1800, 5760, 1095, 375});
    connect(cmdOutline_, &QPushButton::clicked, this, &frmPosLabel::printOutline);
    connect(cmdQuit_, &QPushButton::clicked, this, &frmPosLabel::quit);
    connect(cmdSetPrn_, &QPushButton::clicked, this, [this] { session_.setUpPrinter(this); });
    connect(&session_, &pomelda::PrintSession::printingChanged, this, [this](bool printing) {
        cmdOutline_->setEnabled(!printing);
        cmdSetPrn_->setEnabled(!printing);
    });
    cmdOutline_->setEnabled(!session_.printing());
    cmdSetPrn_->setEnabled(!session_.printing());
    if (pomelda::hasBack(st_)) {
        // A row more at the foot, below everything the dialog has always shown.
        pomelda::sizeTwips(this, DialogWidth, DialogHeight + SideRowHeight);
        sides_ = std::make_unique<pomelda::SideChoice>(this, session_.chosenSides(),
                                                       [this](pomelda::PrintSides s) { session_.chooseSides(s); });
        sides_->place(180, DialogHeight, 900, 300);
    }

    // Top at the main window's top, left at six tenths of the screen's width.
    if (QScreen* s = owner.screen() ? owner.screen() : QGuiApplication::primaryScreen()) {
        move(s->geometry().x() + static_cast<int>(0.6 * s->geometry().width()), owner.y());
    }
    // Key preview: the dialog sees its keys before the control that has the focus.
    qApp->installEventFilter(this);
    miniature_ = pomelda::buildMiniature(st_, static_cast<float>(DialogWidth), static_cast<float>(DialogHeight));
    st_.StartPos = 0;
    setFocus();
}

frmPosLabel::~frmPosLabel()
{
    qApp->removeEventFilter(this);
}

QRect frmPosLabel::slotPixels(int i) const
{
    const pomelda::TwipsRect& r = miniature_.Shp1[static_cast<size_t>(i)];
    return pomelda::toPixels(pomelda::scaleOf(*this), QRectF(r.left, r.top, r.width, r.height));
}

void frmPosLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int n = static_cast<int>(miniature_.Shp1.size());
    for (int i = 0; i < n; ++i) {
        // Opaque slots; neighbours share their edge line.
        const QRect r = slotPixels(i);
        p.fillRect(r, i == st_.StartPos ? QColor(255, 255, 160) : QColor(Qt::white));
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
}

void frmPosLabel::mousePressEvent(QMouseEvent* event)
{
    const pomelda::ScreenScale s = pomelda::scaleOf(*this);
    const QPointF pos = event->position();
    const pomelda::TwipsPoint at{static_cast<float>(s.toTwipsX(pos.x())), static_cast<float>(s.toTwipsY(pos.y()))};
    const int slot = pomelda::chooseSlot(st_, miniature_, at);
    if (slot >= 0) {
        printSlot(slot);
    }
}

void frmPosLabel::printSlot(int slot)
{
    // Nothing to print on, or a print under way: the dialog stays and nothing is chosen.
    if (!session_.ready()) {
        return;
    }
    st_.StartPos = static_cast<int16_t>(slot);
    closing_ = true;
    const pomelda::PrintSides sides = sides_ ? sides_->sides() : pomelda::PrintSides::Front;
    close();
    session_.printTestSlot(sides);
}

void frmPosLabel::printOutline()
{
    // The button is disabled while it prints, which passes the focus on: it comes back, so that
    // Space prints the outline again rather than pressing 中 止. The dialog may be closed
    // meanwhile.
    const QPointer<QPushButton> button = cmdOutline_;
    const bool focused = button->hasFocus();
    session_.printOutline();
    if (focused && button && !closing_) {
        button->setFocus();
    }
}

void frmPosLabel::quit()
{
    closing_ = true;
    close();
}

void frmPosLabel::moveHighlight(int to)
{
    const int n = static_cast<int>(miniature_.Shp1.size());
    if (to < 0 || to >= n || to == st_.StartPos) {
        return;
    }
    st_.StartPos = static_cast<int16_t>(to);
    putDbg(st_, "StartPos = " + pomelda::fmtInt(st_.StartPos));
    update();
}

bool frmPosLabel::keyPressed(int key)
{
    const int n = static_cast<int>(miniature_.Shp1.size());
    // Columns as the miniature shows them: the slots of its first row.
    int columns = 0;
    while (columns < n && miniature_.Shp1[static_cast<size_t>(columns)].top == miniature_.Shp1[0].top) {
        ++columns;
    }
    switch (key) {
    case Qt::Key_Left: moveHighlight(st_.StartPos - 1); return true;
    case Qt::Key_Right: moveHighlight(st_.StartPos + 1); return true;
    case Qt::Key_Up: moveHighlight(st_.StartPos - columns); return true;
    case Qt::Key_Down: moveHighlight(st_.StartPos + columns); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (st_.StartPos >= 0 && st_.StartPos < n) {
            printSlot(st_.StartPos);
        }
        return true;
    case Qt::Key_Escape: quit(); return true;
    default: return false;
    }
}

bool frmPosLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && !closing_) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (w && w->window() == this) {
            const int k = key->key();
            const bool arrow = k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
            // A held arrow keeps moving; a held Enter prints once.
            if (key->isAutoRepeat() && !arrow) {
                return k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape;
            }
            return keyPressed(k);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmPosLabel::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
    } else {
        event->ignore();
    }
}
