#pragma once
// The main window frmMain: the card preview, the right-hand panel with the two choosers and
// the add buttons, the sheet settings panel and the command row. Start-up and leaving run here;
// what the controls do belongs to the core, which this window calls.
//
// Every place is given in twips of the client area (the central widget) and converted to
// pixels at the edge.

#include "widgets/design/preview_elements.h"
#include "core/layout/model.h"

#include <QColor>
#include <QComboBox>
#include <QMainWindow>
#include <QPointF>
#include <QRectF>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;

// A drop-down list that tells its owner when the list is about to open, before it is shown, so
// that the owner can refill it (the "DropDown" event of the choosers).
class DropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override;
};

class frmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit frmMain(pomelda::State& st, QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up, step by step, with `programFolder` as the program's folder.
    // Returns false when the program was ended on the way; the window then stays hidden.
    bool load(const QString& programFolder);

    // Full refresh of the preview and the panel from the model.
    void dspData();
    // Empties the items of the model and hides their elements.
    void clrData();
    // Leaving: F1, the 終 了 button and the menu's 終了(&X).
    void keyF1();

    // Twips and screen pixels (twips per pixel = 1440 / logical DPI, 15 at 96 DPI).
    double twipsPerPixelX() const;
    double twipsPerPixelY() const;
    int twipsToPixelsX(double twips) const;
    int twipsToPixelsY(double twips) const;
    QPoint twipsToPixels(QPointF twips) const;
    QRect twipsToPixels(const QRectF& twips) const;
    double pixelsToTwipsX(int px) const;
    double pixelsToTwipsY(int px) const;

    // The shapes the window paints itself, in twips of the client area.
    QRectF shp0Twips() const { return shp0_; }
    QRectF shape1Twips() const;
    QRectF shape2Twips() const;
    // Sizes the card rectangle (its corner stays at 120, 120).
    void setShp0Size(double widthTwips, double heightTwips);

    // A straight-line element Lin1(i), painted by the window; geometry in twips.
    struct LineElement {
        QPointF p1;
        QPointF p2;
        int width = 1;      // screen pixels
        int32_t color = 0;  // red + 256 x green + 65536 x blue
        bool visible = false;
    };
    // Element i of each preview array, created on first need and never destroyed.
    pomelda::PreviewLabel* label1(int i);
    pomelda::PreviewImage* pic1(int i);
    LineElement& lin1(int i);
    int label1Count() const { return static_cast<int>(label1_.size()); }
    int pic1Count() const { return static_cast<int>(pic1_.size()); }
    int lin1Count() const { return static_cast<int>(lin1_.size()); }

    QWidget* client() const { return client_; }
    // The hidden alignment menu "位置揃え", popped up by the property dialog.
    QMenu* mnuOrder() const { return mnuOrder_; }
    QLineEdit* panelBox(pomelda::PanelField f) const { return boxes_[static_cast<size_t>(f)]; }
    pomelda::State& state() { return st_; }

    // The font a string item is drawn and measured in.
    static QFont itemFont(const pomelda::StrItem& s);
    // The measuring font, as the last measured item left it.
    const QFont& measureFont() const { return measureFont_; }
    // Twips and pixels of the client area, as the preview elements convert them.
    pomelda::TwipsScale scale() const;

    // Converts a colour value of the model to a Qt colour.
    static QColor vbColor(int32_t c);
    static constexpr int32_t LightCyan = 0x00FFFFC0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class ClientArea;

    void buildClientArea();
    void buildRightPanel();
    void buildSheetPanel();
    void buildCommandRow();
    void buildHiddenElements();
    void buildMenus();

    QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, QRectF twips);
    QPushButton* addButton(const QString& name, const QString& text, QRectF twips);
    void place(QWidget* w, QRectF twips);
    void paintClient(QPainter& p);
    void centreOnScreen();
    void setChooserText(QComboBox* combo, const std::string& name);
    void cboPrnDropDown();
    // The refresh of each kind of item.
    void showStrings();
    void showPictures();
    void showLines();
    // Loads picture `name` (relative to the program's folder) into pic1(i), the way a refresh
    // handles a missing or unreadable file.
    void loadPicture1(int i, const std::string& name);
    // The sheet panel's keys and its two size checks.
    bool panelKeyPress(QLineEdit* box, QKeyEvent* key);
    void panelFocusOut(QLineEdit* box, Qt::FocusReason reason);
    void cboPrnActivated(int index);
    // Runs the exit flow; true when the program has been ended.
    bool runExit();
    bool programEnded() const;
    // The name dialog, opened when the user wants to save before leaving.
    void openNameDialog();

    pomelda::State& st_;
    QWidget* client_ = nullptr;
    QRectF shp0_{120, 120, 5175, 3150};
    std::array<QLineEdit*, pomelda::PanelFieldCount> boxes_{};
    std::vector<pomelda::PreviewLabel*> label1_;
    std::vector<pomelda::PreviewImage*> pic1_;
    QFont measureFont_;
    QLineEdit* focusReturn_ = nullptr;  // a size box that is taking the focus back
    std::vector<LineElement> lin1_;
    DropDownCombo* cboPrn_ = nullptr;
    DropDownCombo* cboFName_ = nullptr;
    QGroupBox* framPaper_ = nullptr;
    QMenu* mnuOrder_ = nullptr;
    bool keyPreview_ = false;
    bool prnListShown_ = false;  // cboPrn holds the list its drop-down built
    bool ended_ = false;
};
