// The order-collection dialog's state against the stub: the practitioner's wards, the preview and
// its grid texts, the creation's body and refusals, and previews that overtake each other.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/directory/location.h"
#include "core/pharmacy/order_collection_draft.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kWards = "/main/location-practitioner/search";
constexpr const char* kPreview = "/ipd/order-collect/";
constexpr const char* kCreate = "/pharmacy/order-collection/";
constexpr const char* kEntityMap = "/main/app/entity-map";

// Builds the ward search's reply with one assignment row per id: "W1" gives row "lp-W1" holding a
// location named "Ward W1". An empty list gives a valid page with no rows and a total of 0, the
// practitioner without a ward.
std::string wardPage(std::initializer_list<const char*> wards) {
    Json data = Json::array();
    for (const char* ward : wards) {
        Json location = Json::object();
        location["id"] = ward;
        location["name"] = std::string("Ward ") + ward;
        Json row = Json::object();
        row["id"] = std::string("lp-") + ward;
        row["practitionerId"] = "D1";
        row["locationId"] = ward;
        row["location"] = location;
        data.push_back(row);
    }
    Json page = Json::object();
    page["data"] = data;
    page["totalCount"] = data.size();
    return page.dump();
}

// The three lines of the grid case: two patients share drug 11, one has drug 12.
constexpr const char* kThreeLines =
    R"({"detail":[{"patientId":"P1","serviceId":"S11","odooId":11,"quantity":2},)"
    R"({"patientId":"P2","serviceId":"S11","odooId":11,"quantity":3},)"
    R"({"patientId":"P1","serviceId":"S12","odooId":12,"quantity":1}],"quantitySumByDrug":{"S11":5,"S12":1}})";

// Differs from the three-line preview in both line count and patient, so a test can tell which of
// the two answers the draft kept.
constexpr const char* kOneLine =
    R"({"detail":[{"patientId":"P9","serviceId":"S11","odooId":11,"quantity":4}],"quantitySumByDrug":{"S11":4}})";

// The entity map gives this one answer to every request, whichever ids were asked for, so what was
// asked has to be checked on the request bodies.
constexpr const char* kNames =
    R"({"patients":{"P1":{"fullName":"Bat Dorj"},"P2":{"fullName":"Saraa Bold"}},)"
    R"("services":{"S11":{"name":"Paracetamol"},"S12":{"name":"Ibuprofen"}}})";

Location warehouse(const char* id) {
    Location location;
    location.id = id;
    return location;
}

} // namespace HIS_LOCAL

