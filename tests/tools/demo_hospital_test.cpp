// The sample hospital's routes over its shipped data: searches with their terms applied, writes
// that later reads see, refused paths, sign-in, and every record read by the program's own readers
// (so data the program cannot read fails here, not on a trainer's screen).
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "demo_server/demo_hospital.h"

#include "core/app/auth_records.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/money.h"
#include "core/billing/billing_records.h"
#include "core/blood_bank/blood_adverse.h"
#include "core/blood_bank/blood_order.h"
#include "core/blood_bank/blood_request.h"
#include "core/blood_bank/blood_stock.h"
#include "core/blood_bank/donor_records.h"
#include "core/app/notification_item.h"
#include "core/directory/practitioner.h"
#include "core/directory/registry_records.h"
#include "core/directory/service.h"
#include "core/directory/service_package.h"
#include "core/erp/drug.h"
#include "core/erp/odoo_records.h"
#include "core/orders/service_supply.h"
#include "core/fhir/emr_fhir_tab_provider.h"
#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_people.h"
#include "core/fhir/fhir_records.h"
#include "core/emergency/emergency_records.h"
#include "core/emr/encounter.h"
#include "core/inpatient/inpatient_records.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/nursing/nursing_records.h"
#include "core/lab/lab_records.h"
#include "core/base/base_bodies.h"
#include "core/diet/diet_records.h"
#include "core/lab/specimen.h"
#include "core/orders/emd_records.h"
#include "core/orders/order_records.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/radiology/radiology_records.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"
#include "core/templates/template_records.h"
#include "core/theatre/theatre_records.h"
#include "support/source_tree.h"

namespace his {
namespace {

using demo::DemoHospital;
using demo::DemoReply;
using demo::DemoRequest;
using DemoJson = demo::Json;

// GoogleTest builds a new fixture object for each test, so each test loads its own copy of the
// shipped data and a record written by one test is not there for the next. Tests that need a known
// date leave this hospital alone and build a second one.
class DemoHospitalTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a hospital that did not load gives
    // one message with the load error instead of a row of confusing failures.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(hospital.load(his::test::sourceTreePath("assets/demo").string(), &error)) << error;
    }
    // The request goes straight to the handler and the status is handed back unchecked, which the
    // tests of refused requests need. A null body is sent as empty text, while an empty object is
    // sent as "{}"; routes that take no body are called with the default. The third member of the
    // request stays empty.
    DemoReply call(const std::string& method, const std::string& path, const DemoJson& body = DemoJson(),
                   const std::string& authorization = {}) {
        return hospital.handle(DemoRequest{method, path, "", body.is_null() ? "" : body.dump(), authorization});
    }
    // For requests that must succeed. The status is checked with EXPECT because the ASSERT macros
    // return without a value and so cannot stand in a function that returns one; the reply is
    // parsed even after a failed check.
    DemoJson json(const std::string& method, const std::string& path, const DemoJson& body = DemoJson()) {
        const DemoReply reply = call(method, path, body);
        EXPECT_EQ(reply.status, 200) << method << " " << path << ": " << reply.body;
        return DemoJson::parse(reply.body);
    }
    // The terms go into one inner list inside the outer list, so filter({a, b}) sends [[a, b]] and
    // the tests expect rows that meet both. filter({}) sends [[]], which leaves no row out. Pages
    // count from 0: count 10 and page 1 mean rows 10 to 19.
    static DemoJson filter(std::initializer_list<DemoJson> conditions, int count = 100, int page = 0) {
        return DemoJson{{"filter", DemoJson::array({DemoJson(conditions)})}, {"range", {{"count", count}, {"page", page}}}};
    }
    // obj names the nested object or list whose field is compared, such as "appointmentSlot" for
    // startDateTime or "name" for lastName. Without it the key is a field of the record itself.
    static DemoJson term(const std::string& key, const std::string& op, const DemoJson& value, const std::string& obj = {}) {
        DemoJson t{{"key", key}, {"operation", op}, {"value", value}};
        // The member is left out when no object is named, so a plain term carries just its three
        // members.
        if (!obj.empty()) t["obj"] = obj;
        return t;
    }

    // Loaded in SetUp with the real clock, so the dates in its data lie around the day the test
    // runs.
    DemoHospital hospital;
};

// A route listed twice is refused: the first would answer every request and the second, often
// the newer one, never.
TEST(DemoHospitalRoutes, ARouteListedTwiceStopsTheStart) {
    // The folder and the file in it are deleted when this object goes out of scope.
    QTemporaryDir seed;
    ASSERT_TRUE(seed.isValid());
    QFile routes(seed.filePath(QStringLiteral("routes.json")));
    ASSERT_TRUE(routes.open(QIODevice::WriteOnly));
    // The second entry has the same path but another method and must not count as a repeat. Just
    // the first and third collide, and the expected message names GET, which shows that method and
    // path are compared together.
    routes.write(R"([{"method": "GET", "path": "/main/app/enums", "action": "reply", "reply": {}},
                     {"method": "POST", "path": "/main/app/enums", "action": "reply", "reply": {}},
                     {"method": "GET", "path": "/main/app/enums", "action": "reply", "reply": {"a": []}}])");
    // QFile buffers what is written, so the file has to be closed before the load or it could be
    // read incomplete.
    routes.close();
    DemoHospital hospital;
    std::string error;
    EXPECT_FALSE(hospital.load(seed.path().toStdString(), &error));
    EXPECT_EQ(error, "routes.json: GET /main/app/enums is listed twice");
}

// Takes the unfiltered list first and measures each later answer against it, so the numbers hold
// when patients are added to the sample data.
TEST_F(DemoHospitalTest, SearchesApplyTheirTermsToTheSampleData) {
    const DemoJson all = json("POST", "/main/patient/search", filter({}));
    const int everyone = all["totalCount"].get<int>();
    // A fatal check, since the code below reads the first and the eleventh patient of this list.
    ASSERT_GE(everyone, 40);
    // The name searched for comes from the data itself, so the case keeps matching when the sample
    // patients are renamed.
    const std::string lastName = all["data"][0]["name"][0]["lastName"];

    // One search with the two things it must show: a rule that holds for its rows, and whether it
    // cut the list down.
    struct Case {
        const char* what;
        DemoJson body;
        std::function<bool(const DemoJson&)> each;  // holds for every row
        bool fewer;                                  // fewer rows than everyone
    };
    // Three cases must find fewer patients than the whole list, so the data needs patients on both
    // sides of each term. In the third case the unknown field must not empty the result: the whole
    // list comes back.
    const Case cases[] = {
        {"a last name inside the name list, any case, with the wildcards",
         filter({term("lastName", "LI", "%" + lastName + "%", "name")}),
         [&](const DemoJson& p) { return p["name"][0]["lastName"].get<std::string>().find(lastName) != std::string::npos; }, true},
        {"the active ones", filter({term("status", "EQ", "ACTIVE")}),
         [](const DemoJson& p) { return p["status"] == "ACTIVE"; }, true},
        {"a term on a field no record has is left out", filter({term("noSuchField", "EQ", "x")}),
         [](const DemoJson&) { return true; }, false},
        {"one of a list", filter({term("gender", "IN", DemoJson::array({"FEMALE"}))}),
         [](const DemoJson& p) { return p["gender"] == "FEMALE"; }, true},
    };
    for (const Case& c : cases) {
        const DemoJson page = json("POST", "/main/patient/search", c.body);
        // Without this check an empty page would pass, because the loop over its rows would test
        // nothing.
        ASSERT_FALSE(page["data"].empty()) << c.what;
        for (const auto& row : page["data"]) EXPECT_TRUE(c.each(row)) << c.what << ": " << row.dump();
        // Compares in both directions: a filter that was ignored fails where fewer rows are
        // expected, and one that dropped rows fails where the full count is expected.
        EXPECT_EQ(page["totalCount"].get<int>() < everyone, c.fewer) << c.what;
    }

    // Pages of ten: the second starts where the first ended, and the counters say how many.
    const DemoJson second = json("POST", "/main/patient/search", filter({}, 10, 1));
    ASSERT_EQ(second["data"].size(), 10u);
    EXPECT_EQ(second["data"][0]["id"], all["data"][10]["id"]);
    // Rounds up: 40 patients make (40 + 9) / 10 = 4 pages, and 41 make 50 / 10 = 5.
    EXPECT_EQ(second["totalPage"], (everyone + 9) / 10);

    // Sorted as asked.
    DemoJson sorted = filter({});
    // The sort is a list of field and direction pairs; here a single one, by code, descending.
    sorted["sort"] = DemoJson::array({{{"name", "code"}, {"ascending", false}}});
    const DemoJson rows = json("POST", "/main/patient/search", sorted)["data"];
    // Neighbours are compared, which is enough for the whole order. Equal codes pass, and codes
    // compare as text, byte by byte.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1]["code"].get<std::string>(), rows[i]["code"].get<std::string>());
}

