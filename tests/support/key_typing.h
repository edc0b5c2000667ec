#pragma once

// Typing into a line edit as a user does, one key at a time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace his::test {

inline void typeKeys(QLineEdit* input, const QString& text) {
    ASSERT_TRUE(input);
    input->setFocus();
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(input, &press);
    }
}

} // namespace his::test
