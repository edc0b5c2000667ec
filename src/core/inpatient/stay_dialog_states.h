#pragma once

// What five dialogs of an inpatient stay load when they open: the stay's insurance claim (the
// insurance type, a registered claim line with its DRG, codes and cost), the citizen's insurance
// service history, the referral approvals, the discharge-date extension and the ward transfer's
// read-only facts with the current ward.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/directory/location.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"
#include "core/orders/code_entries.h"
#include "core/orders/emd_records.h"
#include "core/orders/solr_response.h"
#include "core/patient/patient.h"

namespace his {

// The index look-ups of the insurance dialog, each answering suggestions whose value is the
// document's JSON text (the autocomplete sources of ICD-10, ICD-9 and the service sub-types).
struct InsuranceCodeSources {
    std::function<QCoro::Task<std::vector<AutocompleteItem>>(QString text)> icd10;
    std::function<QCoro::Task<std::vector<AutocompleteItem>>(QString parent)> icd9;
    std::function<QCoro::Task<std::vector<AutocompleteItem>>(std::string code)> hsSubType;
};

// What the insurance dialog's operations need of the dialog: its popups and toasts (texts are
// translation keys or the server's own words), the note prompt, the cancel's reason prompt over
// it, and closing it.
class IpdInsuranceView {
public:
    virtual ~IpdInsuranceView() = default;
    virtual void showError(const QString& text) = 0;
    virtual void showInfo(const QString& text) = 0;
    virtual void toastSuccess(const QString& text) = 0;
    virtual void toastInfo(const QString& text) = 0;
    // The note dialog, titled and prefilled; its text once saved (at least minLength
    // characters), nothing when it was closed.
    virtual QCoro::Task<std::optional<QString>> askNote(QString title, QString initialText, int minLength) = 0;
    // What the insurer's cancel asks its reason over; null: the current screen.
    virtual QObject* screen() = 0;
    // Closes the dialog with its answer (the opener then reads the claim line again).
    virtual void close(bool result) = 0;
};

// The patient's fingerprint for a visit: its image as base64 text, empty text when none was
// captured, nothing when the capture failed.
class FingerprintSource {
public:
    virtual ~FingerprintSource() = default;
    virtual QCoro::Task<std::optional<std::string>> capture(std::string visitId) = 0;
};

// The fingerprint program of the workstation.
FingerprintSource& companionFingerprints();

// The inpatient insurance dialog: the insurance type from the patient's insurance category and,
// for a claim line already registered with the insurer, its DRG, sub-type, codes, cost and
// complexity grade. The loading flag is on while any lookup or sending step runs. It creates and
// cancels the stay's seal, files the claim line and asks the referral approval.
class IpdInsuranceInfoState : public QObject {
    Q_OBJECT
public:
    IpdInsuranceInfoState(Admission admission, std::optional<EmdDiagnosis> emdDiagnosis, InsuranceCodeSources sources,
                          QObject* parent = nullptr);

    // The complexity grades "A", "B", "C", "X" (label and value alike).
    static const std::vector<DropdownItem>& complexityGrades();

    // The insurance type from the patient's "emdType" (the first type whose label contains it),
    // then init.
    QCoro::Task<void> initState();
    // Loads a registered claim line: its DRG lookup, then its type, grade and DRG text. A line
    // without a service number loads nothing.
    QCoro::Task<void> init();
    // The DRG document's JSON text: its three codes looked up together, then the insurer's cost.
    QCoro::Task<void> getHicsCost(QString drgText);
    QCoro::Task<void> getIcd10ByCode(QString code);
    QCoro::Task<void> getIcd9ByCode(QString code);
    QCoro::Task<void> getHsSubtype(std::optional<std::int64_t> code);
    void toggleLoading();

    // Without a view nothing is shown and nothing closes; without a source the workstation's
    // fingerprint program is used. Both stay owned by the caller.
    void setView(IpdInsuranceView* view) { view_ = view; }
    void setFingerprints(FingerprintSource* source) { fingerprints_ = source; }

    // The seal: the logged-in practitioner's register number, the visit, the fingerprint, then
    // the insurer's answer; true once the insurer took it (the dialog then closes with true).
    QCoro::Task<bool> saveEmdService();
    // Cancels the seal with the attending doctor's register number; true once cancelled.
    QCoro::Task<bool> cancelEmdService();
    // The note (at least 30 characters, prefilled with the request's 3а/3б/3в), the claim line,
    // then the approval request.
    QCoro::Task<void> emdSetApproval();
    // Files the claim line with the note; true once the server created it.
    QCoro::Task<bool> saveEmdVisit(QString description);

