// The radiology services list and its edit dialog on the stub: the first fetch, the columns and
// the row menu, the PUT of the whole service with the edited fields, the required fields, a
// refused save, the reload on the same page; the dashboard's period chooser; both routes in the
// mounted window.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/menu_session.h"
#include "support/mounted_window.h"
#include "support/narrow_frame.h"
#include "support/recording_notifier.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/form/app_form.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_delegate.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/frame/menu_tiles.h"
#include "ui/radiology/radiology_dashboard_screen.h"
#include "ui/radiology/radiology_service_edit_dialog.h"
#include "ui/radiology/radiology_services_screen.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// Drives the radiology services list, its edit dialog and the dashboard as real widgets against a
// stub server, checking both what is shown and which requests went out. The two screen fixtures
// point BASE_URL at the stub and then build a screen in the fixture's window; the services fixture
// also registers its search reply first, because that screen fetches as soon as it is up. The
// helpers find the open dialog, type into its fields and press save, and the tests then read the
// stub's request log. The last fixture mounts the whole window and reaches both screens by
// clicking sidebar tiles.
constexpr const char* kSearch = "/radiology/rad_service/search";

// Used twice: as the first row of the search reply and as the base of the body the save test
// expects, so a change here moves both sides together.
constexpr const char* kService =
    R"({"id":"rs1","dateCreated":"2024-05-01T09:00:00","name":"Толгойн CT","description":"Толгой",
        "modality":"CT","aeTitle":"CT01","station":"ST1","spStepId":"SP1","spStepDesc":"Алхам",
        "reqProcId":"RP1","reqProcDesc":"Процедур","examCode":"E100","price":15000,"serviceTypeId":"t1"})";

// The total of 40 at 16 a page makes three pages (16, 16 and 8), so the paginator has a last page,
// index 2, to go to. The stub gives these same two rows whatever page or size is asked, so fetches
// are told apart by their request bodies and not by the rows. The second row leaves out most
// fields on purpose of the list: a sparse service must still make a row.
std::string page() {
    return std::string(R"({"data":[)") + kService +
           R"(,{"id":"rs2","name":"Гарын рентген","modality":"CR"}],"totalCount":40,"totalPage":3})";
}

} // namespace HIS_LOCAL

// Test bodies begin with the list loaded: two rows shown and the first search already in the
// stub's log, which is why later counts of searches start from one.
class RadiologyServicesScreenTest : public test::DialogWindowFixture {
protected:
    // Members are built before SetUp runs, so the zone is fixed before the screen reads or formats
    // a date.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // Collects the notices raised while a test runs, so that tests can check both their text and
    // their absence.
    test::RecordingNotifier toasts;

