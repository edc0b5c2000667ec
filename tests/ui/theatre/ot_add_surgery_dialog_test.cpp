// The surgery request dialog driven offscreen: opened for a patient through the popup factory,
// a request with a duration typed just before the send, the requests that send nothing, and the
// read-only and edit modes.
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "core/app/form/form_values.h"
#include "core/base/date_time.h"
#include "core/patient/patient.h"
#include "core/store/app_enums.h"
#include "core/store/translator.h"
#include "core/theatre/theatre_records.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/form/app_form.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/theatre/ot_add_surgery_dialog.h"
#include "ui/theatre/theatre_screens.h"

using namespace his;
using his::test::StubReply;

namespace ot_add_surgery_dialog_test {

constexpr const char* kCreate = "/ot/surgery/";

// Drives the dialog through its own widgets and form state and judges it by the requests that
// reach the stub server and by the notices recorded.
class OtAddSurgeryDialogTest : public test::DialogWindowFixture {
protected:
    // The theatre dialogs are entered in the registry so that the popup factory can open the
    // request dialog without naming its class.
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        registerTheatreDialogs(DialogRegistry::instance());
        stub->on("POST", kCreate, StubReply::json(R"({"id":"new"})"));
        // Surgeries refer to surgeons by id. This reply supplies the name for "d1", which the view
        // test expects to see as "Anu Bat".
        stub->on("POST", "/main/app/entity-map",
                 StubReply::json(R"({"practitioners":{"d1":{"id":"d1","firstName":"Anu","lastName":"Bat"}}})"));
        showWindow({1280, 800});
    }
    // Fixes the local zone, so that the dates built with DateTime::local and the times expected in
    // the bodies do not depend on the machine running the test.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    test::RecordingPopupPort popups;
    test::RecordingNotifier notes;

    // The dialog may be a child of the window or a window of its own, so both places are searched.
    // Hidden ones are passed over, because a closed dialog can exist for a while before it is
    // deleted; nullptr therefore means that none is open.
    OtAddSurgeryDialog* shownDialog() const {
        for (auto* d : window_->findChildren<OtAddSurgeryDialog*>())
            if (d->isVisible()) return d;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<OtAddSurgeryDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Date and time are separate fields, and each carries a part that must be ignored. The time
    // field holds 4 March here, yet the planned start has to fall on 5 March.
    static void setStart(OtAddSurgeryDialog* dialog) {
        dialog->form()->state().change("plannedStartDate", DateTime::local(2025, 3, 5));
        dialog->form()->state().change("plannedStartTime", DateTime::local(2025, 3, 4, 9, 30));
    }
    // press() is a coroutine, so it is run to its end and the widgets are left to settle. The
    // checks after a press can then look at the requests at once.
    static void press(AppSolidButton* button) {
        QCoro::waitFor(button->press());
        test::settle();
    }
};

TEST_F(OtAddSurgeryDialogTest, TheQuickRegisterOpensTheRequestForThePatientAndSendsWhatWasJustTyped) {
    Patient patient(std::string("p7"), {}, std::string("Saran"), std::string("F"), DateTime::local(1990, 6, 1));
    // The returned task stays pending while the dialog is open, and so it is kept and checked at
    // the end.
    auto opened = PopupFactory::surgeryQuickRegister(window_.get(), patient, std::string("ward-3"));
    test::settle();
    OtAddSurgeryDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), translate("Add_surgery_request"));
    EXPECT_EQ(dialog->sendButton()->text(), translate("Request"));
    QWidget* patientCell = dialog->form()->cell("patientId");
    ASSERT_NE(patientCell, nullptr);
    auto* patientField = patientCell->findChild<AppAutoCompleteAsync*>();
    ASSERT_NE(patientField, nullptr);
    // The request was opened for a given patient, so the field is filled and locked.
    EXPECT_FALSE(patientField->input()->isEnabled());
    EXPECT_EQ(dialog->form()->cell("birthDate")->findChild<QLineEdit*>()->text(), "1990-06-01");

    setStart(dialog);
    auto* duration = dialog->form()->cell("durationMin")->findChild<QLineEdit*>();
    ASSERT_NE(duration, nullptr);
    // The letter is refused, which leaves 90. The send follows without a pause, so it must pick up
    // text that the field may not have reported yet.
    test::typeKeys(duration, "9a0");
    press(dialog->sendButton());

    const auto sent = stub->requestsTo("POST", kCreate);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["patientId"], "p7");
    EXPECT_EQ(body["fromLocationId"], "ward-3");
    // Sent as a number, not as the text that was typed.
    EXPECT_EQ(body["durationMin"], 90);
    // 09:30 plus 90 minutes is 11:00, on the day of the date field. The end is worked out from
    // start and duration, as no field for it is filled in.
    EXPECT_EQ(body["plannedEndDateTime"], "2025-03-05T11:00:00.000");
    // The opener's task finishes after the dialog has closed, which can take a few more turns of
    // the event loop.
    EXPECT_TRUE(test::waitFor([&] { return opened.isReady(); }, 2000));
    EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(OtAddSurgeryDialogTest, AMissingStartOrAnEmptySurgeonRowSendsNothing) {
    auto* dialog = new OtAddSurgeryDialog(window_.get(), DialogType::create);
    auto shown = showModal(dialog);
    test::settle();
    // Nothing has been filled in, so the press must neither send a request nor close the dialog.
    press(dialog->sendButton());
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    EXPECT_TRUE(dialog->isVisible());

    setStart(dialog);
    dialog->addSurgeonButton()->click();
    dialog->addSurgeonButton()->click();
    test::settle();
    ASSERT_EQ(dialog->surgeonFields().size(), 2u);
    // The start is now set, which leaves the two empty surgeon rows as what holds the request
    // back, this time with a warning.
    press(dialog->sendButton());
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, "warning");

    // The first row is the labelled one; choosing in it fills the main surgeon.
    const auto fields = dialog->surgeonFields();
    EXPECT_EQ(fields[0]->findChild<QLabel*>() != nullptr, true);
    // A choice is the text shown plus the record as JSON, from which the id in the request is
    // taken.
    fields[0]->choose({QStringLiteral("Anu Bat"), QStringLiteral(R"({"id":"d1","firstName":"Anu","lastName":"Bat"})")});
    fields[1]->choose({QStringLiteral("Bold Bat"), QStringLiteral(R"({"id":"d2","firstName":"Bold","lastName":"Bat"})")});
    // The duration is still empty here, so the request does not depend on it.
    press(dialog->sendButton());
    const auto sent = stub->requestsTo("POST", kCreate);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["mainPractitionerId"], "d1");
    // The main surgeon is listed with the others, in row order. Comparing the whole array also
    // shows that a row carries nothing but the id.
    EXPECT_EQ(body["surgeons"], Json::parse(R"([{"practitionerId":"d1"},{"practitionerId":"d2"}])"));
}

