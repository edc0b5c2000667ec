// The result entry work list on the stub: the grid and its rows, the dialog it opens and the
// reload after it, the bacteria-number actions, the header, the microbiology tabs and the
// susceptibility table.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/lab/laboratory_provider.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/lab/lab_exam_bac_detail_table.h"
#include "ui/lab/lab_exam_detail_table.h"
#include "ui/lab/lab_exam_details.h"
#include "ui/lab/lab_examination.h"

using namespace his;
using his::test::StubReply;

namespace lab_examination_test {

// Works the laboratory work list from the outside: the grid, the details dialog behind a row, and
// the susceptibility table used for microbiology. The first fixture registers replies for what
// these widgets ask, opens the screen and offers helpers to tap a row and read recorded requests.
// The second derives from it, reuses those replies and puts the susceptibility table alone into
// the window. Many checks compare numbers of requests, so the helpers wait for pending replies
// before a test starts counting.
constexpr const char* kSearch = "/laboratory/specimen/search";
constexpr const char* kAddNumber = "/laboratory/specimen/add-bacteria-num";
constexpr const char* kDeleteNumber = "/laboratory/specimen/delete-bacteria-num";
constexpr const char* kAst = "/laboratory/specimen/ast-detail/s1";
constexpr const char* kClasses = "/laboratory/bacteria_class/search";
// The three rows cover urgent as true, as false and as absent, which the colour test needs.
constexpr const char* kPage =
    R"({"data":[{"id":"s1","barcode":"B1","urgent":true,"status":{"id":"$collected","nameMn":"Сорьц авсан"},)"
    R"("patient":{"id":"p1","lastName":"Bat","firstName":"Anu"}},)"
    R"({"id":"s2","barcode":"B2","urgent":false},{"id":"s3","barcode":"B3"}],"totalCount":3,"totalPage":1})";
// The same antibiotic for two isolates.
constexpr const char* kAstLines = R"({"data":[
    {"id":"l1","antibioticName":"Ampicillin","reference":"13-17","resultSIR":"S","resultAmount":"15"},
    {"id":"l2","antibioticName":"Ampicillin","reference":"13-17"}]})";

// Skips hidden widgets, since a dialog that was closed may still be listed; the closing test
// relies on getting null then.
template <class W> W* shownSurface() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<W*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Searches the whole widget tree and not only the windows, so it also finds a popup that is a
// child of the window. Null when nothing visible has the name.
QWidget* shownNamed(const char* name) {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
    return nullptr;
}

// A null widget fails the assertion and leaves only this helper; the calling test goes on.
// Settling afterwards lets the effects of the click take place before the next check.
void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton);
    test::settle();
}

class LabExaminationTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;
    LabExamination* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kPage));
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        // Each row has its own detail reply, so a test may open whichever row it likes. The lists
        // are empty because these tests look at the dialog and not at its results.
        for (const char* id : {"s1", "s2", "s3"})
            stub->on("GET", std::string("/laboratory/specimen/detail/") + id, StubReply::json(R"({"data":[]})"));
        stub->on("GET", kAst, StubReply::json(kAstLines));
        stub->on("POST", kClasses, StubReply::json(R"({"data":[{"id":"c1","name":"Gram negative"}]})"));
        stub->on("POST", "/laboratory/result_value/search", StubReply::json(R"({"data":[]})"));
        showWindow(QSize(1400, 900));
    }
    void openScreen() {
        screen = new LabExamination(window_.get());
        window_->setCentralWidget(screen);
        test::settle();
        // Waits for the three rows of kPage and for the end of loading; the number must change
        // together with that page.
        ASSERT_TRUE(test::waitFor([&] { return grid()->model().rowCount() == 3 && !screen->list().isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    AppTable* grid() const { return screen->table(); }
    // Returns the raw bodies, so two searches count as equal only if their texts match exactly.
    std::vector<std::string> searches() const {
        std::vector<std::string> out;
        for (const auto& r : stub->requestsTo("POST", kSearch)) out.push_back(r.body);
        return out;
    }
    void tapRow(int row) {
        QTableView* view = grid()->view();
        // Column 3 holds the barcode, which is plain text; the row's menu is handled by separate
        // calls on the table.
        const QModelIndex at = grid()->model().index(row, 3);
        // The cell must be scrolled into view and laid out before its rectangle is read, or the
        // click could miss the viewport.
        view->scrollTo(at);
        test::settle();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        test::settle();
    }
    LabExamDetails* openDialog(int row) {
        tapRow(row);
        LabExamDetails* dialog = nullptr;
        // An expectation instead of an assertion, because the function returns a value. On a
        // timeout the result is null, which the caller has to check.
        EXPECT_TRUE(test::waitFor([&] { return (dialog = shownSurface<LabExamDetails>()) != nullptr; }, 3000));
        return dialog;
    }
    Json lastBody(const char* path) const {
        const auto sent = stub->requestsTo("POST", path);
        // An empty record gives a null value, so a comparison fails cleanly instead of reading the
        // last element of an empty list.
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

TEST_F(LabExaminationTest, TheGridAsksTheFirstPageColoursUrgentRowsAndKeepsItsOwnSettings) {
    openScreen();
    const auto bodies = searches();
    ASSERT_EQ(bodies.size(), 1u);
    const Json first = Json::parse(bodies[0]);
    EXPECT_EQ(first["range"], Json::parse(R"({"count":16,"page":0})"));
    EXPECT_EQ(first["sort"], Json::parse(R"([{"ascending":false,"name":"dateChanged"}])"));
    // Looks only for the key in the text, wherever it stands in the body, and leaves its value
    // open.
    EXPECT_NE(bodies[0].find("\"dateCreated\""), std::string::npos);

    const AppTableModel& m = grid()->model();
    QStringList headers;
    for (int c = 0; c < m.columnCount(); ++c) headers << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers.mid(0, 4), (QStringList{QStringLiteral("№"), translate("Order_date"), translate("Profile"), translate("Barcode")}));
    EXPECT_TRUE(headers.contains(translate("Status")));
    EXPECT_EQ(headers.size(), 14);
    // An urgent row is light red; urgent false or absent: no colour.
    const QVariant urgent = m.data(m.index(0, 3), Qt::BackgroundRole);
    ASSERT_TRUE(urgent.isValid());
    // The value is alpha, red, green, blue: an alpha of 0x2C is 44 of 255, so the red is about 17
    // percent opaque and the cell stays readable.
    EXPECT_EQ(urgent.value<QColor>().rgba(), 0x2CF44336u);
    EXPECT_FALSE(m.data(m.index(1, 3), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m.data(m.index(2, 3), Qt::BackgroundRole).isValid());

    // The settings are stored under the name of this screen, and the process list's entry stays
    // unset, so the two grids do not overwrite each other's columns.
    grid()->holder().saveTableConfig();
    EXPECT_TRUE(prefs().getTableConfig("lab_examination_table"));
    EXPECT_FALSE(prefs().getTableConfig("lab_process_table"));
}

TEST_F(LabExaminationTest, ClosingTheDialogByAnyMeansFetchesTheSamePageOnce) {
    openScreen();
    // The cross of the frame, the result table's cancel button, Escape in the result table.
    for (int closer = 0; closer < 3; ++closer) {
        // Taken anew in each round, since every closing adds a search: 1, then 2, then 3.
        const std::size_t before = searches().size();
        LabExamDetails* dialog = openDialog(1);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->resultTable());
        EXPECT_FALSE(dialog->tabs());
        // Closing waits until the result table has loaded, so that its own fetch does not mix with
        // the steps below.
        ASSERT_TRUE(test::waitFor([&] { return !dialog->resultTable()->state().isLoading(); }, 3000));
        test::settle();
        EXPECT_EQ(searches().size(), before) << "not while the dialog is open";
        if (closer == 0) {
            click(dialog->findChild<QWidget*>("dialogClose"));
        } else if (closer == 1) {
            click(dialog->resultTable()->findChild<QWidget*>("labResultCancel"));
        } else {
            // Key handling depends on the focus, so the dialog is activated and the content
            // focused before Escape is sent.
            dialog->activateWindow();
            dialog->resultTable()->content()->setFocus();
            test::settle();
            QTest::keyClick(dialog->resultTable()->content(), Qt::Key_Escape);
            test::settle();
        }
        ASSERT_TRUE(test::waitFor([&] { return shownSurface<LabExamDetails>() == nullptr; }, 3000)) << closer;
        // The comparison is exact: closing has to bring one more search than before the dialog was
        // opened.
        ASSERT_TRUE(test::waitFor([&] { return searches().size() == before + 1; }, 3000)) << closer;
        ASSERT_TRUE(waitForReplies());
        test::settle();
        const auto bodies = searches();
        // The last search before the dialog is at index before - 1. In the first round that
        // compares the second body with the first one.
        EXPECT_EQ(bodies.back(), bodies[before - 1]) << "the same page, period and filter";
    }
}

TEST_F(LabExaminationTest, AddAndDeleteSendOnlyTheSpecimenIdAndLeaveTheList) {
    openScreen();
    stub->on("POST", kAddNumber, StubReply::json("{}"));
    // One action succeeds and the other fails with status 400, so both kinds of popup are covered
    // in one test.
    stub->on("POST", kDeleteNumber, StubReply::json(R"({"message":"No bacteria number"})", 400));
    const std::size_t before = searches().size();
    const std::vector<DropdownItem> menu = grid()->rowMenuItems(2);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].label, translate("Add"));
    EXPECT_EQ(menu[1].label, translate("Delete"));
    // The choice is passed by its key "Add", while the labels above are translated.
    grid()->handleRowMenuChoice(2, QStringLiteral("Add"));
    // Waiting for the first popup before starting the second action fixes their order in the list,
    // on which the indexes below rest.
    ASSERT_TRUE(test::waitFor([&] { return popups.shown.size() == 1u; }, 3000));
    grid()->handleRowMenuChoice(0, QStringLiteral("Delete"));
    ASSERT_TRUE(test::waitFor([&] { return popups.shown.size() == 2u; }, 3000));
    // Row 2 gives s3 and row 0 gives s1, so the id follows the row that was chosen.
    EXPECT_EQ(lastBody(kAddNumber), Json::parse(R"({"specimenId":"s3"})"));
    EXPECT_EQ(lastBody(kDeleteNumber), Json::parse(R"({"specimenId":"s1"})"));
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Success"));
    EXPECT_EQ(popups.shown[1].kind, "error");
    // A failure shows the message of the server's reply and not a text of the screen.
    EXPECT_EQ(popups.shown[1].text, QStringLiteral("No bacteria number"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(searches().size(), before);
}

TEST_F(LabExaminationTest, OnlyTheExactMicrobiologyTypeOpensTheTwoTabs) {
    struct Case {
        std::optional<std::string> mainType;
        bool tabs;
    };
    // The comparison respects case: only the fully capitalised type opens the tabs, while the
    // mixed spelling and an absent type show the result table alone.
    const Case cases[] = {{"MICROBIOLOGY", true}, {"Microbiology", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        Specimen specimen;
        specimen.id = "s1";
        specimen.mainType = c.mainType;
        auto* dialog = new LabExamDetails(window_.get(), specimen);
        (void)showModal(dialog);
        test::settle();
        ASSERT_TRUE(dialog->resultTable());
        EXPECT_EQ(dialog->tabs() != nullptr, c.tabs) << c.mainType.value_or("none");
        EXPECT_EQ(dialog->bacteriaTable() != nullptr, c.tabs);
        if (c.tabs) {
            EXPECT_EQ(dialog->tabs()->count(), 2);
            EXPECT_EQ(dialog->tabs()->tabText(0), QStringLiteral("Нян ялган дүйх"));
            EXPECT_EQ(dialog->tabs()->tabText(1), QStringLiteral("Антибиотик мэдрэг чанар"));
            // The height follows the window of the fixture: 900 / 1.5 = 600.
            EXPECT_EQ(dialog->tabs()->height(), int(900 / 1.5));
        }
        ASSERT_TRUE(waitForReplies());
        // Each dialog is left before the next case starts, so only one is open at a time.
        dialog->leave();
        test::settle();
    }
    // Three dialogs were opened but only one asked for the susceptibility lines, so the other two
    // did not load them in the background.
    EXPECT_EQ(stub->requestsTo("GET", kAst).size(), 1u);
}

TEST_F(LabExaminationTest, TheHeaderShowsTheFirstStepsAndTheSpecimen) {
    // Two steps have the same type; the header has to take the first, 08:15, and not the later
    // 09:00.
    const Specimen specimen = Specimen::fromJson(Json::parse(R"({"id":"s1","barcode":"B7",
        "processes":[{"type":"$collected","dateCreated":"2026-03-04T08:15:00"},{"type":"$collected","dateCreated":"2026-03-04T09:00:00"}]})"));
    auto* dialog = new LabExamDetails(window_.get(), specimen);
    (void)showModal(dialog);
    test::settle();
    QStringList values;
    for (QLabel* value : dialog->header()->findChildren<QLabel*>("examinationValue")) values << value->text();
    ASSERT_EQ(values.size(), 14);
    // Of 14 values only the barcode and the time of collection are known, so the other 12 are
    // empty rather than filled with a placeholder.
    EXPECT_EQ(values.count(QString()), 12);
    EXPECT_TRUE(values.contains(QStringLiteral("B7")));
    EXPECT_TRUE(values.contains(QStringLiteral("2026-03-04 08:15")));
    EXPECT_EQ(dialog->header()->findChildren<QLabel*>("examinationLabel").front()->text(), translate("Ordered_date") + " :");
    // The body takes nine tenths of the window's width: 1400 * 0.9 = 1260.
    EXPECT_EQ(dialog->bodyWidth(), int(1400 * 0.9));
    ASSERT_TRUE(waitForReplies());
}

// Inherits the replies and the window of the list fixture, but the tests here do not open the
// list. Each test gets a fresh fixture, so request counts start at zero.
class LabExamBacDetailTableTest : public LabExaminationTest {
protected:
    LabExamBacDetailTable* table = nullptr;
    // Filled by the table's callback in order: true after an action that succeeded, false when the
    // user cancels.
    std::vector<bool> notices;

    void openTable() {
        table = new LabExamBacDetailTable("s1", [this](bool c) { notices.push_back(c); }, window_.get());
        window_->setCentralWidget(table);
        test::settle();
        // The inner grid must be checked too, because fields() and action() reach through it.
        ASSERT_TRUE(test::waitFor([&] { return !table->state().isLoading() && table->table(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Walks the cells row by row instead of listing children, so that index i belongs to line i
    // even after a rebuild. The pointers are valid only until the grid is rebuilt and must then be
    // fetched again.
    std::vector<AppAutoCompleteAsync*> fields(const char* name) const {
        std::vector<AppAutoCompleteAsync*> out;
        const AppTableModel& m = table->table()->model();
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < m.columnCount(); ++c)
                if (auto* f = qobject_cast<AppAutoCompleteAsync*>(table->table()->view()->indexWidget(m.index(r, c))))
                    if (f->objectName() == QLatin1String(name)) out.push_back(f);
        return out;
    }
    // The action buttons share one object name, so the text tells them apart. It gives null for an
    // unknown text, which click() reports as a failure.
    QWidget* action(const char* text) const {
        for (auto* b : table->table()->findChildren<AppTextButton*>("labBacteriaAction"))
            if (b->text() == QString::fromUtf8(text)) return b;
        return nullptr;
    }
};

TEST_F(LabExamBacDetailTableTest, LinesKeepTheirOwnTextsAcrossAPanelChoiceARemovalAndTheSend) {
    openTable();
    EXPECT_EQ(stub->requestsTo("GET", kAst).size(), 1u);
    ASSERT_EQ(stub->requestsTo("POST", kClasses).size(), 1u);
    ASSERT_EQ(table->table()->model().rowCount(), 2);
    auto sir = fields("labBacteriaSir");
    auto amount = fields("labBacteriaAmount");
    ASSERT_EQ(sir.size(), 2u);
    ASSERT_EQ(amount.size(), 2u);
    EXPECT_EQ(sir[0]->text(), QStringLiteral("S"));
    // The second line came without a result, and its field must not borrow the "S" of the first,
    // although both name the same antibiotic.
    EXPECT_EQ(sir[1]->text(), QString());
    // Typed into the second isolate's field; a suggestion chosen for its amount.
    sir[1]->input()->setFocus();
    QTest::keyClicks(sir[1]->input(), QStringLiteral("R"));
    amount[1]->choose(AutocompleteItem{QStringLiteral("12 mm"), QStringLiteral(R"({"value":"12 mm"})")});
    // Selecting everything and pressing Backspace clears the loaded "15" as a user would; the
    // empty text has to survive until the send.
    amount[0]->input()->setFocus();
    amount[0]->input()->selectAll();
    QTest::keyClick(amount[0]->input(), Qt::Key_Backspace);
    test::settle();
    EXPECT_EQ(sir[0]->text(), QStringLiteral("S"));
    EXPECT_EQ(amount[1]->text(), QStringLiteral("12 mm"));

    // The panel chooser: "Continue" with the picked class.
    stub->on("POST", "/laboratory/specimen/set-ast-bacteria", StubReply::json(R"({"data":[]})"));
    click(action(LabExamBacDetailTable::kChoosePanel));
    QWidget* popup = shownNamed("labBacteriaPanelPopup");
    ASSERT_TRUE(popup);
    auto* panels = popup->findChild<AppDropdown*>("labBacteriaPanels");
    ASSERT_TRUE(panels);
    EXPECT_GE(panels->width(), 300);
    panels->openMenu();
    ASSERT_TRUE(panels->menu());
    QAction* gram = nullptr;
    // The entry is found by its text, so the test does not depend on its position in the menu.
    for (QAction* a : panels->menu()->actions())
        if (a->text() == QStringLiteral("Gram negative")) gram = a;
    ASSERT_TRUE(gram);
    gram->trigger();
    test::settle();
    click(popup->findChild<QWidget*>("popupConfirm"));
    ASSERT_TRUE(test::waitFor([&] { return popups.shown.size() == 1u; }, 3000));
    // The panel goes out as the id of the class that was picked, c1, together with the specimen.
    EXPECT_EQ(lastBody("/laboratory/specimen/set-ast-bacteria"), Json::parse(R"({"bacteriaId":"c1","specimenId":"s1"})"));
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Success"));

    // The removal rebuilds the grid over the same lines; the typed texts stay.
    stub->on("POST", "/laboratory/specimen/empty-ast-bacteria", StubReply::json("{}"));
    // Remembered to detect the rebuild: the removal is finished for this test only when the host
    // holds another child.
    QWidget* before = table->host()->child();
    click(action(LabExamBacDetailTable::kRemovePanel));
    ASSERT_TRUE(test::waitFor([&] { return popups.shown.size() == 2u && table->host()->child() != before; }, 3000));
    test::settle();
    EXPECT_EQ(lastBody("/laboratory/specimen/empty-ast-bacteria"), Json::parse(R"({"bacteriaId":"l1","specimenId":"s1"})"));
    ASSERT_EQ(table->table()->model().rowCount(), 2);
    // Still the single fetch of the start, so the rebuilt grid takes its texts from the table's
    // state and not from the server.
    EXPECT_EQ(stub->requestsTo("GET", kAst).size(), 1u);
    // The old pointers belong to the grid that was replaced, so the fields are looked up again
    // before they are read.
    sir = fields("labBacteriaSir");
    ASSERT_EQ(sir.size(), 2u);
    EXPECT_EQ(sir[1]->text(), QStringLiteral("R"));

    stub->on("POST", "/laboratory/specimen/input-ast-result", StubReply::json("{}"));
    click(action(LabExamBacDetailTable::kSendResults));
    ASSERT_TRUE(test::waitFor([&] { return popups.shown.size() == 3u; }, 3000));
    // Both lines go out, each with its own texts. The cleared amount is sent as an empty string,
    // neither left out nor turned back into 15.
    EXPECT_EQ(lastBody("/laboratory/specimen/input-ast-result"), Json::parse(R"({"results":[
        {"id":"l1","resultAmount":"","resultSIR":"S"},
        {"id":"l2","resultAmount":"12 mm","resultSIR":"R"}],"specimenId":"s1"})"));
    // One notice for each of the three successful actions: the panel choice, the removal and the
    // send.
    EXPECT_EQ(notices, (std::vector<bool>{true, true, true}));
}

TEST_F(LabExamBacDetailTableTest, ContinueWithoutAPanelSendsNothingAndCancelTellsTheOwner) {
    openTable();
    click(action(LabExamBacDetailTable::kChoosePanel));
    QWidget* popup = shownNamed("labBacteriaPanelPopup");
    ASSERT_TRUE(popup);
    // Confirms with no class picked: a popup asks for one, and the check for requests below shows
    // that the server is not contacted.
    click(popup->findChild<QWidget*>("popupConfirm"));
    ASSERT_TRUE(test::waitFor([&] { return popups.shown.size() == 1u; }, 3000));
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Please_choose_panel"));
    EXPECT_TRUE(stub->requestsTo("POST", "/laboratory/specimen/set-ast-bacteria").empty());
    click(table->table()->findChild<QWidget*>("labBacteriaCancel"));
    // The refused confirmation tells the owner nothing, so the single entry comes from the cancel
    // button.
    EXPECT_EQ(notices, std::vector<bool>{false});
}

} // namespace lab_examination_test
