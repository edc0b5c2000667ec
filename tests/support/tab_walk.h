#pragma once

// Walking a shown window by Tab as a user does.

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace his::test {

// Presses Tab on the widget that holds the focus and answers where the focus went.
inline QWidget* pressTab() {
    QWidget* from = QApplication::focusWidget();
    if (!from) return nullptr;
    QTest::keyClick(from, Qt::Key_Tab);
    QApplication::processEvents();  // the focus frame follows after the change
    return QApplication::focusWidget();
}

} // namespace his::test
