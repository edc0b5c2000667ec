/*
 * Binds the fields of the dialysis rows to their keys, one describe() per row type, with DateTime
 * fields going through date() and text through field(). The closing macro follows the header:
 * HIS_RECORD_ROOT rows end with HIS_RECORD_DEFAULTS, HIS_WRITTEN rows with HIS_BODY_DEFAULTS.
 */
#include "core/day_service/dialysis_records.h"

#include "core/base/schema.h"

namespace his {

void DialysisAppointmentModel::describe(Schema<DialysisAppointmentModel>& s) {
    using R = DialysisAppointmentModel;
    // Keys are not spelled alike across the rows: this one uses "patientId", the session row
    // "patientID". Copying a line between them changes the key.
    s.field("id", &R::id)
        .date("date", &R::date)
        .field("name", &R::name)
        .field("patientId", &R::patientId)
        .field("age", &R::age)
        .field("gender", &R::gender)
        .field("dialysisType", &R::dialysisType)
        .field("sessionType", &R::sessionType);
}
HIS_RECORD_DEFAULTS(DialysisAppointmentModel)

void DialysisPatientModel::describe(Schema<DialysisPatientModel>& s) {
    using R = DialysisPatientModel;
    // dateOfBirth and age are text members here, so they take field(); only the start and end of
    // the care are DateTime values bound with date().
    s.field("id", &R::id)
        .field("nationalID", &R::nationalID)
        .field("lastName", &R::lastName)
        .field("firstName", &R::firstName)
        .field("dateOfBirth", &R::dateOfBirth)
        .field("age", &R::age)
        .field("gender", &R::gender)
        .field("healthID", &R::healthID)
        .field("diagnosis", &R::diagnosis)
        .field("doctorName", &R::doctorName)
        .field("service", &R::service)
        .field("episodeOfCareStatus", &R::episodeOfCareStatus)
        .date("endDate", &R::endDate)
        .date("startDate", &R::startDate);
}
HIS_RECORD_DEFAULTS(DialysisPatientModel)

void DialysisSessionModel::describe(Schema<DialysisSessionModel>& s) {
    using R = DialysisSessionModel;
    s.field("id", &R::id)
        .date("date", &R::date)
        .field("patientID", &R::patientID)
        .field("lastName", &R::lastName)
        .field("firstName", &R::firstName)
        .field("age", &R::age)
        .field("gender", &R::gender)
        .field("department", &R::department)
        .field("dialysisType", &R::dialysisType)
        .field("notes", &R::notes);
}
HIS_RECORD_DEFAULTS(DialysisSessionModel)

void PatientRecordsTableModel::describe(Schema<PatientRecordsTableModel>& s) {
    using R = PatientRecordsTableModel;
    s.date("date", &R::date).field("name", &R::name).field("record", &R::record).field("createdBy", &R::createdBy);
}
HIS_BODY_DEFAULTS(PatientRecordsTableModel)

void DialysisChecklistTableModel::describe(Schema<DialysisChecklistTableModel>& s) {
    using R = DialysisChecklistTableModel;
    // The person is kept under "recordedBy" in this row but under "createdBy" in the patient
    // records, so the two tables cannot share one binding.
    s.date("date", &R::date)
        .field("name", &R::name)
        .field("parameters", &R::parameters)
        .field("recordedBy", &R::recordedBy);
}
HIS_BODY_DEFAULTS(DialysisChecklistTableModel)

} // namespace his
