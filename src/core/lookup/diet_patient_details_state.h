#pragma once

// The patient section of the diet advice entry form. Choosing an admission (its whole record as
// the suggestion's JSON value) fills the section's texts, the gender, the admission date and the
// diagnosis, and hands up to the form the patient id, the visit id and the bed, room and ward
// references, in that order; every choice replaces all of them, and clearing the patient hands
// up empty ones. The diagnosis text comes from a lookup of the admission's ICD-10 code; only the
// newest lookup applies.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/lab/tube.h"
#include "core/net/load_slot.h"

namespace his {

// The section's six reports, in this order of role. A reference of none is no reference.
struct DietPatientReports {
    std::function<void(const QString& patientId)> patientId;
    std::function<void(const QString& visitId)> visitId;
    std::function<void(const std::optional<Tube>& bed)> bed;
    std::function<void(const std::optional<Tube>& room)> room;
    std::function<void(const std::optional<Tube>& ward)> ward;
    std::function<void(const QString& instructions)> instructions;
};

class DietPatientDetailsState : public QObject {
    Q_OBJECT
public:
    // The keys of the section's texts.
    static constexpr const char* kPatientName = "Patient_Name";
    static constexpr const char* kAge = "Age";
    static constexpr const char* kWard = "Ward";
    static constexpr const char* kBed = "Bed_id";
    static constexpr const char* kRoom = "Room";
    static constexpr const char* kInstruction = "Instruction";
    static constexpr const char* kDoctor = "Doctor";
    static constexpr const char* kDiagnosis = "Diagnosis";

    explicit DietPatientDetailsState(DietPatientReports reports, QObject* parent = nullptr);

    // "MALE" "1", "FEMALE" "2", "OTHER" "3", labels translated.
    static std::vector<DropdownItem> genderChoices();

    // The text under a key ("" for a key never written).
    QString text(const std::string& key) const;
    const std::optional<QString>& gender() const { return gender_; }
    const std::optional<DateTime>& admissionDate() const { return admissionDate_; }
    const std::string& patientId() const { return patientId_; }
    const std::string& visitId() const { return visitId_; }
    const std::string& diagnosisCode() const { return diagnosisCode_; }
    const std::string& diagnosisText() const { return diagnosisText_; }

    // The admission chosen in the patient field; an empty choice (a cleared field) is ignored.
    void onChangedPatient(const AutocompleteItem& choice);
    // The patient field's clear control: the section's admission values go, and the form's
    // patient, visit and references with them.
    void clearPatient();
    // A ward, room or bed chosen by hand: a reference of the choice's value and label.
    void onChangedWard(const AutocompleteItem& choice);
    void onChangedRoom(const AutocompleteItem& choice);
    void onChangedBed(const AutocompleteItem& choice);
    void setInstruction(const QString& text);
    // The shown gender and admission date, kept by the section only.
    void setGender(std::optional<QString> value);
    void setAdmissionDate(std::optional<DateTime> date);

    // The first hit's "PARENT - NAMEF" becomes the diagnosis; no hit shows the code, a failed
    // lookup empties it.
    QCoro::Task<void> searchICD10(std::string code);

signals:
    void changed();
    // The texts the section writes itself (an admission, a clear, a lookup) changed: the fields
    // show them again.
    void textsWritten();

private:
    void setText(const char* key, std::string value);
    void wrote();

    DietPatientReports reports_;
    std::map<std::string, QString> texts_;
    std::optional<QString> gender_;
    std::optional<DateTime> admissionDate_;
    std::string patientId_, visitId_, diagnosisCode_, diagnosisText_;
    LoadSlot lookup_{this};
};

} // namespace his
