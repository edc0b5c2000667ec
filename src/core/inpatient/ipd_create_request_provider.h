#pragma once

// The admission request form's state: what the opener gave (the request when editing, the
// patient, the requesting doctor, the visit, the base type, the sending location and the
// emergency case), one map of values for both forms and both extra diagnosis pickers, the
// pickers' flags, the default ward and the sending location; the opening fetches and the save
// that creates the request (POST) or rewrites the edited one (PUT).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include "core/app/form/form_values.h"
#include "core/base/value_label_items.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"
#include "core/store/app_enums.h"

namespace his {

// The keys of the form values.
namespace AdmissionRequestKeys {
inline constexpr const char* requestedDate = "requestedDate";
inline constexpr const char* priority = "priority";
inline constexpr const char* locationId = "locationId";
inline constexpr const char* admissionDate = "admissionDate";
inline constexpr const char* primaryDiagnosis = "primaryDiagnosisIcd10";
inline constexpr const char* requestedBy = "requestedBy";
inline constexpr const char* accompanyingDiagnosis = "accompanyingDiagnosisIcd10";
inline constexpr const char* complicationDiagnosis = "diagnosisOfComplicationsIcd10";
inline constexpr const char* threeA = "threeA";
inline constexpr const char* threeB = "threeB";
inline constexpr const char* threeV = "threeV";
inline constexpr const char* note = "note";
// What a search cell shows for its key.
std::string labelOf(const std::string& key);
} // namespace AdmissionRequestKeys

// What the form is opened with; everything but the mode may be absent.
struct IPDCreateRequestInputs {
    DialogType mode = DialogType::create;
    std::optional<AdmissionQueue> request;  // the edited request
    std::optional<Patient> patient;
    std::optional<Practitioner> practitioner;  // the requesting doctor
    std::optional<std::string> visitId;
    std::string baseType = "IPD";  // or "ICU"
    std::optional<std::string> fromLocationId;
    std::optional<std::string> emergencyCaseId;
};

// The visit's main clinical values by patient and visit id ("note": the progress-note lines).
using VisitMainDataSource = std::function<QCoro::Task<Json>(std::string patientId, std::string visitId)>;

// What the state needs of its dialog.
class IPDCreateRequestView {
public:
    virtual ~IPDCreateRequestView() = default;
    // The main form's required check; the messages of the cells that fail (each shown under its cell).
    virtual QStringList validateMainForm() = 0;
    // Closes the dialog with true after the request was saved.
    virtual void closeSaved() = 0;
};

class IPDCreateRequestProvider : public QObject {
    Q_OBJECT
public:
    // Starts init. `visitMainData` may be empty (no progress note is read).
    IPDCreateRequestProvider(IPDCreateRequestInputs inputs, VisitMainDataSource visitMainData,
                             IPDCreateRequestView* view, QObject* parent = nullptr);

    // "Routine", "Emergency", "ASAP", "Urgent" with their stored codes.
    static const std::vector<DropdownItem>& priorityOptions();

    const IPDCreateRequestInputs& inputs() const { return inputs_; }
    bool isCreate() const { return inputs_.mode == DialogType::create; }
    bool isEditable() const { return inputs_.mode != DialogType::view; }
    const std::optional<Practitioner>& practitioner() const { return inputs_.practitioner; }
    // From creation until the opening steps have run (the values are filled by then).
    bool isLoading() const { return isLoading_; }
    bool isSaving() const { return isSaving_; }
    bool showsAccompanying() const { return showAccompanying_; }
    bool showsComplication() const { return showComplication_; }
    const FormValues& values() const { return values_; }
    // The text form of one value ("" for none).
    std::string text(const std::string& key) const;
    const std::optional<Location>& defaultWard() const { return defaultWard_; }
    const std::optional<Location>& fromLocation() const { return fromLocation_; }

    // The opening sequence: for a new request the logged-in doctor and the default ward, then the
    // values; the sending location and the progress note are fetched without waiting.
    QCoro::Task<void> init();
    // The logged-in user becomes the requesting doctor (nothing changes without one).
    void getLoggedUser();
    // The first ward of a base type other than "IPD" becomes the default ward.
    QCoro::Task<void> searchWard();
    QCoro::Task<void> getLocation();
    // Fills "note" with the visit's progress-note lines, unless "Remarks" was typed into.
    QCoro::Task<void> getDiagnose();
    void initValues();

    // The edited cells' entries laid over the values; the others stay.
    void onChangedValues(const FormValues& changes);
    // A suggestion of a picker (the ICD-10 document's JSON): its "id" is the picker's code; an
    // empty or unreadable one clears it.
    void onChooseDiagnose(const AutocompleteItem& item, bool accompanying);
    // Shows or folds a picker; folding clears its code.
    void toggleDiagnose(bool accompanying);

    // The request made of the values.
    CreateBodyAdmissionQueue body() const;
    // Checks the main form and sends; one request at a time. Success closes the dialog with true
    // and tells "Successfully"; a failure shows the server's message (or that the request was kept
    // for a resend) and keeps every value. True on success.
    QCoro::Task<bool> save();

signals:
    void changed();
    // The opening fetches changed a value a form shows ("note").
    void valueFilled(const std::string& key);

private:
    IPDCreateRequestInputs inputs_;
    VisitMainDataSource visitMainData_;
    IPDCreateRequestView* view_;
    bool isLoading_ = true;
    bool isSaving_ = false;
    bool showAccompanying_ = false;
    bool showComplication_ = false;
    bool noteTyped_ = false;
    FormValues values_;
    std::optional<Location> defaultWard_;
    std::optional<Location> fromLocation_;
    LoadSlot ward_{this};
    LoadSlot location_{this};
    LoadSlot diagnose_{this};
};

} // namespace his
