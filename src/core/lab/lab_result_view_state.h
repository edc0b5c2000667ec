#pragma once

// The state of the laboratory result view of one visit: the result shown (the one handed in at
// first, then the one loaded for the visit id in its place) and the patient its document names.

#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>

#include "core/lab/specimen.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

class LabResultViewState : public QObject {
    Q_OBJECT
public:
    LabResultViewState(std::optional<std::string> visitId, std::optional<LabOrderResult> result,
                       std::optional<Patient> patient, QObject* parent = nullptr);

    const std::optional<std::string>& visitId() const { return visitId_; }
    // Nothing while neither a result was given nor one has loaded.
    const std::optional<LabOrderResult>& result() const { return result_; }
    const std::optional<Patient>& patient() const { return patient_; }

    // Loads the visit's results (only with a visit id); a failure keeps what is shown.
    QCoro::Task<void> getLabResult();

signals:
    void changed();

private:
    std::optional<std::string> visitId_;
    std::optional<LabOrderResult> result_;
    std::optional<Patient> patient_;
    LoadSlot load_{this};
};

} // namespace his
