#pragma once

// The simpler nursing view ("/nursing-patient-detail"): the patient chosen in the application's
// picker, one of whose visits the nurse picks from the patient's appointment history; that
// visit's record explorer in the nursing role and its patient and pharmacy order tables. Another visit
// builds the record parts again for it.

#include <string>

#include <QCoroTask>
#include <QWidget>

#include "core/emr/record_contexts.h"
#include "core/nursing/nursing_provider.h"

class QLabel;

namespace his {

class PatientOrderTable;
class PharmacyOrderTable;
class RecordExplorer;
class SimpleProfileCard;
template <class T> class ContextScope;

class NursingEmrScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/nursing-patient-detail";

    explicit NursingEmrScreen(QWidget* parent = nullptr);

    NursingEmrProvider& provider() { return provider_; }
    SimpleProfileCard* profileCard() const { return profile_; }
    RecordExplorer* recordExplorer() const { return explorer_; }
    QWidget* orderTablesSlot() const { return orderTables_; }
    PatientOrderTable* patientOrders() const { return patientOrders_; }
    PharmacyOrderTable* pharmacyOrders() const { return pharmacyOrders_; }
    QLabel* hint() const { return hint_; }
    // How many times the record parts were built.
    int recordBuilds() const { return recordBuilds_; }

private:
    // The first patient the picker left, while this screen's tab is current, after the frame:
    // they become the chosen patient, the picker's list is emptied, and their appointment
    // history opens to choose the visit.
    void takeChosenPatient();
    QCoro::Task<void> chooseVisit(std::string patientId);
    void render();

    NursingEmrProvider provider_;
    ContextScope<RecordContext>* recordScope_ = nullptr;
    SimpleProfileCard* profile_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* recordSlot_ = nullptr;
    RecordExplorer* explorer_ = nullptr;
    QWidget* orderTables_ = nullptr;
    PatientOrderTable* patientOrders_ = nullptr;
    PharmacyOrderTable* pharmacyOrders_ = nullptr;
    std::string shownVisitId_;
    bool patientPosted_ = false;
    int recordBuilds_ = 0;
};

} // namespace his
