#pragma once

// The state of physiotherapy enrolment (one holder per dialog, one per patient tile), of the
// physiotherapy patient list and of its plan update dialog. Everything stays on the workstation:
// only the suggestion fields ask the server.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/base/keyed_rows.h"
#include "core/day_service/physio_therapy.h"
#include "core/patient/patient.h"

namespace his {

using PhysioFieldValues = std::map<int, QString>;

namespace physio_form {
// The plan form's field ids.
inline constexpr int kWardType = 1;
inline constexpr int kDoctor = 2;
inline constexpr int kDiagnosis = 3;
inline constexpr int kStartDate = 4;
inline constexpr int kEndDate = 5;
inline constexpr int kLength = 6;
// A service row's field ids.
inline constexpr int kService = 0;
inline constexpr int kDay = 1;
inline constexpr int kBodyPart = 2;

// The ward types of the plan form's dropdown, in order.
std::vector<std::string> wardTypes();
// The body parts of a service row's dropdown, in order.
QStringList bodyParts();

// A plan's length in days from two date texts ("yyyy-MM-dd", or with a time of day), counting
// both ends: the same day gives 1, the 1st to the 8th gives 8, either order. None when a text
// does not read.
std::optional<std::int64_t> inclusiveLength(const QString& start, const QString& end);
// The ward dropdown's report as its code: a code as it stands, an option's position ("0") or its
// translated label; none for anything else.
std::optional<std::string> wardTypeCode(const QString& reported);
} // namespace physio_form

// The patients of one enrolment dialog still to be enrolled.
class PhysioTherapyEnrollPatientProvider : public QObject {
    Q_OBJECT
public:
    explicit PhysioTherapyEnrollPatientProvider(std::vector<Patient> patients, QObject* parent = nullptr);

    const std::vector<Patient>& patients() const { return patients_; }
    // Says the plan is kept only while the planner is open, takes the patient at `index` off the
    // list and notifies; false for an index out of range (nothing changes).
    bool enroll(int index);

signals:
    void changed();

private:
    std::vector<Patient> patients_;
};

// One patient's tile: the plan form's values and the service rows.
class PhysioTherapyEnrollPatientListTileProvider : public QObject {
    Q_OBJECT
public:
    using OnEnroll = std::function<void(const PhysioTherapyModelDemoModel& plan)>;
    struct ServiceRow {
        int key = 0;  // stays with the row while others come and go
        PhysioFieldValues values;
    };

    PhysioTherapyEnrollPatientListTileProvider(Patient patient, OnEnroll onEnroll, QObject* parent = nullptr);

    const Patient& patient() const { return patient_; }
    static std::vector<int> requiredIds() { return {1, 2, 3, 4, 5}; }
    const std::vector<ServiceRow>& serviceRows() const { return serviceRows_.rows(); }
    int indexOf(int key) const { return serviceRows_.indexOf(key); }
    const std::vector<Service>& chosenServices() const { return chosenServices_; }
    // Field id to text; the ward type as its code, the dates as the form reports them.
    const PhysioFieldValues& values() const { return values_; }
    int formKey() const { return formKey_; }

    // Ward type REHABILITATION, both dates today ("yyyy-MM-dd") and their length; no rows.
    void initForm();
    // Takes every reported entry; the ward type as its code; the length from the two dates.
    void onChangeValues(const PhysioFieldValues& values);
    void onAddMoreService();
    // The row's reported values; a chosen service (its JSON under id 0) is kept among
    // chosenServices. An index out of range changes nothing.
    void onUpdateService(int index, const PhysioFieldValues& values);
    void removeService(int index);
    // The ids 1 to 5 filled, at least one service row, and every row with a chosen service and a
    // day count that is a whole number of at least 1.
    bool validate() const;
    // The plan of the values. A plan shorter than its longest service shows the info popup and
    // keeps everything; else the plan goes to the tile's callback. The plan when it went.
    std::optional<PhysioTherapyModelDemoModel> enroll();
    // Back to the first values with no rows; a new formKey rebuilds the form.
    void clear();

