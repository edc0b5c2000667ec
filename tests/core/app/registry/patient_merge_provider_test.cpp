// The merge-request review against the stub: the list search, the details dialog's confirm, swap
// and delete with their questions and popups, a patient card's read, and the management table's
// description and its delete by a typed reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoroTask>
#include <QTest>

#include "core/app/registry/patient_management.h"
#include "core/app/registry/patient_merge_provider.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/net/picture_cache.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;
using Buttons = PatientMergeDetailsController::Buttons;

// The two rows differ in completeness: m1 carries both patients, while m2 has only an id and a
// status, so reading it must work without patient records. `count` is 2 and `totalCount` is 140,
// so mixing up the two shows at once.
std::string listReply() {
    return R"({"data":[
        {"id":"m1","status":"PENDING","primaryPatientId":"p1","secondaryPatientId":"p2",
         "primaryPatient":{"id":"p1","name":[{"firstName":"Saraa","lastName":"Dorj"}]},
         "secondaryPatient":{"id":"p2","name":[{"firstName":"Sara","lastName":"Dorji"}]}},
        {"id":"m2","status":"REJECTED"}],
        "count":2,"totalPage":1,"totalCount":140})";
}

class PatientMergeTest : public test::ServerFixture {
protected:
    // The fields are the request id, the status, the primary patient and the secondary patient, in
    // that order. The controller's pair() puts the secondary first, so a dialog opened on this
    // request starts as (p2, p1).
    PatientMergeDetailsController::Request pending() { return {"m1", "PENDING", "p1", "p2"}; }
    // `at` picks one request to the route, counted from 0 in the order of arrival. A request that
    // never came gives a null Json, which equals no expected object, so a comparison of the whole
    // body fails instead of reading past the end.
    Json sentBody(const std::string& method, const std::string& path, std::size_t at = 0) {
        const auto sent = stub->requestsTo(method, path);
        if (sent.size() <= at) return Json();
        return parseJsonOrThrow(sent[at].body);
    }
    // Keeps the order in which the popups appeared, so one comparison can check a whole run of
    // questions and results.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& shown : popups.shown) out.push_back(shown.kind);
        return out;
    }

    // No test passes this port to a controller, yet what the controllers show lands in `shown`.
    // `answers` holds the replies to their questions and has to be set before the call that asks.
    test::RecordingPopupPort popups;
    // Counts the runs of the callback given to the details controller. gtest builds a new fixture
    // for each test, so the count starts at 0 there, but it adds up across the cases of a loop
    // inside one test.
    int updates = 0;
};

TEST_F(PatientMergeTest, TheListSearchesTheFirstHundredWithoutTermsOrSortAtCreation) {
    // The provider starts its search on construction, so the reply has to be registered first.
    stub->on("POST", "/main/patient-merge-request/search", StubReply::json(listReply()));
    PatientMergeProvider provider;
    ASSERT_TRUE(his::test::waitFor([&] { return !provider.loading(); }, 5000));
    const Json body = sentBody("POST", "/main/patient-merge-request/search");
    EXPECT_EQ(body["range"]["count"], 100);
    EXPECT_EQ(body["range"]["page"], 0);
    // A missing key and an empty one are both accepted, for the filter here and for the sort
    // below; what must not appear is a term or an order nobody asked for.
    EXPECT_TRUE(!body.contains("filter") || body["filter"].empty()) << body.dump();
    EXPECT_TRUE(!body.contains("sort") || body["sort"].empty()) << body.dump();
    ASSERT_EQ(provider.requests().size(), 2u);
    EXPECT_EQ(provider.requests()[0].id, "m1");
    EXPECT_EQ(mergePatientLastName(provider.requests()[0].primaryPatient), "Dorj");
    EXPECT_EQ(mergePatientFirstName(provider.requests()[1].primaryPatient), "");  // no patient record
    EXPECT_EQ(provider.count(), 2);
    EXPECT_EQ(provider.totalCount(), 140);
}

TEST_F(PatientMergeTest, AFailedListLoadLeavesTheListEmptyAndSaysNothing) {
    stub->on("POST", "/main/patient-merge-request/search", StubReply::json(R"({"message":"down"})", 500));
    PatientMergeProvider provider;
    // The wait also checks that a failed load clears the loading flag. If a 500 left it set, the
    // wait would run out after 5000 ms and stop the test.
    ASSERT_TRUE(his::test::waitFor([&] { return !provider.loading(); }, 5000));
    EXPECT_TRUE(provider.requests().empty());
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(PatientMergeTest, AnIdleHolderSearchesNothing) {
    PatientMergeProvider provider(PatientMergeProvider::Start::idle);
    // The check below is for an absence, so outstanding replies are awaited first; without that, a
    // search still on its way could go unnoticed.
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("POST", "/main/patient-merge-request/search").empty());
}

