// The holders of the encounter, appointment and vital-sign views against the stub of the
// hospital server's record store.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>

#include <QSignalSpy>

#include "core/base/json_parse.h"
#include "core/fhir/fhir_detail_holders.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "support/delayed_replies.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace fhir_detail_holders_test {

// The collection name is appended directly, so the trailing slash has to stay. The same prefix
// serves to set up the stub's replies and to check the requested paths.
constexpr const char* kQuery = "/report/api/query/execute/";

// Wraps documents in one page of the store's reply. The argument is pasted into the "data" array
// as it is, so it must be JSON objects separated by commas, or empty for a page without documents.
// The counters stay the same whatever is passed.
std::string storePage(const std::string& documents) {
    return R"({"page":0,"count":10,"totalRecords":1,"totalPages":1,"data":[)" + documents + "]}";
}

// Only the id is set, because the queries are built from it as "Encounter/" plus the id.
FhirEncounter encounter(const std::string& id) {
    FhirEncounter e;
    e.id = id;
    return e;
}

FhirReference subject(const std::string& reference) {
    FhirReference r;
    r.reference = reference;
    return r;
}

// Gives each test a stub server with the application pointed at it and a session token in place.
// The holders are created in the test bodies, after SetUp, so they find both settings ready.
class FhirDetailHoldersTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // Has to come first, because the next line asks the base fixture for its url.
        ServerFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        // The first test expects this token back as "Bearer session-token" in the authorization
        // header.
        prefs().setToken("session-token");
    }
    // The code is pasted in unescaped, so it must not contain quotes or backslashes. It comes back
    // through names().
    static std::string request(const std::string& code) {
        return R"({"resourceType":"ServiceRequest","status":"active","code":{"text":")" + code + R"("}})";
    }
    // Lists the shown texts in the holder's order, so a comparison covers order as well as
    // content. Every request must have a code, as those made by request() do.
    static std::vector<std::string> names(const FhirEncounterDetailsProvider& holder) {
        std::vector<std::string> out;
        for (const auto& r : holder.serviceRequests()) out.push_back(r.code->shownText());
        return out;
    }
    bool errorLine(const std::string& start) const {
        // Matching at position 0 makes this a prefix test, which leaves the rest of the line, such
        // as the reason of a failure, open.
        return std::any_of(err.begin(), err.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    }
};

// Each view asks its collection for the record, page 0 and 10 documents, with the session.
TEST_F(FhirDetailHoldersTest, EachViewAsksItsCollectionForTheRecord) {
    stub->onAny([](const RecordedRequest&) { return StubReply::json(storePage("")); });
    // The blank in the id shows that it goes into the JSON filter as it is, "Encounter/e 1",
    // without URL encoding.
    FhirEncounterDetailsProvider encounterView(encounter("e 1"));
    FhirAppointment appointment;
    appointment.id = "a1";
    FhirAppointmentDetailsProvider appointmentView(appointment);
    // The two views are awaited one after the other, so the encounter's request is always the
    // first one recorded. The expected table below relies on that order.
    QCoro::waitFor(encounterView.init());
    QCoro::waitFor(appointmentView.init());
    const auto seen = stub->requests();
    // The loop below indexes two requests, so the test stops here if there are fewer.
    ASSERT_EQ(seen.size(), 2u);
    const std::pair<const char*, const char*> expected[] = {
        {"service_request", R"({"encounter.reference":"Encounter/e 1"})"},
        {"appointment_response", R"({"appointment.reference":"Appointment/a1"})"},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].method, "POST");
        EXPECT_EQ(seen[i].path, std::string(kQuery) + expected[i].first);
        EXPECT_EQ(seen[i].query, "page=0&count=10");
        EXPECT_EQ(parseJsonOrThrow(seen[i].body), Json::parse(expected[i].second));
        EXPECT_EQ(seen[i].header("authorization"), "Bearer session-token");
    }
    // An empty page still counts as a page. That separates "nothing found" from a failed query,
    // after which hasPage() is false.
    EXPECT_TRUE(encounterView.hasPage());
    EXPECT_TRUE(encounterView.serviceRequests().empty());
    EXPECT_FALSE(encounterView.loading());
}