// The stub starts with an answer for every call on the successful road. A test that needs another
// answer registers the same path again, and from then on the new one applies.
class OrderCollectionDraftTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Only "Total" has a text. The other messages come out as their keys, which the tests
        // compare with, for example "Ward_not_found".
        Translator::instance().install("en", {{"Total", "Total"}});
        Translator::instance().setLanguage("en");
        // The draft filters the ward search by this practitioner, so the user has to be stored
        // before a draft asks for its wards.
        Json user = Json::object();
        user["practitionerId"] = "D1";
        prefs().setLoggedInUser(user);
        stub->on("POST", HIS_LOCAL::kWards, StubReply::json(HIS_LOCAL::wardPage({"W1", "W2"})));
        stub->on("POST", HIS_LOCAL::kPreview, StubReply::json(HIS_LOCAL::kThreeLines));
        stub->on("POST", HIS_LOCAL::kEntityMap, StubReply::json(HIS_LOCAL::kNames));
        stub->on("POST", HIS_LOCAL::kCreate, StubReply::json(R"({"id":"oc1","status":"REQUESTED"})"));
    }
    void TearDown() override {
        // The translator is one instance for the whole process; without this the English table
        // would carry over into the tests that run next.
        Translator::instance().clear();
        ServerFixture::TearDown();
    }

    // A draft whose first preview has answered.
    std::unique_ptr<OrderCollectionDraft> opened(std::optional<DateTime> start = DateTime::local(2025, 3, 1),
                                                 std::optional<DateTime> end = DateTime::local(2025, 3, 5, 18)) {
        // Asking for the wards also chooses the first one and requests its preview, so one call
        // brings the draft to the state in which the dialog can be used. The default period runs
        // from midnight on 1 March to 18:00 on 5 March.
        auto draft = std::make_unique<OrderCollectionDraft>(start, end);
        run(draft->getPractitionerWard());
        // Lets the remaining replies in as well, such as the name look-ups. EXPECT is used because
        // ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(waitForReplies());
        return draft;
    }

    // Runs the event loop until the task ends and drops its result. The inner coroutine takes the
    // task and the flag as parameters, not captures: parameters are kept in the coroutine's own
    // frame, while captures would die with the temporary lambda.
    template <class T> void run(QCoro::Task<T> task) {
        bool done = false;
        auto waiter = [](QCoro::Task<T> task, bool& done) -> QCoro::Task<void> {
            co_await std::move(task);
            done = true;
        }(std::move(task), done);
        ASSERT_TRUE(test::waitFor([&] { return done; }, 10000));
    }

    bool save(OrderCollectionDraft& draft) {
        // Empty until the coroutine finishes, which keeps "not answered yet" apart from a refusal.
        // A timeout is recorded as a failure and then reported as false.
        std::optional<bool> answer;
        auto waiter = [](OrderCollectionDraft& draft, std::optional<bool>& answer) -> QCoro::Task<void> {
            answer = co_await draft.save();
        }(draft, answer);
        EXPECT_TRUE(test::waitFor([&] { return answer.has_value(); }, 10000));
        return answer.value_or(false);
    }

    // The index counts from the first request to the path, so the default is the oldest one, not
    // the latest. Asking beyond what was sent gives a null Json.
    Json bodyOf(const char* path, std::size_t index = 0) {
        const auto sent = stub->requestsTo("POST", path);
        if (index >= sent.size()) return Json();
        return parseJsonOrDiscarded(sent[index].body);
    }

    // Fixed to a zone eight hours ahead of UTC, so a period sent in UTC would be noticed: local
    // midnight of 1 March would read 28 February 16:00.
    test::ScopedTimeZone tz_{"Asia/Ulaanbaatar"};
    // Passing notices and popups are recorded apart, because the tests also check the channel:
    // success and preview errors arrive as toasts, a missing source or a refused creation as a
    // popup.
    test::RecordingNotifier toasts_;
    test::RecordingPopupPort popups_;
};

