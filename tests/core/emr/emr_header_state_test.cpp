// The record header's state against the loopback stub: holding and resuming a visit, the counter
// version, and the health-summary form search.
#include <memory>

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/emr/emr_header_state.h"
#include "core/emr/emr_provider.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

class EmrHeaderStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    }
    void open(const char* visit) {
        stub->on("GET", "/main/visit/v2", StubReply::json(visit));
        EmrRecordArgs args;
        args.patientId = "p1";
        args.visitId = "v2";
        record_ = std::make_unique<EmrProvider>(args);
        ASSERT_TRUE(his::test::waitFor([&] { return !record_->isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        header_ = std::make_unique<EmrHeaderState>(*record_);
        stub->clearRequests();
    }

    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    test::ScriptedDialogPort dialogs;
    std::unique_ptr<EmrProvider> record_;
    std::unique_ptr<EmrHeaderState> header_;
};

TEST_F(EmrHeaderStateTest, HoldingSendsTheStatusWithThePractitionerAndTheCountedSecondsThenClosesTheTab) {
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    record_->setDuration(95);
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"ON_HOLD","duration":95})"));
    popups.answers = {true};
    QCoro::waitFor(header_->holdVisit());
    ASSERT_TRUE(waitForReplies());
    const auto puts = stub->requestsTo("PUT", "/main/visit/v2");
    ASSERT_EQ(puts.size(), 1u);
    const Json body = parseJsonLimited(puts[0].body).value;
    EXPECT_EQ(body, (Json{{"voided", false}, {"status", "ON_HOLD"}, {"practitionerId", "p-17"}, {"duration", 95}}));
    EXPECT_EQ(translate(popups.shown.at(0).messages.at(0)), "Hold this visit?");
    EXPECT_EQ(record_->visitStatusText(), "ON_HOLD");
    EXPECT_EQ(record_->durationSeconds(), 95);
    EXPECT_EQ(header_->counterVersion(), 1);
    EXPECT_EQ(tabs.removed, 1);
}

TEST_F(EmrHeaderStateTest, ResumingAHeldVisitAsksTheResumeQuestionAndKeepsTheTab) {
    open(R"({"id":"v2","status":"ON_HOLD"})");
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"IN_PROGRESS"})"));
    popups.answers = {true};
    QCoro::waitFor(header_->holdVisit());
    EXPECT_EQ(translate(popups.shown.at(0).messages.at(0)), "Resume this visit?");
    EXPECT_EQ(record_->visitStatusText(), "IN_PROGRESS");
    EXPECT_EQ(header_->counterVersion(), 1);
    EXPECT_EQ(tabs.removed, 0);
}

TEST_F(EmrHeaderStateTest, AFailedOrDeclinedStatusChangeKeepsVisitVersionAndTab) {
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    popups.answers = {false};
    QCoro::waitFor(header_->holdVisit());
    EXPECT_TRUE(stub->requestsTo("PUT", "/main/visit/v2").empty());

    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"message":"Visit is locked"})", 400));
    popups.answers = {true};
    QCoro::waitFor(header_->holdVisit());
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, "Visit is locked");
    EXPECT_EQ(record_->visitStatusText(), "IN_PROGRESS");
    EXPECT_EQ(header_->counterVersion(), 0);
    EXPECT_EQ(tabs.removed, 0);
}

TEST_F(EmrHeaderStateTest, TheHealthSummaryFormOpensOnlyWhenTheSearchFindsOne) {
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nHEALTH_SUMMARY_ID=hs-1\n");
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    struct Reply {
        StubReply reply;
        bool opens;
    };
    const Reply replies[] = {{StubReply::json(R"({"message":"down"})", 500), false},
                             {StubReply::json(R"({"data":[],"totalCount":0})"), false},
                             {StubReply::json(R"({"data":[{"id":"hs-1","name":"Summary"}],"totalCount":1})"), true}};
    for (const Reply& r : replies) {
        dialogs.opened.clear();
        stub->clearRequests();
        stub->on("POST", "/encounter/form/search", r.reply);
        QCoro::waitFor(header_->showTemplateHealthSummary());
        const auto searches = stub->requestsTo("POST", "/encounter/form/search");
        ASSERT_EQ(searches.size(), 1u);
        const Json filter = parseJsonLimited(searches[0].body).value;
        EXPECT_EQ(filter.dump().find("hs-1") != std::string::npos, true) << filter.dump();
        ASSERT_EQ(dialogs.opened.size(), r.opens ? 1u : 0u);
        if (!r.opens) continue;
        EXPECT_EQ(dialogs.opened[0].name, EmrHeaderState::kFormDialog);
        EXPECT_EQ(dialogs.opened[0].arguments["form"]["id"], "hs-1");
        EXPECT_EQ(dialogs.opened[0].arguments["patientId"], "p1");
        EXPECT_EQ(dialogs.opened[0].arguments["visitId"], "v2");
        EXPECT_EQ(dialogs.opened[0].arguments["mode"], "create");
    }
}

} // namespace
} // namespace his