// A document that is no service request is left out with a line; a failed query stores no page.
TEST_F(FhirDetailHoldersTest, UnreadableDocumentsAreLeftOutAndFailuresStoreNothing) {
    // The middle document has a text where the code must be an object, so it cannot be read. The
    // requests on both sides of it must survive in their order, and the line names it as document
    // 1 because positions count from 0.
    stub->on("POST", std::string(kQuery) + "service_request",
             StubReply::json(storePage(request("X-ray") + R"(,{"code":"not a concept"},)" + request("Blood count"))));
    FhirEncounterDetailsProvider holder(encounter("e1"));
    // The holder reports loading from its construction, before init() has run.
    EXPECT_TRUE(holder.loading());
    QCoro::waitFor(holder.init());
    EXPECT_EQ(names(holder), (std::vector<std::string>{"X-ray", "Blood count"}));
    EXPECT_TRUE(errorLine("Service request document 1 left out"));

    // Sets a new reply for the same method and path, which takes the place of the page above.
    stub->on("POST", std::string(kQuery) + "service_request", StubReply::json("{}", 500));
    // A new holder is used, so a page left from the successful query cannot hide the failure.
    FhirEncounterDetailsProvider failed(encounter("e2"));
    QCoro::waitFor(failed.init());
    EXPECT_FALSE(failed.hasPage());
    EXPECT_FALSE(failed.loading());
    EXPECT_TRUE(failed.serviceRequests().empty());
}

// Another record drops what was read and the reply still on its way for the earlier one.
TEST_F(FhirDetailHoldersTest, ARecordChangedInFlightShowsOnlyTheNewRecord) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", std::string(kQuery) + "service_request",
             test::slowFirstReply(storePage(request("Old")), storePage(request("New")), calls));
    FhirEncounterDetailsProvider holder(encounter("e1"));
    auto first = holder.init();
    // Changing the record makes sense only once the first query has reached the server; without
    // this wait nothing might be in flight yet and the test would prove nothing.
    ASSERT_TRUE(test::waitFor([&] { return *calls == 1; }, 2000));
    // The same id counts as the same record, so the query under way is left alone.
    EXPECT_FALSE(holder.setRecord(encounter("e1")));
    EXPECT_TRUE(holder.setRecord(encounter("e2")));
    QCoro::waitFor(holder.init());
    // The earlier call is awaited after the new one has finished. Its late reply thus gets its
    // chance to overwrite the list before the names are checked.
    QCoro::waitFor(std::move(first));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(names(holder), (std::vector<std::string>{"New"}));
    EXPECT_EQ(holder.encounter().id, "e2");
    const auto seen = stub->requests();
    ASSERT_EQ(seen.size(), 2u);
    // The second request must already ask for the new encounter, not repeat the first filter.
    EXPECT_EQ(parseJsonOrThrow(seen[1].body)["encounter.reference"], "Encounter/e2");

    // The same id again changes nothing and asks nothing.
    EXPECT_FALSE(holder.setRecord(encounter("e2")));
    EXPECT_EQ(names(holder), (std::vector<std::string>{"New"}));
    // Still the two requests from before, so setting the same id sent nothing.
    EXPECT_EQ(stub->requestCount(), 2u);
}