// APPROVED and COMPLETED share one set of buttons. The wire text must match exactly: lower-case
// "pending" gets no buttons, just like an empty status.
TEST_F(PatientMergeTest, TheButtonsFollowTheStatus) {
    const struct { const char* status; Buttons buttons; } cases[] = {
        {"PENDING", Buttons::pending}, {"APPROVED", Buttons::merged}, {"COMPLETED", Buttons::merged},
        {"REJECTED", Buttons::none},   {"", Buttons::none},           {"pending", Buttons::none},
    };
    for (const auto& c : cases) EXPECT_EQ(PatientMergeDetailsController::buttonsFor(fromWire<MergeRequestStatus>(c.status)), c.buttons) << c.status;
}

TEST_F(PatientMergeTest, ASwapSendsTheReversedPairAndASecondSwapSwapsBack) {
    stub->on("PUT", "/main/patient-merge-request/m1", StubReply::json(R"({"id":"m1"})"));
    PatientMergeDetailsController details(pending(), [this] { ++updates; });
    EXPECT_EQ(details.pair(), std::make_pair(std::string("p2"), std::string("p1")));  // secondary on the left

    // The first swap turns primary p1 and secondary p2 around, so the body names p2 as primary.
    // The pair on screen follows to (p1, p2), the callback runs once and the revision goes from 0
    // to 1.
    QCoro::waitFor(details.swap());
    EXPECT_EQ(sentBody("PUT", "/main/patient-merge-request/m1", 0),
              Json::parse(R"({"primaryPatientId":"p2","secondaryPatientId":"p1"})"));
    EXPECT_EQ(details.pair(), std::make_pair(std::string("p1"), std::string("p2")));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(details.revision(), 1);

    // The second swap starts from the pair as it now stands, not from the request the controller
    // was built with. Had it used the original request, it would send p2 as primary again and the
    // swap could not be undone.
    QCoro::waitFor(details.swap());
    EXPECT_EQ(sentBody("PUT", "/main/patient-merge-request/m1", 1),
              Json::parse(R"({"primaryPatientId":"p1","secondaryPatientId":"p2"})"));
    EXPECT_EQ(details.pair(), std::make_pair(std::string("p2"), std::string("p1")));
    EXPECT_EQ(updates, 2);
    // Two swaps leave exactly two popups, so a swap reports its result but asks no question
    // beforehand, unlike confirm() and remove().
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1].kind, "success");
    EXPECT_EQ(popups.shown[1].text, QStringLiteral("Patient_switched_successfully"));
}

TEST_F(PatientMergeTest, AFailedActionShowsTheServersMessageOrFailedAndKeepsThePair) {
    const struct { const char* reply; QString shown; } cases[] = {
        {R"({"message":"Already merged"})", QStringLiteral("Already merged")},
        {R"({"message":""})", translate("Failed")},
    };
    for (const auto& c : cases) {
        // Recorded popups pile up over the cases, so they are cleared to let each case expect
        // exactly one. `updates` is left alone on purpose of the total checked after the loop: one
        // run per case makes 2.
        popups.shown.clear();
        stub->on("PUT", "/main/patient-merge-request/m1", StubReply::json(c.reply, 409));
        PatientMergeDetailsController details(pending(), [this] { ++updates; });
        QCoro::waitFor(details.swap());
        // The pair still has the secondary on the left, which shows that it is turned around only
        // after the server accepts the swap.
        EXPECT_EQ(details.pair(), std::make_pair(std::string("p2"), std::string("p1")));
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, c.shown);
    }
    EXPECT_EQ(updates, 2);  // the list reloads after a failed swap too
}

