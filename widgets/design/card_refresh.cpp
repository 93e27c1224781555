#include "widgets/design/card_refresh.h"

#include "core/base/numbers.h"
#include "core/design/card.h"
#include "core/design/properties.h"
#include "core/layout/picture_file.h"
#include "gui/fonts/fonts.h"
#include "gui/fonts/item_style.h"
#include "gui/pictures/picture_loader.h"
#include "gui/pictures/picture_set.h"
#include "gui/pictures/shown_picture.h"

#include <QFontMetricsF>

#include <set>

namespace pomelda {
namespace {

std::string num(float v)
{
    return fmtGeneral(v);
}

TwipsRect recordBox(const PicItem& p)
{
    return {p.Left, p.Top, p.Width, p.Height};
}

// The picture item `name` shows, loaded into pic1(i) through `pictures`; `missing` holds the
// files already named in a message, so that a file named by many items is named once a refresh:
// a layout of thousands of such items must not hold the user in as many message boxes.
void loadInto(const Environment& env, CardPreview& preview, int i, const std::string& name, PictureSet& pictures,
              std::set<std::string>& missing)
{
    PictureRef box = preview.pic1(i);
    const std::string file = pictureFileOf(name);
    const LoadedPicture pic = shownPicture(pictures, QString::fromStdString(env.folder), name, box.picture());
    if (pic.status != PictureLoad::Ok) {
        putDbg(env, "Enter ERROR5 Err = " + std::to_string(pic.errorCode));
        // A missing file leaves the box as it was, still standing at the item's place and size;
        // a picture that memory could not hold is named as a missing one is.
        if (pic.status == PictureLoad::NotFound && missing.insert(file).second) {
            env.ui->msgBox("ファイルがみつかりません(" + file + ")");
        } else if (pic.status == PictureLoad::OutOfMemory && missing.insert(file).second) {
            env.ui->msgBox(pictureOutOfMemoryMessage(file));
        }
    }
    box.setPicture(pic.image);
}

}  // namespace

CardRefresh::CardRefresh(State& st, CardPreview& preview) : st_(st), preview_(preview) {}

void CardRefresh::hideItems(int numStr, int numPic, int numLin)
{
    CardPreview::Bulk bulk(preview_);
    for (int i = 0; i < numStr && i < preview_.label1Count(); ++i) {
        preview_.label1(i).hide();
    }
    for (int i = 0; i < numPic && i < preview_.pic1Count(); ++i) {
        preview_.pic1(i).hide();
    }
    for (int i = 0; i < numLin && i < preview_.lin1Count(); ++i) {
        preview_.lin1(i).hide();
    }
}

void CardRefresh::showFace()
{
    CardPreview::Bulk bulk(preview_);
    // The elements of the face that was shown may reach past the counts of this one.
    hideItems(preview_.label1Count(), preview_.pic1Count(), preview_.lin1Count());
    showStrings();
    showPictures();
    showLines();
}

// ---- Strings ------------------------------------------------------------------------------

void CardRefresh::clearString(int i)
{
    // A deleted string shows no text and takes no press.
    LabelRef label = preview_.label1(i);
    label.setText(QString());
    label.moveToTwips({0, 0});
    label.hide();
}

void CardRefresh::placeString(int i, float advance, bool trace)
{
    StrItem& s = st_.DataStr[static_cast<size_t>(i)];
    LabelRef label = preview_.label1(i);
    label.setWidthTwips(labelWidth(Twips{advance}, s.FontItalic != 0).value);
    s.Width = toMm(Twips{label.widthTwips()}).value;
    label.show();
    const float left = stringLeft(s, preview_.cardRect(), Twips{advance}).value;
    label.moveToTwips({left, stringTop(s).value});
    if (trace && st_.dbg.on()) {
        putDbg(st_, "Label1(" + std::to_string(i) + ").Left = " + num(left) + "(" + s.Caption + ")");
    }
}

void CardRefresh::showStrings()
{
    CardPreview::Bulk bulk(preview_);
    // Every label is made first and every caption given at once, so that a crowded card is known
    // as one and its captions are measured together.
    if (st_.NumStr > 0) {
        preview_.label1(st_.NumStr - 1);
    }
    std::vector<CardPreview::LabelContent> contents;
    contents.reserve(static_cast<size_t>(std::max<int>(st_.NumStr, 0)));
    for (int i = 0; i < st_.NumStr; ++i) {
        const StrItem& s = st_.DataStr[static_cast<size_t>(i)];
        if (s.Deleted != 1) {
            contents.push_back({i, QString::fromStdString(s.Caption), itemFont(s), colorOf(s.Color), flowOf(s)});
        }
    }
    const std::vector<float> advances = preview_.setLabelContents(contents);
    size_t k = 0;
    for (int i = 0; i < st_.NumStr; ++i) {
        if (k < contents.size() && contents[k].index == i) {
            placeString(i, advances[k], true);
            ++k;
        } else {
            clearString(i);
        }
    }
    if (!contents.empty()) {
        measureFont_ = contents.back().font;
    }
}

void CardRefresh::showString(int i)
{
    if (i < 0) {
        return;
    }
    if (i >= st_.NumStr || static_cast<size_t>(i) >= st_.DataStr.size()) {
        if (i < preview_.label1Count()) {
            preview_.label1(i).hide();
        }
        return;
    }
    const StrItem& s = st_.DataStr[static_cast<size_t>(i)];
    if (s.Deleted == 1) {
        clearString(i);
        return;
    }
    CardPreview::Bulk bulk(preview_);
    measureFont_ = itemFont(s);
    // A live string whose text was emptied shows a placeholder until the next full refresh, so
    // that it can still be found and right-clicked.
    const QString caption =
        showsPlaceholder(s) ? QString::fromUtf8(EmptyCaptionPlaceholder) : QString::fromStdString(s.Caption);
    const std::vector<float> advance =
        preview_.setLabelContents({{i, caption, measureFont_, colorOf(s.Color), flowOf(s)}});
    placeString(i, advance.front(), false);
}

void placeStringFromRecord(const Document& doc, CardPreview& preview, int i)
{
    if (i < 0 || i >= doc.NumStr || i >= preview.label1Count() || static_cast<size_t>(i) >= doc.DataStr.size()) {
        return;
    }
    const StrItem& s = doc.DataStr[static_cast<size_t>(i)];
    LabelRef label = preview.label1(i);
    if (s.Deleted == 1) {
        label.moveToTwips({0, 0});
        return;
    }
    // A column written top to bottom keeps the width it was measured at.
    const QFontMetricsF fm(withInstalledFace(label.font()), &preview);
    const Twips advance{label.flow().vertical
                            ? label.advanceTwips()
                            : static_cast<float>(fm.horizontalAdvance(label.text()) * preview.scale().perPixelX)};
    label.moveToTwips({stringLeft(s, preview.cardRect(), advance).value, stringTop(s).value});
}

// ---- Pictures -----------------------------------------------------------------------------

void loadPicture(const Environment& env, CardPreview& preview, int i, const std::string& name)
{
    PictureSet pictures;
    std::set<std::string> missing;
    loadInto(env, preview, i, name, pictures, missing);
}

void CardRefresh::noteLoaded(int i, const std::string& name)
{
    if (loaded_.size() <= static_cast<size_t>(i)) {
        loaded_.resize(static_cast<size_t>(i) + 1);
    }
    loaded_[static_cast<size_t>(i)] = {true, name, preview_.pic1(i).picture().cacheKey()};
}

void CardRefresh::showPictures()
{
    CardPreview::Bulk bulk(preview_);
    // One file named by many items is read and decoded once per refresh.
    PictureSet pictures;
    std::set<std::string> missing;
    putDbg(st_, "NumPic = " + std::to_string(st_.NumPic));
    if (st_.NumPic == 0) {
        loadInto(st_, preview_, 0, PlaceholderPicture, pictures, missing);
        noteLoaded(0, PlaceholderPicture);
        preview_.pic1(0).hide();
        return;
    }
    for (int i = 0; i < st_.NumPic; ++i) {
        const PicItem& p = st_.DataPic[static_cast<size_t>(i)];
        if (p.Deleted != 0) {
            continue;
        }
        putDbg(st_, "DataPic(" + std::to_string(i) + ").Name = " + p.Name);
        loadInto(st_, preview_, i, p.Name, pictures, missing);
        noteLoaded(i, p.Name);
        PictureRef box = preview_.pic1(i);
        box.show();
        box.setTwips(recordBox(p));
        if (st_.dbg.on()) {
            const std::string at = "pic1(" + std::to_string(i) + ").";
            putDbg(st_, at + "Top = " + num(box.topTwips()));
            putDbg(st_, at + "Left = " + num(box.leftTwips()));
            putDbg(st_, at + "Height = " + num(box.heightTwips()));
            putDbg(st_, at + "Width = " + num(box.widthTwips()));
        }
    }
}

void CardRefresh::showPicture(int i)
{
    if (i < 0) {
        return;
    }
    if (i >= st_.NumPic || static_cast<size_t>(i) >= st_.DataPic.size() ||
        st_.DataPic[static_cast<size_t>(i)].Deleted != 0) {
        if (i < preview_.pic1Count()) {
            preview_.pic1(i).hide();
        }
        return;
    }
    const PicItem& p = st_.DataPic[static_cast<size_t>(i)];
    PictureRef box = preview_.pic1(i);
    // A move or a resize shows the picture the box holds: its file is not read again, and a
    // missing one is not named again at every step.
    const bool same = static_cast<size_t>(i) < loaded_.size() && loaded_[static_cast<size_t>(i)].known &&
                      loaded_[static_cast<size_t>(i)].name == p.Name &&
                      loaded_[static_cast<size_t>(i)].image == box.picture().cacheKey();
    CardPreview::Bulk bulk(preview_);
    if (!same) {
        loadPicture(st_, preview_, i, p.Name);
        noteLoaded(i, p.Name);
    }
    box.show();
    box.setTwips(recordBox(p));
}

// ---- Lines --------------------------------------------------------------------------------

void CardRefresh::showLines()
{
    CardPreview::Bulk bulk(preview_);
    for (int i = 0; i < st_.NumLin; ++i) {
        if (st_.DataLin[static_cast<size_t>(i)].Deleted == 0) {
            showLine(i);
        }
    }
}

void CardRefresh::showLine(int i)
{
    if (i < 0) {
        return;
    }
    if (i >= st_.NumLin || static_cast<size_t>(i) >= st_.DataLin.size() ||
        st_.DataLin[static_cast<size_t>(i)].Deleted != 0) {
        if (i < preview_.lin1Count()) {
            preview_.lin1(i).hide();
        }
        return;
    }
    const LinItem& l = st_.DataLin[static_cast<size_t>(i)];
    LineRef e = preview_.lin1(i);
    e.setEnds({l.x1, l.y1}, {l.x2, l.y2});
    e.setPen(l.Width, l.Color);
    e.show();
}

}  // namespace pomelda
