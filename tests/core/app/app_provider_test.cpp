/*
 * Tests the session state held by AppProvider against a stub server and the stored preferences.
 * The logged-in user's practitionerId decides which practitioner is requested; the answer is held
 * in memory, written to the preferences and announced by changed. Two tests hold a reply back, so
 * that the session or the provider itself changes while the request is still out. The others cover
 * the template label map and the list of picked patients.
 */
#include <atomic>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include "core/patient/patient.h"
#include "core/directory/practitioner.h"
#include "core/app/app_provider.h"
#include "support/delayed_replies.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"
#include "core/store/shared_pref.h"

namespace his {

class AppProviderSession : public test::ServerFixture {
protected:
    // Must run before getLoggedUser(), since the id stored here picks the stub path that the fetch
    // asks for.
    void storeUser(const char* practitionerId) {
        prefs().setLoggedInUser(Json{{"practitionerId", practitionerId}, {"exp", 4102444800}});
    }
};

TEST_F(AppProviderSession, LoggedPractitionerIsFetchedOnceStoredAndForgottenOnNewLogin) {
    storeUser("p-1");
    stub->on("GET", "/main/practitioner/p-1/full", test::StubReply::json(R"({"id":"p-1","code":"DR7"})"));
    AppProvider app;
    QSignalSpy changed(&app, &AppProvider::changed);

    const auto first = QCoro::waitFor(app.getLoggedUser());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code, "DR7");
    // The held practitioner equals the one returned, and a single changed signal covers the whole
    // fetch.
    EXPECT_EQ(app.loggedPractitioner(), first);
    EXPECT_EQ(changed.count(), 1);
    const auto stored = prefs().getString(pref::kLoggedPractitioner);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find("DR7"), std::string::npos);

    EXPECT_EQ(QCoro::waitFor(app.getLoggedUser()), first);  // held: no second request
    EXPECT_EQ(stub->requestsTo("GET", "/main/practitioner/p-1/full").size(), 1u);

    // Another user signs in: the next read fetches that user's practitioner.
    app.clearLoggedPractitioner();
    EXPECT_FALSE(app.loggedPractitioner());
    // Clearing drops only what is held; the new id has to be stored as well, or the next read
    // would ask for p-1 again.
    storeUser("p-2");
    stub->on("GET", "/main/practitioner/p-2/full", test::StubReply::json(R"({"id":"p-2","code":"NR2"})"));
    const auto second = QCoro::waitFor(app.getLoggedUser());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->code, "NR2");
}

TEST_F(AppProviderSession, FailedFetchGivesNoneAndTriesAgainLater) {
    storeUser("p-1");
    // A 500 reply must give an empty result and must not be remembered, so the second read sends a
    // second request and succeeds.
    stub->on("GET", "/main/practitioner/p-1/full", test::StubReply::json(R"({"message":"down"})", 500));
    AppProvider app;
    EXPECT_FALSE(QCoro::waitFor(app.getLoggedUser()));
    stub->on("GET", "/main/practitioner/p-1/full", test::StubReply::json(R"({"id":"p-1"})"));
    EXPECT_TRUE(QCoro::waitFor(app.getLoggedUser()));
    EXPECT_EQ(stub->requestsTo("GET", "/main/practitioner/p-1/full").size(), 2u);
}

