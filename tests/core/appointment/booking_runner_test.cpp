// The booking buttons' road against the stub: the registration, the all-booked poll, the success
// actions, the pay-now invoice and billing tab, and the failures that keep the drawer.
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/appointment/booking_runner.h"
#include "core/base/json_parse.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// The check and invoice paths contain v9, the visit id that SetUp lets the registration return.
// The two must be changed together.
constexpr const char* kComplete = "/main/visit/complete";
constexpr const char* kCheck = "/main/visit/v9/check-all-booked";
constexpr const char* kInvoice = "/odoo/account/create-invoice/v9";

// Equal arguments give an equal body, which the press-again test relies on; another slot id makes
// it a different booking. An empty patientId stands for a booking without a patient.
BookingBody slotBody(const char* patientId = "p1", const char* slotId = "sl1") {
    return CreateBodyAppointment(std::string(slotId), DateTime::local(2025, 3, 3, 14, 5), false, "loc1", nullptr,
                                 std::string(patientId), "s1", "CONSULT", "sp1");
}

// The other alternative of BookingBody, which goes through the same registration call as a slot.
BookingBody queueBody() {
    return CreateBodyAppointmentQueue(DateTime::local(2025, 3, 3, 9, 0), true, "room3", nullptr, "p1", "d1", "q1", "s1",
                                      "sp1");
}

// The id has a space and an ampersand to exercise the escaping in the billing path. It also
// differs from the p1 in the bodies, so a test can tell which of the two was used.
Patient bookedPatient() {
    Patient p{std::string("p 1&x")};
    p.fullNAME = std::string("Bat Dorj");
    return p;
}

} // namespace HIS_LOCAL

class BookingRunnerTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Registration succeeds by default; tests about a refusal register another reply over this
        // one.
        stub->on("POST", HIS_LOCAL::kComplete, StubReply::json(R"({"id":"v9"})"));
    }

    // Answers the checks in order; the last answer repeats.
    void answerChecks(std::vector<std::string> answers) {
        // The handler keeps its own share of the counter and does not depend on the fixture
        // pointer.
        auto count = checks_;
        stub->on("GET", HIS_LOCAL::kCheck, [answers, count](const test::RecordedRequest&) {
            // The index stops at the last answer: with {"false", "true"} requests 0, 1 and 2 get
            // false, true and true. The list must not be empty, or size() - 1 would wrap around.
            // The counter is not reset here, so a test that starts a new sequence sets it to 0
            // first.
            const std::size_t i = std::min<std::size_t>(count->fetch_add(1), answers.size() - 1);
            return StubReply::json(answers[i]);
        });
    }

    // The callbacks write into the fixture's vectors through this, so the runner must not outlive
    // the fixture.
    std::unique_ptr<BookingRunner> runner(BookingRunner::Mode mode) {
        BookingRunner::Options o;
        o.mode = mode;
        o.onChangeLoading = [this](bool on) { loading.push_back(on); };
        o.onSuccess = [this](bool ok) { successes.push_back(ok); };
        o.closeDrawer = [this](std::optional<bool> result) { closed.push_back(result); };
        o.patient = HIS_LOCAL::bookedPatient();
        // A millisecond between checks keeps the run of 60 polls short.
        o.interval = std::chrono::milliseconds(1);
        return std::make_unique<BookingRunner>(std::move(o));
    }

    // Runs one booking to its end, so the tests can check the results right after the call.
    void book(BookingRunner& r, std::optional<BookingBody> body) {
        bool done = false;
        // The lambda captures nothing and takes everything as parameters. Its temporary object is
        // gone after this statement while the coroutine may still be suspended, so captures would
        // dangle; parameters live in the coroutine's frame, and the references point to objects
        // that last through the wait below.
        auto task = [](BookingRunner& r, std::optional<BookingBody> body, bool& done) -> QCoro::Task<void> {
            co_await r.book(std::move(body));
            done = true;
        }(r, std::move(body), done);
        ASSERT_TRUE(test::waitFor([&] { return done; }, 10000));
    }

    std::size_t count(const char* method, const char* path) const { return stub->requestsTo(method, path).size(); }

    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    std::vector<bool> loading, successes;
    // The argument given to closeDrawer: true after pay later, an empty optional after pay now.
    std::vector<std::optional<bool>> closed;
    std::shared_ptr<std::atomic<std::size_t>> checks_ = std::make_shared<std::atomic<std::size_t>>(0);
};