// Pins the clock so that the day can be written out in the search, then checks that the date term
// and the practitioner term both hold in each row.
TEST_F(DemoHospitalTest, TodaysAppointmentsAreTheSignedInDoctorsOfToday) {
    // A fixed day: the data's dates follow the day the data is read.
    DemoHospital fixed;
    // This second count is 2027-01-15 08:00 UTC. It has to be set before the load, because the
    // load is what turns the data's relative dates into real ones.
    fixed.setNow(1'800'000'000);
    std::string error;
    ASSERT_TRUE(fixed.load(his::test::sourceTreePath("assets/demo").string(), &error));
    const std::string day = "2027-01-15";
    // The day is given as a list of two bounds, and the date is looked up inside each
    // appointment's slot rather than on the appointment itself.
    DemoJson body = filter({term("practitionerId", "EQ", "pr-1"),
                            term("startDateTime", "BET", DemoJson::array({day + " 00:00:00", day + " 23:59:59"}), "appointmentSlot")});
    // Asks the pinned hospital directly; call() and json() would ask the fixture's one, whose
    // dates are those of the real day.
    const DemoReply reply = fixed.handle(DemoRequest{"POST", "/appointment/appointment/search", "", body.dump(), ""});
    const DemoJson page = DemoJson::parse(reply.body);
    ASSERT_GE(page["data"].size(), 10u);
    for (const auto& a : page["data"]) {
        // The first ten characters of the time are its date, so "2027-01-15 ..." gives
        // "2027-01-15".
        EXPECT_EQ(a["appointmentSlot"]["startDateTime"].get<std::string>().substr(0, 10), day);
        EXPECT_EQ(a["practitionerId"], "pr-1");
    }
}

// Runs one search per tab against a pinned day, checks each row against the terms that were sent,
// then cancels a pending appointment and watches it leave its tab.
TEST_F(DemoHospitalTest, TheWorkListTabsFindTheDoctorsRecordsAndARequestIsCancelled) {
    DemoHospital fixed;
    fixed.setNow(1'800'000'000);
    std::string error;
    ASSERT_TRUE(fixed.load(his::test::sourceTreePath("assets/demo").string(), &error));
    const std::string day = "2027-01-15";
    // Here the range is one string with " - " between the bounds, where the appointment search
    // above sent a list of two; the BET operation has to take both forms.
    const std::string range = day + " 00:00:00 - " + day + " 23:59:59";
    // EXPECT and not ASSERT, as the lambda returns the parsed reply.
    const auto search = [&](const std::string& path, const DemoJson& body) {
        const DemoReply reply = fixed.handle(DemoRequest{"POST", path, "", body.dump(), ""});
        EXPECT_EQ(reply.status, 200) << path;
        return DemoJson::parse(reply.body);
    };
    // The two keys name the fields to check in the returned rows. A null key means that the search
    // had no such term, and that check is skipped.
    struct Case {
        const char* path;
        DemoJson body;
        const char* dateKey;
        const char* byKey;
    };
    // The doctor's field differs by record: practitionerId for admissions and episodes,
    // creatorUserId for orders and care plans. The pending appointments are not narrowed to a
    // doctor and the episodes are not narrowed to a day, hence their null keys.
    const Case cases[] = {
        {"/ipd/admission/search", filter({term("admissionDate", "BET", range), term("practitionerId", "EQ", "pr-1")}),
         "admissionDate", "practitionerId"},
        {"/appointment/appointment/search", filter({term("status", "EQ", "PENDING"), term("dateTime", "BET", range)}), "dateTime",
         nullptr},
        {"/laboratory/main_order/search", filter({term("creatorUserId", "EQ", "pr-1"), term("dateCreated", "BET", range)}),
         "dateCreated", "creatorUserId"},
        {"/radiology/order/search", filter({term("creatorUserId", "EQ", "pr-1"), term("dateCreated", "BET", range)}),
         "dateCreated", "creatorUserId"},
        {"/nursing/nursing-care-plan/search", filter({term("creatorUserId", "EQ", "pr-1"), term("dateCreated", "BET", range)}),
         "dateCreated", "creatorUserId"},
        {"/main/episode/search", filter({term("practitionerId", "EQ", "pr-1")}), nullptr, "practitionerId"},
    };
    for (const Case& c : cases) {
        const DemoJson page = search(c.path, c.body);
        // Each tab must have sample rows for this doctor and day; an empty one would otherwise
        // slip through the row loop.
        ASSERT_FALSE(page["data"].empty()) << c.path;
        for (const auto& row : page["data"]) {
            if (c.dateKey) {
                EXPECT_EQ(row[c.dateKey].get<std::string>().substr(0, 10), day) << c.path;
            }
            if (c.byKey) {
                EXPECT_EQ(row[c.byKey], "pr-1") << c.path;
            }
        }
    }
    // Picked by position: the pending appointments must stay second in the table, or the
    // cancelling below would work on other records.
    const Case& requests = cases[1];
    const DemoJson pending = search(requests.path, requests.body);
    for (const auto& row : pending["data"]) EXPECT_EQ(row["status"], "PENDING");
    // The list cannot be empty here, because the same search was already required to find rows in
    // the loop above.
    const std::string id = pending["data"][0]["id"];
    // The cancel route takes the id in the body, not in the path, and answers with the changed
    // appointment, reason included.
    const DemoReply cancelled = fixed.handle(DemoRequest{"POST", "/appointment/appointment/cancel-appointment", "",
                                                         DemoJson{{"appointmentId", id}, {"cancellationReason", "Moved"}}.dump(), ""});
    ASSERT_EQ(cancelled.status, 200);
    EXPECT_EQ(DemoJson::parse(cancelled.body)["status"], "CANCELLED");
    EXPECT_EQ(DemoJson::parse(cancelled.body)["cancellationReason"], "Moved");
    // The same search now finds one fewer, since the cancelled appointment no longer has the
    // status PENDING. The earlier page was copied before the change and still holds the old count.
    EXPECT_EQ(search(requests.path, requests.body)["totalCount"], pending["totalCount"].get<int>() - 1);
}

// Follows receipts through listing, cancelling and issuing on a pinned day. A cancelled receipt
// keeps its place in the list and changes its status there.
TEST_F(DemoHospitalTest, TheReceiptsOfADayAreListedAndACancelledOneStaysCancelled) {
    DemoHospital fixed;
    fixed.setNow(1'800'000'000);
    std::string error;
    ASSERT_TRUE(fixed.load(his::test::sourceTreePath("assets/demo").string(), &error));
    // Takes the method as well, because this test also deletes. The body is written out as it is,
    // so a null body arrives as the text "null" and not as empty text, unlike in call().
    const auto ask = [&](const std::string& method, const std::string& path, const DemoJson& body) {
        const DemoReply reply = fixed.handle(DemoRequest{method, path, "", body.dump(), ""});
        EXPECT_EQ(reply.status, 200) << method << " " << path << ": " << reply.body;
        return Json::parse(reply.body);
    };
    const std::string day = "2027-01-15";
    // Kept in a variable because the very same search is repeated after the cancelling.
    const DemoJson today = filter({term("dateCreated", "BET", day + " 00:00:00 - " + day + " 23:59:59")}, 16, 0);
    const Json page = ask("POST", "/billing/ebarimt/search", today);
    ASSERT_EQ(page["data"].size(), 5u);
    // The file holds receipts of other days too; without some, five rows would not show that the
    // date term did anything.
    EXPECT_LT(page["totalCount"].get<int>(), int(fixed.file("ebarimts").size()));
    std::set<std::string> types;
    for (const auto& row : page["data"]) {
        EXPECT_EQ(row["dateCreated"].get<std::string>().substr(0, 10), day);
        const EBarimt receipt = EBarimt::fromJson(row);
        types.insert(receipt.type());
        // A receipt carries a lottery number exactly when it is not a company's; both a missing
        // number and a surplus one fail.
        EXPECT_EQ(receipt.lottery.has_value(), !receipt.isCompany()) << row.dump();
    }
    // Both kinds have to occur among the five, so that each side of the lottery rule above is
    // really met. The set also refuses a third type text.
    EXPECT_EQ(types, (std::set<std::string>{"Хувь хүн", "Байгууллага"}));

    const std::string id = page["data"][0]["id"];
    // The first receipt must still be in force, or the cancelling below would change nothing.
    ASSERT_EQ(page["data"][0]["status"], "sent");
    // Deleting answers with the receipt marked as cancelled instead of removing the record.
    EXPECT_EQ(EBarimt::fromJson(ask("DELETE", "/billing/ebarimt/" + id, DemoJson::object())).status, "cancelled");
    const Json again = ask("POST", "/billing/ebarimt/search", today);
    // Still five rows with the same one first: cancelling neither drops the receipt nor moves it.
    ASSERT_EQ(again["data"].size(), 5u);
    EXPECT_EQ(again["data"][0]["id"], id);
    EXPECT_EQ(again["data"][0]["status"], "cancelled");

    // The payment desk's receipt of its invoice and the organisation's name; the invoice then has
    // its receipt.
    EXPECT_EQ(fixed.handle(DemoRequest{"GET", "/billing/ebarimt/1001/invoice", "", "", ""}).status, 404);
    const EBarimt issued = EBarimt::fromJson(ask("POST", "/billing/ebarimt/create", DemoJson{{"invoiceId", 1001}, {"merchantRegno", ""}}));
    EXPECT_EQ(issued.invoiceId, 1001);
    EXPECT_EQ(issued.status, "sent");
    EXPECT_EQ(issued.type(), "Хувь хүн");
    // A missing QR text counts as empty and fails the length check, where reading the empty
    // optional would have thrown.
    EXPECT_GT(issued.qrData.value_or("").size(), 20u);
    EXPECT_EQ(EBarimtMerchantInfo::fromJson(ask("GET", "/billing/ebarimt/info/5012345", DemoJson())).name, "Qorvane Trade LLC");
    // The lookup is by the invoice's number and has to give the receipt just issued, compared by
    // id.
    EXPECT_EQ(EBarimt::fromJson(ask("GET", "/billing/ebarimt/1001/invoice", DemoJson())).id, issued.id);
}

// Takes one patient through registration, search, change and deactivation; each step is checked
// with a new request, not just by the reply to the write.
TEST_F(DemoHospitalTest, ARegisteredPatientIsInTheListAndAChangeIsKept) {
    // The name is sent twice: inside the name list, where the search below looks, and as plain
    // fields on the record.
    const DemoJson created = json("POST", "/main/patient/", DemoJson{{"name", {{{"lastName", "Тест"}, {"firstName", "Шинэ"}}}},
                                                                      {"lastName", "Тест"}, {"firstName", "Шинэ"},
                                                                      {"nationalityId", "ТЕ99010112"}});
    const std::string id = created["id"];
    ASSERT_FALSE(id.empty());
    // The request had no status, so this one was set on registration.
    EXPECT_EQ(created["status"], "ACTIVE");

    // The term is in lower case and the stored name starts with a capital, so the comparison must
    // ignore case for Cyrillic letters as well. It has no percent signs and still matches.
    const DemoJson found = json("POST", "/main/patient/search", filter({term("firstName", "LI", "шинэ", "name")}));
    // Exactly one row also means that no shipped patient has this first name; adding one would
    // break this test.
    ASSERT_EQ(found["data"].size(), 1u);
    EXPECT_EQ(found["data"][0]["id"], id);

    // Sends the one field to change, and the next read by id must show it.
    json("PUT", "/main/patient/" + id, DemoJson{{"phone", "99001122"}});
    EXPECT_EQ(json("GET", "/main/patient/" + id)["phone"], "99001122");
    json("PUT", "/main/patient/" + id + "/inactive", DemoJson::object());
    EXPECT_EQ(json("GET", "/main/patient/" + id)["status"], "INACTIVE");
    // An unknown id under a known route gives 404 too, not an empty record.
    EXPECT_EQ(call("GET", "/main/patient/no-such-id").status, 404);
}

TEST_F(DemoHospitalTest, ASavedTemplateLibraryEntryIsListedForItsTemplateAndReads) {
    // The list for t1 must start empty, so that the single row found at the end is the entry saved
    // here.
    EXPECT_TRUE(json("POST", "/encounter/template-library/search", filter({term("templateId", "EQ", "t1")}))["data"].empty());
    const DemoJson created = json("POST", "/encounter/template-library/",
                                  DemoJson{{"name", "Cold"}, {"templateId", "t1"}, {"practitionerId", "p1"},
                                           {"data", R"({"a/b":"x"})"}});
    // The request leaves out the voided mark; the stored entry must still read as not voided.
    const TemplateLibrary entry = TemplateLibrary::fromJson(created);
    EXPECT_FALSE(entry.voided);
    // The data is JSON kept as a string. It has to come back character for character, slash in the
    // key included, and not as a parsed object.
    EXPECT_EQ(entry.data, R"({"a/b":"x"})");
    // An entry of another template, which the search for t1 has to leave out.
    json("POST", "/encounter/template-library/", DemoJson{{"name", "Other"}, {"templateId", "t2"}});
    const DemoJson found = json("POST", "/encounter/template-library/search", filter({term("templateId", "EQ", "t1")}));
    ASSERT_EQ(found["data"].size(), 1u);
    EXPECT_EQ(found["data"][0]["id"], created["id"]);
}

TEST_F(DemoHospitalTest, AVisitsNurseComesBackJoinedAndTheClockReadsAsATime) {
    // The request names the nurse by id alone, and the reply must already hold the nurse's own
    // record beside that id.
    const DemoJson visit = json("PUT", "/main/visit/vis-001", DemoJson{{"id", "vis-001"}, {"nurseId", "pr-3"}});
    EXPECT_EQ(visit["nurseId"], "pr-3");
    EXPECT_EQ(visit["nurse"]["id"], "pr-3");
    EXPECT_TRUE(Visit::fromJson(visit).nurse.has_value());
    // Reading the visit again shows that the join is made for later reads too and was not just put
    // into the reply to the write.
    EXPECT_EQ(json("GET", "/main/visit/vis-001")["nurse"]["id"], "pr-3");
    const DemoReply clock = call("GET", "/main/system-date/");
    ASSERT_EQ(clock.status, 200);
    // The reply is a bare JSON string, not an object, so it is unwrapped before the date parser
    // sees it.
    EXPECT_TRUE(DateTime::parseIso(DemoJson::parse(clock.body).get<std::string>()).has_value()) << clock.body;
}

TEST_F(DemoHospitalTest, UnknownAndUnsafePathsAreRefused) {
    // An unlisted path gives 404, an empty route in the reply and a message that repeats the path,
    // which tells a developer which route is wanting.
    const DemoReply unknown = call("POST", "/main/no-such-area/search", DemoJson::object());
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(unknown.route.empty());
    EXPECT_NE(DemoJson::parse(unknown.body)["message"].get<std::string>().find("/main/no-such-area/search"), std::string::npos);
    // These are refused for their form with 400, not looked up and answered with 404. They hold a
    // parent step, the same step percent-encoded, an encoded slash inside an id and a backslash in
    // place of the slash.
    for (const char* path : {"/main/../routes.json", "/main/patient/%2e%2e", "/main/patient/a%2Fb", "/main\\patient"})
        EXPECT_EQ(call("GET", path).status, 400) << path;
}

// Signs in with the first sample user, then carries the returned token through the user info to
// the practitioner's full record.
TEST_F(DemoHospitalTest, SignInGivesATokenForTheUserAndTheUserInfoFollowsIt) {
    const auto users = hospital.demoUsers();
    ASSERT_FALSE(users.empty());
    // The name exists and just the password is wrong, so the 401 comes from the password check.
    EXPECT_EQ(call("POST", "/oauth/login", DemoJson{{"username", users[0].first}, {"password", "wrong"}}).status, 401);

    const DemoReply good = call("POST", "/oauth/login", DemoJson{{"username", users[0].first}, {"password", users[0].second}});
    ASSERT_EQ(good.status, 200);
    const LoginResponse login = LoginResponse::fromJson(Json::parse(good.body));
    // Fatal, because the token is dereferenced on the next line.
    ASSERT_TRUE(login.accessToken);
    const DemoReply info = call("GET", "/main/user/info", DemoJson(), "Bearer " + *login.accessToken);
    ASSERT_EQ(info.status, 200);
    const LoggedUserInfo user = LoggedUserInfo::fromJson(Json::parse(info.body));
    // The token must lead back to the user who signed in, not merely to some user.
    EXPECT_EQ(user.username, users[0].first);
    // A token that was never handed out is refused, so the info route does look at the header.
    EXPECT_EQ(call("GET", "/main/user/info", DemoJson(), "Bearer nothing").status, 401);

    // The practitioner of the user, asked by the user's id as the sign-in does.
    const Practitioner self = Practitioner::fromJson(Json::parse(json("GET", "/main/practitioner/" + *user.userId + "/full").dump()));
    EXPECT_TRUE(self.id);
}

// The ward nurse signs in to the nursing and inpatient menus; the ward's patients are her
// practitioner's.
TEST_F(DemoHospitalTest, TheNurseSignsInToTheNursingAndInpatientMenusOfHerWard) {
    // The list is held in a variable so that the found iterator and end() belong to the same
    // container.
    const auto users = hospital.demoUsers();
    const auto nurse = std::find_if(users.begin(), users.end(), [](const auto& u) { return u.first == "nurse"; });
    ASSERT_NE(nurse, users.end());
    const DemoReply good = call("POST", "/oauth/login", DemoJson{{"username", nurse->first}, {"password", nurse->second}});
    ASSERT_EQ(good.status, 200);
    const std::string bearer = "Bearer " + *LoginResponse::fromJson(Json::parse(good.body)).accessToken;
    const DemoReply menu = call("POST", "/main/practitioner-user-role-menu/get", DemoJson::object(), bearer);
    ASSERT_EQ(menu.status, 200);
    // The quotes are part of the searched text: "/nursing" in quotes matches the whole path, while
    // without them "/nursing-task-list" would satisfy it as well.
    for (const char* path : {"\"/nursing\"", "\"/inpatient\"", "\"/nursing-task-list\"", "\"/nursing-medications\"",
                             "\"/nursing-duty-roster\"", "\"/idp-admitted-list\""})
        EXPECT_NE(menu.body.find(path), std::string::npos) << path;
    // An entry of another role must be missing, which shows that the menu follows the signed-in
    // user.
    EXPECT_EQ(menu.body.find("\"/billing\""), std::string::npos);
    const LoggedUserInfo user =
        LoggedUserInfo::fromJson(Json::parse(call("GET", "/main/user/info", DemoJson(), bearer).body));
    ASSERT_TRUE(user.userId);
    // The ward is looked up with the user's id as the practitioner's, so the ward link in the data
    // has to carry that same id.
    const DemoJson wards = json("POST", "/main/location-practitioner/search", filter({term("practitionerId", "EQ", *user.userId)}));
    ASSERT_FALSE(wards["data"].empty());
    EXPECT_EQ(wards["data"][0]["locationId"], "loc-ward-1");
}

// Each number goes through the check route; a number that cannot be read gets an empty object with
// status 200, not an error.
TEST_F(DemoHospitalTest, RegisterNumbersGiveBirthDateAgeAndGender) {
    // The clock may be moved after the load here, because the ages are counted when the request
    // comes in.
    hospital.setNow(1'800'000'000);  // 2027-01-15
    struct Case {
        const char* number;
        DemoJson expected;
    };
    // The second number's month is 22, which stands for February with the century moved to 2000:
    // 05 22 15 gives 2005-02-15. By 2027-01-15 that birthday is still a month away, so the age is
    // 21 and not 22. The first number's birthday on 1 January has passed, so 2027 - 1990 = 37. Its
    // letters are in lower case and are accepted as well.
    const Case cases[] = {
        {"уб90010112", {{"age", 37}, {"birthDate", "1990-01-01"}, {"gender", "FEMALE"}}},
        {"УБ05221513", {{"age", 21}, {"birthDate", "2005-02-15"}, {"gender", "MALE"}}},
        {"УБ9013011", DemoJson::object()},   // seven digits
        {"УБ90130112", DemoJson::object()},  // month 13
    };
    for (const Case& c : cases)
        EXPECT_EQ(json("POST", "/main/patient/check-register-number", DemoJson{{"registerNumber", c.number}}), c.expected) << c.number;
}

// Every shipped record reads through the program's own reader.
TEST_F(DemoHospitalTest, TheProgramReadsEveryShippedRecord) {
    // Reads the named list as it stands in the data, without a route. The fatal check leaves just
    // this lambda, so the files after a bad one are still read, and each bad record is reported
    // with the start of its text.
    const auto each = [this](const char* file, const std::function<void(const Json&)>& read) {
        const Json list = hospital.file(file);
        ASSERT_TRUE(list.is_array()) << file;
        for (const auto& record : list) EXPECT_NO_THROW(read(record)) << file << ": " << record.dump().substr(0, 200);
    };
    each("patients", [](const Json& j) { (void)Patient::fromJson(j); });
    each("practitioners", [](const Json& j) { (void)Practitioner::fromJson(j); });
    each("appointments", [](const Json& j) { (void)Appointment::fromJson(j); });
    // Slots are taken from their route, because the reader wants each slot together with its
    // appointment. The large count keeps them on one page.
    for (const auto& row : json("POST", "/appointment/appointment-slot/get-appointment-slot-list", filter({}, 1000))["data"])
        EXPECT_NO_THROW((void)SlotWithAppointment::fromJson(Json::parse(row.dump()))) << row.dump().substr(0, 200);
    each("queue", [](const Json& j) { (void)QueueEntry::fromJson(j); });
    each("visits", [](const Json& j) { (void)Visit::fromJson(j); });
    each("episodes", [](const Json& j) { (void)Episode::fromJson(j); });
    each("emd_diagnoses", [](const Json& j) { (void)EmdDiagnosis::fromJson(j); });
    each("admissions", [](const Json& j) { (void)Admission::fromJson(j); });
    each("admission_queues", [](const Json& j) { (void)AdmissionQueue::fromJson(j); });
    each("transfer_requests", [](const Json& j) { (void)TransferRequest::fromJson(j); });
    each("careplan_tasks", [](const Json& j) { (void)CarePlanTask::fromJson(j); });
    each("care_plans", [](const Json& j) { (void)CarePlan::fromJson(j); });
    // The care plans go through a second reader as well, so each record must satisfy both; the
    // beds below are also read twice.
    each("care_plans", [](const Json& j) { (void)NursingCarePlan::fromJson(j); });
    each("duty_types", [](const Json& j) { (void)DutyType::fromJson(j); });
    each("duty_rosters", [](const Json& j) { (void)DutyRoster::fromJson(j); });
    each("nursing_overtimes", [](const Json& j) { (void)NursingOvertime::fromJson(j); });
    each("location_services", [](const Json& j) { (void)LocationService::fromJson(j); });
    each("beds", [](const Json& j) { (void)Bed::fromJson(j); });
    each("beds", [](const Json& j) { (void)BedPatient::fromJson(j); });
    each("bed_tags", [](const Json& j) { (void)BedTag::fromJson(j); });
    each("bed_assignments", [](const Json& j) { (void)BedPatientAssignmentMap::fromJson(j); });
    each("bed_location_maps", [](const Json& j) { (void)BedLocationMapModel::fromJson(j); });
    each("product_usages", [](const Json& j) { (void)ProductUsage::fromJson(j); });
    each("prescription_details", [](const Json& j) { (void)PrescriptionDetails::fromJson(j); });
    each("prescription_packages", [](const Json& j) { (void)PrescriptionPackage::fromJson(j); });
    each("service_supplies", [](const Json& j) { (void)ServiceSupply::fromJson(j); });
    each("practitioner_packages", [](const Json& j) { (void)PractitionerPackageService::fromJson(j); });
    each("lab_orders", [](const Json& j) { (void)LabMainOrder::fromJson(j); });
    each("lab_types", [](const Json& j) { (void)LabTestType::fromJson(j); });
    // The samples are read with the type reader and the units further down with the tube reader,
    // so a change to either reader touches two files.
    each("lab_samples", [](const Json& j) { (void)LabTestType::fromJson(j); });
    each("lab_tubes", [](const Json& j) { (void)LabTestTube::fromJson(j); });
    each("lab_units", [](const Json& j) { (void)LabTestTube::fromJson(j); });
    each("lab_makers", [](const Json& j) { (void)LabTestMaker::fromJson(j); });
    each("lab_equipments", [](const Json& j) { (void)LabTestEquipment::fromJson(j); });
    each("lab_bacteria_classes", [](const Json& j) { (void)LabBacteriaList::fromJson(j); });
    each("lab_bacteria", [](const Json& j) { (void)LabBacteriaList::fromJson(j); });
    each("lab_antibiotics", [](const Json& j) { (void)LabAntibiotics::fromJson(j); });
    each("lab_analyzes", [](const Json& j) { (void)LabAnalyze::fromJson(j); });
    each("lab_analyze_panics", [](const Json& j) { (void)LabAnalyzeReference::fromJson(j); });
    each("lab_result_values", [](const Json& j) { (void)LabResultValue::fromJson(j); });
    each("analysis_lines", [](const Json& j) { (void)SpecimenDetail::fromJson(j); });
    each("sample_tubes", [](const Json& j) { (void)Specimen::fromJson(j); });
    each("lab_visits", [](const Json& j) { (void)LabVisit::fromJson(j); });
    each("services", [](const Json& j) { (void)Service::fromJson(j); });
    each("specimen_ast", [](const Json& j) { (void)LabBacteria::fromJson(j); });
    each("radiology_orders", [](const Json& j) { (void)RadiologyOrder::fromJson(j); });
    each("radiology_studies", [](const Json& j) { (void)RadiologyStudy::fromJson(j); });
    each("radiology_services", [](const Json& j) { (void)RadiologyService::fromJson(j); });
    each("notifications", [](const Json& j) { (void)NotificationItem::fromJson(j); });
    each("ebarimts", [](const Json& j) { (void)EBarimt::fromJson(j); });
    each("payment_orders", [](const Json& j) { (void)PaymentOrder::fromJson(j); });
    each("invoices", [](const Json& j) { (void)Invoice::fromJson(j); });
    each("refunds", [](const Json& j) { (void)Refund::fromJson(j); });
    each("payment_order_details", [](const Json& j) { (void)OrderDetails::fromJson(j); });
    each("location_practitioners", [](const Json& j) { (void)LocationPractitioner::fromJson(j); });
    each("order_collections", [](const Json& j) { (void)PharmacyOrderCollection::fromJson(j); });
    each("prescriptions", [](const Json& j) { (void)Prescription::fromJson(j); });
    each("blood_donors", [](const Json& j) { (void)BloodDonor::fromJson(j); });
    each("surgeries", [](const Json& j) { (void)Surgery::fromJson(j); });
    each("operation_theatres", [](const Json& j) { (void)OperationTheatre::fromJson(j); });
    each("nursing_problems", [](const Json& j) { (void)NursingPlan::fromJson(j); });

    each("blood_donor_examinations", [](const Json& j) { (void)BloodDonorExamination::fromJson(j); });
    each("blood_donations", [](const Json& j) { (void)BloodDonation::fromJson(j); });
    each("blood_bags", [](const Json& j) { (void)BloodBag::fromJson(j); });
    each("emergency_cases", [](const Json& j) { (void)EmergencyCase::fromJson(j); });
    each("emergency_triage_queues", [](const Json& j) { (void)EmergencyTriageQueue::fromJson(j); });
    each("blood_orders", [](const Json& j) { (void)BloodOrder::fromJson(j); });
    each("blood_adverses", [](const Json& j) { (void)BloodAdverse::fromJson(j); });
    each("blood_stocks", [](const Json& j) { (void)BloodStock::fromJson(j); });
    each("food_items", [](const Json& j) { (void)FoodItem::fromJson(j); });
    each("food_categories", [](const Json& j) { (void)FoodCategory::fromJson(j); });
    each("feeding_types", [](const Json& j) { (void)AllergyModel::fromJson(j); });
    each("food_calendar_items", [](const Json& j) { (void)FoodCalendarItem::fromJson(j); });
    // Requests name their hospitals by id; the search joins them in, as the server does.
    const auto requests = json("POST", "/main/divaveduv/bloodRequest/search", filter({}, 1000))["data"];
    // Equal sizes mean that the join lost no request. The count of 1000 has to stay above the
    // number of shipped requests for this to hold.
    EXPECT_EQ(requests.size(), hospital.file("blood_requests").size());
    for (const auto& row : requests)
        EXPECT_NO_THROW((void)BloodRequest::fromJson(Json::parse(row.dump()))) << row.dump().substr(0, 200);
    // The ward's drug preview: every line with its patient and its drug among the services.
    const Json preview = hospital.file("order_collect_preview");
    const auto lines = PharmacyOrderCollectionResponse::fromJson(preview);
    ASSERT_FALSE(lines.detail.empty());
    // Ids are gathered first so that each line's drug can be looked up. A line without a service
    // id is looked up as empty text and fails, unless a service had an empty id.
    std::set<std::string> services;
    for (const auto& s : hospital.file("services")) services.insert(s["id"].get<std::string>());
    for (const auto& line : lines.detail) EXPECT_TRUE(services.count(line.serviceId.value_or(""))) << *line.patientId;
    // The users sit inside the session record, and their info is what the user info route's reader
    // has to understand.
    const DemoJson session = hospital.file("session");
    for (const auto& user : session["users"])
        EXPECT_NO_THROW((void)LoggedUserInfo::fromJson(user["info"]));
}

// The history is counted before and after a new triage, then the case is closed and must leave the
// list of open cases.
TEST_F(DemoHospitalTest, AnEmergencyCaseKeepsItsTriageHistoryAndIsClosedByItsDischarge) {
    // The body is kept in a variable so that the search after the saving is exactly the one before
    // it.
    DemoJson history = filter({term("emergencyCaseId", "EQ", "er-case-1")}, 30);
    history["sort"] = DemoJson::array({{{"name", "dateCreated"}, {"ascending", false}}});
    const DemoJson page = json("POST", "/emergency/emergency-triage-queue/search", history);
    ASSERT_EQ(page["totalCount"], 3);
    EXPECT_EQ(page["data"][0]["id"], "er-case-1-t3") << "newest first";
    // No id is sent; the saved entry must come back with one.
    const DemoJson saved = json("POST", "/emergency/emergency-triage-queue/",
                                DemoJson{{"emergencyCaseId", "er-case-1"}, {"mobility", "Walking"}, {"totalScore", 0}});
    EXPECT_FALSE(EmergencyTriageQueue::fromJson(Json::parse(saved.dump())).id->empty());
    EXPECT_EQ(json("POST", "/emergency/emergency-triage-queue/search", history)["totalCount"], 4);

    // Closing is done by a GET without a body, although it changes the case. The reply shows the
    // new status.
    const DemoJson closed = json("GET", "/emergency/emergency-case/close/er-case-1");
    EXPECT_EQ(closed["status"], "DISCHARGED");
    const DemoJson open = json("POST", "/emergency/emergency-case/search", filter({term("status", "NEQ", "DISCHARGED")}));
    // The closed case must be gone from the search for cases not discharged, so the change was
    // stored.
    for (const auto& c : open["data"]) EXPECT_NE(c["id"], "er-case-1");
}

// Creates a problem with nested plans, checks that each level got its id and its parent's id, then
// deletes an evaluation and a plan and looks at what is left.
TEST_F(DemoHospitalTest, NursingProblemPlansAreCreatedWithTheirWardAndDeletedPartByPart) {
    // The second plan has no text and no evaluations and must be kept all the same. The lists are
    // sent as problemPlan and evaluationList and come back as plans and nursingProblemEvaluation.
    const DemoJson body = DemoJson::parse(R"({"problemNumber":"#18. Nausea","problemPlan":[
        {"plan":"Small meals","locationId":"loc-ward-1","evaluationList":[{"evaluation":"Ate"},{"evaluation":"No vomiting"}]},
        {"plan":"","locationId":"loc-ward-1","evaluationList":[]}]})");
    const NursingPlan created = NursingPlan::fromJson(Json::parse(json("POST", "/nursing/nursing-problem/", body).dump()));
    ASSERT_TRUE(created.id);
    // Searches anew on each call, so the same lambda shows the state before and after the
    // deletions.
    const auto found = [this] {
        const DemoJson page = json("POST", "/nursing/nursing-problem/search",
                                   filter({term("problemNumber", "EQ", "#18. Nausea")}));
        return page["data"];
    };
    ASSERT_EQ(found().size(), 1u);
    const NursingPlan entry = NursingPlan::fromJson(Json::parse(found()[0].dump()));
    ASSERT_EQ(entry.plans.size(), 2u);
    EXPECT_EQ(entry.plans[0].locationId, "loc-ward-1");
    // The request did not link the plans to their problem; the id was filled in when the problem
    // was stored.
    EXPECT_EQ(entry.plans[0].nursingProblemId, created.id);
    ASSERT_EQ(entry.plans[0].nursingProblemEvaluation.size(), 2u);
    // The second evaluation keeps its place, so the order of the list is stored too.
    EXPECT_EQ(entry.plans[0].nursingProblemEvaluation[1].evaluation, "No vomiting");

    const std::string evaluation = *entry.plans[0].nursingProblemEvaluation[0].id;
    EXPECT_EQ(call("DELETE", "/nursing/nursing-problem-evaluation/" + evaluation).status, 200);
    // The same id again gives 404, which shows that the first request really removed the
    // evaluation.
    EXPECT_EQ(call("DELETE", "/nursing/nursing-problem-evaluation/" + evaluation).status, 404);
    EXPECT_EQ(call("DELETE", "/nursing/nursing-problem-plan/" + *entry.plans[1].id).status, 200);
    const DemoJson left = found();
    ASSERT_EQ(left[0]["plans"].size(), 1u);
    // Of two plans one is left, and of its two evaluations one: each deletion took its own part
    // and nothing beside it.
    EXPECT_EQ(left[0]["plans"][0]["nursingProblemEvaluation"].size(), 1u);
}

// Uses the fixture's hospital with the real date, as the ward's data must always fall on the
// current days.
TEST_F(DemoHospitalTest, TheWardHasTodaysTasksThatKeepTheirStatusAWeekOfAdministrationsAndKeepsANewNursingTask) {
    // The program's own clock gives the day, and it has to agree with the day on which the
    // hospital dated its data at load.
    const DateTime today = Clock::today();
    const auto day = [&](int offset) { return today.addDays(offset).toDateString(); };
    // Both bounds lie on the same day, so just today's tasks may come back.
    const DemoJson tasks = json("POST", "/main/careplan-task/search",
                                filter({term("scheduledDate", "BET", day(0) + " 00:00:00 - " + day(0) + " 23:59:59")}, 16));
    EXPECT_GE(tasks["data"].size(), 2u) << "the task list has today's rows";
    for (const auto& task : tasks["data"]) EXPECT_EQ(task["scheduledDate"].get<std::string>().substr(0, 10), day(0));

    // Day 0 to day 6 are seven days. The large count keeps a page limit from cutting off the later
    // ones.
    const DemoJson week = json("POST", "/ipd/product-usage/search",
                               filter({term("plannedDate", "BET", day(0) + " 00:00:00 - " + day(6) + " 23:59:59")}, 10000));
    // A set of dates, so many doses on one day count once and 7 means that no day is empty.
    std::set<std::string> days;
    for (const auto& usage : week["data"]) days.insert(usage["plannedDate"].get<std::string>().substr(0, 10));
    EXPECT_EQ(days.size(), 7u) << "every day of the board's first week has its administrations";

    // A task set done stays done for the next search; an unknown task changes none.
    const std::string done = tasks["data"][0]["id"];
    // The body is an object keyed by task id, so several tasks can be set in one request; here a
    // single one.
    json("POST", "/main/careplan/activity/task/batch-status", DemoJson{{done, {{"status", "COMPLETED"}, {"note", ""}}}});
    // One known and one unknown task together: the whole request is refused. The check below makes
    // sure that the known one was not cancelled on the way.
    EXPECT_EQ(call("POST", "/main/careplan/activity/task/batch-status",
                   DemoJson{{tasks["data"][1]["id"].get<std::string>(), {{"status", "CANCELLED"}}}, {"cpt-none", {{"status", "CANCELLED"}}}})
                  .status, 404);
    const DemoJson again = json("POST", "/main/careplan-task/search",
                                filter({term("scheduledDate", "BET", day(0) + " 00:00:00 - " + day(0) + " 23:59:59")}, 16));
    // Tasks are matched by id, so the check does not lean on the order of the second search.
    for (const auto& task : again["data"]) {
        if (task["id"] == done) {
            EXPECT_EQ(task["status"], "COMPLETED");
        } else if (task["id"] == tasks["data"][1]["id"]) {
            // Compared with the status read before the refused request, whatever that was.
            EXPECT_EQ(task["status"], tasks["data"][1]["status"]);
        }
    }

    const DemoJson sent = DemoJson::parse(R"({"voided":false,"practitionerId":"pr-001","description":"Turn the patient","priority":"LOW"})");
    const NursingTask created = NursingTask::fromJson(Json::parse(json("POST", "/nursing/nursing-task/", sent).dump()));
    ASSERT_TRUE(created.id);
    EXPECT_EQ(created.priority, "LOW");
}

// A planned dose given from the medication board is kept as given on its administration, with
// no charge on the stay's visit; an unknown administration is refused.
TEST_F(DemoHospitalTest, ADoseGivenMarksItsAdministrationGiven) {
    const DemoJson usages = hospital.file("product_usages");
    // Takes the first administration still planned. The sample data must hold at least one, which
    // the next line checks before it is dereferenced.
    const auto planned = std::find_if(usages.begin(), usages.end(), [](const DemoJson& u) { return u["status"] == "ACTIVE"; });
    ASSERT_NE(planned, usages.end());
    const std::string id = (*planned)["id"];
    const std::string visitId = (*planned)["visitId"];
    // The visit is read beforehand and compared as a whole at the end, so an added order line or a
    // changed total would show.
    const DemoJson before = json("GET", "/main/visit/" + visitId);
    // The line is sent to the route for order lines. The administration's id in it is what must
    // turn the request into a given dose instead of a charge.
    const DemoJson line{{"productUsageId", id}, {"serviceId", (*planned)["serviceId"]}, {"primary", false}};
    json("POST", "/main/order-detail/many", DemoJson{{"visitId", visitId}, {"orderDetails", DemoJson::array({line})}});
    // Read again, because the first list is a copy from before the request.
    const DemoJson after = hospital.file("product_usages");
    const auto given = std::find_if(after.begin(), after.end(), [&](const DemoJson& u) { return u["id"] == id; });
    ASSERT_NE(given, after.end());
    EXPECT_EQ((*given)["status"], "GIVEN");
    EXPECT_EQ(ProductUsage::fromJson(Json::parse(given->dump())).status, "GIVEN");
    EXPECT_EQ(json("GET", "/main/visit/" + visitId), before) << "nothing charged";
    // The visit is real and just the administration is unknown, so the 404 is about the latter.
    const DemoJson unknown{{"productUsageId", "pu-none"}};
    EXPECT_EQ(call("POST", "/main/order-detail/many", DemoJson{{"visitId", visitId}, {"orderDetails", DemoJson::array({unknown})}}).status,
              404);
}

// A new care plan is a draft whose activities come back as a list, one per service; its state
// changes without a body, and the stay's nursing tasks name the first activity of its plan.
TEST_F(DemoHospitalTest, CarePlansAreCreatedAsDraftsAndChangeTheirState) {
    // Activities are sent as an object keyed by service id: the key svc-drs must become the
    // serviceId of the single activity that comes back.
    const DemoJson body = DemoJson::parse(R"({"title":"Wound care","patientId":"pat-021","startDate":"2026-03-07T10:00:00.000",
        "activities":{"svc-drs":{"frequency":"QD","repeatCount":3,"startDate":"2026-03-07T10:00:00.000","locationId":null}}})");
    const CarePlan created = CarePlan::fromJson(Json::parse(json("POST", "/main/careplan/", body).dump()));
    ASSERT_TRUE(created.id);
    EXPECT_EQ(created.status, "DRAFT");
    ASSERT_EQ(created.activities.size(), 1u);
    EXPECT_EQ(created.activities[0].serviceId, "svc-drs");
    EXPECT_EQ(created.activities[0].repeatCount, 3);
    // The request held just the patient's id; the created plan already has the patient joined in.
    ASSERT_TRUE(created.patient);
    const std::string path = "/main/careplan/" + *created.id;
    // The state is the last part of the path: "active" becomes ACTIVE and "on-hold" becomes
    // ON_HOLD, with an underscore for the hyphen. Each change is confirmed by reading the plan
    // again.
    EXPECT_EQ(call("POST", path + "/status/active").status, 200);
    EXPECT_EQ(CarePlan::fromJson(Json::parse(json("GET", path).dump())).status, "ACTIVE");
    EXPECT_EQ(call("POST", path + "/status/on-hold").status, 200);
    EXPECT_EQ(CarePlan::fromJson(Json::parse(json("GET", path).dump())).status, "ON_HOLD");

    const DemoJson tasks = hospital.file("careplan_tasks");
    // Starts from a shipped task and looks up its patient's plans. The data must keep the task's
    // activity as the first one of the first plan found.
    const DemoJson plans = json("POST", "/main/careplan/search", filter({term("patientId", "EQ", tasks[0]["patientId"])}));
    ASSERT_FALSE(plans["data"].empty());
    EXPECT_EQ(plans["data"][0]["activities"][0]["id"], tasks[0]["activityId"]);
}

// A ward's drug order holds the ward's prescribed lines of the patients it names, drug lines and
// label lines alike, and is read again by its id through the workflow's steps.
TEST_F(DemoHospitalTest, AWardDrugOrderHoldsItsPatientsPrescribedLinesAndMovesThroughItsSteps) {
    // The request names no drugs. They are gathered from the prescriptions of the listed patients,
    // which is why the counts below depend on the sample data of pat-021.
    const DemoJson body = DemoJson::parse(R"({"orderCollectionLocation":"loc-ward-1","startDate":"2026-03-07T00:00:00.000",
        "endDate":"2026-03-07T23:59:59.000","sourceLocationId":"loc-wh-main","patientIds":["pat-021"]})");
    const PharmacyOrderCollection created =
        PharmacyOrderCollection::fromJson(Json::parse(json("POST", "/pharmacy/order-collection/", body).dump()));
    ASSERT_TRUE(created.id);
    EXPECT_EQ(created.status, "REQUESTED");
    EXPECT_EQ(created.locationId, "loc-ward-1");
    ASSERT_TRUE(created.location);
    ASSERT_EQ(created.details.size(), 2u) << "pat-021's two prescribed drugs";
    ASSERT_EQ(created.prescriptionDetails.size(), 2u);
    for (const auto& line : created.prescriptionDetails) EXPECT_EQ(line.patientId, "pat-021");
    // The dose is compared as a JSON value, here a text with its unit.
    EXPECT_EQ(created.prescriptionDetails[0].dose, Json("500mg"));
    // Without a ward the order is refused with 400 instead of being created empty.
    EXPECT_EQ(call("POST", "/pharmacy/order-collection/", DemoJson::parse(R"({"startDate":null})")).status, 400);

    // The first entry spells out std::pair so that the element type of the list can be deduced;
    // the other braces then follow it. The steps run in the order of the workflow, each starting
    // from the state the one before left.
    for (const auto& [step, status] : {std::pair{"confirm", "CONFIRMED"}, {"prepare", "PREPARED"}, {"deliver", "DELIVERED"}}) {
        json("POST", std::string("/pharmacy/order-collection/") + step + "-order-collection",
             DemoJson{{"orderCollectionId", *created.id}});
        // Read again by id after each step: the status has moved on and both label lines are still
        // there.
        const PharmacyOrderCollection read =
            PharmacyOrderCollection::fromJson(Json::parse(json("GET", "/pharmacy/order-collection/" + *created.id).dump()));
        EXPECT_EQ(read.status, status);
        EXPECT_EQ(read.prescriptionDetails.size(), 2u);
    }
}

