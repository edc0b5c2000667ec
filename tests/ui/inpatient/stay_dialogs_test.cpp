// The stay dialogs opened by name over the stub: the insurance history with the arguments its two
// openers send, the ward transfer's facts and current ward, and the extension's date rule.
#include <optional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/shown_dialog.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/screen_ports.h"
#include "ui/inpatient/inpatient_popups.h"
#include "ui/inpatient/inpatient_screens.h"
#include "ui/inpatient/ipd_change_doctor_dialog.h"
#include "ui/inpatient/stay_dialogs.h"

using namespace his;
using his::test::StubReply;

namespace stay_dialogs_test {

// Opens the stay dialogs over a stubbed server and checks what they show, which request bodies
// they send and what their awaited answer holds. A test registers its stub replies first, opens a
// dialog through the registry or the popup factory, keeps the returned answer and finds the
// visible dialog by its type. It then clicks or sets state and settles the event loop, so that the
// dialog has taken in the reply before anything is read. An answer without a value means that the
// dialog was cancelled or left.
template <class D> D* shownDialog(QWidget*) { return test::shownDialog<D>(); }

// Translator and button pause are reached through static calls, so they are shared by the whole
// process. The set-up therefore puts both into a known state, and the registry is a new one for
// each test.
class StayDialogsTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        // With the usual pause a second click soon after the first could be held back; zero lets a
        // test press the same button again at once.
        AppSolidButton::setPauseMs(0);
        showWindow(QSize(1280, 800));
        // Adds the names that openOver looks up, so this has to come before a test opens a dialog
        // by name.
        registerInpatientDialogs(registry_);
    }
    void TearDown() override {
        // The pause outlives the fixture, so it goes back to 1000 here for the tests that follow
        // in the same process.
        AppSolidButton::setPauseMs(1000);
        test::DialogWindowFixture::TearDown();
    }
    DialogRegistry registry_;
};

TEST_F(StayDialogsTest, TheHistoryTakesItsOpenersArgumentsAndItsCancelAnswersNothing) {
    // The lookup path ends with the patient's nationalityId, not with the id p1. The records come
    // oldest first, so finding "new" at the front proves sorting by createdDate: 2024-05-01 is
    // placed before 2023-02-01.
    stub->on("GET", "/emd/emd/getPatientData/AB99112233", StubReply::json(R"({"result":{"details":[
        {"serviceNumber":"old","serviceName":"Outpatient","createdDate":"2023-02-01T10:00:00"},
        {"serviceNumber":"new","serviceName":"Inpatient","createdDate":"2024-05-01T10:00:00"}]}})"));
    Json arguments = Json::object();
    arguments["patient"] = Json::parse(R"({"id":"p1","voided":false,"nationalityId":"AB99112233"})");
    arguments["patientId"] = "p1";
    arguments["dismissible"] = true;
    auto answer = registry_.openOver(window_.get(), orders_dialogs::kEmdPatientInfo, arguments);
    auto* dialog = shownDialog<EmdPatientInfoDialog>(window_.get());
    ASSERT_NE(dialog, nullptr);
    // The history is read after the dialog is already on screen, so the rows are polled for up to
    // three seconds.
    ASSERT_TRUE(test::waitFor([&] { return dialog->state().shownDetails().size() == 2; }, 3000));
    EXPECT_EQ(dialog->state().shownDetails().front().serviceNumber, "new") << "newest first";
    QWidget* cancel = nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->objectName() == QLatin1String("emdPatientInfoClose")) cancel = w;
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    test::settle();
    // Readiness is asserted before the wait below, since waiting on the answer of a dialog that is
    // still open would block the test.
    ASSERT_TRUE(answer.isReady());
    EXPECT_FALSE(QCoro::waitFor(std::move(answer)));
}

TEST_F(StayDialogsTest, TheWardTransferShowsTheStaysFactsAndItsWard) {
    // The admission names only room-3, whose parentId is ward-1. The text "Surgery ward" can
    // therefore come only from this second read, made with the parent's id.
    stub->on("GET", "/main/location/ward-1", StubReply::json(R"({"id":"ward-1","name":"Surgery ward","voided":false})"));
    Json arguments = Json::object();
    arguments["admission"] = Json::parse(R"({"id":"adm-1","voided":false,"emrNo":"EMR-7","dayOfStay":3,
        "locationId":"room-3","location":{"id":"room-3","parentId":"ward-1","voided":false}})");
    auto answer = registry_.openOver(window_.get(), inpatient_dialogs::kTransferWard, arguments);
    auto* dialog = shownDialog<IPDTransferWardDialog>(window_.get());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return dialog->currentWardText() == "Surgery ward"; }, 3000));
    EXPECT_EQ(dialog->details()->rowCount(), 2) << "four fields, two a row";
    EXPECT_EQ(dialog->state().detailFields().size(), 4u);
    dialog->leave();
    EXPECT_FALSE(QCoro::waitFor(std::move(answer)));
}