    // The address and the search reply have to be in place before the screen is constructed, since
    // its first fetch follows without further prompting. The wait at the end keeps tests from
    // touching a table that has not been filled.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(HIS_LOCAL::page()));
        showWindow(QSize(1400, 900));
        screen = new RadiologyServicesScreen(window_.get());
        window_->setCentralWidget(screen);
        test::settle();
        ASSERT_TRUE(test::waitFor([&] { return rows() == 2; }, 5000));
    }

    // Gives -1 when there is no table, which differs from 0 for an empty one. Waits can therefore
    // keep polling while a reload replaces the table.
    int rows() const { return screen && screen->table() ? screen->table()->model().rowCount() : -1; }
    std::vector<RecordedRequest> searchesSent() const { return stub->requestsTo("POST", HIS_LOCAL::kSearch); }
    std::vector<RecordedRequest> putsSent() const { return stub->requestsTo("PUT", "/radiology/rad_service/rs1"); }
    // Counts by method alone, whatever the path, so a save sent to an unexpected address is
    // noticed too; putsSent sees only the path of rs1.
    std::size_t anyPuts() const {
        std::size_t n = 0;
        for (const RecordedRequest& r : stub->requests()) n += r.method == "PUT";
        return n;
    }
    // The count is a running total that includes the search made in SetUp: after one change of
    // page or size the caller waits for 2, after the next for 3.
    bool waitForSearches(std::size_t count) {
        return test::waitFor([&] { return searchesSent().size() >= count && rows() == 2; }, 5000);
    }

    // Looks through all widgets, so the dialog is found whether it is a window of its own or a
    // child of one. The visibility check skips a closed dialog that has not been destroyed yet.
    RadiologyServiceEditDialog* dialog() const {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<RadiologyServiceEditDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Takes the same route as choosing Edit in the row menu. The result is null when no dialog
    // appeared, so callers assert it before use.
    RadiologyServiceEditDialog* openEdit(int row = 0) {
        screen->table()->handleRowMenuChoice(row, QStringLiteral("Edit"));
        test::settle();
        return dialog();
    }
    // Null when the form has no cell for the key. The other helpers and the tests use the result
    // directly, so the key must be one the dialog has.
    static AppFormField* field(RadiologyServiceEditDialog* d, const std::string& key) {
        QWidget* cell = d->form()->cell(key);
        return cell ? cell->findChild<AppFormField*>() : nullptr;
    }
    // Replaces the text through key events, as a user would: select all, delete, then type. An
    // empty text stops after the deletion, which is how the required-field test clears a field.
    static void retype(RadiologyServiceEditDialog* d, const std::string& key, const QString& text) {
        QWidget* input = field(d, key)->editor()->input();
        input->setFocus();
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Backspace);
        if (!text.isEmpty()) QTest::keyClicks(input, text);
        test::settle();
    }
    // Returns once the outcome of the click is settled, whether the save was sent, refused or
    // stopped by the form. A failed assertion in here ends only this helper and not the test that
    // called it.
    void pressSave(RadiologyServiceEditDialog* d) {
        // A save that succeeds closes the dialog, button and all.
        const QPointer<AppSolidButton> save = d->form()->saveButton();
        ASSERT_TRUE(save);
        QTest::mouseClick(save, Qt::LeftButton);
        // The QPointer turns null when the button is destroyed, so the wait ends either with the
        // dialog gone or with the button no longer loading. If validation stops the save, the
        // button is idle and the wait ends at once.
        ASSERT_TRUE(test::waitFor([&] { return !save || !save->isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Finds a visible modal other than the edit dialog. The dialog has to be passed over because
    // it stays open behind an error message and could be taken for it.
    ModalSurface* errorPopup() const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<ModalSurface*>(w); s && s->isVisible() && !qobject_cast<RadiologyServiceEditDialog*>(s))
                return s;
        return nullptr;
    }

    // Not owned here: the window takes ownership through setCentralWidget and deletes the screen
    // with itself.
    RadiologyServicesScreen* screen = nullptr;
};

TEST_F(RadiologyServicesScreenTest, TheFirstFetchAsksPageZeroOfSixteenByNameDescendingWithoutATerm) {
    const auto sent = searchesSent();
    // Exactly one: a second fetch caused by the first layout or by filling the table would fail
    // here.
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonOrThrow(sent[0].body);
    // A missing filter and an empty one both count as no search term.
    EXPECT_TRUE(!body.contains("filter") || body["filter"].empty()) << sent[0].body;
    EXPECT_EQ(body["range"], Json({{"count", 16}, {"page", 0}}));
    EXPECT_EQ(body["sort"], Json::array({Json({{"ascending", false}, {"name", "name"}})}));

    const AppTableMeta& meta = screen->table()->holder().meta();
    EXPECT_EQ(meta.type, EnumTableType::basic);
    EXPECT_EQ(meta.rowHeight, 34);
    EXPECT_FALSE(meta.tableKey);
    EXPECT_FALSE(meta.showSummary);
    EXPECT_TRUE(screen->table()->pagination());
    EXPECT_TRUE(screen->table()->headerSearch());
    // The card fills the page: the page itself does not scroll.
    auto* page = screen->findChild<QScrollArea*>(QStringLiteral("radiologyServicesScroll"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);
    // A collapsed grid would also leave the page with nothing to scroll, so the grid must take
    // more than half the window's height as well.
    EXPECT_GT(screen->gridHost()->height(), window_->height() / 2);
}

TEST_F(RadiologyServicesScreenTest, TheColumnsComeInTheirOrderAndEditIsTheOnlyRowAction) {
    const AppTableModel& m = screen->table()->model();
    const char* labels[] = {"№",        "Date",      "Name",       "Description", "Modality",    "Ae_title",
                            "Station",  "SpStepId",  "SpStepDesc", "ReqProcId",   "ReqProcDesc", "Exam_code"};
    // Twelve labelled columns at 0 to 11, plus the action column at index 12, which has no label
    // in the list above and is checked by its type.
    ASSERT_EQ(m.columnCount(), 13) << "the twelve and the edit pen";
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), translate(labels[c])) << c;
    EXPECT_EQ(m.column(12).type, EnumTableColumnType::action);
    EXPECT_EQ(m.data(m.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("Толгойн CT"));
    EXPECT_EQ(m.data(m.index(0, 5), Qt::DisplayRole).toString(), QStringLiteral("CT01"));
    EXPECT_EQ(m.data(m.index(0, 11), Qt::DisplayRole).toString(), QStringLiteral("E100"));

    const std::vector<DropdownItem> items = screen->table()->rowMenuItems(0);
    ASSERT_EQ(items.size(), 1u);
    // The value is the fixed key that openEdit hands back to the table, while the label follows
    // the language. Translating the value would break the match.
    EXPECT_EQ(items[0].value.value_or(QString()), QStringLiteral("Edit"));
    EXPECT_EQ(items[0].label, translate("Edit"));
    EXPECT_FALSE(items[0].icon);
}

TEST_F(RadiologyServicesScreenTest, TheDialogShowsTheServiceAndTheNameCannotBeEdited) {
    RadiologyServiceEditDialog* d = openEdit();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title(), translate("Edit"));
    EXPECT_EQ(field(d, "name")->text(), QStringLiteral("Толгойн CT"));
    EXPECT_EQ(field(d, "aeTitle")->text(), QStringLiteral("CT01"));
    EXPECT_EQ(field(d, "reqProcDesc")->text(), QStringLiteral("Процедур"));
    QWidget* name = field(d, "name")->editor()->input();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("X"));
    test::settle();
    // Both the shown text and the form's value are checked, since the value is what a save would
    // read.
    EXPECT_EQ(field(d, "name")->text(), QStringLiteral("Толгойн CT"));
    EXPECT_EQ(d->form()->values().find("name")->json(), Json("Толгойн CT"));
    for (const char* key : {"description", "modality", "aeTitle", "examCode", "station", "spStepId", "spStepDesc",
                            "reqProcId", "reqProcDesc"})
        EXPECT_TRUE(d->form()->cell(key)) << key;
}

