// Physiotherapy enrolment and the physiotherapy patient list driven through their widgets: a
// typed day count counting at once, enrolling one tile of two, the warning and "Clear"; the
// hand-over into the enrolment dialog; the grid's new and edited rows; the side panel, the cancel
// and discharge dialog and the plan update dialog opened from a row's menu.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/router.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/day_service/physio_therapy.h"
#include "core/patient/patient.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/routed_screen_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/day_service/day_service_finish_dialog.h"
#include "ui/day_service/physio_therapy_enroll_dialog.h"
#include "ui/day_service/physio_therapy_patient_list_screen.h"

namespace physio_list_screen_test {

using his::test::StubReply;

// The route that is current when a test begins. The hand-over tests depend on it: the screen takes
// patients over while this route is open and leaves them alone on another.
constexpr const char* kPath = "/physio-therapy-patient-list";

// A patient with the same text as first name and full name, and a fixed age. The id is what the
// tests use to tell patients apart.
his::Patient patient(const char* id, const char* name) {
    his::Patient p;
    p.id = id;
    p.firstName = name;
    p.fullNAME = name;
    p.age = 40;
    return p;
}

// A row as the grid and the provider take it in. It has no status, so a status read later comes
// from the action under test. The totals of 10 and 2 are the values that an edit has to change or
// leave alone.
his::Json rowJson(std::int64_t id, const char* patientId) {
    return his::Json{{"id", id}, {"patient", {{"id", patientId}, {"firstName", "Anu"}, {"age", 30}}},
                     {"type", "REHABILITATION"}, {"total", 10}, {"current", 2}};
}

// Each test starts on the patient list route, with what is notified or popped up kept in two
// recorders. The helpers reach fields by row and position in a form, because the forms are
// generated, and they drive the table through its own menu handler.
class PhysioTherapyListScreenTest : public his::test::RoutedScreenFixture {
protected:
    // As members, both recorders exist before SetUp runs and last until the test has ended.
    his::test::RecordingNotifier notes;
    his::test::RecordingPopupPort popups;

