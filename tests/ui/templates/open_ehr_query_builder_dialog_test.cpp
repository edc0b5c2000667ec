// The openEHR query builder on the stub: a template chosen in its field, chips ticked and
// unticked, "Apply" and the caption only with a tick, the result table (basic above nine ticked
// paths, full otherwise) with its row numbers, start times and patients, and a failed query.
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/templates/open_ehr_query_builder_dialog.h"

namespace his::open_ehr_query_builder_dialog_test {

using test::StubReply;

// Used both to register the stub's answers and to look up the requests sent, so the two cannot
// drift apart.
constexpr const char* kAqlPath = "/encounter/ehrbase/aql";

// A template of `count` text fields under one observation.
std::string treeOf(int count) {
    std::string childs;
    // For i = 2 this adds a field "f2" named "Field 2" whose path ends in
    // items[at0002]/value/value. The extra "0" below ten keeps the node number at four digits, so
    // 9 gives at0009 and 10 gives at0010.
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        childs += std::string(childs.empty() ? "" : ",") + R"({"id":"f)" + n + R"(","abv":"f)" + n +
                  R"(","name":"Field )" + n + R"(","type":"DV_TEXT","aqlPath":"/content[openEHR-EHR-OBSERVATION.exam.v1]/data[at0001]/items[at00)" +
                  (i < 10 ? "0" : "") + n + R"(]/value/value"})";
    }
    // The tree is stored under "t1", the same id that chooseTemplate gives its template.
    return R"({"t1":{"id":"root","name":"Exam","childs":[{"id":"o1","abv":"o1","name":"Exam","type":"OBSERVATION","childs":[)" +
           childs + "]}]}}";
}

// Must match the aqlPath written by treeOf character for character, since the tests compare it
// with the dialog's selection and search for it in the sent query.
std::string pathOf(int i) {
    return std::string("/content[openEHR-EHR-OBSERVATION.exam.v1]/data[at0001]/items[at00") + (i < 10 ? "0" : "") +
           std::to_string(i) + "]/value/value";
}

// Rows of the first field, the start time and the EHR id.
std::string answerOf(int rows) {
    std::string list;
    // Row 0 is "Finding 1", 2025-03-01T09:30:00, "e1"; row 1 is "Finding 2", the 2nd, "e2". The
    // remainder by 9 keeps the day between 1 and 9, so it stays one digit behind the fixed "0",
    // and the tenth row starts again at day 1.
    for (int i = 0; i < rows; ++i)
        list += std::string(list.empty() ? "" : ",") + R"(["Finding )" + std::to_string(i + 1) +
                R"(","2025-03-0)" + std::to_string(i % 9 + 1) + R"(T09:30:00",")" + (i % 2 ? "e2" : "e1") + R"("])";
    // The columns have only placeholder names such as "#0"; what they hold is told by their paths.
    // Their order must be that of the cells in each row.
    return R"({"meta":{"resultsize":)" + std::to_string(rows) + R"(,"fetch":50},"q":"x","columns":[)"
           R"({"name":"#0","path":"a_a)" + pathOf(0) + R"("},{"name":"#1","path":"a_a/context/start_time/value"},)"
           R"({"name":"#2","path":"e/ehr_id/value"}],"rows":[)" + list + "]}";
}

