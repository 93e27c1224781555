#include "widgets/commands/frmChkPrn.h"

#include "core/base/numbers.h"
#include "gui/fonts/fonts.h"
#include "widgets/print/dialog_twips.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

using pomelda::placeTwips;

namespace {

// The client area, in twips.
constexpr double DialogWidth = 7215;
constexpr double DialogHeight = 2655;
// A caption before its box, the near corner's boxes, and the room a unit and the gap after it take.
constexpr double LabelWidth = 600;
constexpr double NearBoxWidth = 495;
constexpr double UnitRoom = 345 + 240;

// The width a box needs to show `sample` whole, in pixels: the text, the box's own margins and
// the caret, inside the style's frame.
class DistanceBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int widthFor(const QString& sample)
    {
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        const QFontMetrics fm(font());
        const QMargins text = textMargins();
        const QMargins contents = contentsMargins();
        // Qt keeps 2 pixels between the frame and the text on either side, and a pixel for the caret.
        const int w =
            fm.horizontalAdvance(sample) + 2 * 2 + 1 + text.left() + text.right() + contents.left() + contents.right();
        return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, fm.height()), this).width();
    }
};

QLabel* label(QWidget* parent, const QString& name, const char* text, const QRectF& twips)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    placeTwips(l, twips);
    return l;
}

}  // namespace

frmChkPrn::frmChkPrn(pomelda::State& st, Hooks hooks, QWidget* owner)
    : QWidget(owner, Qt::Dialog), st_(st), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("frmChkPrn"));
    setWindowTitle(QStringLiteral("印刷基準位置検出"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(pomelda::uiFont());
    pomelda::sizeTwips(this, DialogWidth, DialogHeight);

    for (int i = 0; i < 3; ++i) {
        lblMsg_[i] = label(this, QStringLiteral("lblMsg(%1)").arg(i), "", {240, 360.0 + 360 * i, 6855, 270});
    }
    // The near corner's boxes where they always stood, the far corner's on the row below them.
    lblCorner_ = label(this, QStringLiteral("lblCorner(0)"), "", {240, 1440, 1560, 270});
    farRow_.push_back(label(this, QStringLiteral("lblCorner(1)"), "右下の角（省略可）：", {240, 1800, 1680, 270}));
    // The far corner's boxes are as wide as a three-digit distance to a hundredth needs (the far
    // corner of an A4 page lies 280 mm down), and the second of them moves right as far as the
    // first one needs.
    const pomelda::ScreenScale scale = pomelda::scaleOf(*this);
    double farWidth = NearBoxWidth;
    for (int i = 0; i < pomelda::CalibrationBoxCount; ++i) {
        const bool near = i < 2;
        const double y = near ? 1440 : 1800;
        const double x = i % 2 == 0 ? 1920 : std::max(3600.0, 1920 + LabelWidth + farWidth + UnitRoom);
        const char* caption = i % 2 == 0 ? "上から" : "左から";
        QLabel* l = label(this, QStringLiteral("lblInput(%1)").arg(i), caption, {x, y, LabelWidth, 270});
        auto* box = new DistanceBox(this);
        txtInput_[i] = box;
        box->setObjectName(QStringLiteral("txtInput(%1)").arg(i));
        box->setAccessibleName(QString::fromUtf8(near ? "左上の角 " : "右下の角 ") + l->text());
        if (i == pomelda::NearLeft) {
            lblAcross_ = l;
        }
        if (!near) {
            farWidth = std::max(NearBoxWidth, scale.toTwipsX(box->widthFor(QStringLiteral("000.00"))));
        }
        const double width = near ? NearBoxWidth : farWidth;
        placeTwips(box, {x + LabelWidth, y, width, 270});
        box->installEventFilter(this);
        QLabel* unit =
            label(this, QStringLiteral("lblmm(%1)").arg(i), "mm", {x + LabelWidth + width - 15, y + 120, 360, 210});
        if (!near) {
            farRow_.insert(farRow_.end(), {l, box, unit});
        }
    }
    // Between 中 止 and 印 刷, where it is seen before either is clicked.
    chkBack_ = new QCheckBox(QStringLiteral("裏面の調整"), this);
    chkBack_->setObjectName(QStringLiteral("chkBack"));
    chkBack_->setAccessibleName(chkBack_->text());
    placeTwips(chkBack_, {1200, 2205, 2400, 285});
    // In the back mode: a printer that prints both sides itself gets both marks in one job, so
    // that the back's lands where its duplex unit puts the back page.
    chkTwoSided_ = new QCheckBox(QStringLiteral("両面印刷で表と裏に印刷する"), this);
    chkTwoSided_->setObjectName(QStringLiteral("chkTwoSided"));
    chkTwoSided_->setAccessibleName(chkTwoSided_->text());
    placeTwips(chkTwoSided_, {1200, 1830, 5400, 285});
    connect(chkTwoSided_, &QCheckBox::toggled, this, [this] { showMode(back_); });
    connect(chkBack_, &QCheckBox::toggled, this, [this](bool on) {
        showMode(on);
        pomelda::enterByKeyboard(*txtInput_[pomelda::NearTop]);
    });
    showMode(false);

    auto* quit = pomelda::dialogButton(this, "cmdQuit", "中 止", {120, 2160, 855, 375});
    cmdPrn_ = pomelda::dialogButton(this, "cmdPrn", "印 刷", {5280, 2160, 855, 375});
    auto* commit = pomelda::dialogButton(this, "cmdCommit", "設 定", {6240, 2160, 855, 375});
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdPrn_, &QPushButton::clicked, this, &frmChkPrn::printClicked);
    connect(commit, &QPushButton::clicked, this, &frmChkPrn::commitClicked);

    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    // The focus goes into the first box as the keyboard brings it there: typing overwrites.
    pomelda::enterByKeyboard(*txtInput_[pomelda::NearTop]);
}