    void SetUp() override {
        RoutedScreenFixture::SetUp();
        openAt(QString::fromLatin1(kPath));
    }
    his::PhysioTherapyPatientListScreen* showScreen() {
        auto* screen = placeScreen<his::PhysioTherapyPatientListScreen>();
        return screen;
    }
    // Opens the enrolment dialog by itself, without the list screen. The callback adds one to the
    // caller's counter at each call, so that variable has to live as long as the dialog can
    // report.
    his::PhysioTherapyEnrollPatientDialog* showEnrolment(std::vector<his::Patient> patients, int* enrolled) {
        auto* dialog = new his::PhysioTherapyEnrollPatientDialog(window_.get(), [enrolled] { ++*enrolled; },
                                                                std::move(patients));
        (void)his::showModal(dialog);
        his::test::settle();
        return dialog;
    }
    // Looks for a shown top-level widget by type and object name for up to three seconds and
    // returns null when none appears. Use it where a dialog is expected; for an expected absence
    // it would wait the full time.
    template <class D> static D* shownDialog(const char* name) {
        D* dialog = nullptr;
        // A dialog that never shows leaves it null, which the caller checks.
        (void)his::test::waitFor([&] {
            dialog = his::test::shownTopLevel<D>(QString::fromLatin1(name));
            return dialog != nullptr;
        }, 3000);
        return dialog;
    }
    // Puts an option straight into an autocomplete field, with no typing and no search. The label
    // is what the field shows, and the value is the JSON text of the chosen record. A wrong
    // position fails the cast and ends only this helper.
    static void choose(his::AppFormGenerator* form, int row, int position, const QString& label, const QString& value) {
        auto* field = qobject_cast<his::FormBodyAutoCompleteAsync*>(form->row(row)->renderer(position));
        ASSERT_NE(field, nullptr);
        field->field()->choose({label, value});
    }
    // The line edit at a place in the form, or null when that place holds no renderer or no text
    // field. The row itself must exist.
    static QLineEdit* lineAt(his::AppFormGenerator* form, int row, int position) {
        QWidget* renderer = form->row(row)->renderer(position);
        auto* field = renderer ? renderer->findChild<his::AppFormField*>() : nullptr;
        return field ? field->editor()->lineEdit() : nullptr;
    }
    // A null widget is recorded as a failure and only this helper ends, so the test goes on. After
    // a press the events are run, and the result can be checked at once.
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        his::test::settle();
    }
    // Doctor, diagnosis and one service row in a tile; the day count typed, its pause still running.
    static void fillTile(his::PhysioTherapyEnrollPatientListTile* tile, const QString& days) {
        choose(tile->form(), 0, 1, QStringLiteral("Saraa"), QStringLiteral("{\"id\":\"pr-1\"}"));
        choose(tile->form(), 1, 0, QStringLiteral("I10"), QStringLiteral("{\"id\":\"I10\"}"));
        click(tile->findChild<QWidget*>(QStringLiteral("physioEnrollAddService")));
        // The newest service row is the last one: with one row the index is 1 - 1 = 0. The size is
        // cast before the subtraction, since an unsigned 0 minus 1 would wrap to a huge number.
        his::AppFormGenerator* row = tile->rowForm(int(tile->provider().serviceRows().size()) - 1);
        ASSERT_NE(row, nullptr);
        choose(row, 0, 0, QStringLiteral("Massage"), QStringLiteral("{\"id\":\"svc-1\",\"name\":\"Massage\"}"));
        // Position 2 of a service row is its day count.
        QLineEdit* day = lineAt(row, 0, 2);
        ASSERT_NE(day, nullptr);
        day->setFocus();
        // This stays the last step, with nothing that lets events run after it. A press that
        // follows must count the typed days before the field's pause is over.
        QTest::keyClicks(day, days);
    }
    // The row's menu as pairs of label and key. An item without a key gives an empty string.
    static std::vector<std::pair<QString, QString>> menuOf(his::AppTable* table, int row) {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& item : table->rowMenuItems(row)) out.emplace_back(item.label, item.value.value_or(QString()));
        return out;
    }
    // Runs a menu action on the first row by its key, without opening the menu. The row must
    // already be in the table.
    static void chooseAction(his::AppTable* table, const char* key) {
        table->handleRowMenuChoice(0, QString::fromLatin1(key));
        his::test::settle();
    }
};

