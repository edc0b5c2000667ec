#pragma once

// The surgery request dialog's state: the request form's values (string keys, a chosen
// suggestion's display text under key + "|LABEL"), the ordered surgeon rows, and the request
// sent as a new surgery or as an update of the one being edited. The first surgeon row is the
// main practitioner. Editing keeps the surgery's status, ASA class and every team list it does
// not edit.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/app/form/form_values.h"
#include "core/patient/patient.h"
#include "core/store/app_enums.h"
#include "core/theatre/theatre_records.h"

namespace his {

class OTAddSurgeryProvider : public QObject {
    Q_OBJECT
public:
    using SurgeryPtr = std::shared_ptr<Surgery>;

    // One surgeon row: the chosen practitioner's display name and id; both empty for a new row.
    struct SurgeonRow {
        std::string name;
        std::string id;
        bool operator==(const SurgeonRow&) const = default;
    };

    // What the send button needs the user to fill in first.
    struct Missing {
        bool date = false;
        bool time = false;
        std::vector<int> emptySurgeonRows;
        bool any() const { return date || time || !emptySurgeonRows.empty(); }
    };

    enum class SendResult {
        incomplete,  // a date, time or surgeon is missing; nothing was sent
        refused,     // the server refused; the error popup was shown
        created,
        updated,     // the success toast was shown
    };

    // Seeds the values at once; for a surgery, its surgeon rows follow when its team is joined.
    OTAddSurgeryProvider(std::optional<Patient> patient, DialogType mode, SurgeryPtr surgery,
                         std::optional<std::string> fromLocationId, QObject* parent = nullptr);

    DialogType mode() const { return mode_; }
    const SurgeryPtr& surgery() const { return surgery_; }
    const std::optional<Patient>& patient() const { return patient_; }
    // Changes whenever the form is to be built again (after a clear).
    int formKey() const { return formKey_; }
    const FormValues& values() const { return values_; }
    const std::vector<SurgeonRow>& surgeons() const { return surgeons_; }
    bool isEditable() const { return mode_ != DialogType::view; }
    // The patient can be chosen in the form: none was given and the mode allows changes.
    bool isPatientEditable() const { return !patient_ && isEditable(); }
    // The surgery's team has been joined into the rows (at once without a surgery).
    bool isTeamLoaded() const { return teamLoaded_; }

    // The form's change callback; does not notify.
    void setUpdatedValues(FormValues values) { values_ = std::move(values); }
    void addSurgeon();
    void removeSurgeon(int index);
    // The chosen suggestion's value (a practitioner's JSON) replaces the row; text that is no
    // practitioner empties it. Does not notify.
    void onChangeSurgeon(int index, const QString& value);
    // Empties the values and asks for a new form; the surgeon rows stay.
    void clear();

    Missing missing() const;
    // The body of the request; nothing while something is missing.
    std::optional<CreateSurgeryRequestModel> requestBody() const;
    // Sends the request: a new surgery in create mode, an update otherwise.
    QCoro::Task<SendResult> createSurgeryRequest();

signals:
    void changed();

private:
    QCoro::Task<void> initValues();
    std::optional<DateTime> plannedStart() const;
    std::string text(const char* key) const;

    std::optional<Patient> patient_;
    DialogType mode_;
    SurgeryPtr surgery_;
    std::optional<std::string> fromLocationId_;
    // The surgery's team as it came, so an update keeps the roles this dialog does not edit.
    CreateSurgeryRequestModel keptTeam_;
    int formKey_ = 0;
    FormValues values_;
    std::vector<SurgeonRow> surgeons_;
    bool teamLoaded_ = false;
};

} // namespace his
