#pragma once

// The frame the nurse station's list screens share: a column with a toolbar card on top and the
// titled table in a card under it, taking the rest of the height.

#include <memory>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace his {

class AppTable;
struct AppTableMeta;

// The screen's column, in the screen's margins and spacing.
QVBoxLayout* nurseListColumn(QWidget* screen);
// A toolbar card named `name` added to the column; the layout of its one row, to fill.
QHBoxLayout* nurseListToolbar(QVBoxLayout* column, QWidget* screen, const char* name);
// The table titled by the key, in its card, added to the column under what is there.
AppTable* nurseListTable(QVBoxLayout* column, QWidget* screen, std::shared_ptr<AppTableMeta> meta, const char* titleKey,
                         const char* cardName, const char* tableName);

} // namespace his
