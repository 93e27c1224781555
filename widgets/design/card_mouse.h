#pragma once
// The mouse work on the card preview: each mouse step of the preview handed to the core's
// geometry (core/design), and what the core answers applied to the elements, the alignment hint
// Label2 and the application's pointer. While a button is down only the element moves; at the
// release the one record that moved goes to the editor, so that a drag is one step of its
// history and a click changes nothing. Adding items belongs here too, since a new item is staged
// where the mouse work expects it.

#include "core/base/units.h"
#include "core/design/hit_test.h"
#include "core/layout/model.h"
#include "widgets/design/card_preview.h"

#include <Qt>

#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace pomelda {

class Editor;

class CardMouse {
public:
    // `st` is the state whose editing part the mouse work keeps, `editor` the one way its records
    // change; `hint` is Label2; `foreground` tells whether the main window is the desktop's
    // foreground window (a press on a string or picture counts only then).
    CardMouse(State& st, Editor& editor, CardPreview& preview, QLabel* hint, std::function<bool()> foreground);
    // Takes its pointer back from the application.
    ~CardMouse();
    CardMouse(const CardMouse&) = delete;
    CardMouse& operator=(const CardMouse&) = delete;

    // 文字列追加, 画像追加 and 直線追加: a new item, added through the editor and shown where it is
    // staged.
    void addString();
    void addPicture();
    void addLine();

    // One mouse step of the preview.
    void step(const CardPreview::MouseStep& m);
    // The pointer left the preview.
    void left();
    // The main window stopped being the foreground window: a drag under way will not see its
    // release, so it ends here.
    void windowDeactivated();

    // A right-click on a string, picture or line made it the edit target (SelectedKind and its
    // index): the property dialog opens for it.
    std::function<void()> onOpenProperty;

    // The cursor shown for a pointer shape code: none for the arrow (each control shows its own).
    static std::optional<Qt::CursorShape> cursorFor(int16_t shape);

private:
    void previewPress(const CardPreview::MouseStep& m);
    void previewMove(const CardPreview::MouseStep& m);
    void previewRelease(const CardPreview::MouseStep& m);
    void pressStarted(const ElementHit& target);
    // Ends a drag whose release will not come, and puts its element back where its record says.
    void cancel(std::optional<ElementHit> pressed);
    void showHint(const std::string& text);
    // The override cursor follows State::MousePointer.
    void applyPointer();

    State& st_;
    Editor& editor_;
    CardPreview& preview_;
    QLabel* hint_;
    std::function<bool()> foreground_;
    std::optional<int16_t> shownPointer_;  // the code whose cursor is the override now
    TwipsRect pressedAt_;                  // the dragged label or box where the press found it
};

}  // namespace pomelda