// The preventive programmes: packages of a type read as the catalogue's records, and one request
// enrols every patient as a plan of its own that the preventive list finds.
TEST_F(DemoHospitalTest, PreventivePackagesEnrolEveryPatientAsAPlan) {
    for (const auto& type : json("POST", "/main/service-package-type/search", filter({}))["data"])
        EXPECT_NO_THROW((void)ServicePackageType::fromJson(Json::parse(type.dump())));
    // The type is repeated as a check on each package, so a search that ignored the term would
    // fail.
    const DemoJson packages = json("POST", "/main/service-package/search", filter({term("typeId", "EQ", "spt-screening")}));
    ASSERT_FALSE(packages["data"].empty());
    for (const auto& package : packages["data"]) {
        EXPECT_EQ(package["typeId"], "spt-screening");
        EXPECT_FALSE(ServicePackage::fromJson(Json::parse(package.dump())).services.empty());
    }
    const DemoJson body = DemoJson::parse(R"({"practitionerId":"pr-1","startDate":"2026-03-07T10:00:00.000",
        "baseType":"OUTPATIENT","title":"Check-up","activities":{"svc-opd-int":{"frequency":"QD","repeatCount":1,
        "startDate":"2026-03-07T10:00:00.000","locationId":null}},"patientIds":["pat-001","pat-002"],
        "packageId":"spk-adult","episodeType":"PREVENTIVE"})");
    // Counts the plans found, with a page large enough for them all; a smaller count would stop
    // growing and hide the new ones.
    const auto preventive = [this] {
        return json("POST", "/main/careplan/search", filter({term("episodeType", "EQ", "PREVENTIVE")}, 1000))["data"].size();
    };
    const std::size_t shipped = preventive();
    EXPECT_GT(shipped, std::size_t(15)) << "the enrolled patients' list has a second page";
    const DemoJson created = json("POST", "/main/careplan/many", body);
    // The reply is a plain list with one plan for each patient, in the order in which the patients
    // were sent.
    ASSERT_EQ(created.size(), 2u);
    for (const auto& plan : created) EXPECT_NO_THROW((void)CarePlan::fromJson(Json::parse(plan.dump())));
    EXPECT_EQ(created[1]["patientId"], "pat-002");
    EXPECT_EQ(preventive(), shipped + 2);
    // An empty patient list is a bad request, not a success that creates nothing.
    EXPECT_EQ(call("POST", "/main/careplan/many", DemoJson::parse(R"({"patientIds":[]})")).status, 400);
}