TEST_F(PhysioTherapyListScreenTest, EnrollingOneTileCountsTheTypedDayAtOnceAndOpensThePlanner) {
    // The clock is fixed before the dialog is built, because a tile's start and end dates begin as
    // the current day.
    const his::ScopedClock clock(his::DateTime::local(2026, 3, 1, 9, 0));
    int enrolled = 0;
    auto* dialog = showEnrolment({patient("p1", "Anu"), patient("p2", "Bold")}, &enrolled);
    ASSERT_EQ(dialog->tiles().size(), 2u);
    his::PhysioTherapyEnrollPatientListTile* first = dialog->tiles()[0];
    his::PhysioTherapyEnrollPatientListTile* second = dialog->tiles()[1];
    // The same day at both ends is one day: a one-day service enrols.
    EXPECT_EQ(lineAt(first->form(), 2, 1)->text(), QStringLiteral("1"));
    // The second tile is filled too but never submitted. It shows later that enrolling one patient
    // does not disturb what was entered for another.
    fillTile(second, QStringLiteral("3"));
    fillTile(first, QStringLiteral("1"));
    // The press comes right after the "1" was typed, so the day count checked below has to come
    // from the field as it stands.
    click(first->enrollButton());

    // Only the enrolled patient's tile leaves, so the count goes from 2 to 1. From here on the
    // test uses the second tile alone.
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->tiles().size() == 1u; }, 3000));
    EXPECT_EQ(dialog->tiles()[0], second);
    EXPECT_EQ(dialog->provider().patients().size(), 1u);
    EXPECT_EQ(enrolled, 1);
    EXPECT_EQ(app().router().state().path, QStringLiteral("/physio-therapy-appointment"));
    // The plan travels to the planner as the route's extra and is read back from there.
    const auto plan = his::physioPlanFrom(app().router().state().extra);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->patient->id.value_or(""), "p1");
    // The plan's length comes from the dates, the same day at both ends, and the service's day
    // count from the typing. Both are 1, so the service fits.
    EXPECT_EQ(plan->length, 1);
    ASSERT_EQ(plan->services.size(), 1u);
    EXPECT_EQ(plan->services[0].dayCount, 1);
    EXPECT_EQ(plan->services[0].service.name.value_or(""), "Massage");
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "info");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Physio_kept_while_open"));
    // The other tile keeps what was entered in it.
    EXPECT_EQ(second->provider().serviceRows().size(), 1u);
    // Opening the planner does not close the dialog: the remaining patient can still be enrolled.
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PhysioTherapyListScreenTest, EnrollingTheLastPatientLeavesTheDialogEmptyAndOpen) {
    const his::ScopedClock clock(his::DateTime::local(2026, 3, 1, 9, 0));
    int enrolled = 0;
    auto* dialog = showEnrolment({patient("p1", "Anu")}, &enrolled);
    ASSERT_EQ(dialog->tiles().size(), 1u);
    fillTile(dialog->tiles()[0], QStringLiteral("1"));
    click(dialog->tiles()[0]->enrollButton());
    // With no patients left the dialog stays alive and its provider can still be read. Only the
    // tiles go.
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->tiles().empty(); }, 3000));
    EXPECT_TRUE(dialog->provider().patients().empty());
    EXPECT_EQ(enrolled, 1);
    EXPECT_EQ(app().router().state().path, QStringLiteral("/physio-therapy-appointment"));
    his::test::settle();
    // A removed tile may still be a child of the dialog for a while, so the check is that none can
    // be seen, not that none exists.
    for (auto* tile : dialog->findChildren<his::PhysioTherapyEnrollPatientListTile*>()) {
        EXPECT_FALSE(tile->isVisible());
    }
}

