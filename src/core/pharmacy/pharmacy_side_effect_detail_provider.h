#pragma once

// The state of the national adverse drug reaction sheet: its values by body key, the chosen
// patient and reporter, the sheet's dates, and the sending of the report.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/app/form/form_values.h"
#include "core/base/json.h"
#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/directory/practitioner.h"
#include "core/net/load_slot.h"
#include "core/orders/order_bodies.h"
#include "core/patient/patient.h"

namespace his {

// The keys of the sheet's values, as the report body names them.
namespace side_effect_keys {
inline constexpr const char* kWeight = "weight";
inline constexpr const char* kHeight = "height";
// Kept on the sheet only: the report body has no key for it.
inline constexpr const char* kPatientCharacter = "patientCharacter";
inline constexpr const char* kPreviousDrug = "previousSideEffectDrugId";
inline constexpr const char* kDrug = "drugId";
inline constexpr const char* kDrugType = "drugType";
inline constexpr const char* kDiagnosis = "diagnosesId";
inline constexpr const char* kSingleDose = "singleDose";
inline constexpr const char* kDailyDose = "dailyDose";
inline constexpr const char* kLevel = "sideEffectLevel";
inline constexpr const char* kSymptom = "sideEffectSymptom";
inline constexpr const char* kAction = "action";
inline constexpr const char* kChanges = "changes";
inline constexpr const char* kOutcome = "endSideEffect";
} // namespace side_effect_keys

class PharmacySideEffectDetailProvider : public QObject {
    Q_OBJECT
public:
    explicit PharmacySideEffectDetailProvider(QObject* parent = nullptr);
    ~PharmacySideEffectDetailProvider() override;

    // The sheet's fixed texts and options, in the sheet's order.
    static const QStringList& instructions();
    static const QStringList& drugForms();
    static const QStringList& patientCharacteristics();
    static const std::vector<DropdownItem>& levels();  // "Түвшин N" with the value "N"
    static const QStringList& actions();
    static const QStringList& changes();
    static const QStringList& outcomes();

    // Weight and height: empty text or a decimal number (blanks around it ignored).
    static bool isDecimalText(const QString& text);

    const FormValues& values() const { return values_; }
    // The text stored under the key; nothing when none is.
    std::optional<QString> textOf(const std::string& key) const;
    const std::optional<Patient>& patient() const { return patient_; }
    const std::optional<Practitioner>& reporter() const { return reporter_; }
    const std::optional<DateTime>& reactionStartDate() const { return reactionStartDate_; }
    const std::optional<DateTime>& drugStartDate() const { return drugStartDate_; }
    const std::optional<DateTime>& drugEndDate() const { return drugEndDate_; }
    // The report date of the reporter's block; kept apart from the drug stop date and not sent.
    const std::optional<DateTime>& reportDate() const { return reportDate_; }
    bool isSaving() const { return saving_; }

    // Shown values of section I and the reporter's block; empty without their person.
    QString birthDateText() const;  // "dd/MM/yyyy"
    QString ageText() const;
    QString genderText() const;  // "Male" / "Female" translated; empty for another value
    QString reporterPhone() const;
    QString reporterRoles() const;

    // The drugs taken at the same time (section IV): rows typed on the sheet, kept while it is
    // open and not sent (the report has no key for them). Each row is a map of the keys of
    // concomitantKeys() with an "id" of its own.
    static const std::vector<std::string>& concomitantKeys();
    const std::vector<Json>& concomitantDrugs() const { return concomitantDrugs_; }
    // A row of the typed values (the known keys only); an empty one adds nothing.
    void addConcomitantDrug(const Json& values);
    // The row with the id takes the typed values; another id changes nothing.
    void updateConcomitantDrug(const std::string& id, const Json& values);
    void removeConcomitantDrug(const std::string& id);

    // Stores the value under the key (a null value clears it) and notifies.
    void onChangeValues(const std::string& key, FormValue value);
    // The suggestion's value is the record's JSON text; an empty or unreadable one clears.
    void setPatient(const AutocompleteItem& item);
    void setReporter(const AutocompleteItem& item);
    // A drug suggestion stores the drug's ERP id as an integer under the key.
    void chooseDrug(const std::string& key, const AutocompleteItem& item);
    // An ICD-10 suggestion stores the entry's id text.
    void chooseDiagnosis(const AutocompleteItem& item);
    void setStartTime(std::optional<DateTime> dateTime);
    void setDrugStartTime(std::optional<DateTime> dateTime);
    void setDrugEndTime(std::optional<DateTime> dateTime);
    void setReportDate(std::optional<DateTime> dateTime);

    // The report as it is sent: the values with the patient, the reporter and the three dates
    // (drug start → "startDate", drug stop → "endDate", reaction start → "sideEffectStartDate").
    // Raises RecordReadError for a weight or height that is no number.
    CreateBodySideEffect body() const;

    // Sends the report once: true when the server took it (the success toast shown). A failure
    // shows the server's message, or "Алдаа", and keeps every value; a press while one report
    // is on its way sends nothing.
    QCoro::Task<bool> save();

signals:
    void changed();

private:
    FormValues values_;
    std::optional<Patient> patient_;
    std::optional<Practitioner> reporter_;
    std::optional<DateTime> reactionStartDate_;
    std::optional<DateTime> drugStartDate_;
    std::optional<DateTime> drugEndDate_;
    std::optional<DateTime> reportDate_;
    std::vector<Json> concomitantDrugs_;
    int nextConcomitantId_ = 1;
    bool saving_ = false;
    LoadSlot sending_{this};
};

} // namespace his
