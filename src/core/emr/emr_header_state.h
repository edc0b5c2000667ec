#pragma once

// The record header's own state: the counter version, raised after every successful status
// change so that the header starts a fresh counter, and the header's operations that go beyond
// opening a dialog.

#include <string>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "core/net/load_slot.h"
#include "core/reception/visit.h"

namespace his {

class EmrProvider;

class EmrHeaderState : public QObject {
    Q_OBJECT
public:
    // The form dialog the health-summary button opens, by its registered name.
    static constexpr const char* kFormDialog = "OpenEhrFormDialog";

    explicit EmrHeaderState(EmrProvider& record, QObject* parent = nullptr);

    int counterVersion() const { return counterVersion_; }

    // Asks to hold (or, while held, resume) the visit, then changes its status.
    QCoro::Task<void> holdVisit();
    // Sends the status with the logged practitioner and the counted seconds. Success: the record
    // takes the answered visit, the counter version rises, "Successfully" shows (not for an ended
    // visit) and a held visit's tab closes. Failure: the server's message or "Error"; nothing
    // else changes.
    QCoro::Task<bool> updateEncounterStatus(VisitStatus status);
    // Searches the form named by HEALTH_SUMMARY_ID and opens the first one found for the patient
    // and visit; a failed or empty search opens nothing.
    QCoro::Task<void> showTemplateHealthSummary();

signals:
    void changed();

private:
    QPointer<EmrProvider> record_;
    int counterVersion_ = 0;
    LoadSlot statusSlot_{this};
    LoadSlot formSlot_{this};
};

} // namespace his
