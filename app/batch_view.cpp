#include "app/batch_view.h"

#include "core/design/card.h"

namespace pomelda {

namespace {

// TODO(connect): the model's own card view (ModelCardView, core/print/model_view.h) with the
// picture pixels of the Gui layer (gui/print/picture_pixels.h, whose loader prints the card's
// placeholder for a picture that cannot be read) replaces this class. Until then strings and
// lines print as a refresh of the model shows them, and pictures are left out.
class RefreshedCardView : public CardView {
public:
    RefreshedCardView(const State& st, ScreenScale screen) : st_(st), screen_(screen) {}

    TwipsRect card() const override { return cardRectFromPanel(st_); }
    ScreenScale screen() const override { return screen_; }
    // A full refresh shows every string's own caption.
    std::string shownText(int i) const override { return st_.DataStr[static_cast<size_t>(i)].Caption; }
    bool pictureShown(int) const override { return false; }
    TwipsRect pictureBox(int i) const override
    {
        const PicItem& p = st_.DataPic[static_cast<size_t>(i)];
        return {p.Left, p.Top, p.Width, p.Height};
    }
    PixelGrid picturePixels(int, int32_t width, int32_t height) override
    {
        PixelGrid g;
        g.width = width;
        g.height = height;
        g.colors.assign(width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0,
                        LightGrey);
        return g;
    }

private:
    const State& st_;
    ScreenScale screen_;
};

}  // namespace

std::unique_ptr<CardView> makeBatchCardView(const State& st, ScreenScale screen)
{
    return std::make_unique<RefreshedCardView>(st, screen);
}

}  // namespace pomelda