// Drives the dialog through its real widgets against stubbed answers. A test opens the dialog,
// chooses a template, ticks chips and applies, in that order, because the chips appear only with a
// template and "Apply" only with a tick. Registering an answer again for the same address replaces
// the earlier one, which tests use to change the defaults set here.
class OpenEhrQueryBuilderDialogTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        // The base set-up runs first because the stub is used straight after it.
        DialogWindowFixture::SetUp();
        stub->on("POST", "/encounter/template/elements", StubReply::json(treeOf(3)));
        // The two patients carry "e1" and "e2", the EHR ids that answerOf spreads over its rows,
        // so each row can be matched to a patient.
        stub->on("POST", "/encounter/patient/patients",
                 StubReply::json(R"([{"id":"p1","ehrId":"e1","firstName":"Болд","lastName":"Дорж"},)"
                                 R"({"id":"p2","ehrId":"e2","firstName":"Сараа","lastName":"Бат"}])"));
        showWindow(QSize(1400, 900));
    }

    // Starts the modal dialog as a coroutine and returns while it is still open, so the test can
    // go on working with it.
    OpenEhrQueryBuilderDialog* open() {
        // Suggestions are never needed: chooseTemplate hands its item straight to the field.
        AutocompleteSearch search = [](QString) { return noSuggestions(); };
        auto* dialog = new OpenEhrQueryBuilderDialog(window_.get(), std::move(search));
        // Kept in the fixture so the pending task outlives this method.
        task.emplace(showModal(dialog));
        test::settle();
        return dialog;
    }
    static QCoro::Task<std::vector<AutocompleteItem>> noSuggestions() { co_return std::vector<AutocompleteItem>(); }
    // The "q" of the latest query sent, or an empty string when none was sent or the body has no
    // such entry.
    std::string lastQuery() const {
        const auto seen = stub->requestsTo("POST", kAqlPath);
        return seen.empty() ? std::string() : Json::parse(seen.back().body).value("q", std::string());
    }
    // Passes the template as the JSON value of a suggestion, then waits for the tree to load and
    // the expected number of chips to stand there. The count is part of the wait, so a wrong one
    // shows up as a timeout. A failed ASSERT leaves only this helper, not the calling test.
    void chooseTemplate(OpenEhrQueryBuilderDialog* dialog, std::size_t chips) {
        Template t(std::string("t1"), std::string("Үзлэг"));
        t.nodeId = "openEHR-EHR-COMPOSITION.exam.v1";
        dialog->templateField()->choose(AutocompleteItem{QStringLiteral("Үзлэг"), QString::fromStdString(t.toJson().dump())});
        ASSERT_TRUE(test::waitFor([&] { return !dialog->holder().treeLoading() && dialog->chips().size() == chips; }));
        test::settle();
    }
    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    // Clicks "Apply" and waits for the run and the patient lookup to end.
    void apply(OpenEhrQueryBuilderDialog* dialog) {
        // Read before the click. Both busy flags are still false until the run starts, so without
        // a changed key the wait could end at once on the old table.
        const int key = dialog->holder().tableKey();
        click(dialog->applyButton());
        ASSERT_TRUE(test::waitFor([&] {
            return dialog->holder().tableKey() != key && !dialog->holder().running() && !dialog->holder().lookingUp();
        }));
        test::settle();
    }
    static QStringList headers(AppTable* table) {
        QStringList out;
        // Read from the model, so columns scrolled out of view are included too.
        for (int s = 0; s < table->model().columnCount(); ++s)
            out << table->model().headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }

    // Collects the popups shown during a test, so a failure can be checked without a window to
    // close.
    test::RecordingPopupPort popups;
    // Result of the open dialog; empty until open() is called.
    std::optional<QCoro::Task<std::optional<QVariant>>> task;
};

TEST_F(OpenEhrQueryBuilderDialogTest, ChipsTickAndUntick) {
    OpenEhrQueryBuilderDialog* dialog = open();
    EXPECT_TRUE(dialog->chips().empty());
    EXPECT_FALSE(dialog->applyButton()->isVisible());
    EXPECT_FALSE(dialog->columnsCaption()->isVisible());
    chooseTemplate(dialog, 3);
    // The same chip widgets are clicked and read to the end of the test, so a tick must change
    // them in place and not rebuild the row.
    const auto chips = dialog->chips();
    EXPECT_EQ(chips[0]->text(), "Field 0");
    // Ticked as 2 and then 0 on purpose: the selection below keeps the order of ticking, not that
    // of the chips.
    click(chips[2]);
    click(chips[0]);
    EXPECT_TRUE(chips[0]->isChecked());
    EXPECT_FALSE(chips[1]->isChecked());
    EXPECT_TRUE(chips[2]->isChecked());
    EXPECT_EQ(dialog->holder().selection(), (std::vector<std::string>{pathOf(2), pathOf(0)}));
    EXPECT_TRUE(dialog->applyButton()->isVisible());
    EXPECT_TRUE(dialog->columnsCaption()->isVisible());
    // With the first untick one path is still chosen; only the second empties the selection and
    // hides the button and the caption.
    click(chips[2]);
    click(chips[0]);
    EXPECT_FALSE(chips[0]->isChecked());
    EXPECT_TRUE(dialog->holder().selection().empty());
    EXPECT_FALSE(dialog->applyButton()->isVisible());
    EXPECT_FALSE(dialog->columnsCaption()->isVisible());
    // The chip area has a bounded height, so a template with many fields cannot push the table out
    // of the dialog.
    EXPECT_LE(dialog->findChild<QWidget*>(QStringLiteral("aqlChipsScroll"))->maximumHeight(), 200);
    // The work list's icon opens the dialog by its name.
    DialogRegistry registry;
    registerOpenEhrQueryBuilderDialog(registry);
    EXPECT_TRUE(registry.has(templates_dialogs::kQueryBuilder.dialogName()));
}