TEST_F(PhysioTherapyListScreenTest, AnIncompleteTileWarnsAndClearRestoresTheFirstForm) {
    const his::ScopedClock clock(his::DateTime::local(2026, 3, 1, 9, 0));
    int enrolled = 0;
    auto* dialog = showEnrolment({patient("p1", "Anu")}, &enrolled);
    his::PhysioTherapyEnrollPatientListTile* tile = dialog->tiles()[0];
    // Nothing has been chosen in the tile yet, so this press has to end in the warning and not in
    // an enrolment.
    click(tile->enrollButton());
    // The active window is asked for again at each try, because the warning becomes active only
    // after the press. While there is no active window the list of labels is empty and the wait
    // goes on.
    EXPECT_TRUE(his::test::waitFor([] {
        for (QLabel* label : QApplication::activeWindow() ? QApplication::activeWindow()->findChildren<QLabel*>()
                                                          : QList<QLabel*>{})
            if (label->isVisible() && label->text() == his::translate("Please_fill_all_the_required_fields."))
                return true;
        return false;
    }, 3000));
    EXPECT_EQ(enrolled, 0);
    // The warning closes; the button takes presses again.
    for (his::ModalSurface* surface : window_->findChildren<his::ModalSurface*>())
        if (surface != dialog && surface->isVisible()) surface->leave();
    // A modal surface may be a child of the test window or a window of its own, so both places are
    // gone through. The enrolment dialog is passed over each time, or the rest of the test would
    // lose its tile.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* surface = qobject_cast<his::ModalSurface*>(w); surface && surface != dialog && surface->isVisible())
            surface->leave();
    his::test::settle();

    // A plan shorter than its service: the info and nothing lost.
    fillTile(tile, QStringLiteral("4"));
    click(tile->enrollButton());
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "info");
    EXPECT_EQ(tile->provider().serviceRows().size(), 1u);
    EXPECT_EQ(enrolled, 0);

    // The old form is kept only to compare addresses: "Clear" puts a new form in the tile and does
    // not just empty the old one. The form has to be fetched again afterwards.
    his::AppFormGenerator* before = tile->form();
    click(tile->clearButton());
    EXPECT_NE(tile->form(), before);
    EXPECT_TRUE(tile->provider().serviceRows().empty());
    // Under these keys the tile holds the ward type (1), the start date (4) and the end date (5).
    // After "Clear" they are back at their first values, with both dates on the clock's day.
    EXPECT_EQ(tile->provider().values().at(1), QStringLiteral("REHABILITATION"));
    EXPECT_EQ(tile->provider().values().at(4), QStringLiteral("2026-03-01"));
    EXPECT_EQ(tile->provider().values().at(5), QStringLiteral("2026-03-01"));
    int rows = 0;
    // Only visible lines are counted, as a removed row may still hang under the tile.
    for (QWidget* line : tile->findChildren<QWidget*>(QStringLiteral("physioEnrollServiceRow")))
        if (line->isVisible()) ++rows;
    EXPECT_EQ(rows, 0);
    // The same place that fillTile gave a doctor, row 0 and position 1, must be blank in the new
    // form.
    auto* doctor = qobject_cast<his::FormBodyAutoCompleteAsync*>(tile->form()->row(0)->renderer(1));
    ASSERT_NE(doctor, nullptr);
    EXPECT_TRUE(doctor->controller()->text().isEmpty());
}

TEST_F(PhysioTherapyListScreenTest, TwoPatientsHandedOverWhileCurrentOpenOneDialog) {
    showScreen();
    // Handing patients over is all it takes: the screen on the current route notices it and opens
    // the dialog.
    app().setPatients({patient("p12", "Bold"), patient("p13", "Saraa")});
    auto* dialog = shownDialog<his::PhysioTherapyEnrollPatientDialog>("physioEnrollPatientDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->tiles().size(), 2u);
    // The screen takes the patients out as it opens the dialog, so the same hand-over cannot open
    // it again.
    EXPECT_TRUE(app().patients().empty());
    his::test::settle();
    // Counted after the events have run, so that a second dialog would have had its chance to
    // open. Two patients must give two tiles in one dialog.
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("physioEnrollPatientDialog") && w->isVisible()) ++shown;
    EXPECT_EQ(shown, 1);
}

TEST_F(PhysioTherapyListScreenTest, PatientsHandedOverOnAnotherTabOpenNothing) {
    showScreen();
    // The list screen still exists but its route is no longer current, and the route is what
    // decides.
    app().router().go(QStringLiteral("/emergency-triage-queue"));
    his::test::settle();
    app().setPatients({patient("p12", "Bold")});
    his::test::settle();
    // An absence cannot be waited for by a condition, so a late dialog gets a short fixed time to
    // show up. The check then looks once, without the three seconds of shownDialog.
    QTest::qWait(100);
    EXPECT_EQ(his::test::shownTopLevel<his::PhysioTherapyEnrollPatientDialog>(QStringLiteral("physioEnrollPatientDialog")),
              nullptr);
    // The patients are still there, not taken by a screen that is out of sight.
    EXPECT_EQ(app().patients().size(), 1u);
}

