#include "core/emr/emr_screen_inputs.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::optional<std::string> textArg(const QVariantMap& args, const char* name) {
    const auto it = args.find(QString::fromLatin1(name));
    if (it == args.end() || it->isNull()) return std::nullopt;
    return it->toString().toStdString();
}

} // namespace HIS_LOCAL
} // namespace

EmrScreenInputs EmrScreenInputs::fromRouteArgs(const QVariantMap& args) {
    EmrScreenInputs in;
    in.visitId = HIS_LOCAL::textArg(args, "visitId").value_or(std::string());
    in.patientId = HIS_LOCAL::textArg(args, "patientId").value_or(std::string());
    in.emrType = emrTypeFromString(HIS_LOCAL::textArg(args, "emrType").value_or(std::string()))
                     .value_or(EMRType::outpatient);
    in.speciality = HIS_LOCAL::textArg(args, "speciality");
    if (args.contains(QStringLiteral("emd"))) in.emd = args.value(QStringLiteral("emd")).toBool();
    in.specialityId = HIS_LOCAL::textArg(args, "specialityId");
    in.admissionId = HIS_LOCAL::textArg(args, "admissionId");
    in.studyId = HIS_LOCAL::textArg(args, "studyId");
    in.navigationPath = HIS_LOCAL::textArg(args, "navigationPath").value_or(std::string());
    in.hideProfileCard = args.value(QStringLiteral("handedDown"), false).toBool();
    in.showOrderTable = args.value(QStringLiteral("recordTable"), true).toBool();
    return in;
}

EmrRecordArgs EmrScreenInputs::recordArgs() const {
    EmrRecordArgs a;
    a.emd = emd.value_or(false);
    a.patientId = patientId;
    a.visitId = visitId;
    a.type = emrType;
    a.studyId = studyId;
    a.navigationPath = navigationPath;
    return a;
}

} // namespace his
