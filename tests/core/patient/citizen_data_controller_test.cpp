// The citizen-data download holder against the stub: the checks before each step, the bodies of
// both steps, a wrong code, a close during a request, and a code that never reaches a log line.
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/patient/citizen_data_controller.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using namespace std::chrono_literals;
using test::StubReply;

// Drives the controller through its two steps over the stub: onFetchXyp() posts to the first path
// and, when that succeeds, moves on to the code step, where setCode() and confirm() post to the
// second. A confirmed patient reaches the callback and the dialog closes; a refused confirmation
// shows the server's message and returns to the first step. The fixture records these effects in
// the view, the toasts and the fetched list, which the tests read after waiting for the task.
// Closing or destroying the controller during a request must leave those records untouched.
const char* const kRequestPath = "/main/patient/xyp-confirm-request";
const char* const kConfirmPath = "/main/patient/xyp-confirm";

struct RecordingCitizenView : CitizenDataView {
    QStringList errors;
    int closed = 0;
    // Completes without suspending, so a caller awaiting the error dialog carries on at once and
    // the tests need no user to dismiss it.
    QCoro::Task<void> showError(const QString& text) override {
        errors << text;
        co_return;
    }
    void closeDialog() override { ++closed; }
};

class CitizenDataControllerTest : public test::ServerFixture {
protected:
    // With no translations installed the texts come out as their keys, which is why the tests
    // compare with strings such as "Invalid_phone_number".
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
    }
    // The controller goes first, while the base fixture it sends its requests through is still
    // standing.
    void TearDown() override {
        holder.reset();
        ServerFixture::TearDown();
    }
    // Replaces the current controller, so a reference returned by an earlier call dangles
    // afterwards. The view, toasts and fetched list are shared by successive controllers and keep
    // their entries.
    CitizenDataController& open(std::optional<QString> nationalityId, std::optional<QString> civilId = {}) {
        holder = std::make_unique<CitizenDataController>(
            view, [this](const Patient& p) { fetched.push_back(p); }, std::move(nationalityId), std::move(civilId));
        return *holder;
    }
    std::vector<Json> bodies(const char* path) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(Json::parse(r.body));
        return out;
    }

    RecordingCitizenView view;
    test::RecordingNotifier toasts;
    std::vector<Patient> fetched;
    // Declared after the view and the fetched list, so that C++ destroys it before the objects it
    // reports to.
    std::unique_ptr<CitizenDataController> holder;
};

TEST_F(CitizenDataControllerTest, NothingIsSentWithoutANumberOrWithAnIncompletePhone) {
    struct Case {
        std::optional<QString> nationalityId;
        bool phone;
        QString phoneText;
        QString toast;
    };
    // The first case has no number at all; the other two have one but choose the phone channel
    // with seven digits and with no digits.
    const Case cases[] = {
        {std::nullopt, false, {}, QStringLiteral("Please_fill_at_least_one_field")},
        {QStringLiteral("АБ12345678"), true, QStringLiteral("9911223"), QStringLiteral("Invalid_phone_number")},
        {QStringLiteral("АБ12345678"), true, QString(), QStringLiteral("Invalid_phone_number")},
    };
    for (const Case& c : cases) {
        // Toasts outlive the controller of the previous case, and the checks below expect exactly
        // one.
        toasts.entries.clear();
        auto& step = open(c.nationalityId);
        if (c.phone) step.chooseChannel(CitizenDataController::phoneChannel());
        step.setPhone(c.phoneText);
        QCoro::waitFor(step.onFetchXyp());
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries.front().kind, QStringLiteral("error"));
        EXPECT_EQ(toasts.entries.front().description, c.toast);
        EXPECT_FALSE(step.isLoading());
    }
    // Counted over all three cases: the checks run before anything is posted.
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(CitizenDataControllerTest, TheCodeRequestSendsTheNumbersAndThePhoneOnlyForThePhoneChannel) {
    stub->on("POST", kRequestPath, StubReply::json("true"));
    auto& step = open(std::nullopt, QStringLiteral("123456789012"));  // a civil number alone will do
    step.chooseChannel(CitizenDataController::phoneChannel());
    step.setPhone(QStringLiteral("99112233"));
    // Switching channel after typing leaves a phone number stored; the body below must still omit
    // it, because the channel decides and not whether the field is filled.
    step.chooseChannel(CitizenDataController::eMongolia());
    QCoro::waitFor(step.onFetchXyp());
    ASSERT_EQ(bodies(kRequestPath).size(), 1u);
    EXPECT_EQ(bodies(kRequestPath).front(), Json::parse(R"({"civilId":"123456789012"})"));
    EXPECT_TRUE(step.codeSent());
    EXPECT_FALSE(step.isLoading());

    // Drops the first controller's request so that front() below is the one sent by the second.
    // The reference "step" is no longer valid after the next line.
    stub->clearRequests();
    auto& phone = open(QStringLiteral("АБ12345678"));
    phone.chooseChannel(CitizenDataController::phoneChannel());
    phone.setPhone(QStringLiteral("99112233"));
    QCoro::waitFor(phone.onFetchXyp());
    EXPECT_EQ(bodies(kRequestPath).front(),
              Json::parse(R"({"nationalityId":"АБ12345678","phoneNumber":"99112233"})"));
    // Locked in the second step.
    phone.setNationalityId(QStringLiteral("АБ00000000"));
    phone.chooseChannel(CitizenDataController::eMongolia());
    EXPECT_EQ(phone.nationalityId(), QStringLiteral("АБ12345678"));
    EXPECT_TRUE(phone.usesPhone());
}

