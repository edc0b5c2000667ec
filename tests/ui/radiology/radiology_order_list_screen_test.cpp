// The radiology work list on the stub with a pinned clock and zone: the first fetch, the status
// change and its rebuilt grid on the same page, the report note, the record tab, the label
// print and a screen closed while its request is out.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "core/app/url_opener.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/store/color_tables.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/pdf_reader.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/print/print_service.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/radiology/radiology_order_list_screen.h"
#include "ui/radiology/radiology_reports_dialog.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {
namespace HIS_LOCAL {

// Builds a search reply whose first row is complete and takes the given status, while the second
// has only an id, a status and a date. The sparse row shows that a study without patient, order or
// image uid still gets a line. The 100 records at 16 a page make the 7 pages, so page 3, counted
// from 0, exists.
std::string page(const char* status) {
    return std::string(R"({"data":[{"id":"st1","status":")") + status +
           R"(","studyInstanceUid":"1.2.3","modality":"CR","dateCreated":"2024-05-01T09:00:00","patientId":"p1",
             "patient":{"id":"p1","name":[{"lastName":"Батсүх","firstName":"Дорж"}],"nationalityId":"УБ99010112",
                        "gender":"FEMALE","age":7},
             "order":{"id":"o1","visitId":"v1","specialityId":"sp1","service":{"id":"sv1","name":"Цээжний рентген"}}},
            {"id":"st2","status":"FINAL","dateCreated":"2024-05-01T08:00:00"}],"totalCount":100,"totalPage":7})";
}

} // namespace HIS_LOCAL

// Every test starts from a screen that has made its first search and shows two rows. Counts of
// searches in the tests therefore begin at one.
class RadiologyOrderListScreenTest : public test::DialogWindowFixture {
protected:
    // The zone comes before the clock because members are initialised in the order they are
    // declared, and the clock's moment is given in local time. Together they fix the day the
    // screen asks for and the time it stamps on a report.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    test::RecordingPopupPort popups;
    test::RecordingTabPort tabs;
    std::shared_ptr<std::atomic<int>> searches = std::make_shared<std::atomic<int>>(0);
    // Shared with the stub's handlers, which keep their own copy of the pointer, so the flag lives
    // as long as either side needs it. It links the two routes: a status change sets it, and the
    // next search reads it.
    std::shared_ptr<std::atomic<bool>> started = std::make_shared<std::atomic<bool>>(false);

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The base address is the stub's own, so the screen's requests end up there. The viewer
        // address stops at the uid parameter, and the study's uid is appended to it.
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nRADIOLOGY_URL=https://viewer.example/view?uid=\n");
        // The practitioner id is what a report is signed with; the report test logs in again
        // without it to see the refusal.
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "pr1"}});
        // The reply is put together at the time of each request, so the same route shows the first
        // study as booked before the change and as in progress afterwards.
        stub->on("POST", "/radiology/study/search", [searches = searches, started = started](const RecordedRequest&) {
            ++*searches;
            return StubReply::json(HIS_LOCAL::page(*started ? "ON_PROGRESS" : "BOOKED"));
        });
        // Only the flag changes here. The grid can show the new status only if the screen searches
        // again, which is what makes the reload visible to a test.
        stub->on("POST", "/radiology/study/change-status", [started = started](const RecordedRequest&) {
            *started = true;
            return StubReply::json(R"({"id":"st1","status":"ON_PROGRESS"})");
        });
        showWindow(QSize(1400, 900));
        // Created after the routes are registered, since opening the screen already sends a
        // search. As the central widget it belongs to the window from then on.
        screen = new RadiologyOrderListScreen(window_.get());
        window_->setCentralWidget(screen);
        test::settle();
        // A fatal failure in the set-up keeps the test body from running, so the tests need not
        // check again that the rows are there.
        ASSERT_TRUE(test::waitFor([&] { return rows() == 2; }, 5000));
    }

    // Gives -1 while there is no screen or no grid, for instance in the middle of a rebuild. A
    // waiting condition then simply stays false and tries again, and 0 is left to mean a grid
    // without rows.
    int rows() const { return screen && screen->table() ? screen->table()->model().rowCount() : -1; }
    // Looks the column up by its translated heading, so the tests do not depend on the column
    // order. The result is -1 when no heading matches.
    int column(const char* label) const {
        const AppTableModel& m = screen->table()->model();
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == translate(label)) return c;
        return -1;
    }
    // The default role reads the shown text; the status tests pass the colour role to read the
    // same cell's colour.
    QVariant cell(int row, const char* label, int role = Qt::DisplayRole) const {
        const AppTableModel& m = screen->table()->model();
        return m.data(m.index(row, column(label)), role);
    }
    std::vector<RecordedRequest> searchesSent() const { return stub->requestsTo("POST", "/radiology/study/search"); }
    // The count runs from the start of the test and includes the set-up's search: the first fetch
    // a test causes is number 2. More searches than asked for also satisfy the wait, so exact
    // numbers are checked separately.
    bool waitForSearches(int count) {
        return test::waitFor([&] { return int(searchesSent().size()) >= count && rows() == 2; }, 5000);
    }

    // Not owned here. A test that deletes the screen sets this to null, which rows() allows for.
    RadiologyOrderListScreen* screen = nullptr;
};

