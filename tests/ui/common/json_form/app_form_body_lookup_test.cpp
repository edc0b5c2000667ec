// The register-number lookup in a described form's row, on screen against the stub: the delivery
// that starts it, what the register reply fills in the row and tells the caller at once, the
// insurance answer the row keeps for its next change, and a row that has gone.
#include <chrono>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/text_controller.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

using namespace std::chrono_literals;
using test::StubReply;

const char* const kRegisterPath = "/main/patient/check-register-number";

// Two clocks run here. The form's delays stand still until a test advances the timers, while
// requests to the stub take real time. The tests therefore advance first, then wait for the
// requests and their replies, and settle before they look at the row.
class AppFormBodyLookupTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // With no translations installed the dropdowns show their stored keys, which is why the
        // tests can compare with "FEMALE" and "No_insurance".
        Translator::instance().clear();
        window.resize(1400, 400);
        window.show();
        // Must exist before makeForm runs, so that the delays the form starts are stepped by the
        // test and do not pass in real time.
        timers = std::make_unique<ManualTimers>();
    }
    void TearDown() override {
        // The window would outlive the timers, so the form is taken out and its deletion settled
        // first. No row is then left with a pending delay when the timers go.
        window.setCentralWidget(nullptr);
        test::settle();
        timers.reset();
        ServerFixture::TearDown();
    }
    // Register number, birth date, age, gender and insurance in one row.
    AppFormGenerator* makeForm(const char* numberKind = "text", bool registerNumber = true) {
        number = FormDescription::make({{"id", 0}, {"type", QString(numberKind)}, {"label", QStringLiteral("Number")}});
        if (registerNumber) number->set(QStringLiteral("registerNumber"), true);
        // The first four ids equal their positions in the row, but the insurance dropdown has id
        // 18 at position 4. Reports and row values are read by id, renderers and controllers by
        // position.
        FormDescriptions fields{
            number,
            FormDescription::make({{"id", 1}, {"type", QStringLiteral("date")}, {"label", QStringLiteral("Born")}}),
            FormDescription::make({{"id", 2}, {"type", QStringLiteral("text")}, {"label", QStringLiteral("Age")}}),
            FormDescription::make({{"id", 3}, {"type", QStringLiteral("dropdown")}, {"options", QStringList{"MALE", "FEMALE"}}}),
            FormDescription::make(
                {{"id", 18}, {"type", QStringLiteral("dropdown")}, {"options", QStringList{"Insurance_available", "No_insurance"}}}),
        };
        auto* form = new AppFormGenerator(fields, {.columnCount = 5, .onChanged = [this](const FormValueMap& m) {
                                                       reports.push_back(m);
                                                   }});
        window.setCentralWidget(form);
        test::settle();
        return form;
    }
    // Adds to what the field already holds, so a test can type nine characters, look at the
    // outcome, and then type the tenth.
    static void type(QWidget* renderer, const QString& text) {
        QLineEdit* line = renderer->findChild<AppFormField*>()->editor()->lineEdit();
        line->setFocus();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &press);
        }
    }
    static AppDropdown* dropdownAt(AppFormGenerator* form, int position) {
        return form->row(0)->renderer(position)->findChild<AppDropdown*>();
    }

    QMainWindow window;
    std::unique_ptr<ManualTimers> timers;
    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    FormDescriptionPtr number;
    // One copy of the map for each onChanged call, oldest first.
    std::vector<FormValueMap> reports;
};