TEST_F(BookingRunnerTest, SlotAndQueueBodiesRegisterOneVisitAndPollUntilBooked) {
    const std::pair<const char*, BookingBody> cases[] = {{"slot", HIS_LOCAL::slotBody()}, {"queue", HIS_LOCAL::queueBody()}};
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        // Both bodies share the fixture, so the requests, the answer counter and the records have
        // to start from zero for the exact counts below to hold.
        stub->clearRequests();
        checks_->store(0);
        loading.clear();
        successes.clear();
        closed.clear();
        answerChecks({"false", "false", "true"});
        auto r = runner(BookingRunner::Mode::payLater);
        book(*r, body);

        const auto posts = stub->requestsTo("POST", HIS_LOCAL::kComplete);
        ASSERT_EQ(posts.size(), 1u);
        const Json sent = parseJsonOrDiscarded(posts[0].body);
        // One booking gives one order line, and it is marked as primary.
        ASSERT_EQ(sent["orderDetails"].size(), 1u);
        const Json& line = sent["orderDetails"][0];
        EXPECT_EQ(line["primary"], true);
        EXPECT_EQ(line["patientId"], "p1");
        // The booking's keys come first.
        EXPECT_EQ(line.begin().key(), std::get_if<CreateBodyAppointment>(&body) ? "patientId" : "queueId");
        EXPECT_FALSE(sent.contains("visitId"));  // top-level nulls are dropped

        // Polling ends at the first true: false, false, true makes three checks.
        EXPECT_EQ(count("GET", HIS_LOCAL::kCheck), 3u);
        EXPECT_EQ(successes, std::vector<bool>{true});
        // Busy goes on once and off once, however many checks lie between.
        EXPECT_EQ(loading, (std::vector<bool>{true, false}));
        EXPECT_EQ(closed, (std::vector<std::optional<bool>>{true}));
        EXPECT_TRUE(popups.shown.empty());
        EXPECT_EQ(r->visitId(), std::optional<std::string>("v9"));
    }
}

TEST_F(BookingRunnerTest, SixtyUnbookedAnswersTimeOutAndAPressAgainAsksAboutTheSameVisit) {
    // A single false repeats for as long as the runner asks, so its own limit is what ends the
    // poll.
    answerChecks({"false"});
    auto r = runner(BookingRunner::Mode::payLater);
    book(*r, HIS_LOCAL::slotBody());
    EXPECT_EQ(count("GET", HIS_LOCAL::kCheck), 60u);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Error: Timeout");
    // A timeout clears the busy state but reports no success and leaves the drawer open, so the
    // user can press again.
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    EXPECT_TRUE(successes.empty());
    EXPECT_TRUE(closed.empty());

    // The same body: the kept visit gets a fresh 60 answers, no second registration.
    checks_->store(0);
    answerChecks({"false", "true"});
    book(*r, HIS_LOCAL::slotBody());
    EXPECT_EQ(count("POST", HIS_LOCAL::kComplete), 1u);
    // The requests were not cleared, so this is the 60 of the first press plus the two of the
    // second, false and then true.
    EXPECT_EQ(count("GET", HIS_LOCAL::kCheck), 62u);
    EXPECT_EQ(successes, std::vector<bool>{true});

    // Another slot is another booking.
    book(*r, HIS_LOCAL::slotBody("p1", "sl2"));
    // The answers still repeat true at this point, so the new booking ends quickly and a second
    // registration is what shows.
    EXPECT_EQ(count("POST", HIS_LOCAL::kComplete), 2u);
}

TEST_F(BookingRunnerTest, PayNowCreatesTheInvoiceAndOpensItsBillingTab) {
    answerChecks({"true"});
    // The reply is a bare JSON number, and it becomes the id in the billing path.
    stub->on("POST", HIS_LOCAL::kInvoice, StubReply::json("42"));
    auto r = runner(BookingRunner::Mode::payNow);
    book(*r, HIS_LOCAL::slotBody());

    const auto invoices = stub->requestsTo("POST", HIS_LOCAL::kInvoice);
    ASSERT_EQ(invoices.size(), 1u);
    // The visit is named by the path alone, so the request has no body.
    EXPECT_TRUE(invoices[0].body.empty());
    EXPECT_EQ(successes, std::vector<bool>{true});
    EXPECT_EQ(closed, (std::vector<std::optional<bool>>{std::nullopt}));
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].title, (translate("Billing") + " (Bat Dorj)").toStdString());
    // The patient id comes from the options, not from the body's p1. The space becomes %20 and the
    // ampersand %26; unescaped, the ampersand would start a new query parameter.
    EXPECT_EQ(tabs.opened[0].path, "/billing/billing_details?id=42&patientId=p%201%26x&visitId=v9");
}

TEST_F(BookingRunnerTest, ARefusedInvoiceKeepsTheDrawerAndTheBooking) {
    answerChecks({"true"});
    stub->on("POST", HIS_LOCAL::kInvoice, StubReply::json(R"({"message":"No journal"})", 400));
    auto r = runner(BookingRunner::Mode::payNow);
    book(*r, HIS_LOCAL::slotBody());
    // Success is reported once the visit is booked, before the invoice is settled, so a refused
    // invoice does not take it back.
    EXPECT_EQ(successes, std::vector<bool>{true});
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(tabs.opened.empty());
    ASSERT_EQ(popups.shown.size(), 1u);
    // Compares just the end, which leaves the wording before the server's message open.
    EXPECT_TRUE(popups.shown[0].text.endsWith(" No journal")) << popups.shown[0].text.toStdString();
    EXPECT_FALSE(r->isRunning());
}

