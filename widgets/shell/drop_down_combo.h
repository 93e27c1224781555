#pragma once
// A drop-down list that tells its owner when the list is about to open, before it is shown, so
// that the owner can refill or fit it (the "DropDown" event of the choosers). When the owner
// returns false the list stays closed.

#include <QComboBox>

#include <functional>

class DropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<bool()> onDropDown;
    void showPopup() override
    {
        if (onDropDown && !onDropDown()) {
            return;
        }
        QComboBox::showPopup();
    }
};
