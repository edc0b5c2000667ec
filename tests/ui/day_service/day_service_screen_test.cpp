// The day-service work screen on the stub: the episode grid and its request, the row actions, the
// hand-over of a patient into the enrolment dialog; the finish dialog's sections by outcome, its
// dialling and its drawing; the end-of-day check's ticks; the two empty lists.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/router.h"
#include "core/app/url_opener.h"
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
#include "ui/common/app_buttons.h"
#include "ui/common/app_check_tile.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/drawing/app_painter.h"
#include "ui/common/drawing/signature_input.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/day_service/day_service_enroll_dialog.h"
#include "ui/day_service/day_service_finish_dialog.h"
#include "ui/day_service/day_service_screen.h"

namespace day_service_screen_test {

using his::test::StubReply;

constexpr const char* kPath = "/dayService";
constexpr const char* kSearch = "/main/episode/search";
// One episode with patient and practitioner and one with neither. Twelve episodes at ten a page
// make two pages, so the grid has a next page to ask for.
constexpr const char* kPage = R"({"data":[
    {"id":"e1","status":"ACTIVE","patientId":"p1","practitionerId":"dr1",
     "patient":{"id":"p1","firstName":"Anu","lastName":"Bat","rdNumber":"УБ90010112","gender":"FEMALE","age":36},
     "practitioner":{"id":"dr1","firstName":"Saraa","lastName":"Dorj"}},
    {"id":"e2","status":"PLANNED"}],"totalCount":12,"totalPage":2})";

// The name goes into both firstName and fullNAME; contacts stay empty unless a test adds them.
his::Patient patient(const char* id, const char* name) {
    his::Patient p;
    p.id = id;
    p.firstName = name;
    p.fullNAME = name;
    return p;
}

// Tests either show the work screen through showScreen(), which waits for its two episodes, or
// build a dialog directly on the window without it.
class DayServiceScreenTest : public his::test::RoutedScreenFixture {
protected:
    // The two recorders catch different messages: a call that cannot be placed is reported to the
    // notifier, the result of saving the finish dialog to the popups.
    his::test::RecordingNotifier notes;
    his::test::RecordingPopupPort popups;

    void SetUp() override {
        RoutedScreenFixture::SetUp();
        // Has to be in place before the screen is shown, as the screen sends its search by itself.
        // The same page answers every search whatever range it asks for, so paging is checked on
        // the requests and not on the rows.
        stub->on("POST", kSearch, StubReply::json(kPage));
        openAt(QString::fromLatin1(kPath));
    }
    void TearDown() override {
        // The opener is set through a free function and not held by the fixture, so the one from
        // the dialling test would otherwise stay for the tests after it.
        his::setUrlOpener(nullptr);
        RoutedScreenFixture::TearDown();
    }
    his::DayServiceScreen* showScreen() {
        auto* screen = placeScreen<his::DayServiceScreen>();
        // Both conditions are needed: a table that is not loading may simply not have started yet.
        // On a timeout the failure is recorded, but the screen is still returned.
        EXPECT_TRUE(his::test::waitFor([&] { return !screen->table()->holder().isLoading() &&
                                                    screen->table()->model().rowCount() == 2; }, 5000));
        his::test::settle();
        return screen;
    }
    // Finds a dialog by type and object name, waiting up to three seconds because it may open some
    // turns of the event loop after the action that asked for it.
    template <class D> static D* shownDialog(const char* name) {
        D* dialog = nullptr;
        // A dialog that never shows leaves it null, which the caller checks.
        (void)his::test::waitFor([&] {
            dialog = his::test::shownTopLevel<D>(QString::fromLatin1(name));
            return dialog != nullptr;
        }, 3000);
        return dialog;
    }
    // Names of the PNG files in the user's documents folder. Tests compare the list before and
    // after, so files already there do no harm.
    static QStringList documents() {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .entryList({QStringLiteral("*.png")}, QDir::Files);
    }
};

