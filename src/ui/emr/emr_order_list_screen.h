#pragma once

// The doctor's work list ("/outpatient"): a day-range chooser above six tabs, changed only by
// tapping their labels. The outpatient tab shows the practitioner's appointments and queue entries
// of the range; the inpatient, episode and appointment-request tabs list their records. The
// outpatient, inpatient, episode and my-orders tabs keep their state while another is shown; the
// appointment requests are searched afresh each time their tab is shown. A patient another screen
// hands over while the work list is the current location opens the booking drawer.

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/emr/emr_order_list_provider.h"
#include "ui/emr/opd_appointments_tab.h"

class QTabWidget;

namespace his {

class AppProvider;
class AppSimpleCalendar;
class AppTable;
class DialogRegistry;

// A tab whose grid searches with the day range: the grid is built when the tab is first shown; a
// new range is taken only when it differs and builds the grid again, at once while shown, else
// when the tab is shown next. A tab built afresh builds its grid again every time it is shown.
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
    void setBuiltAfreshWhenShown(bool afresh) { afresh_ = afresh; }
    // How many times the grid was built.
    int builds() const { return builds_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTable();

    std::string dateRange_;
    MetaFor metaFor_;
    AppTable* table_ = nullptr;
    int reloadCount_ = 0;
    int builds_ = 0;
    bool stale_ = false;
    bool afresh_ = false;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopBar();
    void buildTabs();
    // Hands the range to every tab that takes one.
    void render();

    AppProvider& app_;
    EmrOrderListProvider dates_;
    WorkListHandOver handOver_;
    AppSimpleCalendar* calendar_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    OpdAppointmentsTab* outpatient_ = nullptr;
    DayRangeTableTab* inpatients_ = nullptr;
    DayRangeTableTab* episodes_ = nullptr;
    DayRangeTableTab* requests_ = nullptr;
    DayRangeTableTab* myOrders_ = nullptr;
};

// The booking drawer a hand-over opens and the outpatient tab's tools, as stand-ins until their
// areas register them.
void registerWorkListDialogStandIns(DialogRegistry& dialogs);

} // namespace his