// The preventive episode reads with its two visits, which the search by the visit's own ids finds.
TEST_F(DemoHospitalTest, ThePreventiveEpisodeHasItsVisitsAndStates) {
    const Episode episode = Episode::fromJson(Json::parse(json("GET", "/main/episode/epi-prev-1").dump()));
    EXPECT_EQ(episode.episodeType, "PREVENTIVE");
    EXPECT_EQ(episode.episodeStatuses.size(), 2u);
    // The ids are compared in order, so the first visit must come before the follow-up in the
    // data.
    ASSERT_EQ(episode.getVisitIds(), (std::vector<std::string>{"vis-prev-1", "vis-prev-2"}));
    // EQ with a list matches either id, and the object name "visit" stands for the visit itself,
    // not for something nested in it. The request text is two string literals that the compiler
    // joins.
    const DemoJson visits = json("POST", "/main/visit/search",
                                 DemoJson::parse(R"({"filter":[[{"key":"id","operation":"EQ","value":["vis-prev-1","vis-prev-2"],)"
                                                 R"("obj":"visit"}]],"range":{"count":100,"page":0},"sort":[]})"));
    ASSERT_EQ(visits["data"].size(), 2u);
    EXPECT_EQ(visits["data"][1]["id"], "vis-prev-2");
}