    // A sealed stay: the claim line carries the insurer's service number.
    bool isSealed() const;
    bool isInsured() const { return isInsured_; }
    // Ignored for a sealed stay.
    void setInsured(bool insured);
    // The category, DRG, sub-type and complexity inputs.
    bool inputsEnabled() const { return !isSealed() && isInsured_; }
    struct Buttons {
        bool approval = false;    // "Заалт үүсгэх"
        bool seal = false;        // "Битүүмж үүсгэх"
        bool cancelSeal = false;  // "Битүүмж цуцлах"
    };
    // The approval list is always offered.
    Buttons buttons() const;
    const std::optional<EmdApproval>& approval() const { return approval_; }
    // The DRG field cleared: no DRG entry (the cost row stays).
    void clearDrg();
    void setHsType(std::optional<HsSubType> value);
    void setHsSubType(std::optional<HsSubType> value);
    // How many DRG lookups are running.
    int runningLookups() const { return runningLookups_; }

    const Admission& admission() const { return admission_; }
    bool isEditable() const { return isEditable_; }
    const std::optional<QString>& insuranceType() const { return insuranceType_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<DrgDiagnose>& drgDiagnose() const { return drgDiagnose_; }
    const std::optional<EmdHicsCost>& hicsCost() const { return hicsCost_; }
    const std::optional<EmdDiagnosis>& emdDiagnosis() const { return emdDiagnosis_; }
    const std::optional<HsSubType>& hsType() const { return hsType_; }
    const std::optional<HsSubType>& hsSubType() const { return hsSubType_; }
    const std::optional<QString>& complexityGrade() const { return complexityGrade_; }
    const std::optional<ICD10>& icd10() const { return icd10_; }
    const std::optional<Icd9>& icd9() const { return icd9_; }
    const QString& icd10Text() const { return icd10Text_; }
    const QString& icd9Text() const { return icd9Text_; }
    const QString& drgText() const { return drgText_; }
    const QString& hsTypeText() const { return hsTypeText_; }
    const QString& hsSubTypeText() const { return hsSubTypeText_; }

    void setInsuranceType(std::optional<QString> value);
    void setComplexityGrade(std::optional<QString> value);

signals:
    void changed();

private:
    void setLoading(bool on);
    void report(bool error, const QString& text);

    Admission admission_;
    InsuranceCodeSources sources_;
    IpdInsuranceView* view_ = nullptr;
    FingerprintSource* fingerprints_ = nullptr;
    bool isInsured_ = true;
    std::optional<EmdApproval> approval_;
    int runningLookups_ = 0;
    int sending_ = 0;
    bool manualLoading_ = false;
    LoadSlot drgChoice_{this};
    bool isEditable_ = true;
    std::optional<QString> insuranceType_ = QStringLiteral("0");
    bool isLoading_ = false;
    std::optional<DrgDiagnose> drgDiagnose_;
    std::optional<EmdHicsCost> hicsCost_;
    std::optional<EmdDiagnosis> emdDiagnosis_;
    std::optional<HsSubType> hsType_, hsSubType_;
    std::optional<QString> complexityGrade_;
    std::optional<ICD10> icd10_;
    std::optional<Icd9> icd9_;
    QString icd10Text_, icd9Text_, drgText_, hsTypeText_, hsSubTypeText_;
};

// Whether a national register number may be asked for: digits and letters only, not empty.
bool isRegisterNumberText(const QString& text);

// The state health-insurance patient dialog: the citizen's service history by register number,
// newest first, and the row the user picks.
class EmdPatientInfoState : public QObject {
    Q_OBJECT
public:
    explicit EmdPatientInfoState(Patient patient, QObject* parent = nullptr);

    const Patient& patient() const { return patient_; }
    const QString& registerNumber() const { return registerNumber_; }
    void setRegisterNumber(QString text);
    bool isLoading() const { return isLoading_; }
    const std::optional<EmdPatientDetails>& emdPatientDetails() const { return reply_; }
    const std::vector<EmdPatientDetail>& details() const { return details_; }
    const std::vector<EmdPatientDetail>& shownDetails() const { return shownDetails_; }
    void setShownDetails(std::vector<EmdPatientDetail> rows);
    const std::optional<EmdPatientDetail>& selectedDetail() const { return selectedDetail_; }
    void select(std::optional<EmdPatientDetail> detail);

