// The record's health-insurance widgets against the loopback stub: the cancel-reason dialog
// driving the repository's cancel, the certificate dialog's actions, the certificate button, the
// process strip and the e-prescription entry.
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_providers.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/base/clock.h"
#include "core/directory/practitioner.h"
#include "core/emr/record_contexts.h"
#include "core/orders/emd_repo.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "support/date_picking.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/picture_language.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/orders/cancel_emd_service_dialog.h"
#include "ui/common/context_scope.h"
#include "ui/orders/emd_popups_on_window.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/emr/emd_list_dialog.h"
#include "ui/emr/emr_emd_create_prescription.h"
#include "ui/emr/emr_emd_list_create_btn.h"
#include "ui/emr/emr_emd_process.h"

namespace his {
namespace {

using test::StubReply;

// The route of the repository's cancel. The dialog tests count the requests that reach it, so a
// refused or dismissed dialog shows up as zero.
constexpr const char* kCancelPath = "/emd/emd/cancelService";
// Two employers, and their order matters: the table gives them the row ids "0" and "1", so ticking
// the second body row must select "o2".
constexpr const char* kOrgs =
    R"({"resultData":[{"orgId":"o1","orgName":"Алтан ХХК","province":"Улаанбаатар","provinceId":"11","regnum":"5012345","siId":"s1"},)"
    R"({"orgId":"o2","orgName":"Мөнгөн ХХК","province":"Дархан","provinceId":"45","regnum":"5067890","siId":"s2"}]})";
// Three log entries make three steps on the strip. The request and response fields hold JSON as
// text, hence the escaped quotes inside them. The last entry is the one with status COMPLETED, and
// the strip test expects its caption, at index 2, to read "Finished".
constexpr const char* kProcess = R"({"data":[{"id":"ip9","logs":[
    {"step":"START","status":"PENDING","request":"{}","response":"{\"code\":200,\"result\":{\"code\":\"X\"}}","dateCreated":"2026-03-04T09:10:00"},
    {"step":"SAVE","status":"PENDING","request":"{}","response":"{\"result\":{\"serviceNumber\":\"S1\"}}","dateCreated":"2026-03-04T09:20:00"},
    {"step":"SEND","status":"COMPLETED","dateCreated":"2026-03-04T09:30:00"}]}],"totalCount":1})";

// Gives each test a shown window to open dialogs on, a small English text table and a fixed date.
// The translator and the button pause are global, so whatever SetUp changes there is undone in
// TearDown.
class EmdInsuranceWidgetsTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().install("en", {{"Please enter a reason", "Please enter a reason"},
                                              {"Error", "Error"},
                                              {"Started", "Started"},
                                              {"Finished", "Finished"},
                                              {"Cancel_reason", "Cancel reason"}});
        Translator::instance().setLanguage("en");
        // The pause is a static setting shared by all solid buttons. Its old value is kept so that
        // TearDown can put it back and later tests see no change.
        pauseMs_ = AppSolidButton::pauseMs();
        AppSolidButton::setPauseMs(0);
        window_ = std::make_unique<QWidget>();
        window_->resize(1600, 900);
        window_->show();
        popups_ = new EmdPopupsOnWindow(window_.get());
        test::settle();
    }
    void TearDown() override {
        // The window goes first, while the texts and the stub are still in place for anything its
        // widgets do as they close. Settling then runs the events left by that before the globals
        // are restored.
        window_.reset();
        test::settle();
        AppSolidButton::setPauseMs(pauseMs_);
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // Finds a dialog by object name, visibility and type together. Pending events run first so
    // that a dialog just asked for has the chance to appear. A dialog that is closed but not yet
    // deleted is skipped as hidden, so a loop gets the dialog of its own round. Gives null when
    // nothing matches.
    template <class T> static T* shown(const char* name) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                if (auto* t = qobject_cast<T*>(w)) return t;
        return nullptr;
    }
    // Closes the outcome popup the repository opened.
    static void closeOutcome() {
        // Does nothing when no popup is open, so it can be called after a success and after an
        // error alike. Without it the popup of one round would still be there in the next.
        if (auto* popup = shown<ModalSurface>("customSmallPopUp")) popup->leave();
        test::settle();
    }
    // The inputs of a certificate for visit v1. Without a list the dialog treats it as a new
    // certificate; with one, the buttons it offers depend on the doctors set in that list.
    static EmdListDialogInputs certificateFor(std::optional<EmdList> list = std::nullopt) {
        EmdListDialogInputs in;
        in.patient.id = "p1";
        in.patient.nationalityId = "УБ99010203";
        in.icdCode = "J06";
        in.visitId = "v1";
        in.emdList = std::move(list);
        return in;
    }
    EmdListDialogOptions withDoctor() const {
        EmdListDialogOptions o;
        auto doctor = std::make_shared<Practitioner>();
        doctor->id = "d1";
        doctor->firstName = "Бат";
        doctor->lastName = "Дорж";
        // The lambda holds the shared pointer by value, so the practitioner outlives this method
        // and each call hands out the same one.
        o.loggedPractitioner = [doctor] { return std::shared_ptr<const Practitioner>(doctor); };
        return o;
    }

    std::unique_ptr<QWidget> window_;
    EmdPopupsOnWindow* popups_ = nullptr;
    int pauseMs_ = 0;
    // "Today" is 4 March 2026 for every test here, and the day counts below rest on it. As a
    // member it is set before SetUp builds the first widget and is released only after TearDown.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 15)};
};