// The edit is found without the right button: the pen at the row's end and a double click on the
// row open the dialog of that row's service.
TEST_F(RadiologyServicesScreenTest, ThePenAndADoubleClickOpenTheEditDialog) {
    QTableView* view = screen->table()->view();
    // The second row is used so that a dialog opened on the first row's service by mistake would
    // be noticed.
    const QModelIndex pen = view->model()->index(1, 12);
    const QRect cell = view->visualRect(pen);
    // The pen is located by asking the delegate for its icon rectangles within the cell. They
    // start from visualRect, which is in viewport coordinates, so the click goes to the viewport
    // and not to the view.
    const std::vector<QRect> icons = AppTableDelegate::actionRects(cell, *screen->table()->model().column(12).actions);
    ASSERT_EQ(icons.size(), 1u);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, icons[0].center());
    test::settle();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->service().id, "rs2");
    dialog()->leave();
    test::settle();
    ASSERT_FALSE(dialog());

    // Emitted directly on a plain cell, column 3, so the dialog cannot come from the pen this
    // time.
    emit view->doubleClicked(view->model()->index(0, 3));
    test::settle();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->service().id, "rs1");
    dialog()->leave();
    test::settle();
    // Opening and leaving the dialog twice must not write anything.
    EXPECT_TRUE(putsSent().empty());
}

// Every field of the dialog shows its value from the start, however long; the dialog is wide.
TEST_F(RadiologyServicesScreenTest, TheDialogShowsEveryValueFromItsStart) {
    RadiologyServiceEditDialog* d = openEdit();
    ASSERT_TRUE(d);
    // The product is cut to whole pixels by the cast, so the expected width has to be rounded down
    // in the same way.
    EXPECT_EQ(d->bodyWidth(), int(window_->width() * RadiologyServiceEditDialog::kWidthFactor));
    const auto fields = d->form()->findChildren<QLineEdit*>();
    // Keeps the loop below from passing on an empty list. Ten is the name plus the nine other keys
    // checked in the earlier dialog test.
    ASSERT_GE(fields.size(), 10);
    // A line edit scrolls its text to keep the cursor in view: at 0, the value shows from its start.
    for (QLineEdit* field : fields) EXPECT_EQ(field->cursorPosition(), 0) << field->text().toStdString();
}