// The steps are counted from the last key. After 1 s the number is looked up, and after another
// 400 ms the number itself is delivered to the caller. The checks between the two steps see the
// reply filled in while the caller still has the old number.
TEST_F(AppFormBodyLookupTest, TheTenthCharacterStartsTheLookupAndTheReplyFillsTheRowAtOnce) {
    stub->on("POST", kRegisterPath, StubReply::json(R"({"age":34,"birthDate":"1990-05-01","gender":"FEMALE"})"));
    // The path holds the number in lower case although "УБ" is typed, so an unchanged number would
    // not reach this reply.
    stub->on("GET", "/main/patient/check-emd/уб12345678", StubReply::json("false"));
    AppFormGenerator* form = makeForm();
    type(form->row(0)->renderer(0), QStringLiteral("УБ1234567"));
    // Long enough for the whole delivery, so the nine characters do reach the caller. This is the
    // value that the first report after the tenth key still carries.
    timers->advance(1400ms);
    test::settle();
    EXPECT_EQ(stub->requestCount(), 0u);  // nine characters send nothing
    // Makes reports.front() below the first call after the tenth character.
    reports.clear();

    type(form->row(0)->renderer(0), QStringLiteral("8"));
    timers->advance(1s);
    // The two requests are the register lookup and the insurance check that follows it.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestCount() == 2; }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto sent = stub->requestsTo("POST", kRegisterPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(sent[0].body), Json({{"registerNumber", "уб12345678"}}));

    // Told at once, before the number's own delivery 400 ms later.
    ASSERT_FALSE(reports.empty());
    const FormValueMap told = reports.front();
    EXPECT_EQ(told.at(1), "1990-05-01");
    // The reply holds the number 34, and the row passes it on as text.
    EXPECT_EQ(told.at(2), "34");
    EXPECT_EQ(told.at(3), "FEMALE");
    EXPECT_EQ(told.at(0), "УБ1234567");  // the ten characters are delivered later
    EXPECT_EQ(form->row(0)->controller(2)->text(), "34");
    EXPECT_EQ(dropdownAt(form, 3)->shownText(), "FEMALE");  // the second option: not "MALE"
    auto* born = form->row(0)->renderer(1)->findChild<AppDatePicker*>();
    ASSERT_TRUE(born->selectedDate());
    EXPECT_TRUE(born->selectedDate()->sameFields(DateTime::local(1990, 5, 1)));

    // The insurance answer waits for the row's next change.
    EXPECT_EQ(form->row(0)->values().at(18), "No_insurance");
    // The row already has the answer at this point, but the caller has not been told of it.
    EXPECT_FALSE(reports.back().count(18));
    const std::size_t before = reports.size();
    // Completes the 1.4 s since the last key. The number's own delivery is the next change, and it
    // takes the waiting insurance value along in the same map.
    timers->advance(400ms);
    ASSERT_GT(reports.size(), before);
    EXPECT_EQ(reports.back().at(0), "УБ12345678");
    EXPECT_EQ(reports.back().at(18), "No_insurance");
    EXPECT_EQ(dropdownAt(form, 4)->shownText(), "No_insurance");
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(AppFormBodyLookupTest, ATextWithIdZeroLooksNothingUpUnlessItIsDescribedAsARegisterNumber) {
    AppFormGenerator* form = makeForm("text", false);
    type(form->row(0)->renderer(0), QStringLiteral("УБ12345678"));
    // Covers the whole delivery, so the absence of requests cannot come from stopping too early.
    // The report checked below shows that the value did go through.
    timers->advance(1400ms);
    test::settle();
    EXPECT_EQ(stub->requestCount(), 0u);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().at(0), "УБ12345678");
}

TEST_F(AppFormBodyLookupTest, ATextSwitchNumberIsSentAtEveryDeliveryAsTypedWithoutTheInsuranceCheck) {
    stub->on("POST", kRegisterPath, StubReply::json(R"({"gender":"MALE"})"));
    // The field is still marked as a register number; only its kind differs. Three characters are
    // enough to be sent here, and "Аб1" keeps its capital.
    AppFormGenerator* form = makeForm("textSwitch");
    type(form->row(0)->renderer(0), QStringLiteral("Аб1"));
    timers->advance(1s);
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestCount() == 1; }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto sent = stub->requestsTo("POST", kRegisterPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(sent[0].body), Json({{"registerNumber", "Аб1"}}));
    EXPECT_EQ(dropdownAt(form, 3)->shownText(), "MALE");
    // What the reply leaves out gets no entry at all, not an empty one.
    EXPECT_FALSE(form->row(0)->values().count(1));  // the reply carried no birth date
    EXPECT_FALSE(form->row(0)->values().count(2));
    EXPECT_EQ(form->row(0)->controller(2)->text(), "");
    // Counted again after the reply has been handled, when an insurance check would have been
    // sent.
    EXPECT_EQ(stub->requestCount(), 1u);
}

TEST_F(AppFormBodyLookupTest, AReplyForARowThatHasGoneTouchesNothing) {
    StubReply slow = StubReply::json(R"({"age":34,"birthDate":"1990-05-01","gender":"FEMALE"})");
    // Real time, not stepped: it keeps the reply on its way while the form is deleted below.
    slow.delay = 200ms;
    stub->on("POST", kRegisterPath, slow);
    AppFormGenerator* form = makeForm();
    type(form->row(0)->renderer(0), QStringLiteral("УБ12345678"));
    timers->advance(1s);
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestCount() == 1; }));
    // Becomes null when the form is destroyed, which proves that the row was gone before the reply
    // was awaited.
    QPointer<AppFormGenerator> gone(form);
    window.setCentralWidget(nullptr);  // deletes the form and its rows
    test::settle();
    ASSERT_TRUE(gone.isNull());
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // Also empty because the form went after 1 s, with 400 ms of the number's own delivery still
    // to run.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(stub->requestCount(), 1u);  // no insurance check followed
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace
} // namespace his
