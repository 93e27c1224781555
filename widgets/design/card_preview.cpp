#include "widgets/design/card_preview.h"

#include "core/base/numbers.h"
#include "core/design/card.h"
#include "gui/fonts/item_style.h"
#include "gui/pictures/picture_loader.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace pomelda {
namespace {

const char* const Placeholder = "Msgbox02.ico";

std::string num(float v)
{
    return fmtGeneral(v);
}

QString indexed(const char* name, int i)
{
    return QString::fromUtf8(name) + u'(' + QString::number(i) + u')';
}

QPoint toPixels(const ScreenScale& s, QPointF p)
{
    return {s.toPixelsX(p.x()), s.toPixelsY(p.y())};
}

}  // namespace

CardPreview::CardPreview(State& st, ScreenScale scale, QWidget* parent) : QWidget(parent), st_(st), scale_(scale)
{
    setObjectName(QStringLiteral("preview"));
    // The first element of each array exists from the start, hidden until used.
    label1(0);
    pic1(0);
    lin1(0);
}

TwipsRect CardPreview::cardRect() const
{
    return {static_cast<float>(shp0_.left()), static_cast<float>(shp0_.top()), static_cast<float>(shp0_.width()),
            static_cast<float>(shp0_.height())};
}

void CardPreview::setCardRect(const TwipsRect& card)
{
    shp0_ = QRectF(card.left, card.top, card.width, card.height);
    update();
}

PreviewLabel* CardPreview::label1(int i)
{
    while (static_cast<int>(label1_.size()) <= i) {
        const int n = static_cast<int>(label1_.size());
        auto* l = new PreviewLabel(n, scale_, this);
        l->setObjectName(indexed("Label1", n));
        label1_.push_back(l);
    }
    return label1_[static_cast<size_t>(i)];
}

PreviewImage* CardPreview::pic1(int i)
{
    while (static_cast<int>(pic1_.size()) <= i) {
        const int n = static_cast<int>(pic1_.size());
        auto* p = new PreviewImage(n, scale_, this);
        p->setObjectName(indexed("pic1", n));
        pic1_.push_back(p);
    }
    return pic1_[static_cast<size_t>(i)];
}

CardPreview::LineElement& CardPreview::lin1(int i)
{
    if (static_cast<int>(lin1_.size()) <= i) {
        lin1_.resize(static_cast<size_t>(i) + 1);
    }
    return lin1_[static_cast<size_t>(i)];
}

void CardPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QColor cyan = colorOf(LightCyan);
    p.fillRect(pomelda::toPixels(scale_, shape1Twips()), cyan);
    p.fillRect(pomelda::toPixels(scale_, shape2Twips()), cyan);

    // The card: a black outline inside its rectangle.
    const QRect card = pomelda::toPixels(scale_, shp0_);
    if (card.width() > 0 && card.height() > 0) {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(card.adjusted(0, 0, -1, -1));
    }

    for (const LineElement& l : lin1_) {
        if (!l.visible) {
            continue;
        }
        p.setPen(QPen(colorOf(l.color), std::max(1, l.width), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(toPixels(scale_, l.p1), toPixels(scale_, l.p2));
    }
}

void CardPreview::hideItems(int numStr, int numPic, int numLin)
{
    for (int i = 0; i < numStr && i < label1Count(); ++i) {
        label1_[static_cast<size_t>(i)]->hide();
    }
    for (int i = 0; i < numPic && i < pic1Count(); ++i) {
        pic1_[static_cast<size_t>(i)]->hide();
    }
    for (int i = 0; i < numLin && i < lin1Count(); ++i) {
        lin1_[static_cast<size_t>(i)].visible = false;
    }
    update();
}

void CardPreview::showStrings()
{
    const TwipsRect card = cardRect();
    for (int i = 0; i < st_.NumStr; ++i) {
        StrItem& s = st_.DataStr[static_cast<size_t>(i)];
        PreviewLabel* label = label1(i);
        if (s.Deleted == 1) {
            label->setText(QString());
            label->setLeftTwips(0);
            label->setTopTwips(0);
            continue;
        }
        const QString caption = QString::fromStdString(s.Caption);
        measureFont_ = itemFont(s);
        label->setContent(caption, measureFont_, colorOf(s.Color));
        label->setWidthTwips(labelWidth(Twips{label->widthTwips()}, s.FontItalic != 0).value);
        s.Width = toMm(Twips{label->widthTwips()}).value;
        label->show();

        const Twips w{static_cast<float>(QFontMetricsF(measureFont_, this).horizontalAdvance(caption) *
                                         scale_.perPixelX)};
        const float left = stringLeft(s, card, w).value;
        label->setLeftTwips(left);
        label->setTopTwips(stringTop(s).value);
        if (st_.dbg.on()) {
            putDbg(st_, "Label1(" + std::to_string(i) + ").Left = " + num(left) + "(" + s.Caption + ")");
        }
    }
}

void CardPreview::loadPicture1(int i, const std::string& name)
{
    PreviewImage* box = pic1(i);
    const QString path = QDir(QString::fromStdString(st_.folder)).filePath(QString::fromStdString(name));
    LoadedPicture pic = loadPicture(path);
    if (pic.status == PictureLoad::Ok) {
        box->setPicture(pic.image);
        return;
    }
    putDbg(st_, "Enter ERROR5 Err = " + std::to_string(pic.errorCode));
    if (pic.status == PictureLoad::NotFound) {
        // The box keeps the picture it had and still stands at the item's place and size.
        st_.ui->msgBox("ファイルがみつかりません(" + name + ")");
        return;
    }
    // A file that is there but is no picture shows the placeholder instead; should the
    // placeholder itself be unreadable, the box shows its empty frame.
    LoadedPicture placeholder = loadPicture(QDir(QString::fromStdString(st_.folder)).filePath(Placeholder));
    box->setPicture(placeholder.image);
}

void CardPreview::showPictures()
{
    putDbg(st_, "NumPic = " + std::to_string(st_.NumPic));
    if (st_.NumPic == 0) {
        loadPicture1(0, Placeholder);
        pic1(0)->hide();
        return;
    }
    for (int i = 0; i < st_.NumPic; ++i) {
        const PicItem& p = st_.DataPic[static_cast<size_t>(i)];
        if (p.Deleted != 0) {
            continue;
        }
        putDbg(st_, "DataPic(" + std::to_string(i) + ").Name = " + p.Name);
        loadPicture1(i, p.Name.empty() ? std::string(Placeholder) : p.Name);
        PreviewImage* box = pic1(i);
        box->show();
        box->setTwips(QRectF(p.Left, p.Top, p.Width, p.Height));
        if (st_.dbg.on()) {
            const std::string at = "pic1(" + std::to_string(i) + ").";
            putDbg(st_, at + "Top = " + num(box->topTwips()));
            putDbg(st_, at + "Left = " + num(box->leftTwips()));
            putDbg(st_, at + "Height = " + num(box->heightTwips()));
            putDbg(st_, at + "Width = " + num(box->widthTwips()));
        }
    }
}

void CardPreview::showLines()
{
    for (int i = 0; i < st_.NumLin; ++i) {
        const LinItem& l = st_.DataLin[static_cast<size_t>(i)];
        if (l.Deleted != 0) {
            continue;
        }
        LineElement& e = lin1(i);
        e.p1 = QPointF(l.x1, l.y1);
        e.p2 = QPointF(l.x2, l.y2);
        e.width = l.Width;
        e.color = l.Color;
        e.visible = true;
    }
    update();
}

}  // namespace pomelda
