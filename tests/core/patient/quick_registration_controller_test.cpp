// The quick registration holder against the stub: the lookup delay, what the lookup applies, the
// submit body, the already-registered road and the close question.
#include <chrono>
#include <deque>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/base/delay_timer.h"
#include "core/patient/patient.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/quick_registration_controller.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using namespace std::chrono_literals;
using test::StubReply;

const char* const kLookupPath = "/main/patient/check-register-number";
namespace HIS_LOCAL {
const char* const kCreatePath = "/main/patient/quick-create";
const char* const kSearchPath = "/main/patient/search";
} // namespace HIS_LOCAL

// Stands in for the drawer: it writes down what the holder asks of it and answers from fields a
// test sets beforehand. The coroutine methods finish without suspending, so the tests wait only
// for the holder and the stub.
struct RecordingQuickView : QuickRegistrationView {
    bool formValid = true;
    // One entry per closeDrawer call. An entry without a value means closed with no patient
    // created, while an empty vector means the drawer was not closed at all, so tests check the
    // size before they look at the entry.
    std::vector<std::optional<Patient>> closed;
    QStringList successes, errors;
    std::vector<std::pair<QString, QString>> questions;
    // Replies for confirm, used up from the front in the order the questions come. Once the queue
    // is empty confirm returns nullopt, the same as a question dismissed without an answer, so a
    // test that forgets to queue a yes gets no yes.
    std::deque<std::optional<bool>> answers;
    struct Tab {
        std::string title, path;
        Json extra;
    };
    std::vector<Tab> tabs;

    bool validateForm() override { return formValid; }
    void closeDrawer(const std::optional<Patient>& created) override { closed.push_back(created); }
    QCoro::Task<void> showSuccess(const QString& text) override {
        successes << text;
        co_return;
    }
    QCoro::Task<void> showError(const QString& text) override {
        errors << text;
        co_return;
    }
    QCoro::Task<std::optional<bool>> confirm(const QString& title, const QString& message) override {
        questions.emplace_back(title, message);
        std::optional<bool> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
    void openTab(const std::string& title, const std::string& path, const Json& extra) override {
        tabs.push_back({title, path, extra});
    }
};

class QuickRegistrationControllerTest : public test::ServerFixture {
protected:
    // With the translator cleared, texts come back as their keys, which is why the tests expect
    // strings such as "Quick_succeed". The manual timers are made before the holder and released
    // after it, so the holder lives wholly on time that only advance() moves.
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        timers = std::make_unique<ManualTimers>();
        holder = std::make_unique<QuickRegistrationController>(view);
    }
    void TearDown() override {
        holder.reset();
        timers.reset();
        ServerFixture::TearDown();
    }
    // Types the text one more character at a time, `gap` apart.
    void typeNumber(const QString& text, std::chrono::milliseconds gap) {
        // Each round sets a longer prefix and then lets the gap pass, so on return one gap has
        // already elapsed since the last change. Tests that measure the delay must subtract it.
        for (int i = 1; i <= text.size(); ++i) {
            holder->setNationalId(text.left(i));
            timers->advance(gap);
            // With a gap longer than the delay a lookup starts inside the loop; waiting here lets
            // it finish before the next character. A failed ASSERT leaves only this helper, not
            // the calling test.
            ASSERT_TRUE(waitForReplies());
        }
    }
    std::vector<Json> lookupBodies() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kLookupPath)) out.push_back(Json::parse(r.body));
        return out;
    }
    // Gives a null Json unless exactly one creation was sent, so a duplicate submit fails the
    // comparisons just as a lost one does.
    Json createdBody() const {
        const auto sent = stub->requestsTo("POST", HIS_LOCAL::kCreatePath);
        return sent.size() == 1 ? Json::parse(sent.front().body) : Json();
    }

    // Declared before the holder, which is built on it, so the view is still there when the holder
    // goes.
    RecordingQuickView view;
    std::unique_ptr<ManualTimers> timers;
    std::unique_ptr<QuickRegistrationController> holder;
};

