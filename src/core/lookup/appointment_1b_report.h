#pragma once

// The doctor's 1B report (appointments of a date range with the consultation type and primary
// diagnosis of their visits) and the consultation-type counts of the report export. Both read the
// visits' diagnosis and chief-complaint forms from one results-many request.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/appointment.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/emr/emr_records.h"
#include "core/net/load_slot.h"

namespace his {

struct CreateBodyTemplateIds;
struct Practitioner;

// The consultation-type code of a chief-complaint form: "cw39/cw44/cw56:0/cw60|value|code".
const std::string& consultationTypeCodeKey();

// One row of the 1B report.
struct LcAppointment1bReport {
    Appointment appointment;
    std::optional<LcDiagnose> diagnose;
    std::optional<Json> chiefComplaint;
    std::optional<std::string> id;

    // {"appointment", "diagnose" (null when absent), "chiefComplaint" (null when absent),
    // "primaryDiagnose" (the primary diagnoses joined with ",", null without a diagnosis)}.
    Json toJson() const;
    // The chief-complaint form's consultation-type code; "" when there is none or it is not a text.
    std::string consultationType() const;
    // The primary diagnoses joined with ","; none without a diagnosis.
    std::optional<std::string> primaryDiagnose() const;
};

// The visit ids of the appointments that have one, in order.
std::vector<std::string> appointmentVisitIds(const std::vector<Appointment>& appointments);
// The results-many request of the visits, naming the diagnosis and the chief-complaint templates
// (diagnosisTemplateId and chiefComplaintTemplateId of core/emr/encounter_repo.h).
CreateBodyTemplateIds visitFormsRequest(std::vector<std::string> visitIds);

// Hands each visit's first diagnosis and chief-complaint form to the row of the first appointment
// of that visit (`reports` in the order of `appointments`). Visits are taken in the reply's order;
// one whose value is not a map ends the reading, the rows filled so far keep their forms. Throws
// RecordReadError for a diagnosis form that cannot be read.
void attachVisitForms(std::vector<LcAppointment1bReport>& reports, const std::vector<Appointment>& appointments,
                      const Json& visitResults);

enum class EncounterTypeGrouping { practitioner, specialty, service };

// Group id ("total" for all groups) → consultation-type code → count.
using EncounterTypeCounts = std::map<std::string, std::map<std::string, int>>;

// The counts of the reply's chief-complaint forms by the group of the visit's first appointment
// (its practitioner, speciality or service id; "" when it has none). A visit value that is not a
// map gives the empty map.
EncounterTypeCounts countEncounterTypes(const std::vector<Appointment>& appointments, EncounterTypeGrouping grouping,
                                        const Json& visitResults);

// Asks the forms of the appointments' visits and counts them; empty on a failed request.
QCoro::Task<EncounterTypeCounts> getEncounterTypesCount(std::vector<Appointment> appointments,
                                                        EncounterTypeGrouping grouping);

// The date range of a report dialog. A start after the end is refused with the error toast
// "Start_date_must_be_before_end_date", an end before the start with
// "End_date_must_be_after_start_date"; equal dates are accepted and a cleared date is now.
struct ReportDateRange {
    DateTime start;
    DateTime end;
    // False when refused; the range is then unchanged.
    bool setStart(const std::optional<DateTime>& date);
    bool setEnd(const std::optional<DateTime>& date);
};

struct Appointment1bReportOptions {
    // None: the application state's.
    std::function<std::shared_ptr<const Practitioner>()> loggedPractitioner;
};

// The state of the 1B dialog: the range (30 days back to now), the logged doctor's appointments
// of it and one report row per appointment. Each search run replaces the one before it.
class Appointment1bReportState : public QObject {
    Q_OBJECT
public:
    // Starts searchAppointments.
    explicit Appointment1bReportState(Appointment1bReportOptions options = {}, QObject* parent = nullptr);

    bool loading() const { return loading_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    const std::vector<Appointment>& appointments() const { return appointments_; }
    const std::vector<LcAppointment1bReport>& reports() const { return reports_; }

    // A cleared date is now. Refused with an error toast (false) when the start would follow the
    // end or the end precede the start; an accepted date searches again.
    bool setStartDate(const std::optional<DateTime>& date);
    bool setEndDate(const std::optional<DateTime>& date);

    // A failed search leaves no rows.
    QCoro::Task<void> searchAppointments();
    // Reads the forms of the current appointments' visits into the rows.
    QCoro::Task<void> searchDiagnosis();

signals:
    void changed();

private:
    QCoro::Task<void> readForms(LoadSlot::Ticket ticket);
    std::string practitionerId() const;
    void notify() { emit changed(); }

    Appointment1bReportOptions options_;
    bool loading_ = true;
    DateTime startDate_;
    DateTime endDate_;
    std::vector<Appointment> appointments_;
    std::vector<LcAppointment1bReport> reports_;
    LoadSlot run_{this};
};

} // namespace his