// The real dialog in the repository's cancel: a reason of 29 characters is refused and nothing
// is sent; 30 are sent with the switch as 1 (on) or 2 (off); an error reply gives false.
TEST_F(EmdInsuranceWidgetsTest, TheCancelDialogGatesTheRepositorysCancel) {
    // budget says whether the switch is clicked, done is what the task must return, and
    // isBudgetExceed is the number expected in the body. All three rounds send the request; the
    // third fails by the code inside the reply.
    struct Case {
        bool budget;
        const char* reply;
        bool done;
        int isBudgetExceed;
    } cases[] = {
        {true, R"({"code":200,"description":"Цуцлагдлаа"})", true, 1},
        {false, R"({"code":200})", true, 2},
        {false, R"({"code":400,"description":"Already closed"})", false, 2},
    };
    // One short of the 30 characters needed, so that a single further key crosses the limit.
    const QString reason29(29, QLatin1Char('r'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The counts below are meant per round. Without clearing, the request of the round before
        // would break the check for zero.
        stub->clearRequests();
        stub->on("POST", kCancelPath, StubReply::json(c.reply));
        // The call runs up to the point where it waits for the dialog, so the dialog can be looked
        // up on the next line while the task stays open until it is answered.
        auto task = EmdRepoImpl::instance().cancelService(window_.get(), "УБ1", "SN1", "v1");
        auto* dialog = shown<CancelEmdServiceDialog>("cancelEmdServiceDialog");
        ASSERT_NE(dialog, nullptr);
        QLineEdit* input = dialog->reasonField()->editor()->lineEdit();
        QTest::keyClicks(input, reason29);
        EXPECT_EQ(dialog->counter()->text(), "29 / 30");
        QTest::mouseClick(dialog->findChild<QWidget*>("cancelReasonSave"), Qt::LeftButton);
        test::settle();
        // A refused save leaves the dialog open with an error on its field and the task still
        // waiting. That is why the same dialog and the same input are used again below.
        EXPECT_FALSE(task.isReady());
        EXPECT_EQ(dialog->reasonField()->errorMessage(), "Please enter a reason");
        EXPECT_EQ(stub->requestCount(), 0u);

        // Typed after the 29 already there, so the text is 29 times "r" and then "x", 30 in all.
        // The body is compared with exactly that text.
        QTest::keyClicks(input, "x");
        EXPECT_EQ(dialog->counter()->text(), "30 / 30");
        // Each round has a new dialog whose switch starts off. It is clicked only for the round
        // that wants it on, and the other rounds check the untouched default.
        if (c.budget) QTest::mouseClick(dialog->budgetSwitch(), Qt::LeftButton);
        EXPECT_EQ(dialog->form().budgetExceeded, c.budget);
        QTest::mouseClick(dialog->findChild<QWidget*>("cancelReasonSave"), Qt::LeftButton);
        // Waiting with a limit first makes a stuck task fail after five seconds. QCoro::waitFor on
        // its own would block without end.
        ASSERT_TRUE(his::test::waitFor([&] { return task.isReady(); }, 5000));
        EXPECT_EQ(QCoro::waitFor(std::move(task)), c.done);
        const auto sent = stub->requestsTo("POST", kCancelPath);
        // Exactly one request: the click refused at 29 characters must not have sent one of its
        // own.
        ASSERT_EQ(sent.size(), 1u);
        const Json body = Json::parse(sent[0].body);
        EXPECT_EQ(body["reason"], (reason29 + "x").toStdString());
        // The switch travels as a number and not as a boolean: 1 for on and 2 for off, never 0.
        EXPECT_EQ(body["isBudgetExceed"], c.isBudgetExceed);
        EXPECT_EQ(body["serviceNumber"], "SN1");
        closeOutcome();
    }
}

TEST_F(EmdInsuranceWidgetsTest, ADismissedCancelDialogSendsNothing) {
    stub->on("POST", kCancelPath, StubReply::json(R"({"code":200})"));
    auto task = EmdRepoImpl::instance().cancelService(window_.get(), "УБ1", "SN1", "v1");
    auto* dialog = shown<CancelEmdServiceDialog>("cancelEmdServiceDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Cancel reason");
    // Forty characters are well over the limit of 30, so it is the cancel button and not the
    // length check that keeps the request from being sent.
    QTest::keyClicks(dialog->reasonField()->editor()->lineEdit(), QString(40, QLatin1Char('r')));
    QTest::mouseClick(dialog->findChild<QWidget*>("cancelReasonCancel"), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return task.isReady(); }, 5000));
    // Dismissing gives false, the same result as an error reply. The caller can't tell the two
    // apart from the value alone; here the request count does.
    EXPECT_FALSE(QCoro::waitFor(std::move(task)));
    EXPECT_EQ(stub->requestCount(), 0u);
}

