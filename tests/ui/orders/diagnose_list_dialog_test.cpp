// The diagnosis and DRG search dialog against the loopback stub: the first query of its core,
// header searches, paging, ticking and Apply, and an empty grid after a failed search.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/base/delay_timer.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/orders/diagnose_list_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_header_search.h"
#include "ui/common/table/table_pagination.h"

namespace his {

using test::RecordedRequest;
using test::StubReply;

namespace {

constexpr const char* kDrgPath = "/solr/drg1/select";

// A missing parameter gives a marker text, which keeps it apart from one that was sent empty.
std::string param(const RecordedRequest& request, const std::string& key) {
    const auto it = request.params.find(key);
    return it == request.params.end() ? std::string("<none>") : it->second;
}

// Builds one page of the index's answer with the documents from `from` to `from + count - 1`. Ids
// are unique, while codes repeat every ten: documents 2 and 12 both have K52. `found` is the total
// reported and is independent of how many documents the page holds, which is what lets the pager
// show several pages.
std::string drgPage(int from, int count, int found) {
    Json docs = Json::array();
    for (int i = from; i < from + count; ++i)
        docs.push_back(Json{{"id", "g" + std::to_string(i)}, {"icd10code", "K5" + std::to_string(i % 10)},
                            {"drgnamel", "Бүлэг " + std::to_string(i)}, {"amounthi", "125000"}});
    return Json{{"response", {{"numFound", found}, {"start", from}, {"docs", docs}}}}.dump();
}

// Opens the dialog on a real window over the stub. open() starts it, answered() waits until a
// search is shown in the table, and `applied` collects what Apply hands on.
class DiagnoseListDialogTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The translator is shared by the whole process, so texts left by other tests are cleared
        // here and this fixture's own are cleared in TearDown.
        Translator::instance().clear();
        Translator::instance().install("en", {{"Diagnoses", "Diagnoses"}, {"ICD_10", "ICD-10"}, {"Search_failed", "Search failed"}});
        Translator::instance().setLanguage("en");
        // Without a pause, a second press on the same button counts at once. The ticking test
        // presses Apply twice.
        AppSolidButton::setPauseMs(0);
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1400, 900);
        window_->show();
        test::settle();
        // Pages out of 120: the start and rows parameters pick the page.
        stub->on("GET", kDrgPath, [](const RecordedRequest& request) {
            // std::stoi throws on the marker that param() gives for a missing key, so this reply
            // needs both start and rows in every query.
            const int start = std::stoi(param(request, "start"));
            const int rows = std::stoi(param(request, "rows"));
            // The last page is cut to what remains: start 100 with 50 rows gives 120 - 100 = 20
            // documents.
            return StubReply::json(drgPage(start, std::min(rows, 120 - start), 120));
        });
    }
    void TearDown() override {
        // The window goes before the base fixture is torn down, and settle lets the event loop
        // finish what its removal leaves behind.
        window_.reset();
        test::settle();
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // Starts the dialog and finds it among the top-level widgets. Nothing is settled in between,
    // so the dialog has to be visible by the time the call returns. The visibility check matters
    // when a test opens a second dialog, as a closed one of the same name may still exist. Null
    // means none is shown.
    DiagnoseListDialog* open(const std::string& core = "drg1") {
        task_.emplace(DiagnoseListDialog::open(window_.get(), core, [this](const SolrDiagnose& doc) { applied.push_back(doc); }));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "diagnoseListDialog" && w->isVisible()) return qobject_cast<DiagnoseListDialog*>(w);
        return nullptr;
    }
    std::vector<RecordedRequest> sent(const char* path = kDrgPath) const { return stub->requestsTo("GET", path); }
    // `requests` is the total for that path since the test began, not the number of new ones. The
    // three waits build on each other: the request is out, the reply is in, and the table has
    // stopped loading. A reply alone doesn't mean the rows are in the model.
    bool answered(DiagnoseListDialog* dialog, std::size_t requests, const char* path = kDrgPath) {
        return his::test::waitFor([&] { return sent(path).size() == requests; }, 5000) && waitForReplies() &&
               his::test::waitFor([&] { return !dialog->table()->holder().isLoading(); }, 5000);
    }
    // A header cell hands its text on after its pause, the table searches after its own and not
    // before: `before` requests until then.
    void pauseAfterTyping(ManualTimers& timers, std::size_t before) {
        // The two pauses run one after the other, because the table's timer starts only when the
        // cell passes its text on. They are therefore advanced separately. Stopping 1 ms short
        // shows that the search is not early, and the last millisecond releases it. The caller
        // then waits for the request itself.
        timers.advance(std::chrono::milliseconds(TableSearchCell::kTextDelayMs));
        timers.advance(AppTableProvider::kSearchDelay - std::chrono::milliseconds(1));
        test::settle();
        EXPECT_EQ(sent().size(), before);
        timers.advance(std::chrono::milliseconds(1));
    }
    // visualRect gives viewport coordinates, so the clicks have to go to the view's viewport and
    // not to the view. The row must be scrolled into sight, as the low rows used here are.
    QPoint cellCentre(DiagnoseListDialog* dialog, int row, int section) const {
        AppTable* table = dialog->table();
        return table->view()->visualRect(table->model().index(row, section)).center();
    }

    std::unique_ptr<QMainWindow> window_;
    // Ready once the dialog has closed, which is how the tests tell a closed dialog from one that
    // stayed. A second open() replaces it.
    std::optional<QCoro::Task<void>> task_;
    std::vector<SolrDiagnose> applied;
};

