#pragma once

// The triage history of one emergency case: a page of its assessments, newest first, the
// vital-sign series of the page, and the discharge of the case.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"
#include "core/emergency/emergency_records.h"
#include "core/net/load_slot.h"

namespace his {

class EmergencyPatientListProvider;

class EmergencyTriageHistoryTabProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int count = 30;  // assessments a page

    // Loads page 0 at once.
    explicit EmergencyTriageHistoryTabProvider(EmergencyCase emergencyCase, QObject* parent = nullptr);

    const EmergencyCase& emergencyCase() const { return case_; }
    const std::vector<EmergencyTriageQueue>& queues() const { return queues_; }
    const std::vector<ChartData>& respiratoryRateSeries() const { return respiratoryRate_; }
    const std::vector<ChartData>& heartRateSeries() const { return heartRate_; }
    const std::vector<ChartData>& temperatureSeries() const { return temperature_; }
    // Never filled: the assessments hold no blood pressure pair.
    const std::vector<ChartData>& lowestBloodPressureSeries() const { return lowestBloodPressure_; }
    const std::vector<ChartData>& highestBloodPressureSeries() const { return highestBloodPressure_; }
    const BaseFilter& filter() const { return filter_; }
    int currentPage() const { return currentPage_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    bool isDischarged() const { return case_.status == "DISCHARGED"; }

    // The current page; only the latest request fills the lists.
    QCoro::Task<void> searchEmergencyTriageQueue();
    void clear();
    QCoro::Task<void> onChangePage(int page);
    // A newly saved assessment, appended last without a reload.
    void addQueue(EmergencyTriageQueue queue);
    // After the confirmation: closes the case and drops it from `queue` (may be null); the
    // server's message on failure. True when the case was closed.
    QCoro::Task<bool> discharge(EmergencyPatientListProvider* queue);

    // A chart point of a value text: its number, 0 when it is empty or not a number.
    static ChartData pointOf(const std::optional<std::string>& value, const std::optional<DateTime>& created);

signals:
    void changed();
    // After each load of a page (also a failed one), just before `changed`.
    void loaded();

private:
    EmergencyCase case_;
    std::vector<EmergencyTriageQueue> queues_;
    std::vector<ChartData> respiratoryRate_, heartRate_, temperature_, lowestBloodPressure_, highestBloodPressure_;
    BaseFilter filter_;
    int currentPage_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    LoadSlot search_{this};
};

} // namespace his
