#include <QLabel>

#include "core/app/dialogs/nursing_dialogs.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/dialogs/theatre_dialogs.h"
#include "core/app/dialogs/patient_dialogs.h"
#include "core/app/dialogs/emr_dialogs.h"
#include "core/app/tab_controller.h"
#include "core/app/url_opener.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/date_time.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/inpatient_records.h"
#include "core/patient/patient.h"
#include "core/store/env.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/pop_ups.h"
#include "ui/appointment/appointment_popups.h"
#include "ui/common/popup_factory.h"
#include "ui/inpatient/inpatient_popups.h"
#include "ui/common/screen_ports.h"
#include "ui/common/stand_in_dialog.h"
#include "support/widget_fixture.h"

namespace his {

class PopupFactoryTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The pause belongs to the AppSolidButton class, not to one button, so the 0 set here
        // outlasts the test until TearDown sets 1000 again. The registry removals below are not
        // undone.
        AppSolidButton::setPauseMs(0);
        // The stand-ins are what opens while no area has registered its drawer.
        DialogRegistry::instance().remove(patient_dialogs::kQuickRegistration.dialogName());
        DialogRegistry::instance().remove(emr_dialogs::kHealthSummary.dialogName());
    }
    void TearDown() override {
        AppSolidButton::setPauseMs(1000);
        WidgetFixture::TearDown();
    }
    // Settles first, because the opener may still have events to run before its surface is up. The
    // result is null when no such surface is open, and tests use that to check absence as well as
    // presence.
    template <typename T = ModalSurface>
    T* shown(const char* name) {
        test::settle();
        return topLevel<T>(QString::fromLatin1(name));
    }
    // The named child must exist, since the lookup result goes straight to the mouse click.
    // Settling afterwards lets the waiting task move on before the caller looks at it.
    static void click(QWidget* surface, const char* name) {
        QTest::mouseClick(surface->findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
        test::settle();
    }
    // A popup without the label gives an empty text, so a comparison with the expected words fails
    // instead of dereferencing null.
    static QString popupText(QWidget* popup) {
        auto* label = popup->findChild<QLabel*>("popupText");
        return label ? label->text() : QString();
    }
};

// Confirm and Cancel both hand back the typed reason and differ in the flag: "typo" with Cancel
// gives (false, "typo"). The close button and a press outside drop the text and give no answer at
// all.
TEST_F(PopupFactoryTest, DeleteConfirmationAnswersWithTheReasonOrNothing) {
    struct Case {
        QString typed;
        const char* press;
        // Two levels: an empty optional means dismissed, while a pair means a button was chosen,
        // with true for confirm. An empty reason is still a valid confirmation.
        std::optional<std::pair<bool, QString>> expected;
    };
    for (const Case& c : {Case{"", "popupConfirm", std::make_pair(true, QString())},
                          Case{"duplicate", "popupConfirm", std::make_pair(true, QString("duplicate"))},
                          Case{"typo", "popupCancel", std::make_pair(false, QString("typo"))},
                          Case{"typo", "popupClose", std::nullopt}, Case{"typo", "outside", std::nullopt}}) {
        auto task = PopupFactory::showConfirmDeleteWithInput(window());
        ModalSurface* popup = shown("confirmDeletePopUp");
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->findChild<QLabel*>("popupTitle")->text(), "Warnings");
        EXPECT_EQ(popupText(popup), "You_are_going_to_delete");
        EXPECT_EQ(popup->findChild<QWidget*>("popupPicture")->property("iconKind").toInt(), 2);
        EXPECT_EQ(popup->findChild<AppSolidButton*>("popupConfirm")->color(), theme::current().danger);
        auto* reason = popup->findChild<AppInputField*>("deleteReasonField");
        EXPECT_EQ(reason->text(), "");
        reason->editor()->input()->setFocus();
        // The keys go to the innermost input, because QTest delivers them to the widget it is
        // given and not to a child of it.
        QTest::keyClicks(reason->editor()->input(), c.typed);
        // "outside" is no object name but a marker for a press on the surface itself, near its
        // corner and away from the panel.
        if (QString(c.press) == "outside")
            QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(5, 5));
        else
            click(popup, c.press);
        test::settle();
        // Checked before waitFor, which runs the event loop until the task ends and would hang
        // here if the press had not closed the popup.
        ASSERT_TRUE(task.isReady()) << c.press;
        EXPECT_EQ(QCoro::waitFor(std::move(task)), c.expected) << c.press << " " << c.typed.toStdString();
    }
}

