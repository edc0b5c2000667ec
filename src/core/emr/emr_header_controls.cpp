/*
 * Decides which controls the record header shows and in what order. EmrHeaderFacts::of copies what
 * matters from the record and the environment into plain facts, and actionControls and
 * visitControls derive their lists from those facts alone, so neither needs the record itself. The
 * small helpers beside them settle when a visit counts as finished and when a claim line is live.
 */
#include "core/emr/emr_header_controls.h"

#include <QtGlobal>

#include "core/emr/emr_provider.h"
#include "core/net/endpoint.h"
#include "core/store/env.h"
#include "core/store/translator.h"

namespace his {

// There is no default case, so a control added to the enum without a line here ends up with an
// empty name.
QString objectNameOf(EmrHeaderControl control) {
    switch (control) {
    case EmrHeaderControl::nurse: return QStringLiteral("emrHeaderNurse");
    case EmrHeaderControl::openEndoscope: return QStringLiteral("emrHeaderOpenEndoscope");
    case EmrHeaderControl::admitToIpd: return QStringLiteral("emrHeaderAdmitToIpd");
    case EmrHeaderControl::admitToIcu: return QStringLiteral("emrHeaderAdmitToIcu");
    case EmrHeaderControl::sealHistory: return QStringLiteral("emrHeaderSealHistory");
    case EmrHeaderControl::results: return QStringLiteral("emrHeaderResults");
    case EmrHeaderControl::writeReport: return QStringLiteral("emrHeaderWriteReport");
    case EmrHeaderControl::insuranceInfo: return QStringLiteral("emrHeaderInsuranceInfo");
    case EmrHeaderControl::healthSummary: return QStringLiteral("emrHeaderHealthSummary");
    case EmrHeaderControl::sickLeave: return QStringLiteral("emrHeaderSickLeave");
    case EmrHeaderControl::healthSummaryForm: return QStringLiteral("emrHeaderHealthSummaryForm");
    case EmrHeaderControl::start: return QStringLiteral("emrHeaderStart");
    case EmrHeaderControl::cancelSeal: return QStringLiteral("emrHeaderCancelSeal");
    case EmrHeaderControl::closeSeal: return QStringLiteral("emrHeaderCloseSeal");
    case EmrHeaderControl::hold: return QStringLiteral("emrHeaderHold");
    case EmrHeaderControl::resume: return QStringLiteral("emrHeaderResume");
    case EmrHeaderControl::counter: return QStringLiteral("emrHeaderCounter");
    case EmrHeaderControl::episode: return QStringLiteral("emrHeaderEpisode");
    case EmrHeaderControl::endVisit: return QStringLiteral("emrHeaderEndVisit");
    }
    return {};
}

// A missing line, a missing number and a number containing "_CANCEL" all count as not live: "123"
// is live, "123_CANCEL" is not.
bool isLiveClaimLine(const std::optional<EmdDiagnosis>& line) {
    const auto number = line ? line->parentServiceNumber : std::nullopt;
    return number && number->find("_CANCEL") == std::string::npos;
}

// The text "COMPLETED" is accepted beside the wire form of Complete; that comparison is exact,
// case included.
bool isFinishedVisitStatus(std::string_view status) {
    return fromWire<VisitStatus>(status) == VisitStatus::Complete || status == "COMPLETED";
}

std::string sealAuditPath(const std::string& visitId) {
    return endpoint("emd/diagnosis-audit/entity/audit/{}", {visitId});
}

bool EmrHeaderFacts::finished() const { return isFinishedVisitStatus(statusText); }

// The facts are a copy taken at the time of the call and don't follow the record, so they have to
// be built again after it changes. Whatever the record lacks keeps its default.
EmrHeaderFacts EmrHeaderFacts::of(const EmrProvider& record, EMRType kind) {
    EmrHeaderFacts facts;
    facts.visitLoaded = record.visit().has_value();
    facts.statusText = record.visitStatusText();
    facts.kind = kind;
    // The number is copied even when it is marked as cancelled; visitControls does that test.
    if (record.emdDiagnosis()) facts.serviceNumber = record.emdDiagnosis()->parentServiceNumber;
    if (record.episode()) facts.episodeVisits = record.episode()->visits.size();
    // An empty study id counts as no study.
    facts.hasStudy = record.studyId() && !record.studyId()->empty();
    // Until the environment is loaded, both settings below keep their defaults.
    if (Env::isLoaded()) {
        // Surrounding blanks and case are ignored, so " TRUE " switches it on, but "1" or "yes"
        // does not.
        facts.openEndoscope = QString::fromStdString(Env::value("OPEN_ENDOSCOPE_EXE")).trimmed().compare(
                                  QLatin1String("true"), Qt::CaseInsensitive) == 0;
        facts.healthSummaryForm = Env::get("HEALTH_SUMMARY_ID").has_value();
    }
    return facts;
}

// The order of the add calls is the order of the result. A loaded, unfinished outpatient visit
// with no study and both environment settings off gives nurse, admitToIpd, sealHistory, results,
// insuranceInfo, healthSummary and sickLeave.
std::vector<EmrHeaderControl> actionControls(const EmrHeaderFacts& f) {
    std::vector<EmrHeaderControl> controls;
    const auto add = [&](bool present, EmrHeaderControl c) {
        if (present) controls.push_back(c);
    };
    add(f.visitLoaded && !f.finished(), EmrHeaderControl::nurse);
    add(f.openEndoscope, EmrHeaderControl::openEndoscope);
    add(f.kind == EMRType::outpatient || f.kind == EMRType::emergency, EmrHeaderControl::admitToIpd);
    add(f.kind == EMRType::emergency, EmrHeaderControl::admitToIcu);
    add(true, EmrHeaderControl::sealHistory);
    add(true, EmrHeaderControl::results);
    add(f.hasStudy, EmrHeaderControl::writeReport);
    add(true, EmrHeaderControl::insuranceInfo);
    add(true, EmrHeaderControl::healthSummary);
    add(f.visitLoaded && f.kind == EMRType::outpatient, EmrHeaderControl::sickLeave);
    add(f.healthSummaryForm, EmrHeaderControl::healthSummaryForm);
    return controls;
}

std::vector<EmrHeaderControl> visitControls(const EmrHeaderFacts& f) {
    std::vector<EmrHeaderControl> controls;
    const auto add = [&](bool present, EmrHeaderControl c) {
        if (present) controls.push_back(c);
    };
    // The same test as isLiveClaimLine, made on the copied number.
    const bool sealed = f.serviceNumber && f.serviceNumber->find("_CANCEL") == std::string::npos;
    const VisitStatus status = f.status();
    add(status == VisitStatus::Scheduled, EmrHeaderControl::start);
    add(sealed, EmrHeaderControl::cancelSeal);
    // Closing takes an episode of at least two visits; with one visit a sealed claim offers only
    // the cancelling.
    add(sealed && f.episodeVisits > 1, EmrHeaderControl::closeSeal);
    // Hold and resume never appear together: a visit on hold gets resume, a complete one gets
    // neither, and a scheduled one gets hold beside start.
    add(status != VisitStatus::Complete && status != VisitStatus::OnHold, EmrHeaderControl::hold);
    add(status == VisitStatus::OnHold, EmrHeaderControl::resume);
    // Uses finished() and not the enum value, so a visit whose status text is "COMPLETED" loses
    // the counter too.
    add(f.visitLoaded && !f.finished(), EmrHeaderControl::counter);
    add(f.visitLoaded, EmrHeaderControl::episode);
    add(true, EmrHeaderControl::endVisit);
    return controls;
}

} // namespace his
