#pragma once
// The print preview frmPreview (印刷プレビュー): the sheets of a run as they will come out of the
// session's printer, before any card stock is spent. The paper at its real size, the cards where
// that printer puts them (moved by the profile's offsets and stretched as the printer stretches),
// the border it cannot print on shaded, and the outlines of the pre-cut slots over it all.
//
// The preview is of the document as it stands when it opens, with the sheet settings read from
// the panel as a print reads them, on a copy of its own: it changes nothing in the document, the
// slot, the change flag or the printer, and prints nothing. Every sheet of a run prints alike, so
// one picture of the sheet serves them all and a run of any length pages at once; the pictures
// drawn at each zoom are kept, so that going back to a zoom draws nothing. It fits the window
// until it is zoomed, and zooms with its buttons, Ctrl+wheel and Ctrl+plus/minus.
//
// A layout with a back offers 表面, 裏面 and 両面, starting from the session's last choice: the
// preview then pages through the pages of that print, a sheet's front page and then its back
// page for 両面, each back page as the printer gets it (the mirrored slots, the back offsets).

#include "core/layout/model.h"
#include "core/print/print_run.h"
#include "gui/print/sheet_preview.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace pomelda {
class PrintSession;
class PreviewCardView;
class SideChoice;
}  // namespace pomelda

class frmPreview : public QWidget {
    Q_OBJECT

public:
    // Opens the preview of `sheets` sheets for `owner` (the main window), in place of one that
    // is open already.
    // With `merge`, the preview is of that merged run: its sheets, each with the rows of its slots.
    static frmPreview* open(const pomelda::State& st, QWidget& owner, pomelda::PrintSession& session, int sheets,
                            const pomelda::MergePrint* merge = nullptr);

    frmPreview(const pomelda::State& st, QWidget& owner, pomelda::PrintSession& session, int sheets,
               const pomelda::MergePrint* merge = nullptr);
    ~frmPreview() override;

    // The sheet shown, from 1, and the sheets of the run.
    int sheet() const { return sheet_; }
    int sheets() const { return sheets_; }
    // Its first page of the faces chosen.
    void showSheet(int sheet);
    // The face of the page shown, and the faces the preview is of (the front alone for a layout
    // without a back).
    pomelda::Side face() const { return face_; }
    pomelda::PrintSides sides() const { return sides_; }
    void showSides(pomelda::PrintSides sides);
    // The next and the previous page: 次へ and 前へ.
    void nextPage();
    void previousPage();

    // 1 shows the paper at its real size on the screen.
    double zoom() const { return zoom_; }
    // Whether the paper follows the window's size (until it is zoomed).
    bool fitting() const { return fit_; }
    void zoomIn();
    void zoomOut();
    void fitToWindow();

    // Where things lie on the paper of the page shown.
    const pomelda::SheetLayout& sheetLayout() const { return face_ == pomelda::Side::Back ? backLayout_ : layout_; }
    // The sheet shown, drawn afresh at `dpi`, with or without the shading and the outlines.
    QImage sheetImage(double dpi, bool guides);
    // The pictures of the sheet drawn for the screen so far, and what draws them.
    int pagesDrawn() const { return pagesDrawn_; }
    const pomelda::SheetPainter& sheetPainter() const { return *painter_; }

    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setZoom(double zoom, bool fit);
    double fitZoom() const;
    double screenDpi() const;
    void redraw();
    void updateControls();

    std::unique_ptr<pomelda::State> st_;
    std::unique_ptr<pomelda::PreviewCardView> view_;
    pomelda::PreviewPrinter printer_;
    std::unique_ptr<pomelda::SheetPainter> painter_;
    pomelda::SheetLayout layout_;
    // The back page's own: its copy shows the back. None for a layout without a back.
    std::unique_ptr<pomelda::State> backSt_;
    std::unique_ptr<pomelda::PreviewCardView> backView_;
    std::unique_ptr<pomelda::SheetPainter> backPainter_;
    pomelda::SheetLayout backLayout_;
    std::unique_ptr<pomelda::SideChoice> sideChoice_;
    pomelda::PrintSides sides_ = pomelda::PrintSides::Front;
    pomelda::Side face_ = pomelda::Side::Front;
    // The sheet's pictures for the screen by their face and resolution, the newest last.
    // The sheet too for a merged run, whose sheets differ (0 for every sheet of another).
    std::vector<std::tuple<pomelda::Side, double, QImage, int>> pages_;
    std::optional<pomelda::MergePrint> merge_;
    int pagesDrawn_ = 0;
    int sheets_ = 1;
    int sheet_ = 1;
    double zoom_ = 1;
    bool fit_ = true;
    bool shown_ = false;
    bool refitQueued_ = false;

    QPushButton* cmdPrev_ = nullptr;
    QPushButton* cmdNext_ = nullptr;
    QLabel* lblSheet_ = nullptr;
    QPushButton* cmdZoomOut_ = nullptr;
    QPushButton* cmdZoomIn_ = nullptr;
    QPushButton* cmdFit_ = nullptr;
    QLabel* lblZoom_ = nullptr;
    QPushButton* cmdQuit_ = nullptr;
    QScrollArea* area_ = nullptr;
    QLabel* page_ = nullptr;
};
