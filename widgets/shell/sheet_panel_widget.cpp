#include "widgets/shell/sheet_panel_widget.h"

#include "core/base/numbers.h"
#include "core/base/text.h"
#include "core/design/editor.h"
#include "core/layout/sheet_panel.h"
#include "gui/fonts/item_style.h"
#include "widgets/design/preview_elements.h"
#include "widgets/print/dialog_twips.h"
#include "widgets/shell/drop_down_combo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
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

QString q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The chooser and its button stand right of the first note, above the second, in the room the
// notes leave (twips from the frame's corner). The button keeps the right-hand end; the chooser
// takes what the first note leaves.
constexpr double StockTop = 990;
constexpr double StockHeight = 330;
constexpr QRectF AddStockPlace{8175, StockTop, 990, StockHeight};
constexpr double StockGap = 60;
const char* const StockPrompt = "市販の台紙から選ぶ";

// 台紙登録's dialog: the name of the new preset and the paper its sheet is on. It stays open
// until a name and a paper that will do are given, or 中 止.
class frmAddStock : public QDialog {
public:
    frmAddStock(State& st, const CardStockList& list, const CardStock& shown, int paper, QWidget* parent)
        : QDialog(parent), st_(st), list_(list), sheet_(shown)
    {
        setObjectName(QStringLiteral("frmAddStock"));
        setWindowTitle(QStringLiteral("台紙の登録"));
        sizeTwips(this, 4620, 1680);
        const auto label = [this](const char* name, const char* text, QRectF twips) {
            auto* l = new QLabel(q(text), this);
            l->setObjectName(q(name));
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            placeTwips(l, twips);
            return l;
        };
        label("lblStockName", "台紙の名前：", {120, 180, 1200, 315});
        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("txtStockName"));
        name_->setAccessibleName(QStringLiteral("台紙の名前"));
        placeTwips(name_, {1380, 180, 3120, 315});
        label("lblStockPaper", "用紙：", {120, 600, 1200, 315});
        paper_ = new QComboBox(this);
        paper_->setObjectName(QStringLiteral("cboStockPaper"));
        paper_->setAccessibleName(QStringLiteral("用紙"));
        placeTwips(paper_, {1380, 600, 3120, 330});
        for (const Paper& p : knownPapers()) {
            paper_->addItem(q(p.name) + QStringLiteral("（") + q(fmtGeneral(p.width)) + QStringLiteral("×") +
                            q(fmtGeneral(p.height)) + QStringLiteral("mm）"));
        }
        paper_->setCurrentIndex(paper);
        // Enter in the name box registers; the buttons never take Enter for themselves.
        auto* add = dialogButton(this, "cmdStockAdd", "登 録", {2205, 1140, 1095, 375});
        auto* cancel = dialogButton(this, "cmdStockCancel", "中 止", {3405, 1140, 1095, 375});
        connect(name_, &QLineEdit::returnPressed, this, &frmAddStock::commit);
        connect(add, &QPushButton::clicked, this, &frmAddStock::commit);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    const std::string& added() const { return added_; }

private:
    void commit()
    {
        const std::string name(trimSpaces(name_->text().toStdString()));
        std::string problem = stockNameProblem(name, list_.stocks);
        CardStock s = sheet_;
        s.name = name;
        s.paper = knownPapers()[static_cast<size_t>(std::max(0, paper_->currentIndex()))];
        if (problem.empty()) {
            problem = stockProblem(s);
        }
        if (!problem.empty()) {
            st_.ui->msgBox(problem);
            name_->setFocus();
            return;
        }
        if (!addOwnCardStock(st_.ui, st_.folder, s, st_.writeFaults)) {
            name_->setFocus();
            return;
        }
        added_ = name;
        accept();
    }

    State& st_;
    const CardStockList& list_;
    CardStock sheet_;
    QLineEdit* name_ = nullptr;
    QComboBox* paper_ = nullptr;
    std::string added_;
};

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
        // A screen reader names the box after its caption, without the colon; left to itself it
        // would give every box the frame's title.
        QString caption = q(s.caption);
        if (caption.endsWith(u'：')) {
            caption.chop(1);
        }
        b->setAccessibleName(caption);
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
    // The notes are as wide as their texts, so that the card-stock chooser beside the first one
    // lies on nothing.
    QLabel* note0 =
        addLabel(QStringLiteral("lblNote(0)"), QStringLiteral("※プリンタの機種によっては位置がずれる場合があります。"),
                 {1560, 1080, 7600, 240});
    QLabel* note1 =
        addLabel(QStringLiteral("lblNote(1)"),
                 QStringLiteral("   その場合はメニューの[ﾌﾟﾘﾝﾀ設定]－[基準位置の検出・設定]で調節してください。"),
                 {1560, 1320, 7600, 240});
    for (QLabel* note : {note0, note1}) {
        note->resize(note->sizeHint().width(), note->height());
    }

    // The chooser fits its list to the names just before the list opens.
    auto* chooser = new DropDownCombo(this);
    chooser->onDropDown = [this] {
        fitStockPopup();
        return true;
    };
    cboStock_ = chooser;
    cboStock_->setObjectName(QStringLiteral("cboStock"));
    cboStock_->setAccessibleName(QStringLiteral("台紙の種類"));
    cboStock_->setToolTip(QStringLiteral("市販の台紙を選ぶと、台紙設定の8つの欄にその寸法が入ります。"));
    cboStock_->setPlaceholderText(q(StockPrompt));
    const double stockLeft = scale_.toTwipsX(note0->geometry().right() + 1) + StockGap;
    cboStock_->setGeometry(
        toPixels(scale_, {stockLeft, StockTop, AddStockPlace.left() - StockGap - stockLeft, StockHeight}));
    connect(cboStock_, &QComboBox::activated, this, [this](int i) { chooseStock(i); });
    cmdAddStock_ = new QPushButton(QStringLiteral("台紙登録"), this);
    cmdAddStock_->setObjectName(QStringLiteral("cmdAddStock"));
    cmdAddStock_->setToolTip(QStringLiteral("いまの台紙設定を、自分の台紙として名前をつけて登録します。"));
    cmdAddStock_->setGeometry(toPixels(scale_, AddStockPlace));
    cmdAddStock_->setAutoDefault(false);
    connect(cmdAddStock_, &QPushButton::clicked, this, [this] { addStock(); });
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
    showMatchingStock();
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
    showMatchingStock();
}

