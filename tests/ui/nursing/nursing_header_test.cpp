// The nursing header offscreen on the stub: what each of the twelve buttons opens on a tap and
// on a long press with the ids current at the press, the outpatient nursing note with the
// appointment's visit, the one-second tap guard, the hidden profile; the bedside dialogs without
// a request, the coma-scale strip and its total, the respiratory form's own ids, and the
// inpatient header block of the nursing forms.
#include <chrono>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/app/dialogs/pharmacy_dialogs.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/json.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/emr_type.h"
#include "core/nursing/bedside_assessment.h"
#include "core/nursing/nursing_provider.h"
#include "core/store/asset_root.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_check_tile.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/text_controller.h"
#include "ui/nursing/bedside_dialogs.h"
#include "ui/nursing/nursing_header.h"
#include "ui/templates/ipd_admission_header.h"

namespace nursing_header_test {

using his::Json;
using his::test::StubReply;

// The patient, visit and admission ids all differ (p1, v1, adm1), so an argument filled from the
// wrong one fails the comparison. The location is the room and its parentLocation the ward; the
// inpatient header test relies on that nesting.
constexpr const char* kAdmission = R"({"id":"adm1","voided":false,"patientId":"p1","visitId":"v1","emrNo":"EMR-77",
    "patient":{"id":"p1","firstName":"Bold","lastName":"Dorj","gender":"MALE","ageDuration":{"years":42}},
    "location":{"id":"room-3","voided":false,"name":"Room 3","parentLocation":{"id":"w1","voided":false,"name":"Surgery ward"}}})";
// Patient and visit differ from the admission's, so a "v9" in a dialog's arguments can have come
// from nowhere but the appointment.
constexpr const char* kAppointment = R"({"id":"ap1","voided":false,"patientId":"p2","visitId":"v9",
    "patient":{"id":"p2","firstName":"Saraa","lastName":"Bat"}})";

// Finds a dialog by object name among the application's top-level widgets and returns nullptr when
// none matches. The visibility test matters: a surface that was left but is not yet deleted must
// not count as open.
his::ModalSurface* openSurface(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<his::ModalSurface*>(w); s && s->isVisible() && s->objectName() == QLatin1String(name))
            return s;
    return nullptr;
}

class NursingHeaderTest : public his::test::DialogWindowFixture {
protected:
    // The base SetUp comes first because the lines below use its stub, and the window is shown
    // last, once the language, the tables and the replies are in place. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        // The translator is a process-wide instance, so the language is set for each test instead
        // of being inherited from the one before.
        his::Translator::instance().setLanguage("en");
        his::resetStatusTables();
        // Late enough that a press right after mounting comes before the stay.
        for (auto [path, body] : {std::pair{"/ipd/admission/adm1", kAdmission}, std::pair{"/appointment/appointment/ap1", kAppointment}}) {
            StubReply reply = StubReply::json(body);
            // 400 ms outlasts the first checks but stays far inside the 5000 ms the tests wait for
            // hasRecord(). A test that needs the stay must wait for it; settling after mount() is
            // not enough.
            reply.delay = std::chrono::milliseconds(400);
            stub->on("GET", path, reply);
        }
        // These three searches answer with no rows, so no expectation in this file may count on
        // listed tasks, visits or prescriptions.
        for (const char* path : {"/main/careplan-task/search", "/main/visit/search", "/pharmacy/prescription/search"})
            stub->on("POST", path, StubReply::json(R"({"data":[]})"));
        showWindow(QSize(1280, 800));
    }
    // The window takes the header over and, as QMainWindow does, drops the central widget it had.
    // A header from an earlier mount() must therefore not be used after a second one.
    his::NursingHeader* mount(his::NursingProvider& provider, bool hideProfile = false) {
        auto* header = new his::NursingHeader(&provider, hideProfile);
        window_->setCentralWidget(header);
        his::test::settle();
        return header;
    }
    // Gives nullptr for a name the header does not hold. Most callers use the result at once, so a
    // renamed button crashes there instead of failing an expectation.
    static his::AppOutlinedButton* button(his::NursingHeader* header, const char* name) {
        return header->findChild<his::AppOutlinedButton*>(QString::fromLatin1(name));
    }
    // Press and release are sent apart with the event loop running between them, so the button's
    // long-press timer can fire while the mouse is still down. QTest::mouseClick leaves no such
    // gap and counts as a tap.
    static void hold(his::AppOutlinedButton* b) {
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        QTest::qWait(650);  // past the long-press threshold
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        his::test::settle();
    }
};

