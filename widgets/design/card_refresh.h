#pragma once
// The card preview shown from the document: what each element shows and where it stands, the
// pictures read from their files, and the messages about a picture that cannot be shown. The
// preview itself only draws; this sets its elements, a whole kind at once for a full refresh
// (dspData) or one item at a time for an item the editor changed.

#include "core/layout/model.h"
#include "widgets/design/card_preview.h"

#include <QFont>

#include <cstdint>
#include <string>
#include <vector>

namespace pomelda {

class CardRefresh {
public:
    // `st` is the document shown (a string's Width is the preview's to write: the width of its
    // label), the folder its pictures are read from and the desktop that hears the messages.
    CardRefresh(State& st, CardPreview& preview);

    // The full refresh of each kind of item, in the order dspData runs them, with their trace.
    void showStrings();
    void showPictures();
    void showLines();
    // Hides the elements of the items that were in the document before it was emptied.
    void hideItems(int numStr, int numPic, int numLin);
    // The other face of the card shown: every element hidden, then each kind refreshed whole, as
    // a load shows a layout.
    void showFace();

    // One item shown as the full refresh shows it, or hidden when it is deleted or no item of
    // the document (its count shrank past it). A picture's file is read again only when the item
    // names another file than its box shows.
    void showString(int i);
    void showPicture(int i);
    void showLine(int i);

    // The measuring font, as the last measured string left it.
    const QFont& measureFont() const { return measureFont_; }

private:
    // String i, its caption `advance` twips wide, at its place; `trace` writes its place to the
    // debug log, as the full refresh does.
    void placeString(int i, float advance, bool trace);
    void clearString(int i);
    // Notes the file pic1(i) was loaded from, and the picture it then showed.
    void noteLoaded(int i, const std::string& name);

    State& st_;
    CardPreview& preview_;
    QFont measureFont_;
    struct Loaded {
        bool known = false;
        std::string name;  // as the item names it
        qint64 image = 0;  // the cache key of the picture the box then showed
    };
    std::vector<Loaded> loaded_;  // by picture element
};

// How string `s`'s text runs on its label.
inline LabelFlow flowOf(const StrItem& s)
{
    return {s.Vertical != 0, s.UprightNumbers != 0};
}

// Label1(i) back where string i's record puts it, by the alignment rule for an aligned one, its
// caption measured in the label's own font.
void placeStringFromRecord(const Document& doc, CardPreview& preview, int i);

// Loads the picture item `name` shows into pic1(i), as a refresh does: a missing file is named in
// a message and the box keeps what it showed; a file that is no picture shows the placeholder.
void loadPicture(const Environment& env, CardPreview& preview, int i, const std::string& name);

}  // namespace pomelda