TEST_F(BookingRunnerTest, ARefusedOrIdlessRegistrationShowsItsPopupAndNeverPolls) {
    struct Case {
        const char* name;
        BookingRunner::Mode mode;
        StubReply reply;
        QString popup;
    };
    // The same refusal reads differently by mode: pay now puts "Error: " in front and pay later
    // shows the bare message. The last row is answered with success but has no id, so there is no
    // visit to ask about and its message is shown instead.
    const Case cases[] = {
        {"refused, pay later", BookingRunner::Mode::payLater, StubReply::json(R"({"message":"Slot taken"})", 400), "Slot taken"},
        {"refused, pay now", BookingRunner::Mode::payNow, StubReply::json(R"({"message":"Slot taken"})", 400),
         "Error: Slot taken"},
        {"no visit id", BookingRunner::Mode::payLater, StubReply::json(R"({"message":"Done"})"), "Done"},
    };
    // A check would be answered with true, so a stray poll would show up as a second request and a
    // success.
    answerChecks({"true"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        popups.shown.clear();
        loading.clear();
        stub->on("POST", HIS_LOCAL::kComplete, c.reply);
        auto r = runner(c.mode);
        book(*r, HIS_LOCAL::slotBody());
        EXPECT_EQ(count("POST", HIS_LOCAL::kComplete), 1u);
        EXPECT_EQ(stub->requestCount(), 1u);  // no check of any visit
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].text, c.popup);
        EXPECT_EQ(loading, (std::vector<bool>{true, false}));
        EXPECT_TRUE(successes.empty());
    }
}

TEST_F(BookingRunnerTest, NoBodyOrNoPatientSendsNothingAndShowsNoBusyState) {
    auto r = runner(BookingRunner::Mode::payLater);
    book(*r, std::nullopt);
    // An empty patient id is treated like a missing body: it returns before the busy state is
    // switched on.
    book(*r, HIS_LOCAL::slotBody(""));
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_TRUE(loading.empty());
}

TEST_F(BookingRunnerTest, ARunnerGoneDuringThePollStopsEverything) {
    answerChecks({"false"});
    auto r = runner(BookingRunner::Mode::payNow);
    // Called directly because the book() helper would wait for the end, and this test has to act
    // in the middle.
    auto task = r->book(HIS_LOCAL::slotBody());
    // Two checks prove that the loop is running before the runner is destroyed.
    ASSERT_TRUE(test::waitFor([&] { return count("GET", HIS_LOCAL::kCheck) >= 2; }));
    r.reset();
    // Replies still on their way are let in first, so the count taken next is final unless the
    // loop goes on.
    ASSERT_TRUE(waitForReplies());
    const std::size_t checks = count("GET", HIS_LOCAL::kCheck);
    // The coroutine has to finish by itself although its runner is gone; a loop that went on would
    // raise the count compared next.
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(count("GET", HIS_LOCAL::kCheck), checks);
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_TRUE(tabs.opened.empty());
    // Busy was switched on and is not switched off, because no callback may run once the runner is
    // destroyed.
    EXPECT_EQ(loading, std::vector<bool>{true});
}

TEST(BookingButtonsShownTest, PayNowFollowsDirectPayAndTheVerifiedFlag) {
    struct Case {
        const char* env;
        // Three states matter here: an absent flag shows the button like true does, and only an
        // explicit false hides it.
        std::optional<bool> verified;
        bool patientGiven;
        bool shown;
    };
    // DIRECT_PAY=false hides the button in every row, whatever the patient. Other values, such as
    // TRUE or no, act like a missing setting and leave the choice to the flag. Without a patient
    // the flag counts as absent.
    const Case cases[] = {
        {"", std::nullopt, true, true},        {"", true, true, true},        {"", false, true, false},
        {"DIRECT_PAY=true\n", true, true, true}, {"DIRECT_PAY=true\n", false, true, false},
        {"DIRECT_PAY=true\n", std::nullopt, true, true},
        {"DIRECT_PAY=false\n", true, true, false}, {"DIRECT_PAY=false\n", std::nullopt, true, false},
        {"DIRECT_PAY=false\n", false, true, false},
        {"DIRECT_PAY=TRUE\n", true, true, true}, {"DIRECT_PAY=no\n", std::nullopt, true, true},
        {"DIRECT_PAY=no\n", false, true, false}, {"", std::nullopt, false, true},
        {"DIRECT_PAY=false\n", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env) + " verified " + (c.verified ? (*c.verified ? "true" : "false") : "absent"));
        Env::loadFromText(c.env);
        std::optional<Patient> patient;
        if (c.patientGiven) {
            patient = Patient{std::string("p1")};
            patient->verified = c.verified;
        }
        EXPECT_EQ(payNowShown(patient), c.shown);
    }
    // Env is shared beyond this test, so the last row's DIRECT_PAY=false must not reach the tests
    // that follow.
    Env::reset();
}

} // namespace
} // namespace his
