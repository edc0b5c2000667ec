#pragma once

// The doctor's work list ("/outpatient"): a day-range chooser above six tabs, changed only by
// tapping their labels: the practitioner's appointments and queue entries, admitted patients,
// episodes, referrals, appointment requests and own orders. The outpatient, inpatient, episode
// and my-orders tabs keep their state while another is shown; the appointment requests and the
// referrals are built afresh each time their tab is shown. A patient another screen hands over
// while the work list is the current location opens the booking drawer.

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "core/emr/emr_order_list_provider.h"
#include "ui/emr/appointment_requests_tab.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/emr/my_orders_tab.h"
#include "ui/emr/opd_appointments_tab.h"

class QTabWidget;

namespace his {

class AppProvider;
class AppSimpleCalendar;
class DialogRegistry;

class EmrOrderListScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmrOrderListScreen(AppProvider& app, QWidget* parent = nullptr);

    EmrOrderListProvider& dates() { return dates_; }
    QTabWidget* tabs() const { return tabs_; }
    OpdAppointmentsTab* outpatientTab() const { return outpatient_; }
    DayRangeTableTab* inpatientTab() const { return inpatients_; }
    DayRangeTableTab* episodesTab() const { return episodes_; }
    DayRangeTableTab* referralsTab() const { return referrals_; }
    AppointmentRequestsTab* requestsTab() const { return requests_; }
    MyOrdersTab* myOrdersTab() const { return myOrders_; }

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
    DayRangeTableTab* referrals_ = nullptr;
    AppointmentRequestsTab* requests_ = nullptr;
    MyOrdersTab* myOrders_ = nullptr;
};

// The booking drawer a hand-over opens, the request's confirmation drawer and the outpatient tab's
// tools, as stand-ins until their areas register them.
void registerWorkListDialogStandIns(DialogRegistry& dialogs);

} // namespace his
