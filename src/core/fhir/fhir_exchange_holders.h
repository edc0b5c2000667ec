#pragma once

// The holders of the two exchange dialogs: the choice of a hospital where a patient is known
// (which starts a batch job there) and the list of batch jobs, refreshed while it is open.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/fhir/fhir_people.h"
#include "core/fhir/fhir_records.h"
#include "core/net/guarded_poll.h"
#include "core/net/load_slot.h"

namespace his {

// A hospital's FHIR address that may be asked: https, plain http only on this machine.
bool fhirLinkAskable(const std::optional<std::string>& fhirLink);

class FhirChooseHospitalProvider : public QObject {
    Q_OBJECT
public:
    explicit FhirChooseHospitalProvider(std::string nationalityId, QObject* parent = nullptr);

    const std::string& nationalityId() const { return nationalityId_; }
    const std::vector<FhirHospital>& hospitals() const { return hospitals_; }
    const std::optional<std::string>& chosenHospitalId() const { return chosenHospitalId_; }
    // The ticked hospital; null when none is.
    const FhirHospital* chosenHospital() const;
    bool loading() const { return loading_; }
    // Hospital id → the patient's id there, for the hospitals where the patient was found.
    const std::map<std::string, std::string>& patientIdsByHospital() const { return patientIdsByHospital_; }

    // Fetches the list, then checks the hospitals one after another. An empty or failed list
    // ends the loading with no rows.
    QCoro::Task<void> getHospitals();
    QCoro::Task<void> checkPatients(std::vector<FhirHospital> hospitals);
    // Ticking makes the hospital the chosen one; unticking it clears the choice.
    void tick(const std::string& hospitalId, bool ticked);
    // The hospital to close with: at once where the patient was not found; after a started job
    // where it was. Nothing while the dialog stays open (no choice, or the job was refused).
    QCoro::Task<std::optional<FhirHospital>> confirm();
    // Starts the job for the patient at that hospital; true when the server took it.
    QCoro::Task<bool> createBatch(FhirHospital hospital);

signals:
    void changed();

private:
    std::string nationalityId_;
    std::vector<FhirHospital> hospitals_;
    std::optional<std::string> chosenHospitalId_;
    bool loading_ = true;
    std::map<std::string, std::string> patientIdsByHospital_;
    LoadSlot list_{this};
    LoadSlot job_{this};
};

class FhirBatchListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollInterval{5000};
    static constexpr const char* kCollection = "batch_job";
    static constexpr int kCount = 10000;
    static constexpr int kNationalIdLength = 10;

    explicit FhirBatchListProvider(std::optional<FhirPatient> patient, QObject* parent = nullptr);

    const std::optional<FhirPatient>& patient() const { return patient_; }
    const QString& nationalId() const { return nationalId_; }
    // Typed text is taken only when the list has no patient.
    void setNationalId(const QString& text);
    bool nationalIdEditable() const { return !patient_; }
    const std::vector<FhirBatch>& batches() const { return batches_; }
    // The first patient and the first batch seen per batch patient id ("" when absent); null
    // when none was seen.
    const Patient* patientOf(const std::string& batchPatientId) const;
    const FhirBatch* firstBatchOf(const std::string& batchPatientId) const;
    const std::optional<FhirHospital>& chosenHospital() const { return chosenHospital_; }
    // "Confirm" is offered with a patient and a chosen hospital.
    bool canConfirm() const { return patient_ && chosenHospital_; }
    // The poll runs or rests while the dialog is hidden.
    bool polling() const { return poll_.active(); }
    // The poll gave up after GuardedPoll::kFailureLimit failed queries in a row; its last error
    // shows beside the retry.
    bool pollStopped() const { return poll_.gaveUp(); }
    const QString& pollError() const { return poll_.error(); }
    void retryPoll() { poll_.retry(); }
    // The dialog was shown or hidden: a hidden list rests.
    void setScreenShown(bool shown) { poll_.setScreenShown(shown); }

    // The query's filter: the patient's id, or every job that has a patient id.
    Json filter() const;
    // The interval of the refresh (tests shorten it).
    void setPollInterval(std::chrono::milliseconds interval) { interval_ = interval; }
    // Opening: the patient's national id into the field, then the list now and every interval
    // until stop(), an unreadable page, GuardedPoll::kFailureLimit failed queries in a row or the
    // holder's end.
    QCoro::Task<LoadSlot::PollEnd> start();
    void stop();
    // A refresh besides the poll.
    QCoro::Task<void> getBatches();
    // A tapped row: a finished job with a source hospital makes that hospital the chosen one.
    void tapBatch(const FhirBatch& batch);
    // The national id to choose a hospital with, when it is exactly 10 characters; otherwise
    // the info toast and nothing.
    std::optional<std::string> nationalIdForChoice() const;
    // Sends the failed job's body again as a new job; refreshes after a success.
    QCoro::Task<void> fetchAgain(FhirBatch batch);

signals:
    void changed();

private:
    // One query: done when polling must stop (the page could not be read), failed when the query
    // was refused or did not reach the server.
    QCoro::Task<GuardedPoll::Step> fetch(LoadSlot::Ticket ticket);

    std::optional<FhirPatient> patient_;
    QString nationalId_;
    std::vector<FhirBatch> batches_;
    std::map<std::string, Patient> patientsById_;
    std::map<std::string, FhirBatch> batchesByPatientId_;
    std::optional<FhirHospital> chosenHospital_;
    std::chrono::milliseconds interval_ = kPollInterval;
    GuardedPoll poll_{this, [this] { emit changed(); }};
    LoadSlot refresh_{this};
    LoadSlot again_{this};
};

} // namespace his
