#pragma once

// The booking dialog's values: the patient, the length of stay in whole days and the start date;
// what makes them complete, and the booking they create on the bed.

#include <map>
#include <optional>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/response_helper.h"
#include "core/store/app_enums.h"

namespace his {

class BedBookDialogProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int patientField = 1;
    static constexpr int losField = 2;
    static constexpr int startField = 3;

    BedBookDialogProvider(std::optional<BedPatientAssignmentMap> booking, DialogType mode, Bed bed, DateTime day,
                          QObject* parent = nullptr);

    DialogType mode() const { return mode_; }
    const std::optional<BedPatientAssignmentMap>& booking() const { return booking_; }
    const Bed& bed() const { return bed_; }
    const DateTime& day() const { return day_; }
    // Raised by clear(): the form is built again from its first contents.
    int formKey() const { return formKey_; }
    const std::map<int, QString>& values() const { return values_; }
    bool isSaving() const { return saving_; }

    // What the form shows at first: the booking patient's name, its whole days ("" without an
    // end; nothing in create mode) and the day.
    QString patientName() const;
    std::optional<QString> initialLos() const;
    QString dayText() const;

    // The patient field reports the chosen patient as JSON: its id is kept.
    void updatedValues(const std::map<int, QString>& values);
    // Forgets every value: a field counts as missing until it is changed again.
    void clear();
    // Patient, a whole number of days and a start date that reads.
    bool validate() const;
    // The booking asked for: from midnight of the start date for the whole days; none when the
    // values do not validate.
    std::optional<CreateBodyBedPatientAssignmentMap> body() const;
    // Sends the booking (nothing while one is being sent or when the values do not validate).
    QCoro::Task<ResponseHelper<BedPatientAssignmentMap>> save();

signals:
    void changed();

private:
    void initValues();

    std::optional<BedPatientAssignmentMap> booking_;
    DialogType mode_;
    Bed bed_;
    DateTime day_;
    int formKey_ = 0;
    std::map<int, QString> values_;
    bool saving_ = false;
};

} // namespace his