TEST_F(PhysioTherapyListScreenTest, TheGridAddsAndEditsRowsInPlace) {
    auto* screen = showScreen();
    his::AppTable* table = screen->table();
    // A new row without a patient: an error toast and no row.
    table->holder().addNewRow(his::TableRow::of(his::PhysioTherapy{}));
    table->holder().onChangeAddingData(his::Json{{"total", "3"}});
    table->holder().saveData();
    his::test::settle();
    EXPECT_TRUE(screen->provider().rows().empty());
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, QStringLiteral("error"));
    // With a patient chosen the row is kept.
    table->holder().addNewRow(his::TableRow::of(his::PhysioTherapy{}));
    table->holder().onChangeAddingData(rowJson(0, "p1"));
    table->holder().saveData();
    his::test::settle();
    ASSERT_EQ(screen->provider().rows().size(), 1u);
    // The data came with id 0 and the stored row has id 1.
    EXPECT_EQ(screen->provider().rows()[0].id, 1);
    ASSERT_EQ(table->model().rowCount(), 1);

    // Edited in place: the row with that id takes the new values.
    ASSERT_TRUE(screen->provider().addNewAppointment(rowJson(12, "p2")));
    his::test::settle();
    ASSERT_EQ(table->model().rowCount(), 2);
    const int row = 1;
    table->handleRowMenuChoice(row, QStringLiteral("Edit"));
    his::test::settle();
    // The cell hands over text and the stored row holds a number: "25" becomes 25. The change has
    // to come between "Edit" and "Save".
    table->model().applyChange(row, "total", "25", false);
    table->handleRowMenuChoice(row, QStringLiteral("Save"));
    his::test::settle();
    EXPECT_EQ(screen->provider().rows()[1].id, 12);
    EXPECT_EQ(screen->provider().rows()[1].total, 25);
    // The first row still has its 10, so the save reached only the row that was edited.
    EXPECT_EQ(screen->provider().rows()[0].total, 10);

    const auto menu = menuOf(table, 0);
    std::vector<QString> keys;
    for (const auto& [label, value] : menu) keys.push_back(value);
    // Keys and their order are compared; the labels are left out. "Edit" stands first again
    // because no row is being edited any more.
    EXPECT_EQ(keys, (std::vector<QString>{"Edit", "View_details", "Start", "Update", "Cancel", "Discharge",
                                          "Make_appointment"}));
}

TEST_F(PhysioTherapyListScreenTest, StartThenSaveWithoutAStatusSetsDoneAndClosesThePanel) {
    auto* screen = showScreen();
    ASSERT_TRUE(screen->provider().addNewAppointment(rowJson(5, "p1")));
    his::test::settle();
    // Having a row is not enough to open the panel. It stays hidden until "Start" is chosen.
    EXPECT_FALSE(screen->sidebar()->isVisible());
    chooseAction(screen->table(), "Start");
    ASSERT_TRUE(screen->sidebar()->isVisible());
    EXPECT_EQ(screen->sidebar()->width(), his::PhysioTherapyPatientInfoSidebar::kWidth);
    EXPECT_EQ(screen->sidebar()->nameLabel()->text(), QStringLiteral("Anu"));
    // No status was picked, so the panel falls back to "DONE".
    click(screen->sidebar()->saveButton());
    ASSERT_TRUE(his::test::waitFor([&] { return !screen->sidebar()->isVisible(); }, 3000));
    EXPECT_EQ(screen->provider().rows()[0].status.value_or(""), "DONE");
    // Saving also drops the selected row, along with hiding the panel.
    EXPECT_FALSE(screen->provider().selected().has_value());
}

