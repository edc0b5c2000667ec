#pragma once

// The intensive-care request form's values: the patient, the sending ward, the sending doctor,
// the diagnosis and a note, each by its field id as the form reports it (a picked record as its
// JSON text). Create sends a new "ICU" request to the unit's ward; edit starts from the request's
// values and rewrites that request.

#include <map>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/response_helper.h"
#include "core/store/app_enums.h"

namespace his {

class ICUQueueDetailsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int patientField = 1;
    static constexpr int wardField = 2;
    static constexpr int doctorField = 3;
    static constexpr int diagnosisField = 4;
    static constexpr int noteField = 5;

    // `request`: the edited request (edit mode only).
    explicit ICUQueueDetailsProvider(DialogType mode, std::optional<AdmissionQueue> request = std::nullopt,
                                     QObject* parent = nullptr);

    DialogType mode() const { return mode_; }
    const std::map<int, QString>& values() const { return values_; }
    bool isSaving() const { return saving_; }
    // What each field shows at first: the edited request's names, else nothing.
    QString initialText(int field) const;

    // The form's change report: every entry is kept.
    void onChangeRequestValues(const std::map<int, QString>& values);
    // Patient, sending ward, sending doctor and diagnosis are each given.
    bool validate() const;
    // The request the values make; `unitWardId` is where it goes.
    CreateBodyAdmissionQueue body(std::optional<std::string> unitWardId) const;
    // Create: finds the unit's ward (the first location of base type "ICU") and sends a new
    // request. Edit: rewrites the request of its id (a request without an id sends nothing and
    // fails). A call while one is running, or with values that do not validate, fails at once.
    QCoro::Task<ResponseHelper<AdmissionQueue>> onSave();

    // The "id" of a picked record's JSON text; none for an empty or unreadable one.
    static std::optional<std::string> pickedId(const QString& value);

signals:
    void changed();

private:
    QString value(int field) const;

    DialogType mode_;
    std::optional<AdmissionQueue> request_;
    std::map<int, QString> values_;
    std::map<int, QString> initialTexts_;
    bool saving_ = false;
};

} // namespace his