// At the smallest window, with the sidebar open or folded, the list keeps the window's size and
// its wide grid scrolls inside itself.
TEST_F(RadiologyServicesScreenTest, TheListFitsTheSmallestWindow) {
    for (const int sideBar : {240, 72}) {
        SCOPED_TRACE(sideBar);
        // A fresh frame and screen for each sidebar width. The screen is a child of the frame and
        // goes with it at the end of the round, and its own fetch is answered by the reply
        // registered in SetUp.
        QMainWindow frame;
        auto* own = new RadiologyServicesScreen(&frame);
        test::placeInNarrowFrame(frame, own, sideBar);
        ASSERT_TRUE(test::waitFor([&] { return own->table() && own->table()->model().rowCount() == 2; }, 5000));
        test::settleLayout(&frame);
        // A window grows when its content demands a larger minimum size, so an unchanged size
        // shows that the screen's minimum fits beside the sidebar.
        EXPECT_EQ(frame.size(), test::kSmallestWindow);
        const QRect shown(own->mapTo(&frame, QPoint(0, 0)), own->size());
        EXPECT_TRUE(frame.rect().contains(shown));
        auto* page = own->findChild<QScrollArea*>(QStringLiteral("radiologyServicesScroll"));
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->horizontalScrollBar()->isVisible()) << "the grid scrolls, not the page";
    }
}

