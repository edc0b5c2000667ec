// The donor register's holder against the loopback stub: the server-paged grid, the donor check
// of handed-over patients, registration, deletion and the status move after an examination.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/blood_bank/blood_donor_list_provider.h"
#include "core/blood_bank/donor_records.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace blood_donor_list_provider_test {

// Grid pages and donor checks both post here, so a reply set for this path answers both, and
// searches() counts both.
constexpr const char* kSearch = "/main/divaveduv/donor/search";
constexpr const char* kCreate = "/main/divaveduv/donor/";
constexpr const char* kExamine = "/main/divaveduv/donorExamination/";
// Two rows with a total of twelve: the totals must be taken from the reply, not counted from the
// rows. Patient ids arrive as numbers here but go out as text elsewhere in these tests.
constexpr const char* kTwelvePage = R"({"data":[{"id":"d1","patientId":12,"donorStatus":"REGISTERED"},
    {"id":"d2","patientId":112,"donorStatus":"EXAMINED"}],"totalCount":12,"totalPage":2})";

// A null id leaves the patient without one. The pointer is tested first because a string cannot be
// made from a null pointer.
Patient patient(const char* id, const char* firstName) {
    Patient p;
    if (id) p.id = id;
    p.firstName = firstName;
    p.fullNAME = firstName;
    return p;
}

// Both members are built before SetUp runs, and the replies are registered there before a test
// first uses the holder. A test that needs other replies registers them again for the same verb
// and path.
class BloodDonorListProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        // Donor pages refer to patients, which the repository looks up with a second request. An
        // empty map answers it without joining anyone.
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        stub->on("POST", kSearch, StubReply::json(kTwelvePage));
    }
    BloodDonorListProvider holder;
    test::RecordingNotifier notes;

    // Bodies come back in the order the requests were recorded, which the tests rely on when they
    // index them. A body that is not JSON throws and fails the test.
    std::vector<Json> sentTo(const char* method, const std::string& path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo(method, path)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    int searches() const { return static_cast<int>(stub->requestsTo("POST", kSearch).size()); }
    // Leaves out other kinds of message, such as the warning about a skipped patient, so tests can
    // compare the whole list of errors.
    std::vector<QString> errors() const {
        std::vector<QString> out;
        for (const auto& e : notes.entries)
            if (e.kind == "error") out.push_back(e.description);
        return out;
    }
    // A reply to the donor check: the patient whose id the filter names is a donor when listed.
    void donorsAre(std::vector<std::string> ids) {
        // The ids are captured by value because the handler runs after donorsAre has returned.
        stub->on("POST", kSearch, [ids](const test::RecordedRequest& r) {
            const Json body = Json::parse(r.body);
            // Reads the first condition of the first group, so the request must have one. The grid
            // sends an empty filter, which is why tests using this reply build no table.
            const Json value = body["filter"][0][0]["value"];
            for (const auto& id : ids)
                if (value == id) return StubReply::json(R"({"data":[{"id":"dx","patientId":1}],"totalCount":1,"totalPage":1})");
            return StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})");
        });
    }
};

TEST_F(BloodDonorListProviderTest, TheGridPagesFromTheServerTenRowsAPage) {
    AppTableProvider table(holder.gridMeta());
    // Building the table starts the first load. Waiting for the search count as well makes sure a
    // request really went out.
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && searches() == 1; }, 5000));
    EXPECT_EQ(sentTo("POST", kSearch).back()["range"], Json::parse(R"({"count":10,"page":0})"));
    EXPECT_EQ(sentTo("POST", kSearch).back()["filter"], Json::array());
    ASSERT_EQ(table.rows().size(), 2u);
    EXPECT_EQ(table.totalCount(), 12);
    EXPECT_EQ(table.totalPage(), 2);
    EXPECT_EQ(table.meta().tableKey, "blood_donor_list");
    EXPECT_EQ(table.meta().columns.size(), 10u);

    // Page numbers start at 0 both here and in the request, so 1 goes out unchanged as "page":1.
    table.onChangePage(1);  // the second page
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && searches() == 2; }, 5000));
    EXPECT_EQ(sentTo("POST", kSearch).back()["range"], Json::parse(R"({"count":10,"page":1})"));

    // A reload asked by the holder loads the grid's page again.
    QObject::connect(&holder, &BloodDonorListProvider::reloadRequested, &table, [&] { (void)table.fetchData(); });
    // The connection above turns this call into a fetch by the table. The page shown is kept: the
    // third request asks for page 1 again, not page 0.
    holder.getDonors();
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && searches() == 3; }, 5000));
    EXPECT_EQ(sentTo("POST", kSearch).back()["range"], Json::parse(R"({"count":10,"page":1})"));
}

