#pragma once

// The own orders tab of the doctor's work list: a dropdown of the kind of order over the grid of
// the orders of that kind the logged practitioner created in the day range. Without a logged
// practitioner it shows only "No practitioner found" and asks nothing.

#include <memory>
#include <string>

#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/lookup/work_list_tabs.h"

class QLabel;

namespace his {

class AppCard;
class AppDropdown;
class AppProvider;
class AppTable;
class DayRangeTableTab;

// The grid's description for the kind, over the range and the practitioner.
std::shared_ptr<AppTableMeta> myOrdersMeta(const QString& kind, const std::string& dateRange, const std::string& practitionerId);

class MyOrdersTab : public QWidget {
    Q_OBJECT
public:
    MyOrdersTab(AppProvider& app, std::string dateRange, QWidget* parent = nullptr);

    MyOrdersTabState& state() { return state_; }
    const std::string& dateRange() const;
    void setDateRange(std::string dateRange);
    AppDropdown* kinds() const { return kinds_; }
    DayRangeTableTab* tableTab() const { return table_; }
    AppTable* table() const;
    // Shown in place of the page without a logged practitioner.
    QLabel* noPractitioner() const { return none_; }

private:
    // The page or the text, as the logged practitioner is or is not known.
    void follow();

    AppProvider& app_;
    MyOrdersTabState state_;
    QWidget* page_ = nullptr;
    AppDropdown* kinds_ = nullptr;
    DayRangeTableTab* table_ = nullptr;
    QLabel* none_ = nullptr;
};

} // namespace his