TEST_F(OrderCollectionDraftTest, TheWardsAreThePractitionersAndThePreviewAsksTheFirstWithTheLocalPeriod) {
    const auto draft = opened();
    const Json wards = bodyOf(HIS_LOCAL::kWards);
    // Exactly one condition: the search is narrowed by the practitioner and by nothing else. It
    // asks for the first page, numbered 0, with up to 100 rows.
    ASSERT_EQ(wards["filter"][0].size(), 1u);
    EXPECT_EQ(wards["filter"][0][0]["key"], "practitionerId");
    EXPECT_EQ(wards["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(wards["filter"][0][0]["value"], "D1");
    EXPECT_EQ(wards["range"]["count"], 100);
    EXPECT_EQ(wards["range"]["page"], 0);
    ASSERT_EQ(draft->wardOptions().size(), 2u);
    EXPECT_EQ(draft->wardOptions()[1].label, "Ward W2");
    EXPECT_EQ(draft->wardOptions()[1].value, "W2");
    EXPECT_EQ(draft->ward(), "W1");

    const Json preview = bodyOf(HIS_LOCAL::kPreview);
    // The keys the preview leaves unset go out as the endpoint's body rule sends them: left out.
    EXPECT_EQ(preview.dump(), R"({"wardId":"W1","startDate":"2025-03-01T00:00:00.000","endDate":"2025-03-05T18:00:00.000"})");
    EXPECT_FALSE(draft->busy());
    // True although no source warehouse has been chosen; that is checked only when saving, where
    // it brings up a popup.
    EXPECT_TRUE(draft->canOrder());
}

TEST_F(OrderCollectionDraftTest, TheGridShowsEachQuantityInTheColumnsOfItsDrugWithTheSums) {
    const auto draft = opened();
    ASSERT_EQ(draft->lines().size(), 3u);
    // Row by row, the cells under the three line columns and the row's total.
    const std::vector<std::vector<QString>> cells = {{"2.0", "3.0", "", "5.0"}, {"2.0", "3.0", "", "5.0"}, {"", "", "1.0", "1.0"}};
    // Rows and columns are both the preview's lines. A cell shows its column's quantity when the
    // two lines share a drug and is empty otherwise: row 0, column 1 is drug 11 in both, hence
    // "3.0", while row 0, column 2 pairs drug 11 with 12. Rows 0 and 1 therefore look alike, each
    // with the total 2 + 3 = 5.0.
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column)
            EXPECT_EQ(draft->quantityText(row, column), cells[row][column]) << row << "," << column;
        EXPECT_EQ(draft->rowTotalText(row), cells[row][3]) << row;
    }
    // Each drug counts once: 5 for S11 and 1 for S12. Adding up the three row totals would count
    // S11 twice and give 11.
    EXPECT_EQ(draft->totalText(), "Total: 6.0");
    // One patient column per line, the first patient twice; names and drugs from the entity map.
    EXPECT_EQ(draft->patientName(0), "Bat Dorj");
    EXPECT_EQ(draft->patientName(1), "Saraa Bold");
    EXPECT_EQ(draft->patientName(2), "Bat Dorj");
    EXPECT_EQ(draft->drugName(2), "Ibuprofen");
    // Besides the ward page's own join, one look-up of the patients (each once) and one of the drugs.
    const auto asked = stub->requestsTo("POST", HIS_LOCAL::kEntityMap);
    // The ward page's own request to this endpoint carries neither list filled, so collecting only
    // the non-empty lists leaves the preview's look-ups.
    std::vector<std::string> patients, services;
    for (const auto& r : asked) {
        const Json body = parseJsonOrDiscarded(r.body);
        if (body.contains("patientIds") && !body["patientIds"].empty()) patients.push_back(body["patientIds"].dump());
        if (body.contains("serviceIds") && !body["serviceIds"].empty()) services.push_back(body["serviceIds"].dump());
    }
    EXPECT_EQ(patients, std::vector<std::string>{R"(["P1","P2"])"});
    // The drug ids go out line by line, so S11 appears twice, whereas the patient ids above are
    // reduced to one each.
    EXPECT_EQ(services, std::vector<std::string>{R"(["S11","S11","S12"])"});
}

TEST_F(OrderCollectionDraftTest, TheCreationSendsTheWarehousesTheLinesPatientsAndTheWard) {
    const auto draft = opened();
    draft->chooseSource(HIS_LOCAL::warehouse("WH1"));
    EXPECT_TRUE(save(*draft));
    const Json body = bodyOf(HIS_LOCAL::kCreate);
    // The patients follow the lines, so P1 is sent twice, unlike in the name look-up. No target
    // was chosen, and its key is absent rather than null. Json keeps the order of its keys, so the
    // dump fixes that too.
    EXPECT_EQ(body.dump(),
              R"({"startDate":"2025-03-01T00:00:00.000","endDate":"2025-03-05T18:00:00.000",)"
              R"("sourceLocationId":"WH1","patientIds":["P1","P2","P1"],"orderCollectionLocation":"W1"})");
    ASSERT_FALSE(toasts_.entries.empty());
    EXPECT_EQ(toasts_.entries.back().kind, "success");
    EXPECT_EQ(toasts_.entries.back().description, "Successfully");
}

TEST_F(OrderCollectionDraftTest, OrderingIsRefusedWithoutASourceAndSendsOnlyOnceWhilePending) {
    const auto draft = opened();
    // Without a source the save ends as false before any request leaves, and the popup names what
    // is missing.
    EXPECT_FALSE(save(*draft));
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0].kind, "info");
    EXPECT_EQ(popups_.shown[0].text, "Please_choose_source_warehouse");
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kCreate).empty());

    draft->chooseSource(HIS_LOCAL::warehouse("WH1"));
    draft->chooseTarget(HIS_LOCAL::warehouse("WH2"));
    StubReply slow = StubReply::json(R"({"id":"oc1"})");
    // Holds the first creation open long enough for the second press to fall inside it.
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", HIS_LOCAL::kCreate, slow);
    std::optional<bool> first;
    // The save runs at once up to its first wait, so the draft already counts as ordering on the
    // next line, before any event has been handled.
    auto pending = [](OrderCollectionDraft& d, std::optional<bool>& out) -> QCoro::Task<void> { out = co_await d.save(); }(*draft, first);
    EXPECT_TRUE(draft->ordering());
    EXPECT_FALSE(draft->canOrder());
    EXPECT_FALSE(save(*draft));  // a second press sends nothing
    ASSERT_TRUE(test::waitFor([&] { return first.has_value(); }, 10000));
    EXPECT_TRUE(*first);
    // Counted only after the first save has ended, so a request from the second press would be
    // included.
    ASSERT_EQ(stub->requestsTo("POST", HIS_LOCAL::kCreate).size(), 1u);
    EXPECT_EQ(bodyOf(HIS_LOCAL::kCreate)["targetLocationId"], "WH2");
}

