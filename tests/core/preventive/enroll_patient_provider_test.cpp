// Enrolling patients in a preventive programme against the loopback stub: the package types and
// packages, the activities of the chosen package, the checks of save and the one care-plan body.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/preventive/enroll_patient_provider.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using his::test::StubReply;

namespace {
namespace enroll_preventive_test {

// Drives the enrolment holder through its dialog's steps against canned replies: choose a package
// type, then a package, then a practitioner, and save. Choosing a type loads its packages
// asynchronously, so the tests wait for loading to end before choosing one; choosing a package
// builds the activities at once from its services. Saving checks the choices and posts a single
// care plan for the whole group of patients. Refusals and server errors are read from the recorded
// popups, success from the recorded notes. The second type below has no name, which exercises the
// empty label.
constexpr const char* kTypes = R"({"data":[{"id":"t1","voided":false,"name":"Screening"},{"id":"t2","voided":false}],"totalCount":2})";
// The third package has no services key at all, so choosing it gives a selected package with no
// activities. The other two have different services, so a replaced activity list can be told from
// a kept one.
constexpr const char* kPackages =
    R"({"data":[{"id":"pk1","voided":false,"name":"Adult check-up","services":[{"id":"s1","voided":false,"name":"Blood test"},)"
    R"({"id":"s2","voided":false,"name":"ECG"}]},{"id":"pk2","voided":false,"name":"Eyes","services":[{"id":"s3","voided":false,"name":"Eye exam"}]},)"
    R"({"id":"pk0","voided":false,"name":"Empty"}],"totalCount":3})";
// The practitioner is handed to the holder as JSON text, the form in which its change handler
// takes the choice.
constexpr const char* kPractitioner = R"({"id":"dr1","firstName":"Saraa"})";

std::vector<his::Patient> twoPatients() { return {his::Patient(std::string("p1")), his::Patient(std::string("p2"))}; }

class EnrollPatientTest : public his::test::ServerFixture {
protected:
    // The holder takes its start date from the clock when it is built. Fixing the clock makes that
    // date, and the request body that contains it, exact.
    his::ScopedClock clock{his::DateTime::local(2026, 3, 9, 14, 25)};
    his::test::RecordingPopupPort popups;
    his::test::RecordingNotifier notes;

