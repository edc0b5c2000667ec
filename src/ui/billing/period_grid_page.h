#pragma once

// The page of a billing list over a period: the period chooser in a card above the grid in a
// card. The grid is built again, a new grid that loads from its first page, whenever the
// period's grid key changes (by default its value: choosing the same days again keeps it).

#include <functional>

#include <QString>

#include "core/base/date_time.h"

class QVBoxLayout;
class QWidget;

namespace his {

class AppSimpleCalendar;
class AppTable;
class BillingPeriod;
class RebuildHost;

struct PeriodGridPage {
    AppSimpleCalendar* calendar = nullptr;
    RebuildHost* gridHost = nullptr;
    // The grid on view; null while none is.
    AppTable* table() const;
    // Deletes the grid with its host, before the holder its callbacks reach goes.
    void dropGrid();
};

// Adds the card of the period chooser, starting at `start`, to `column` of `content`, followed by
// the small gap above the grid; every period chosen goes to `onPeriod`. The card and the chooser
// are named "<name>PeriodCard" and "<name>Calendar".
AppSimpleCalendar* addPeriodCard(QVBoxLayout* column, QWidget* content, const QString& name, const DateTime& start,
                                 std::function<void(const DateTime& start, const DateTime& end)> onPeriod);

// Lays the page out in `screen`, whose object names begin with `name` ("<name>Scroll",
// "<name>PeriodCard", "<name>Calendar", "<name>GridCard", "<name>GridHost"). The grid's callbacks
// may reach the period's holder: the screen calls dropGrid() before the holder goes.
PeriodGridPage buildPeriodGridPage(QWidget* screen, BillingPeriod& period, const QString& name, int gridMinimumHeight,
                                   std::function<QWidget*(QWidget* parent)> buildGrid);

} // namespace his
