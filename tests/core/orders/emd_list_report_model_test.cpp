// The sick-leave report's model on the stub: the grid's first filter, the confirm body in the
// signed-in practitioner's name, the send body, the refusals and failures, and the grid
// restarting on the same period.
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/orders/emd_list_report_model.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/filter_line.h"
#include "support/record_keys.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

namespace his {
namespace emd_list_report_model_test {

using test::StubReply;

// The stub's answers and the later counts of requests share these paths. The certificate id "e 1"
// holds a space, so a confirm reaches kUpdate only if the id arrives at the stub with that space
// intact.
constexpr const char* kPractitioner = "/main/practitioner/p1/full";
constexpr const char* kUpdate = "/emd/list/e 1";
constexpr const char* kSend = "/emd/emdList/sendDisablitityInfo";

// Sets just the two fields the actions here need: confirming addresses the certificate by id,
// sending posts the visitId. Whatever else the record holds keeps its default.
EmdList certificate(const char* id, const char* visitId) {
    EmdList out;
    out.id = id;
    out.visitId = visitId;
    return out;
}

class EmdListReportModelTest : public test::ServerFixture {
protected:
    // The base goes first because it provides the stub, and the provider comes before the model
    // that is built on it. TearDown takes them down in the reverse order.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", kPractitioner, StubReply::json(R"({"id":"p1","fullName":"Ганбат Сарнай"})"));
        stub->on("PUT", kUpdate, StubReply::json(R"({"id":"e 1"})"));
        stub->on("POST", kSend, StubReply::json("{}"));
        app = std::make_unique<AppProvider>();
        model = std::make_unique<EmdListReportModel>(*app);
    }
    void TearDown() override {
        model.reset();
        app.reset();
        ServerFixture::TearDown();
    }
    // Left out of SetUp on purpose for the tests: without it the practitioner id is empty and the
    // lookup goes to another path.
    void signIn() { prefs().setLoggedInUser(Json{{"practitionerId", "p1"}, {"exp", 4102444800}}); }
    // Runs the task to its end, then waits for replies that are still open, such as a load the
    // task started. The ASSERT inside leaves this helper and not the calling test.
    void run(QCoro::Task<void> task) {
        QCoro::waitFor(std::move(task));
        ASSERT_TRUE(waitForReplies());
    }

    // Holds the day still, so the model's first period can be compared as fixed text.
    ScopedClock clock{DateTime::local(2025, 5, 2, 10, 30)};
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    std::unique_ptr<AppProvider> app;
    std::unique_ptr<EmdListReportModel> model;
};

TEST_F(EmdListReportModelTest, TheGridStartsWithThePeriodNewestFirst) {
    const Json filter = model->initialFilter().toJson();
    // The clock stands at 10:30, yet the period covers the whole day, from 00:00:00 to 23:59:59.
    EXPECT_EQ(test::filterLine(filter), "dateCreated BET 2025-05-02 00:00:00 - 2025-05-02 23:59:59 #16 sort dateCreated desc");
    EXPECT_EQ(filter["range"]["page"], 0);
    const int before = model->gridRevision();
    // The same period again changes nothing; a new end alone loads afresh.
    model->onChangeDateValue(model->start(), model->end());
    EXPECT_EQ(model->gridRevision(), before);
    // Moves the end from 2 May to 30 May and leaves the start alone, which must raise the revision
    // by exactly one.
    model->onChangeDateValue(model->start(), DateTime::local(2025, 5, 30));
    EXPECT_EQ(model->gridRevision(), before + 1);
}

TEST_F(EmdListReportModelTest, ConfirmingSendsOnlyThePractitionersIdAndNameThenRestartsTheGrid) {
    signIn();
    model->onChangeDateValue(DateTime::local(2025, 4, 1), DateTime::local(2025, 4, 30));
    // Taken after the period change, which raises the revision itself, so the later + 1 belongs to
    // the confirm alone.
    const int before = model->gridRevision();
    popups.answers = {true};
    run(model->confirm(certificate("e 1", "v1")));
    const auto sent = stub->requestsTo("PUT", kUpdate);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonOrThrow(sent[0].body);
    // Comparing the key list pins the order as well as the names, and shows that the certificate's
    // own id and visitId stay out of the body.
    EXPECT_EQ(test::keysOf(body), (std::vector<std::string>{"confirmDoctorName", "confirmDoctorId"}));
    EXPECT_EQ(body["confirmDoctorId"], "p1");
    EXPECT_EQ(body["confirmDoctorName"], "Ганбат Сарнай");
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "confirmation");
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, translate("Successfully"));
    // The chosen period stays; the grid loads it again from its first page.
    EXPECT_EQ(model->start(), DateTime::local(2025, 4, 1));
    EXPECT_EQ(model->gridRevision(), before + 1);
    EXPECT_FALSE(model->busy());
}