// Runs the panel alone, without the list, over three cases: no patient with no choice, a patient
// without a name, and a named patient. A choice is given by its label and saved as its key, so
// "Not Done" becomes "NOT_DONE".
TEST_F(PhysioTherapyListScreenTest, TheSidePanelSavesTheChosenStatusOrDoneAndNamesAPatientWithoutAName) {
    struct Case {
        const char* name;
        std::optional<his::Patient> patient;
        const char* choice;  // the option's label; "" for none
        const char* shownName;
        const char* saved;
    };
    const Case cases[] = {
        {"no patient, no choice", std::nullopt, "", "Patient name", "DONE"},
        {"a patient without a name", his::Patient(), "Cancelled", "Patient name", "CANCELLED"},
        {"a named patient", patient("p1", "Anu"), "Not Done", "Anu", "NOT_DONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the panel, which keeps a reference to it in its callback. The panel is
        // therefore destroyed first.
        std::vector<std::string> saved;
        his::PhysioTherapyPatientInfoSidebar panel([&](const std::string& status) { saved.push_back(status); }, [] {});
        his::PhysioTherapy row;
        row.id = 3;
        row.patient = c.patient;
        panel.showRow(row);
        panel.show();
        his::test::settle();
        EXPECT_EQ(panel.width(), his::PhysioTherapyPatientInfoSidebar::kWidth);
        EXPECT_EQ(panel.nameLabel()->text(), QString::fromUtf8(c.shownName));
        // An empty choice starts with the terminating zero, so the menu is not touched and the
        // panel has to use its default.
        if (*c.choice) {
            panel.status()->openMenu();
            ASSERT_NE(panel.status()->menu(), nullptr);
            QAction* option = nullptr;
            // The menu's actions are searched by the text on show. The option is then triggered
            // directly, and the menu is closed by hand so it does not lie over the save button.
            for (QAction* action : panel.status()->menu()->actions())
                if (action->text() == QString::fromLatin1(c.choice)) option = action;
            ASSERT_NE(option, nullptr);
            option->trigger();
            panel.status()->menu()->close();
            his::test::settle();
        }
        click(panel.saveButton());
        ASSERT_TRUE(his::test::waitFor([&] { return !saved.empty(); }, 3000));
        // Comparing the whole list also proves that one press reported one status.
        EXPECT_EQ(saved, std::vector<std::string>{c.saved});
    }
}

TEST_F(PhysioTherapyListScreenTest, CancelAndDischargeWriteTheirStatusesOnceTheDialogIsSaved) {
    struct Case {
        const char* action;
        const char* outcome;
        const char* status;
    };
    // "Cancel" writes CANCELLED for both outcomes tried. For "Discharge" the outcome decides:
    // finished gives FINISHED and abandoned gives CANCELLED.
    const Case cases[] = {
        {"Cancel", "cancelled", "CANCELLED"},
        {"Cancel", "finished", "CANCELLED"},
        {"Discharge", "finished", "FINISHED"},
        {"Discharge", "abandoned", "CANCELLED"},
    };
    auto* screen = showScreen();
    ASSERT_TRUE(screen->provider().addNewAppointment(rowJson(7, "p1")));
    his::test::settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.outcome);
        chooseAction(screen->table(), c.action);
        auto* dialog = shownDialog<his::DayServiceFinishDialog>("dayServiceFinishDialog");
        ASSERT_NE(dialog, nullptr);
        // The outcome is set in the dialog's provider, so no option has to be clicked.
        dialog->provider().onChangeSelectedOption(c.outcome);
        his::test::settle();
        click(dialog->findChild<QWidget*>(QStringLiteral("dayServiceFinishSave")));
        // The status is waited for first and the closing of the dialog after it. The next case
        // looks for a dialog of the same name and must not find this one.
        ASSERT_TRUE(his::test::waitFor([&] { return screen->provider().rows()[0].status.value_or("") == c.status; }, 5000));
        ASSERT_TRUE(his::test::waitFor([&] {
            return !his::test::shownTopLevel<his::DayServiceFinishDialog>(QStringLiteral("dayServiceFinishDialog"));
        }, 3000));
        // Puts the status back to ACTIVE between the cases. The first two both expect CANCELLED,
        // and without the reset the second would pass before its dialog had saved anything.
        screen->provider().cancelTherapy(screen->provider().rows()[0], "ACTIVE");
        his::test::settle();
    }
}

