#pragma once

// The emergency dashboard ("/emergency-triage"): the open cases with how long they have waited,
// the bed figures of every emergency location, and for the open cases' visits the specimens not
// yet confirmed or released, the appointments and queue entries not yet done and the radiology
// orders. Everything loads once; the waiting hours are recomputed every 5 seconds once the case
// search has succeeded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/wire_enum.h"
#include "core/directory/location.h"
#include "core/emergency/emergency_records.h"
#include "core/inpatient/inpatient_records.h"
#include "core/lab/specimen.h"
#include "core/net/load_slot.h"
#include "core/radiology/radiology_records.h"
#include "core/templates/template_bodies.h"

namespace his {

class DelayTimer;

// How the dashboard counts a bed; any other status counts in the total only.
enum class DashboardBedState { Unknown, Available, Occupied, Temporary };
HIS_WIRE_ENUM(DashboardBedState, {DashboardBedState::Available, "AVAILABLE"},
              {DashboardBedState::Occupied, "OCCUPIED"}, {DashboardBedState::Temporary, "TEMPORARY"});

// The bed figures of one emergency location.
struct BedStats {
    std::string locationName;  // "" when the location has none
    std::int64_t total = 0;
    std::int64_t available = 0;
    std::int64_t occupied = 0;
    std::int64_t temporary = 0;
    std::string locationId;  // "" when none
    std::vector<BedPatient> beds;
};

namespace emergency_dashboard {

inline constexpr int kListPageSize = 10000;
inline constexpr int kBedPageSize = 100;
inline constexpr int kRecomputeSeconds = 5;

// Whole hours from `since` to `now`, rounded down; 0 without a time or for one ahead of `now`.
std::int64_t wholeHoursSince(const std::optional<DateTime>& since, const DateTime& now);
// Whole minutes from `since` to `now`, cut toward zero; 0 without a time.
std::int64_t wholeMinutesSince(const std::optional<DateTime>& since, const DateTime& now);
// "Patient/Hour": records ÷ hours rounded up, two significant digits ("1.0", "12"); "0" with no
// records or no whole hour yet.
std::string patientsPerHour(std::int64_t records, std::int64_t hours);
// "Avg_wait_time": hours ÷ records rounded up, as a decimal ("3.0"); "0" with no records or no
// whole hour yet.
std::string averageWait(std::int64_t records, std::int64_t hours);
// The figures of each location from the returned beds (those without a location are skipped).
void countBeds(std::vector<BedStats>& stats, const std::vector<BedPatient>& beds);

} // namespace emergency_dashboard

class EmergencyDashboardProvider : public QObject {
    Q_OBJECT
public:
    // Loads at once unless `load` is false (tests drive init themselves).
    explicit EmergencyDashboardProvider(QObject* parent = nullptr, bool load = true);
    ~EmergencyDashboardProvider() override;

    // The six triage categories; the department's counts have no server source, so
    // hasTriageCounts() stays false and the counts are not shown.
    const DashBlockModel& triageCounts() const { return triageCounts_; }
    bool hasTriageCounts() const { return false; }
    const std::vector<EmergencyTriageQueue>& triageQueues() const { return triageQueues_; }
    const std::vector<EmergencyCase>& cases() const { return cases_; }
    const std::vector<std::string>& visitIds() const { return visitIds_; }
    const std::vector<Specimen>& specimens() const { return specimens_; }
    const std::vector<Appointment>& appointments() const { return appointments_; }
    const std::vector<QueueEntry>& queueEntries() const { return queueEntries_; }
    const std::vector<RadiologyOrder>& radiologyOrders() const { return radiologyOrders_; }
    const std::vector<BedStats>& bedStats() const { return bedStats_; }
    // The sum of the open cases' whole waiting hours.
    std::int64_t totalWaitingHours() const { return totalWaitingHours_; }
    bool isRecomputing() const;

    // The case search, then the location (with its bed search), specimen, observation and
    // radiology searches side by side.
    QCoro::Task<void> init();
    QCoro::Task<void> searchEmergencyCases();
    QCoro::Task<void> getEmergencyLocation();
    QCoro::Task<void> searchBedPatient(std::vector<Location> locations);
    QCoro::Task<void> searchLabOrders();
    // The appointments, then the queue entries, of the visits.
    QCoro::Task<void> searchObservations();
    QCoro::Task<void> searchRadiology();

    // Recomputes the waiting hours from the loaded cases.
    void timeCalculate();
    // (Re)starts the 5-second recompute.
    void startTimer();

    // The filters sent, for the visits of the open cases.
    BaseFilter caseFilter() const;
    BaseFilter specimenFilter() const;
    BaseFilter appointmentFilter() const;
    BaseFilter queueEntryFilter() const;
    BaseFilter radiologyFilter() const;

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    Json visitIdList() const;

    DashBlockModel triageCounts_;
    std::vector<EmergencyTriageQueue> triageQueues_;
    std::vector<EmergencyCase> cases_;
    std::vector<std::string> visitIds_;
    std::vector<Specimen> specimens_;
    std::vector<Appointment> appointments_;
    std::vector<QueueEntry> queueEntries_;
    std::vector<RadiologyOrder> radiologyOrders_;
    std::vector<BedStats> bedStats_;
    std::int64_t totalWaitingHours_ = 0;
    DelayTimer* recompute_ = nullptr;
    LoadSlot caseSearch_{this};
    LoadSlot locationSearch_{this};
    LoadSlot bedSearch_{this};
    LoadSlot specimenSearch_{this};
    LoadSlot observationSearch_{this};
    LoadSlot radiologySearch_{this};
};

} // namespace his