// "Create" for a new certificate; "Update" for one lacking a doctor; with both doctors set
// only "Cancel", which closes with nothing.
TEST_F(EmdInsuranceWidgetsTest, TheCertificateDialogOffersCreateOrUpdateByTheCertificate) {
    stub->on("POST", "/emd/emdList/getOrgList", StubReply::json(kOrgs));
    struct Case {
        const char* json;  // nullptr: a new certificate
        bool create, update;
    } cases[] = {
        {nullptr, true, false},
        {R"({"id":"l1","generalDoctorId":"d1"})", false, true},
        {R"({"id":"l1","generalDoctorId":"d1","confirmDoctorId":"d3"})", false, false},
    };
    // The three rounds go through the doctors step by step: no certificate, one with only the
    // general doctor, and one with the confirming doctor as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json ? c.json : "new");
        // The first branch is spelled out as an optional so that both sides of the condition have
        // one type. A null json becomes an empty optional, which means a new certificate.
        auto list = c.json ? std::optional<EmdList>(EmdList::fromJson(Json::parse(c.json))) : std::nullopt;
        auto* dialog = new EmdListDialog(window_.get(), certificateFor(list), withDoctor());
        auto answer = showModal(dialog);
        // The buttons are read only once loading has ended and the layout has settled; before that
        // their visibility isn't the final one.
        ASSERT_TRUE(his::test::waitFor([&] { return !dialog->state().loading(); }, 5000));
        test::settle();
        // isVisible is true only when every parent is shown too, so these checks need the dialog
        // to be open through showModal and not merely built.
        EXPECT_EQ(dialog->findChild<QWidget*>("emdListCreate")->isVisible(), c.create);
        EXPECT_EQ(dialog->findChild<QWidget*>("emdListUpdate")->isVisible(), c.update);
        EXPECT_TRUE(dialog->findChild<QWidget*>("emdListCancel")->isVisible());
        EXPECT_FALSE(dialog->findChild<QWidget*>("emdListBusy")->isVisible());
        QTest::mouseClick(dialog->findChild<QWidget*>("emdListCancel"), Qt::LeftButton);
        ASSERT_TRUE(his::test::waitFor([&] { return answer.isReady(); }, 5000));
        // An empty answer means that the dialog closed without a certificate. The cancel button
        // must give it in each of the three states.
        EXPECT_EQ(QCoro::waitFor(std::move(answer)), std::nullopt);
    }
}