    // The base set-up runs first because the routes are registered on the stub it provides. A test
    // may register a route again to replace its reply.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", "/main/service-package-type/search", StubReply::json(kTypes));
        stub->on("POST", "/main/service-package/search", StubReply::json(kPackages));
    }
    // A holder with the packages of type t1 loaded.
    std::unique_ptr<his::EnrollPatientProvider> withPackages(std::vector<his::Patient> patients = twoPatients()) {
        auto holder = std::make_unique<his::EnrollPatientProvider>(std::move(patients));
        holder->onChangePackageType(QStringLiteral("t1"));
        // Both conditions are needed: a holder that is not loading may simply have no packages
        // yet. The check is non-fatal because a fatal one cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(his::test::waitFor([&] { return !holder->isLoading() && !holder->packages().empty(); }, 3000));
        return holder;
    }
    std::vector<std::string> activityIds(const his::EnrollPatientProvider& holder) {
        std::vector<std::string> ids;
        // Ids are collected in the container's own order, so comparing them also checks the order
        // of the activities.
        for (const auto& [id, activity] : holder.activities()) ids.push_back(id);
        return ids;
    }
};

TEST_F(EnrollPatientTest, LoadsThePackageTypesThenTheChosenTypesPackages) {
    his::EnrollPatientProvider holder(twoPatients());
    // The plan's start is set from the clock before any reply has arrived.
    EXPECT_EQ(holder.startDate(), his::DateTime::local(2026, 3, 9, 14, 25));
    ASSERT_TRUE(his::test::waitFor([&] { return holder.packageTypes().size() == 2; }, 3000));
    EXPECT_EQ(holder.packageTypes()[0], his::DropdownItem(QStringLiteral("Screening"), QStringLiteral("t1")));
    // A type without a name stays in the list with an empty label, so it can still be chosen by
    // its id.
    EXPECT_EQ(holder.packageTypes()[1], his::DropdownItem(QString(), QStringLiteral("t2")));
    const auto types = stub->requestsTo("POST", "/main/service-package-type/search");
    ASSERT_EQ(types.size(), 1u);
    // Types are loaded without a filter, as one page of up to 100, by the constructor alone.
    EXPECT_EQ(his::Json::parse(types[0].body), his::Json::parse(R"({"filter":[],"range":{"count":100,"page":0},"sort":[]})"));

    holder.onChangePackageType(QStringLiteral("t1"));
    // Loading is flagged before the call returns, so waiting for the flag to clear cannot succeed
    // too early.
    EXPECT_TRUE(holder.isLoading());
    ASSERT_TRUE(his::test::waitFor([&] { return !holder.isLoading(); }, 3000));
    ASSERT_EQ(holder.packages().size(), 3u);
    const auto packages = stub->requestsTo("POST", "/main/service-package/search");
    ASSERT_EQ(packages.size(), 1u);
    const his::Json sent = his::Json::parse(packages[0].body);
    EXPECT_EQ(sent["range"], his::Json::parse(R"({"count":100,"page":0})"));
    // The chosen type is sent as an equality filter on typeId, so the narrowing to one type is
    // left to the server.
    EXPECT_EQ(sent["filter"][0][0], his::Json::parse(R"({"key":"typeId","operation":"EQ","value":"t1","obj":null})"));
}

TEST_F(EnrollPatientTest, ASlowLoadOvertakenByAnotherTypeShowsTheLatestTypesPackages) {
    // The counter is shared between the stub's handler and the test, hence the shared pointer and
    // the atomic.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", "/main/service-package/search",
             his::test::slowFirstReply(R"({"data":[{"id":"old","voided":false,"name":"First type"}]})",
                                       R"({"data":[{"id":"new","voided":false,"name":"Second type"}]})", calls));
    his::EnrollPatientProvider holder(twoPatients());
    holder.onChangePackageType(QStringLiteral("t1"));
    // The second choice must wait until the first request has reached the stub. Otherwise the two
    // could arrive in either order and the slow reply might go to the wrong type.
    ASSERT_TRUE(his::test::waitFor([&] { return calls->load() == 1; }, 3000));
    holder.onChangePackageType(QStringLiteral("t2"));
    ASSERT_TRUE(waitForReplies());
    // Handles events still queued after the replies, so a late write by the first load would have
    // happened before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(holder.isLoading());
    ASSERT_EQ(holder.packages().size(), 1u);
    EXPECT_EQ(holder.packages()[0].id, "new");
    // The last request must carry t2, which ties the packages shown to the latest choice and not
    // just to the quicker reply.
    EXPECT_EQ(his::Json::parse(stub->requestsTo("POST", "/main/service-package/search").back().body)["filter"][0][0]["value"],
              "t2");
}

