// The citizen-data download dialog's widgets against the stub: the two steps, a wrong code, the
// phone field that follows the channel and a close while a request runs.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <QCoroTask>

#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/pop_ups.h"
#include "ui/patient/get_info_from_hur_dialog.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

using test::StubReply;

// The stub is keyed by method and path, so each test uses these constants both to set a reply and
// to read back what the dialog sent.
const char* const kRequestPath = "/main/patient/xyp-confirm-request";
const char* const kConfirmPath = "/main/patient/xyp-confirm";

// Each test starts the dialog's coroutine through open(), then drives the widgets by object name.
// A fetched patient comes back by two routes that the tests compare: the callback, which fills
// fetched, and the optional carried by task_.
class GetInfoFromHurDialogTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The translator is a singleton that outlives a test. With it emptied, the texts checked
        // below are the bare keys, such as "Please_fill_at_least_one_field".
        Translator::instance().clear();
        // The setting is static and so shared by the tests in this process. The tests press the
        // same button several times in quick succession, and TearDown puts 1000 back.
        AppSolidButton::setPauseMs(0);
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1200, 800);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        // A QPointer reads null once its object is destroyed, so leave() runs only on a dialog
        // that still exists. This comes before the window is reset so that the dialog closes while
        // its window is there.
        if (dialog_) dialog_->leave();
        test::settle();
        window_.reset();
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }
    template <class T> static T* shown(const char* name) { return test::shownTopLevel<T>(QLatin1String(name)); }
    // Returns null when no visible dialog of that name appeared. Tests assert on the result first,
    // because part() and line() dereference dialog_ unchecked.
    GetInfoFromHurDialog* open(std::optional<QString> nationalityId) {
        // The task is kept instead of awaited here, so the test can operate the dialog while the
        // coroutine is suspended and collect the answer later.
        task_.emplace(GetInfoFromHurDialog::open(
            window_.get(), [this](const Patient& p) { fetched.push_back(p); }, std::move(nationalityId), std::nullopt));
        test::settle();
        dialog_ = shown<GetInfoFromHurDialog>("getInfoFromHurDialog");
        return dialog_;
    }
    template <class T = QWidget> T* part(const char* name) const { return dialog_->findChild<T*>(QLatin1String(name)); }
    // The object name belongs to the form field, so the search goes through it to the inner line
    // edit that takes the keys.
    QLineEdit* line(const char* field) const { return part<AppFormField>(field)->editor()->lineEdit(); }
    // Waits for the reply, so the next step is on screen when it returns. It is also used where
    // the press sends nothing. The ASSERT leaves only this helper, and the calling test goes on
    // after a failure.
    void pressNext() {
        QTest::mouseClick(part("hurNext"), Qt::LeftButton);
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    bool loadingShown() const { return part<QStackedWidget>("hurPages")->currentIndex() == 1; }
    // Closes the error popup the dialog opened; its text.
    static QString closeErrorPopup() {
        test::settle();
        auto* popup = shown<CustomSmallPopUp>("customSmallPopUp");
        if (!popup) return {};
        QString text;
        // The last non-empty label that is not the title wins. Without a popup the result is a
        // null string, which fails a comparison with the expected message.
        for (auto* label : popup->findChildren<QLabel*>())
            if (label->objectName() != QLatin1String("popupTitle") && !label->text().isEmpty()) text = label->text();
        popup->leave();
        test::settle();
        return text;
    }

    std::unique_ptr<QMainWindow> window_;
    test::RecordingNotifier toasts;
    std::vector<Patient> fetched;
    std::optional<QCoro::Task<std::optional<Patient>>> task_;
    QPointer<GetInfoFromHurDialog> dialog_;
};