TEST_F(OtAddSurgeryDialogTest, ViewModeDisablesTheFormAndHasNoButtons) {
    auto surgery = std::make_shared<Surgery>(Surgery::fromJson(Json::parse(R"({"id":"s1","status":"QUEUED",
        "notes":"fasting","surgeons":[{"practitionerId":"d1"}]})")));
    auto* dialog = new OtAddSurgeryDialog(window_.get(), DialogType::view, surgery);
    auto shown = showModal(dialog);
    // The record holds just the surgeon's id, so the name has to be fetched before the row can
    // show it.
    ASSERT_TRUE(test::waitFor([&] { return dialog->provider().isTeamLoaded(); }, 5000));
    test::settle();
    // In view mode the buttons are not made at all, so the accessors give nullptr and not a hidden
    // button.
    EXPECT_EQ(dialog->sendButton(), nullptr);
    EXPECT_EQ(dialog->clearButton(), nullptr);
    auto* notesInput = dialog->form()->cell("doctorsNotes")->findChild<QLineEdit*>();
    ASSERT_NE(notesInput, nullptr);
    // The record's "notes" appear in the cell named "doctorsNotes"; the two names differ.
    EXPECT_EQ(notesInput->text(), "fasting");
    EXPECT_FALSE(notesInput->isEnabled());
    ASSERT_EQ(dialog->surgeonFields().size(), 1u);
    EXPECT_EQ(dialog->surgeonFields()[0]->text(), "Anu Bat");
}

TEST_F(OtAddSurgeryDialogTest, EditingSavesAndShowsTheToast) {
    stub->on("PUT", "/ot/surgery/s1", StubReply::json(R"({"id":"s1"})"));
    // The record brings its own planned start and a surgeon, so the form can be sent without any
    // typing.
    auto surgery = std::make_shared<Surgery>(Surgery::fromJson(Json::parse(R"({"id":"s1","status":"QUEUED",
        "plannedStartDateTime":"2025-03-06T10:00:00","surgeons":[{"practitionerId":"d1"}]})")));
    auto* dialog = new OtAddSurgeryDialog(window_.get(), DialogType::edit, surgery);
    auto shown = showModal(dialog);
    // The team is awaited before the press, because the request takes the main surgeon from it.
    ASSERT_TRUE(test::waitFor([&] { return dialog->provider().isTeamLoaded(); }, 5000));
    test::settle();
    EXPECT_EQ(dialog->sendButton()->text(), translate("Save"));
    press(dialog->sendButton());
    const auto sent = stub->requestsTo("PUT", "/ot/surgery/s1");
    ASSERT_EQ(sent.size(), 1u);
    // The record names no main surgeon, so "d1" must have been taken from its first surgeon row.
    EXPECT_EQ(Json::parse(sent[0].body)["mainPractitionerId"], "d1");
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, "success");
}

} // namespace ot_add_surgery_dialog_test