TEST_F(AppProviderSession, TemplateInputLabelsMergeUnderTheirEnglishLabel) {
    AppProvider app;
    app.setTemplateInputs(Json::parse(R"({
        "bp": {"localizedNames": [{"id": "mn", "value": "Даралт"}, {"id": "en", "value": "Pressure"}],
               "inputs": [{"codes": [{"localizedLabels": [{"id": "en", "value": "High"}, {"id": "mn", "value": "Өндөр"}]},
                                     {"localizedLabels": [{"id": "mn", "value": "Зөвхөн"}]}]}]},
        "note": {"localizedNames": [{"id": "en", "value": "Pressure"}, {"value": "x"}]}
    })"));
    const auto& labels = app.templateInputs();
    // Both names with the English value "Pressure" share one entry, and "High" is the other.
    ASSERT_EQ(labels.size(), 2u);  // a code without an English label adds nothing
    EXPECT_EQ(labels.at("Pressure").at("mn"), "Даралт");
    // A localized value without an id is kept under the empty language key.
    EXPECT_EQ(labels.at("Pressure").at(""), "x");  // merged, not replaced
    EXPECT_EQ(labels.at("High").at("mn"), "Өндөр");

    prefs().setLanguage("mn");
    EXPECT_EQ(app.getInput("Pressure"), "Даралт");
    // A label that is not in the map comes back unchanged.
    EXPECT_EQ(app.getInput("Unknown"), "Unknown");
    prefs().setLanguage("de");
    EXPECT_EQ(app.getInput("High"), "High");  // falls back to English
}

TEST_F(AppProviderSession, PickedPatientsReplaceTheListAndNotify) {
    AppProvider app;
    QSignalSpy changed(&app, &AppProvider::changed);
    Patient p;
    p.id = "pat-1";
    app.setPatients({p});
    ASSERT_EQ(app.patients().size(), 1u);
    EXPECT_EQ(app.patients().front().id, "pat-1");
    app.setPatients({});
    EXPECT_TRUE(app.patients().empty());
    // Setting an empty list notifies too, so two calls give two signals.
    EXPECT_EQ(changed.count(), 2);
}


TEST_F(AppProviderSession, AFetchOvertakenByANewSessionKeepsNothingAndTheNewOneWins) {
    storeUser("p-1");
    // The counter is shared with the stub's reply, which raises it when a request arrives.
    const auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("GET", "/main/practitioner/p-1/full",
             test::slowFirstReply(R"({"id":"p-1","code":"OLD"})", R"({"id":"p-1","code":"OLD"})", calls));
    stub->on("GET", "/main/practitioner/p-2/full", test::StubReply::json(R"({"id":"p-2","code":"NEW"})"));
    AppProvider app;
    auto earlier = app.getLoggedUser();
    // The user may change only once the first request has reached the server; otherwise the fetch
    // might not be overtaken at all.
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }, 5000));

    // Another user signs in while the first fetch is still out.
    app.clearLoggedPractitioner();
    storeUser("p-2");
    const auto current = QCoro::waitFor(app.getLoggedUser());
    ASSERT_TRUE(current);
    // Created after the second fetch has finished, so it counts only signals caused by the late
    // reply.
    QSignalSpy changed(&app, &AppProvider::changed);
    const auto late = QCoro::waitFor(std::move(earlier));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->code, "OLD") << "the late fetch still answers its own caller";
    // The late reply must leave the held practitioner, the signal count and the stored text as the
    // newer session set them.
    EXPECT_EQ(app.loggedPractitioner(), current);
    EXPECT_EQ(app.loggedPractitioner()->code, "NEW");
    EXPECT_EQ(changed.count(), 0);
    const auto stored = prefs().getString(pref::kLoggedPractitioner);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find("NEW"), std::string::npos);
}

TEST_F(AppProviderSession, AFetchAnsweredAfterTheHolderWentStoresNothing) {
    storeUser("p-1");
    const auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("GET", "/main/practitioner/p-1/full",
             test::slowFirstReply(R"({"id":"p-1","code":"DR7"})", "{}", calls, std::chrono::milliseconds(150)));
    auto app = std::make_unique<AppProvider>();
    auto fetch = app->getLoggedUser();
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }, 5000));
    // Destroys the provider while its request is out. The task is still awaited afterwards, so the
    // late answer is handled before the preferences are checked.
    app.reset();
    (void)QCoro::waitFor(std::move(fetch));
    EXPECT_FALSE(prefs().getString(pref::kLoggedPractitioner));
}

} // namespace his
