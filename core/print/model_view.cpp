/*
 * Answers the composer's questions about one face directly from the State it refers to, which must
 * outlive the view; model edits show at the next call, but pixels already sampled stay as they
 * were.
 */
#include "core/print/model_view.h"

#include "core/design/card.h"

namespace pomelda {

ModelCardView::ModelCardView(const State& st, ScreenScale screen, PixelSource pixels, Side side)
    : st_(st), side_(side), screen_(screen), pixels_(std::move(pixels))
{
}

TwipsRect ModelCardView::card() const
{
    return cardRect(Mm{st_.WidthLabel}, Mm{st_.HeightLabel});
}

std::string ModelCardView::shownText(int i) const
{
    // NumStr is the bound, so DataStr must hold at least that many entries.
    if (i < 0 || i >= face().NumStr) {
        return {};
    }
    const StrItem& s = face().DataStr[static_cast<size_t>(i)];
    return s.Deleted != 0 ? std::string() : s.Caption;
}

bool ModelCardView::pictureShown(int i) const
{
    return i >= 0 && i < face().NumPic && face().DataPic[static_cast<size_t>(i)].Deleted == 0;
}

TwipsRect ModelCardView::pictureBox(int i) const
{
    // Deleted is not checked here: a deleted picture still gives its box.
    if (i < 0 || i >= face().NumPic) {
        return {};
    }
    const PicItem& p = face().DataPic[static_cast<size_t>(i)];
    return {p.Left, p.Top, p.Width, p.Height};
}

std::shared_ptr<const PixelGrid> ModelCardView::picturePixels(int i, int32_t width, int32_t height)
{
    if (!pixels_ || i < 0 || i >= face().NumPic) {
        // An empty grid, not a null pointer, so callers can dereference the result.
        static const auto none = std::make_shared<const PixelGrid>();
        return none;
    }
    const PicItem& item = face().DataPic[static_cast<size_t>(i)];
    // The index is not in the key: items 0 and 3 naming one file at 200 x 100 share a grid.
    return sampled_.get({item.Name, width, height}, [&] { return pixels_(item, width, height); });
}

}  // namespace pomelda