void SheetPanel::loadStocks(const std::string& shippedFolder)
{
    shippedFolder_ = shippedFolder;
    stocks_ = readCardStocks(shippedFolder, st_.folder);
    if (const std::string left = leftOutMessage(stocks_); !left.empty() && !leftOutTold_) {
        leftOutTold_ = true;
        st_.ui->msgBox(left);
    }
    QSignalBlocker block(cboStock_);
    cboStock_->clear();
    for (const CardStock& s : stocks_.stocks) {
        cboStock_->addItem(q(s.name));
    }
    popupFitted_ = false;
    showMatchingStock();
}

void SheetPanel::fitStockPopup()
{
    // The list opens as wide as its longest name, though the chooser is narrower. Measured as it
    // opens, not at start-up: the list and every name in it are needed only then.
    if (popupFitted_) {
        return;
    }
    popupFitted_ = true;
    cboStock_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboStock_->view()->setMinimumWidth(cboStock_->view()->sizeHintForColumn(0) + 24);
}

void SheetPanel::showMatchingStock()
{
    const auto& list = stocks_.stocks;
    int shown = cboStock_->currentIndex();
    if (shown < 0 || static_cast<size_t>(shown) >= list.size() || !panelShows(st_.panel, list[shown])) {
        shown = -1;
        for (size_t i = 0; i < list.size() && shown < 0; ++i) {
            if (panelShows(st_.panel, list[i])) {
                shown = static_cast<int>(i);
            }
        }
    }
    QSignalBlocker block(cboStock_);
    cboStock_->setCurrentIndex(shown);
}

void SheetPanel::chooseStock(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= stocks_.stocks.size()) {
        return;
    }
    const CardStock s = stocks_.stocks[static_cast<size_t>(index)];
    std::string refused = fitMessage(s);
    if (refused.empty()) {
        refused = cardSizeMessage(s);
    }
    if (!refused.empty()) {
        st_.ui->msgBox(refused);
        showMatchingStock();
        return;
    }
    {
        EditStep step(editor_);
        for (int i = 0; i < PanelFieldCount; ++i) {
            const auto f = static_cast<PanelField>(i);
            editor_.changePanel(f, stockBoxText(s, f));
        }
        // The layout remembers the preset's paper, and whether its sheet is held turned on it,
        // which every print and preview then uses.
        editor_.changePaper(s.paper, heldTurned(s));
    }
    showTexts();
    {
        QSignalBlocker block(cboStock_);
        cboStock_->setCurrentIndex(index);
    }
    // The card takes the preset's size at once, as a refresh would give it.
    if (onCardSizeChanged) {
        onCardSizeChanged(PanelField::Width);
        onCardSizeChanged(PanelField::Height);
    }
}

void SheetPanel::addStock()
{
    if (stocks_.ownFull()) {
        st_.ui->msgBox(ownListFullMessage());
        return;
    }
    const Paper a4 = knownPapers()[0];
    const std::optional<CardStock> sheet = stockFromPanel(st_.panel, "", a4);
    if (!sheet) {
        st_.ui->msgBox(stockProblem(CardStock{}));
        return;
    }
    // The paper offered first: the shown preset's, else the first the sheet fits on.
    int paper = -1;
    const int shown = cboStock_->currentIndex();
    const auto& papers = knownPapers();
    for (size_t i = 0; i < papers.size() && paper < 0; ++i) {
        if (shown >= 0 && papers[i] == stocks_.stocks[static_cast<size_t>(shown)].paper) {
            paper = static_cast<int>(i);
        }
    }
    for (size_t i = 0; i < papers.size() && paper < 0; ++i) {
        CardStock on = *sheet;
        on.paper = papers[i];
        if (overhang(on).fits()) {
            paper = static_cast<int>(i);
        }
    }
    frmAddStock dialog(st_, stocks_, *sheet, std::max(paper, 0), window());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    loadStocks(shippedFolder_);
    const QString added = q(dialog.added());
    for (int i = static_cast<int>(stocks_.shipped); i < cboStock_->count(); ++i) {
        if (cboStock_->itemText(i) == added) {
            QSignalBlocker block(cboStock_);
            cboStock_->setCurrentIndex(i);
        }
    }
}

bool SheetPanel::keyPress(QLineEdit* b, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Down the first column of boxes, then the next, and back to the first.
        const auto it = std::find(boxes_.begin(), boxes_.end(), b);
        const size_t next = (static_cast<size_t>(it - boxes_.begin()) + 1) % boxes_.size();
        enterByKeyboard(*boxes_[next]);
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
