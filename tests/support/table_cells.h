#pragma once

// The cells of a table model by column key, as a screen's grid shows them.

#include <string>

#include <QVariant>

#include "ui/common/table/app_table_model.h"

namespace his::test {

// The section of the first column with the key; -1 when none has it.
inline int sectionOfKey(const AppTableModel& model, const std::string& key) {
    for (int s = 0; s < model.columnCount(); ++s)
        if (model.column(s).key == key) return s;
    return -1;
}

inline QVariant cellOf(const AppTableModel& model, int row, const std::string& key, int role = Qt::DisplayRole) {
    return model.index(row, sectionOfKey(model, key)).data(role);
}

} // namespace his::test