    // Nothing for an empty register number; a number with other than digits and letters tells
    // so and asks nothing. Otherwise the history, newest first (a row without a date counts as
    // now); a failure shows the server's message or "Error".
    QCoro::Task<void> getEmdPatientDetails();

    // Newest first by "createdDate"; a row without one counts as `now`; rows of equal dates keep
    // their order.
    static void sortNewestFirst(std::vector<EmdPatientDetail>& rows, const DateTime& now);

    // The table's search over the rows held: each "serviceNumber" term keeps the rows whose
    // number holds its value (letter case and "%" ignored); without terms every row is shown.
    void filterDetails(const BaseFilter& filter);
    // Whether a row may be cancelled: its status says the service is still running.
    static bool isCancellable(const EmdPatientDetail& row);
    // The row's forced cancellation: the hospital's claim line of that service number must
    // exist, then the insurer's cancel (its reason asked over `screen`); done, the history is
    // read again.
    QCoro::Task<void> cancel(std::string serviceNumber, QObject* screen);
    QCoro::Task<bool> cancelService(std::string serviceNumber, EmdDiagnosis claimLine, QObject* screen);

signals:
    void changed();

private:
    Patient patient_;
    QString registerNumber_;
    bool isLoading_ = false;
    std::optional<EmdPatientDetails> reply_;
    std::vector<EmdPatientDetail> details_, shownDetails_;
    std::optional<EmdPatientDetail> selectedDetail_;
    LoadSlot load_{this};
    LoadSlot cancel_{this};
};

// The insurance approval list dialog: the patient's referral approvals.
class EmdApprovalListState : public QObject {
    Q_OBJECT
public:
    explicit EmdApprovalListState(Patient patient, QObject* parent = nullptr);

    const Patient& patient() const { return patient_; }
    const std::vector<EmdApproval>& approvals() const { return approvals_; }
    // Nothing without a usable register number; a failure keeps the list empty, silently.
    QCoro::Task<void> getEmdApprovalList();

signals:
    void changed();

private:
    Patient patient_;
    std::vector<EmdApproval> approvals_;
    LoadSlot load_{this};
};

// The discharge-date extension dialog: starts on the admission's discharge date.
class ExtendDateState : public QObject {
    Q_OBJECT
public:
    explicit ExtendDateState(std::optional<DateTime> date, QObject* parent = nullptr);

    const std::optional<DateTime>& selectedDate() const { return selectedDate_; }
    void setSelectedDate(std::optional<DateTime> date);

signals:
    void changed();

private:
    std::optional<DateTime> selectedDate_;
};

// The ward transfer dialog: four read-only facts of the stay, the ward the patient lies in (the
// parent of the stay's room), the chosen priority, target ward and diagnosis, and the remarks.
class IPDTransferWardState : public QObject {
    Q_OBJECT
public:
    explicit IPDTransferWardState(Admission admission, QObject* parent = nullptr);

    // getCurrentWard, then initForm.
    void initState();
    // The four read-only text fields {"type", "label", "id", "isEnabled", "value"}.
    void initForm();
    // Reads the parent of the stay's room; a stay without a room asks nothing.
    QCoro::Task<void> getCurrentWard();

    const Admission& admission() const { return admission_; }
    const std::vector<Json>& detailFields() const { return detailFields_; }
    const std::optional<Location>& currentWard() const { return currentWard_; }
    const std::optional<QString>& priority() const { return priority_; }
    void setPriority(std::optional<QString> value);
    const std::optional<Location>& targetWard() const { return targetWard_; }
    void setTargetWard(std::optional<Location> ward);
    const std::optional<std::string>& diagnoseId() const { return diagnoseId_; }
    void setDiagnoseId(std::optional<std::string> id);
    const QString& remarks() const { return remarks_; }
    void setRemarks(QString text);
    // The request's primary diagnosis as the diagnosis field starts with; empty without one.
    QString startingDiagnosisText() const;

    // Sends what is filled in; answers whether the server took it. A failure shows the server's
    // message, else "Failed".
    QCoro::Task<bool> transferPatient();

signals:
    void changed();

private:
    Admission admission_;
    std::vector<Json> detailFields_;
    std::optional<Location> currentWard_;
    std::optional<QString> priority_ = QStringLiteral("ROUTINE");
    std::optional<Location> targetWard_;
    std::optional<std::string> diagnoseId_;
    QString remarks_;
    LoadSlot ward_{this};
    LoadSlot send_{this};
};

} // namespace his
