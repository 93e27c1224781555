#include "widgets/commands/frmProperty.h"

#include "core/base/numbers.h"
#include "core/base/text.h"
#include "core/base/units.h"
#include "core/design/card.h"
#include "gui/fonts/fonts.h"
#include "gui/fonts/item_style.h"
#include "gui/pictures/picture_loader.h"
#include "widgets/commands/common_dialogs.h"
#include "widgets/design/card_preview.h"
#include "widgets/design/card_refresh.h"
#include "widgets/print/dialog_twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <utility>

using pomelda::ItemType;
using pomelda::placeTwips;
using pomelda::PropertyBox;

namespace {

// The client area is as wide as the button row; its height follows the layout.
constexpr double DialogWidth = 5775;
// In twips, like the other measures here; it separates the stacked parts and is also the spare
// height inside the text box.
constexpr double Gap = 100;
// The window's height is the button row's bottom + 500 twips, title bar and frame included:
// the client area ends one gap below the buttons.
constexpr double BelowButtons = Gap;

constexpr QRectF Rich1Place{240, 0, 4335, 270};
// A string's row of 縦書き and 縦中横, one gap below Rich1 (its top follows Rich1's height).
constexpr QRectF VerticalPlace{240, 0, 1095, 255};
constexpr QRectF UprightNumbersPlace{1440, 0, 1095, 255};
constexpr QRectF AdjustPlace{240, 320, 5295, 885};
constexpr QRectF LenPlace{240, 1220, 5295, 735};
constexpr QRectF WidthPlace{240, 1950, 5295, 615};
constexpr double ButtonWidth = 975;
constexpr double ButtonHeight = 375;

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString indexed(const char* name, int i)
{
    // Gives names such as txtInput(2), the number being the control's place in its array.
    return q(name) + u'(' + QString::number(i) + u')';
}

QLabel* label(QWidget* parent, const QString& name, const char* text, const QRectF& twips,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    auto* l = new QLabel(q(text), parent);
    l->setObjectName(name);
    l->setAlignment(align);
    placeTwips(l, twips);
    return l;
}

QGroupBox* frame(QWidget* parent, const char* name, const char* title, const QRectF& twips)
{
    auto* f = new QGroupBox(q(title), parent);
    f->setObjectName(q(name));
    placeTwips(f, twips);
    return f;
}

QLineEdit* box(QWidget* parent, const QString& name, const char* accessible, const QRectF& twips)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setAccessibleName(q(accessible));
    placeTwips(b, twips);
    return b;
}

// A button of the row. Enter on a focused button presses it, as Space does.
QPushButton* button(QWidget* parent, const char* name, const char* text, double left)
{
    // The top given here is provisional; layOut puts the row under the last frame shown.
    QPushButton* b = pomelda::dialogButton(parent, name, text, {left, 2640, ButtonWidth, ButtonHeight});
    b->setAutoDefault(true);
    return b;
}

// A colour of the colour dialog as the model keeps it: red + 256 x green + 65536 x blue.
int32_t colorValue(const QColor& c)
{
    // Red 255, green 128, blue 0 gives 255 + 32768 = 33023. The largest value, white, is 16777215,
    // so an int32_t holds the result.
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

// The fixed illustration beside the thickness box: lines of growing thickness.
QPixmap thicknessIllustration(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    const int h = size.height();
    int y = h / 5;
    // The thickness doubles, so three lines are drawn, 1, 2 and 4 pixels thick. With a height of
    // 32 the step is 6, and they start at y = 6, 13 and 21.
    for (int w = 1; w <= 4; w += w) {
        p.fillRect(QRect(size.width() / 8, y, size.width() * 3 / 4, w), Qt::black);
        y += h / 5 + w;
    }
    return pm;
}

// A screen reader tells a dialog by its role. To Qt the window is a plain widget, which it would
// present as a pane: it is presented as the dialog it is.
QAccessibleInterface* propertyAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("frmProperty") && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    }
    return nullptr;
}

}  // namespace