TEST_F(GetInfoFromHurDialogTest, TheTwoStepsLockTheInputsAskForTheCodeAndHandOnThePatient) {
    stub->on("POST", kRequestPath, StubReply::json("true"));
    stub->on("POST", kConfirmPath, StubReply::json(R"({"id":"p1"})"));
    ASSERT_NE(open(QStringLiteral("АБ12345678")), nullptr);
    EXPECT_EQ(line("hurNationalId")->text(), QStringLiteral("АБ12345678"));
    EXPECT_EQ(dialog_->panel()->findChild<QStackedWidget*>()->size(),
              QSize(GetInfoFromHurDialog::kContentWidth, GetInfoFromHurDialog::kContentHeight));
    EXPECT_FALSE(part("hurCode")->isVisible());
    EXPECT_EQ(part<AppSolidButton>("hurNext")->text(), QStringLiteral("Continue"));

    pressNext();
    EXPECT_TRUE(part("hurCode")->isVisible());
    // Either way of locking the field counts, read-only or disabled.
    EXPECT_TRUE(line("hurNationalId")->isReadOnly() || !line("hurNationalId")->isEnabled());
    EXPECT_FALSE(part("hurChannel")->isEnabled());
    EXPECT_EQ(part<AppSolidButton>("hurNext")->text(), QStringLiteral("Confirm"));

    QTest::keyClicks(line("hurCode"), QStringLiteral("4711"));
    pressNext();
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched.front().id, "p1");
    // QCoro::waitFor spins an event loop until the task ends, so an unfinished task is caught here
    // instead of hanging the test.
    ASSERT_TRUE(task_->isReady());
    const auto answer = QCoro::waitFor(std::move(*task_));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->id, "p1");
    // Parsed values are compared, so key order does not matter, but an extra key such as a phone
    // number would fail.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kConfirmPath).front().body),
              Json::parse(R"({"nationalityId":"АБ12345678","otp":"4711"})"));
}

TEST_F(GetInfoFromHurDialogTest, AWrongCodeReturnsToTheFirstStepWithAnEmptyCode) {
    stub->on("POST", kRequestPath, StubReply::json("true"));
    stub->on("POST", kConfirmPath, StubReply::json(R"({"message":"Wrong code"})", 400));
    ASSERT_NE(open(QStringLiteral("АБ12345678")), nullptr);
    QTest::mouseClick(part<AppRadioGroup>("hurChannel")->buttons().at(1), Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(part("hurPhone")->isVisible());
    QTest::keyClicks(line("hurPhone"), QStringLiteral("991122334"));
    // Nine digits are typed and the field keeps the first eight: 991122334 becomes 99112233.
    EXPECT_EQ(line("hurPhone")->text(), QStringLiteral("99112233"));
    pressNext();
    QTest::keyClicks(line("hurCode"), QStringLiteral("0000"));
    pressNext();
    EXPECT_EQ(closeErrorPopup(), QStringLiteral("Wrong code"));
    EXPECT_FALSE(part("hurCode")->isVisible());
    EXPECT_TRUE(line("hurCode")->text().isEmpty());
    // Only the code is cleared after the failure. The phone number survives, so the user can ask
    // for a new code without typing it again.
    EXPECT_EQ(line("hurPhone")->text(), QStringLiteral("99112233"));
    EXPECT_TRUE(line("hurNationalId")->isEnabled() && !line("hurNationalId")->isReadOnly());
    EXPECT_EQ(part<AppSolidButton>("hurNext")->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(fetched.empty());

    // Back to "E-Mongolia": the phone field goes and its text is not sent.
    QTest::mouseClick(part<AppRadioGroup>("hurChannel")->buttons().at(0), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(part("hurPhone")->isVisible());
    pressNext();
    // The first request was sent with the phone channel chosen, so back() is needed to look at the
    // one sent after switching.
    EXPECT_FALSE(Json::parse(stub->requestsTo("POST", kRequestPath).back().body).contains("phoneNumber"));
}

TEST_F(GetInfoFromHurDialogTest, AnEmptyNumberShowsTheToastAndAClosedDialogIgnoresItsReply) {
    ASSERT_NE(open(std::nullopt), nullptr);
    pressNext();
    // The empty number is stopped before any request goes out, which leaves the toast as the only
    // effect.
    EXPECT_EQ(stub->requestCount(), 0u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries.front().description, QStringLiteral("Please_fill_at_least_one_field"));

    StubReply slow = StubReply::json("true");
    // The delay keeps the request open long enough to check the loading page and close the dialog
    // before the reply.
    slow.delay = std::chrono::milliseconds(300);
    stub->on("POST", kRequestPath, slow);
    // A paste: the test keyboard types only ASCII.
    line("hurNationalId")->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("АБ12345678"));
    QTest::keyClick(line("hurNationalId"), Qt::Key_V, Qt::ControlModifier);
    // A plain click instead of pressNext(), which would wait for the reply and miss the loading
    // state.
    QTest::mouseClick(part("hurNext"), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(part("hurNext")->isVisible());
    dialog_->leave();
    // The late reply is let in after the dialog was left. It must neither open an error popup nor
    // turn the empty answer into a patient.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(stub->requestCount(), 1u);
    ASSERT_TRUE(task_->isReady());
    EXPECT_FALSE(QCoro::waitFor(std::move(*task_)).has_value());
    EXPECT_EQ(shown<CustomSmallPopUp>("customSmallPopUp"), nullptr);
}

} // namespace
} // namespace his