TEST_F(DayServiceScreenTest, TheGridAsksForTenEpisodesAPageAndLeavesMissingRecordsEmpty) {
    his::DayServiceScreen* screen = showScreen();
    const auto sent = stub->requestsTo("POST", kSearch);
    ASSERT_FALSE(sent.empty());
    // Parsed before comparing, so the order of the keys does not matter; the rest of the request
    // is left unchecked.
    EXPECT_EQ(his::Json::parse(sent.front().body)["range"], his::Json::parse(R"({"count":10,"page":0})"));
    const his::AppTableModel& m = screen->table()->model();
    ASSERT_EQ(m.columnCount(), 15);
    QStringList headers;
    for (int c = 0; c < m.columnCount(); ++c) headers << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // Columns are looked up by their translated header, so moving one does not break the checks on
    // its cells.
    const int name = int(headers.indexOf(his::translate("Patient_name")));
    const int doctor = int(headers.indexOf(his::translate("Assigned_doctor")));
    const int days = int(headers.indexOf(his::translate("Total_day")));
    // indexOf gives -1 for a header that is not there; stopping here keeps that from being used as
    // a column.
    ASSERT_GE(name, 0);
    ASSERT_GE(doctor, 0);
    // Looks for the first name within the cell, which leaves open how the full name is put
    // together.
    EXPECT_NE(m.data(m.index(0, name), Qt::DisplayRole).toString().indexOf(QStringLiteral("Anu")), -1);
    EXPECT_NE(m.data(m.index(0, doctor), Qt::DisplayRole).toString().indexOf(QStringLiteral("Saraa")), -1);
    EXPECT_TRUE(m.data(m.index(0, days), Qt::DisplayRole).toString().isEmpty());
    // The second episode has no patient and no practitioner.
    EXPECT_TRUE(m.data(m.index(1, name), Qt::DisplayRole).toString().isEmpty());
    EXPECT_TRUE(m.data(m.index(1, doctor), Qt::DisplayRole).toString().isEmpty());

    // The next page through the grid's paging.
    screen->table()->holder().onChangePage(1);
    // The search sent on opening is the first request; a second one shows that the page change
    // asked again.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() >= 2; }, 3000));
    EXPECT_EQ(his::Json::parse(stub->requestsTo("POST", kSearch).back().body)["range"],
              his::Json::parse(R"({"count":10,"page":1})"));

    const auto actions = screen->table()->rowMenuItems(0);
    QStringList labels;
    for (const auto& a : actions) labels << a.label;
    // Compares the whole list, so the order of the actions counts as well as their labels.
    EXPECT_EQ(labels, (QStringList{his::translate("View_details"), his::translate("Consent"),
                                   his::translate("Start_consultation"), his::translate("Record_nursing_chart"),
                                   his::translate("Finish_today")}));
}

TEST_F(DayServiceScreenTest, RowActionsPushTheirRoutesAndOpenTheDialogs) {
    his::DayServiceScreen* screen = showScreen();
    // Finds the action by its translated label and passes on its value, as a choice in the menu
    // would. A label that matches nothing does nothing, which the check after the call then brings
    // to light.
    const auto choose = [&](const char* label) {
        for (const auto& item : screen->table()->rowMenuItems(0))
            if (item.label == his::translate(label)) screen->table()->handleRowMenuChoice(0, item.value);
    };
    choose("Start_consultation");
    his::test::settle();
    EXPECT_EQ(app().router().state().path, QStringLiteral("/emr-home"));
    // Starting the consultation moved the router away, so the test returns to the day-service
    // route before the next action.
    app().router().go(QString::fromLatin1(kPath));
    his::test::settle();
    choose("Finish_today");
    auto* today = shownDialog<his::DayServiceFinishTodayDialog>("dayServiceFinishTodayDialog");
    ASSERT_NE(today, nullptr);
    // Closed before Consent is chosen, so that only one modal dialog is open at a time.
    today->leave();
    his::test::settle();
    choose("Consent");
    EXPECT_NE(shownDialog<QWidget>("dayServiceConsentForm"), nullptr);
}

TEST_F(DayServiceScreenTest, AHandOverWhileCurrentOpensOneEnrolmentForTheFirstPatient) {
    showScreen();
    // Two patients are handed over while the day-service route is current; the dialog has to take
    // p12, the first.
    app().setPatients({patient("p12", "Bold"), patient("p13", "Saraa")});
    auto* dialog = shownDialog<his::DayServiceEnrollPatientDialog>("dayServiceEnrollPatientDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->provider().patient().id.value_or(""), "p12");
    // The whole hand-over is used up, p13 included, so it cannot open a dialog a second time.
    EXPECT_TRUE(app().patients().empty());
    // Gives a second dialog the chance to appear before the visible ones are counted.
    his::test::settle();
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("dayServiceEnrollPatientDialog") && w->isVisible()) ++shown;
    EXPECT_EQ(shown, 1);
}

TEST_F(DayServiceScreenTest, AHandOverWhileAnotherTabIsCurrentOpensNothing) {
    showScreen();
    // The route has to change before the patients are set, as what matters is which tab is current
    // at the moment of the hand-over.
    app().router().go(QStringLiteral("/emergency-triage-queue"));
    his::test::settle();
    app().setPatients({patient("p12", "Bold")});
    his::test::settle();
    // A dialog that does not come cannot be waited for, so the event loop runs another 100 ms to
    // let a late one show itself.
    QTest::qWait(100);
    EXPECT_EQ(his::test::shownTopLevel<his::DayServiceEnrollPatientDialog>(QStringLiteral("dayServiceEnrollPatientDialog")),
              nullptr);
    // The patient stays in the hand-over, as nothing took it.
    EXPECT_EQ(app().patients().size(), 1u);
}

