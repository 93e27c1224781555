#pragma once
// What the printing tests share: a state with a sheet in its panel, the recording surface, the
// card as the model shows it, and a progress display that keeps what it was told.

#include "core/layout/sheet_panel.h"
#include "core/print/model_view.h"
#include "core/print/recording_surface.h"
#include "support/core_fixture.h"

#include <string>
#include <vector>

namespace pomelda::test {

class RecordingProgress : public PrintProgress {
public:
    std::vector<std::string> captions;
    std::vector<bool> busy;
    void setCaption(const std::string& text) override { captions.push_back(text); }
    void setBusy(bool b) override { busy.push_back(b); }

    // The clock moves on by `step` each time it is read: by default a caption is due every time.
    Clock::duration step = CaptionInterval;

protected:
    Clock::time_point now() const override { return clock_ += step; }

private:
    mutable Clock::time_point clock_{};
};

struct PrintFixture : CoreFixture {
    RecordingSurface printer;
    RecordingProgress progress;

    // A sheet as the panel shows it, stored in the model as the boxes' change handling does.
    void sheet(const std::string& top, const std::string& left, const std::string& width, const std::string& height,
               const std::string& cols, const std::string& rows, const std::string& gapX = "2",
               const std::string& gapY = "2")
    {
        const std::pair<PanelField, std::string> texts[] = {
            {PanelField::TopMargin, top}, {PanelField::LeftMargin, left}, {PanelField::Width, width},
            {PanelField::Height, height}, {PanelField::GapY, gapY},       {PanelField::GapX, gapX},
            {PanelField::Col, cols},      {PanelField::Row, rows},
        };
        for (const auto& [f, text] : texts) {
            panelChanged(st, f, text);
        }
        st.NextX = st.WidthLabel + st.GapX;
        st.NextY = st.HeightLabel + st.GapY;
    }
    // A sheet whose slot 0 has its origin at printer (0, 0): the margins cancel the fixed 1.5 mm
    // and 0.5 mm.
    void sheetAtOrigin() { sheet("-0.5", "-1.5", "91", "55", "2", "5"); }

    StrItem& addString(const std::string& caption)
    {
        ensureElement(st.DataStr, static_cast<size_t>(st.NumStr));
        StrItem& s = st.DataStr[static_cast<size_t>(st.NumStr++)];
        s.Caption = caption;
        s.FontName = "IPAGothic";
        s.FontSize = 10;
        return s;
    }
    LinItem& addLine(float x1, float y1, float x2, float y2, int16_t width = 1, int32_t color = 0)
    {
        ensureElement(st.DataLin, static_cast<size_t>(st.NumLin));
        LinItem& l = st.DataLin[static_cast<size_t>(st.NumLin++)];
        l = {x1, y1, x2, y2, width, color};
        return l;
    }
    PicItem& addPicture(float left, float top, float width, float height)
    {
        ensureElement(st.DataPic, static_cast<size_t>(st.NumPic));
        PicItem& p = st.DataPic[static_cast<size_t>(st.NumPic++)];
        p.Left = left;
        p.Top = top;
        p.Width = width;
        p.Height = height;
        p.Name = "logo.png";
        return p;
    }

    // Prints the card through the model's view; every picture pixel is `pixel`.
    void print(int32_t pixel = 0xFF)
    {
        ModelCardView view(st, ScreenScale{15, 15}, [pixel](const PicItem&, int32_t w, int32_t h) {
            return PixelGrid{w, h, std::vector<int32_t>(static_cast<size_t>(w) * static_cast<size_t>(h), pixel)};
        });
        PrnEach(st, printer, view, progress);
    }

    void traceOn() { st.dbg.start(dir.file("Debug.txt")); }
    // The trace without its first line and without the quotes.
    std::vector<std::string> trace() const
    {
        std::vector<std::string> out;
        auto lines = dir.readSjis("Debug.txt");
        for (size_t i = 1; i < lines.size(); ++i) {
            out.push_back(lines[i].substr(1, lines[i].size() - 2));
        }
        return out;
    }
};

}  // namespace pomelda::test
