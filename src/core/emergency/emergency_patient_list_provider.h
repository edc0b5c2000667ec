#pragma once

// The emergency queue: every open case, newest first, with what each case's tile shows beside
// it (the vital signs of its current assessment, the visit's laboratory and radiology orders,
// the triage level of the latest triage form, the diagnosis code and the time left until the
// next triage, counted down once a second), and the selected case with its queue ticket.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/appointment_slot.h"
#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/emergency/emergency_records.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"
#include "core/radiology/radiology_records.h"

namespace his {

class DelayTimer;

// What the queue keeps per visit for the case's tile. Each pass writes only its own members.
struct EmergencyVisitExtras {
    std::optional<std::string> spo2;  // of the case's current assessment
    std::optional<std::string> temp;
    std::optional<std::string> rr;
    std::optional<std::vector<LabMainOrder>> lab;  // each order once
    std::optional<std::vector<RadiologyOrder>> rad;
    std::optional<std::int64_t> nextTriageSeconds;  // zero or less: the next triage is due
    std::optional<std::string> diagnose;            // the diagnosis code

    // The members that hold a value under their keys: "SPO2", "Temp", "RR", "lab" and "rad"
    // (the orders' maps), "next_triage" (seconds) and "diagnose".
    Json toJson() const;
};

class EmergencyPatientListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;
    static constexpr int kOrderPageSize = 10000;

    // Loads the queue at once.
    explicit EmergencyPatientListProvider(QObject* parent = nullptr);
    ~EmergencyPatientListProvider() override;

    const std::vector<EmergencyCase>& cases() const { return cases_; }
    bool isLoading() const { return isLoading_; }
    const BaseFilter& caseFilter() const { return caseFilter_; }
    const std::optional<EmergencyCase>& selectedCase() const { return selectedCase_; }
    const std::optional<QueueEntry>& selectedQueueEntry() const { return selectedQueueEntry_; }
    bool isQueueEntryLoading() const { return isQueueEntryLoading_; }
    const std::map<std::string, EmergencyVisitExtras>& visitExtras() const { return visitExtras_; }
    // The visit's extras; null when it has none.
    const EmergencyVisitExtras* extrasOf(const std::string& visitId) const;
    bool isCountingDown() const;

    // (Re)loads the open cases, every page of them (status not "DISCHARGED", newest first), then
    // starts the triage-form and the two order passes without waiting for them. A failed search
    // leaves the queue as it was; a newer load drops this one and the passes it started.
    QCoro::Task<void> getResponse();
    // The latest triage form and diagnosis of every visit: the level, "next_triage" and
    // "diagnose"; restarts the countdown. A failure changes nothing; a visit whose entry is not
    // a map is skipped.
    QCoro::Task<void> getOpenEhrData();
    QCoro::Task<void> searchLabOrders();
    QCoro::Task<void> searchRadiology();
    // Files the orders under their visit's "lab" or "rad", each order id once.
    void setOrders(const std::vector<LabMainOrder>& orders);
    void setOrders(const std::vector<RadiologyOrder>& orders);
    // The cases' distinct visit ids in first-seen order ("" for a case without one).
    std::vector<std::string> visitIds() const;

    // (Re)starts the one-second countdown.
    void startTimer();
    // One second off every "next_triage", with no floor.
    void decrementNextTriageDuration();

    // Selects a case (none clears the selection) and fetches its queue ticket.
    void selectTriage(std::optional<EmergencyCase> emergencyCase);
    // The selected case's ticket; ends at once for no case or a case without a ticket id.
    QCoro::Task<void> getQueueEntry();
    // Drops the case and its visit's extras from the queue and clears the selection with its
    // ticket.
    void removeItem(const EmergencyCase& emergencyCase);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    EmergencyVisitExtras& extrasFor(const std::string& visitId);
    // Applies one visit's entry of the results reply.
    void applyTriageResults(const std::string& visitId, const Json& templates);
    // The order search of the cases' visits.
    BaseFilter orderFilter() const;

    std::vector<EmergencyCase> cases_;
    bool isLoading_ = false;
    BaseFilter caseFilter_;
    std::optional<EmergencyCase> selectedCase_;
    std::optional<QueueEntry> selectedQueueEntry_;
    bool isQueueEntryLoading_ = false;
    std::map<std::string, EmergencyVisitExtras> visitExtras_;
    DelayTimer* countdown_ = nullptr;
    LoadSlot load_{this};
    LoadSlot triageForms_{this};
    LoadSlot labOrders_{this};
    LoadSlot radiologyOrders_{this};
    LoadSlot queueEntry_{this};
};

} // namespace his