    // The service a row names (its JSON under id 0), found among chosenServices.
    const Service* serviceOf(const ServiceRow& row) const;
    // A row's day count; none unless it is a whole number of at least 1.
    static std::optional<std::int64_t> dayCountOf(const ServiceRow& row);

signals:
    void changed();

private:
    void initialValues();
    void updateLength();

    Patient patient_;
    OnEnroll onEnroll_;
    KeyedRows<ServiceRow> serviceRows_;
    std::vector<Service> chosenServices_;
    PhysioFieldValues values_;
    int formKey_ = 0;
};

// The patient list's rows, its selected row and its finished rows; nothing leaves the screen.
class PhysioTherapyAppointmentListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDone = "DONE";
    static constexpr const char* kCancelled = "CANCELLED";
    static constexpr const char* kFinished = "FINISHED";

    explicit PhysioTherapyAppointmentListProvider(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<PhysioTherapy>& selected() const { return selected_; }
    const std::vector<PhysioTherapy>& finished() const { return finished_; }
    const std::vector<PhysioTherapy>& rows() const { return rows_; }

    // "Start": the row shows in the side panel.
    void select(const PhysioTherapy& row);
    // The selected row takes the status and the panel closes; nothing without a selection.
    void save(const std::string& status);
    void removeSelected();
    // A row read from the grid's values. Values that do not read (no "patient" object, no
    // integer "id") give an error toast and change nothing. A row whose id is 0 or already taken
    // gets the next free id, so that every row can be found again. True when added.
    bool addNewAppointment(const Json& values);
    // The row whose id, as decimal text, is `id` is replaced by the row read from the values
    // (keeping its id); an unknown id or values that do not read change nothing.
    bool updateAppointment(const std::string& id, const Json& values);
    // The row (found by its id) takes the status: CANCELLED, or FINISHED for a discharge.
    bool cancelTherapy(const PhysioTherapy& row, const std::string& status = kCancelled);

signals:
    void changed();

private:
    std::optional<PhysioTherapy> readRow(const Json& values) const;
    PhysioTherapy* rowWithId(std::int64_t id);

    std::optional<PhysioTherapy> selected_;
    std::vector<PhysioTherapy> finished_;
    std::vector<PhysioTherapy> rows_;
};

// The plan update dialog: the plan's form and its service rows.
class PhysioTherapyAppointmentUpdateProvider : public QObject {
    Q_OBJECT
public:
    struct ServiceRow {
        int key = 0;
        QString service;  // the service's name as first shown
        QString day;      // the day count as first shown
        PhysioFieldValues values;
    };

    explicit PhysioTherapyAppointmentUpdateProvider(PhysioTherapyModelDemoModel plan, QObject* parent = nullptr);

    const PhysioTherapyModelDemoModel& plan() const { return plan_; }
    // 1 REHABILITATION, 4 and 5 today ("yyyy-MM-dd"), whatever the plan's dates.
    const PhysioFieldValues& values() const { return values_; }
    const std::vector<ServiceRow>& serviceRows() const { return serviceRows_.rows(); }
    int indexOf(int key) const { return serviceRows_.indexOf(key); }
    // What the form first shows: the practitioner's full name ("" without one), the plan's dates
    // as "yyyy-MM-dd" (no end without one).
    QString doctorText() const;
    QString startText() const;
    std::optional<QString> endText() const;
    // The length field's text: the plan's length, then what the two dates give.
    const QString& lengthText() const { return lengthText_; }

    // One service row per plan service (its name and day count).
    void initForm();
    // Takes every reported entry; with both dates, the length counting both ends.
    void onChangeValues(const PhysioFieldValues& values);
    void onAddMoreService(const QString& service = {}, const QString& day = {});
    void onUpdateService(int index, const PhysioFieldValues& values);

signals:
    void changed();

private:
    PhysioTherapyModelDemoModel plan_;
    PhysioFieldValues values_;
    KeyedRows<ServiceRow> serviceRows_;
    QString lengthText_;
};

} // namespace his