TEST_F(RadiologyServicesScreenTest, ASavePutsTheWholeServiceClosesAndFetchesTheSamePageAgain) {
    stub->on("PUT", "/radiology/rad_service/rs1", StubReply::json("{}"));
    screen->table()->pagination()->choosePageSize(50);
    ASSERT_TRUE(waitForSearches(2));
    // The first search is the one from SetUp, so the second carries the new page size.
    EXPECT_EQ(parseJsonOrThrow(searchesSent().back().body)["range"]["count"], 50);
    screen->table()->pagination()->goToPage(2);
    ASSERT_TRUE(waitForSearches(3));
    EXPECT_EQ(screen->page(), 2);

    // Kept to recognise the rebuild: after the save the screen must hold a different table object,
    // not the old one refilled.
    QWidget* before = screen->table();
    RadiologyServiceEditDialog* d = openEdit();
    ASSERT_TRUE(d);
    retype(d, "aeTitle", QStringLiteral("CT02"));
    retype(d, "station", QStringLiteral("ST9"));
    pressSave(d);

    const auto puts = putsSent();
    ASSERT_EQ(puts.size(), 1u);
    // The expected body goes through the same reading and writing as the service itself. The JSON
    // above has 14 keys and the result 22, so fields the server left out are sent too, and values
    // the test never touches, such as the price, must come through unchanged.
    Json expected = RadiologyService::fromJson(parseJsonOrThrow(HIS_LOCAL::kService)).toJson();
    ASSERT_EQ(expected.size(), 22u);
    expected["aeTitle"] = "CT02";
    expected["station"] = "ST9";
    const Json body = parseJsonOrThrow(puts[0].body);
    EXPECT_EQ(body, expected) << puts[0].body;
    EXPECT_EQ(body["name"], "Толгойн CT");

    // The fourth search is the reload, after the first fetch, the change of size and the change of
    // page. All the conditions are awaited together because the dialog closes, the table is
    // replaced and the rows arrive at different moments.
    ASSERT_TRUE(test::waitFor([&] { return !dialog() && screen->table() != before && searchesSent().size() >= 4 && rows() == 2; },
                              5000));
    EXPECT_EQ(screen->reloadCount(), 1);
    const Json again = parseJsonOrThrow(searchesSent().back().body);
    // The page survives the reload but the chosen size does not: page 2 is asked again with 16
    // rows, not 50.
    EXPECT_EQ(again["range"], Json({{"count", 16}, {"page", 2}}));
    EXPECT_EQ(screen->table()->holder().meta().itemCount, 16);
    // A save that succeeds raises no notice.
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(RadiologyServicesScreenTest, AnEmptyRequiredFieldShowsRequiredAndSendsNothing) {
    for (const auto& [key, label] : {std::pair{"modality", "Modality"}, std::pair{"aeTitle", "Ae_title"},
                                     std::pair{"examCode", "Exam_code"}}) {
        // The recorder keeps adding entries, so it is emptied each round to let the count of one
        // below belong to this field.
        toasts.entries.clear();
        RadiologyServiceEditDialog* d = openEdit();
        ASSERT_TRUE(d) << key;
        retype(d, key, QString());
        pressSave(d);
        ASSERT_EQ(toasts.entries.size(), 1u) << key;
        EXPECT_EQ(toasts.entries[0].kind, "error");
        EXPECT_EQ(toasts.entries[0].description, translate("Required"));
        EXPECT_EQ(toasts.entries[0].messages, QStringList{AppFormField::requiredMessage(translate(label))}) << key;
        // The same dialog object is still open, so the user can correct the field at once.
        EXPECT_EQ(dialog(), d);
        // Left before the next round; otherwise dialog() could return this one instead of the
        // newly opened one.
        d->leave();
        test::settle();
    }
    // These totals cover all three rounds: nothing was written, and the one search is still that
    // of SetUp.
    EXPECT_EQ(anyPuts(), 0u);
    EXPECT_EQ(searchesSent().size(), 1u);
}

TEST_F(RadiologyServicesScreenTest, ARefusedSaveShowsTheServersMessageAndKeepsTheDialogWithTheTyping) {
    stub->on("PUT", "/radiology/rad_service/rs1", StubReply::json(R"({"message":"AE title taken"})", 409));
    RadiologyServiceEditDialog* d = openEdit();
    ASSERT_TRUE(d);
    retype(d, "aeTitle", QStringLiteral("CT07"));
    pressSave(d);
    ASSERT_EQ(putsSent().size(), 1u);
    ModalSurface* popup = nullptr;
    // The popup is assigned inside the condition, so the pointer used below is the very one that
    // ended the wait.
    ASSERT_TRUE(test::waitFor([&] { return (popup = errorPopup()) != nullptr; }, 5000));
    bool says = false;
    for (auto* label : popup->findChildren<QLabel*>()) says |= label->text().contains(QStringLiteral("AE title taken"));
    EXPECT_TRUE(says);
    popup->leave();
    test::settle();
    // Closing the message must leave the edit dialog beneath it, with CT07 still typed, and the
    // list must not be fetched again.
    EXPECT_EQ(dialog(), d);
    EXPECT_EQ(field(d, "aeTitle")->text(), QStringLiteral("CT07"));
    EXPECT_EQ(searchesSent().size(), 1u);
    EXPECT_EQ(screen->reloadCount(), 0);
}

// Both rows of the list have ids, so the dialog is opened directly with a service made here.
// Modality, AE title and exam code are filled in so that the required-field check passes and the
// missing id is what stops the save.
TEST_F(RadiologyServicesScreenTest, AServiceWithoutIdIsNeverSent) {
    (void)screen->showEditDialog(RadiologyService::fromJson(parseJsonOrThrow(R"({"name":"X","modality":"CT",
        "aeTitle":"A","examCode":"E"})")));
    test::settle();
    RadiologyServiceEditDialog* d = dialog();
    ASSERT_TRUE(d);
    pressSave(d);
    // Counted over every path, since a service without an id has no known address to look for.
    EXPECT_EQ(anyPuts(), 0u);
    EXPECT_TRUE(test::waitFor([&] { return errorPopup() != nullptr; }, 5000));
    EXPECT_EQ(dialog(), d);
}

TEST_F(RadiologyServicesScreenTest, APictureOfTheServicesAndTheEditDialog) {
    test::settle();
    // Without this variable the test only checks that the windows can be drawn. When it is set,
    // the folder must already exist, because saving an image does not create it.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    const QImage list = window_->grab().toImage();
    EXPECT_FALSE(list.isNull());
    if (!folder.isEmpty()) { EXPECT_TRUE(list.save(folder + QStringLiteral("/radiology-services.png"))); }
    ASSERT_TRUE(openEdit());
    test::settle();
    const QImage edit = window_->grab().toImage();
    EXPECT_FALSE(edit.isNull());
    if (!folder.isEmpty()) { EXPECT_TRUE(edit.save(folder + QStringLiteral("/radiology-service-edit.png"))); }
}

// ---- The dashboard.

class RadiologyDashboardScreenTest : public test::DialogWindowFixture {
protected:
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // Declared after the zone, since members are built in order: 09:30 is then taken in the fixed
    // zone, and both are in place before the screen asks for today.
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};

    // No reply is registered, because this screen is expected to send no request.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        showWindow(QSize(1200, 800));
        screen = new RadiologyDashboardScreen(window_.get());
        window_->setCentralWidget(screen);
        test::settle();
    }
    RadiologyDashboardScreen* screen = nullptr;
};

