#pragma once

// The doctor's work list ("/outpatient"): a day-range chooser above six tabs. The outpatient tab
// shows the practitioner's appointments and queue entries of the range; the inpatient, episode
// and appointment-request tabs list their records; each tab keeps its state while another is shown.

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/emr/emr_order_list_provider.h"
#include "core/lookup/opd_work_list_controller.h"

class QTabWidget;

namespace his {

class AppProvider;
class AppSimpleCalendar;
class AppTable;

// The outpatient tab: the grid over the holder's merged rows, paged by the holder.
class OpdAppointmentsTab : public QWidget {
    Q_OBJECT
public:
    OpdAppointmentsTab(AppProvider& app, std::string dateRange, QWidget* parent = nullptr);

    OpdWorkListController& holder() { return holder_; }
    AppTable* table() const { return table_; }
    // The host's rebuild with the calendar's range.
    void setDateRange(std::string dateRange) { holder_.setDateRange(std::move(dateRange)); }

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void buildTable();
    void render();
    void openRecord(const TableRow& row);

    OpdWorkListController holder_;
    AppTable* table_ = nullptr;
    int builtRevision_ = 0;
};

// A tab whose grid searches with the day range: the grid is built when the tab is first shown; a
// new range is taken only when it differs and builds the grid again, at once while shown, else
// when the tab is shown next.
class DayRangeTableTab : public QWidget {
    Q_OBJECT
public:
    using MetaFor = std::function<std::shared_ptr<AppTableMeta>(const std::string& dateRange)>;
    DayRangeTableTab(std::string dateRange, MetaFor metaFor, QWidget* parent = nullptr);

    const std::string& dateRange() const { return dateRange_; }
    AppTable* table() const { return table_; }
    void setDateRange(std::string dateRange);
    // Raising it builds the grid again (a reload).
    int reloadCount() const { return reloadCount_; }
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTable();

    std::string dateRange_;
    MetaFor metaFor_;
    AppTable* table_ = nullptr;
    int reloadCount_ = 0;
    bool stale_ = false;
};

class EmrOrderListScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmrOrderListScreen(AppProvider& app, QWidget* parent = nullptr);

    EmrOrderListProvider& dates() { return dates_; }
    QTabWidget* tabs() const { return tabs_; }
    OpdAppointmentsTab* outpatientTab() const { return outpatient_; }
    DayRangeTableTab* inpatientTab() const { return inpatients_; }
    DayRangeTableTab* episodesTab() const { return episodes_; }
    DayRangeTableTab* requestsTab() const { return requests_; }
    DayRangeTableTab* myOrdersTab() const { return myOrders_; }

private:
    void buildTopBar();
    void buildTabs();
    // Hands the range to every tab that takes one.
    void render();

    AppProvider& app_;
    EmrOrderListProvider dates_;
    AppSimpleCalendar* calendar_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    OpdAppointmentsTab* outpatient_ = nullptr;
    DayRangeTableTab* inpatients_ = nullptr;
    DayRangeTableTab* episodes_ = nullptr;
    DayRangeTableTab* requests_ = nullptr;
    DayRangeTableTab* myOrders_ = nullptr;
};

} // namespace his