TEST_F(BloodDonorListProviderTest, ADonorRowWithoutIdFailsThePageAndKeepsTheRows) {
    AppTableProvider table(holder.gridMeta());
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && table.rows().size() == 2u; }, 5000));
    // Set only after the first page has loaded, so there are rows to keep. The second item has no
    // id, and that one item fails the whole page, including d3.
    stub->on("POST", kSearch, StubReply::json(R"({"data":[{"id":"d3"},{"patientId":4}],"totalCount":2,"totalPage":1})"));
    (void)table.fetchData();
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && searches() == 2; }, 5000));
    EXPECT_EQ(table.rows().size(), 2u) << "the rows shown before stay";
    // The totals stay with the kept rows: still 12, not the 2 of the failed reply.
    EXPECT_EQ(table.totalCount(), 12);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0], translate("Donor_list_not_read"));
}

TEST_F(BloodDonorListProviderTest, TheCheckSearchesEachPatientByIdAndOffersTheOnesNotYetDonors) {
    donorsAre({"12"});
    const auto outcome = QCoro::waitFor(holder.searchPatient({patient("12", "Bold"), patient("112", "Saraa")}));
    ASSERT_EQ(outcome, DonorCheckOutcome::offered);
    const auto checks = sentTo("POST", kSearch);
    // One search per patient, in the order they were handed over.
    ASSERT_EQ(checks.size(), 2u);
    // The id 12 is also part of 112, so the operation matters: EQ matches the whole id only.
    EXPECT_EQ(checks[0], Json::parse(R"({"filter":[[{"key":"patientId","operation":"EQ","value":"12","obj":null}]],
                                        "range":{"count":100,"page":0},"sort":[]})"));
    EXPECT_EQ(checks[1]["filter"][0][0]["value"], "112");
    // Bold is a donor already and is left out; the remaining patient is listed with the switch
    // off.
    ASSERT_EQ(holder.results().size(), 1u);
    EXPECT_EQ(holder.results()[0].patient.id, "112");
    EXPECT_FALSE(holder.results()[0].isDonor);

    // Save with the switch on registers the patient, then the grid loads once.
    int reloads = 0;
    QObject::connect(&holder, &BloodDonorListProvider::reloadRequested, [&] { ++reloads; });
    // The index counts within results(), not within the patients handed over: row 0 is now patient
    // 112, who was second.
    holder.toggleDonorStatus(0, true);
    stub->on("POST", kCreate, StubReply::json(R"({"id":"d9","patientId":112,"donorStatus":"REGISTERED"})"));
    QCoro::waitFor(holder.createDonors());
    const auto created = sentTo("POST", kCreate);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], Json::parse(R"({"patientId":"112","donorStatus":"REGISTERED"})"));
    // Both effects follow a successful save: a single reload is asked for and the offered list is
    // emptied.
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(holder.results().empty());
}

TEST_F(BloodDonorListProviderTest, EveryoneADonorAlreadyIsSaidAndSwitchesOffSendNothing) {
    donorsAre({"12", "112"});
    EXPECT_EQ(QCoro::waitFor(holder.searchPatient({patient("12", "Bold"), patient("112", "Saraa")})),
              DonorCheckOutcome::allAreDonors);
    EXPECT_TRUE(holder.results().empty());

    // Replaces the reply above, so the same patient 12 is now no donor and gets offered.
    donorsAre({});
    ASSERT_EQ(QCoro::waitFor(holder.searchPatient({patient("12", "Bold")})), DonorCheckOutcome::offered);
    int reloads = 0;
    QObject::connect(&holder, &BloodDonorListProvider::reloadRequested, [&] { ++reloads; });
    // Counted after the check, which itself posts to the search path; from here on the number must
    // not move.
    const int before = searches();
    QCoro::waitFor(holder.createDonors());
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    EXPECT_EQ(searches(), before);
    // With no switch on nobody is registered, so no reload is asked for, but the offered list is
    // emptied all the same.
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(holder.results().empty());
}