TEST_F(PatientMergeTest, DeleteAsksFirstAndThenSendsTheReasonNo) {
    stub->on("DELETE", "/main/patient-merge-request/m1", StubReply::json("{}"));
    PatientMergeDetailsController details(pending(), [this] { ++updates; });
    // One answer is used up per question, so the two remove() calls get one each. A plain no and a
    // missing answer both count as a refusal: nothing is sent and the callback does not run.
    popups.answers = {false, std::nullopt};
    QCoro::waitFor(details.remove());
    QCoro::waitFor(details.remove());
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("DELETE", "/main/patient-merge-request/m1").empty());
    EXPECT_EQ(updates, 0);

    popups.answers = {true};
    QCoro::waitFor(details.remove());
    // The details dialog has no typed reason and sends the fixed text "No", whereas the management
    // table further down sends what was entered.
    EXPECT_EQ(sentBody("DELETE", "/main/patient-merge-request/m1"), Json::parse(R"({"reason":"No"})"));
    // Three calls asked three questions, and only the third, accepted one went on to a result
    // popup.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"confirmation", "confirmation", "confirmation", "success"}));
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Merge_request_deleted_successfully"));
    EXPECT_EQ(updates, 1);
}

TEST_F(PatientMergeTest, ApproveAsksFirstThenTurnsTheDialogToTheApprovedStateAndReloadsTheList) {
    stub->on("PUT", "/main/patient-merge-request/m1/approved", StubReply::json(R"({"id":"m1","status":"APPROVED"})"));
    PatientMergeDetailsController details(pending(), [this] { ++updates; });
    popups.answers = {false};
    QCoro::waitFor(details.confirm());
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("PUT", "/main/patient-merge-request/m1/approved").empty());

    // The same controller is used again after the refusal, so a refused question must leave it
    // pending and able to ask once more.
    popups.answers = {true};
    QCoro::waitFor(details.confirm());
    const auto sent = stub->requestsTo("PUT", "/main/patient-merge-request/m1/approved");
    ASSERT_EQ(sent.size(), 1u);
    // Approval is carried by the path alone; the body is empty text, not an empty JSON object.
    EXPECT_EQ(sent[0].body, "");
    EXPECT_EQ(details.statusText(), "APPROVED");
    EXPECT_EQ(details.buttons(), Buttons::merged);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Patient_merged_successfully"));
}

TEST_F(PatientMergeTest, AFailedApproveKeepsThePendingStateAndTheList) {
    stub->on("PUT", "/main/patient-merge-request/m1/approved", StubReply::json(R"({"message":"Locked"})", 400));
    PatientMergeDetailsController details(pending(), [this] { ++updates; });
    popups.answers = {true};
    QCoro::waitFor(details.confirm());
    EXPECT_EQ(details.statusText(), "PENDING");
    // A failed approve does not run the callback, while a failed swap does. The status stays
    // PENDING as well, so the approval can be tried again.
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, "Locked");
    // The message in the popup is also kept by the provider, where it can be read after the popup
    // has gone.
    EXPECT_EQ(details.provider().errorMessage(), std::optional<std::string>("Locked"));
    EXPECT_FALSE(details.provider().success());
}

