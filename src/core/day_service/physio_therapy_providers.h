#pragma once

// The state of the physiotherapy dashboard and of the appointment planner. Both live as long as
// their screen and keep everything on the workstation: nothing is loaded or sent.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "core/base/date_time.h"
#include "core/day_service/physio_therapy.h"

namespace his {

// The dashboard: its day, its ward tab, its numbers and its patients. No source of the numbers
// or the patients exists: the numbers stay unknown (none) whatever the tab or the day, and the
// patients stay empty. Nothing is ever drawn at random.
class PhysioTherapDashboardProvider : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kDaySeconds = 86400;

    // The day is now; the first tab.
    explicit PhysioTherapDashboardProvider(QObject* parent = nullptr);

    const DateTime& date() const { return date_; }
    int tab() const { return tab_; }
    const PhysioDashboardCount& counts() const { return counts_; }
    const std::vector<LocalPatient>& patients() const { return patients_; }

    // Runs onTabChange with the current tab (which changes nothing).
    void onInit();
    // Another tab becomes the current one and notifies; the figures stay unknown. The current
    // tab changes nothing.
    void onTabChange(int index);
    // Stores the day, runs onInit and notifies.
    void onChangeDate(const DateTime& date);

signals:
    void changed();

private:
    DateTime date_;
    int tab_ = 0;
    PhysioDashboardCount counts_;
    std::vector<LocalPatient> patients_;
};

// The planner of one plan: one Therapies per day of the plan and the service whose slots are
// being chosen. A slot chosen for the selected service places it on that day and on the days
// after it, until the service is on as many days as its day count, the plan ends or a later day
// already holds it.
class PhysioTherapyAppointmentProvider : public QObject {
    Q_OBJECT
public:
    // Fills the days and selects the plan's first service ("" without one).
    explicit PhysioTherapyAppointmentProvider(PhysioTherapyModelDemoModel plan, QObject* parent = nullptr);

    const PhysioTherapyModelDemoModel& plan() const { return plan_; }
    const std::string& selectedServiceId() const { return selectedServiceId_; }
    const std::vector<Therapies>& days() const { return days_; }

    // One empty day per day of the plan's length.
    void initTherapies();
    void onChangeService(const std::string& id);
    // `text` is a date and time ("yyyy-MM-dd HH:mm:ss.mmm") when `isTime` is set, else a queue
    // text. A day past the plan, a selected id no service of the plan has, or a time that does
    // not read changes nothing.
    void onChangeSlot(int dayIndex, const std::string& text, bool isTime, bool fromRecur = false);
    // Removes that entry of that day only; an index out of range changes nothing.
    void removeSlotItem(int dayIndex, int entryIndex);

    // The clock time ("HH:mm") of the day's first timed entry of the selected service; "" when
    // the day has none.
    std::string chosenTime(int dayIndex) const;
    // The day's date: the plan's start plus that many days of 24 hours.
    DateTime dayDate(int dayIndex) const;

signals:
    void changed();

private:
    // One step of onChangeSlot; false when the step stopped.
    bool placeSlot(int dayIndex, const std::string& text, bool isTime, bool fromRecur);
    const PhysioTherapyServiceModel* selectedService() const;

    PhysioTherapyModelDemoModel plan_;
    std::string selectedServiceId_;
    std::vector<Therapies> days_;
};

} // namespace his
