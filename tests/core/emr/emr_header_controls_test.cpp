// Which controls the record header shows, by the visit's status, the record kind, the claim
// line, the episode and the environment; and the claim line's entry of the patient card.
#include <gtest/gtest.h>

#include "core/emr/emr_header_controls.h"
#include "core/orders/emd_records.h"

namespace his {
namespace {

using C = EmrHeaderControl;
using Controls = std::vector<EmrHeaderControl>;

// One row of the table. Both lists are compared whole, so a row fixes the order of the controls as
// well as which ones appear.
struct ControlsCase {
    const char* name;
    EmrHeaderFacts facts;
    Controls actions;
    Controls visit;
};

// Sets the four facts that stand for a loaded visit and leaves the others at their defaults, so a
// row differs from a plain outpatient visit only by what it names. The status is plain text, which
// lets the rows pass unknown and lower-case values.
EmrHeaderFacts loaded(const char* status, EMRType kind = EMRType::outpatient) {
    EmrHeaderFacts f;
    f.visitLoaded = true;
    f.statusText = status;
    f.kind = kind;
    return f;
}
// The rows use this to separate the two seal controls: "SN-1" with one visit gives cancelSeal
// alone, with two visits closeSeal joins it, and "SN-1_CANCEL" gives neither, even with three
// visits.
EmrHeaderFacts sealed(const char* number, std::size_t visits) {
    EmrHeaderFacts f = loaded("IN_PROGRESS");
    f.serviceNumber = number;
    f.episodeVisits = visits;
    return f;
}
// The three extra facts are set together, so their row shows where the added controls fall among
// the others, not which fact brings which control.
EmrHeaderFacts withEnvironment() {
    EmrHeaderFacts f = loaded("IN_PROGRESS", EMRType::ipd);
    f.openEndoscope = true;
    f.healthSummaryForm = true;
    f.hasStudy = true;
    return f;
}

const Controls kOutpatientActions{C::nurse,  C::admitToIpd, C::sealHistory, C::results,
                                  C::insuranceInfo, C::healthSummary, C::sickLeave};
const Controls kFinishedActions{C::admitToIpd, C::sealHistory, C::results, C::insuranceInfo, C::healthSummary,
                                C::sickLeave};
// Also expected for statuses that are not recognised: "on_hold" in lower case gets hold, not
// resume.
const Controls kRunning{C::hold, C::counter, C::episode, C::endVisit};

// The visit lists follow the status: "SCHEDULED" puts start before hold, "ON_HOLD" has resume
// where hold would be, and "COMPLETE" keeps only episode and endVisit. The last row uses default
// facts and shows that the functions must also answer before a visit is there.
const ControlsCase kCases[] = {
    {"scheduled outpatient", loaded("SCHEDULED"), kOutpatientActions,
     {C::start, C::hold, C::counter, C::episode, C::endVisit}},
    {"in progress", loaded("IN_PROGRESS"), kOutpatientActions, kRunning},
    {"on hold", loaded("ON_HOLD"), kOutpatientActions, {C::resume, C::counter, C::episode, C::endVisit}},
    // A finished visit, also as "COMPLETED", has neither the nurse block nor the counter.
    {"complete", loaded("COMPLETE"), kFinishedActions, {C::episode, C::endVisit}},
    // A status the table does not know offers hold, as any open visit does, but neither start nor resume.
    {"completed", loaded("COMPLETED"), kFinishedActions, {C::hold, C::episode, C::endVisit}},
    {"unknown status", loaded("ARCHIVED"), kOutpatientActions, kRunning},
    {"status in lower case", loaded("on_hold"), kOutpatientActions, kRunning},
    {"emergency",
     loaded("IN_PROGRESS", EMRType::emergency),
     {C::nurse, C::admitToIpd, C::admitToIcu, C::sealHistory, C::results, C::insuranceInfo, C::healthSummary},
     kRunning},
    {"intensive care",
     loaded("IN_PROGRESS", EMRType::icu),
     {C::nurse, C::sealHistory, C::results, C::insuranceInfo, C::healthSummary},
     kRunning},
    {"one-visit episode with a seal", sealed("SN-1", 1), kOutpatientActions,
     {C::cancelSeal, C::hold, C::counter, C::episode, C::endVisit}},
    {"episode of two visits with a seal", sealed("SN-1", 2), kOutpatientActions,
     {C::cancelSeal, C::closeSeal, C::hold, C::counter, C::episode, C::endVisit}},
    {"cancelled seal", sealed("SN-1_CANCEL", 3), kOutpatientActions, kRunning},
    {"endoscope, study and health-summary form",
     withEnvironment(),
     {C::nurse, C::openEndoscope, C::sealHistory, C::results, C::writeReport, C::insuranceInfo, C::healthSummary,
      C::healthSummaryForm},
     kRunning},
    {"no visit yet", EmrHeaderFacts{}, {C::admitToIpd, C::sealHistory, C::results, C::insuranceInfo, C::healthSummary},
     {C::hold, C::endVisit}},
};

TEST(EmrHeaderControls, FollowTheRecordsState) {
    for (const ControlsCase& c : kCases) {
        // Puts the row's name into each failure message. The expectations do not stop the loop, so
        // one run reports every failing row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(actionControls(c.facts), c.actions);
        EXPECT_EQ(visitControls(c.facts), c.visit);
    }
}

} // namespace
} // namespace his