// The texts of the visible small popup; empty without one. The popup is closed.
QString takePopupText() {
    QString text;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("customSmallPopUp") && w->isVisible()) {
            // A bar follows each label, so the labels "A" and "B" give "A|B|". Callers search with
            // contains and do not compare the whole text.
            for (auto* label : w->findChildren<QLabel*>()) text += label->text() + QLatin1Char('|');
            if (auto* surface = qobject_cast<ModalSurface*>(w)) surface->leave();
        }
    // Lets the closing finish, so that the next call does not find the same popup still visible
    // and read its text again.
    test::settle();
    return text;
}

TEST_F(StayDialogsTest, TheExtensionRefusesTodayAndEarlierAndSaveUntouchedAnswersTheStart) {
    // Pins the present to 10 June 2024, 09:00. The date rule depends on today, and without this
    // the fixed dates below would all lie in the past.
    const ScopedClock clock(DateTime::local(2024, 6, 10, 9, 0));
    Json arguments = Json::object();
    arguments["date"] = "2024-06-12T00:00:00";
    auto untouched = registry_.openOver(window_.get(), inpatient_dialogs::kExtendDate, arguments);
    auto* dialog = shownDialog<ExtendDateDialog>(window_.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->bodyWidth(), ExtendDateDialog::kWidth);
    // Today and a day of the month before. Both must leave the dialog's state and the picker's own
    // display on the start, 12 June, so the picker cannot go on showing a refused day.
    for (const DateTime& refused : {DateTime::local(2024, 6, 10), DateTime::local(2024, 5, 30)}) {
        dialog->pick(refused);
        EXPECT_TRUE(takePopupText().contains(translate("Date_must_be_in_future")));
        EXPECT_EQ(dialog->state().selectedDate(), DateTime::local(2024, 6, 12));
        EXPECT_EQ(dialog->picker()->selectedDate(), DateTime::local(2024, 6, 12));
    }
    // An emptied picker reports no date; the earlier selection has to survive that too.
    dialog->pick(std::nullopt);
    EXPECT_EQ(dialog->state().selectedDate(), DateTime::local(2024, 6, 12));
    QTest::mouseClick(dialog->findChild<QWidget*>("extendDateSave"), Qt::LeftButton);
    test::settle();
    const std::optional<std::string> start = QCoro::waitFor(std::move(untouched));
    ASSERT_TRUE(start);
    // Compares the parsed dates, so the exact spelling of the ISO text does not matter.
    EXPECT_EQ(DateTime::parseIsoToLocal(*start), DateTime::local(2024, 6, 12));

    auto picked = registry_.openOver(window_.get(), inpatient_dialogs::kExtendDate, arguments);
    dialog = shownDialog<ExtendDateDialog>(window_.get());
    ASSERT_NE(dialog, nullptr);
    // 11 June lies before the start of 12 June but after the pinned today, and it is accepted: the
    // limit is the clock, not the date the dialog was opened with.
    dialog->pick(DateTime::local(2024, 6, 11));
    QTest::mouseClick(dialog->findChild<QWidget*>("extendDateSave"), Qt::LeftButton);
    test::settle();
    const std::optional<std::string> tomorrow = QCoro::waitFor(std::move(picked));
    ASSERT_TRUE(tomorrow);
    EXPECT_EQ(DateTime::parseIsoToLocal(*tomorrow), DateTime::local(2024, 6, 11));

    auto cancelled = registry_.openOver(window_.get(), inpatient_dialogs::kExtendDate, arguments);
    dialog = shownDialog<ExtendDateDialog>(window_.get());
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QWidget*>("extendDateCancel"), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(QCoro::waitFor(std::move(cancelled)));
}