TEST_F(PatientMergeTest, ACardReadsItsPatientAndShowsEmptyValuesWhenTheReadFails) {
    stub->on("GET", "/main/patient/p1", StubReply::json(
        R"({"id":"p1","code":"C-7","nationalityId":"УБ99010112","gender":"FEMALE","status":"ACTIVE",
            "imagePath":"2025/p 1.png","name":[{"firstName":"Saraa","lastName":"Dorj"}]})"));
    PatientMergeCardState card("p1");
    // A card counts as loading from its construction, before load() is called, so it never passes
    // for a loaded card with empty values.
    EXPECT_TRUE(card.loading());
    QCoro::waitFor(card.load());
    EXPECT_FALSE(card.loading());
    std::vector<std::pair<QString, QString>> shown;
    for (const auto& line : card.lines()) shown.emplace_back(line.label, line.value);
    // The order of the lines is part of the check. The gender value is translated, while the
    // status is shown as the server sent it and the labels are bare keys.
    const std::vector<std::pair<QString, QString>> expected{
        {"Code", "C-7"}, {"Last_name", "Dorj"}, {"First_name", "Saraa"},
        {"National_id", QString::fromUtf8("УБ99010112")}, {"Gender", translate("FEMALE")}, {"Status", "ACTIVE"}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(card.imagePath(), "2025/p 1.png");

    // A failed read must still end the loading state. The card then has empty values and an empty
    // image path, and load() returns normally instead of throwing.
    stub->on("GET", "/main/patient/p9", StubReply::json("{}", 404));
    PatientMergeCardState missing("p9");
    QCoro::waitFor(missing.load());
    EXPECT_FALSE(missing.loading());
    for (const auto& line : missing.lines()) EXPECT_EQ(line.value, "") << line.label.toStdString();
    EXPECT_EQ(missing.imagePath(), "");
}

TEST_F(PatientMergeTest, APicturesFileNameIsOneEncodedSegment) {
    // The slash, the space and the question mark become %2F, %20 and %3F. An unencoded slash would
    // split the name into two segments and an unencoded question mark would start a query.
    // FullyEncoded is needed because the default text form of a QUrl decodes some of these again.
    EXPECT_EQ(PictureCache::fileUrl(QStringLiteral("2025/p 1?.png")).toString(QUrl::FullyEncoded),
              url("/file/file/2025%2Fp%201%3F.png"));
    EXPECT_EQ(PictureCache::fileUrl(QStringLiteral("a.png")).path(), "/file/file/a.png");
    // An empty name would address no file, and "." and ".." have a special meaning as path
    // segments, where resolving them leads to another path. Each of them gives an empty URL
    // instead.
    for (const char* name : {"", ".", ".."})
        EXPECT_TRUE(PictureCache::fileUrl(QString::fromLatin1(name)).isEmpty()) << name;
}

TEST_F(PatientMergeTest, TheTableIsDescribedByItsKeyPageSizeSortAndColumns) {
    PatientListTableController table([](const MergeRequest&) {});
    const AppTableMeta& meta = *table.meta();
    EXPECT_EQ(meta.tableKey, std::optional<std::string>("main_patient_management_table"));
    EXPECT_EQ(meta.auditPath, std::optional<std::string>("main/patient-audit/entity/audit"));
    EXPECT_EQ(meta.itemCount, 15);
    EXPECT_DOUBLE_EQ(meta.rowHeight, 34);
    EXPECT_TRUE(meta.showSearch && meta.showPagination && meta.showSummary);
    ASSERT_TRUE(meta.filter);
    EXPECT_TRUE(meta.filter->filter.empty());
    // The size is asserted before the first entry is read. The default order is by creation date,
    // descending, so the newest requests come first.
    ASSERT_EQ(meta.filter->sort.size(), 1u);
    EXPECT_EQ(meta.filter->sort[0].name, std::optional<std::string>("dateCreated"));
    EXPECT_FALSE(meta.filter->sort[0].ascending);
    // Numbers and keys are copied out in the order of iteration, so a renumbered, moved or missing
    // column fails the comparison. Keys with a slash reach into the nested primary patient, and
    // column 0 has no key.
    std::vector<std::pair<int, std::string>> columns;
    for (const auto& [number, column] : meta.columns) columns.emplace_back(number, column.key);
    const std::vector<std::pair<int, std::string>> expected{
        {0, ""}, {1, "code"}, {2, "status"}, {3, "primaryPatient/code"}, {4, "primaryPatient/firstLastName"},
        {5, "primaryPatient/firstFirstName"}, {6, "primaryPatient/nationalityId"}, {7, "primaryPatient/birthdate"},
        {8, "primaryPatient/age"}, {9, "primaryPatient/gender"}};
    EXPECT_EQ(columns, expected);
    // Column 6 is the national id, whose text is marked to be obscured.
    EXPECT_TRUE(findColumn(meta.columns, 6)->obscureText);
}

TEST_F(PatientMergeTest, TheTablesDeleteSendsTheTypedReasonAndShowsOnlyItsFixedTexts) {
    const struct { QString reason; int status; const char* reply; const char* expectedKind; QString expectedText; } cases[] = {
        {QStringLiteral("Duplicate"), 200, "{}", "success", QStringLiteral("Successfully_deleted")},
        {QString(), 200, "{}", "success", QStringLiteral("Successfully_deleted")},
        {QStringLiteral("x"), 500, R"({"message":"Server says no"})", "error", QStringLiteral("Failed")},
    };
    // The stub's request log runs on through all cases, so the index has to move with them: 0, 1,
    // then 2.
    std::size_t at = 0;
    for (const auto& c : cases) {
        popups.shown.clear();
        stub->on("DELETE", "/main/patient-merge-request/m5", StubReply::json(c.reply, c.status));
        // A new table for each case keeps the reason typed in one case from reaching the next.
        PatientListTableController table([](const MergeRequest&) {});
        table.setReason(c.reason);
        QCoro::waitFor(table.deleteRequest("m5"));
        Json expected = Json::object();
        // A null QString turns into empty text here, so the second case expects {"reason":""}: the
        // key is sent even when nothing was typed.
        expected["reason"] = c.reason.toStdString();
        EXPECT_EQ(sentBody("DELETE", "/main/patient-merge-request/m5", at++), expected);
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, c.expectedKind);
        // In the failing case the server says "Server says no", but the popup shows the fixed
        // "Failed"; the details dialog would have shown the server's own message.
        EXPECT_EQ(popups.shown[0].text, c.expectedText);
    }
}