TEST_F(RadiologyDashboardScreenTest, ItStartsOnTodayAndAChosenPeriodMovesTheChooserWithoutARequest) {
    EXPECT_EQ(screen->provider().startDate(), DateTime::local(2024, 5, 1, 9, 30));
    EXPECT_EQ(screen->provider().endDate(), DateTime::local(2024, 5, 1, 9, 30));
    const QString today = screen->calendar()->labelText();
    int notices = 0;
    // Connected after the screen has started, so the count covers only changes made by the test.
    QObject::connect(&screen->provider(), &RadiologyDashboardProvider::changed, [&notices] { ++notices; });

    screen->calendar()->stepForward();
    test::settle();
    // One step moves both the start and the end from 1 May to 2 May but gives a single notice, so
    // listeners do not see a half-changed period.
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(screen->provider().startDate().startOfDay(), DateTime::local(2024, 5, 2));
    EXPECT_EQ(screen->provider().endDate().startOfDay(), DateTime::local(2024, 5, 2));
    EXPECT_NE(screen->calendar()->labelText(), today);

    // The opposite direction: the period is set on the provider and the chooser has to follow it.
    // A total of 2 below also shows that the chooser's move does not come back as another change.
    screen->provider().onChangeDate(DateTime::local(2024, 6, 3, 0, 0), DateTime::local(2024, 6, 3, 23, 59));
    test::settle();
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(screen->calendar()->state().referenceDate().startOfDay(), DateTime::local(2024, 6, 3));
    EXPECT_TRUE(waitForReplies());
    // Counted over the screen's whole life, including its construction, after any pending replies
    // have been awaited.
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(RadiologyDashboardScreenTest, APictureOfTheDashboard) {
    test::settle();
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/radiology-dashboard.png"))); }
}

// ---- Both routes from the sidebar.

class RadiologyRoutesTest : public test::ServerFixture {
protected:
    // The sign-in, the menu and the search reply are prepared before the window is mounted, so
    // they are there when it starts up.
    void SetUp() override {
        ServerFixture::SetUp();
        test::signInWithMenu(prefs(), *stub, R"([{"title":"Dashboard","path":"/dashboard"},
            {"title":"Services","path":"/radiology-services"}, {"title":"Dashboard","path":"/radiology-dashboard"}])");
        stub->on("POST", HIS_LOCAL::kSearch, StubReply::json(HIS_LOCAL::page()));
        mounted_ = std::make_unique<test::MountedWindow>();
    }
    // The window is destroyed while the server fixture is still up, so its screens do not outlive
    // what they talk to.
    void TearDown() override {
        mounted_.reset();
        ServerFixture::TearDown();
    }
    // Tiles are found by path, because two menu entries share the title Dashboard. The result is
    // null until the sidebar has built its tiles, so the test waits before clicking.
    MenuListItemTile* tile(const char* path) {
        return mounted_->window().findChild<MenuListItemTile*>(QStringLiteral("menuTile:") + QLatin1String(path));
    }

    std::unique_ptr<test::MountedWindow> mounted_;
};

TEST_F(RadiologyRoutesTest, TheSidebarOpensTheServicesAndTheDashboard) {
    ASSERT_TRUE(test::waitFor([&] { return tile("/radiology-services") && tile("/radiology-dashboard"); }, 5000));
    QTest::mouseClick(tile("/radiology-services"), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return qobject_cast<RadiologyServicesScreen*>(mounted_->currentPage()); }, 5000));
    auto* services = qobject_cast<RadiologyServicesScreen*>(mounted_->currentPage());
    // Reaching the page is not enough: its table must also be filled, which shows that the fetch
    // works from the mounted window as well.
    ASSERT_TRUE(test::waitFor([&] { return services->table() && services->table()->model().rowCount() == 2; }, 5000));

    QTest::mouseClick(tile("/radiology-dashboard"), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return qobject_cast<RadiologyDashboardScreen*>(mounted_->currentPage()); }, 5000));
    // Lets open requests finish before the window is taken down.
    EXPECT_TRUE(waitForReplies());
    test::settle();
}

} // namespace
