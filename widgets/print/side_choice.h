#pragma once
// The choice of faces that the print dialogs offer for a layout with a back: three radio buttons
// 表面, 裏面 and 両面 in a row. A layout without a back gets none, and its dialogs stay as they
// were. The choice is the print session's, so that the number dialog, the test print and the
// print preview start from the one made last.

#include "core/print/print_run.h"
#include "widgets/print/dialog_twips.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QWidget>

#include <functional>

namespace pomelda {

class SideChoice {
public:
    // The buttons in `parent`, `chosen` checked; `changed` hears every choice the user makes.
    // The parent places them (place(), or a layout of its own with button()).
    SideChoice(QWidget* parent, PrintSides chosen, std::function<void(PrintSides)> changed)
        : group_(new QButtonGroup(parent))
    {
        const struct {
            PrintSides sides;
            const char* name;
            const char* text;
        } buttons[] = {
            {PrintSides::Front, "optFront", "表面"},
            {PrintSides::Back, "optBack", "裏面"},
            {PrintSides::Both, "optBoth", "両面"},
        };
        int k = 0;
        for (const auto& b : buttons) {
            auto* r = new QRadioButton(QString::fromUtf8(b.text), parent);
            r->setObjectName(QString::fromUtf8(b.name));
            r->setAccessibleName(QString::fromUtf8(b.text));
            r->setChecked(b.sides == chosen);
            group_->addButton(r, static_cast<int>(b.sides));
            buttons_[k++] = r;
        }
        QObject::connect(group_, &QButtonGroup::idClicked, parent, [changed = std::move(changed)](int id) {
            if (changed) {
                changed(static_cast<PrintSides>(id));
            }
        });
    }

    // Places the three in a row from `left`, `top` twips of the parent, each `width` wide.
    void place(double left, double top, double width, double height)
    {
        for (int k = 0; k < 3; ++k) {
            placeTwips(buttons_[k], {left + k * width, top, width, height});
        }
    }

    QRadioButton* button(int k) const { return buttons_[k]; }
    PrintSides sides() const { return static_cast<PrintSides>(group_->checkedId()); }
    void setEnabled(bool on)
    {
        for (QRadioButton* b : buttons_) {
            b->setEnabled(on);
        }
    }

private:
    QButtonGroup* group_;
    QRadioButton* buttons_[3] = {};
};

}  // namespace pomelda