TEST_F(DayServiceScreenTest, TheFinishDialogShowsItsSectionsByOutcome) {
    // An outcome and whether each of the four sections shows under it. For example, cancelled
    // shows the refusal alone, while both abandoned outcomes show contacts and description.
    struct Case {
        const char* outcome;
        bool contacts, description, refusal, board;
    };
    const Case cases[] = {
        {"finished", false, true, false, true},
        {"cancelled", false, false, true, false},
        {"abandoned", true, true, false, false},
        {"abandoned_unreachable", true, true, false, false},
    };
    auto* dialog = new his::DayServiceFinishDialog(window_.get(), patient("p1", "Anu"), {});
    (void)his::showModal(dialog);
    his::test::settle();
    // One dialog goes through all outcomes in turn, so a section also has to disappear again: the
    // board shown for finished must be gone under cancelled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        dialog->provider().onChangeSelectedOption(c.outcome);
        his::test::settle();
        EXPECT_EQ(dialog->contacts()->isVisible(), c.contacts);
        EXPECT_EQ(dialog->description()->isVisible(), c.description);
        EXPECT_EQ(dialog->refusal()->isVisible(), c.refusal);
        EXPECT_EQ(dialog->board()->isVisible(), c.board);
    }
    // No contacts: an empty list.
    EXPECT_TRUE(dialog->contacts()->findChildren<QWidget*>(QStringLiteral("dayServiceFinishContact")).isEmpty());
    dialog->provider().onChangeSelectedOption("cancelled");
    his::test::settle();
    EXPECT_EQ(dialog->signatures().size(), 3u);
    auto* other = dialog->findChild<QWidget*>(QStringLiteral("dayServiceFinishOtherReason"));
    // The field for another reason stays hidden under cancelled until the reason it belongs to,
    // number 3, is ticked.
    EXPECT_FALSE(other->isVisible());
    QTest::mouseClick(dialog->findChild<his::AppCheckTile*>(QStringLiteral("dayServiceFinishReason3")), Qt::LeftButton);
    his::test::settle();
    EXPECT_TRUE(other->isVisible());
}

TEST_F(DayServiceScreenTest, DiallingAContactAsksTheSystemForItsTelAddress) {
    auto owned = std::make_unique<his::RecordingUrlOpener>(true);
    // The opener is handed over in the next line, so this plain pointer is kept to read what was
    // opened. It is good until TearDown sets the opener to null.
    his::RecordingUrlOpener* opener = owned.get();
    his::setUrlOpener(std::move(owned));
    his::Patient p = patient("p1", "Anu");
    his::PersonContact contact;
    contact.use = "PHONE";
    contact.phone = "9911-2233";
    p.contact.push_back(contact);
    auto* dialog = new his::DayServiceFinishDialog(window_.get(), p, {});
    (void)his::showModal(dialog);
    // The contacts show only under the two abandoned outcomes, so one of them has to be chosen
    // before the call button can be clicked.
    dialog->provider().onChangeSelectedOption("abandoned_unreachable");
    his::test::settle();
    const auto lines = dialog->contacts()->findChildren<QWidget*>(QStringLiteral("dayServiceFinishContact"));
    ASSERT_EQ(lines.size(), 1);
    // The line is built from the position, the use and the phone number.
    EXPECT_EQ(lines.front()->findChild<QLabel*>()->text(), QStringLiteral("1. PHONE : 9911-2233"));
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("dayServiceFinishCall")), Qt::LeftButton);
    his::test::settle();
    ASSERT_EQ(opener->opened().size(), 1);
    // The number goes into the address as it was entered, dash included.
    EXPECT_EQ(opener->opened().front().toString(), QStringLiteral("tel:9911-2233"));
    // From here the opener refuses, so the same button must end in an error that names the
    // address, with the dialog still open.
    opener->setOpenable(false);
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("dayServiceFinishCall")), Qt::LeftButton);
    his::test::settle();
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, QStringLiteral("error"));
    EXPECT_EQ(notes.entries.back().description, his::translate("Could_not_launch") + QStringLiteral(" tel:9911-2233"));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DayServiceScreenTest, SavingFinishedWritesAnEmptyPictureAndOtherOutcomesWriteNothing) {
    // Taken before saving, so that the new file can be told from those already there.
    const QStringList before = documents();
    int saved = 0;
    // The callback counts the saves; the dialogs further down share the counter, which has to
    // reach 4 in the end.
    auto* dialog = new his::DayServiceFinishDialog(window_.get(), patient("p1", "Anu"), [&] { ++saved; });
    (void)his::showModal(dialog);
    his::test::settle();
    // No outcome was chosen, so Save works with the one the dialog opens on, which writes the
    // drawing.
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("dayServiceFinishSave")), Qt::LeftButton);
    // Waits for the callback, since the click may return before the save is through.
    ASSERT_TRUE(his::test::waitFor([&] { return saved == 1; }, 5000));
    his::test::settle();
    QStringList after = documents();
    ASSERT_EQ(after.size(), before.size() + 1);
    // Taking away the earlier names leaves the new file alone; the size check above made sure that
    // there is exactly one.
    for (const QString& name : before) after.removeAll(name);
    // Windows does not allow a colon in a file name.
    EXPECT_FALSE(after.front().contains(QLatin1Char(':')));
    const QImage picture(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(after.front()));
    EXPECT_EQ(picture.size(), QSize(300, 300));
    bool blank = true;
    // Nothing was drawn, so every pixel has to be fully transparent; both loops stop at the first
    // that is not.
    for (int y = 0; y < picture.height() && blank; ++y)
        for (int x = 0; x < picture.width() && blank; ++x) blank = qAlpha(picture.pixel(x, y)) == 0;
    EXPECT_TRUE(blank);
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "info");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Finish_drawing_saved_only"));

    // Counted after the first save, so the three outcomes below must leave the number as it is.
    const int files = int(documents().size());
    for (const char* outcome : {"cancelled", "abandoned", "abandoned_unreachable"}) {
        auto* other = new his::DayServiceFinishDialog(window_.get(), patient("p1", "Anu"), [&] { ++saved; });
        (void)his::showModal(other);
        other->provider().onChangeSelectedOption(outcome);
        his::test::settle();
        QTest::mouseClick(other->findChild<QWidget*>(QStringLiteral("dayServiceFinishSave")), Qt::LeftButton);
        his::test::settle();
        EXPECT_EQ(popups.shown.back().text, QStringLiteral("Finish_outcome_not_stored")) << outcome;
    }
    // One save from the finished dialog and one from each of the three here: the callback runs
    // even where nothing is stored.
    ASSERT_TRUE(his::test::waitFor([&] { return saved == 4; }, 3000));
    EXPECT_EQ(int(documents().size()), files);
}

