#pragma once
// The printer surface on a paged paint device: a QPrinter (the system's printer through its print
// service, or a PDF file; made by the widgets layer, which owns Qt's print support) or a
// QPdfWriter (the batch output). Twips are converted to device units here (x × resolution /
// 1440), text is measured on the device, and a picture's squares go out as one lossless image.

#include "core/print/printer_surface.h"

#include <QFont>
#include <QPainter>

#include <functional>
#include <memory>
#include <string>

class QPagedPaintDevice;

namespace pomelda {

class QtPrinterSurface : public PrinterSurface {
public:
    struct Target {
        QPagedPaintDevice* device = nullptr;  // stays the caller's
        // A PDF file keeps every document of the run as a page of that one file, so that no
        // sheet overwrites the one before; for the system printer every document is a job.
        bool oneFile = false;
        bool monochrome = false;            // the printer prints in grey scale
        std::function<void()> highQuality;  // the device's own high print quality, if any
    };
    explicit QtPrinterSurface(Target target);
    ~QtPrinterSurface() override;

    void setPortrait() override;
    void setHighQuality() override;
    void setScaleTwips() override;
    void setFont(const std::string& name, float size, bool bold, bool italic) override;
    void setTextColor(int32_t color) override;
    bool isMonochrome() const override;
    void setCurrentX(float x) override;
    void setCurrentY(float y) override;
    float currentX() const override;
    float currentY() const override;
    void print(const std::string& text) override;
    float textWidth(const std::string& text) override;
    void setPenWidth(int pixels) override;
    void line(TwipsPoint from, TwipsPoint to, int32_t color) override;
    void fillRect(const TwipsRect& r, int32_t color) override;
    void squares(const SquarePicture& picture) override;
    void endDoc() override;

    // Ends what is still open (the PDF file of a run). Returns false when nothing could be
    // printed: no printer, a print service that refused the job, a file that could not be
    // written; error() then says why, in Japanese, for the user.
    bool finish();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    Target target_;
    std::string error_;
};

}  // namespace pomelda