TEST_F(DemoHospitalTest, ThePharmacyDashboardsErpSearchesCountAndPageWhatTheyFind) {
    // The parameters go by position: the domain, the fields, the offset, the limit and a last one
    // left false.
    const auto search = [this](const char* model, const DemoJson& params) {
        return json("POST", "/odoo/jsonrpc", DemoJson{{"model", model}, {"method", "web_search_read"}, {"params", params}});
    };
    // 17 reorder rules: the first 16, then the one left, each a rule the dashboard reads.
    const DemoJson first = search("stock.warehouse.orderpoint", DemoJson::parse("[[],[],0,16,false]"));
    // The length is the number of all matches, not of the records on this page: 17 found, 16 sent.
    // A pager needs the former.
    EXPECT_EQ(first["length"], 17);
    ASSERT_EQ(first["records"].size(), 16u);
    for (const auto& rule : first["records"])
        EXPECT_NO_THROW((void)StockWarehouseOrderPoint::fromJson(Json::parse(rule.dump())));
    // Offset 16 skips the whole first page, which leaves 17 - 16 = 1 rule.
    EXPECT_EQ(search("stock.warehouse.orderpoint", DemoJson::parse("[[],[],16,16,false]"))["records"].size(), 1u);
    // The lots by expiration date: each window counts its own.
    // The third lot expires in five days: two expired before it.
    const std::string today = hospital.file("erp")["stock.lot"][2]["expiration_date"].get<std::string>();
    const DemoJson expired = search("stock.lot", DemoJson::array({DemoJson::array({DemoJson::array({"expiration_date", "<", today})}),
                                                                  DemoJson::array({"id"}), 0, 1, false}));
    EXPECT_EQ(expired["length"], 2);
    // With a limit of 1 a single record is sent while the length still says 2; a caller that wants
    // just the number can ask this way.
    EXPECT_EQ(expired["records"].size(), 1u);
    const DemoJson all = search("stock.lot", DemoJson::parse("[[],[\"id\"],0,1,false]"));
    EXPECT_EQ(all["length"], 12);
}