TEST_F(EnrollPatientTest, AFailedSearchLeavesTheListsAsTheyWere) {
    auto holder = withPackages();
    stub->on("POST", "/main/service-package/search", StubReply::json(R"({"message":"down"})", 500));
    holder->onChangePackageType(QStringLiteral("t2"));
    ASSERT_TRUE(his::test::waitFor([&] { return !holder->isLoading(); }, 3000));
    // The three packages loaded for t1 remain although t2 was chosen, and the failed search raises
    // no popup.
    EXPECT_EQ(holder->packages().size(), 3u);
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(EnrollPatientTest, APackageMakesOneActivityPerServiceAndAnotherPackageReplacesThem) {
    auto holder = withPackages();
    holder->onChangePackage(QStringLiteral("pk1"));
    ASSERT_TRUE(holder->selectedPackage());
    EXPECT_EQ(activityIds(*holder), (std::vector<std::string>{"s1", "s2"}));
    // Each service starts with the same defaults: once a day (QD), one repeat and the plan's start
    // date.
    for (const auto& [id, activity] : holder->activities()) {
        EXPECT_EQ(activity.frequency, "QD");
        EXPECT_EQ(activity.repeatCount, 1);
        EXPECT_EQ(activity.startDate, holder->startDate());
    }
    // The plan's start changes the plan only; edits on the rows stay until the package is chosen again.
    holder->onChangeStartDate(his::DateTime::local(2026, 4, 1));
    // An empty date is ignored, so the plan keeps 1 April. The activity rows treat an empty date
    // the same way below.
    holder->onChangeStartDate(std::nullopt);
    EXPECT_EQ(holder->startDate(), his::DateTime::local(2026, 4, 1));
    EXPECT_EQ(holder->activity("s1")->startDate, his::DateTime::local(2026, 3, 9, 14, 25));
    holder->onChangeFrequency(QStringLiteral("BID"), "s1");
    holder->setActivityRepeatCount("s1", QStringLiteral("4"));
    holder->setActivityStartDate("s2", his::DateTime::local(2026, 5, 2));
    holder->setActivityStartDate("s2", std::nullopt);
    EXPECT_EQ(holder->activity("s1")->frequency, "BID");
    EXPECT_EQ(holder->activity("s1")->repeatCount, 4);
    EXPECT_EQ(holder->activity("s2")->startDate, his::DateTime::local(2026, 5, 2));
    // Text that is no number sets the count to 1. It does not keep the earlier value: the 4
    // entered above is gone after the first pass.
    for (const char* text : {"", "x", " "}) {
        holder->setActivityRepeatCount("s1", QString::fromLatin1(text));
        EXPECT_EQ(holder->activity("s1")->repeatCount, 1) << text;
    }

    holder->onChangePackage(QStringLiteral("pk1"));  // the same package again: fresh activities
    EXPECT_EQ(holder->activity("s1")->frequency, "QD");
    // Fresh activities take the plan's start as it is now, 1 April, not the clock's 9 March and
    // not the 2 May edited into the old row.
    EXPECT_EQ(holder->activity("s2")->startDate, his::DateTime::local(2026, 4, 1));

    holder->onChangePackage(QStringLiteral("pk2"));
    EXPECT_EQ(activityIds(*holder), (std::vector<std::string>{"s3"}));
    // An unknown id clears the selection and its activities instead of leaving the previous
    // package in place.
    holder->onChangePackage(QStringLiteral("nope"));
    EXPECT_FALSE(holder->selectedPackage());
    EXPECT_TRUE(holder->activities().empty());
}

TEST_F(EnrollPatientTest, SaveStopsAtTheFirstMissingChoiceAndSendsNothing) {
    struct Case {
        const char* name;
        std::vector<his::Patient> patients;
        const char* package;
        bool practitioner;
        const char* refusal;
    };
    // Each row lacks exactly one thing and has the rest, so the single popup expected can only
    // come from that check. The package without services counts as chosen and is refused for its
    // missing activities.
    const std::vector<Case> cases = {
        {"no package", twoPatients(), nullptr, true, "Please_select_a_package"},
        {"a package without services", twoPatients(), "pk0", true, "Please_add_activities"},
        {"no practitioner", twoPatients(), "pk1", false, "Please_select_a_practitioner"},
        {"no patients", {}, "pk1", true, "Please_select_patients"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all rows, so it is cleared to let each row count its own
        // popup.
        popups.shown.clear();
        auto holder = withPackages(c.patients);
        if (c.package) holder->onChangePackage(QString::fromLatin1(c.package));
        if (c.practitioner) holder->onChangePractitioner(QString::fromLatin1(kPractitioner));
        EXPECT_FALSE(QCoro::waitFor(holder->save()));
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, QString::fromLatin1(c.refusal));
    }
    // Checked after the loop, so it covers every row: a refused save must not reach the server.
    EXPECT_TRUE(stub->requestsTo("POST", "/main/careplan/many").empty());
}

TEST_F(EnrollPatientTest, OneRequestEnrolsEveryPatient) {
    stub->on("POST", "/main/careplan/many", StubReply::json(R"([{"id":"c1"},{"id":"c2"}])"));
    auto holder = withPackages();
    holder->onChangePackage(QStringLiteral("pk1"));
    // Text that does not parse leaves no practitioner chosen and does not throw; the valid choice
    // that follows then takes effect.
    holder->onChangePractitioner(QStringLiteral("not json"));
    EXPECT_FALSE(holder->practitioner());
    holder->onChangePractitioner(QString::fromLatin1(kPractitioner));
    holder->setActivityRepeatCount("s2", QStringLiteral("3"));

    const his::Json written = holder->body().toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // The body as built holds fifteen keys in a fixed order, among them those with no value. The
    // request below has only eight of them, because the empty ones are dropped before sending.
    EXPECT_EQ(keys, (std::vector<std::string>{"practitionerId", "description", "startDate", "endDate", "baseType",
                                              "episodeId", "patientId", "title", "activities", "patientIds",
                                              "packageId", "episodeType", "locationId", "organizationId", "emd"}));
    EXPECT_EQ(written["patientId"], "");
    EXPECT_EQ(written["description"], "");

    // The spy is attached after the choices are made, so it counts only the signals raised while
    // saving.
    QSignalSpy changed(holder.get(), &his::EnrollPatientProvider::changed);
    EXPECT_TRUE(QCoro::waitFor(holder->save()));
    const auto sent = stub->requestsTo("POST", "/main/careplan/many");
    ASSERT_EQ(sent.size(), 1u);
    // Parsing and dumping again evens out the spacing but keeps the key order, so order is checked
    // too. Empty top-level keys such as patientId and endDate are gone, while the null locationId
    // inside each activity stays. Both patients travel in one patientIds list.
    EXPECT_EQ(his::Json::parse(sent[0].body).dump(),
              R"({"practitionerId":"dr1","startDate":"2026-03-09T14:25:00.000","baseType":"OUTPATIENT",)"
              R"("title":"Adult check-up","activities":{"s1":{"frequency":"QD","repeatCount":1,)"
              R"("startDate":"2026-03-09T14:25:00.000","locationId":null},"s2":{"frequency":"QD","repeatCount":3,)"
              R"("startDate":"2026-03-09T14:25:00.000","locationId":null}},"patientIds":["p1","p2"],)"
              R"("packageId":"pk1","episodeType":"PREVENTIVE"})");
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, "success");
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_GE(changed.count(), 1);
}

