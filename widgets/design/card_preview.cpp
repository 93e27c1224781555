// The card preview's full refresh, dspData: the sheet panel, the card rectangle, every string,
// picture and line item at its place, and the two choosers, all from the layout model.

#include "core/base/numbers.h"
#include "core/base/units.h"
#include "core/design/alignment.h"
#include "gui/pictures/picture_loader.h"
#include "widgets/shell/frmMain.h"
#include "core/shell/sheet_panel.h"

#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>

using pomelda::fmtGeneral;
using pomelda::PanelField;
using pomelda::putDbg;
using pomelda::TwipPerMm;

namespace {

// A string item with no font name is drawn in this face.
const char* const DefaultFace = "ＭＳ ゴシック";
const char* const Placeholder = "Msgbox02.ico";

std::string num(float v)
{
    return fmtGeneral(v);
}

}  // namespace

QFont frmMain::itemFont(const pomelda::StrItem& s)
{
    QFont f(QString::fromStdString(s.FontName.empty() ? std::string(DefaultFace) : s.FontName));
    // A size of 0 or below (an item whose file gave none) is drawn at the smallest size, 1 pt.
    f.setPointSizeF(std::max<int>(s.FontSize, 1));
    f.setBold(s.FontBold != 0);
    f.setItalic(s.FontItalic != 0);
    return f;
}

void frmMain::dspData()
{
    putDbg(st_, "Enter dspData");
    putDbg(st_, "NextX = " + num(st_.NextX) + ", NextY = " + num(st_.NextY));
    putDbg(st_, "yy0 = " + num(st_.yy0) + ", AdjustY = " + num(st_.AdjustY));

    // Each box is filled through its change handling, even when its text stays the same.
    for (int i = 0; i < pomelda::PanelFieldCount; ++i) {
        const auto f = static_cast<PanelField>(i);
        const std::string text = pomelda::panelFillText(st_, f);
        QLineEdit* box = panelBox(f);
        {
            QSignalBlocker block(box);
            box->setText(QString::fromStdString(text));
        }
        pomelda::panelChanged(st_, f, text);
    }

    // The card rectangle follows the boxes, without a limit.
    const auto number = [this](PanelField f) {
        return static_cast<float>(pomelda::leadingNumber(panelBox(f)->text().toStdString()));
    };
    setShp0Size(number(PanelField::Width) * TwipPerMm, number(PanelField::Height) * TwipPerMm);

    showStrings();
    showPictures();
    showLines();

    setChooserText(cboFName_, st_.XNameQrn);
    setChooserText(cboPrn_, st_.XNamePrn);
    prnListShown_ = false;

    client_->update();
    // The box fills above set flgChange; a refresh leaves the layout unchanged.
    st_.flgChange = 0;
}

void frmMain::showStrings()
{
    const double tpp = twipsPerPixelX();
    for (int i = 0; i < st_.NumStr; ++i) {
        pomelda::StrItem& s = st_.DataStr[static_cast<size_t>(i)];
        pomelda::PreviewLabel* label = label1(i);
        if (s.Deleted == 1) {
            label->setText(QString());
            label->setLeftTwips(0);
            label->setTopTwips(0);
            continue;
        }
        const QString caption = QString::fromStdString(s.Caption);
        measureFont_ = itemFont(s);
        label->setContent(caption, measureFont_, vbColor(s.Color));
        // Italic text leans out of its advance: the label gets 7 % more room.
        if (s.FontItalic != 0) {
            label->setWidthTwips(label->widthTwips() * 1.07f);
        }
        s.Width = label->widthTwips() / TwipPerMm;
        label->show();

        const float w = static_cast<float>(QFontMetricsF(measureFont_, client_).horizontalAdvance(caption) * tpp);
        const float left = pomelda::alignedLeft(s.AlignType, s.AlignDistance, static_cast<float>(shp0_.left()),
                                                static_cast<float>(shp0_.width()), w, 200 + TwipPerMm * s.Left);
        label->setLeftTwips(left);
        label->setTopTwips(100 + TwipPerMm * s.Top);
        if (st_.dbg.on()) {
            putDbg(st_, "Label1(" + std::to_string(i) + ").Left = " + num(left) + "(" + s.Caption + ")");
        }
    }
}

void frmMain::loadPicture1(int i, const std::string& name)
{
    pomelda::PreviewImage* box = pic1(i);
    const QString path = QDir(QString::fromStdString(st_.folder)).filePath(QString::fromStdString(name));
    pomelda::LoadedPicture pic = pomelda::loadPicture(path);
    if (pic.status == pomelda::PictureLoad::Ok) {
        box->setPicture(pic.image);
        return;
    }
    putDbg(st_, "Enter ERROR5 Err = " + std::to_string(pic.errorCode));
    if (pic.status == pomelda::PictureLoad::NotFound) {
        // The box keeps the picture it had and still stands at the item's place and size.
        st_.ui->msgBox("ファイルがみつかりません(" + name + ")");
        return;
    }
    // A file that is there but is no picture shows the placeholder instead; should the
    // placeholder itself be unreadable, the box shows its empty frame.
    pomelda::LoadedPicture placeholder = pomelda::loadPicture(QDir(QString::fromStdString(st_.folder)).filePath(Placeholder));
    box->setPicture(placeholder.image);
}

void frmMain::showPictures()
{
    putDbg(st_, "NumPic = " + std::to_string(st_.NumPic));
    if (st_.NumPic == 0) {
        loadPicture1(0, Placeholder);
        pic1(0)->hide();
        return;
    }
    for (int i = 0; i < st_.NumPic; ++i) {
        const pomelda::PicItem& p = st_.DataPic[static_cast<size_t>(i)];
        if (p.Deleted != 0) {
            continue;
        }
        putDbg(st_, "DataPic(" + std::to_string(i) + ").Name = " + p.Name);
        loadPicture1(i, p.Name.empty() ? std::string(Placeholder) : p.Name);
        pomelda::PreviewImage* box = pic1(i);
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

void frmMain::showLines()
{
    for (int i = 0; i < st_.NumLin; ++i) {
        const pomelda::LinItem& l = st_.DataLin[static_cast<size_t>(i)];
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
}
