// Enums with a wire-text table: every declared text reads as its member and back, any other text
// reads as Unknown, and a record keeps the text it came with.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/appointment/appointment_statuses.h"
#include "core/base/wire_enum.h"
#include "core/orders/emd_records.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

namespace his {
namespace {

// The expected table for one enum, written out by hand rather than taken from wireNames, so that a
// changed text, member or order in the real table is noticed.
template <class E> struct Vocabulary {
    const char* name;
    std::vector<std::pair<const char*, E>> rows;  // every member but Unknown, in table order
};

// Checks one enum's table in both directions. The traces add the vocabulary's name and the row's
// text to a failure, since the same lines run for every enum.
template <class E> void expectTable(const Vocabulary<E>& v) {
    SCOPED_TRACE(v.name);
    // Must hold before the loop, which indexes wireNames with positions from the rows. A fatal
    // failure leaves only this helper, so the caller goes on to the next enum.
    ASSERT_EQ(wireNames<E>().size(), v.rows.size()) << "a member without its row, or a row not listed here";
    for (std::size_t i = 0; i < v.rows.size(); ++i) {
        const auto& [text, member] = v.rows[i];
        SCOPED_TRACE(text);
        // The same text is given as a C string, a std::string, an optional and a QString; all four
        // must find the same member.
        EXPECT_EQ(fromWire<E>(text), member);
        EXPECT_EQ(fromWire<E>(std::string(text)), member);
        EXPECT_EQ(fromWire<E>(std::optional<std::string>(text)), member);
        EXPECT_EQ(fromWire<E>(QString::fromLatin1(text)), member);
        EXPECT_EQ(toWire(member), text);
        // Position counts as well as content: the i-th entry of the table must be the i-th row
        // listed here.
        EXPECT_EQ(wireNames<E>()[i].text, text);
    }
    // Unknown has no row of its own, so it writes as empty text. An empty optional and a null
    // pointer both read as Unknown.
    EXPECT_EQ(toWire(E::Unknown), "");
    EXPECT_EQ(fromWire<E>(std::optional<std::string>()), E::Unknown);
    EXPECT_EQ(fromWire<E>(static_cast<const char*>(nullptr)), E::Unknown);
}

TEST(WireEnum, EachTextReadsAsItsMemberAndBack) {
    using V = VisitStatus;
    expectTable<V>({"visit", {{"SCHEDULED", V::Scheduled}, {"IN_PROGRESS", V::InProgress}, {"ON_HOLD", V::OnHold},
                              {"COMPLETE", V::Complete}}});
    using P = PatientStatus;
    expectTable<P>({"patient", {{"ACTIVE", P::Active}, {"INACTIVE", P::Inactive}, {"DECEASED", P::Deceased},
                                {"DELETED", P::Deleted}}});
    using M = MergeRequestStatus;
    expectTable<M>({"merge request", {{"PENDING", M::Pending}, {"APPROVED", M::Approved},
                                      {"COMPLETED", M::Completed}, {"REJECTED", M::Rejected}}});
    using L = EmdListStatus;
    expectTable<L>({"sick-leave certificate", {{"DRAFT", L::Draft}, {"CONFIRMED", L::Confirmed}, {"SENT", L::Sent}}});
    using S = EmdLogStep;
    expectTable<S>({"insurance log step", {{"START", S::Start}, {"SAVE", S::Save}, {"SEND", S::Send}}});
    using G = EmdLogStatus;
    expectTable<G>({"insurance log status", {{"PENDING", G::Pending}, {"COMPLETED", G::Completed}}});
    using A = AppointmentStatus;
    expectTable<A>({"appointment and queue entry",
                    {{"PROPOSED", A::Proposed},     {"PENDING", A::Pending},       {"BOOKED", A::Booked},
                     {"BOOKING", A::Booking},       {"ARRIVED", A::Arrived},       {"CHECKED_IN", A::CheckedIn},
                     {"WAITLISTED", A::Waitlisted}, {"WAITING", A::Waiting},       {"CALLING", A::Calling},
                     {"IN_SERVICE", A::InService},  {"ON_HOLD", A::OnHold},        {"FULFILLED", A::Fulfilled},
                     {"COMPLETED", A::Completed},   {"POSTPONED", A::Postponed},   {"CANCELLED", A::Cancelled},
                     {"NO_SHOW", A::NoShow},        {"ENTERED_IN_ERROR", A::EnteredInError}}});
}

// "COMPLETED" is in the list because visits use "COMPLETE". Merge requests have it the other way
// round, so a text valid for one enum can be unknown to another.
TEST(WireEnum, AnyOtherTextIsUnknown) {
    // Compared exactly: case, blanks and near spellings are other texts.
    for (const char* text : {"", "on_hold", "On_hold", " ON_HOLD", "ON_HOLD ", "ONHOLD", "COMPLETED", "Unknown"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fromWire<VisitStatus>(text), VisitStatus::Unknown);
        EXPECT_EQ(fromWire<VisitStatus>(QString::fromLatin1(text)), VisitStatus::Unknown);
    }
    EXPECT_EQ(fromWire<MergeRequestStatus>(std::string("COMPLETE")), MergeRequestStatus::Unknown);
    // A prefix of a text is not a match: "SEN" is not "SEND". In the next check the length 6 is
    // given explicitly, because a std::string built from the bare literal would end at the zero
    // and hold just "SEND", which is a known text.
    EXPECT_EQ(fromWire<EmdLogStep>(std::string_view("SEN")), EmdLogStep::Unknown);
    // The read stops at the text's end, not at a zero inside it.
    EXPECT_EQ(fromWire<EmdLogStep>(std::string("SEND\0X", 6)), EmdLogStep::Unknown);
    // Evaluated by the compiler, so both functions must stay usable in constant expressions; if
    // they do not, this file no longer builds.
    static_assert(fromWire<EmdLogStep>(std::string_view("SAVE")) == EmdLogStep::Save);
    static_assert(toWire(EmdLogStep::Send) == "SEND");
}

// The records hold the status as text and the enum is worked out from it on demand. Storing the
// enum instead would lose an unlisted text, as Unknown writes back as empty.
TEST(WireEnum, ARecordKeepsTheTextItCameWith) {
    // An unknown status reads as Unknown while the record holds, shows and writes back its text.
    const Json visitJson = Json::parse(R"({"id":"v1","status":"TRIAGED","duration":5})");
    const Visit visit = Visit::fromJson(visitJson);
    EXPECT_EQ(fromWire<VisitStatus>(visit.status), VisitStatus::Unknown);
    EXPECT_EQ(visit.status, "TRIAGED");
    EXPECT_EQ(visit.toJson()["status"], "TRIAGED");

    const Json requestJson = Json::parse(R"({"id":"m1","status":"approved"})");
    const MergeRequest request = MergeRequest::fromJson(requestJson);
    EXPECT_EQ(fromWire<MergeRequestStatus>(request.status), MergeRequestStatus::Unknown);
    // The lower-case text does not match "APPROVED", yet it must come back unchanged, not
    // corrected to the listed spelling.
    EXPECT_EQ(request.status, "approved");
    EXPECT_EQ(request.toJson()["status"], "approved");

    const EmdLog log = EmdLog::fromJson(Json::parse(R"({"step":"CLOSE","status":"PENDING"})"));
    EXPECT_EQ(fromWire<EmdLogStep>(log.step), EmdLogStep::Unknown);
    // The two fields are read independently: an unlisted step does not stop the status beside it
    // from being recognised.
    EXPECT_EQ(fromWire<EmdLogStatus>(log.status), EmdLogStatus::Pending);
    EXPECT_EQ(log.toJson()["step"], "CLOSE");  // the text as it came
}

} // namespace
} // namespace his
