#pragma once

// The nurse's workspace of one stay: the appointment (outpatient) or admission (inpatient) behind
// the route's id, the patient and the stay's own visit it names, the care-plan tasks of the
// chosen days for that patient, and the status change of one listed task. Beside it the simpler
// nursing view's chosen patient and visit, and the deadline of a task as the task tiles show it.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/appointment.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/emr/emr_type.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_records.h"
#include "core/patient/patient.h"

namespace his {

class NursingProvider : public QObject {
    Q_OBJECT
public:
    // The activity search always asks this many rows.
    static constexpr int kCount = 16;

    // `visitId` is the route's id: an appointment's id for outpatient, an admission's for ipd.
    // Loads the appointment (outpatient) or the admission (ipd); any other type loads neither.
    NursingProvider(std::string visitId, EMRType type, QObject* parent = nullptr);

    const std::string& visitId() const { return visitId_; }
    EMRType type() const { return type_; }
    const std::vector<CarePlanTask>& activities() const { return activities_; }
    int totalPage() const { return totalPage_; }
    int page() const { return page_; }
    int totalCount() const { return totalCount_; }
    int count() const { return kCount; }
    const BaseFilter& filter() const { return filter_; }
    const std::optional<Admission>& admission() const { return admission_; }
    const std::optional<std::string>& patientId() const { return patientId_; }
    // The stay's own visit, which the record explorer, the order table and the forms use.
    const std::optional<std::string>& recordVisitId() const { return recordVisitId_; }
    const std::optional<Patient>& patient() const { return patient_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    // The appointment or admission has arrived.
    bool stayLoaded() const { return stayLoaded_; }
    // The record parts are shown: the stay names its visit.
    bool hasRecord() const { return recordVisitId_ && !recordVisitId_->empty(); }
    // The stay arrived without a visit of its own: the record parts stay disabled.
    bool stayWithoutVisit() const { return stayLoaded_ && !hasRecord(); }

    QCoro::Task<void> getAppointment();
    QCoro::Task<void> getAdmission();
    // The tasks scheduled in the chosen days for the stay's patient, with the table's own terms.
    // Without a patient nothing is asked and nothing is listed. An overtaken search changes
    // nothing; a failed one keeps the list.
    QCoro::Task<void> searchActivity();
    // The search body of the current state.
    BaseFilter activityFilter() const;
    void onChangeDate(DateTime start, DateTime end);
    void onChangeActivityPage(int page);
    // The table's header search; back to page 0.
    void setActivitiesFilter(BaseFilter filter);
    // Changes one listed task's status (a task not in the list is refused unsent); on success
    // the task shows the new status. The reply goes back to the caller, which reports it.
    QCoro::Task<ResponseHelper<NoResult>> changeActivityStatus(std::string taskId, std::string status);

signals:
    void changed();

private:
    void notify() { emit changed(); }
    void takeStay(std::optional<std::string> patientId, std::optional<std::string> visitId,
                  std::optional<Patient> patient);

    std::string visitId_;
    EMRType type_;
    std::vector<CarePlanTask> activities_;
    int totalPage_ = 0;
    int page_ = 0;
    int totalCount_ = 0;
    BaseFilter filter_;
    std::optional<Admission> admission_;
    std::optional<std::string> patientId_;
    std::optional<std::string> recordVisitId_;
    std::optional<Patient> patient_;
    DateTime startDate_;
    DateTime endDate_;
    bool stayLoaded_ = false;
    LoadSlot stay_{this};
    LoadSlot search_{this};
    LoadSlot status_{this};
};

// The simpler nursing view: the patient chosen in the application's picker and the visit chosen
// among theirs.
class NursingEmrProvider : public QObject {
    Q_OBJECT
public:
    explicit NursingEmrProvider(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<Patient>& patient() const { return patient_; }
    const std::string& visitId() const { return visitId_; }

    // A new patient; the visit chosen for the last one no longer applies.
    void setPatient(Patient patient);
    // The appointment's visit becomes the chosen one ("" when it has none).
    void setAppointment(const Appointment& appointment);

signals:
    void changed();

private:
    std::optional<Patient> patient_;
    std::string visitId_;
};

// Whole days from `now` until the task is due, rounded toward zero (negative once passed); 0
// without a scheduled date.
int nursingDaysLeft(const std::optional<DateTime>& scheduledDate, const DateTime& now);
// A deadline of three days or more is shown as on time, any other as pressing.
inline bool nursingDeadlineOnTime(int daysLeft) { return daysLeft >= 3; }

} // namespace his
