#pragma once

// Walking a shown window by Tab as a user does, and seeing where the focus frame is drawn.

#include <QApplication>
#include <QColor>
#include <QImage>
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

// Whether any pixel of the widget as drawn has that colour (the focus frame's, say).
inline bool drawsColour(QWidget* widget, const QColor& colour) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb()) return true;
    return false;
}

} // namespace his::test
