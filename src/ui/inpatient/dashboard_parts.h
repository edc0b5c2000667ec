#pragma once

// Small parts the inpatient and intensive-care dashboards share: margin-free boxes, emptying a
// box of its widgets, and the note that says a part's figures are built-in samples.

#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QString>

#include "core/store/translator.h"

namespace his::inpatient_dashboard {

// The layout without margins, with the given spacing.
template <class Box> Box* bare(Box* layout, int spacing) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Deletes every widget of the layout with its item.
inline void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

inline QLabel* sampleNote(const char* name, QWidget* parent) {
    auto* note = new QLabel(translate("Sample_data"), parent);
    note->setObjectName(QString::fromLatin1(name));
    note->setWordWrap(true);
    return note;
}

} // namespace his::inpatient_dashboard