TEST_F(RadiologyOrderListScreenTest, TheFirstFetchAsksForTheDayNewestFirstSixteenRowsOnPageZero) {
    const auto sent = searchesSent();
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonOrThrow(sent[0].body);
    // The filter is a list of groups, each a list of terms. Checking both sizes makes an
    // additional condition fail the test and does not let it pass unnoticed.
    ASSERT_EQ(body["filter"].size(), 1u);
    ASSERT_EQ(body["filter"][0].size(), 1u);
    const Json& term = body["filter"][0][0];
    EXPECT_EQ(term["key"], "dateCreated");
    EXPECT_EQ(term["operation"], "BET");
    // The pinned clock says 09:30 on 1 May, and the range opens it out to the whole local day,
    // from the first second to the last.
    EXPECT_EQ(term["value"], "2024-05-01 00:00:00 - 2024-05-01 23:59:59");
    EXPECT_EQ(body["range"], Json({{"count", 16}, {"page", 0}}));
    EXPECT_EQ(body["sort"], Json::array({Json({{"ascending", false}, {"name", "dateCreated"}})}));

    // The grid takes the window's height less 200, so a window 900 high leaves it 700.
    EXPECT_EQ(screen->gridHost()->height(), window_->height() - 200);
    EXPECT_EQ(screen->table()->holder().meta().rowHeight, 34);
    EXPECT_FALSE(screen->table()->holder().meta().tableKey);
    // The name sits in the service inside the order, and the gender below arrives as a code, so
    // these two cells cover a nested value and a translated one.
    EXPECT_EQ(cell(0, "Service").toString(), QStringLiteral("Цээжний рентген"));
    EXPECT_EQ(cell(0, "Gender").toString(), translate("Female"));
}

TEST_F(RadiologyOrderListScreenTest, TheNationalIdIsNeverShownInClear) {
    // The stub sends the number in full, so the masking must happen on this side. The check for an
    // empty text matters because an empty cell would pass the next one without masking anything.
    const QString shown = cell(0, "National_id").toString();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(QStringLiteral("99010112"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("У*"))) << shown.toStdString();
}

