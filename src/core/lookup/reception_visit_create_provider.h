#pragma once

// The state of the reception's visit creation screen: the patient another screen hands over, the
// reset counter a refresh of the tab raises (a new, empty service card), and what follows a
// completed booking: the visit's invoice and its billing tab, or a plain success.

#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

class AppProvider;
class RefreshWatch;

class ReceptionVisitCreateProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/visit-create";

    explicit ReceptionVisitCreateProvider(AppProvider& app, QObject* parent = nullptr);

    const std::optional<Patient>& patient() const { return patient_; }
    // The patient's id, "" without one.
    std::string patientId() const;
    bool isLoading() const { return isLoading_; }
    int resetCounter() const { return resetCounter_; }

    void setPatient(std::optional<Patient> patient);
    // The card's save starts: the patient it is made for is kept for the billing tab.
    void saveStarted();
    // The card's save is complete for the visit (the card has shown its success): with direct
    // payment the invoice is made and its billing tab opened, else the patient is cleared.
    QCoro::Task<void> onSave(std::string visitId);

signals:
    void changed();

private:
    void onAppChanged();
    void handOver();
    void reset();
    QCoro::Task<void> pay(std::string visitId, Patient patient);

    QPointer<AppProvider> app_;
    RefreshWatch* refresh_;
    std::optional<Patient> patient_;
    std::optional<Patient> savedFor_;
    bool isLoading_ = false;
    int resetCounter_ = 0;
    bool posted_ = false;
    LoadSlot invoice_{this};
};

} // namespace his