TEST_F(PopupFactoryTest, CreateNotesIsTheNoteDialogWithItsDefaultTitle) {
    QString saved;
    auto task = PopupFactory::showCreateNotes(window(), [&](const QString& t) { saved = t; }, QString("ab"), 2);
    auto* dialog = shown<NoteInputDialog>("noteInputDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Create_notes");
    // The counter shows length over limit: "ab" has 2 characters and the limit passed is 2. Saving
    // below shows that a text exactly at the limit is accepted.
    EXPECT_EQ(dialog->findChild<QLabel*>("noteCounter")->text(), "2 / 2");
    click(dialog, "noteDialogSave");
    EXPECT_EQ(QCoro::waitFor(std::move(task)), QString("ab"));
    EXPECT_EQ(saved, "ab");

    auto titled = PopupFactory::showCreateNotes(window(), nullptr, std::nullopt, std::nullopt, "Reason");
    dialog = shown<NoteInputDialog>("noteInputDialog");
    EXPECT_EQ(dialog->title(), "Reason");
    // Without a limit there is no counter label at all, rather than an empty one.
    EXPECT_EQ(dialog->findChild<QLabel*>("noteCounter"), nullptr);
    click(dialog, "noteDialogClose");
    EXPECT_EQ(QCoro::waitFor(std::move(titled)), std::nullopt);
}

// Only an answer of true counts as a cancelled booking: it runs the callback once and shows a
// notice. False and no answer do neither.
TEST_F(PopupFactoryTest, ACancelledBookingRunsTheCallbackAndNamesTheStartTime) {
    struct Case {
        std::optional<QVariant> answer;
        bool cancelled;
    };
    DialogRegistry::instance().remove(appointment_dialogs::kCancelBooking.dialogName());
    for (const Case& c : {Case{QVariant(true), true}, Case{QVariant(false), false}, Case{std::nullopt, false}}) {
        int calls = 0;
        auto task = PopupFactory::showAppointmentCancel(window(), Appointment(), DateTime::local(2024, 5, 1, 10, 30),
                                                        [&] { ++calls; });
        auto* stand = shown<StandInDialog>("standInDialog");
        ASSERT_NE(stand, nullptr);
        EXPECT_EQ(stand->subject().name, "DialogBookingCancel");
        stand->leave(c.answer);
        test::settle();
        // The task is already done while the notice is still on screen, so a caller does not wait
        // for the user to close it.
        EXPECT_TRUE(task.isReady());
        EXPECT_EQ(calls, c.cancelled ? 1 : 0);
        ModalSurface* notice = shown("customSmallPopUp");
        EXPECT_EQ(notice != nullptr, c.cancelled);
        if (notice) {
            // The appointment is default-made, so the date and time in the text come from the
            // separate start argument, 2024-05-01 10:30.
            EXPECT_EQ(popupText(notice), QStringLiteral("2024-05-01 өдрийн 10:30 захиалга цуцлагдлаа."));
            // The notice has to go before the next case, which expects none and would otherwise
            // find this one by the same name.
            notice->leave();
            test::settle();
        }
    }
}