// The eight collections are asked together for the encounter and the strip is told once.
TEST_F(FhirDetailHoldersTest, TheStripAsksTheEightCollectionsForOneEncounter) {
    stub->onAny([](const RecordedRequest&) { return StubReply::json(storePage(R"({"valueQuantity":{"value":1,"unit":"u"}})")); });
    FhirPatientVitalSignProvider strip(std::string("e1"), std::nullopt);
    // The spy must be connected before init(), or the signal it is meant to count could be missed.
    QSignalSpy told(&strip, &FhirPatientVitalSignProvider::changed);
    QCoro::waitFor(strip.init());
    // One signal for the whole strip and not one per collection, so a view redraws once.
    EXPECT_EQ(told.count(), 1);
    // A set, because requests sent together may arrive in any order. It would hide a collection
    // asked twice, which is why the request count is checked separately below.
    std::set<std::string> paths;
    for (const auto& r : stub->requests()) {
        paths.insert(r.path);
        EXPECT_EQ(parseJsonOrThrow(r.body), Json::parse(R"({"encounter.reference":"Encounter/e1"})"));
        EXPECT_EQ(r.query, "page=0&count=10");
    }
    std::set<std::string> expected;
    for (const auto& sign : FhirPatientVitalSignProvider::kSigns) expected.insert(kQuery + std::string(sign.collection));
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(stub->requestCount(), 8u);
    EXPECT_EQ(strip.measured().size(), 8u);

    // Clears the eight requests above, so that the zero at the end counts only the strips without
    // an encounter.
    stub->clearRequests();
    // A missing id and an empty one are treated alike: init() still completes, sends nothing and
    // leaves every value empty.
    for (const std::optional<std::string>& none : {std::optional<std::string>(), std::optional<std::string>("")}) {
        FhirPatientVitalSignProvider empty(none, std::nullopt);
        QCoro::waitFor(empty.init());
        EXPECT_TRUE(empty.measured().empty());
        EXPECT_EQ(empty.getValue("heart_rate"), "");
    }
    EXPECT_EQ(stub->requestCount(), 0u);
}

