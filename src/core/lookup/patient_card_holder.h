#pragma once

// The state of the one-line patient card: the patient shown, its allergies and active red flags
// (read from the latest results of their clinical templates) and the blood-group choice.
//
// A new patient empties both lists before its load starts; a reply for an earlier patient, or for
// a card that has gone, changes nothing. A failed load leaves the lists empty and marks the
// failure, so the card never shows another patient's warnings.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/emr/emr_records.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"

namespace his {

// How an allergy's criticality is marked on the card.
enum class AllergyMark { danger, caution };

class PatientCardHolder : public QObject {
    Q_OBJECT
public:
    // The template dialog (templates_dialogs::kFormTemplate) is opened with {mode, isDialog,
    // templateId, patientId, visitId, initialValues, showTemplateLibrary, showButtons}; it answers
    // true (or a saved record) after a save.

    explicit PatientCardHolder(QObject* parent = nullptr);

    // Another patient (by id) empties the lists and loads them; the same patient only replaces
    // the record shown. Without a patient nothing is asked.
    void setPatient(std::optional<Patient> patient);
    void setVisitId(std::optional<std::string> visitId);

    const std::optional<Patient>& patient() const { return patient_; }
    const std::optional<std::string>& visitId() const { return visitId_; }
    const std::vector<Allergy>& allergies() const { return allergies_; }
    const std::vector<std::string>& redFlags() const { return redFlags_; }
    bool isLoading() const { return loading_; }
    // The last load for this patient failed or could not be read.
    bool loadFailed() const { return loadFailed_; }
    // "A+" style, "" without a blood group.
    QString bloodGroupText() const;
    bool hasBlackListReason() const;

    // Loads the allergies and red flags of the patient shown.
    QCoro::Task<void> getFilledTemplate();
    // The allergy (true) or red-flag template dialog for the patient and visit; a save loads the
    // lists again. Without a patient id or a visit id nothing opens.
    QCoro::Task<void> showTemplateDialog(bool allergy);
    // The blood-group choices from the server's option list; nothing when it cannot be read.
    QCoro::Task<std::optional<std::vector<DropdownItem>>> bloodGroupOptions();
    // Sends a patient update holding only the blood group. The card shows the new group only
    // after the server accepted it; a refusal shows the server's message (else "Error").
    QCoro::Task<bool> saveBloodGroup(std::string code);

    static AllergyMark markOf(const Allergy& allergy);
    // The template-dialog arguments for a template.
    Json templateDialogArguments(const std::string& templateId) const;

signals:
    void changed();

private:
    std::optional<Patient> patient_;
    std::optional<std::string> visitId_;
    std::vector<Allergy> allergies_;
    std::vector<std::string> redFlags_;
    bool loading_ = false;
    bool loadFailed_ = false;
    LoadSlot templates_{this};
    LoadSlot options_{this};
    LoadSlot save_{this};
};

} // namespace his