// The field row follows the kind, the day count follows the dates, and ticking another employer
// replaces the one before.
TEST_F(EmdInsuranceWidgetsTest, TheCertificateDialogShowsItsState) {
    stub->on("POST", "/emd/emdList/getOrgList", StubReply::json(kOrgs));
    auto* dialog = new EmdListDialog(window_.get(), certificateFor(), withDoctor());
    auto answer = showModal(dialog);
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->state().loading(); }, 5000));
    test::settle();
    EXPECT_FALSE(dialog->findChild<QWidget*>("emdListDisabilityType")->isVisible());
    // The kind is set on the state and the field row is checked at once, with no settling between,
    // so the dialog has to follow the change within the setter.
    dialog->state().setListType(QStringLiteral("DISABILITY"));
    EXPECT_TRUE(dialog->findChild<QWidget*>("emdListDisabilityType")->isVisible());
    EXPECT_FALSE(dialog->findChild<QWidget*>("emdListPregnancyType")->isVisible());
    dialog->state().setStartDate(DateTime::local(2026, 3, 1));
    dialog->state().setEndDate(DateTime::local(2026, 3, 10));
    // Both ends count: from 1 to 10 March is 10 - 1 + 1 = 10 days.
    EXPECT_EQ(dialog->findChild<AppFormField*>("emdListDays")->text(), "10");
    // The name is dereferenced without a check, so the state must hold one by now. The
    // practitioner from withDoctor() is the one doctor this test supplies.
    EXPECT_EQ(dialog->findChild<AppFormField*>("emdListDoctor")->text(), dialog->state().values().generalDoctorName->c_str());

    AppTable* table = dialog->organizationTable();
    ASSERT_EQ(table->model().bodyRows().size(), 2u);
    // One employer is ticked before anyone touches the table, and it is the first of the reply.
    ASSERT_EQ(table->holder().checkedRows().size(), 1u);
    EXPECT_EQ(table->holder().checkedRows()[0].idText(), "0");
    table->holder().onChangeCheckedRow(table->model().bodyRows()[1]);
    ASSERT_EQ(table->holder().checkedRows().size(), 1u);
    EXPECT_EQ(table->holder().checkedRows()[0].idText(), "1");
    EXPECT_EQ(dialog->state().selectedOrganization()->orgId, "o2");
    // Ticking the row that is already ticked clears it. The choice is therefore one employer or
    // none, and callers of selectedOrganization() must be ready for an empty result.
    table->holder().onChangeCheckedRow(table->model().bodyRows()[1]);
    EXPECT_FALSE(dialog->state().selectedOrganization());
    EXPECT_TRUE(table->holder().checkedRows().empty());

    // The dialog is closed and its answer awaited, so that the modal task doesn't outlive the
    // window it was opened on.
    dialog->leave();
    ASSERT_TRUE(his::test::waitFor([&] { return answer.isReady(); }, 5000));
}

// A new certificate starts today; picking today as its end is accepted and counts one day.
TEST_F(EmdInsuranceWidgetsTest, TodayPickedAsTheEndOfANewCertificateIsOneDay) {
    stub->on("POST", "/emd/emdList/getOrgList", StubReply::json(kOrgs));
    // Has to exist before the date is picked, since a refusal would show up as a toast and the
    // check below relies on having caught it.
    test::RecordingNotifier toasts;
    auto* dialog = new EmdListDialog(window_.get(), certificateFor(), withDoctor());
    auto answer = showModal(dialog);
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->state().loading(); }, 5000));
    test::settle();
    test::pickDay(dialog->findChild<AppDatePicker*>("emdListEndDate"), 4);
    EXPECT_TRUE(toasts.entries.empty());
    // The picked end is midnight, while the clock stands at 10:15. Compared by time and not by
    // day, today would lie before now and be refused.
    EXPECT_EQ(dialog->state().values().endDate, DateTime::local(2026, 3, 4));
    EXPECT_EQ(dialog->findChild<AppFormField*>("emdListDays")->text(), "1");
    test::pickDay(dialog->findChild<AppDatePicker*>("emdListEndDate"), 6);
    // From 4 to 6 March is 6 - 4 + 1 = 3 days, so the count also follows a second pick.
    EXPECT_EQ(dialog->findChild<AppFormField*>("emdListDays")->text(), "3");

    dialog->leave();
    ASSERT_TRUE(his::test::waitFor([&] { return answer.isReady(); }, 5000));
}