TEST_F(OrderCollectionDraftTest, ARefusedCreationShowsTheServersMessageAndKeepsTheChoices) {
    const auto draft = opened();
    draft->chooseSource(HIS_LOCAL::warehouse("WH1"));
    stub->on("POST", HIS_LOCAL::kCreate, StubReply::json(R"({"message":"Stock closed"})", 400));
    EXPECT_FALSE(save(*draft));
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0].kind, "error");
    EXPECT_EQ(popups_.shown[0].text, "Stock closed");
    // The source is kept and ordering is possible again, so the user can retry without filling in
    // the dialog anew.
    EXPECT_TRUE(draft->sourceLocation());
    EXPECT_TRUE(draft->canOrder());
}

TEST_F(OrderCollectionDraftTest, AMadeCollectionWhoseReplyDoesNotReadStillCountsAsMade) {
    const auto draft = opened();
    draft->chooseSource(HIS_LOCAL::warehouse("WH1"));
    // The status is a success but the text in mainPickingId keeps the reply from being read. The
    // collection exists on the server by then, so reporting a failure would invite the user to
    // order it twice.
    stub->on("POST", HIS_LOCAL::kCreate, StubReply::json(R"({"id":"oc1","mainPickingId":"seven"})"));
    EXPECT_TRUE(save(*draft));
    EXPECT_TRUE(popups_.shown.empty());
}

TEST_F(OrderCollectionDraftTest, TheLatestPreviewWinsAndTheOrderCarriesItsPeriod) {
    const auto draft = opened();
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The first preview from here on gets the three lines, late; the next one gets the single line
    // at once. The counter tells how many have reached the stub.
    stub->on("POST", HIS_LOCAL::kPreview, test::slowFirstReply(HIS_LOCAL::kThreeLines, HIS_LOCAL::kOneLine, calls));
    // Started but not awaited, so it is still under way when the next change of the date comes.
    auto overtaken = draft->onEndDateChanged(DateTime::local(2025, 3, 6));
    EXPECT_TRUE(draft->busy());
    // Without this wait the second request could reach the stub first and take the slow answer,
    // and the test would no longer show an overtaking.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }));  // the first has reached the server
    run(draft->onEndDateChanged(DateTime::local(2025, 3, 7)));
    // Busy follows the newest request: it ends with that answer, even though an older one may
    // still be outstanding.
    EXPECT_FALSE(draft->busy());
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 2; }));
    // The first answer came last and changed nothing.
    ASSERT_EQ(draft->lines().size(), 1u);
    EXPECT_EQ(draft->lines()[0].patientId, "P9");
    draft->chooseSource(HIS_LOCAL::warehouse("WH1"));
    EXPECT_TRUE(save(*draft));
    const Json body = bodyOf(HIS_LOCAL::kCreate);
    // The body must match the lines on show: 7 March and P9 come from the preview that won, not
    // from the overtaken one for 6 March.
    EXPECT_EQ(body["endDate"], "2025-03-07T00:00:00.000");
    EXPECT_EQ(body["patientIds"], Json::parse(R"(["P9"])"));
}

