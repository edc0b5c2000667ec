#pragma once

// The record header's own state: the counter version, raised after every successful status
// change so that the header starts a fresh counter, and the header's operations that go beyond
// opening a dialog. Every operation runs in its own slot, so nothing follows once the header
// (which owns this state) has gone.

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

    explicit EmrHeaderState(EmrProvider& record, QObject* parent = nullptr);

    int counterVersion() const { return counterVersion_; }

    // Asks to hold (or, while held, resume) the visit, then changes its status.
    QCoro::Task<void> holdVisit();
    // Sends the status with the logged practitioner and the counted seconds. Success: the record
    // takes the answered visit, the counter version rises, "Successfully" shows and a held
    // visit's tab closes. Failure: the server's message or "Error"; nothing else changes.
    QCoro::Task<bool> updateEncounterStatus(VisitStatus status);
    // Searches the form named by HEALTH_SUMMARY_ID and opens the first one found for the patient
    // and visit; a failed or empty search opens nothing.
    QCoro::Task<void> showTemplateHealthSummary();

    // Starts the examination through the record; a press while a start runs does nothing.
    QCoro::Task<void> startExamination();
    bool isStarting() const { return starting_; }
    // The seal's cancel and close through the record, over `screen`.
    QCoro::Task<void> cancelSeal(QObject* screen);
    QCoro::Task<void> closeSeal(QObject* screen);

    // Asks, then ends the visit. An insured visit first sends its insurance service, unless the
    // visit is already finished or has a live claim line (one accepted here counts before its
    // reload arrives), and completes only once the service is accepted; its tab stays. Any other
    // loaded visit completes and its tab closes.
    QCoro::Task<void> endVisit(QObject* screen);
    // Sends "COMPLETE" with the visit's id, the logged practitioner, the counted seconds and the
    // server's time as the end. Success: the record takes the answered visit. Failure: the
    // server's message or "Error". False also without a visit or once the header has gone.
    QCoro::Task<bool> completeEncounter();
    // The insurance service was accepted on this screen and the claim line has not been read since.
    bool serviceAccepted() const { return serviceAccepted_; }

signals:
    void changed();

private:
    // Sends a change of the visit and, while the ticket holds, gives the record the answer or
    // shows the failure.
    QCoro::Task<bool> sendVisitChange(LoadSlot::Ticket ticket, std::string visitId, Visit body);
    bool needsInsuranceService() const;

    QPointer<EmrProvider> record_;
    int counterVersion_ = 0;
    bool starting_ = false;
    bool serviceAccepted_ = false;
    std::string acceptedOver_;  // the claim line the record held when the service was accepted
    LoadSlot statusSlot_{this};
    LoadSlot formSlot_{this};
    LoadSlot startSlot_{this};
    LoadSlot sealSlot_{this};
    LoadSlot endSlot_{this};
    LoadSlot completeSlot_{this};
};

} // namespace his