// Of three heart-rate documents the strip shows the latest measurement, not the store's first.
TEST_F(FhirDetailHoldersTest, ThreeHeartRateDocumentsGiveTheLatest) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    stub->onAny([](const RecordedRequest&) { return StubReply::json(storePage("")); });
    // The reply for this path is used ahead of the general one, so the other collections answer
    // with empty pages. In UTC the three times are 1 March 00:00, 3 March 01:00 and 3 March 00:30,
    // so the second is the latest. Comparing the texts would choose the third, because "08:30"
    // sorts after "01:00".
    stub->on("POST", std::string(kQuery) + "heart_rate",
             StubReply::json(storePage(R"({"effectiveDateTime":"2026-03-01T08:00:00+08:00","valueQuantity":{"value":70,"unit":"bpm"}},
                                     {"effectiveDateTime":"2026-03-03T01:00:00Z","valueQuantity":{"value":82,"unit":"bpm"}},
                                     {"effectiveDateTime":"2026-03-03T08:30:00+08:00","valueQuantity":{"value":75,"unit":"bpm"}})")));
    FhirPatientVitalSignProvider strip(std::string("e1"), std::nullopt);
    QCoro::waitFor(strip.init());
    EXPECT_EQ(strip.getValue("heart_rate"), "82 bpm");
    EXPECT_EQ(strip.getValue("body_weight"), "");
    // A sign without documents has no entry at all, rather than an entry with an empty value.
    EXPECT_EQ(strip.measured().count("body_weight"), 0u);

    struct Case {
        const char* name;
        const char* documents;
        int latest;
    };
    // The number is the position of the expected document. In the second row the first document
    // counts by its effective time of 1 January although it was issued in May, so the one issued
    // on 1 February wins. An unreadable date counts as none, and midnight UTC equals 08:00 at
    // +08:00, where the earlier position is kept.
    const Case cases[] = {
        {"issued when there is no effective time", R"([{"issued":"2026-01-02"},{"effectiveDateTime":"2026-01-01"}])", 0},
        {"effective time before issued", R"([{"effectiveDateTime":"2026-01-01","issued":"2026-05-01"},{"issued":"2026-02-01"}])", 1},
        {"dated documents before undated ones", R"([{"id":"x"},{"issued":"2020-01-01"}])", 1},
        {"none dated: the first", R"([{"id":"x"},{"effectiveDateTime":"not a date"}])", 0},
        {"equal times: the first", R"([{"issued":"2026-01-01T00:00:00Z"},{"issued":"2026-01-01T08:00:00+08:00"}])", 0},
    };
    for (const Case& c : cases) {
        // The list has to outlive the next line, because the result points into it.
        const auto list = Json::parse(c.documents).get<std::vector<Json>>();
        // Compares addresses, so an equal copy of the document would not pass.
        EXPECT_EQ(FhirPatientVitalSignProvider::latestDocument(list), &list[std::size_t(c.latest)]) << c.name;
    }
    EXPECT_EQ(FhirPatientVitalSignProvider::latestDocument({}), nullptr);
}

TEST_F(FhirDetailHoldersTest, ValueTextsJoinTheDocumentsParts) {
    struct Case {
        const char* collection;
        const char* document;
        const char* text;
    };
    // Blood pressure is put together from its two parts and ignores "valueQuantity". If the
    // diastolic part is missing, the slash stays and the unit comes from the systolic one: "120/
    // mmHg". The other signs join value and unit with a blank only when both are there, so 36.6
    // without a unit has no trailing blank, and a "valueString" is not read.
    const Case cases[] = {
        {"blood_pressure", R"({"systolic":{"value":120,"unit":"mmHg"},"diastolic":{"value":80,"unit":"mmHg"}})", "120/80 mmHg"},
        {"blood_pressure", R"({"systolic":{"value":120,"unit":"mmHg"}})", "120/ mmHg"},
        {"blood_pressure", R"({"valueQuantity":{"value":1}})", ""},
        {"body_weight", R"({"valueQuantity":{"value":70.5,"unit":"kg"}})", "70.5 kg"},
        {"body_temperature", R"({"valueQuantity":{"value":36.6}})", "36.6"},
        {"bmi", R"({"valueQuantity":{"unit":"kg/m2"}})", "kg/m2"},
        {"heart_rate", R"({"valueString":"72"})", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FhirPatientVitalSignProvider::valueText(c.collection, Json::parse(c.document)), c.text) << c.document;
}

TEST_F(FhirDetailHoldersTest, ThePatientIsBetweenTheFirstAndSecondSlash) {
    struct Case {
        std::optional<std::string> reference;
        std::optional<std::string> patientId;
    };
    // Whatever follows a second slash is cut off, so "Patient/p 1/_history/2" gives "p 1". Without
    // a slash, or with nothing after it, the result is absent and not an empty text.
    const Case cases[] = {
        {"Patient/p1", "p1"}, {"Patient/p 1/_history/2", "p 1"}, {"p1", std::nullopt},
        {"Patient/", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        FhirPatientVitalSignProvider strip(std::string("e1"),
                                           c.reference ? std::optional(subject(*c.reference)) : std::nullopt);
        EXPECT_EQ(strip.patientId(), c.patientId) << c.reference.value_or("(none)");
    }
}

// The strip of another encounter drops the values and the answers of the earlier one.
TEST_F(FhirDetailHoldersTest, AnotherEncounterDropsTheEarlierAnswers) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->onAny([](const RecordedRequest&) { return StubReply::json(storePage("")); });
    // Only the heart rate has a delayed first answer; the other collections answer at once with
    // empty pages. The values 60 and 90 tell which encounter's answer was kept.
    stub->on("POST", std::string(kQuery) + "heart_rate",
             test::slowFirstReply(storePage(R"({"valueQuantity":{"value":60,"unit":"bpm"}})"),
                                  storePage(R"({"valueQuantity":{"value":90,"unit":"bpm"}})"), calls));
    FhirPatientVitalSignProvider strip(std::string("e1"), std::nullopt);
    auto first = strip.init();
    // Waits until the heart-rate query of the first encounter has arrived, so that its answer is
    // still due when the encounter changes.
    ASSERT_TRUE(test::waitFor([&] { return *calls == 1; }, 2000));
    EXPECT_FALSE(strip.setEncounter(std::string("e1"), std::nullopt));
    EXPECT_TRUE(strip.setEncounter(std::string("e2"), std::nullopt));
    QCoro::waitFor(strip.init());
    // Lets the earlier load run to its end before the check, so the value is 90 because the late
    // 60 was dropped and not because it had yet to arrive.
    QCoro::waitFor(std::move(first));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(strip.getValue("heart_rate"), "90 bpm");
}

} // namespace fhir_detail_holders_test
