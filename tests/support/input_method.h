#pragma once
// Typing as the input method does: a Japanese user types numbers with it on, and what they
// typed reaches the box as one commit (full-width digits, the ideographic blank), not as keys.

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace pomelda::test {

// The commit of `text` at the caret, as the input method sends it once its preedit is done.
inline void commitText(QLineEdit* box, const QString& text)
{
    QInputMethodEvent preedit(text, {});
    QApplication::sendEvent(box, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// Clicks into the box, selects all its text with Ctrl+A and commits `text` over it.
inline void typeOver(QLineEdit* box, const QString& text)
{
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    commitText(box, text);
}

}  // namespace pomelda::test
