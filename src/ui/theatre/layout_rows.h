#pragma once

// Rows drawn again from their holder: the old ones are hidden at once and deleted later, so a
// row whose own button asked for the redraw outlives the click.

#include <QLayout>
#include <QWidget>

namespace his::theatre {

inline void dropRows(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace his::theatre