TEST_F(EmdListReportModelTest, WithoutAPractitionerOrAnAnswerNothingIsSent) {
    // Nobody is signed in, so the empty id leaves two slashes together in the path.
    stub->on("GET", "/main/practitioner//full", StubReply::json("{}", 404));
    run(model->confirm(certificate("e 1", "v1")));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, translate("Practitioner_not_found"));
    // The practitioner is looked up before the question is asked, so a failed lookup must not open
    // a popup.
    EXPECT_TRUE(popups.shown.empty());

    signIn();
    // Now the practitioner is found and the question appears. The refusal is set again before the
    // send, so that each action gets an answer of its own.
    popups.answers = {false};
    run(model->confirm(certificate("e 1", "v1")));
    popups.answers = {false};
    run(model->send(certificate("e 1", "v1")));
    EXPECT_TRUE(stub->requestsTo("PUT", kUpdate).empty());
    EXPECT_TRUE(stub->requestsTo("POST", kSend).empty());
    EXPECT_EQ(model->gridRevision(), 0);
    EXPECT_FALSE(model->busy());
}

TEST_F(EmdListReportModelTest, SendingPostsTheVisitAndFailuresShowTheReplysMessage) {
    // There is no signIn here: sending must work without a practitioner, unlike confirming.
    popups.answers = {true};
    run(model->send(certificate("e 1", "v1")));
    const auto sent = stub->requestsTo("POST", kSend);
    ASSERT_EQ(sent.size(), 1u);
    // Both sides are parsed, so spacing does not matter. The certificate id "e 1" must not appear,
    // because the visit alone identifies what is sent.
    EXPECT_EQ(parseJsonOrThrow(sent[0].body), parseJsonOrThrow(R"({"visitId":"v1"})"));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Are_you_sure_you_want_to_send_EMD?");
    EXPECT_EQ(model->gridRevision(), 1);

    struct Case {
        const char* reply;
        QString shown;
    };
    // A message in the reply is shown as it is; an empty object falls back to the translated text.
    for (const Case& c : {Case{R"({"message":"Хугацаа хэтэрсэн"})", QStringLiteral("Хугацаа хэтэрсэн")},
                          Case{"{}", translate("Failed_to_send_EMD")}}) {
        // The recorder keeps earlier toasts, so it is emptied for the count of one to mean this
        // round.
        toasts.entries.clear();
        stub->on("POST", kSend, StubReply::json(c.reply, 400));
        popups.answers = {true};
        run(model->send(certificate("e 1", "v1")));
        ASSERT_EQ(toasts.entries.size(), 1u) << c.reply;
        EXPECT_EQ(toasts.entries[0].kind, "error");
        EXPECT_EQ(toasts.entries[0].description, c.shown);
    }
    // A failed confirm says so in its own words.
    signIn();
    toasts.entries.clear();
    stub->on("PUT", kUpdate, StubReply::json("{}", 500));
    popups.answers = {true};
    run(model->confirm(certificate("e 1", "v1")));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, translate("Failed_to_confirm"));
    // The one successful send raised the revision to 1; two failed sends and a failed confirm
    // leave it there.
    EXPECT_EQ(model->gridRevision(), 1);
}

} // namespace emd_list_report_model_test
} // namespace his