TEST_F(EmdInsuranceWidgetsTest, TheButtonShowsTheStatusAndNeedsAPrimaryDiagnosis) {
    stub->on("POST", "/emd/list/search", StubReply::json(R"({"data":[{"id":"l1","confirmDoctorId":"d3","sent":true}]})"));
    test::RecordingNotifier toasts;
    // The patient getter gives nothing and no diagnosis is passed in, which leaves the button
    // without the primary diagnosis that the second half of the test is about.
    auto* button = new EmrEmdListCreateBtn("v1", [] { return std::optional<Patient>(); }, std::nullopt, window_.get());
    button->show();
    // The reply has both a confirming doctor and the sent flag; the flag decides, and the status
    // is SENT.
    ASSERT_TRUE(his::test::waitFor([&] { return button->state().status() == "SENT"; }, 5000));
    // The caption is looked up as a key. The five texts installed by SetUp don't include it, so
    // the key itself is shown even though the language is English.
    EXPECT_EQ(button->text(), QString::fromUtf8("Лист илгээгдсэн"));
    EXPECT_EQ(button->color(), QColor::fromRgba(material::kBlue));
    // DRAFT and a status the button doesn't know both get the primary tone, so an unexpected value
    // from the server still has a color.
    EXPECT_EQ(EmrEmdListCreateBtn::statusColor("DRAFT"), theme::current().primaryTone);
    EXPECT_EQ(EmrEmdListCreateBtn::statusColor("ARCHIVED"), theme::current().primaryTone);

    // No diagnosis found for the visit: a toast, no dialog.
    QCoro::waitFor(button->showListDialog());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "info");
    EXPECT_EQ(toasts.entries[0].description, "Please_choose_primary_diagnoses");
    EXPECT_EQ(shown<EmdListDialog>("emdListDialog"), nullptr);
}

// The caption is a translation key: English in the English interface, the Mongolian words as
// they stand in the Mongolian one.
TEST_F(EmdInsuranceWidgetsTest, TheButtonCaptionFollowsTheInterfaceLanguage) {
    setAssetRoot({});
    // The five texts of SetUp hold no captions, so the full language tables are loaded before the
    // rounds switch between them.
    ASSERT_TRUE(UtilsLocalization::initLanguages());
    struct Case {
        const char* language;
        const char* reply;
        const char* caption;
    };
    // An empty search result means that no list exists yet and the button offers to create one. A
    // list with neither a confirming doctor nor the sent flag counts as created, and one with the
    // flag as sent.
    const Case cases[] = {
        {"en", R"({"data":[]})", "Create list"},
        {"en", R"({"data":[{"id":"l1","confirmDoctorId":"d3","sent":true}]})", "List sent"},
        {"mn", R"({"data":[]})", "Лист үүсгэх"},
        {"mn", R"({"data":[{"id":"l1"}]})", "Лист үүссэн"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.reply);
        Translator::instance().setLanguage(c.language);
        stub->on("POST", "/emd/list/search", StubReply::json(c.reply));
        auto* button = new EmrEmdListCreateBtn("v1", [] { return std::optional<Patient>(); }, std::nullopt, window_.get());
        button->show();
        // Waits for the replies and not for a status, because an empty result gives no list whose
        // status could be waited for.
        ASSERT_TRUE(waitForReplies());
        test::settle();
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        // Removed within its round, so that the language switch of the next one meets no leftover
        // button.
        delete button;
    }
    // TearDown clears the texts but doesn't set the language, so it is put back here.
    Translator::instance().setLanguage("en");
}