TEST_F(OpenEhrQueryBuilderDialogTest, TheTableIsBasicAboveNineTickedPathsAndShowsTheRun) {
    // Replaces the three-field tree of the set-up. It must come before the template is chosen, as
    // that is when the tree is fetched.
    stub->on("POST", "/encounter/template/elements", StubReply::json(treeOf(10)));
    stub->on("POST", kAqlPath, StubReply::json(answerOf(3)));
    OpenEhrQueryBuilderDialog* dialog = open();
    chooseTemplate(dialog, 10);
    // Nine is the last count that still gives the full table; the tenth tick further down crosses
    // the bound.
    for (int i = 0; i < 9; ++i) click(dialog->chips()[std::size_t(i)]);
    apply(dialog);
    AppTable* table = dialog->table();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->holder().meta().type, EnumTableType::full);
    // Nine paths are ticked but the answer has three columns, so the headers follow the answer,
    // with the row number in front. "Field 0" is found through the column's path, as the answer
    // itself calls it "#0".
    EXPECT_EQ(headers(table), (QStringList{"№", "Field 0", translate("Date_created"), translate("Patient")}));
    ASSERT_EQ(table->model().rowCount(), 3);
    EXPECT_EQ(table->model().index(0, 0).data(Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(table->model().index(0, 1).data(Qt::DisplayRole).toString(), "Finding 1");
    // The "T" of the stored time gives way to a space for display.
    EXPECT_EQ(table->model().index(0, 2).data(Qt::DisplayRole).toString(), "2025-03-01 09:30:00");
    EXPECT_FALSE(table->model().index(0, 3).data(Qt::DisplayRole).toString().isEmpty());

    click(dialog->chips()[9]);
    apply(dialog);
    EXPECT_NE(dialog->table(), table);  // built afresh for the run
    EXPECT_EQ(dialog->table()->holder().meta().type, EnumTableType::basic);
    // The query sent last must hold the newly ticked tenth path, so the second run did not reuse
    // the first query.
    EXPECT_NE(lastQuery().find(pathOf(9)), std::string::npos);
}

TEST_F(OpenEhrQueryBuilderDialogTest, AFailedQueryShowsThePopupAndAnEmptyTable) {
    stub->on("POST", kAqlPath, StubReply::json(answerOf(2)));
    OpenEhrQueryBuilderDialog* dialog = open();
    chooseTemplate(dialog, 3);
    // One tick is needed, since "Apply" is not visible without any.
    click(dialog->chips()[0]);
    apply(dialog);
    EXPECT_EQ(dialog->table()->model().rowCount(), 2);
    // From here on the same address answers with status 400, after a first run that did fill the
    // table.
    stub->on("POST", kAqlPath, StubReply::json(R"({"message":"Could not parse AQL"})", 400));
    // The helper waits for a new table key, so a failed run has to change the key and clear its
    // busy flags just like a good one.
    apply(dialog);
    // The two rows of the earlier run must not stay, or they would pass for the answer to the
    // failed query.
    EXPECT_EQ(dialog->table()->model().rowCount(), 0);
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "error");
}

TEST_F(OpenEhrQueryBuilderDialogTest, APictureOfTheQueryBuilder) {
    // Set before the dialog opens, so its texts are built in the picture's language.
    test::usePictureTexts();
    window_->resize(1500, 1000);
    test::settle();
    stub->on("POST", kAqlPath, StubReply::json(answerOf(6)));
    OpenEhrQueryBuilderDialog* dialog = open();
    chooseTemplate(dialog, 3);
    click(dialog->chips()[0]);
    click(dialog->chips()[2]);
    apply(dialog);
    ASSERT_EQ(dialog->table()->model().rowCount(), 6);
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the variable the test still runs and checks the six rows; only the image is skipped.
    if (!dir.isEmpty()) {
        EXPECT_TRUE(dialog->grab().save(dir + QStringLiteral("/openehr-query-builder.png")));
    }
}

} // namespace his::open_ehr_query_builder_dialog_test