void frmChkPrn::enterEvent(QEnterEvent* event)
{
    if (hooks_.onDefaultPointer) {
        hooks_.onDefaultPointer();
    }
    QWidget::enterEvent(event);
}

bool frmChkPrn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    int i = 0;
    while (i < pomelda::CalibrationBoxCount && txtInput_[i] != watched) {
        ++i;
    }
    if (i == pomelda::CalibrationBoxCount) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter goes to the other box of the same corner: 上から to 左から and back.
        pomelda::enterByKeyboard(*txtInput_[i ^ 1]);
        return true;
    }
    pomelda::overtype(*txtInput_[i], *key);
    return false;
}

void frmChkPrn::setPrinting(bool printing)
{
    cmdPrn_->setEnabled(!printing);
}

void frmChkPrn::showMode(bool back)
{
    back_ = back;
    const char* front[] = {
        "プリンタの印刷基準位置を検出します。",
        "1.用紙をセットして [ 印 刷 ] をクリックしてください.。",
        "2.左上に印刷されたカギ形の角の部分の位置を入力して [ 設 定 ] をクリックしてください。",
    };
    const bool twoSided = chkTwoSided_->isChecked();
    const char* backSide[] = {
        "プリンタの裏面の印刷基準位置を検出します。",
        twoSided ? "1.用紙をセットし、[ 印 刷 ] をクリックしてください。表と裏に両面印刷されます。"
                 : "1.用紙を長い辺で裏返してセットし、[ 印 刷 ] をクリックしてください。",
        "2.右上のカギ形の角の位置を裏面の上端と右端から測り、[ 設 定 ] をクリックしてください。",
    };
    for (int i = 0; i < 3; ++i) {
        lblMsg_[i]->setText(QString::fromUtf8(back ? backSide[i] : front[i]));
    }
    lblCorner_->setText(QString::fromUtf8(back ? "裏面の右上の角：" : "左上の角："));
    lblAcross_->setText(QString::fromUtf8(back ? "右から" : "左から"));
    const QString corner = QString::fromUtf8(back ? "裏面の右上の角 " : "左上の角 ");
    txtInput_[pomelda::NearTop]->setAccessibleName(corner + QString::fromUtf8("上から"));
    txtInput_[pomelda::NearLeft]->setAccessibleName(corner + lblAcross_->text());
    for (QWidget* w : farRow_) {
        w->setVisible(!back);
    }
    chkTwoSided_->setVisible(back);
    // The front's boxes show its offsets, which are the distances its corner lands at; the
    // back's show where its corner lands once the back page's offsets are right.
    float top = st_.AdjustY;
    float across = st_.AdjustX;
    if (back) {
        const pomelda::BackMarkPlace target = pomelda::backMarkTarget(st_);
        top = target.fromTop;
        across = target.fromRight;
    }
    txtInput_[pomelda::NearTop]->setText(QString::fromStdString(pomelda::fmtGeneral(top)));
    txtInput_[pomelda::NearLeft]->setText(QString::fromStdString(pomelda::fmtGeneral(across)));
    txtInput_[pomelda::FarTop]->clear();
    txtInput_[pomelda::FarLeft]->clear();
}

pomelda::PrintedBackMark frmChkPrn::backMark()
{
    if (printedBack_) {
        return *printedBack_;
    }
    const std::optional<pomelda::PrintedMark> page = hooks_.markNow ? hooks_.markNow() : std::nullopt;
    return pomelda::backMarkOnPage(st_, page ? page->paperWidth : 0, page ? page->paperHeight : 0);
}

void frmChkPrn::printClicked()
{
    if (back_) {
        if (hooks_.printBackMark) {
            if (std::optional<pomelda::PrintedBackMark> mark = hooks_.printBackMark(chkTwoSided_->isChecked())) {
                printedBack_ = mark;
            }
        }
        return;
    }
    if (!hooks_.printMark) {
        return;
    }
    if (std::optional<pomelda::PrintedMark> mark = hooks_.printMark()) {
        printed_ = mark;
    }
}

void frmChkPrn::commitClicked()
{
    if (back_) {
        const std::string boxes[2] = {txtInput_[pomelda::NearTop]->text().toStdString(),
                                      txtInput_[pomelda::NearLeft]->text().toStdString()};
        if (const auto fault = pomelda::storeBackCalibration(st_, boxes, backMark())) {
            txtInput_[*fault]->setFocus();
            return;
        }
        askToSaveAndClose();
        return;
    }
    std::string boxes[pomelda::CalibrationBoxCount];
    for (int i = 0; i < pomelda::CalibrationBoxCount; ++i) {
        boxes[i] = txtInput_[i]->text().toStdString();
    }
    // The mark printed from this dialog, else the one the printer would print now: its places
    // are known from the printer's page and the profile's scales.
    std::optional<pomelda::PrintedMark> mark = printed_;
    if (!mark && hooks_.markNow) {
        mark = hooks_.markNow();
    }
    if (const auto fault = pomelda::storeCalibration(st_, boxes, mark)) {
        txtInput_[*fault]->setFocus();
        return;
    }
    askToSaveAndClose();
}

void frmChkPrn::askToSaveAndClose()
{
    if (st_.ui->askYesNo("現在の設定を保存しますか？")) {
        st_.ModeInpStr = 2;
        if (hooks_.saveProfile) {
            hooks_.saveProfile();
        }
    }
    close();
}
