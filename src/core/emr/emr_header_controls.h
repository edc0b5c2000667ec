#pragma once

// Which controls the record header shows, from the record's state: one list for the action area
// and one for the controls after the status chip, each in the order they are laid out.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "core/emr/emr_type.h"
#include "core/reception/visit.h"

namespace his {

class EmrProvider;
struct EmdDiagnosis;

enum class EmrHeaderControl {
    nurse,
    openEndoscope,
    admitToIpd,
    admitToIcu,
    sealHistory,
    results,
    writeReport,
    insuranceInfo,
    healthSummary,
    sickLeave,
    healthSummaryForm,
    start,
    cancelSeal,
    closeSeal,
    hold,
    resume,
    counter,
    episode,
    endVisit,
};

// The control's objectName ("emrHeaderStart", ...).
QString objectNameOf(EmrHeaderControl control);

struct EmrHeaderFacts {
    bool visitLoaded = false;
    std::string statusText;  // the visit's status as sent, shown on the status chip
    EMRType kind = EMRType::outpatient;
    // The claim line's parent service number; nothing without a claim line or number.
    std::optional<std::string> serviceNumber;
    std::size_t episodeVisits = 0;
    bool hasStudy = false;
    bool openEndoscope = false;      // OPEN_ENDOSCOPE_EXE reads as true
    bool healthSummaryForm = false;  // HEALTH_SUMMARY_ID is set

    VisitStatus status() const { return fromWire<VisitStatus>(statusText); }
    bool finished() const;

    // From the record state and the environment.
    static EmrHeaderFacts of(const EmrProvider& record, EMRType kind);
};

std::vector<EmrHeaderControl> actionControls(const EmrHeaderFacts& facts);
std::vector<EmrHeaderControl> visitControls(const EmrHeaderFacts& facts);

// A claim line whose parent service number is there and not cancelled ("_CANCEL").
bool isLiveClaimLine(const std::optional<EmdDiagnosis>& line);

// The visit is over: "COMPLETE", or "COMPLETED" as some servers write it.
bool isFinishedVisitStatus(std::string_view status);

// The seal history's audit path of a visit, the id as one encoded segment.
std::string sealAuditPath(const std::string& visitId);

} // namespace his