TEST_F(CitizenDataControllerTest, ARefusedCodeRequestStaysInTheFirstStep) {
    stub->on("POST", kRequestPath, StubReply::json(R"({"message":"Exchange down"})", 502));
    auto& step = open(QStringLiteral("АБ12345678"));
    QCoro::waitFor(step.onFetchXyp());
    // Replaces the 502 reply. This one carries no message, so the error text falls back to
    // "Failed". The repeated call works on the same controller because the first refusal left it
    // in the first step.
    stub->on("POST", kRequestPath, StubReply::json("{}", 599));
    QCoro::waitFor(step.onFetchXyp());
    EXPECT_EQ(view.errors, (QStringList{QStringLiteral("Exchange down"), QStringLiteral("Failed")}));
    EXPECT_FALSE(step.codeSent());
    EXPECT_FALSE(step.isLoading());
}

TEST_F(CitizenDataControllerTest, TheConfirmationHandsOnThePatientAndCloses) {
    stub->on("POST", kRequestPath, StubReply::json("true"));
    stub->on("POST", kConfirmPath, StubReply::json(R"({"id":"p1","nationalityId":"АБ12345678"})"));
    auto& step = open(QStringLiteral("АБ12345678"), QStringLiteral("555"));
    QCoro::waitFor(step.onFetchXyp());
    step.setCode(QStringLiteral("4711"));
    QCoro::waitFor(step.confirm());
    ASSERT_EQ(bodies(kConfirmPath).size(), 1u);
    // The civil number "555" was given as well, yet the confirmation carries just the national
    // number and the code.
    EXPECT_EQ(bodies(kConfirmPath).front(), Json::parse(R"({"nationalityId":"АБ12345678","otp":"4711"})"));
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched.front().id, "p1");
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, QStringLiteral("success"));
    EXPECT_EQ(toasts.entries.back().description, QStringLiteral("Successfully"));
    EXPECT_EQ(view.closed, 1);
    // The code is wiped once it has been used.
    EXPECT_TRUE(step.code().isEmpty());
    // The code went only into the body.
    for (const auto& line : out) EXPECT_EQ(line.find("4711"), std::string::npos) << line;
    for (const auto& line : err) EXPECT_EQ(line.find("4711"), std::string::npos) << line;
}

TEST_F(CitizenDataControllerTest, AWrongCodeGoesBackToTheFirstStepKeepingWhatWasTyped) {
    stub->on("POST", kRequestPath, StubReply::json("true"));
    stub->on("POST", kConfirmPath, StubReply::json(R"({"message":"Wrong code"})", 400));
    auto& step = open(QStringLiteral("АБ12345678"));
    step.chooseChannel(CitizenDataController::phoneChannel());
    step.setPhone(QStringLiteral("99112233"));
    QCoro::waitFor(step.onFetchXyp());
    step.setCode(QStringLiteral("0000"));
    QCoro::waitFor(step.confirm());
    EXPECT_EQ(view.errors, QStringList{QStringLiteral("Wrong code")});
    EXPECT_FALSE(step.codeSent());
    EXPECT_FALSE(step.isLoading());
    // Only the code is dropped; the number, the channel and the phone survive, so the user can ask
    // again without retyping.
    EXPECT_TRUE(step.code().isEmpty());
    EXPECT_EQ(step.nationalityId(), QStringLiteral("АБ12345678"));
    EXPECT_TRUE(step.usesPhone());
    EXPECT_EQ(step.phone(), QStringLiteral("99112233"));
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(view.closed, 0);

    // A success without a patient is a failure too; "Continue" asks for a new code.
    QCoro::waitFor(step.onFetchXyp());
    // The return to the first step lets the same controller post a second code request.
    EXPECT_EQ(bodies(kRequestPath).size(), 2u);
    stub->on("POST", kConfirmPath, StubReply::json(""));
    QCoro::waitFor(step.confirm());
    EXPECT_FALSE(step.codeSent());
    EXPECT_TRUE(fetched.empty());
}

TEST_F(CitizenDataControllerTest, AReplyAfterTheDialogClosedIsIgnored) {
    StubReply slow = StubReply::json(R"({"id":"p1"})");
    // The delay keeps the confirmation pending long enough for leave() to run before the reply
    // arrives.
    slow.delay = 200ms;
    stub->on("POST", kRequestPath, StubReply::json("true"));
    stub->on("POST", kConfirmPath, slow);
    auto& step = open(QStringLiteral("АБ12345678"));
    QCoro::waitFor(step.onFetchXyp());
    step.setCode(QStringLiteral("4711"));
    // The coroutine runs up to its first suspension before returning the task, so isLoading() is
    // already true on the next line.
    auto running = step.confirm();
    EXPECT_TRUE(step.isLoading());
    step.leave();
    EXPECT_TRUE(step.code().isEmpty());
    // Waiting for the abandoned task lets the late reply be handled; without it the two checks
    // below would pass before anything could go wrong.
    QCoro::waitFor(std::move(running));
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(view.closed, 0);

    auto again = open(QStringLiteral("АБ12345678")).onFetchXyp();
    // Harsher than leave(): the task now outlives its controller, so after resuming it must not
    // touch the controller's members.
    holder.reset();
    QCoro::waitFor(std::move(again));
    EXPECT_TRUE(view.errors.isEmpty());
}

} // namespace
} // namespace his
