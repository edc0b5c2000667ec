#pragma once

// Runs what the event loop has queued, deferred deletes included, so that a test sees the state
// after the events its last step caused.

#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>
#include <vector>

namespace his::test {

inline void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Settles until the widgets under `root` keep their geometry: nested layouts take one pass a
// level to pass a new size up and back down.
inline void settleLayout(QWidget* root) {
    const auto geometries = [root] {
        std::vector<QRect> out;
        for (const QWidget* widget : root->findChildren<QWidget*>()) out.push_back(widget->geometry());
        return out;
    };
    for (int pass = 0; pass < 32; ++pass) {
        const std::vector<QRect> before = geometries();
        settle();
        if (geometries() == before) return;
    }
}

} // namespace his::test
