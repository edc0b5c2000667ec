#pragma once

// The state of the physiotherapy patient details screen: a fixed sample plan, built when the
// screen opens, whatever row the screen was opened from. Nothing is loaded or sent.

#include <cstdint>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/day_service/physio_therapy.h"

namespace his {

// A label key and its value, one block of the screen's header lines.
struct PhysioDetailsBlock {
    const char* label;
    QString value;
};

class PhysioTherapyPatientDetailsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kWardType = "Rehabilitation";
    static constexpr const char* kRole = "Physiotherapist";
    static constexpr std::int64_t kLength = 10;
    static constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

    // The plan starts at `now` and ends ten days later.
    explicit PhysioTherapyPatientDetailsProvider(const DateTime& now, QObject* parent = nullptr);

    const PhysioTherapyModelDemoModel& plan() const { return plan_; }

    // No patient; ward type "Rehabilitation"; practitioner "0" with the "Physiotherapist" role;
    // `now` to `now` plus ten days, 10 days long; "Asthma Management" on 3 days and "Pulmonary
    // Rehabilitation" on 10, read from their sample records.
    static PhysioTherapyModelDemoModel samplePlan(const DateTime& now);
    // The sample service records (id 35 and id 38), as the server writes a service.
    static Json sampleServiceRecord(int which);

    // "Gender:", "Age:", "Health record No.:", "Ward type:", "Diagnosis:" with their values
    // ("" without a patient).
    std::vector<PhysioDetailsBlock> patientBlocks() const;
    // "Start Date:", "End Date:" ("yyyy-MM-dd"), "Length of Duration:", "Episode of care status:".
    std::vector<PhysioDetailsBlock> planBlocks() const;
    // One card per day of the plan's length.
    int dayCount() const;
    // "Day 3 (2026/12/23 08:15)": the start plus `index` × 24 h.
    QString dayTitle(int index) const;

private:
    PhysioTherapyModelDemoModel plan_;
};

} // namespace his