TEST_F(PhysioTherapyListScreenTest, TheUpdateDialogShowsTheRowsSamplePlan) {
    const his::DateTime now = his::DateTime::local(2026, 3, 1, 9, 0);
    // The sample plan's dates count from this moment, so the clock is fixed before the dialog
    // opens.
    const his::ScopedClock clock(now);
    auto* screen = showScreen();
    ASSERT_TRUE(screen->provider().addNewAppointment(rowJson(3, "p1")));
    his::test::settle();
    chooseAction(screen->table(), "Update");
    auto* dialog = shownDialog<his::PhysioTherapyUpdateAppointmentDialog>("physioUpdateAppointmentDialog");
    ASSERT_NE(dialog, nullptr);
    his::AppFormGenerator* form = dialog->form();
    auto* ward = qobject_cast<his::FormBodyDropdown*>(form->row(0)->renderer(0));
    ASSERT_NE(ward, nullptr);
    EXPECT_EQ(lineAt(form, 0, 1)->text(), QStringLiteral("Practitioner"));
    // The field list counts from 0 and the provider's values from 1. The start date is field 3
    // here and value 4 below; the end date is field 4 and value 5.
    EXPECT_EQ(dialog->fields()[3]->get<QString>(QStringLiteral("value")), QStringLiteral("2026-03-01"));
    EXPECT_EQ(dialog->fields()[4]->get<QString>(QStringLiteral("value")), QStringLiteral("2026-03-08"));
    // The length is the plain difference of the dates, from the 1st to the 8th: 8 - 1 = 7.
    EXPECT_EQ(lineAt(form, 2, 1)->text(), QStringLiteral("7"));
    QStringList days;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(dialog->rowForm(i), nullptr);
        days << lineAt(dialog->rowForm(i), 0, 2)->text();
    }
    EXPECT_EQ(days, (QStringList{"4", "1", "7"}));
    // The sample plan has three services, and asking for a fourth form gives null.
    EXPECT_EQ(dialog->rowForm(3), nullptr);

    // The same day at both ends: 1.
    dialog->provider().onChangeValues({{4, QStringLiteral("2026-03-04 00:00:00.000")},
                                       {5, QStringLiteral("2026-03-04 00:00:00.000")}});
    his::test::settle();
    EXPECT_EQ(lineAt(form, 2, 1)->text(), QStringLiteral("1"));
    click(dialog->findChild<QWidget*>(QStringLiteral("physioUpdateSave")));
    EXPECT_TRUE(his::test::waitFor([&] {
        return !his::test::shownTopLevel<his::PhysioTherapyUpdateAppointmentDialog>(
            QStringLiteral("physioUpdateAppointmentDialog"));
    }, 3000));
}

TEST_F(PhysioTherapyListScreenTest, MakeAppointmentOpensThePlannerNineDaysBackWithoutAnEnd) {
    const his::DateTime now = his::DateTime::local(2026, 3, 10, 9, 0);
    const his::ScopedClock clock(now);
    auto* screen = showScreen();
    ASSERT_TRUE(screen->provider().addNewAppointment(rowJson(3, "p1")));
    his::test::settle();
    chooseAction(screen->table(), "Make_appointment");
    EXPECT_EQ(app().router().state().path, QStringLiteral("/physio-therapy-appointment"));
    const auto plan = his::physioPlanFrom(app().router().state().extra);
    ASSERT_TRUE(plan.has_value());
    // 777600 seconds are 9 days of 86400, so 10 March 09:00 leads back to 1 March 09:00.
    EXPECT_EQ(plan->startDate, now.addSeconds(-777600));
    // The end and the practitioner stay empty, while the patient comes from the chosen row.
    EXPECT_FALSE(plan->endDate.has_value());
    EXPECT_FALSE(plan->practitioner.has_value());
    EXPECT_EQ(plan->patient->id.value_or(""), "p1");
}

} // namespace physio_list_screen_test
