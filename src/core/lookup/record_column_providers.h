#pragma once

// The holders of the record's side columns: the vital-signs column (the latest reading, a visit's
// reading or a composition handed in), its history dialog (the observations of seven profiles as
// rows and chart series) and the diagnoses column. Each starts loading when made and drops
// replies that arrive after it has gone.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/emr/emr_records.h"
#include "core/net/load_slot.h"

namespace his {

class PatientVitalSignProvider : public QObject {
    Q_OBJECT
public:
    // With `composition` the column shows it and loads nothing; else without `encounterId` the
    // patient's latest reading, with it the visit's last reading.
    PatientVitalSignProvider(std::string patientId, std::optional<Json> composition,
                             std::optional<std::string> encounterId, QObject* parent = nullptr);

    const std::string& patientId() const { return patientId_; }
    const std::optional<std::string>& encounterId() const { return encounterId_; }
    const std::optional<LcOpenEhrVitalSign>& vitalSign() const { return vitalSign_; }
    // The vital-sign template (the VITAL_SIGN_ID setting or its default).
    static std::string templateId();

    QCoro::Task<void> getLastResult();
    QCoro::Task<void> getVisitResult();
    // Shows a flat composition map (a saved form's values); one that is not a map shows nothing.
    void setData(const Json& composition);

signals:
    void changed();

private:
    std::string patientId_;
    std::optional<std::string> encounterId_;
    std::optional<LcOpenEhrVitalSign> vitalSign_;
    LoadSlot slot_{this};
};

// The chart series of the history, by measure.
struct VitalSignSeries {
    std::vector<ChartData> pulse, heartRate, temperature, bpMax, bpMin, respiratoryRate, weight, height;
};

// The observation lists of the profiles, in the order the searches answered.
using ProfileObservations = std::vector<std::pair<std::string, std::vector<Json>>>;

struct VitalSignHistory {
    std::vector<LcOpenEhrVitalSign> rows;
    VitalSignSeries series;
};

// "BloodPressure", "HeartRate", "BodyTemperature", "BodyHeight", "BodyWeight", "BMI",
// "RespiratoryRate".
const std::vector<std::string>& vitalSignProfiles();

// One row per "effectiveDateTime" text, in the order the texts are first met (texts that are not
// date-times give no row); per profile and date the first observation's "value unit" wins. An
// observation without a value gives its date only, as blood-pressure observations do. Each text
// of a row adds a chart point: its first word as a number, 0 when that is not one.
VitalSignHistory readVitalSignHistory(const ProfileObservations& observations);

class PatientVitalSignHistoryProvider : public QObject {
    Q_OBJECT
public:
    // Starts the searches.
    explicit PatientVitalSignHistoryProvider(std::string patientId, QObject* parent = nullptr);

    const std::string& patientId() const { return patientId_; }
    bool isLoading() const { return isLoading_; }
    const ProfileObservations& observations() const { return observations_; }
    const std::vector<LcOpenEhrVitalSign>& rows() const { return history_.rows; }
    const VitalSignSeries& series() const { return history_.series; }

    // Searches the seven profiles at once and builds the rows once all have answered; a failed
    // search is an empty profile.
    QCoro::Task<void> init();

signals:
    void changed();

private:
    QCoro::Task<void> search(std::string profile, LoadSlot::Ticket ticket);

    std::string patientId_;
    bool isLoading_ = true;
    ProfileObservations observations_;
    VitalSignHistory history_;
    LoadSlot slot_{this};
};

// The diagnoses column of a visit: the diagnosis text of its diagnosis archetype results.
class PatientDiagnoseProvider : public QObject {
    Q_OBJECT
public:
    // Starts the search.
    PatientDiagnoseProvider(std::string patientId, std::string visitId, QObject* parent = nullptr);

    const std::string& patientId() const { return patientId_; }
    const std::string& visitId() const { return visitId_; }
    const std::optional<std::string>& value() const { return value_; }

    // A failed search leaves the value empty.
    QCoro::Task<void> getVisitResult();

signals:
    void changed();

private:
    std::string patientId_;
    std::string visitId_;
    std::optional<std::string> value_;
    LoadSlot slot_{this};
};

} // namespace his