// Goes through the ERP models the program reads, by id and by search, and follows the links from a
// visit to its sale order, lines and invoice.
TEST_F(DemoHospitalTest, TheErpRelayReadsTheRecordsTheCallNames) {
    const auto relay = [this](const char* model, const char* method, const DemoJson& params) {
        return json("POST", "/odoo/jsonrpc", DemoJson{{"model", model}, {"method", method}, {"params", params}});
    };
    // The id stands alone here and not in a list, and the answer must still be a list with one
    // record.
    const DemoJson invoices = relay("account.move", "read", DemoJson::array({1001, DemoJson::array()}));
    ASSERT_TRUE(invoices.is_array());
    ASSERT_EQ(invoices.size(), 1u);
    const AccountMove invoice = AccountMove::fromJson(Json::parse(invoices[0].dump()));
    EXPECT_EQ(invoice.invoiceLineIds(), (std::vector<std::int64_t>{2001, 2002}));
    // Several ids in a list, the same two that the invoice names as its lines.
    const DemoJson lines = relay("account.move.line", "read", DemoJson::array({DemoJson::array({2001, 2002}), DemoJson::array()}));
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) EXPECT_NO_THROW((void)AccountMoveLine::fromJson(Json::parse(line.dump())));
    // An id that does not exist gives an empty list with status 200, not a 404.
    EXPECT_TRUE(relay("account.move", "read", DemoJson::array({9, DemoJson::array()})).empty());
    EXPECT_EQ(relay("mail.channel", "web_search_read", DemoJson::array())["length"], 5);
    // The prescription dialog's drug catalogue, one drug short of stock.
    const DemoJson drugs = relay("product.template", "web_search_read", DemoJson::array());
    ASSERT_EQ(drugs["length"], 3);
    for (const auto& drug : drugs["records"]) EXPECT_NO_THROW((void)Drug::fromJson(Json::parse(drug.dump())));
    // The drug detail: the product, its stock on hand and its outgoing moves.
    for (const auto& drug : drugs["records"]) EXPECT_NO_THROW((void)ProductTemplate::fromJson(Json::parse(drug.dump())));
    const DemoJson quants = relay("stock.quant", "web_search_read", DemoJson::array());
    // Some records are required, since an empty list would make the reading loop below prove
    // nothing.
    ASSERT_GT(quants["length"].get<int>(), 0);
    for (const auto& quant : quants["records"]) EXPECT_NO_THROW((void)StockQuant::fromJson(Json::parse(quant.dump())));
    const DemoJson moves = relay("stock.move.line", "web_search_read", DemoJson::array());
    ASSERT_GT(moves["length"].get<int>(), 0);
    for (const auto& move : moves["records"]) EXPECT_NO_THROW((void)StockMoveLine::fromJson(Json::parse(move.dump())));

    // The sale orders of today's seen visits, named by their visits' order references.
    const DemoJson orders = relay("sale.order", "web_search_read", DemoJson::array());
    ASSERT_GT(orders["length"].get<int>(), 0);
    for (const auto& order : orders["records"]) {
        const SaleOrder read = SaleOrder::fromJson(Json::parse(order.dump()));
        EXPECT_TRUE(read.name().has_value());
        EXPECT_TRUE(read.amountTotal().has_value());
    }

    // The payment form: its journals, the direct register and the QR payment.
    const DemoJson journals = relay("account.journal", "web_search_read", DemoJson::array());
    ASSERT_EQ(journals["length"], 5);
    // Each journal must offer at least one payment method, not merely be readable.
    for (const auto& journal : journals["records"])
        EXPECT_FALSE(AccountJournal::fromJson(Json::parse(journal.dump())).availablePaymentMethodIds().empty());
    const auto qr = PaymentAccountCreateResponse::fromJson(
        Json::parse(json("POST", "/billing/payment/account-create", DemoJson::object()).dump()));
    EXPECT_TRUE(qr.responseText("qr_image").has_value());
    // The payment is asked for with the id that the QR request returned, and the sample server
    // reports it as paid at once.
    const Payment paid = Payment::fromJson(Json::parse(json("GET", "/billing/payment/" + *qr.id).dump()));
    EXPECT_EQ(paid.status, "PAID");

    // The visit detail: the first visit's sale order, its lines and the visit's lines naming them.
    const DemoJson detailOrders = relay("sale.order", "read", DemoJson::array({3001}));
    ASSERT_EQ(detailOrders.size(), 1u);
    const SaleOrder order = SaleOrder::fromJson(Json::parse(detailOrders[0].dump()));
    EXPECT_EQ(order.invoiceIds(), (std::vector<std::int64_t>{1001}));
    const DemoJson orderLines = relay("sale.order.line", "read", DemoJson::array({DemoJson::array({4001, 4002, 4003}), DemoJson::array()}));
    ASSERT_EQ(orderLines.size(), 3u);
    // The third of the three lines has to be recognised as a reward line.
    EXPECT_TRUE(SaleOrderLine::fromJson(Json::parse(orderLines[2].dump())).isRewardLine());
    const Visit first = Visit::fromJson(Json::parse(json("GET", "/main/visit/vis-001").dump()));
    EXPECT_EQ(first.saleOrderId, 3001);
    ASSERT_EQ(first.orderDetails.size(), 2u);
    EXPECT_EQ(first.orderDetails[1].saleOrderLineId, 4002);
}