TEST_F(RadiologyOrderListScreenTest, StartPostsTheStatusShowsThePopupAndFetchesTheSamePageAgain) {
    // Pages count from 0, so this is the fourth page, and the request carries the same 3.
    screen->table()->pagination()->goToPage(3);
    ASSERT_TRUE(waitForSearches(2));
    EXPECT_EQ(screen->page(), 3);
    EXPECT_EQ(cell(0, "Status", AppTableModel::ColorRole).value<QColor>().rgba(), material::kBlue);

    // The reload replaces the whole grid widget. The old pointer is kept only to be compared with
    // the new one and is not used to reach the widget again.
    QWidget* before = screen->table();
    screen->table()->handleRowMenuChoice(0, QStringLiteral("Start"));
    // All three conditions are needed: a new grid alone may still be empty, and the old grid
    // already has two rows.
    ASSERT_TRUE(test::waitFor([&] { return screen->table() != before && searchesSent().size() >= 3 && rows() == 2; }, 5000));
    const auto changes = stub->requestsTo("POST", "/radiology/study/change-status");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].body, R"({"studyId":"st1","status":"ON_PROGRESS"})");
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Successful"));
    const Json again = parseJsonOrThrow(searchesSent().back().body);
    // The new grid did not exist when page 3 was chosen, so the page must have been kept outside
    // it by the screen.
    EXPECT_EQ(again["range"], Json({{"count", 16}, {"page", 3}}));
    // The row was blue while booked. Amber comes from the status in the new search reply, which
    // changed with the flag.
    EXPECT_EQ(cell(0, "Status", AppTableModel::ColorRole).value<QColor>().rgba(), material::kAmber);
}

TEST_F(RadiologyOrderListScreenTest, ARefusedChangeShowsTheServersMessageAndKeepsTheGrid) {
    // Takes the place of the route from the set-up. It does not set the flag, and the status 400
    // makes the screen treat the message as an error.
    stub->on("POST", "/radiology/study/change-status", StubReply::json(R"({"message":"Study is locked"})", 400));
    QWidget* before = screen->table();
    screen->table()->handleRowMenuChoice(0, QStringLiteral("Start"));
    ASSERT_TRUE(test::waitFor([&] { return !popups.shown.empty(); }, 5000));
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Study is locked"));
    // What follows checks that something did not happen, so a rebuild or a search still in the
    // queue is first given time to show itself.
    test::settle();
    // The same pointer means the grid was not rebuilt, unlike after a change that went through.
    EXPECT_EQ(screen->table(), before);
    EXPECT_EQ(searchesSent().size(), 1u);
}

TEST_F(RadiologyOrderListScreenTest, APeriodChangeOnPageThreeFetchesPageThreeOfTheNewPeriod) {
    screen->table()->pagination()->goToPage(3);
    ASSERT_TRUE(waitForSearches(2));
    screen->calendar()->stepForward();
    ASSERT_TRUE(waitForSearches(3));
    const Json body = parseJsonOrThrow(searchesSent().back().body);
    EXPECT_EQ(body["range"], Json({{"count", 16}, {"page", 3}}));
    // Only a difference from the first day is required; how far one step moves the period is left
    // to the calendar.
    EXPECT_NE(body["filter"][0][0]["value"], "2024-05-01 00:00:00 - 2024-05-01 23:59:59");
    // The page turn also led to a search but does not count as a reload. Only the period change
    // does.
    EXPECT_EQ(screen->reloadCount(), 1);
}

TEST_F(RadiologyOrderListScreenTest, APageSizeChosenInThePagingBarIsBackToSixteenAfterAReload) {
    screen->table()->pagination()->choosePageSize(50);
    ASSERT_TRUE(waitForSearches(2));
    EXPECT_EQ(parseJsonOrThrow(searchesSent().back().body)["range"]["count"], 50);
    // The chosen 50 belongs to the grid that this reload throws away, so the next request is back
    // to the screen's own 16.
    screen->onChangeDateValue(DateTime::local(2024, 5, 1, 0, 0), DateTime::local(2024, 5, 2, 0, 0));
    ASSERT_TRUE(waitForSearches(3));
    const Json body = parseJsonOrThrow(searchesSent().back().body);
    EXPECT_EQ(body["range"]["count"], 16);
    // The end is given as midnight at the start of 2 May, and the request stretches it to 23:59:59
    // so that the last day is included in full.
    EXPECT_EQ(body["filter"][0][0]["value"], "2024-05-01 00:00:00 - 2024-05-02 23:59:59");
}