TEST_F(DiagnoseListDialogTest, OpensOnTheCoresDefaultQueryInTheFullWidthFrame) {
    DiagnoseListDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Diagnoses");
    EXPECT_EQ(dialog->bodyWidth(), window_->width());
    ASSERT_TRUE(answered(dialog, 1));
    const RecordedRequest first = sent()[0];
    EXPECT_EQ(first.method, "GET");
    // Looking for the text at position 0 only makes this a "starts with" check. The raw query is
    // still percent-encoded, %3A%2A being `:*`, while param() gives the decoded form.
    EXPECT_EQ(first.query.rfind("indent=true&q.op=OR&q=icd10code%3A%2A&start=0&rows=50&useParams", 0), 0u);
    EXPECT_EQ(param(first, "q"), "icd10code:*");
    EXPECT_TRUE(first.body.empty());
    test::settle();
    AppTable* table = dialog->table();
    EXPECT_EQ(table->model().rowCount(), 50);
    EXPECT_EQ(table->model().columnCount(), 13);
    EXPECT_EQ(table->model().headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "ICD-10");
    EXPECT_EQ(table->model().data(table->model().index(0, 1), Qt::DisplayRole).toString(), "1");
    // Row 2 holds document 2, whose code is K5 followed by 2 % 10.
    EXPECT_EQ(table->model().data(table->model().index(2, 4), Qt::DisplayRole).toString(), "K52");
    // The index sends the amount as plain digits in a text. The grouping and the currency sign are
    // added for display.
    EXPECT_EQ(table->model().data(table->model().index(0, 10), Qt::DisplayRole).toString(), "125,000₮");
    // 120 documents at 50 a page make pages of 50, 50 and 20.
    EXPECT_EQ(table->pagination()->pageCount(), 3);
    EXPECT_FALSE(dialog->failedNote()->isVisible());
    EXPECT_EQ(qobject_cast<AppSolidButton*>(dialog->applyButton())->text(), "Apply");
    EXPECT_EQ(qobject_cast<AppOutlinedButton*>(dialog->closeButton())->text(), "Close");

    // Close leaves without handing anything on.
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(task_->isReady());
    EXPECT_TRUE(applied.empty());

    // Another core is searched under its own path and opens on a query for everything, not on one
    // for icd10code.
    DiagnoseListDialog* icd = open("ICDALL");
    stub->on("GET", "/solr/ICDALL/select", StubReply::json(R"({"response":{"numFound":1,"docs":[{"codeValue":"A00"}]}})"));
    ASSERT_TRUE(answered(icd, 1, "/solr/ICDALL/select"));
    EXPECT_EQ(param(sent("/solr/ICDALL/select")[0], "q"), "*:*");
    icd->leave();
}

TEST_F(DiagnoseListDialogTest, HeaderSearchAndPagingReachTheIndexQuery) {
    // Made before the dialog, so that the delays started by typing pass only when the test
    // advances them.
    ManualTimers timers;
    DiagnoseListDialog* dialog = open();
    ASSERT_TRUE(answered(dialog, 1));
    dialog->table()->pagination()->goToPage(2);
    ASSERT_TRUE(answered(dialog, 2));
    // Pages count from 0: page 2 at 50 a page starts at 100 and has 20 documents left.
    EXPECT_EQ(param(sent()[1], "start"), "100");
    EXPECT_EQ(dialog->table()->model().rowCount(), 20);

    TableSearchCell* icd = dialog->table()->headerSearch()->cell(4);
    ASSERT_NE(icd, nullptr);
    QTest::keyClicks(icd->editor()->lineEdit(), "k5");
    pauseAfterTyping(timers, 2);
    ASSERT_TRUE(answered(dialog, 3));
    test::settle();
    EXPECT_EQ(sent().size(), 3u);  // one search after the pause in typing
    EXPECT_EQ(param(sent()[2], "q.op"), "AND");
    // The typed k5 is put in upper case and given a trailing star, which makes it a prefix search.
    EXPECT_EQ(param(sent()[2], "q"), "icd10code:K5*");
    EXPECT_EQ(param(sent()[2], "start"), "0");  // back to the first page

    TableSearchCell* name = dialog->table()->headerSearch()->cell(7);
    QTest::keyClicks(name->editor()->lineEdit(), "a b");
    pauseAfterTyping(timers, 3);
    ASSERT_TRUE(answered(dialog, 4));
    // The space is escaped with a backslash so that the query parser keeps "A B" as one term. Both
    // filled cells are joined with AND, in column order.
    EXPECT_EQ(param(sent()[3], "q"), "icd10code:K5* AND drgnamel:A\\ B*");

    icd->editor()->lineEdit()->clear();
    name->editor()->lineEdit()->clear();
    pauseAfterTyping(timers, 4);
    // Waits for the query text and not for a request count, so it holds whether clearing two cells
    // leads to one search or two.
    ASSERT_TRUE(his::test::waitFor([&] { return param(sent().back(), "q") == "icd10code:*"; }, 5000));
    EXPECT_EQ(param(sent().back(), "q.op"), "OR");
    dialog->leave();
}