TEST_F(PatientMergeTest, AReplyToAClosedTableShowsNothing) {
    stub->on("DELETE", "/main/patient-merge-request/m5", StubReply::json("{}"));
    // Plain new and delete let the table go at an exact moment: after the request was started and
    // before its reply is handled.
    auto* table = new PatientListTableController([](const MergeRequest&) {});
    auto task = table->deleteRequest("m5");
    delete table;
    // The task outlives its table. When it resumes it must notice that the table is gone and
    // finish without using it; otherwise it would read freed memory or show the success popup.
    QCoro::waitFor(std::move(task));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(PatientMergeTest, TheAgeCountsCalendarYears) {
    // The current time is held at noon on 15 June 2025, since the expected ages below hold for
    // that day only.
    ScopedClock clock(DateTime::local(2025, 6, 15, 12, 0));
    const struct { const char* row; const char* age; } cases[] = {
        {R"({"id":"m"})", ""},
        {R"({"primaryPatient":{"id":"p"}})", ""},
        {R"({"primaryPatient":{"birthdate":null}})", ""},
        {R"({"primaryPatient":{"birthdate":"2024-05-11T00:00:00"}})", "1"},  // 400 days
        {R"({"primaryPatient":{"birthdate":"2024-06-16T00:00:00"}})", "0"},  // 364 days
        {R"({"primaryPatient":{"birthdate":"1990-06-16T00:00:00"}})", "34"}, // the day before the birthday
        {R"({"primaryPatient":{"birthdate":"1990-06-15T00:00:00"}})", "35"}, // the birthday
        {R"({"primaryPatient":{"birthdate":"2026-01-01T00:00:00"}})", "0"},  // not yet born
    };
    // Dividing days by 365 would not do: from 16 June 1990 to 15 June 2025 there are 12783 days,
    // which gives 35, yet the birthday is still a day away and the age is 34. A future birth date
    // gives 0, not a negative number.
    for (const auto& c : cases) {
        const TableRow row = TableRow::of(MergeRequest::fromJson(Json::parse(c.row)));
        EXPECT_EQ(mergeRequestAgeText(row), QString::fromLatin1(c.age)) << c.row;
    }
    // A birth date that is not a date never reaches a row: the request does not read.
    EXPECT_THROW(MergeRequest::fromJson(Json::parse(R"({"primaryPatient":{"birthdate":"not a date"}})")),
                 RecordReadError);
    // Handed straight to the row as date-only JSON text, without passing through MergeRequest, the
    // birth date gives an empty age, although the same day read as a record gives 35.
    EXPECT_EQ(mergeRequestAgeText(TableRow(Json::parse(R"({"primaryPatient":{"birthdate":"1990-06-15"}})"))), "");
}

// In a year without 29 February the age does not go up on the 28th: it is 24 on 28 February 2025
// and 25 a day later. In a leap year it goes up on the 29th itself, to 24 in 2024.
TEST_F(PatientMergeTest, ALeapDayBirthdayComesOnTheFirstOfMarch) {
    const DateTime born = DateTime::local(2000, 2, 29);
    EXPECT_EQ(DateTimeFormatting::ageInYears(born, DateTime::local(2025, 2, 28)), 24);
    EXPECT_EQ(DateTimeFormatting::ageInYears(born, DateTime::local(2025, 3, 1)), 25);
    EXPECT_EQ(DateTimeFormatting::ageInYears(born, DateTime::local(2024, 2, 29)), 24);
}

// The ticks behave like radio buttons. Unticking the current mode is ignored, ticking another one
// replaces it, and unticking a mode that was not ticked changes nothing, so there is no state
// without a mode.
TEST_F(PatientMergeTest, TheSearchPanelKeepsOneModeTicked) {
    using Mode = PatientManageSearchState::Mode;
    PatientManageSearchState search;
    EXPECT_EQ(search.mode(), Mode::name);
    search.tick(Mode::name, false);
    EXPECT_EQ(search.mode(), Mode::name);
    search.tick(Mode::birthDate, true);
    EXPECT_TRUE(search.isTicked(Mode::birthDate));
    EXPECT_FALSE(search.isTicked(Mode::name));
    search.tick(Mode::nationalId, false);
    EXPECT_EQ(search.mode(), Mode::birthDate);
}

} // namespace
} // namespace his