TEST_F(NursingHeaderTest, EachButtonOpensWhatItsTapAndLongPressNameWithTheStaysIds) {
    // The port records the name and arguments of each dialog asked of it, and the test reads them
    // from opened. It is created before the header so that it is in place for the first press.
    his::test::ScriptedDialogPort dialogs;
    his::NursingProvider provider("adm1", his::EMRType::ipd);
    auto* header = mount(provider);
    ASSERT_EQ(header->buttons().size(), 12u);
    EXPECT_FALSE(button(header, "nursingHeaderNursingNote")->isEnabled()) << "waits for the stay's visit";
    EXPECT_FALSE(button(header, "nursingHeaderReviewOfSystems")->isEnabled());
    // Unlike the two buttons above, vital signs do not wait for the stay. The press comes within
    // the 400 ms delay, so the dialog is asked for with empty ids and not with missing ones.
    QTest::mouseClick(button(header, "nursingHeaderVitalSign"), Qt::LeftButton);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["patientId"], "") << "before the stay loads";
    EXPECT_EQ(dialogs.opened[0].arguments["visitId"], "");
    dialogs.opened.clear();

    // From here the provider holds the stay. The same header is used on, which shows that the ids
    // are read at the press and not when the header was built.
    ASSERT_TRUE(his::test::waitFor([&] { return provider.hasRecord(); }, 5000));
    his::test::settle();
    // These two stay disabled even with the stay loaded, so they have no row in the table below;
    // the other ten buttons do.
    for (const char* name : {"nursingHeaderReceive", "nursingHeaderHandover"}) {
        EXPECT_FALSE(button(header, name)->isEnabled()) << name;
        EXPECT_EQ(button(header, name)->toolTip(), his::translate("Not_available"));
    }
    // A tap on this button opens nothing, as its row below states, and the tooltip is what points
    // the user to the long press.
    EXPECT_EQ(button(header, "nursingHeaderGlucosuria")->toolTip(), his::translate("Long_press_to_open"));

    // One row is one gesture on one button. At most one of the two names is set; with both null
    // the row asserts that nothing opens.
    struct Case {
        const char* button;
        bool longPress;
        const char* portDialog;   // recorded by the port, or
        const char* localDialog;  // shown over the window, or neither: nothing opens
    };
    // Eight buttons have a row for the tap and one for the long press, the last two for the tap
    // alone. Vital signs are the one case where both gestures open something different: the tap
    // asks the port for a form template, the long press shows the local dialog.
    const Case cases[] = {
        {"nursingHeaderReviewOfSystems", false, "OeReviewSystems", nullptr},
        {"nursingHeaderReviewOfSystems", true, "OeReviewSystems", nullptr},
        {"nursingHeaderNursingNote", false, "OeNursingNote", nullptr},
        {"nursingHeaderNursingNote", true, "OeNursingNote", nullptr},
        {"nursingHeaderVitalSign", false, "FormTemplateDialog", nullptr},
        {"nursingHeaderVitalSign", true, nullptr, "vitalSignCreateDialog"},
        {"nursingHeaderNeurological", false, nullptr, nullptr},
        {"nursingHeaderNeurological", true, nullptr, "neurologicalStatusCreateDialog"},
        {"nursingHeaderRespiratory", false, nullptr, nullptr},
        {"nursingHeaderRespiratory", true, nullptr, "respiratorySystemCreateDialog"},
        {"nursingHeaderBodyMeasurement", false, nullptr, nullptr},
        {"nursingHeaderBodyMeasurement", true, "OeBodyMeasurement", nullptr},
        {"nursingHeaderGlucosuria", false, nullptr, nullptr},
        {"nursingHeaderGlucosuria", true, nullptr, "glucosuriaCreateDialog"},
        {"nursingHeaderIntakeOutput", false, nullptr, nullptr},
        {"nursingHeaderIntakeOutput", true, "FormTemplateDialog", nullptr},
        {"nursingHeaderPharmacyOrder", false, "PharmacyOrderCreateDialog", nullptr},
        {"nursingHeaderProductDispense", false, nullptr, "registerProductDispense"},
    };
    for (const Case& c : cases) {
        // Names the row in each failure message, for example "nursingHeaderVitalSign held"; the
        // line number alone would be the same for all rows.
        SCOPED_TRACE(std::string(c.button) + (c.longPress ? " held" : " tapped"));
        // The counts below are per row, so what the previous press recorded has to go first.
        dialogs.opened.clear();
        his::AppOutlinedButton* b = button(header, c.button);
        // hold() reads the button's rectangle, so a null has to stop the test before the press.
        ASSERT_TRUE(b);
        if (c.longPress) hold(b);
        else QTest::mouseClick(b, Qt::LeftButton);
        his::test::settle();
        if (c.portDialog) {
            ASSERT_EQ(dialogs.opened.size(), 1u);
            EXPECT_EQ(dialogs.opened[0].name, c.portDialog);
        } else {
            EXPECT_TRUE(dialogs.opened.empty());
        }
        // The dialog is closed within its own row. Left open, it would be found by the absence
        // check of the next row.
        if (c.localDialog) {
            his::ModalSurface* shown = openSurface(c.localDialog);
            ASSERT_TRUE(shown);
            EXPECT_TRUE(shown->barrierDismissible());
            shown->leave();
            his::test::settle();
        }
        // Checks that no other local dialog came up with the expected one. A row without a local
        // dialog checks all five names, so a press that opens both a port dialog and a local one
        // fails.
        for (const char* local : {"vitalSignCreateDialog", "neurologicalStatusCreateDialog", "respiratorySystemCreateDialog",
                                  "glucosuriaCreateDialog", "registerProductDispense"})
            if (!c.localDialog || std::string(local) != c.localDialog) {
                EXPECT_FALSE(openSurface(local)) << local;
            }
        // Rows without a port dialog have recorded nothing, so opened[0] below would not exist for
        // them.
        if (!c.portDialog) continue;
        // A reference into the recorded list; it holds until the clear() at the start of the next
        // row.
        const Json& a = dialogs.opened[0].arguments;
        const std::string name = c.portDialog;
        // Both dialogs get the visit and, beside it, the admission as an object, of which the id
        // is compared.
        if (name == "OeReviewSystems" || name == "OeNursingNote") {
            EXPECT_EQ(a["visitId"], "v1");
            EXPECT_EQ(a["admission"]["id"], "adm1");
        } else if (name == "FormTemplateDialog") {
            EXPECT_EQ(a["patientId"], "p1");
            EXPECT_EQ(a["visitId"], "v1");
            EXPECT_EQ(a["mode"], "create");
            EXPECT_EQ(a["barrierDismissible"], true);
            // Two rows reach this line: the tapped vital signs and the held intake and output. The
            // gesture is thus enough to tell which template id is due.
            EXPECT_EQ(a["templateId"], c.longPress ? std::string(his::kIntakeOutputTemplateId) : his::vitalSignTemplateId());
        } else if (name == "OeBodyMeasurement") {
            EXPECT_EQ(a["visitId"], "v1");
        } else if (name == "PharmacyOrderCreateDialog") {
            // The order dialog opens without a preset period: both dates are passed as null.
            EXPECT_TRUE(a["startDate"].is_null());
            EXPECT_TRUE(a["endDate"].is_null());
        }
    }
}