TEST_F(DiagnoseListDialogTest, TheChosenPageSizeIsWhatTheIndexIsAskedFor) {
    DiagnoseListDialog* dialog = open();
    ASSERT_TRUE(answered(dialog, 1));
    TablePagination* pager = dialog->table()->pagination();
    ASSERT_NE(pager->pageSizeChoice(), nullptr);
    pager->choosePageSize(20);
    ASSERT_TRUE(answered(dialog, 2));
    EXPECT_EQ(param(sent()[1], "rows"), "20");
    EXPECT_EQ(param(sent()[1], "start"), "0");
    test::settle();
    EXPECT_EQ(dialog->table()->model().rowCount(), 20);
    // 120 documents at 20 a page make 6 pages, and page 3 then starts at 3 * 20 = 60.
    EXPECT_EQ(pager->pageCount(), 6);
    pager->goToPage(3);
    ASSERT_TRUE(answered(dialog, 3));
    EXPECT_EQ(param(sent()[2], "rows"), "20");
    EXPECT_EQ(param(sent()[2], "start"), "60");
    dialog->leave();
}

TEST_F(DiagnoseListDialogTest, ApplyHandsOnTheFirstTickedDocumentOnly) {
    DiagnoseListDialog* dialog = open();
    ASSERT_TRUE(answered(dialog, 1));
    test::settle();
    // Nothing ticked: Apply does nothing and the dialog stays.
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(task_->isReady());
    EXPECT_TRUE(applied.empty());

    // Row 3 is ticked before row 1 on purpose, so that the order of ticking and the order of rows
    // give different answers.
    QTest::mouseClick(dialog->table()->view()->viewport(), Qt::LeftButton, {}, cellCentre(dialog, 3, 0));
    QTest::mouseClick(dialog->table()->view()->viewport(), Qt::LeftButton, {}, cellCentre(dialog, 1, 0));
    ASSERT_EQ(dialog->holder().selected().size(), 2u);
    // Unticking every row keeps the last choice.
    QTest::mouseClick(dialog->table()->view()->viewport(), Qt::LeftButton, {}, cellCentre(dialog, 3, 0));
    QTest::mouseClick(dialog->table()->view()->viewport(), Qt::LeftButton, {}, cellCentre(dialog, 1, 0));
    // The table's ticks and the dialog's choice are separate states: the ticks are gone here,
    // while the choice still holds one document.
    EXPECT_TRUE(dialog->table()->holder().checkedRows().empty());
    ASSERT_EQ(dialog->holder().selected().size(), 1u);
    // Ticked again in the same order. Apply must hand on g3, so the choice kept from before must
    // not stand ahead of the new ticks.
    QTest::mouseClick(dialog->table()->view()->viewport(), Qt::LeftButton, {}, cellCentre(dialog, 3, 0));
    QTest::mouseClick(dialog->table()->view()->viewport(), Qt::LeftButton, {}, cellCentre(dialog, 1, 0));
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].toJson()["id"], "g3");
    EXPECT_EQ(applied[0].toJson()["drgnamel"], "Бүлэг 3");
    EXPECT_TRUE(task_->isReady());
}

TEST_F(DiagnoseListDialogTest, AFailedSearchShowsAnEmptyGridThatSaysSo) {
    DiagnoseListDialog* dialog = open();
    ASSERT_TRUE(answered(dialog, 1));
    // Replaces the paging reply from SetUp for the same path. Going to another page is what sets
    // off the next search.
    stub->on("GET", kDrgPath, StubReply::json(R"({"error":"index down"})", 502));
    dialog->table()->pagination()->goToPage(1);
    ASSERT_TRUE(answered(dialog, 2));
    test::settle();
    // The 50 rows of the first answer must not stay on screen, where they would pass for the
    // result of the failed search.
    EXPECT_EQ(dialog->table()->model().rowCount(), 0);
    EXPECT_TRUE(dialog->failedNote()->isVisible());
    EXPECT_EQ(dialog->failedNote()->text(), "Search failed");

    stub->on("GET", kDrgPath, StubReply::json(drgPage(0, 2, 2)));
    dialog->table()->pagination()->goToPage(0);
    ASSERT_TRUE(answered(dialog, 3));
    test::settle();
    EXPECT_EQ(dialog->table()->model().rowCount(), 2);
    // A search that succeeds takes the note away again, so the failure doesn't outlast the next
    // answer.
    EXPECT_FALSE(dialog->failedNote()->isVisible());
    dialog->leave();
}

} // namespace

} // namespace his