TEST_F(OrderCollectionDraftTest, AnUnreadablePreviewShowsAnErrorAndKeepsTheShownOne) {
    const auto draft = opened();
    // The line names a drug but no patient, which makes the whole preview unreadable; the draft
    // must not take over a part of it.
    stub->on("POST", HIS_LOCAL::kPreview, StubReply::json(R"({"detail":[{"serviceId":"S11"}]})"));
    run(draft->chooseWard(std::string("W2")));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(draft->lines().size(), 3u);
    EXPECT_FALSE(draft->busy());
    ASSERT_FALSE(toasts_.entries.empty());
    EXPECT_EQ(toasts_.entries.back().kind, "error");
    // The order still goes out for the preview shown, of the first ward.
    draft->chooseSource(HIS_LOCAL::warehouse("WH1"));
    EXPECT_TRUE(save(*draft));
    // The three lines kept belong to W1. Sending W2 with them would pair the patients of one ward
    // with another.
    EXPECT_EQ(bodyOf(HIS_LOCAL::kCreate)["orderCollectionLocation"], "W1");
}

TEST_F(OrderCollectionDraftTest, RefusedChoicesKeepTheWardAndThePeriod) {
    const auto draft = opened();
    // Taken after opening, which has already asked for one preview. The same count at the end
    // proves that a refused change requests nothing.
    const std::size_t previews = stub->requestsTo("POST", HIS_LOCAL::kPreview).size();
    struct Case {
        const char* name;
        // Starts one change on the given draft and hands back its task for run() to finish.
        std::function<QCoro::Task<void>(OrderCollectionDraft&)> change;
        const char* toast;
    };
    const std::vector<Case> cases = {
        {"start after end", [](OrderCollectionDraft& d) { return d.onStartDateChanged(DateTime::local(2025, 3, 9)); },
         "Start_date_must_be_before_end_date"},
        {"end before start", [](OrderCollectionDraft& d) { return d.onEndDateChanged(DateTime::local(2025, 2, 27)); },
         "End_date_must_be_after_start_date"},
        {"cleared ward", [](OrderCollectionDraft& d) { return d.chooseWard(std::nullopt); }, "Cannot_be_empty"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the single toast expected below can only come from the change
        // just made.
        toasts_.entries.clear();
        run(c.change(*draft));
        ASSERT_EQ(toasts_.entries.size(), 1u) << c.name;
        EXPECT_EQ(toasts_.entries[0].description, c.toast) << c.name;
        EXPECT_EQ(draft->ward(), "W1") << c.name;
        EXPECT_EQ(draft->startDate(), DateTime::local(2025, 3, 1)) << c.name;
        EXPECT_EQ(draft->endDate(), DateTime::local(2025, 3, 5, 18)) << c.name;
    }
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kPreview).size(), previews);
}

TEST_F(OrderCollectionDraftTest, WithoutAnAssignmentTheDialogStaysBusyAfterOneWardNotFound) {
    stub->on("POST", HIS_LOCAL::kWards, StubReply::json(HIS_LOCAL::wardPage({})));
    // Has to be in place before the draft is made: with no period given, the start is read from
    // the clock.
    const ScopedClock clock(DateTime::local(2025, 3, 4, 9, 30));
    const auto draft = opened(std::nullopt, std::nullopt);
    EXPECT_EQ(draft->startDate(), DateTime::local(2025, 3, 4, 9, 30));  // the moment of opening
    // No preview is ever asked for without a ward, so nothing ends the busy state, and ordering
    // stays blocked along with it.
    EXPECT_TRUE(draft->busy());
    EXPECT_FALSE(draft->canOrder());
    ASSERT_EQ(toasts_.entries.size(), 1u);
    EXPECT_EQ(toasts_.entries[0].description, "Ward_not_found");
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kPreview).empty());
}

TEST_F(OrderCollectionDraftTest, AClosedDialogIgnoresItsLateReplies) {
    StubReply slow = StubReply::json(HIS_LOCAL::kThreeLines);
    slow.delay = std::chrono::milliseconds(100);
    stub->on("POST", HIS_LOCAL::kPreview, slow);
    auto draft = std::make_unique<OrderCollectionDraft>(std::nullopt, std::nullopt);
    auto task = draft->getPractitionerWard();
    // The ward search has been answered by now and the preview is waiting for its delayed reply,
    // so the draft is destroyed between the two.
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("POST", HIS_LOCAL::kPreview).empty(); }));
    draft.reset();
    // The task outlives its draft and still has to run to its end, without touching the draft or
    // showing a message.
    run(std::move(task));
    EXPECT_TRUE(toasts_.entries.empty());
}

} // namespace
} // namespace his