TEST_F(NursingHeaderTest, AnOutpatientNoteGetsTheAppointmentsVisitOnceKnownAndTwoQuickTapsOpenOne) {
    his::test::ScriptedDialogPort dialogs;
    his::NursingProvider provider("ap1", his::EMRType::outpatient);
    auto* header = mount(provider);
    his::AppOutlinedButton* note = button(header, "nursingHeaderNursingNote");
    EXPECT_FALSE(note->isEnabled());
    // The click goes to a disabled button, which takes no mouse input; this proves that the early
    // press is lost and not kept until the visit is known.
    QTest::mouseClick(note, Qt::LeftButton);
    EXPECT_TRUE(dialogs.opened.empty());
    // The note button is enabled by the arrival of the appointment, so the wait is on the
    // provider's record, followed by a settle for the header to take it up.
    ASSERT_TRUE(his::test::waitFor([&] { return provider.hasRecord(); }, 5000));
    his::test::settle();
    ASSERT_TRUE(note->isEnabled());
    QTest::mouseClick(note, Qt::LeftButton);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments["visitId"], "v9");
    EXPECT_FALSE(dialogs.opened[0].arguments.contains("admission")) << "an outpatient holds no admission";

    // The pause is a static setting of AppSolidButton that also governs the outlined buttons here.
    // With 1000 ms the second of two immediate clicks falls inside the pause.
    his::AppSolidButton::setPauseMs(1000);
    dialogs.opened.clear();
    his::AppOutlinedButton* vital = button(header, "nursingHeaderVitalSign");
    QTest::mouseClick(vital, Qt::LeftButton);
    QTest::mouseClick(vital, Qt::LeftButton);
    // An EXPECT and not an ASSERT, so that a failure still reaches the reset below. The static
    // pause would otherwise last into later tests and swallow their quick clicks.
    EXPECT_EQ(dialogs.opened.size(), 1u) << "the second tap within a second is ignored";
    his::AppSolidButton::setPauseMs(0);
}