TEST_F(PopupFactoryTest, AnOutpatientRowOpensItsRecordTabTheMeetingSiteOrANotice) {
    TabController tabs;
    // The factory call takes no tab controller, so the one made active here is where its record
    // tab lands.
    tabs.makeActive();
    // Ownership passes to setUrlOpener. The raw pointer is kept only to read the recorded URLs and
    // must not be used once the opener is replaced at the end.
    auto* opener = new RecordingUrlOpener(true);
    setUrlOpener(std::unique_ptr<UrlOpener>(opener));
    Env::loadFromText("VIDEO_MEETING_URL=https://meet.example.test/room\n");

    PopupFactory::showAppointmentOrderHistory(window(), "p1");
    ModalSurface* notice = shown("customSmallPopUp");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(popupText(notice), "Not_found_visit");
    EXPECT_EQ(notice->findChild<QWidget*>("popupSvg"), nullptr);
    notice->leave();
    test::settle();

    // The online flag wins over the visit id: the row has both, yet the meeting address from Env
    // is opened and no tab is added.
    PopupFactory::showAppointmentOrderHistory(window(), "p1", Json{{"visitId", "v1"}, {"isOnline", true}});
    EXPECT_EQ(opener->opened(), QList<QUrl>{QUrl("https://meet.example.test/room")});
    EXPECT_TRUE(tabs.tabs().empty());

    PopupFactory::showAppointmentOrderHistory(
        window(), "p1", Json{{"visitId", "v1"}, {"status", "CANCELLED"}, {"patient", {{"nameSm", "Б. Болд"}}}});
    ASSERT_EQ(tabs.tabs().size(), 1u);
    EXPECT_EQ(tabs.tabs()[0].title, "EMR (Б. Болд)");
    // rfind with position 0 can only match at the start, so this is a prefix test. Whatever
    // follows patientId is left open.
    EXPECT_EQ(tabs.tabs()[0].path.rfind("/emr-home?visitId=v1&emrType=opd&patientId=p1&", 0), 0u);
    EXPECT_EQ(tabs.tabs()[0].bgColor, std::optional<std::uint32_t>(0xFFF45252u));
    // Still the one URL from the online row, so opening the record tab did not also open the
    // meeting site.
    EXPECT_EQ(opener->opened().size(), 1);

    // The opener and Env outlive the test body, so both are cleared for the tests that follow.
    setUrlOpener(nullptr);
    Env::reset();
}