TEST_F(BloodDonorListProviderTest, AnOvertakenCheckChangesNothing) {
    // Shared with the handler, which keeps its own copy of the pointer, and atomic so the count
    // holds even if requests are answered on another thread.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kSearch, [calls](const test::RecordedRequest&) {
        StubReply reply = StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})");
        // Only the first request waits 300 ms, so the older check gets its answer after the newer
        // one has finished.
        if (++*calls == 1) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    // Not waited for yet: a QCoro task starts running when called, so this check is under way
    // before the second begins.
    auto first = holder.searchPatient({patient("1", "First")});
    const auto second = QCoro::waitFor(holder.searchPatient({patient("2", "Second")}));
    EXPECT_EQ(second, DonorCheckOutcome::offered);
    // No value means a newer check took over. A caller must treat that as nothing to show, not as
    // one of the outcomes.
    EXPECT_EQ(QCoro::waitFor(std::move(first)), std::nullopt);
    ASSERT_EQ(holder.results().size(), 1u);
    EXPECT_EQ(holder.results()[0].patient.id, "2");
}

TEST_F(BloodDonorListProviderTest, APatientWithoutIdIsSkippedByNameAndRefusalsAreShown) {
    donorsAre({});
    ASSERT_EQ(QCoro::waitFor(holder.searchPatient({patient(nullptr, "Nameless"), patient("7", "Dorj"), patient("8", "Tuya")})),
              DonorCheckOutcome::offered);
    // The patient without an id is offered like the others; the skip happens later, when the
    // donors are created.
    ASSERT_EQ(holder.results().size(), 3u);
    for (int i = 0; i < 3; ++i) holder.toggleDonorStatus(i, true);
    // The first patient sent is refused and the next accepted, which shows that a refusal does not
    // stop the rest.
    stub->on("POST", kCreate, [](const test::RecordedRequest& r) {
        if (Json::parse(r.body)["patientId"] == "7") return StubReply::json(R"({"message":"Already a donor"})", 400);
        return StubReply::json(R"({"id":"d8","patientId":8})");
    });
    int reloads = 0;
    QObject::connect(&holder, &BloodDonorListProvider::reloadRequested, [&] { ++reloads; });
    QCoro::waitFor(holder.createDonors());
    const auto created = sentTo("POST", kCreate);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0]["patientId"], "7");
    EXPECT_EQ(created[1]["patientId"], "8");
    ASSERT_FALSE(notes.entries.empty());
    // The warning comes first in the list, ahead of the refusal for patient 7, and names the
    // patient because there is no id to show.
    EXPECT_EQ(notes.entries[0].kind, "warning");
    EXPECT_TRUE(notes.entries[0].description.contains("Nameless"));
    // The text shown is the message from the server's reply.
    EXPECT_EQ(errors(), std::vector<QString>{"Already a donor"});
    // One of two registrations went through, and that is enough for a single reload.
    EXPECT_EQ(reloads, 1);
}

TEST_F(BloodDonorListProviderTest, APatientCreatedOnTheSpotIsRegisteredAtOnce) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"d5","patientId":5})"));
    // No donor check comes before this call, and no switch is needed. The body has the same form
    // as the one sent for a patient who was switched on.
    QCoro::waitFor(holder.registerNewPatient(patient("55", "New")));
    const auto created = sentTo("POST", kCreate);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], Json::parse(R"({"patientId":"55","donorStatus":"REGISTERED"})"));
}

TEST_F(BloodDonorListProviderTest, DeleteSendsTheReasonEvenEmptyAndARefusalKeepsTheRows) {
    int reloads = 0;
    QObject::connect(&holder, &BloodDonorListProvider::reloadRequested, [&] { ++reloads; });
    stub->on("DELETE", "/main/divaveduv/donor/d1", StubReply::json("{}"));
    EXPECT_TRUE(QCoro::waitFor(holder.deleteDonor("d1", "")));
    const auto sent = sentTo("DELETE", "/main/divaveduv/donor/d1");
    ASSERT_EQ(sent.size(), 1u);
    // The key is sent with an empty text and not left out, so the server sees that no reason was
    // typed.
    EXPECT_EQ(sent[0], Json::parse(R"({"reason":""})"));
    EXPECT_EQ(reloads, 1);

    stub->on("DELETE", "/main/divaveduv/donor/d2", StubReply::json(R"({"message":"Has donations"})", 409));
    EXPECT_FALSE(QCoro::waitFor(holder.deleteDonor("d2", "duplicate")));
    // Still the reload of the first deletion: a refused one asks for none, so the grid keeps its
    // rows.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(errors(), std::vector<QString>{"Has donations"});
}