// Neither header waits for the stay: whether the card exists and where the panel sits follow from
// the constructor's flag alone. The second mount replaces the first header, so its card is checked
// before that.
TEST_F(NursingHeaderTest, TheEmbeddedHeaderShowsThePanelFirst) {
    his::NursingProvider provider("adm1", his::EMRType::ipd);
    auto* shown = mount(provider);
    EXPECT_TRUE(shown->profileCard());
    auto* embedded = mount(provider, true);
    EXPECT_FALSE(embedded->profileCard());
    EXPECT_EQ(embedded->layout()->itemAt(0)->widget(), embedded->panel());
}

TEST_F(NursingHeaderTest, TheNeurologicalStripFollowsTheScoresAndClearResetsWithoutARequest) {
    // The last line of the test expects an empty request log, so whatever was sent before the
    // dialog was built must not be in it.
    stub->clearRequests();
    auto* dialog = new his::NeurologicalStatusCreateDialog(window_.get());
    // The task is held but not awaited, because it ends with the dialog and the test needs the
    // dialog open.
    auto shown = his::showModal(dialog);
    his::test::settle();
    EXPECT_TRUE(dialog->saveButton()->isButtonDisabled());
    EXPECT_TRUE(dialog->notRecordedNote()->isVisible());
    // Looks the box up by object name, "comaScore:5" for score 5, at each use, so no pointer is
    // carried across a change of component.
    auto box = [&](const char* score) { return dialog->findChild<his::ComaScoreBox*>(QStringLiteral("comaScore:") + score); };
    // Takes the component by its position in the group; position 0 is E, which is also the
    // component selected after a clear.
    auto choose = [&](int component) {
        QTest::mouseClick(dialog->components()->buttons()[std::size_t(component)], Qt::LeftButton);
        his::test::settle();
    };
    choose(1);
    QTest::mouseClick(box("5"), Qt::LeftButton);
    EXPECT_TRUE(box("5")->isHighlighted());
    choose(0);
    // The highlight shows the score of the selected component. The 5 given to the other one is
    // still kept, as the total further down proves, but must not light up under E.
    for (his::ComaScoreBox* b : dialog->scoreBoxes()) EXPECT_FALSE(b->isHighlighted()) << "E has no score yet";
    QTest::mouseClick(box("4"), Qt::LeftButton);
    choose(2);
    QTest::mouseClick(box("6"), Qt::LeftButton);
    // The total adds one score per component: 4 for E, 5 for the second and 6 for the third give
    // 15.
    EXPECT_EQ(dialog->total()->text(), QStringLiteral("GCS: 15"));
    QTest::mouseClick(dialog->consciousTiles()[2], Qt::LeftButton);
    EXPECT_TRUE(dialog->consciousTiles()[2]->box()->value());
    // The two ends of the pupil scale have words, and the index between them that is checked here
    // reads as millimetres: 4 gives "4mm".
    EXPECT_EQ(his::PupilScale::caption(0), QStringLiteral("Pin"));
    EXPECT_EQ(his::PupilScale::caption(4), QStringLiteral("4mm"));
    EXPECT_EQ(his::PupilScale::caption(9), QStringLiteral("Full"));

    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    his::test::settle();
    EXPECT_FALSE(dialog->consciousTiles()[2]->box()->value());
    for (his::ComaScoreBox* b : dialog->scoreBoxes()) EXPECT_FALSE(b->isHighlighted());
    // The third component was selected before the clear, so E here shows that the selection is
    // reset along with the scores.
    EXPECT_EQ(dialog->provider().selectedComponent(), QStringLiteral("E"));
    // With no score given the total is a dash, which keeps "not recorded" apart from a sum of 0.
    EXPECT_EQ(dialog->total()->text(), QStringLiteral("GCS: -"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    his::test::settle();
    EXPECT_TRUE(dialog->isVisible()) << "Save does nothing";
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(NursingHeaderTest, TheVitalSignClearEmptiesEveryInputAndSite) {
    auto* dialog = new his::VitalSignCreateDialog(window_.get());
    auto shown = his::showModal(dialog);
    his::test::settle();
    // This dialog has no Cancel, so the accessor gives null; code that shares handling between the
    // bedside dialogs has to allow for that.
    EXPECT_FALSE(dialog->cancelButton());
    his::test::typeKeys(dialog->field(his::VitalSignInput::temperature)->editor()->lineEdit(), QStringLiteral("36.6"));
    his::test::typeKeys(dialog->field(his::VitalSignInput::systolic)->editor()->lineEdit(), QStringLiteral("120"));
    // The fourth button is the axilla, and the provider stores its full label, "[AX] Axilla", not
    // the position.
    QTest::mouseClick(dialog->temperatureSites()->buttons()[3], Qt::LeftButton);
    his::test::settle();
    EXPECT_EQ(dialog->provider().input(his::VitalSignInput::temperature), QStringLiteral("36.6"));
    EXPECT_EQ(dialog->provider().temperatureSite(), QStringLiteral("[AX] Axilla"));
    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    his::test::settle();
    // The visible texts and the checked button are tested as well as the provider, because
    // emptying the state alone would leave the old entries on the screen.
    EXPECT_TRUE(dialog->field(his::VitalSignInput::temperature)->text().isEmpty());
    EXPECT_TRUE(dialog->field(his::VitalSignInput::systolic)->text().isEmpty());
    EXPECT_FALSE(dialog->temperatureSites()->buttons()[3]->isChecked());
    EXPECT_FALSE(dialog->provider().temperatureSite());
}

TEST_F(NursingHeaderTest, TheRespiratoryFormKeepsEachFieldUnderItsOwnIdAndClearBuildsItAnew) {
    auto* dialog = new his::RespiratorySystemCreateDialog(window_.get());
    auto shown = his::showModal(dialog);
    his::test::settle();
    his::AppFormGenerator* form = dialog->form();
    ASSERT_EQ(form->rowCount(), 6);
    // Turns a running position into row and column, three fields to a row: 5 is row 1, column 2,
    // and 6 is row 2, column 0. A cell without a text field gives nullptr, hence the ASSERT before
    // typing.
    auto editorAt = [&](int index) {
        QWidget* renderer = form->row(index / 3)->renderer(index % 3);
        auto* field = renderer ? renderer->findChild<his::AppFormField*>() : nullptr;
        return field ? field->editor()->lineEdit() : nullptr;
    };
    ASSERT_TRUE(editorAt(5) && editorAt(6));
    his::test::typeKeys(editorAt(5), QStringLiteral("1a4"));
    his::test::typeKeys(editorAt(6), QStringLiteral("450"));
    // The edits are flushed and settled before the provider is read, so the checks do not depend
    // on when the form passes a keystroke on.
    form->flush();
    his::test::settle();
    const his::BedsideValues& values = dialog->provider().values();
    // Values are keyed by the field's id, not its position: position 5 is stored under 6 and
    // position 6 under 7. The count of key 5 further down would catch a mix-up of the two.
    EXPECT_EQ(values.at(6), QStringLiteral("14")) << "letters do not enter a digits-only field";
    EXPECT_EQ(values.at(7), QStringLiteral("450"));
    EXPECT_EQ(values.count(5), 0u);

    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    his::test::settle();
    EXPECT_TRUE(dialog->provider().values().empty());
    // Clear puts a new form in place of the old one. The pointer in form and the editorAt lambda
    // built on it are stale from here, so the row count is read through dialog->form().
    ASSERT_NE(dialog->form(), form);
    EXPECT_EQ(dialog->form()->rowCount(), 6);
}

TEST_F(NursingHeaderTest, TheInpatientHeaderShowsTheStaysFactsAfterItsFixedLabels) {
    const his::Admission admission = his::Admission::fromJson(Json::parse(kAdmission));
    his::IpdAdmissionHeader header(admission);
    // The admission's location is the room, so the ward comes from its parentLocation; the two
    // values would be swapped if the levels were.
    EXPECT_EQ(header.value(his::IpdAdmissionHeader::kWard), QStringLiteral("Surgery ward"));
    EXPECT_EQ(header.value(his::IpdAdmissionHeader::kRoom), QStringLiteral("Room 3"));
    EXPECT_EQ(header.value(his::IpdAdmissionHeader::kRecordNo), QStringLiteral("EMR-77"));
    EXPECT_EQ(header.value(his::IpdAdmissionHeader::kAge), QStringLiteral("42"));
    // The sex is shown through the gender table, not as the raw code, and the expectation uses the
    // same table so that it follows its wording.
    EXPECT_EQ(header.value(his::IpdAdmissionHeader::kSex), his::genderMap().label("MALE").value_or(QString()));
    EXPECT_FALSE(header.value(his::IpdAdmissionHeader::kName).isEmpty());
    // Without an admission the header can still be built, and its values are empty strings.
    his::IpdAdmissionHeader empty(std::nullopt);
    EXPECT_EQ(empty.value(his::IpdAdmissionHeader::kWard), QString());
    EXPECT_EQ(empty.value(his::IpdAdmissionHeader::kName), QString());
}

} // namespace nursing_header_test