frmProperty::frmProperty(pomelda::State& st, pomelda::Editor& editor, pomelda::CardPreview& preview, QMenu* mnuOrder,
                         QWidget* main)
    : QWidget(main, Qt::Dialog), st_(st), editor_(editor), preview_(preview), mnuOrder_(mnuOrder), main_(main),
      dialogs_(&pomelda::CommonDialogs::system()), item_(pomelda::selectedItem(st))
{
    static const bool accessibleAsDialog = (QAccessible::installFactory(propertyAccessible), true);
    (void)accessibleAsDialog;
    setObjectName(QStringLiteral("frmProperty"));
    setWindowTitle(QStringLiteral("設定変更"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(pomelda::uiFont());
    build();
    setUp();
}

frmProperty::~frmProperty()
{
    // The window leaves the program's windows as a screen reader lists them.
    if (announced_) {
        QAccessibleEvent gone(this, QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&gone);
    }
}

void frmProperty::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt's bridge to the accessibility bus tells of a new window only when it is told of one: a
    // screen reader keeps its list of the program's windows by this event.
    if (!announced_) {
        announced_ = true;
        QAccessibleEvent created(this, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
    }
}

void frmProperty::build()
{
    Rich1_ = box(this, QStringLiteral("Rich1"), "文字列", Rich1Place);
    cmdFont_ = pomelda::dialogButton(this, "cmdFont", "フォント", {4560, 0, 975, 255});
    cmdFont_->setAutoDefault(true);
    chkVertical_ = new QCheckBox(QStringLiteral("縦書き"), this);
    chkVertical_->setObjectName(QStringLiteral("chkVertical"));
    chkVertical_->setAccessibleName(QStringLiteral("縦書き"));
    chkUprightNumbers_ = new QCheckBox(QStringLiteral("縦中横"), this);
    chkUprightNumbers_->setObjectName(QStringLiteral("chkUprightNumbers"));
    chkUprightNumbers_->setAccessibleName(QStringLiteral("縦中横"));
    // Numbers stand side by side only in a text written top to bottom.
    connect(chkVertical_, &QCheckBox::toggled, chkUprightNumbers_, &QWidget::setEnabled);

    framAdjust_ = frame(this, "framAdjust", "位置微調整", AdjustPlace);
    label(framAdjust_, QStringLiteral("lblRight"), "右へ", {960, 240, 495, 255});
    txtInput_[0] = box(framAdjust_, indexed("txtInput", 0), "右へ (mm)", {1440, 240, 615, 270});
    label(framAdjust_, indexed("lblmm", 0), "mm", {2040, 360, 375, 255});
    label(framAdjust_, QStringLiteral("lblDown"), "下へ", {2640, 240, 375, 255});
    txtInput_[1] = box(framAdjust_, indexed("txtInput", 1), "下へ (mm)", {3120, 240, 615, 270});
    label(framAdjust_, indexed("lblmm", 1), "mm", {3720, 360, 375, 255});
    label(framAdjust_, QStringLiteral("lblMsg"), "逆方向の場合はマイナスの数値を入力してください",
          {600, 600, 3975, 255}, Qt::AlignHCenter | Qt::AlignTop);

    framLen_ = frame(this, "framLen", "長さ微調整", LenPlace);
    label(framLen_, QStringLiteral("lblLen"), "現在値より", {840, 240, 975, 255}, Qt::AlignHCenter | Qt::AlignTop);
    txtInput_[2] = box(framLen_, indexed("txtInput", 2), "長さの変更 (mm)", {1800, 240, 615, 270});
    label(framLen_, indexed("lblmm", 2), "mm", {2400, 360, 375, 255});
    fraLen2_ = frame(framLen_, "fraLen2", "", {2760, 120, 1575, 495});
    fraLen2_->setAccessibleName(QStringLiteral("長く・短く"));
    optLen_[0] = new QRadioButton(QStringLiteral("長く"), fraLen2_);
    optLen_[0]->setObjectName(indexed("optLen", 0));
    placeTwips(optLen_[0], {120, 160, 735, 255});
    optLen_[1] = new QRadioButton(QStringLiteral("短く"), fraLen2_);
    optLen_[1]->setObjectName(indexed("optLen", 1));
    placeTwips(optLen_[1], {840, 160, 615, 255});
    lblSecret_ = label(framLen_, QStringLiteral("lblSecret"), "", {240, 450, 975, 255});
    lblSecret_->hide();

    framWidth_ = frame(this, "framWidth", "太さ", WidthPlace);
    label(framWidth_, indexed("lblWidth", 0), "変更前：", {960, 240, 735, 255}, Qt::AlignRight | Qt::AlignTop);
    lblWidth1_ = label(framWidth_, indexed("lblWidth", 1), "", {1680, 225, 615, 255}, Qt::AlignCenter);
    lblWidth1_->setFrameShape(QFrame::Box);
    lblWidth1_->setAccessibleName(QStringLiteral("変更前の太さ"));
    auto* image1 = label(framWidth_, QStringLiteral("Image1"), "", {2520, 120, 480, 480});
    image1->setPixmap(thicknessIllustration(image1->size()));
    image1->setAccessibleName(QStringLiteral("太さの見本"));
    txtInput_[3] = box(framWidth_, indexed("txtInput", 3), "新しい太さ", {3120, 210, 735, 270});
    txtInput_[3]->setMaxLength(2);
    imgUp_ = new QToolButton(framWidth_);
    imgUp_->setObjectName(QStringLiteral("imgUp"));
    imgUp_->setArrowType(Qt::UpArrow);
    imgUp_->setAccessibleName(QStringLiteral("太くする"));
    placeTwips(imgUp_, {3840, 150, 285, 195});
    imgDown_ = new QToolButton(framWidth_);
    imgDown_->setObjectName(QStringLiteral("imgDown"));
    imgDown_->setArrowType(Qt::DownArrow);
    imgDown_->setAccessibleName(QStringLiteral("細くする"));
    placeTwips(imgDown_, {3840, 360, 285, 195});

    cmdQuit_ = button(this, "cmdQuit", "中止", 0);
    cmdCopy_ = button(this, "cmdCopy", "コピー", 960);
    cmdOrder_ = button(this, "cmdOrder", "位置揃え", 1920);
    cmdChgColor_ = button(this, "cmdChgColor", "色変更", 2880);
    cmdDel_ = button(this, "cmdDel", "削 除", 3840);
    cmdCommit_ = button(this, "cmdCommit", "確 定", 4800);
    // The buttons that belong to one kind only are shown by its layout.
    cmdOrder_->hide();
    cmdCopy_->hide();

    connect(cmdQuit_, &QPushButton::clicked, this, [this] { close(); });
    connect(cmdCommit_, &QPushButton::clicked, this, &frmProperty::commit);
    connect(cmdFont_, &QPushButton::clicked, this, &frmProperty::chooseFont);
    connect(cmdChgColor_, &QPushButton::clicked, this, [this] {
        if (item_.kind == ItemType::Picture) {
            choosePicture();
        } else {
            chooseColor();
        }
    });
    connect(cmdCopy_, &QPushButton::clicked, this, &frmProperty::copyLine);
    connect(cmdDel_, &QPushButton::clicked, this, &frmProperty::deleteItem);
    connect(cmdOrder_, &QPushButton::clicked, this, &frmProperty::popUpOrder);
    connect(imgUp_, &QToolButton::clicked, this, [this] { spin(true); });
    connect(imgDown_, &QToolButton::clicked, this, [this] { spin(false); });

    // Every key is seen here before the control it is meant for, and the pointer over the
    // dialog's background, its text box, frames and buttons.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
}

// Looks the item up again at each call instead of keeping a pointer to it. Null means that the
// item is of another kind or that its index is outside the count or the array, so callers have to
// test the result.
const pomelda::StrItem* frmProperty::string() const
{
    const int i = item_.index;
    if (item_.kind != ItemType::String || i < 0 || i >= st_.NumStr || static_cast<size_t>(i) >= st_.DataStr.size()) {
        return nullptr;
    }
    return &st_.DataStr[static_cast<size_t>(i)];
}

// The same lookup for a picture, null for the other kinds, bounded by NumPic and by the array's
// real size.
const pomelda::PicItem* frmProperty::picture() const
{
    const int i = item_.index;
    if (item_.kind != ItemType::Picture || i < 0 || i >= st_.NumPic || static_cast<size_t>(i) >= st_.DataPic.size()) {
        return nullptr;
    }
    return &st_.DataPic[static_cast<size_t>(i)];
}

// The same lookup for a line, null for the other kinds, bounded by NumLin and by the array's real
// size.
const pomelda::LinItem* frmProperty::line() const
{
    const int i = item_.index;
    if (item_.kind != ItemType::Line || i < 0 || i >= st_.NumLin || static_cast<size_t>(i) >= st_.DataLin.size()) {
        return nullptr;
    }
    return &st_.DataLin[static_cast<size_t>(i)];
}

void frmProperty::setUp()
{
    const pomelda::ScreenScale mainScale = pomelda::scaleOf(*main_);
    // Below the item, from the main window's outer corner.
    QPointF at;
    txtInput_[0]->setText(QStringLiteral("0"));
    txtInput_[1]->setText(QStringLiteral("0"));
    switch (item_.kind) {
    case ItemType::String: {
        framLen_->hide();
        framWidth_->hide();
        cmdOrder_->show();
        if (const pomelda::StrItem* s = string()) {
            const QFont font = pomelda::itemFont(*s);
            Rich1_->setFont(font);
            QPalette pal = Rich1_->palette();
            pal.setColor(QPalette::Text, pomelda::colorOf(s->Color));
            Rich1_->setPalette(pal);
            // One line of the item's size in the dialog's own face.
            QFont measure = this->font();
            measure.setPointSizeF(font.pointSizeF());
            sizeRich1(measure);
            // The box holds the item's whole text, however long: a text it cut would be cut from
            // the item by the next 確定.
            Rich1_->setMaxLength(std::numeric_limits<int>::max());
            Rich1_->setText(QString::fromStdString(s->Caption));
            chkVertical_->setChecked(s->Vertical != 0);
            chkUprightNumbers_->setChecked(s->UprightNumbers != 0);
            chkUprightNumbers_->setEnabled(s->Vertical != 0);
            const pomelda::LabelRef l = preview_.label1(item_.index);
            at = {l.leftTwips(), l.topTwips() + l.heightTwips() + 400};
        } else {
            sizeRich1(font());
        }
        Rich1_->setFocus();
        break;
    }
    case ItemType::Picture: {
        Rich1_->hide();
        cmdFont_->hide();
        chkVertical_->hide();
        chkUprightNumbers_->hide();
        framLen_->hide();
        framWidth_->hide();
        cmdChgColor_->setText(QStringLiteral("画像変更"));
        if (picture()) {
            const pomelda::PictureRef b = preview_.pic1(item_.index);
            at = {b.leftTwips(), b.topTwips() + b.heightTwips() + 300};
        }
        break;
    }
    case ItemType::Line: {
        Rich1_->hide();
        cmdFont_->hide();
        chkVertical_->hide();
        chkUprightNumbers_->hide();
        cmdCopy_->show();
        txtInput_[2]->setText(QStringLiteral("0"));
        optLen_[0]->setChecked(true);
        if (const pomelda::LinItem* l = line()) {
            lblSecret_->setText(QString::fromStdString(pomelda::fmtGeneral(pomelda::lineLengthMm(*l))));
            const QString width = QString::number(l->Width);
            lblWidth1_->setText(width);
            txtInput_[3]->setText(width);
            at = {std::min(l->x1, l->x2), std::max(l->y1, l->y2) + 400};
        }
        break;
    }
    }
    // A picture or a line opens with the focus in its first box, as the keyboard brings it there.
    if (item_.kind != ItemType::String) {
        pomelda::enterByKeyboard(*txtInput_[0]);
    }
    layOut();
    move(main_->pos() + QPoint(mainScale.toPixelsX(at.x()), mainScale.toPixelsY(at.y())));
}

// Sets the height of the text box and records it for layOut. It does not move the parts below, so
// a caller that changes the font has to call layOut afterwards.
void frmProperty::sizeRich1(const QFont& font)
{
    const pomelda::ScreenScale s = pomelda::scaleOf(*this);
    rich1Height_ = QFontMetricsF(font, this).height() * s.perPixelY + Gap;
    placeTwips(Rich1_, {Rich1Place.left(), Rich1Place.top(), Rich1Place.width(), rich1Height_});
}

void frmProperty::layOut()
{
    // In twips from the top, each part one gap below the one above it.
    double top = item_.kind == ItemType::String ? Rich1Place.top() + rich1Height_ + Gap : 0;
    if (item_.kind == ItemType::String) {
        placeTwips(chkVertical_, VerticalPlace.translated(0, top));
        placeTwips(chkUprightNumbers_, UprightNumbersPlace.translated(0, top));
        top += VerticalPlace.height() + Gap;
    }
    placeTwips(framAdjust_, {AdjustPlace.left(), top, AdjustPlace.width(), AdjustPlace.height()});
    top += AdjustPlace.height() + Gap;
    if (item_.kind == ItemType::Line) {
        placeTwips(framLen_, {LenPlace.left(), top, LenPlace.width(), LenPlace.height()});
        top += LenPlace.height() + Gap;
        placeTwips(framWidth_, {WidthPlace.left(), top, WidthPlace.width(), WidthPlace.height()});
        top += WidthPlace.height() + Gap;
    }
    const std::pair<QPushButton*, double> row[] = {{cmdQuit_, 0},        {cmdCopy_, 960}, {cmdOrder_, 1920},
                                                   {cmdChgColor_, 2880}, {cmdDel_, 3840}, {cmdCommit_, 4800}};
    for (const auto& [b, left] : row) {
        placeTwips(b, {left, top, ButtonWidth, ButtonHeight});
    }
    pomelda::sizeTwips(this, DialogWidth, top + ButtonHeight + BelowButtons);
}

// ---- The close check --------------------------------------------------------------------

std::optional<pomelda::Offsets> frmProperty::checkedOffsets()
{
    const pomelda::PositionCheck c =
        pomelda::checkPositionBoxes(txtInput_[0]->text().toStdString(), txtInput_[1]->text().toStdString());
    std::optional<PropertyBox> bad;
    if (!c.offsets) {
        bad = c.bad;
    } else if (const pomelda::StrItem* s = string()) {
        bad = pomelda::unplaceable(*s, *c.offsets);
    } else if (const pomelda::PicItem* p = picture()) {
        bad = pomelda::unplaceable(*p, *c.offsets);
    } else if (const pomelda::LinItem* l = line()) {
        bad = pomelda::unplaceable(*l, *c.offsets);
    }
    if (!bad) {
        return c.offsets;
    }
    refuseBox(*bad, pomelda::InvalidInputMessage);
    return std::nullopt;
}

void frmProperty::refuseBox(PropertyBox box, const std::string& message)
{
    st_.ui->msgBox(message);
    focusBox(static_cast<int>(box));
}

std::optional<std::string> frmProperty::typedCaption()
{
    const std::string caption = pomelda::oneLine(Rich1_->text().toStdString());
    if (const size_t chars = pomelda::charCount(caption); chars > pomelda::MaxCaptionChars) {
        st_.ui->msgBox(pomelda::captionTooLongMessage(chars));
        if (isVisible()) {
            activateWindow();
        }
        Rich1_->setFocus();
        return std::nullopt;
    }
    return caption;
}

// The index has to be one of txtInput_, as it is not checked. A visible dialog is made the active
// window first, because focus set in an inactive window does not receive the keys.
void frmProperty::focusBox(int i)
{
    if (isVisible()) {
        activateWindow();
    }
    txtInput_[i]->setFocus();
}

void frmProperty::enterBox(int i)
{
    if (isVisible()) {
        activateWindow();
    }
    pomelda::enterByKeyboard(*txtInput_[i]);
}

// Tells the caller whether the dialog really closed: false means the offsets were refused and it
// is still open.
bool frmProperty::closeChecked()
{
    return close();
}

// 中止 and the window's own close button come through here as well as the other actions, so this is
// the last place where a close can be held back. The offsets are only checked here; applying them
// is left to commit.
void frmProperty::closeEvent(QCloseEvent* event)
{
    if (!checkedOffsets()) {
        event->ignore();
        return;
    }
    // A string left without text shows a placeholder, so that it can still be found and clicked.
    if (const pomelda::StrItem* s = string(); s && pomelda::showsPlaceholder(*s)) {
        pomelda::StrItem n = *s;
        // The stored width is brought into step with the placeholder the card shows. Unlike the
        // edits made in commit, this one is passed on as Mark::Unchanged.
        n.Width = pomelda::toMm(pomelda::Twips{shownWidth(n)}).value;
        editor_.setString(item_.index, n, pomelda::Mark::Unchanged);
    }
    event->accept();
}

// ---- The card ---------------------------------------------------------------------------

float frmProperty::shownWidth(const pomelda::StrItem& s) const
{
    // As the card measures the label it will show: its text (or the placeholder) in its font.
    const QString caption =
        pomelda::showsPlaceholder(s) ? q(pomelda::EmptyCaptionPlaceholder) : QString::fromStdString(s.Caption);
    const QSizeF size = pomelda::labelTextSize(caption, pomelda::itemFont(s), pomelda::flowOf(s), &preview_);
    const pomelda::Twips advance{static_cast<float>(size.width() * preview_.scale().perPixelX)};
    return pomelda::labelWidth(advance, s.FontItalic != 0).value;
}

// ---- 確定 -------------------------------------------------------------------------------

void frmProperty::commit()
{
    // Nothing is applied unless the dialog can close: a refused close leaves no edit half done,
    // and the next 確定 moves the item once.
    const std::optional<pomelda::Offsets> move = checkedOffsets();
    if (!move) {
        return;
    }
    switch (item_.kind) {
    case ItemType::String:
        if (const pomelda::StrItem* s = string()) {
            // A text longer than an item holds is refused whole, never cut.
            const std::optional<std::string> caption = typedCaption();
            if (!caption) {
                return;
            }
            // The item keeps its own font unless the font dialog chose another.
            pomelda::StringEdit e{
                *move, *caption, s->FontName, static_cast<double>(s->FontSize), s->FontBold != 0, s->FontItalic != 0};
            if (chosenFont_) {
                e.fontName = chosenFont_->family().toStdString();
                e.fontSize = chosenFont_->pointSizeF();
                e.bold = chosenFont_->bold();
                e.italic = chosenFont_->italic();
            }
            pomelda::StrItem n = pomelda::committedString(*s, e);
            n.Vertical = chkVertical_->isChecked() ? -1 : 0;
            // Numbers stand side by side only in a text written top to bottom.
            n.UprightNumbers = n.Vertical != 0 && chkUprightNumbers_->isChecked() ? -1 : 0;
            n.Width = pomelda::toMm(pomelda::Twips{shownWidth(n)}).value;
            editor_.setString(item_.index, n);
        }
        break;
    case ItemType::Picture:
        if (const pomelda::PicItem* p = picture()) {
            editor_.setPicture(item_.index, pomelda::committedPicture(*p, *move));
        }
        break;
    case ItemType::Line:
        if (const pomelda::LinItem* l = line()) {
            // A thickness no line can be drawn with is refused before anything changes.
            const std::optional<int16_t> width = pomelda::readThickness(txtInput_[3]->text().toStdString());
            if (!width) {
                refuseBox(PropertyBox::Thickness, pomelda::ThicknessRangeMessage);
                return;
            }
            // So is a length that would carry the line's end beyond what a coordinate holds.
            const std::optional<float> length = pomelda::readLength(txtInput_[2]->text().toStdString());
            const pomelda::LineEdit e{*move, length.value_or(0), optLen_[0]->isChecked(), *width};
            if (!length || !pomelda::lengthFits(*l, e)) {
                refuseBox(PropertyBox::Length, pomelda::InvalidInputMessage);
                return;
            }
            editor_.setLine(item_.index, pomelda::committedLine(*l, e, st_));
        }
        break;
    }
    close();
}

// ---- フォント, 色変更, 画像変更 ---------------------------------------------------------------

void frmProperty::chooseFont()
{
    const pomelda::StrItem* s = string();
    if (!s) {
        return;
    }
    // The text typed so far is the item's from here on, whatever the font dialog brings; one
    // longer than an item holds is refused before the font dialog opens.
    const std::optional<std::string> caption = typedCaption();
    if (!caption) {
        return;
    }
    pomelda::StrItem typed = *s;
    typed.Caption = *caption;
    if (Rich1_->text().toStdString() != typed.Caption) {
        Rich1_->setText(QString::fromStdString(typed.Caption));
    }
    if (typed.Caption != s->Caption) {
        typed.Width = pomelda::toMm(pomelda::Twips{shownWidth(typed)}).value;
        editor_.setString(item_.index, typed);
    }
    // Preset with the item's own font every time, not with the one chosen before.
    const std::optional<QFont> chosen = dialogs_->chooseFont(this, pomelda::itemFont(typed));
    if (!chosen) {
        return;
    }
    chosenFont_ = *chosen;
    Rich1_->setFont(*chosen);
    sizeRich1(*chosen);
    Rich1_->setText(QString::fromStdString(typed.Caption));
    layOut();
    Rich1_->setFocus();
}

void frmProperty::chooseColor()
{
    const pomelda::LinItem* own = line();
    const pomelda::StrItem* str = string();
    if (!own && !str) {
        return;
    }
    // The dialog opens on the item's own colour, so that OK at once changes nothing.
    const std::optional<QColor> chosen = dialogs_->chooseColor(this, pomelda::colorOf(own ? own->Color : str->Color));
    if (!chosen) {
        return;
    }
    const int32_t value = colorValue(*chosen);
    // The colour is the item's at once, on the card and in the text box; 中止 keeps it.
    if (const pomelda::LinItem* l = line()) {
        pomelda::LinItem n = *l;
        n.Color = value;
        editor_.setLine(item_.index, n);
    } else if (const pomelda::StrItem* s = string()) {
        pomelda::StrItem n = *s;
        n.Color = value;
        QPalette pal = Rich1_->palette();
        pal.setColor(QPalette::Text, pomelda::colorOf(value));
        Rich1_->setPalette(pal);
        editor_.setString(item_.index, n);
    }
}

void frmProperty::choosePicture()
{
    const pomelda::PicItem* p = picture();
    if (!p) {
        return;
    }
    const QString folder = QString::fromStdString(st_.folder);
    // Every format the picture loader reads first, so that a PNG or SVG logo shows at once.
    const std::optional<QString> path = dialogs_->openFile(
        this, pictureFolder(*p),
        {QStringLiteral("すべての画像 (*.bmp *.jpg *.jpeg *.png *.gif *.ico *.cur *.svg *.svgz *.tif *.tiff *.webp "
                        "*.wmf)"),
         QStringLiteral("画像 (*.bmp)"), QStringLiteral("画像(*.jpg)"), QStringLiteral("画像(*.wmf)"),
         QStringLiteral("全部 (*.*)")});
    if (!path) {
        return;
    }
    dialogs_->lastFolder = QFileInfo(*path).absolutePath();
    const std::string name = path->toStdString();
    const pomelda::LoadedPicture loaded = pomelda::loadPicture(*path);
    switch (loaded.status) {
    case pomelda::PictureLoad::Ok: break;
    case pomelda::PictureLoad::NotFound: st_.ui->msgBox("ファイルがみつかりません(" + name + ")"); return;
    case pomelda::PictureLoad::OutOfMemory: st_.ui->msgBox(pomelda::pictureOutOfMemoryMessage(name)); return;
    case pomelda::PictureLoad::Unreadable: st_.ui->msgBox("画像として読み込めません(" + name + ")"); return;
    }
    // The box keeps its place and size and stretches the new picture to them.
    pomelda::PicItem n = *p;
    n.Name = name;
    editor_.setPicture(item_.index, n);
    // The program's own files are found from its folder, whatever the file dialog did.
    QDir::setCurrent(folder);
    close();
}

QString frmProperty::pictureFolder(const pomelda::PicItem& p) const
{
    // The user's pictures are kept outside the program's own folder, which is hidden in the
    // home: the folder last chosen from, else that of the item's own picture, else the
    // pictures folder of the desktop.
    if (!dialogs_->lastFolder.isEmpty() && QFileInfo(dialogs_->lastFolder).isDir()) {
        return dialogs_->lastFolder;
    }
    const QDir program(QString::fromStdString(st_.folder));
    if (!p.Name.empty()) {
        const QFileInfo own(program, QString::fromStdString(p.Name));
        const QDir folder = own.absoluteDir();
        if (folder.exists() && folder != program) {
            return folder.absolutePath();
        }
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    return QDir::homePath();
}

// ---- コピー, 削 除, 位置揃え ---------------------------------------------------------------

void frmProperty::copyLine()
{
    if (!line()) {
        return;
    }
    // Checked first, as 確定 is: a refused close must not leave a copy behind to be made again.
    if (!checkedOffsets()) {
        return;
    }
    // Only the index is passed on: the offsets were checked so that the close will be accepted,
    // and are not applied.
    editor_.copyLine(item_.index);
    close();
}

void frmProperty::deleteItem()
{
    // Checked first, as 確定 is: the dialog never stays open on an item already deleted.
    if (!checkedOffsets()) {
        return;
    }
    switch (item_.kind) {
    case ItemType::String:
        if (string()) {
            // Traced before the removal, while the item and the count passed along still describe
            // the layout with the item in it. The other two kinds keep the same order.
            pomelda::traceDelete(st_, item_, st_.NumStr);
            editor_.remove(item_);
        }
        break;
    case ItemType::Picture:
        if (picture()) {
            pomelda::traceDelete(st_, item_, st_.NumPic);
            editor_.remove(item_);
        }
        break;
    case ItemType::Line:
        if (line()) {
            pomelda::traceDelete(st_, item_, st_.NumLin);
            editor_.remove(item_);
        }
        break;
    }
    close();
}

void frmProperty::popUpOrder()
{
    // The menu comes from the opener and may be null; the button then does nothing.
    if (!mnuOrder_) {
        return;
    }
    // Just below the button, its left edge under the button's.
    mnuOrder_->popup(mapToGlobal(QPoint(cmdOrder_->x(), cmdOrder_->y() + cmdOrder_->height())));
}

// ---- The spinner and the keyboard ---------------------------------------------------------

void frmProperty::spin(bool up)
{
    const std::string text = txtInput_[3]->text().toStdString();
    if (const std::optional<std::string> next = up ? pomelda::spinUp(text) : pomelda::spinDown(text)) {
        txtInput_[3]->setText(QString::fromStdString(*next));
    }
}

// Returning true swallows the event, which happens only for keys that previewKey has dealt with.
// Pointer events just trigger the hook and then go on to their widget.
bool frmProperty::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (previewKey(watched, static_cast<QKeyEvent*>(event))) {
            return true;
        }
        break;
    case QEvent::Enter:
    case QEvent::MouseMove: {
        const bool arrowHere = watched == this || watched == Rich1_ || watched == framAdjust_ || watched == framLen_ ||
                               watched == framWidth_ || watched == fraLen2_ || watched == cmdCommit_ ||
                               watched == cmdQuit_ || watched == cmdDel_ || watched == cmdCopy_ ||
                               watched == cmdChgColor_ || watched == cmdFont_;
        if (arrowHere && onDefaultPointer) {
            onDefaultPointer();
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

bool frmProperty::previewKey(QObject* watched, QKeyEvent* key)
{
    // A key reaches the filter of each widget on its way; it is handled where it was sent.
    if (watched != QWidget::focusWidget() && watched != this) {
        return false;
    }
    // Shift shows the line's current length for as long as it is held.
    if (key->key() == Qt::Key_Shift && item_.kind == ItemType::Line) {
        if (key->type() == QEvent::KeyPress) {
            if (const pomelda::LinItem* l = line()) {
                lblSecret_->setText(QString::fromStdString(pomelda::fmtGeneral(pomelda::lineLengthMm(*l))));
            }
            lblSecret_->show();
        } else {
            lblSecret_->hide();
        }
        return false;
    }
    if (key->type() != QEvent::KeyPress) {
        return false;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == Rich1_ && enter) {
        enterBox(0);
        return true;
    }
    const auto at = std::find(std::begin(txtInput_), std::end(txtInput_), watched);
    if (at == std::end(txtInput_)) {
        return false;
    }
    const int i = static_cast<int>(at - std::begin(txtInput_));
    if (enter) {
        enterBox((i + 1) % 2);
        return true;
    }
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
        // The arrows cycle over the four boxes, past those the layout hides.
        const int step = key->key() == Qt::Key_Down ? 1 : 3;
        int next = (i + step) % pomelda::PropertyBoxCount;
        while (next != i && !txtInput_[next]->isVisibleTo(this)) {
            next = (next + step) % pomelda::PropertyBoxCount;
        }
        enterBox(next);
        return true;
    }
    pomelda::overtype(*txtInput_[i], *key);
    return false;
}