TEST_F(BloodDonorListProviderTest, AStoredExaminationMovesTheDonorForwardOnly) {
    // The put field says whether a status update must follow the stored examination.
    struct Case {
        const char* name;
        const char* donorStatus;
        const char* examStatus;  // null: an ordinary examination
        const char* reply;
        bool put;
    };
    // Each later row changes one thing from the first: the examination's status, the donor id in
    // the reply, or the donor's own status. Any one of them is enough to hold the update back.
    const Case cases[] = {
        {"registered donor examined", "REGISTERED", nullptr, R"({"id":"e1","voided":false,"bloodDonorId":"d1"})", true},
        {"cancelled examination", "REGISTERED", "CANCELLED", R"({"id":"e1","voided":false,"bloodDonorId":"d1"})", false},
        {"reply without bloodDonorId", "REGISTERED", nullptr, R"({"id":"e1","voided":false})", false},
        {"donated donor stays donated", "DONATED", nullptr, R"({"id":"e1","voided":false,"bloodDonorId":"d1"})", false},
    };
    stub->on("PUT", "/main/divaveduv/donor/d1", StubReply::json(R"({"id":"d1","patientId":12})"));
    for (const Case& c : cases) {
        // Forgets the requests of the previous case, so the counts below belong to this case
        // alone.
        stub->clearRequests();
        stub->on("POST", kExamine, StubReply::json(c.reply));
        BloodDonor donor = BloodDonor::fromJson(Json::parse(R"({"id":"d1","patientId":12})"));
        donor.donorStatus = c.donorStatus;
        BloodDonorExamination exam;
        exam.weight = 60;
        if (c.examStatus) exam.status = c.examStatus;
        // True in all four cases, even when no status is sent: the result speaks for the stored
        // examination, not for the donor's move.
        EXPECT_TRUE(QCoro::waitFor(holder.createExamination(exam, donor))) << c.name;
        const auto posted = sentTo("POST", kExamine);
        ASSERT_EQ(posted.size(), 1u) << c.name;
        EXPECT_EQ(posted[0], exam.toJson()) << c.name;
        const auto puts = sentTo("PUT", "/main/divaveduv/donor/d1");
        ASSERT_EQ(puts.size(), c.put ? 1u : 0u) << c.name;
        if (c.put) {
            // The patient id was read from the number 12 and goes out as the text "12", next to
            // the new status.
            EXPECT_EQ(puts[0], Json::parse(R"({"patientId":"12","donorStatus":"EXAMINED"})"));
        }
    }
}

TEST_F(BloodDonorListProviderTest, AFailedExaminationSendsNoStatusAndADonorWithoutPatientSendsNothing) {
    stub->on("POST", kExamine, StubReply::json(R"({"message":"Invalid weight"})", 400));
    BloodDonor donor = BloodDonor::fromJson(Json::parse(R"({"id":"d1","patientId":12})"));
    // The examination is posted first, and its refusal ends the call before a status update is
    // sent.
    EXPECT_FALSE(QCoro::waitFor(holder.createExamination(BloodDonorExamination(), donor)));
    EXPECT_TRUE(stub->requestsTo("PUT", "/main/divaveduv/donor/d1").empty());
    EXPECT_EQ(errors(), std::vector<QString>{"Invalid weight"});

    stub->clearRequests();
    // This donor has an id but no patientId. The call is refused before the examination is posted,
    // so nothing is stored that the status move could not follow.
    EXPECT_FALSE(QCoro::waitFor(holder.createExamination(BloodDonorExamination(), BloodDonor::fromJson(Json::parse(R"({"id":"d1"})")))));
    EXPECT_TRUE(stub->requestsTo("POST", kExamine).empty());
}

} // namespace blood_donor_list_provider_test