// Pins the day, so that the dates of the domain can be written out and the matches counted
// exactly.
TEST_F(DemoHospitalTest, TheErpSearchOfInvoicesAndSaleOrdersKeepsWhatItsDomainMatches) {
    DemoHospital fixed;
    fixed.setNow(1'800'000'000);
    std::string error;
    ASSERT_TRUE(fixed.load(his::test::sourceTreePath("assets/demo").string(), &error));
    const auto search = [&](const char* model, const DemoJson& params) {
        const DemoJson body{{"model", model}, {"method", "web_search_read"}, {"params", params}};
        const DemoReply reply = fixed.handle(DemoRequest{"POST", "/odoo/jsonrpc", "", body.dump(), ""});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return DemoJson::parse(reply.body);
    };
    const std::string day = "2027-01-15";
    // Builds a domain of three conditions that must all hold. The date field is a parameter
    // because the invoices are searched by their invoice day and the credit notes by their time of
    // creation.
    const auto moves = [&](const char* type, const char* field, const std::string& from, const std::string& to,
                           int offset, int limit) {
        const DemoJson domain = DemoJson::array({DemoJson::array({"move_type", "=", type}),
                                                 DemoJson::array({field, ">=", from}), DemoJson::array({field, "<=", to})});
        return search("account.move", DemoJson::array({domain, DemoJson::array({"id", "name"}), offset, limit, false}));
    };
    // The day's two customer invoices, a page of one at a time; the credit note of the whole day.
    const DemoJson invoices = moves("out_invoice", "invoice_date", day, day, 0, 16);
    EXPECT_EQ(invoices["length"], 2);
    // Offset 1 and limit 1 give the second invoice alone, while the length stays 2.
    const DemoJson second = moves("out_invoice", "invoice_date", day, day, 1, 1);
    EXPECT_EQ(second["length"], 2);
    ASSERT_EQ(second["records"].size(), 1u);
    EXPECT_EQ(second["records"][0]["id"], invoices["records"][1]["id"]);
    // The creation time has a clock part, so the bounds run from the first to the last second of
    // the day.
    const DemoJson notes = moves("out_refund", "create_date", day + " 00:00:00", day + " 23:59:59", 0, 16);
    ASSERT_EQ(notes["length"], 1);
    EXPECT_EQ(notes["records"][0]["move_type"], "out_refund");
    // The next day has no invoice, so the date conditions are not ignored.
    EXPECT_EQ(moves("out_invoice", "invoice_date", "2027-01-16", "2027-01-16", 0, 16)["length"], 0);
    // The invoice's one sale order, by the name its origin gives.
    const DemoJson named = DemoJson::array({DemoJson::array({"name", "=", "S03001"})});
    EXPECT_EQ(search("sale.order", DemoJson::array({named, DemoJson::array({"id"}), 0, 20, false}))["length"], 1);
}

// The payment dashboard's two calls: the posted customer invoices and credit notes of a period,
// each read as the program reads it, and the payments grouped by journal.
TEST_F(DemoHospitalTest, ThePaymentDashboardFindsThePeriodsMovesAndThePaymentsPerJournal) {
    DemoHospital fixed;
    fixed.setNow(1'800'000'000);  // 2027-01-15
    std::string error;
    ASSERT_TRUE(fixed.load(his::test::sourceTreePath("assets/demo").string(), &error));
    const auto relay = [&](const char* model, const char* method, const DemoJson& params) {
        const DemoJson body{{"model", model}, {"method", method}, {"params", params}};
        const DemoReply reply = fixed.handle(DemoRequest{"POST", "/odoo/jsonrpc", "", body.dump(), ""});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return DemoJson::parse(reply.body);
    };
    // The practitioner's name as the program writes it in English; in Mongolian its words turn round.
    DemoJson bySarnai = DemoJson::array({"create_uid", "ilike", "Сарнай Ганбат"});
    // Builds the four conditions of the period and adds the user's one on request. The limit of
    // 10000 keeps the moves on one page.
    const auto period = [&](const std::string& from, const std::string& to, bool cashier = false) {
        DemoJson domain = DemoJson::array({DemoJson::array({"state", "=", "posted"}),
                                           DemoJson::array({"move_type", "in", DemoJson::array({"out_invoice", "out_refund"})}),
                                           DemoJson::array({"invoice_date", ">=", from}),
                                           DemoJson::array({"invoice_date", "<=", to})});
        if (cashier) domain.push_back(bySarnai);
        return relay("account.move", "web_search_read", DemoJson::array({domain, DemoJson::array(), 0, 10000, false}));
    };
    // The day's two invoices and credit note; the four days' eight moves, two of them credit notes.
    EXPECT_EQ(period("2027-01-15", "2027-01-15")["length"], 3);
    const DemoJson days = period("2027-01-12", "2027-01-15");
    ASSERT_EQ(days["length"], 8);
    std::vector<AccountMove> moves;
    for (const auto& move : days["records"]) moves.push_back(AccountMove::fromJson(Json::parse(move.dump())));
    EXPECT_EQ(std::count_if(moves.begin(), moves.end(), [](const AccountMove& m) { return m.moveType() == "out_refund"; }), 2);
    for (const AccountMove& move : moves) EXPECT_TRUE(move.invoiceDate()) << move.name().value_or("");

    // The moves the practitioner's ERP user made: one invoice of the day; over the four days an
    // invoice and a credit note more.
    EXPECT_EQ(period("2027-01-15", "2027-01-15", true)["length"], 1);
    EXPECT_EQ(period("2027-01-12", "2027-01-15", true)["length"], 3);

    // The payments per journal of a period, everyone's or the practitioner's.
    const auto journals = [&](const std::string& from, const std::string& to, bool cashier) {
        DemoJson domain = DemoJson::array({DemoJson::array({"state", "in", DemoJson::array({"posted", "draft"})}),
                                           DemoJson::array({"date", ">=", from}), DemoJson::array({"date", "<=", to})});
        if (cashier) domain.push_back(bySarnai);
        // The third parameter names the field to group by. The 0 and 80 after it are the offset
        // and the limit.
        const DemoJson groups = relay("account.payment", "web_read_group",
                                      DemoJson::array({domain, DemoJson::array(), DemoJson::array({"journal_id"}), 0, 80, false}));
        std::vector<std::pair<std::string, Money>> out;
        for (const auto& g : groups["groups"]) {
            const JournalGroup group = JournalGroup::fromJson(Json::parse(g.dump()));
            // A group without an amount counts as zero money, so it shows up as a wrong sum
            // instead of stopping the test.
            out.emplace_back(group.journalName(), group.amount().value_or(Money()));
        }
        return out;
    };
    using Groups = std::vector<std::pair<std::string, Money>>;
    // The label carries the number of payments. Of the day's two cash payments, 75000 together,
    // the next line finds one of 25000 by the practitioner, which leaves 50000 for the other.
    EXPECT_EQ(journals("2027-01-15", "2027-01-15", false), (Groups{{"Бэлэн (2)", Money::whole(75000)}}));
    EXPECT_EQ(journals("2027-01-15", "2027-01-15", true), (Groups{{"Бэлэн (1)", Money::whole(25000)}}));
    // Over four days a third cash payment brings the sum from 75000 to 175000, so that one is
    // 100000. Two further journals have one payment each.
    EXPECT_EQ(journals("2027-01-12", "2027-01-15", false),
              (Groups{{"Бэлэн (3)", Money::whole(175000)}, {"Банк (1)", Money::whole(40000)}, {"QPay (1)", Money::whole(65000)}}));
    EXPECT_EQ(journals("2027-01-12", "2027-01-15", true),
              (Groups{{"Бэлэн (1)", Money::whole(25000)}, {"QPay (1)", Money::whole(65000)}}));
    // The same two words in the other order must find the same moves and payments.
    bySarnai[2] = "Ганбат Сарнай";
    EXPECT_EQ(period("2027-01-12", "2027-01-15", true)["length"], 3);
    EXPECT_EQ(journals("2027-01-15", "2027-01-15", true), (Groups{{"Бэлэн (1)", Money::whole(25000)}}));
    // A name that no user of these moves has finds nothing, so the matches above did depend on the
    // name.
    bySarnai[2] = "Оюун";
    EXPECT_EQ(period("2027-01-12", "2027-01-15", true)["length"], 0);
    EXPECT_TRUE(journals("2027-01-12", "2027-01-15", true).empty());
}

// Walks the booking from service to slot to visit with ids taken from the earlier answers, and
// ends with the question whether all of the visit's lines are booked.
TEST_F(DemoHospitalTest, ADoctorsServicesSlotsAndQueuesBookAVisitThatIsBooked) {
    // The id is compared inside each service's list of practitioners, so this finds the doctor's
    // services and not a service with that id.
    const DemoJson services = json("POST", "/main/service/search", filter({term("id", "EQ", "pr-1", "practitioners")}));
    ASSERT_EQ(services["data"].size(), 2u);
    for (const auto& s : services["data"]) EXPECT_NO_THROW((void)Service::fromJson(s));
    // Here the id is the service's own, and it is given as a list of one.
    const DemoJson own = json("POST", "/main/service/search", filter({term("id", "EQ", DemoJson::array({"svc-opd-ent"}))}));
    ASSERT_EQ(own["data"].size(), 1u);
    EXPECT_EQ(own["data"][0]["baseType"], "OUTPATIENT");
    // The count of 16 is the doctor's free slots in the sample data; the fourth of them is booked
    // below.
    const DemoJson daySlots = json("POST", "/appointment/appointment-slot/search",
                                filter({term("practitionerId", "EQ", "pr-2"), term("status", "EQ", "ACTIVE")}));
    ASSERT_EQ(daySlots["data"].size(), 16u);
    for (const auto& s : daySlots["data"]) EXPECT_NO_THROW((void)AppointmentSlot::fromJson(s));
    const DemoJson rooms = json("POST", "/queue/queue/search", filter({term("baseType", "EQ", "EMERGENCY")}));
    ASSERT_EQ(rooms["data"].size(), 1u);
    EXPECT_NO_THROW((void)QueueRoom::fromJson(rooms["data"][0]));
    const DemoJson line{{"appointmentSlotId", daySlots["data"][3]["id"]}, {"serviceId", "svc-opd-ent"}, {"primary", true}};
    const DemoJson visit = json("POST", "/main/visit/complete", DemoJson{{"patientId", "pat-001"}, {"orderDetails", DemoJson::array({line})}});
    ASSERT_TRUE(visit["id"].is_string());
    // The answer is a bare JSON true, not an object with a field.
    EXPECT_EQ(json("GET", "/main/visit/" + visit["id"].get<std::string>() + "/check-all-booked"), DemoJson(true));
}

// The other hospital's link is this server itself, its patient is the first sample patient and
// every record type the FHIR tab asks for answers a list (empty for types without records).
TEST_F(DemoHospitalTest, TheFhirExchangeAnswersFromThisServer) {
    // The origin goes into the hospital's link, so it must be set before the list of hospitals is
    // asked for.
    hospital.setOrigin("http://127.0.0.1:4321");
    const DemoJson hospitals = json("GET", "/report/hospital");
    ASSERT_FALSE(hospitals.empty());
    const FhirHospital first = FhirHospital::fromJson(Json::parse(hospitals[0].dump()));
    ASSERT_TRUE(first.fhirLink);
    EXPECT_EQ(fhirHospitalBase(*first.fhirLink), "http://127.0.0.1:4321");

    // The number asked for is just "x", and the reply is still the first sample patient.
    const DemoJson found = json("POST", "/report/api/query/execute/patient", DemoJson{{"nationalityId", "x"}});
    const FhirPatient patient = FhirPatient::fromJson(Json::parse(found["data"][0].dump()));
    EXPECT_EQ(patient.nationalityId, hospital.file("patients")[0]["nationalityId"].get<std::string>());

    // Counts the record types that have data. The loop accepts empty lists, so without the count
    // it would pass with no records at all.
    int withRecords = 0;
    for (const auto& [type, table] : EmrFhirTabProvider::resourceTypes()) {
        const DemoJson records = json("GET", "/report/" + type + "/patient/" + *patient.id);
        ASSERT_TRUE(records.is_array()) << type;
        withRecords += records.empty() ? 0 : 1;
        for (const auto& record : records) {
            const Json read = Json::parse(record.dump());
            if (type == "encounter") {
                EXPECT_NO_THROW((void)FhirEncounter::fromJson(read)) << record.dump();
            }
            if (type == "appointment") {
                EXPECT_NO_THROW((void)FhirAppointment::fromJson(read)) << record.dump();
            }
            // Double braces mark a date placeholder in the data; one left in a reply was not
            // replaced by a real date.
            EXPECT_EQ(record.dump().find("{{"), std::string::npos) << "dates filled in: " << record.dump();
        }
    }
    EXPECT_GE(withRecords, 10);

    // The appointment request: services, their practitioners, today's slots and the lookup.
    const DemoJson services = json("POST", "/report/api/query/execute/healthcare_service", DemoJson::object());
    ASSERT_FALSE(services["data"].empty());
    for (const auto& s : services["data"]) EXPECT_NO_THROW((void)FhirHealthCareService::fromJson(Json::parse(s.dump())));
    const DemoJson doctors = json("POST", "/report/api/query/execute/practitioner", DemoJson::object());
    ASSERT_FALSE(doctors["data"].empty());
    for (const auto& d : doctors["data"]) EXPECT_NO_THROW((void)FhirPractitioner::fromJson(Json::parse(d.dump())));
    const DemoJson daySlots = json("POST", "/report/api/query/execute/slot", DemoJson::object());
    ASSERT_FALSE(daySlots["data"].empty());
    for (const auto& s : daySlots["data"]) {
        EXPECT_NO_THROW((void)FhirSlot::fromJson(Json::parse(s.dump()))) << s.dump();
        EXPECT_EQ(s.dump().find("{{"), std::string::npos);
    }
    const DemoJson bundle = json("GET", "/fhir/Patient/_search");
    // The bundle search must lead to the same patient as the query above, so both ways agree on
    // the id.
    EXPECT_EQ(bundle["entry"][0]["resource"]["id"], *patient.id);
    // Both public routes take an empty object here and answer with the id of what they created.
    EXPECT_TRUE(json("POST", "/main/public/patient/quick-create", DemoJson::object())["id"].is_string());
    EXPECT_TRUE(json("POST", "/appointment/public/appointment/", DemoJson::object())["id"].is_string());
}

TEST_F(DemoHospitalTest, TheAdmissionQueueListsOpenRequestsAndTakesACancellation) {
    const DemoJson open = json("POST", "/ipd/admission-queue/search",
                               filter({term("status", "NEQ", "COMPLETED"), term("baseType", "EQ", "IPD")}, 16));
    // A set, so each of the three statuses must occur at least once and a COMPLETED request may
    // not appear, however many rows there are.
    std::set<std::string> statuses;
    for (const auto& entry : open["data"]) statuses.insert(entry["status"].get<std::string>());
    EXPECT_EQ(statuses, (std::set<std::string>{"APPROVED", "CANCELLED", "REQUESTED"}));
    // Changes the request by its id and sends just the status with its reason.
    const DemoJson cancelled = json("PUT", "/ipd/admission-queue/aq-001",
                                    DemoJson{{"status", "CANCELLED"}, {"cancelledReason", "No bed"}});
    EXPECT_EQ(cancelled["status"], "CANCELLED");
}

// A meal entry is kept on its start day and comes back, with its food, to the card that asks for
// its category, day and meal.
TEST_F(DemoHospitalTest, AMealEntryComesBackOnItsStartDayWithItsFood) {
    // The entry is sent with a startDate and must come back with that day as its date, the field
    // the card searches by. The year lies far ahead, away from the shipped entries, so that one
    // match is expected.
    const DemoJson entry{{"seq", 1},          {"categoryId", "fcat-3"}, {"startDate", "2031-02-03"}, {"endDate", nullptr},
                         {"itemId", "food-2"}, {"frequency", "1"},       {"mealType", "Dinner"},       {"note", "noted"}};
    const FoodCalendarItem stored = FoodCalendarItem::fromJson(Json::parse(json("POST", "/diet/food_calendar_items/", entry).dump()));
    EXPECT_EQ(stored.date, "2031-02-03");
    const DemoJson found = json("POST", "/diet/food_calendar_items/search",
                                filter({term("categoryId", "EQ", "fcat-3"), term("date", "EQ", "2031-02-03"),
                                        term("mealType", "EQ", "Dinner")}));
    ASSERT_EQ(found["data"].size(), 1u);
    const FoodCalendarItem read = FoodCalendarItem::fromJson(Json::parse(found["data"][0].dump()));
    // The food was sent as an id alone; the search must join its record in, which the name below
    // confirms.
    ASSERT_TRUE(read.foodItems);
    EXPECT_EQ(read.foodItems->name, "Ногоотой шөл");
}

TEST_F(DemoHospitalTest, AStoredExaminationComesBackWithItsDonorAndItsDonationWithBagAndExamination) {
    // The id is sent as empty text, and the stored record must get a real one.
    const DemoJson stored = json("POST", "/main/divaveduv/donorExamination/",
                                 DemoJson{{"id", ""}, {"bloodDonorId", "3001"}, {"hemoglobin", "13.9"}});
    ASSERT_FALSE(stored["id"].get<std::string>().empty());
    // Throws when the text does not start with a number or the number is too large, so an id made
    // of letters would fail here.
    EXPECT_NO_THROW((void)std::stoll(stored["id"].get<std::string>())) << "donations refer to it by an integer";
    const DemoJson examinations = json("POST", "/main/divaveduv/donorExamination/search", filter({}, 16));
    // The checks in the loop run just for the matching row; the flag makes the test fail when the
    // stored examination is not in the list at all.
    bool found = false;
    for (const auto& e : examinations["data"])
        if (e["id"] == stored["id"]) {
            found = true;
            // The donor was sent by id. It comes back as a record, with the donor's patient joined
            // one level deeper.
            EXPECT_EQ(e["donor"]["id"], "3001");
            EXPECT_TRUE(e["donor"]["patient"].is_object());
            EXPECT_NO_THROW((void)BloodDonorExamination::fromJson(e));
        }
    EXPECT_TRUE(found);
    const DemoJson donations = json("POST", "/main/divaveduv/BloodDonation/search", filter({}, 16));
    ASSERT_FALSE(donations["data"].empty());
    const BloodDonation donation = BloodDonation::fromJson(donations["data"][0]);
    ASSERT_TRUE(donation.bloodBags);
    EXPECT_EQ(donation.bloodBags->code, "BB240101");
    ASSERT_TRUE(donation.bloodDonorExamination);
    // The donation's examination has to bring its own donor along, a join inside a join.
    EXPECT_TRUE(donation.bloodDonorExamination->donor);
}

// Finds a ward's room and its free bed as the admission does, sends the order, then checks that
// the request and the bed both changed.
TEST_F(DemoHospitalTest, AnAdmittingOrderApprovesItsRequestAndTakesItsFreeBed) {
    // All three terms look into the joined location: a room, of inpatient kind, whose parent is
    // the ward.
    const DemoJson rooms = json("POST", "/main/location-service/search",
                                filter({term("type", "EQ", "ROOM", "location"), term("baseType", "EQ", "IPD", "location"),
                                        term("parentId", "EQ", "loc-ward-1", "location")}, 30));
    ASSERT_EQ(rooms["data"].size(), 2u);
    const DemoJson room = rooms["data"][0];
    // The room must have exactly one free bed. A change to the sample beds of this ward would
    // break the test here.
    const DemoJson free = json("POST", "/ipd/bed/search",
                               filter({term("locationId", "EQ", room["locationId"].get<std::string>()),
                                       term("status", "EQ", "AVAILABLE")}, 15));
    ASSERT_EQ(free["data"].size(), 1u);
    const std::string bedId = free["data"][0]["id"].get<std::string>();
    // The line ties the three records together: the room's service, the waiting request and the
    // chosen bed.
    const DemoJson line{{"serviceId", room["serviceId"]}, {"locationId", room["locationId"]}, {"practitionerId", "pr-1"},
                        {"admissionQueueId", "aq-002"}, {"bedId", bedId}, {"primary", false}};
    // The same line is sent both as orderDetails and as details.
    const DemoJson visit = json("POST", "/main/visit/complete",
                                DemoJson{{"patientId", "pat-012"}, {"orderDetails", DemoJson::array({line})},
                                         {"details", DemoJson::array({line})}});
    EXPECT_TRUE(visit["id"].is_string());
    const DemoJson requests = json("POST", "/ipd/admission-queue/search", filter({term("id", "EQ", "aq-002")}, 1));
    EXPECT_EQ(requests["data"][0]["status"], "APPROVED");
    // Looks the bed up by id, since a search for available beds would no longer return it.
    const DemoJson beds = json("POST", "/ipd/bed/search", filter({term("id", "EQ", bedId)}, 1));
    EXPECT_EQ(beds["data"][0]["status"], "OCCUPIED");
}

// The emergency queue's cases come with their visit and ticket; an emergency patient may be
// registered without a name, any other patient may not; the triage forms are saved minutes ago.
TEST_F(DemoHospitalTest, TheEmergencyCasesTicketsAndRegistrationsAnswerAsTheQueueReadsThem) {
    const DemoJson cases = json("POST", "/emergency/emergency-case/search",
                                filter({term("status", "NEQ", "DISCHARGED")}));
    ASSERT_EQ(cases["data"].size(), 3u) << "two arrived and one transferred";
    // The ticket is reached by the id stored on the case, and both must name the same visit.
    const DemoJson ticket = json("GET", "/queue/queue-entry/" + cases["data"][0]["queueEntryId"].get<std::string>());
    EXPECT_EQ(ticket["visitId"], cases["data"][0]["visitId"]);
    EXPECT_EQ(ticket["emd"], false);

    // The reply is keyed first by the encounter and then by the template, with a list of saved
    // forms under each.
    const DemoJson forms = json("POST", "/encounter/encounter/composition/results-many",
                                DemoJson{{"templateIds", {"01JSX2HRH4SJ3N2RVPW5DPNP8E"}}, {"encounterIds", {"vis-er-1"}}});
    const std::string saved = forms["vis-er-1"]["01JSX2HRH4SJ3N2RVPW5DPNP8E"][0]["dateCreated"];
    EXPECT_EQ(saved.find("{{"), std::string::npos) << saved;
    // Compares lengths: 19 characters are a date and a time to the second, with no fraction and no
    // zone behind it.
    EXPECT_EQ(saved.size(), std::string("2026-12-20T08:30:00").size()) << saved;

    // Neither patient has a name. This one is refused, and the next is accepted because it carries
    // the emergency mark.
    EXPECT_EQ(call("POST", "/main/patient/", DemoJson{{"nationalityId", "ЖШ1"}}).status, 400);
    const DemoJson unnamed = json("POST", "/main/patient/", DemoJson{{"nationalityId", "ЖШ2"}, {"isEmergency", true}});
    EXPECT_FALSE(unnamed["id"].get<std::string>().empty());
}

// The messaging of the sample doctor (ERP user 3, partner 7): the channels and chats a member
// partner is in, messages read by id newest first, a posted message joining its channel, and the
// partners' pictures on the ERP's own address.
TEST_F(DemoHospitalTest, TheErpChannelsOfAPartnerAndAPostedMessage) {
    const auto search = [this](const char* model, const DemoJson& domain) {
        const DemoJson body{{"model", model}, {"method", "web_search_read"},
                            {"params", DemoJson::array({domain, DemoJson::array(), 0, 20, false})}};
        return json("POST", "/odoo/jsonrpc", body);
    };
    // The second condition looks into a list field: a channel matches when partner 7 is among its
    // members.
    const auto ofPartner = [](const char* type) {
        return DemoJson::array({DemoJson::array({"channel_type", "=", type}),
                                DemoJson::array({"channel_partner_ids", "in", DemoJson::array({7})})});
    };
    EXPECT_EQ(search("mail.channel", ofPartner("channel"))["length"], 3);
    EXPECT_EQ(search("mail.channel", ofPartner("chat"))["length"], 2);
    const DemoJson users = json("POST", "/odoo/jsonrpc",
                                DemoJson{{"model", "res.users"}, {"method", "read"},
                                         {"params", DemoJson::array({DemoJson::array({3}), DemoJson::array({"partner_id"})})}});
    ASSERT_EQ(users.size(), 1u);
    // The partner comes as a list with the id at index 0, which is how Odoo writes such a link.
    EXPECT_EQ(users[0]["partner_id"][0], 7);
    // The ids are asked for out of order as 101, 104, 103; the answer must run 104, 103, 101.
    const DemoJson messages = search("mail.message", DemoJson::array({DemoJson::array({"id", "in", DemoJson::array({101, 104, 103})})}));
    ASSERT_EQ(messages["records"].size(), 3u);
    EXPECT_EQ(messages["records"][0]["id"], 104);
    EXPECT_EQ(messages["records"][2]["id"], 101);

    // The message belongs to the record that model and res_id name together, here channel 3.
    const DemoJson posted = json("POST", "/odoo/odoo/mail-message/",
                                 DemoJson{{"author_id", 7}, {"body", "Hello"}, {"message_type", "comment"}, {"res_id", 3},
                                          {"email_add_signature", true}, {"model", "mail.channel"}});
    ASSERT_TRUE(posted.contains("id"));
    const DemoJson read = search("mail.message", DemoJson::array({DemoJson::array({"id", "in", DemoJson::array({posted["id"]})})}));
    ASSERT_EQ(read["records"].size(), 1u);
    EXPECT_EQ(read["records"][0]["body"], "Hello");
    EXPECT_EQ(read["records"][0]["author_id"][0], 7);
    const DemoJson channels = search("mail.channel", DemoJson::array({DemoJson::array({"id", "in", DemoJson::array({3})})}));
    // The new message must be the last in the channel's list, so the post changed the channel as
    // well as the messages.
    EXPECT_EQ(channels["records"][0]["message_ids"].back(), posted["id"]);
    // Channel 99 does not exist, and a message to it is refused instead of being stored without a
    // channel.
    EXPECT_EQ(call("POST", "/odoo/odoo/mail-message/", DemoJson{{"author_id", 7}, {"res_id", 99}}).status, 404);

    const DemoReply picture = hospital.handleErpWeb("/mail/channel/3/partner/8/avatar_128");
    EXPECT_EQ(picture.status, 200);
    // A PNG file starts with one byte that is not text, followed by the letters PNG, so the check
    // begins at index 1.
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    // A known channel with an unknown partner gives 404, as does a web path that is not a
    // partner's picture.
    EXPECT_EQ(hospital.handleErpWeb("/mail/channel/3/partner/99/avatar_128").status, 404);
    EXPECT_EQ(hospital.handleErpWeb("/web/image").status, 404);
}

} // namespace
} // namespace his