// Without a ward or a diagnosis chosen neither goes out, even with the request's diagnosis
// shown; a refusal keeps the dialog with its entries, a sent request answers true.
TEST_F(StayDialogsTest, TheWardTransferSendsWhatIsFilledInAndKeepsItsEntriesWhenRefused) {
    // The first attempt is refused with 400. The success reply is registered for the same path
    // further down, while the dialog is still open.
    stub->on("POST", "/ipd/transfer/transfer-location-request", StubReply::json(R"({"message":"Ward is full"})", 400));
    // Catches the popups that go through the port, which is where the refusal appears. The success
    // message is a widget of its own and is read with takePopupText.
    test::RecordingPopupPort popups;
    Json arguments = Json::object();
    // The queue's diagnosis fills the starting text on screen, yet it must not count as chosen:
    // diagnoseId stays out of the first body.
    arguments["admission"] = Json::parse(R"({"id":"adm-1","voided":false,"baseType":"IPD",
        "admissionQueue":{"id":"aq-1","voided":false,"primaryDiagnosisIcd10":"J18.9",
                          "primaryDiagnosis":{"id":"J18.9","_CODE":["J18.9"],"NAMEL":"Хатгалгаа","NAMEF":"Pneumonia"}}})");
    auto answer = registry_.openOver(window_.get(), inpatient_dialogs::kTransferWard, arguments);
    auto* dialog = shownDialog<IPDTransferWardDialog>(window_.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->state().startingDiagnosisText().isEmpty());
    QTest::keyClicks(dialog->remarksField()->editor()->input(), QStringLiteral("Needs surgery"));
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto sent = stub->requestsTo("POST", "/ipd/transfer/transfer-location-request");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["admissionId"], "adm-1");
    EXPECT_EQ(body["priority"], "ROUTINE");
    EXPECT_EQ(body["reason"], "Needs surgery");
    EXPECT_EQ(body["fromBaseType"], "IPD");
    EXPECT_TRUE(body.contains("transferDate"));
    // The keys must be missing altogether; a null value would also fail this check.
    for (const char* absent : {"toLocationId", "toBaseType", "diagnoseId"}) EXPECT_FALSE(body.contains(absent)) << absent;
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, "Ward is full");
    EXPECT_FALSE(answer.isReady());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->state().remarks(), "Needs surgery");

    stub->on("POST", "/ipd/transfer/transfer-location-request", StubReply::json(R"({"id":"t-1","voided":false})"));
    dialog->state().setPriority(QStringLiteral("EMERGENCY"));
    // One choice fills two keys of the body: toLocationId from the ward's id and toBaseType from
    // its baseType.
    dialog->state().setTargetWard(Location::fromJson(Json::parse(R"({"id":"w-2","voided":false,"baseType":"ICU"})")));
    dialog->state().setDiagnoseId(std::string("I10"));
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto second = stub->requestsTo("POST", "/ipd/transfer/transfer-location-request");
    // The stub's log keeps the refused request, so the second attempt is at index 1.
    ASSERT_EQ(second.size(), 2u);
    const Json chosen = Json::parse(second[1].body);
    EXPECT_EQ(chosen["priority"], "EMERGENCY");
    EXPECT_EQ(chosen["toLocationId"], "w-2");
    EXPECT_EQ(chosen["toBaseType"], "ICU");
    EXPECT_EQ(chosen["diagnoseId"], "I10");
    EXPECT_EQ(QCoro::waitFor(std::move(answer)), std::optional<bool>(true));
    EXPECT_TRUE(takePopupText().contains(translate("Transfer_request_sent")));
}

// The doctor change: the current doctor, a day picked, the reason typed; sent it answers true.
TEST_F(StayDialogsTest, TheDoctorChangeSendsTheDayAndReasonAndAnswersTrue) {
    stub->on("POST", "/ipd/transfer/transfer-practitioner-request", StubReply::json(R"({"id":"t-2","voided":false})"));
    const Admission admission = Admission::fromJson(Json::parse(R"({"id":"adm-1","voided":false,
        "practitioner":{"id":"pr-9","voided":false,"lastName":"Бат","firstName":"Сараа"}})"));
    // Opened through the factory and not the registry, so the answer is a QVariant that first has
    // to be present and then true.
    auto answer = PopupFactory::showIpdChangeDoctorDialog(window_.get(), admission);
    auto* dialog = shownDialog<IPDChangeDoctorDialog>(window_.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), translate("Change_doctor"));
    EXPECT_NE(dialog->findChild<QWidget*>("changeDoctorCurrent"), nullptr);
    // The hour is set on purpose: 15:00 goes in, and the body must carry midnight of the same day.
    dialog->provider().setTransferDate(DateTime::local(2024, 6, 11, 15, 0));
    QTest::keyClicks(dialog->reasonField()->editor()->input(), QStringLiteral("On leave"));
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const auto sent = stub->requestsTo("POST", "/ipd/transfer/transfer-practitioner-request");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["admissionId"], "adm-1");
    EXPECT_EQ(body["reason"], "On leave");
    // The first 19 characters hold the date and the time to the second, which leaves any fraction
    // or zone after them out of the comparison.
    EXPECT_EQ(body["transferDateTime"].get<std::string>().substr(0, 19), "2024-06-11T00:00:00");
    EXPECT_FALSE(body.contains("priority"));
    const std::optional<QVariant> result = QCoro::waitFor(std::move(answer));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->toBool());
    EXPECT_TRUE(takePopupText().contains(translate("Doctor_changed_successfully")));
}

} // namespace stay_dialogs_test