TEST_F(EnrollPatientTest, AFailedCreateShowsTheServersMessageAndKeepsTheChoices) {
    // Replaces the reply with a refusal whose message must reach the popup word for word.
    stub->on("POST", "/main/careplan/many", StubReply::json(R"({"message":"Patient already enrolled"})", 400));
    auto holder = withPackages();
    holder->onChangePackage(QStringLiteral("pk1"));
    holder->onChangePractitioner(QString::fromLatin1(kPractitioner));
    EXPECT_FALSE(QCoro::waitFor(holder->save()));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Patient already enrolled"));
    EXPECT_TRUE(notes.entries.empty());
    // The package and its two activities survive the failure, so the user can save again without
    // choosing them anew.
    EXPECT_TRUE(holder->selectedPackage());
    EXPECT_EQ(holder->activities().size(), 2u);
}

TEST_F(EnrollPatientTest, AClosedDialogsHolderShowsNothing) {
    StubReply slow = StubReply::json(R"([{"id":"c1"}])");
    // The delay keeps the request unanswered while the holder is destroyed.
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", "/main/careplan/many", slow);
    auto holder = withPackages();
    holder->onChangePackage(QStringLiteral("pk1"));
    holder->onChangePractitioner(QString::fromLatin1(kPractitioner));
    // The task is kept apart from the holder because it must outlive it; destroying the holder
    // while the save is running is the case under test.
    auto task = holder->save();
    holder.reset();
    // The result is false even though the server answers with success, and neither a note nor a
    // popup may appear for a dialog that is gone.
    EXPECT_FALSE(QCoro::waitFor(std::move(task)));
    EXPECT_TRUE(notes.entries.empty());
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace enroll_preventive_test
} // namespace
