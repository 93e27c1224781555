#include "widgets/shell/sheet_panel_widget.h"

#include "core/design/editor.h"
#include "core/layout/sheet_panel.h"
#include "gui/fonts/item_style.h"
#include "widgets/design/preview_elements.h"
#include "widgets/print/dialog_twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace pomelda {
namespace {

struct PanelBoxDef {
    PanelField field;
    const char* name;
    const char* caption;
    double x, y, w;
    const char* unit;
};

// The eight boxes, their captions and units; places in twips from the frame's corner.
constexpr double BoxHeight = 270;
constexpr PanelBoxDef panelBoxes[PanelFieldCount] = {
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

// Text boxes are only 270 twips high: a thin border and little padding let 9 pt text fit. The
// style sheet goes on each box, which has no children whose font it could disturb.
const QString boxStyle =
    QStringLiteral("QLineEdit { border: 1px solid #7a8a99; padding: 0px 2px; background: white; }");

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

}  // namespace

SheetPanel::SheetPanel(State& st, Editor& editor, ScreenScale scale, QWidget* parent)
    : QGroupBox(QStringLiteral("台紙設定"), parent), st_(st), editor_(editor), scale_(scale)
{
    setObjectName(QStringLiteral("framPaper"));
    const auto addLabel = [this](const QString& name, const QString& text, QRectF twips) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(toPixels(scale_, twips));
        return l;
    };

    for (const PanelBoxDef& s : panelBoxes) {
        const QString name = q(s.name);
        auto* b = new QLineEdit(this);
        b->setObjectName(name);
        b->setStyleSheet(boxStyle);
        b->setGeometry(toPixels(scale_, {s.x, s.y, s.w, BoxHeight}));
        b->installEventFilter(this);
        boxes_[static_cast<size_t>(s.field)] = b;
        const PanelField f = s.field;
        connect(b, &QLineEdit::textChanged, this,
                [this, f](const QString& text) { editor_.changePanel(f, text.toStdString()); });

        // The caption may use the room between the unit of the column to the left and the box.
        double captionLeft = 45;
        for (const PanelBoxDef& o : panelBoxes) {
            if (o.x < s.x) {
                captionLeft = std::max(captionLeft, o.x + o.w + UnitGap + UnitWidth + 15);
            }
        }
        const QString base = QStringLiteral("lbl") + name.mid(3);
        auto* cap = addLabel(base, q(s.caption), {captionLeft, s.y, s.x - CaptionGap - captionLeft, BoxHeight});
        cap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* unit =
            addLabel(base + QStringLiteral("Unit"), q(s.unit), {s.x + s.w + UnitGap, s.y, UnitWidth, BoxHeight});
        unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    addLabel(QStringLiteral("lblNote(0)"), QStringLiteral("※プリンタの機種によっては位置がずれる場合があります。"),
             {1560, 1080, 7600, 240});
    addLabel(QStringLiteral("lblNote(1)"),
             QStringLiteral("   その場合はメニューの[ﾌﾟﾘﾝﾀ設定]－[基準位置の検出・設定]で調節してください。"),
             {1560, 1320, 7600, 240});
}

SheetPanel::~SheetPanel() = default;

void SheetPanel::paintEvent(QPaintEvent*)
{
    // Light cyan, the caption on the top border line. Painted here rather than styled with a
    // style sheet, because a style sheet on a container stops its children from taking over the
    // window's font.
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const int line = fm.height() / 2;
    p.fillRect(rect(), colorOf(LightCyan));
    p.setPen(QColor(0x7a, 0x8a, 0x99));
    p.drawRect(QRect(0, line, width() - 1, height() - line - 1));
    const QRect text(8, 0, fm.horizontalAdvance(title()) + 6, fm.height());
    p.fillRect(text, colorOf(LightCyan));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(text, Qt::AlignCenter, title());
}

void SheetPanel::fill()
{
    // Each box is filled through its change handling, even when its text stays the same.
    for (int i = 0; i < PanelFieldCount; ++i) {
        const auto f = static_cast<PanelField>(i);
        const std::string text = panelFillText(st_, f);
        QLineEdit* b = box(f);
        {
            QSignalBlocker block(b);
            b->setText(QString::fromStdString(text));
        }
        panelChanged(st_, f, text);
    }
}

void SheetPanel::showTexts()
{
    for (int i = 0; i < PanelFieldCount; ++i) {
        const auto f = static_cast<PanelField>(i);
        QLineEdit* b = box(f);
        const QString text = QString::fromStdString(st_.panel[f]);
        if (b->text() != text) {
            QSignalBlocker block(b);
            b->setText(text);
        }
    }
}

bool SheetPanel::keyPress(QLineEdit* b, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Down the first column of boxes, then the next, and back to the first.
        const auto it = std::find(boxes_.begin(), boxes_.end(), b);
        const size_t next = (static_cast<size_t>(it - boxes_.begin()) + 1) % boxes_.size();
        // The caret goes to the start with nothing selected, so that typing overwrites digit
        // by digit. A Tab focus reason would have the box select its whole text, and the first
        // key would replace it all.
        QLineEdit* to = boxes_[next];
        to->setFocus(Qt::OtherFocusReason);
        to->setCursorPosition(0);
        to->deselect();
        return true;
    }
    overtype(*b, *key);
    return false;
}

void SheetPanel::focusOut(QLineEdit* b, Qt::FocusReason reason)
{
    const bool width = b == box(PanelField::Width);
    if (!width && b != box(PanelField::Height)) {
        return;
    }
    // Another window taking the focus (a message box, a menu) is no leaving of the box; and
    // while one size box is taking the focus back, the other is not checked, or two refused
    // boxes would pull the focus to and fro for ever.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        (focusReturn_ != nullptr && focusReturn_ != b)) {
        return;
    }
    const PanelField f = width ? PanelField::Width : PanelField::Height;
    const SizeCheck check = editor_.leaveSizeBox(f, b->text().toStdString());
    if (check == SizeCheck::Accepted) {
        if (onCardSizeChanged) {
            onCardSizeChanged(f);
        }
        return;
    }
    focusReturn_ = b;
    if (check == SizeCheck::TooLarge) {
        st_.ui->msgBox(TooLargeMessage);
    }
    // The focus comes back once the event that took it away is over.
    QTimer::singleShot(0, b, [this, b] {
        b->setFocus(Qt::OtherFocusReason);
        focusReturn_ = nullptr;
    });
}

bool SheetPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* b = qobject_cast<QLineEdit*>(watched); b && std::find(boxes_.begin(), boxes_.end(), b) != boxes_.end()) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) {
            return keyPress(b, static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::FocusOut) {
            focusOut(b, static_cast<QFocusEvent*>(event)->reason());
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace pomelda