TEST_F(QuickRegistrationControllerTest, TheLookupRunsOneSecondAfterTheLastChangeOfTheNumber) {
    stub->on("POST", kLookupPath, StubReply::json(R"({"age":30})"));
    const QString number = QStringLiteral("Уб123");
    typeNumber(number, 200ms);
    EXPECT_TRUE(lookupBodies().empty());
    // The last character was followed by 200 ms inside typeNumber, so this brings the time since
    // the last change to 999 ms. The next 1 ms completes the second and must start the lookup.
    timers->advance(799ms);
    EXPECT_TRUE(lookupBodies().empty());
    timers->advance(1ms);
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(lookupBodies().size(), 1u);
    EXPECT_EQ(lookupBodies().front(), Json({{"registerNumber", number.toStdString()}}));  // as typed

    // Drops the first lookup so the count starts again. A gap of 2000 ms outlasts the delay, so
    // each of the four prefixes of the new number, from one character to four, gets its own
    // lookup.
    stub->clearRequests();
    typeNumber(QStringLiteral("АБ12"), 2000ms);
    const auto each = lookupBodies();
    ASSERT_EQ(each.size(), 4u);
    EXPECT_EQ(each.front()["registerNumber"], "А");
    EXPECT_EQ(each.back()["registerNumber"], "АБ12");
}

