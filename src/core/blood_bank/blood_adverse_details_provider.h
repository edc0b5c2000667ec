#pragma once

// The state of the adverse reaction form: the reaction shown (none when registering), the
// dialog's mode, the values under their fixed ids, the server's severity and observation-time
// codes, and the observation table (nine rows, one column each for before, after and during the
// transfusion). Choosing a patient looks the patient's bed up: the current bed assignment
// (latest start, not ended), the bed's position, then its location; only the newest choice
// writes the bed and the department. An edit starts from the loaded reaction, so its id and the
// keys the form does not show go back as they came.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/blood_bank/blood_adverse.h"
#include "core/blood_bank/blood_bank_form_state.h"
#include "core/net/load_slot.h"
#include "core/store/app_enums.h"

namespace his {

class BloodAdverseDetailsProvider : public QObject {
    Q_OBJECT
public:
    // Ids 3 and 0 mean something to the form engine; the blood group shown takes none.
    enum Field {
        patient = 1,
        department = 4,  // the location's id
        bed = 6,
        doctor = 7,
        procedure = 8,
        transfusionDay = 9,
        severity = 10,
    };
    static constexpr int kRowCount = 9;
    static constexpr int kColumnCount = 3;  // PRE, POST, DURING
    // The table's row names, shown as they are.
    static const std::array<const char*, kRowCount>& rowNames();
    using Row = std::array<QString, kColumnCount>;

    BloodAdverseDetailsProvider(std::optional<BloodAdverse> record, DialogType type, QObject* parent = nullptr);

    DialogType type() const { return type_; }
    void setType(DialogType type) { type_ = type; }
    const std::optional<BloodAdverse>& record() const { return record_; }
    const BloodBankFormState& state() const { return state_; }
    // Raised by Clear, so that the form is built afresh.
    int formKey() const { return formKey_; }

    // What the fields show: the patient's and the doctor's full names, the patient's blood group,
    // the department's name and the bed.
    const QString& patientName() const { return patientName_; }
    const QString& doctorName() const { return doctorName_; }
    const QString& bloodGroup() const { return bloodGroup_; }
    const QString& departmentName() const { return departmentName_; }

    // The severity codes (the enum reply's bloodAdverse list; empty until it is in) and the
    // position the dropdown shows.
    const std::vector<std::string>& severities() const { return severities_; }
    QString selectedSeverity() const;

    // The observation table, in the order of rowNames().
    const std::array<Row, kRowCount>& table() const { return table_; }

    // Loads the option lists; a failed call leaves everything as it was.
    QCoro::Task<void> getEnums();
    // The engine's report: the patient and the doctor as their records' JSON text ("" when
    // cleared), the severity as its position, every other field as typed.
    void onChangeValues(const FormFieldValues& values);
    void onChangeTableCeil(int row, int column, const QString& text);
    // The opening values again, every cell "0", the option lists reloaded and the form key raised.
    void clear();
    // Patient, bed and doctor given.
    bool validate() const { return state_.isComplete(); }
    // The reaction the form describes, with three observations in PRE, POST, DURING order.
    BloodAdverse build() const;

    // The bed look-up of a patient, then of a location; the newest look-up writes.
    QCoro::Task<void> searchBedPatientAssignmentMap(QString patientId);
    QCoro::Task<void> searchBed(QString bedId, LoadSlot::Ticket ticket);
    QCoro::Task<void> searchLocation(QString locationId);

signals:
    void changed();

private:
    void initValue();
    void initTableRow();
    void takePatient(const QString& recordJson);

    std::optional<BloodAdverse> record_;
    DialogType type_;
    BloodBankFormState state_;
    QString openedAt_;
    int formKey_ = 0;
    QString patientName_;
    QString doctorName_;
    QString bloodGroup_;
    QString departmentName_;
    std::vector<std::string> severities_;
    std::vector<std::string> observationTimes_;
    std::array<Row, kRowCount> table_;
    LoadSlot enums_{this};
    LoadSlot bed_{this};
    LoadSlot location_{this};
};

} // namespace his