TEST_F(EmdInsuranceWidgetsTest, TheStripPaintsTheProcessSteps) {
    stub->on("POST", "/emd/insurance/search", StubReply::json(kProcess));
    auto* strip = new EmrEmdProcess(window_.get());
    // No layout places the strip in this window, so it gets its size by hand. The caption
    // rectangles asked for below need a real width.
    strip->resize(900, strip->sizeHint().height());
    // Asked relative to the window, this tells whether the strip hides itself. Without steps it
    // must, and it appears once they are loaded.
    EXPECT_FALSE(strip->isVisibleTo(window_.get()));
    strip->setInsuranceProcessId("ip9");
    ASSERT_TRUE(his::test::waitFor([&] { return strip->state().hasSteps(); }, 5000));
    EXPECT_TRUE(strip->isVisibleTo(window_.get()));
    ASSERT_EQ(strip->state().steps().size(), 3u);
    EXPECT_EQ(strip->tooltipAt(strip->captionRect(2).center()), "Finished");
    // A point in the corner lies on no caption and gives an empty tooltip.
    EXPECT_EQ(strip->tooltipAt(QPoint(1, 1)), "");
    // A long caption keeps two lines, the second cut.
    const QFont font = strip->font();
    // Forty times five characters is 200, far more than two lines of 100 pixels can hold, so the
    // cut is certain to happen. The last line then ends in an ellipsis, U+2026.
    const QString longText = QString(QStringLiteral("word ")).repeated(40);
    const QStringList lines = EmrEmdProcess::captionLines(longText, font, 100);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_EQ(EmrEmdProcess::captionLines(QStringLiteral("Finished"), font, 100), QStringList{"Finished"});
}

TEST_F(EmdInsuranceWidgetsTest, ThePrescriptionEntryOpensTheDialogWithTheVisitsTexts) {
    // Records which dialog is asked for and with what arguments, so the test can read the call
    // without opening the real prescription dialog.
    test::ScriptedDialogPort dialogs;
    auto* holder = new QWidget(window_.get());
    OrderTableContext context;
    context.visitId = "v1";
    context.patientId = "p1";
    context.patient = Patient();
    context.patient->nationalityId = "УБ99010203";
    // The context hangs on the holder and is set before the entry is built under it, so that the
    // entry can find the visit and the patient through its parent.
    new ContextScope<OrderTableContext>(holder, context);
    auto* entry = new EmrEmdCreatePrescription(holder);
    holder->show();
    test::settle();
    QTest::mouseClick(entry, Qt::LeftButton);
    // The template lookup comes between the click and the dialog, so the opening has to be waited
    // for.
    ASSERT_TRUE(his::test::waitFor([&] { return !dialogs.opened.empty(); }, 5000));
    EXPECT_EQ(dialogs.opened[0].name, orders_dialogs::kEmdPrescription.name);
    EXPECT_EQ(dialogs.opened[0].arguments["visitId"], "v1");
    EXPECT_EQ(dialogs.opened[0].arguments["regNo"], "УБ99010203");
    // The template lookup found nothing: the dialog still opens, with an empty map.
    EXPECT_EQ(dialogs.opened[0].arguments["data"], Json::object());
}

// Under HIS_SNAPSHOT_DIR: the certificate dialog and the strip, as scripts/snapshot saves them.
TEST_F(EmdInsuranceWidgetsTest, APictureOfTheDialogAndTheStrip) {
    // Comes before the widgets are built, so that their captions are already made from these
    // texts.
    test::usePictureTexts();
    stub->on("POST", "/emd/emdList/getOrgList", StubReply::json(kOrgs));
    stub->on("POST", "/emd/insurance/search", StubReply::json(kProcess));
    auto* strip = new EmrEmdProcess(window_.get());
    strip->setInsuranceProcessId("ip9");
    ASSERT_TRUE(his::test::waitFor([&] { return strip->state().hasSteps(); }, 5000));
    strip->resize(900, strip->sizeHint().height());
    auto* dialog = new EmdListDialog(window_.get(), certificateFor(), withDoctor());
    auto answer = showModal(dialog);
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->state().loading(); }, 5000));
    dialog->state().setListType(QStringLiteral("DISABILITY"));
    dialog->state().setDisabilityType(QStringLiteral("1"));
    // The start stays at today, 4 March, so the picture shows 10 - 4 + 1 = 7 days.
    dialog->state().setEndDate(DateTime::local(2026, 3, 10));
    test::settle();
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the variable nothing is written, yet the loading and the layout above still run as a
    // test. The folder must exist already: save() creates none and returns false.
    if (!dir.isEmpty()) {
        EXPECT_TRUE(strip->grab().save(dir + QStringLiteral("/insurance-strip.png")));
        EXPECT_TRUE(dialog->grab().save(dir + QStringLiteral("/sick-leave-dialog.png")));
    }
    dialog->leave();
    ASSERT_TRUE(his::test::waitFor([&] { return answer.isReady(); }, 5000));
}

} // namespace
} // namespace his