TEST_F(RadiologyOrderListScreenTest, AReportPostsTheTextWithTheReportDateAndLeavesTheRows) {
    stub->on("POST", "/radiology/report/", StubReply::json(R"({"id":"r1"})"));
    (void)screen->report(RadiologyStudy::fromJson(parseJsonOrThrow(R"({"id":"st1"})")), QStringLiteral("Хэвийн"));
    ASSERT_TRUE(test::waitFor([&] { return !popups.shown.empty(); }, 5000));
    const auto sent = stub->requestsTo("POST", "/radiology/report/");
    ASSERT_EQ(sent.size(), 1u);
    // Both sides are parsed, so key order and the way the Cyrillic text is written do not matter.
    // The date is the pinned clock's local time with milliseconds and no zone.
    EXPECT_EQ(parseJsonOrThrow(sent[0].body),
              parseJsonOrThrow(R"({"studyId":"st1","reportText":"Хэвийн","reportedById":"pr1","reportDate":"2024-05-01T09:30:00.000"})"));
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Radiology_report_created"));
    // A report changes nothing the list shows, so no second search is made.
    EXPECT_EQ(searchesSent().size(), 1u);

    // This login has no practitioner id. The report must be refused before anything is sent, which
    // is why the number of posted reports stays at one below.
    prefs().setLoggedInUser(Json{{"exp", 4102444800}});
    (void)screen->report(RadiologyStudy::fromJson(parseJsonOrThrow(R"({"id":"st1"})")), QStringLiteral("Хэвийн"));
    test::settle();
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("User not logged in"));
    EXPECT_EQ(stub->requestsTo("POST", "/radiology/report/").size(), 1u);
}

TEST_F(RadiologyOrderListScreenTest, TheOpenRecordTabFetchesTheSpecialityNameAndEncodesIt) {
    // The name has a space, an ampersand and an equals sign on purpose. In the path they become
    // %20, %26 and %3D; left as they are, the ampersand would end the parameter early and start
    // another.
    stub->on("GET", "/main/speciality/sp1", StubReply::json(R"({"id":"sp1","name":"Рентген & CT=1"})"));
    // The control that opens the record is a widget laid over column 1 of the first row, so it is
    // fetched from the view and clicked like a real button.
    QWidget* open = screen->table()->view()->indexWidget(screen->table()->model().index(0, 1));
    ASSERT_TRUE(open);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !tabs.opened.empty(); }, 5000));
    // The name is built by the model from the same reply, so the test does not fix how a full name
    // is put together.
    EXPECT_EQ(tabs.opened[0].title, "EMR (" + RadiologyStudy::fromJson(parseJsonOrThrow(HIS_LOCAL::page("BOOKED"))["data"][0]).patient->fullName() + ") - Rad");
    EXPECT_EQ(tabs.opened[0].path,
              "/emr-home?visitId=v1&studyId=st1&emrType=radiology&patientId=p1&speciality=%D0%A0%D0%B5%D0%BD%D1%82%D0%B3%D0%B5%D0%BD%20%26%20CT%3D1&specialityId=sp1");
}

TEST_F(RadiologyOrderListScreenTest, TheViewerOpensTheUidThroughTheOpenerAndNothingWithoutOne) {
    // The opener is owned by whoever it is handed to in the next line. This pointer is only for
    // reading what was opened and is not to be used once the opener is replaced at the end.
    auto* opener = new RecordingUrlOpener;
    setUrlOpener(std::unique_ptr<UrlOpener>(opener));
    screen->table()->handleRowMenuChoice(0, QStringLiteral("View_image"));
    // The second study has no uid, so the count of one below belongs to the first row alone.
    screen->table()->handleRowMenuChoice(1, QStringLiteral("View_image"));
    ASSERT_EQ(opener->opened().size(), 1);
    EXPECT_EQ(opener->opened()[0].toString(), QStringLiteral("https://viewer.example/view?uid=1.2.3"));
    setUrlOpener(nullptr);
}

