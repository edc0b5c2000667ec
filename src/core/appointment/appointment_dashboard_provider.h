#pragma once

// The appointment desk's day overview: the server's counts of the day, the day's appointments
// counted by cancellation reason, practitioner and ward, the practitioners' slots and their queue
// tickets. The four loads run side by side; each carries the day it was started for, so an
// answer for a day no longer shown changes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_bodies.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"

namespace his {

// Cancelled appointments of one reason ("" for none).
struct LcAppointmentDashboardCancelledCount {
    std::string reason;
    std::int64_t count = 0;
    // {"reason", "count"}: the table reads its columns from these keys.
    Json toJson() const;
};

// One practitioner's figures of the day; a count the loads have not given yet is absent.
struct LcAppointmentDashboardPractitionerCount {
    Practitioner practitioner;
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> slotCount;
    std::optional<std::int64_t> queueCount;
    std::optional<std::int64_t> queueCapacity;
    std::optional<std::int64_t> fulfilled;
};

// The day's appointments under one ward (a location's parent).
struct LcAppointmentDashboardWardCount {
    std::string wardId;
    std::optional<Location> ward;  // the parent location as the appointments carried it
    std::int64_t count = 0;
};

// The last-week chart's element; nothing fills the list yet.
struct PatientVisit {
    DateTime date;
    std::int64_t count = 0;
};

class AppointmentDashboardProvider : public QObject {
    Q_OBJECT
public:
    // The appointment and slot searches ask for the whole day at once.
    static constexpr int kDayRows = 100000;
    static constexpr int kQueueRows = 1000;

    // Starts the loads of today at once.
    explicit AppointmentDashboardProvider(QObject* parent = nullptr);

    const DateTime& currentDate() const { return currentDate_; }
    bool loading() const { return loading_; }
    const std::optional<DailyAppointmentPatientCount>& counts() const { return counts_; }
    const std::vector<Appointment>& appointments() const { return appointments_; }
    const std::vector<LcAppointmentDashboardCancelledCount>& cancelledCounts() const { return cancelledCounts_; }
    // In the order the practitioners were first met.
    const std::vector<LcAppointmentDashboardPractitionerCount>& practitionerCounts() const { return practitionerCounts_; }
    const std::vector<LcAppointmentDashboardWardCount>& wardCounts() const { return wardCounts_; }
    const std::vector<ChartData>& chartData() const { return chartData_; }
    const std::vector<PatientVisit>& patientVisit() const { return patientVisit_; }

    // One day on or back, then the day's loads.
    void addDate();
    void subtractDate();
    // Clears the day's data and starts the loads.
    void onChangeDate();

    // The searches as they are sent for a day.
    static BaseFilter appointmentFilter(const DateTime& day);
    static BaseFilter slotFilter(const DateTime& day);
    static BaseFilter queueFilter(const DateTime& day);

    // The countings over one answer (public for the tables of tests).
    void processAppointment();
    void processSlots(const std::vector<AppointmentSlot>& daySlots);
    void processQueueEntries(const std::vector<QueueEntry>& entries);

signals:
    void changed();

private:
    QCoro::Task<void> getDashboardStats(DateTime day);
    QCoro::Task<void> searchAppointment(DateTime day);
    QCoro::Task<void> searchAppointmentSlots(DateTime day);
    QCoro::Task<void> searchQueueEntries(DateTime day);
    bool stillShown(const DateTime& day) const;
    LcAppointmentDashboardPractitionerCount& rowOf(const std::string& id, const Practitioner& practitioner);

    DateTime currentDate_;
    bool loading_ = true;
    std::optional<DailyAppointmentPatientCount> counts_;
    std::vector<Appointment> appointments_;
    std::vector<LcAppointmentDashboardCancelledCount> cancelledCounts_;
    std::vector<LcAppointmentDashboardPractitionerCount> practitionerCounts_;
    std::vector<std::string> practitionerIds_;  // beside practitionerCounts_
    std::vector<LcAppointmentDashboardWardCount> wardCounts_;
    std::vector<ChartData> chartData_;
    std::vector<PatientVisit> patientVisit_;
    LoadSlot statsLoad_{this};
    LoadSlot appointmentLoad_{this};
    LoadSlot slotLoad_{this};
    LoadSlot queueLoad_{this};
};

} // namespace his