TEST_F(QuickRegistrationControllerTest, AnEmptiedNumberAndAClosedDrawerLookNothingUp) {
    holder->setNationalId(QStringLiteral("АБ"));
    // Emptying the number must also cancel the lookup that the previous change scheduled;
    // otherwise the 2 s that follow, twice the delay, would let it go out.
    holder->setNationalId(QString());
    timers->advance(2s);
    holder->setNationalId(QStringLiteral("АБ1"));
    // Leaving while a lookup is still scheduled must cancel it in the same way.
    holder->leave();
    timers->advance(2s);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(QuickRegistrationControllerTest, ALookupReplyFillsGenderAgeBirthDateAndTheForeignChoice) {
    // One server reply with the values the holder must show after it. The last field tells only
    // whether a birth date is expected; its value is checked in the loop.
    struct Case {
        const char* reply;
        std::optional<QString> gender;
        QString age;
        bool birthDate;
    };
    const Case cases[] = {
        {R"({"age":34,"birthDate":"1990-05-01T00:00:00","gender":"MALE"})", QStringLiteral("MALE"), "34", true},
        {R"({"age":5,"gender":"OTHERS"})", QStringLiteral("OTHERS"), "5", false},
        {R"({"gender":"X"})", std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        stub->on("POST", kLookupPath, StubReply::json(c.reply));
        // Every pass starts from values the reply must replace or clear, so a leftover would show.
        // In the third case the unknown gender "X" clears FEMALE, the missing birthDate clears
        // 2001-01-01, and the missing age clears the "5" of the case before.
        holder->chooseForeign(QStringLiteral("Yes"));
        holder->chooseGender(QStringLiteral("FEMALE"));
        holder->chooseBirthDate(DateTime::local(2001, 1, 1));
        // The number grows to "1", "11" and "111". Setting it also schedules a delayed lookup, but
        // time stands still here, so the direct call below is the only one that runs.
        holder->setNationalId(holder->nationalId() + QStringLiteral("1"));
        QCoro::waitFor(holder->getInfoFromRegister());
        EXPECT_EQ(holder->gender(), c.gender);
        EXPECT_EQ(holder->age(), c.age);
        EXPECT_EQ(holder->birthDate().has_value(), c.birthDate);
        if (c.birthDate) {
            EXPECT_TRUE(holder->birthDate()->sameFields(DateTime::local(1990, 5, 1)));
        }
        // None of the replies mentions it, yet a lookup that succeeds puts the choice back from
        // Yes to No.
        EXPECT_EQ(holder->foreign(), QStringLiteral("No"));
    }
}

TEST_F(QuickRegistrationControllerTest, AFailedLookupSpeaksOnlyForACompleteNumber) {
    stub->on("POST", kLookupPath, StubReply::json(R"({"message":"Not found"})", 404));
    // Six characters: the number is still being typed, so the 404 stays silent. With the ten
    // characters further down the same reply shows the server's message. The error list holds one
    // entry at the end, which proves the first lookup added none.
    holder->setNationalId(QStringLiteral("АБ1234"));
    QCoro::waitFor(holder->getInfoFromRegister());
    EXPECT_TRUE(view.errors.isEmpty());
    holder->setNationalId(QStringLiteral("АБ12345678"));
    QCoro::waitFor(holder->getInfoFromRegister());
    EXPECT_EQ(view.errors, QStringList{QStringLiteral("Not found")});
    EXPECT_TRUE(view.closed.empty());
}

TEST_F(QuickRegistrationControllerTest, ARegisteredNumberOffersTheFoundPatientsProfile) {
    stub->on("POST", kLookupPath,
             StubReply::json(R"({"message":"Аль хэдийн бүртгүүлсэн байна."})", 400));
    stub->on("POST", HIS_LOCAL::kSearchPath,
             StubReply::json(R"({"data":[{"id":"p1","lastName":"Бат","firstName":"Болд"}],"totalCount":1})"));
    // One yes, for the single question that this refusal leads to.
    view.answers = {true};
    holder->setNationalId(QStringLiteral("АБ12345678"));
    QCoro::waitFor(holder->getInfoFromRegister());

    const auto searched = stub->requestsTo("POST", HIS_LOCAL::kSearchPath);
    ASSERT_EQ(searched.size(), 1u);
    const Json filter = Json::parse(searched.front().body);
    EXPECT_EQ(filter["filter"][0][0]["key"], "nationalityId");
    EXPECT_EQ(filter["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(filter["filter"][0][0]["value"], "аб12345678");  // lower-cased
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions.front().second, QStringLiteral("User_already_registered_would_you_visit"));
    // The drawer closes without a patient, because nothing was created here; the person found
    // reaches the profile tab through the path and the extra data instead.
    ASSERT_EQ(view.closed.size(), 1u);
    EXPECT_FALSE(view.closed.front().has_value());
    ASSERT_EQ(view.tabs.size(), 1u);
    EXPECT_EQ(view.tabs.front().path, "/patient-profile/p1");
    EXPECT_EQ(view.tabs.front().extra["id"], "p1");
    EXPECT_TRUE(view.errors.isEmpty());
}

TEST_F(QuickRegistrationControllerTest, AnsweringNoOrFindingNobodyOpensNoProfile) {
    stub->on("POST", HIS_LOCAL::kCreatePath, StubReply::json(R"({"message":"Аль хэдийн бүртгүүлсэн байна."})", 400));
    stub->on("POST", HIS_LOCAL::kSearchPath, StubReply::json(R"({"data":[],"totalCount":0})"));
    // The creation endpoint gives the same refusal as the lookup and leads to the same question.
    // The first submit is answered no; the second is answered yes, but the search returns nobody.
    // Both must end quietly, with the drawer still open and no error shown.
    view.answers = {false, true};
    QCoro::waitFor(holder->onSubmit());
    QCoro::waitFor(holder->onSubmit());
    EXPECT_EQ(view.questions.size(), 2u);
    EXPECT_TRUE(view.closed.empty());
    EXPECT_TRUE(view.tabs.empty());
    EXPECT_TRUE(view.errors.isEmpty());
}

TEST_F(QuickRegistrationControllerTest, TheSubmitBodyCarriesTheTypedValuesWithTheirTypes) {
    stub->on("POST", HIS_LOCAL::kCreatePath, StubReply::json(R"({"id":"p9"})"));
    holder->setLastName(QStringLiteral("Бат"));
    holder->setFirstName(QStringLiteral("Болд"));
    holder->setNationalId(QStringLiteral("АБ12345678"));
    holder->chooseGender(QStringLiteral("MALE"));
    holder->setAge(QStringLiteral("34"));
    holder->chooseBirthDate(DateTime::local(1990, 5, 1, 7, 8, 9, 123456));
    // Chosen before the phone, so the twelve digits below are set under the foreign limit of 12
    // rather than the domestic 8.
    holder->chooseForeign(QStringLiteral("Yes"));
    holder->setPhone(QStringLiteral("880012345678"));
    holder->setEmail(QStringLiteral("bold@example.mn"));
    QCoro::waitFor(holder->onSubmit());
    const Json sent = createdBody();
    // Comparing dumps checks types and key order as well as values: the age typed as "34" must
    // leave as the number 34, the choice "Yes" as true, and the 123456 microseconds cut to ".123".
    EXPECT_EQ(sent.dump(), Json::parse(R"({"nationalityId":"АБ12345678","firstName":"Болд","lastName":"Бат",
        "gender":"MALE","age":34,"birthDate":"1990-05-01 07:08:09.123","email":"bold@example.mn",
        "phone":"880012345678","foreign":true})").dump());
    EXPECT_EQ(view.successes, QStringList{QStringLiteral("Quick_succeed")});
    ASSERT_EQ(view.closed.size(), 1u);
    // A successful submit closes the drawer with the patient read from the reply; asserting the
    // value first keeps the dereference below valid.
    ASSERT_TRUE(view.closed.front().has_value());
    EXPECT_EQ(view.closed.front()->id, "p9");
}

TEST_F(QuickRegistrationControllerTest, AnEmptyAgeAndNoBirthDateAreLeftOut) {
    stub->on("POST", HIS_LOCAL::kCreatePath, StubReply::json(R"({"id":"p9"})"));
    holder->setFirstName(QStringLiteral("Болд"));
    holder->setAge(QString());
    QCoro::waitFor(holder->onSubmit());
    const Json sent = createdBody();
    EXPECT_FALSE(sent.contains("age"));
    EXPECT_FALSE(sent.contains("birthDate"));
    EXPECT_FALSE(sent.contains("gender"));
    // An untouched foreign choice is still sent, as false, unlike the fields above. Reading it
    // also shows that a body was sent, since the three absence checks would hold for a null Json
    // too.
    EXPECT_EQ(sent["foreign"], false);
}

TEST_F(QuickRegistrationControllerTest, AnInvalidFormSendsNothingAndARefusalKeepsTheDrawerOpen) {
    view.formValid = false;
    QCoro::waitFor(holder->onSubmit());
    EXPECT_EQ(stub->requestCount(), 0u);

    view.formValid = true;
    stub->on("POST", HIS_LOCAL::kCreatePath, StubReply::json(R"({"message":"Bad"})", 422));
    holder->setFirstName(QStringLiteral("Болд"));
    QCoro::waitFor(holder->onSubmit());
    // The user sees the fixed failure text, not the server's "Bad". Only the already-registered
    // refusal takes another road.
    EXPECT_EQ(view.errors, QStringList{QStringLiteral("Quick_fail")});
    EXPECT_TRUE(view.closed.empty());
    EXPECT_EQ(holder->firstName(), QStringLiteral("Болд"));
}

TEST_F(QuickRegistrationControllerTest, ClosingAsksFirstAndOnlyYesCloses) {
    view.answers = {false, std::nullopt, true};
    // No, dismissed and yes, in that order. Each attempt asks again, and only one of the three may
    // close the drawer.
    for (int i = 0; i < 3; ++i) QCoro::waitFor(holder->onCloseDrawer());
    ASSERT_EQ(view.questions.size(), 3u);
    EXPECT_EQ(view.questions.front(),
              std::make_pair(QStringLiteral("Are_you_sure_to_close"), QStringLiteral("If_you_close_it_wont_save")));
    ASSERT_EQ(view.closed.size(), 1u);
    EXPECT_FALSE(view.closed.front().has_value());
}

TEST_F(QuickRegistrationControllerTest, AReplyAfterTheDrawerClosedChangesNothing) {
    StubReply slow = StubReply::json(R"({"age":30,"gender":"MALE"})");
    // Keeps the reply outstanding while leave() runs. The lookup starts when it is called, not
    // when it is awaited, so the request is already under way by then.
    slow.delay = 200ms;
    stub->on("POST", kLookupPath, slow);
    stub->on("POST", HIS_LOCAL::kCreatePath, StubReply::json(R"({"id":"p9"})"));
    holder->setNationalId(QStringLiteral("АБ12345678"));
    auto lookup = holder->getInfoFromRegister();
    holder->leave();
    QCoro::waitFor(std::move(lookup));
    EXPECT_FALSE(holder->gender().has_value());

    holder->setNationalId(QStringLiteral("АБ1234567"));
    auto submit = holder->onSubmit();
    // Destroys the holder while its submit is suspended. When the wait below resumes the
    // coroutine, it has to notice that and end without showing a success or closing the drawer.
    holder.reset();
    QCoro::waitFor(std::move(submit));
    EXPECT_TRUE(view.successes.isEmpty());
    EXPECT_TRUE(view.closed.empty());
}

TEST_F(QuickRegistrationControllerTest, TheForeignChoiceSetsThePhoneLimit) {
    holder->chooseForeign(QStringLiteral("Yes"));
    EXPECT_EQ(holder->phoneDigits(), 12);
    holder->setPhone(QStringLiteral("123456789012"));
    // Going back to No lowers the limit from 12 to 8 and cuts the number already typed to its
    // first eight digits; "9012" is dropped.
    holder->chooseForeign(QStringLiteral("No"));
    EXPECT_EQ(holder->phoneDigits(), 8);
    EXPECT_EQ(holder->phone(), QStringLiteral("12345678"));
}

} // namespace
} // namespace his
