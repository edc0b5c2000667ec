/*
 * Turns the record route's Qt arguments into standard-library inputs, and those inputs into the
 * arguments a record state starts with.
 */
#include "core/emr/emr_screen_inputs.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::optional<std::string> text(const std::optional<QString>& v) {
    if (!v) return std::nullopt;
    return v->toStdString();
}

} // namespace HIS_LOCAL
} // namespace

EmrScreenInputs EmrScreenInputs::fromRouteArgs(const EmrRouteArgs& args) {
    // A screen opened by route has no emergency case: emergencyCaseId keeps its empty default,
    // since nothing here fills it.
    EmrScreenInputs in;
    in.visitId = args.visitId.toStdString();
    in.patientId = args.patientId.toStdString();
    in.emrType = emrTypeFromString(args.emrType.toStdString()).value_or(EMRType::outpatient);
    in.speciality = HIS_LOCAL::text(args.speciality);
    in.emd = args.emd;
    in.specialityId = HIS_LOCAL::text(args.specialityId);
    in.admissionId = HIS_LOCAL::text(args.admissionId);
    in.parentVisitId = HIS_LOCAL::text(args.parentVisitId);
    in.studyId = HIS_LOCAL::text(args.studyId);
    in.navigationPath = args.navigationPath.toStdString();
    in.hideProfileCard = args.handedDown;
    in.showOrderTable = args.recordTable;
    return in;
}

EmrRecordArgs EmrScreenInputs::recordArgs() const {
    EmrRecordArgs a;
    // The record's arguments get a plain yes or no, so "not given" and false become the same from
    // here on.
    a.emd = emd.value_or(false);
    a.patientId = patientId;
    a.visitId = visitId;
    a.type = emrType;
    a.studyId = studyId;
    a.navigationPath = navigationPath;
    return a;
}

} // namespace his