TEST_F(DayServiceScreenTest, TheEndOfDayCheckTicksFollowCheckAll) {
    auto* dialog = new his::DayServiceFinishTodayDialog(window_.get(), {});
    (void)his::showModal(dialog);
    his::test::settle();
    const auto& rows = dialog->checkRows();
    // Row 0 is the tick for all, rows 1 to 5 are the single checks.
    ASSERT_EQ(rows.size(), 6u);
    const auto ticked = [&](std::size_t i) { return rows[i]->box()->value(); };
    QTest::mouseClick(rows[0], Qt::LeftButton);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(ticked(i)) << i;
    // A second click on the first row clears all six again.
    QTest::mouseClick(rows[0], Qt::LeftButton);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_FALSE(ticked(i)) << i;
    // Ticks rows 1 to 4 and leaves 5 open, so the tick for all must not be set yet.
    for (std::size_t i = 1; i < 5; ++i) QTest::mouseClick(rows[i], Qt::LeftButton);
    EXPECT_FALSE(ticked(0));
    QTest::mouseClick(rows[5], Qt::LeftButton);  // the last missing one
    EXPECT_TRUE(ticked(0));
    // Taking back any single check, here row 3, also takes back the tick for all.
    QTest::mouseClick(rows[3], Qt::LeftButton);
    EXPECT_FALSE(ticked(0));
    // The vital signs are not the patient's: none is shown.
    for (his::InfoCard* card : dialog->vitalCards()) EXPECT_EQ(card->valueLabel()->text(), QStringLiteral("—"));
}

TEST_F(DayServiceScreenTest, ThePatientListAndTheQueueAreEmptyGrids) {
    auto* list = new his::DayServicePatientListScreen(window_.get());
    // The main window owns its central widget and deletes it when another is set, so the list must
    // not be used after the queue takes its place.
    window_->setCentralWidget(list);
    his::test::settle();
    // The grid still has its columns when there are no rows: twelve here and ten for the queue.
    EXPECT_EQ(list->table()->model().rowCount(), 0);
    EXPECT_EQ(list->table()->model().columnCount(), 12);
    auto* queue = new his::DayServiceQueueScreen(window_.get());
    window_->setCentralWidget(queue);
    his::test::settle();
    EXPECT_EQ(queue->table()->model().rowCount(), 0);
    EXPECT_EQ(queue->table()->model().columnCount(), 10);
}

} // namespace day_service_screen_test
