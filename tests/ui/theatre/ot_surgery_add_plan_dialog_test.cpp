// The add-to-plan dialog driven offscreen: a save from a calendar slot, a duration typed just
// before Save, a required field left empty, and the read-only view.
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/store/app_enums.h"
#include "core/store/translator.h"
#include "core/theatre/theatre_records.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"
#include "ui/theatre/ot_surgery_add_details.h"

using namespace his;
using his::test::StubReply;

namespace ot_surgery_add_plan_dialog_test {

constexpr const char* kUpdate = "/ot/surgery/s1";

class OtSurgeryAddPlanDialogTest : public test::DialogWindowFixture {
protected:
    // The surgery names its team by id only, and the entity map supplies the names. Both it and
    // the priorities have to be stubbed, because open() waits for them.
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        stub->on("PUT", kUpdate, StubReply::json(R"({"id":"s1","status":"PLANNED"})"));
        stub->on("GET", "/ot/enums/all", StubReply::json(R"({"surgeryPriority":["ROUTINE","EMERGENCY"]})"));
        stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"practitioners":{
            "d1":{"id":"d1","firstName":"Anu","lastName":"Bat"},"as1":{"id":"as1","firstName":"Tuya","lastName":"Bat"}}})"));
        showWindow({1280, 800});
    }
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    test::RecordingPopupPort popups;
    // Stays empty until the dialog's callback runs, so it tells a finished save from one that was
    // blocked.
    std::optional<std::string> savedId;

    // Opens the dialog on a queued surgery that already has a theatre, a start and a team, as if
    // it came from a calendar slot. The duration is pasted into the JSON as it stands, so it must
    // be a valid JSON value such as 60.
    OtSurgeryAddPlanDialog* open(DialogType mode, const char* duration = "60") {
        auto surgery = std::make_shared<Surgery>(Surgery::fromJson(Json::parse(std::string(R"({"id":"s1",
            "status":"QUEUED","priority":"ROUTINE","serviceId":"sv1","service":{"id":"sv1","name":"Appendectomy"},"diagnosisIcd9Id":"47.0 - Appendectomy",
            "diagnosisIcd10Id":"K35 - Appendicitis","operationTheatre":{"id":"T","name":"OR 1"},
            "plannedStartDateTime":"2025-03-05T10:00:00","durationMin":)") + duration + R"(,
            "surgeons":[{"practitionerId":"d1"}],"assistantSurgeons":[{"practitionerId":"as1"}]})")));
        auto* dialog = new OtSurgeryAddPlanDialog(window_.get(), surgery,
                                                  [this](const Surgery& saved) { savedId = saved.id; }, mode);
        // The modal's task is kept in the fixture, so it outlives this function while the test
        // goes on working with the dialog.
        shown_ = showModal(dialog);
        // Pressing Save or reading names before the team and the priorities have loaded would test
        // a half-filled form.
        EXPECT_TRUE(test::waitFor([dialog] {
            return dialog->details()->provider().isTeamLoaded() && !dialog->details()->provider().priorities().empty();
        }, 5000));
        test::settle();
        return dialog;
    }
    // The field is found by position: third renderer of the third row, counting from zero. Moving
    // fields in the form means changing these indexes, and a renderer without a line edit gives
    // nullptr.
    static QLineEdit* durationInput(OtSurgeryAddPlanDialog* dialog) {
        return dialog->details()->surgeryForm()->row(2)->renderer(2)->findChild<QLineEdit*>();
    }
    // Gives a null value when no update was sent, and otherwise the latest one.
    Json lastBody() const {
        const auto sent = stub->requestsTo("PUT", kUpdate);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    std::optional<QCoro::Task<std::optional<QVariant>>> shown_;
};

TEST_F(OtSurgeryAddPlanDialogTest, ASaveFromASlotSendsItsStartTheatreAndTeamAndCloses) {
    OtSurgeryAddPlanDialog* dialog = open(DialogType::create);
    EXPECT_EQ(dialog->title(), translate("Add_plan"));
    // Five role columns, the assistant surgeons among them, each with its members.
    for (const char* role : OtAddToPlanProvider::kRoles) EXPECT_NE(dialog->details()->roleColumn(role), nullptr) << role;
    const auto assistants = dialog->details()->roleColumn("assistantSurgeons")->findChildren<AppAutoCompleteAsync*>();
    ASSERT_EQ(assistants.size(), 1);
    // The surgery holds only the id as1, so seeing this name proves that the entity map was
    // applied, first name before last name.
    EXPECT_EQ(assistants[0]->text(), "Tuya Bat");

    // Runs the event loop until the press has finished, including the work it waits for.
    QCoro::waitFor(dialog->details()->saveButton()->press());
    test::settle();
    const Json body = lastBody();
    EXPECT_EQ(body["plannedStartDateTime"], "2025-03-05T10:00:00.000");
    // The id is taken out of the nested theatre object and sent as a plain field.
    EXPECT_EQ(body["operationTheatreId"], "T");
    // Only the id goes back to the server. The name loaded for display must not leak into the
    // body.
    EXPECT_EQ(body["assistantSurgeons"], Json::parse(R"([{"practitionerId":"as1"}])"));
    EXPECT_EQ(savedId, std::optional<std::string>("s1"));
}

TEST_F(OtSurgeryAddPlanDialogTest, ADurationTypedJustBeforeSaveIsSent) {
    OtSurgeryAddPlanDialog* dialog = open(DialogType::edit);
    QLineEdit* input = durationInput(dialog);
    ASSERT_NE(input, nullptr);
    input->clear();
    test::typeKeys(input, "75");
    // Save is pressed with no step that moves the focus out of the field first, so the typed text
    // must be taken over without relying on that.
    QCoro::waitFor(dialog->details()->saveButton()->press());
    test::settle();
    // Compared as a number, so a duration sent as the text "75" would fail.
    EXPECT_EQ(lastBody()["durationMin"], 75);
}

TEST_F(OtSurgeryAddPlanDialogTest, AnEmptyRequiredDurationBlocksTheSave) {
    OtSurgeryAddPlanDialog* dialog = open(DialogType::edit);
    QLineEdit* input = durationInput(dialog);
    ASSERT_NE(input, nullptr);
    input->clear();
    QCoro::waitFor(dialog->details()->saveButton()->press());
    test::settle();
    // Two signs show that the save was stopped: no update reached the server and the callback did
    // not run.
    EXPECT_TRUE(stub->requestsTo("PUT", kUpdate).empty());
    EXPECT_FALSE(savedId);
}

TEST_F(OtSurgeryAddPlanDialogTest, TheViewHasNoButtonsAndDisabledFields) {
    OtSurgeryAddPlanDialog* dialog = open(DialogType::view);
    EXPECT_EQ(dialog->title(), translate("Details"));
    EXPECT_EQ(dialog->details()->saveButton(), nullptr);
    EXPECT_EQ(dialog->details()->cancelButton(), nullptr);
    // The button for adding a member is looked up by its object name, which must stay the same for
    // this check to mean anything.
    EXPECT_EQ(dialog->details()->findChild<QWidget*>(QStringLiteral("otAddMember")), nullptr);
    for (QLineEdit* input : dialog->details()->surgeryForm()->findChildren<QLineEdit*>()) EXPECT_FALSE(input->isEnabled());
    // The order note is the exception in the view: it stays enabled while the form's line edits do
    // not.
    EXPECT_TRUE(dialog->details()->orderNote()->isEnabled());
}

} // namespace ot_surgery_add_plan_dialog_test