TEST_F(RadiologyOrderListScreenTest, TheLabelPrintsOnOnePageThroughThePrintService) {
    // Declared before the service that writes into it, so the folder is still there for as long as
    // the test reads the job.
    QTemporaryDir jobs;
    auto folder = std::make_shared<print::FolderPrintService>(jobs.path());
    print::installPrintService(folder);
    screen->table()->handleRowMenuChoice(0, QStringLiteral("Print"));
    // The job is not finished when the menu call returns, so the test waits for the file to be
    // listed.
    ASSERT_TRUE(test::waitFor([&] { return folder->written().size() == 1; }, 5000));
    QFile written(folder->written().front());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const test::PdfFile pdf(written.readAll());
    EXPECT_EQ(pdf.pages(), 1);
    const QString text = pdf.text(1);
    EXPECT_TRUE(test::holds(text, QStringLiteral("Цээжний рентген"))) << text.toStdString();
    // The reply has the date with a T in the middle; the label prints it with a space, so the text
    // shows that it was formatted.
    EXPECT_TRUE(test::holds(text, QStringLiteral("2024-05-01 09:00:00"))) << text.toStdString();
    print::installPrintService(nullptr);
}

TEST_F(RadiologyOrderListScreenTest, TheReportsDialogSearchesTheStudysReportsNewestFirst) {
    stub->on("POST", "/radiology/report/search", StubReply::json(R"({"data":[
        {"id":"r2","reportText":"Second","dateCreated":"2024-05-01T10:00:00","reportedBy":{"name":[{"lastName":"Ган","firstName":"Оюун"}]}},
        {"id":"r1","reportText":"First","dateCreated":"2024-05-01T09:00:00"}]})"));
    // Creating the dialog is enough to send its search; it is not shown here and is deleted by
    // hand at the end.
    auto* dialog = new RadiologyReportsDialog(window_.get(), "st1");
    ASSERT_TRUE(test::waitFor([&] { return dialog->reports().size() == 2; }, 5000));
    const auto sent = stub->requestsTo("POST", "/radiology/report/search");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonOrThrow(sent[0].body);
    ASSERT_EQ(body["filter"].size(), 1u);
    ASSERT_EQ(body["filter"][0].size(), 1u);
    EXPECT_EQ(body["filter"][0][0]["key"], "studyId");
    EXPECT_EQ(body["filter"][0][0]["operation"], "eq");
    EXPECT_EQ(body["filter"][0][0]["value"], "st1");
    // Up to 100 reports are asked for at once, which goes with the missing paging bar checked
    // below.
    EXPECT_EQ(body["range"], Json({{"count", 100}, {"page", 0}}));
    EXPECT_EQ(body["sort"], Json::array({Json({{"ascending", false}, {"name", "dateCreated"}})}));
    EXPECT_EQ(dialog->title(), translate("Notes"));
    AppTable* table = dialog->table();
    // The older report has no author, and it still gets its row.
    EXPECT_EQ(table->model().rowCount(), 2);
    EXPECT_EQ(table->holder().meta().rowHeight, 50);
    EXPECT_FALSE(table->pagination());
    EXPECT_FALSE(table->headerSearch());
    delete dialog;
}

TEST_F(RadiologyOrderListScreenTest, AScreenClosedDuringARequestShowsNothing) {
    screen->table()->handleRowMenuChoice(0, QStringLiteral("Start"));
    // The screen goes away right after the request is started, without letting events run in
    // between, so the reply finds no screen to report to.
    delete screen;
    screen = nullptr;
    // The reply has to come in before the popups are checked; otherwise the list would be empty
    // merely because nothing had arrived yet.
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(RadiologyOrderListScreenTest, APictureOfTheWorkList) {
    test::settle();
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is written only when this variable names a folder. Without it the test still
    // checks that the window can be drawn.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) { EXPECT_TRUE(picture.save(folder + QStringLiteral("/radiology-work-list.png"))); }
}

} // namespace
