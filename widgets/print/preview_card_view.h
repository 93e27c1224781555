#pragma once
// What the card preview shows, as the composer reads it, and the progress of a print shown on
// the main window. A print runs on a thread of its own, so the view is a picture of the card
// taken when it is made: the print prints the card as it stood when it started, whatever the
// user does with the window meanwhile. Taking it never creates or moves an element.

#include "core/print/composer.h"
#include "core/print/pixel_grid.h"
#include "gui/print/file_picture.h"
#include "gui/print/print_thread.h"

#include <QImage>
#include <QLabel>
#include <QPointer>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace pomelda {

class CardPreview;

class PreviewCardView : public CardView {
public:
    // Reads the card, its scale, every string's text and every picture now, on the window's
    // thread; the view may then be read on any one thread. Given the state, it also notes the
    // file each picture item names (in the program's folder), for a print of sharp pictures.
    explicit PreviewCardView(CardPreview& preview, const State* st = nullptr);
    // The face `side` of the card: the card as it shows when that face is shown; the other face
    // as a full refresh would show it from the document (each string by its caption, each
    // picture not deleted in its own box, its file read now), at the card's size and scale.
    PreviewCardView(CardPreview& preview, const State& st, Side side);

    TwipsRect card() const override { return card_; }
    ScreenScale screen() const override { return screen_; }
    std::string shownText(int i) const override;
    bool pictureShown(int i) const override;
    TwipsRect pictureBox(int i) const override;
    // Each picture the card shows is sampled once a size for the life of the view (one run).
    std::shared_ptr<const PixelGrid> picturePixels(int i, int32_t width, int32_t height) override;
    // The file item i names, read once a view for all its cards (on the print's thread); null
    // for an item that names none (its card shows the placeholder) or whose file cannot be read.
    std::shared_ptr<const FilePicture> pictureFile(int i) override;

private:
    // The face of the document that the card does not show.
    void takeFromDocument(const State& st, const Face& face);

    struct Picture {
        bool shown = false;
        TwipsRect box;
        QImage image;
        QString file;  // empty when the item names none
    };
    const Picture* picture(int i) const;

    TwipsRect card_;
    ScreenScale screen_;
    std::vector<std::string> texts_;
    std::vector<Picture> pictures_;
    SampledGrids<std::tuple<qint64, int32_t, int32_t>> sampled_;
    FilePictures files_;
};

// The progress of a print on its own thread as the main window shows it: the caption in its
// lblCount, and the busy pointer as an application-wide override cursor. Both are handed to the
// window's thread, which shows the newest at its next turn. Made and ended on the window's
// thread: the end shows
// the last caption and gives the pointer back, however the print ended.
class WindowProgress : public PrintProgress {
public:
    explicit WindowProgress(QLabel* caption);
    ~WindowProgress() override;

    void setCaption(const std::string& text) override { caption_.set(text); }
    void setBusy(bool busy) override { busy_.set(busy); }

private:
    void showBusy(bool busy);

    QPointer<QLabel> label_;
    bool shownBusy_ = false;
    Relay<std::string> caption_;
    Relay<bool> busy_;
};

}  // namespace pomelda