TEST_F(PopupFactoryTest, OpenersShowTheirDialogOrDrawerWithItsArguments) {
    // Left by an earlier screen registration: the stand-ins are what is tested here.
    DialogRegistry::instance().remove(appointment_dialogs::kBookSlot.dialogName());
    DialogRegistry::instance().remove(appointment_dialogs::kBookEquipment.dialogName());
    DialogRegistry::instance().remove(appointment_dialogs::kUpdateBooking.dialogName());
    DialogRegistry::instance().remove(appointment_dialogs::kHistory.dialogName());
    DialogRegistry::instance().remove(appointment_dialogs::kDetails.dialogName());
    DialogRegistry::instance().remove(theatre_dialogs::kAddSurgery.dialogName());
    DialogRegistry::instance().remove(nursing_dialogs::kAddShift.dialogName());
    DialogRegistry::instance().remove(nursing_dialogs::kSetupTask.dialogName());
    Patient patient;
    patient.id = "pa1";
    Practitioner practitioner;
    practitioner.id = "dr1";
    AppointmentSlot slot = AppointmentSlot::fromJson(Json{{"id", "sl1"}});
    struct Case {
        const char* name;
        std::function<void()> open;
        bool drawer, dismissible;
        QString argument;
    };
    // The lambdas capture the patient, practitioner and slot above by reference, so they must run
    // while those are alive. They drop whatever the opener returns: this test looks at the
    // surfaces, not at the answers.
    const std::vector<Case> cases = {
        {"CreateAppointmentPatientDrawer", [&] { PopupFactory::showCreateAppointment(window(), practitioner, slot); },
         true, false, "practitioner: dr1"},
        {"CreateEquipmentAppointmentDrawer", [&] { PopupFactory::equipmentAppointment(window(), slot); }, true, true,
         "slot: sl1"},
        {"QuickRegistrationDrawer", [&] { PopupFactory::patientQuickRegister(window()); }, true, true, ""},
        {"EmrHealthSummaryDialog", [&] { PopupFactory::showHealthSummary(window(), "pa1"); }, false, true, "patient: pa1"},
        {"DialogAppointmentHistory", [&] { PopupFactory::showAppointmentHistory(window(), "sl1"); }, false, false,
         "slot: sl1"},
        {"DialogAppointmentDetails", [&] { PopupFactory::showAppointmentDetails(window(), Appointment()); }, false, false,
         "appointment: null"},
        {"DialogBookingUpdate", [&] { PopupFactory::showUpdateAppointment(window(), Appointment(), [] {}); }, false,
         false, "appointment: null"},
        {"OtAddSurgeryDialog", [&] { PopupFactory::surgeryQuickRegister(window(), patient, std::string("lo1")); }, false,
         true, "formLocationId: lo1"},
        {"AddShift", [&] { PopupFactory::showCreateDutyRoster(window(), DateTime::local(2024, 5, 1)); }, false, true,
         "date: 2024-05-01"},
        {"SetupTask", [&] { PopupFactory::showCreateNursingTask(window()); }, false, true, "mode: create"},
    };
    for (const Case& c : cases) {
        c.open();
        ModalSurface* surface = shown(c.drawer ? "standInDrawer" : "standInDialog");
        ASSERT_NE(surface, nullptr) << c.name;
        // The cast relies on the same flag that chose the object name. A wrong flag in the table
        // finds no surface, and the assertion above stops before the cast.
        const StandInSubject& subject = c.drawer ? static_cast<StandInDrawer*>(surface)->subject()
                                                 : static_cast<StandInDialog*>(surface)->subject();
        EXPECT_EQ(subject.name, c.name);
        if (!QString(c.argument).isEmpty()) {
            EXPECT_TRUE(subject.arguments.contains(c.argument)) << c.name;
        }
        EXPECT_EQ(surface->barrierDismissible(), c.dismissible) << c.name;
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(5, 5));
        test::settle();
        EXPECT_EQ(shown(c.drawer ? "standInDrawer" : "standInDialog") == nullptr, c.dismissible) << c.name;
        // A surface that ignored the outside press is still open and must be left by code, or the
        // next case would find it instead of its own. After a dismissal the pointer is not touched
        // again.
        if (!c.dismissible) {
            surface->leave();
            test::settle();
        }
    }
}

TEST_F(PopupFactoryTest, DrawerWidthsFollowTheWindowAndABookingAnswersTrue) {
    DialogRegistry::instance().remove(appointment_dialogs::kBookEquipment.dialogName());
    struct Case {
        int windowWidth, expected;
    };
    // The expected widths fit 60 percent of a window wider than 800 and 90 percent up to 800: 1600
    // gives 960, 801 gives 480 with the fraction cut off, and 800 gives 720. The pair 801 and 800
    // pins the boundary.
    for (const Case& c : {Case{1600, 960}, Case{801, 480}, Case{800, 720}}) {
        window()->resize(c.windowWidth, 900);
        test::settle();
        auto task = PopupFactory::equipmentAppointment(window(), AppointmentSlot());
        auto* drawer = shown<StandInDrawer>("standInDrawer");
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->drawer()->width(), c.expected) << c.windowWidth;
        // Maps the drawer's right edge into the surface to show that it sits flush with the
        // window's right side: at 801 wide, a 480 drawer starts at 321.
        EXPECT_EQ(drawer->drawer()->mapTo(drawer, QPoint(drawer->drawer()->width(), 0)).x(), c.windowWidth);
        drawer->leave(true);
        test::settle();
        EXPECT_EQ(QCoro::waitFor(std::move(task)), std::optional<bool>(true));
    }
    auto quick = PopupFactory::patientQuickRegister(window());
    auto* drawer = shown<StandInDrawer>("standInDrawer");
    // The window is still 800 wide from the last case, so this drawer takes the full width where
    // the equipment drawer took 720.
    EXPECT_EQ(drawer->drawer()->width(), 800);
    click(drawer, "standInClose");
    EXPECT_TRUE(quick.isReady());
}

} // namespace his
