// The analysis detail dialog on the stub: its tabs and pages, the range editor (placeholders,
// saves and their answers, a failed save, the spreadsheet import), the panic panel, the parameter
// editor and a parameter's own detail dialog, and the reference text.
#include <memory>
#include <mutex>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/translator.h"
#include "core/store/xlsx.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/scripted_file_picker.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/dialogs/import_records_dialog.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/lab/settings/lab_analyze_child_edit_dialog.h"
#include "ui/lab/settings/lab_analyze_detail_dialog.h"
#include "ui/lab/settings/lab_analyze_input_panic_reference.h"
#include "ui/lab/settings/lab_analyze_reference_edit_dialog.h"

using namespace his;
using his::test::StubReply;

namespace lab_analyze_detail_dialog_test {

// Works the analysis detail panel and its editors against a stubbed server, following what is
// typed or imported into the request body and the server's answer back into the rows. Most tests
// embed the panel in the fixture's window once its analysis has been read, switch its editor to
// editing, change rows and save. Popups and toasts are recorded, and the popup recorder also
// supplies scripted answers to questions. Replies can be registered again during a test, so one
// panel can meet success and failure in turn.
constexpr const char* kRead = "/laboratory/analyze/a1";
constexpr const char* kReferences = "/laboratory/analyze/references/bulk-update";
constexpr const char* kParams = "/laboratory/analyze/params/bulk-update";
constexpr const char* kSearch = "/laboratory/analyze/search";
constexpr const char* kPanicSearch = "/laboratory/analyze_panic/search";
constexpr const char* kPanicCreate = "/laboratory/analyze_panic/";

// A null referenceType leaves the field unset, which the panel treats differently from a given
// type: it shows a notice in place of an editor.
LabAnalyze analysis(const char* id, const char* referenceType) {
    LabAnalyze a;
    a.id = id;
    a.nameMn = "Глюкоз";
    if (referenceType) a.referenceType = referenceType;
    return a;
}

// Members and helpers shared by the tests. The static helpers use ASSERT, which leaves only the
// helper itself, so after a failed one the test body carries on with its next line.
class LabAnalyzeDetailDialogTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    QTemporaryDir files_;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        // With the texts cleared, a key without a translation is shown as it is. That is why the
        // expected labels below read like "Panic_reference".
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        // Both searches start out empty, so tests that do not deal with panic limits or parameters
        // still get a valid reply. A test that needs records registers its own.
        stub->on("POST", kPanicSearch, StubReply::json(R"({"data":[]})"));
        stub->on("POST", kSearch, StubReply::json(R"({"data":[]})"));
        showWindow(QSize(1400, 900));
    }
    // The panel embedded in the window, once its analysis was read.
    LabAnalyzeDetailDialog* embed(const LabAnalyze& a, bool leaveOutParams = false) {
        auto* panel = new LabAnalyzeDetailDialog(a, leaveOutParams, window_.get());
        // The window takes ownership and discards the panel it held before, so pointers from an
        // earlier embed must not be used after the next one.
        window_->setCentralWidget(panel);
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return panel;
    }
    // Covers a whole round trip: the first settle lets the click send its request, and the second
    // lets the panel show what came back.
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    static void type(AppFormField* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->editor()->input()->setFocus();
        // Sends real key presses at the cursor, so the field's own input rules apply and text
        // already there is kept.
        QTest::keyClicks(field->editor()->input(), text);
        test::settle();
    }
    static QWidget* named(QWidget* in, const char* name) { return in->findChild<QWidget*>(QString::fromLatin1(name)); }
    Json lastBody(const char* method, const char* path) const {
        const auto sent = stub->requestsTo(method, path);
        // Gives a null value when nothing was sent, so the comparison that follows fails without
        // reading from an empty list.
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    // Reads the keys in the order of the rows on screen. A stored row carries its server id and an
    // unsaved one a key such as new_0, so the list shows both order and origin.
    static std::vector<std::string> rowKeys(LabRowEditorView* editor) {
        std::vector<std::string> keys;
        for (QWidget* w : editor->rowWidgets()) keys.push_back(w->property("rowKey").toString().toStdString());
        return keys;
    }
    // Writes the rows as one sheet into the fixture's temporary folder and returns the path. The
    // file name is fixed, so a second call in the same test would write to the same path.
    QString writeBook(std::vector<XlsxRow> rows) {
        XlsxSheet sheet;
        sheet.name = "Ranges";
        sheet.rows = std::move(rows);
        const QString path = files_.filePath(QStringLiteral("ranges.xlsx"));
        EXPECT_EQ(writeXlsx(path, sheet), std::nullopt);
        return path;
    }
    static ImportRecordsDialog* openImport() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ImportRecordsDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    static void chooseIn(AppDropdown* dropdown, const QString& label) {
        ASSERT_NE(dropdown, nullptr);
        dropdown->openMenu();
        ASSERT_NE(dropdown->menu(), nullptr);
        for (QAction* action : dropdown->menu()->actions())
            if (action->text() == label) {
                // Triggers the action without a mouse, so the menu is still open afterwards and is
                // closed below. The menu is asked for again there, since the choice may have
                // removed it.
                action->trigger();
                break;
            }
        if (dropdown->menu()) dropdown->menu()->close();
        test::settle();
    }
    // As a click on the option: the menu closes before the choice is reported.
    static void clickIn(AppDropdown* dropdown, const QString& label) {
        ASSERT_NE(dropdown, nullptr);
        dropdown->openMenu();
        QMenu* menu = dropdown->menu();
        ASSERT_NE(menu, nullptr);
        // The menu has to be laid out before actionGeometry can give the place to click.
        test::settle();
        for (QAction* action : menu->actions())
            if (action->text() == label) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                break;
            }
        test::settle();
    }
};

TEST_F(LabAnalyzeDetailDialogTest, TabsSwitchOnlyByTheBarOverPagesOfTheFixedHeight) {
    stub->on("GET", kRead, StubReply::json(R"({"id":"a1","referenceType":"DETAIL","refs":[]})"));
    auto* panel = embed(analysis("a1", "DETAIL"));
    // Three tabs because embed leaves leaveOutParams false; a parameter's own dialog has two.
    ASSERT_EQ(panel->tabBar()->count(), 3);
    EXPECT_EQ(panel->tabBar()->tabText(0), "Reference");
    EXPECT_EQ(panel->tabBar()->tabText(1), "Panic_reference");
    EXPECT_EQ(panel->tabBar()->tabText(2), "Params");
    EXPECT_EQ(panel->pages()->height(), LabAnalyzeDetailDialog::kPageHeight);
    panel->tabBar()->setCurrentIndex(2);
    EXPECT_EQ(panel->pages()->currentIndex(), 2);
    ASSERT_NE(panel->parameters(), nullptr);
    EXPECT_EQ(LabAnalyzeDetailDialog::dialogTitle(analysis("a1", nullptr)), "Analyze_details (Глюкоз)");

    // No reference type: a notice on the reference page; a failed read: the loader stays.
    stub->on("GET", kRead, StubReply::json(R"({"message":"down"})", 500));
    auto* plain = embed(analysis("a1", nullptr));
    EXPECT_NE(named(plain, "labAnalyzeReferenceNotice"), nullptr);
    auto* failed = embed(analysis("a1", "DETAIL"));
    EXPECT_TRUE(failed->isLoading());
    EXPECT_EQ(failed->rangeEditor(), nullptr);
    EXPECT_NE(named(failed, "labAnalyzeReferenceLoading"), nullptr);
}

TEST_F(LabAnalyzeDetailDialogTest, RangesStartWithTenNumberedRowsAndSavesBecomeTheAnswersRanges) {
    stub->on("GET", kRead, StubReply::json(R"({"id":"a1","referenceType":"DETAIL"})"));
    auto* panel = embed(analysis("a1", "DETAIL"));
    auto* editor = panel->rangeEditor();
    ASSERT_NE(editor, nullptr);
    // The reply has no refs, so the editor fills itself with placeholders. They stay disabled
    // until Edit is pressed.
    ASSERT_EQ(editor->rowWidgets().size(), 10u);
    EXPECT_EQ(editor->rowWidgets()[0]->findChild<QLabel*>("rangeNumber")->text(), "1.");
    EXPECT_EQ(editor->rowWidgets()[9]->findChild<QLabel*>("rangeNumber")->text(), "10.");
    EXPECT_FALSE(editor->input(0)->textField("ageLow")->editor()->input()->isEnabled());
    EXPECT_TRUE(named(editor, "rowEditorEdit")->isVisible());
    EXPECT_FALSE(named(editor, "rowEditorSave")->isVisible());

    click(named(editor, "rowEditorEdit"));
    EXPECT_TRUE(named(editor, "rowEditorSave")->isVisible());
    EXPECT_NE(editor->rowWidgets()[0]->findChild<QWidget*>("rangeRemove"), nullptr);
    stub->on("POST", kReferences, StubReply::json("[]"));
    click(named(editor, "rowEditorSave"));
    // Placeholders that nobody filled in are left out, so ten rows on screen give an empty object.
    EXPECT_EQ(lastBody("POST", kReferences).dump(), R"({"analyzeId":"a1","references":{}})");

    // Two placeholders filled.
    click(named(editor, "rowEditorEdit"));
    click(named(editor, "rowEditorAddRow"));
    click(named(editor, "rowEditorAddRow"));
    // The empty answer to the first save removed the ten placeholders, and numbering began again
    // at new_0.
    ASSERT_EQ(rowKeys(editor), (std::vector<std::string>{"new_0", "new_1"}));
    type(editor->input(0)->textField("ageLow"), "18");
    chooseIn(editor->input(0)->dropdown("gender"), "Male");
    type(editor->input(1)->textField("low"), "3.9");
    // The answer carries server ids and numbers. The rows are rebuilt from it: new_0 becomes r1,
    // new_1 becomes r2, and the number 3.9 is shown as the text "3.9".
    stub->on("POST", kReferences, StubReply::json(R"([{"id":"r1","analyzeId":"a1","gender":"MALE","ageLow":18},
                                                     {"id":"r2","analyzeId":"a1","low":3.9}])"));
    click(named(editor, "rowEditorSave"));
    const Json sent = lastBody("POST", kReferences);
    // Typed values travel as text, and the choice "Male" as its code.
    EXPECT_EQ(sent["references"]["new_0"]["ageLow"], "18");
    EXPECT_EQ(sent["references"]["new_0"]["gender"], "MALE");
    EXPECT_EQ(sent["references"]["new_1"]["low"], "3.9");
    EXPECT_EQ(rowKeys(editor), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(panel->references().size(), 2u);
    EXPECT_EQ(editor->input(1)->textField("low")->text(), "3.9");
    EXPECT_TRUE(named(editor, "rowEditorEdit")->isVisible());

    // Saves without a change. Stored rows are sent again even when untouched, unlike empty
    // placeholders.
    click(named(editor, "rowEditorEdit"));
    click(named(editor, "rowEditorSave"));
    const Json again = lastBody("POST", kReferences)["references"];
    EXPECT_EQ(again.size(), 2u);
    EXPECT_TRUE(again.contains("r1") && again.contains("r2"));

    // A failed save keeps the rows and the editing.
    click(named(editor, "rowEditorEdit"));
    type(editor->input(0)->textField("high"), "7");
    // A 500 reply: the toast must say "Failed" and not repeat the server's "no".
    stub->on("POST", kReferences, StubReply::json(R"({"message":"no"})", 500));
    // Empties the list so that the entry checked below can come only from this save.
    toasts.entries.clear();
    click(named(editor, "rowEditorSave"));
    EXPECT_EQ(rowKeys(editor), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(editor->input(0)->textField("high")->text(), "7");
    EXPECT_TRUE(named(editor, "rowEditorSave")->isVisible());
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, "Failed");
}

TEST_F(LabAnalyzeDetailDialogTest, EnterAndChoicesMoveTheFocusAlongARangeRow) {
    LabAnalyzeInputReference* row = nullptr;
    // Declared before the row, because the callback writes into it by reference.
    std::vector<std::pair<std::string, QString>> changes;
    row = new LabAnalyzeInputReference(Json::object(), true, true,
                                       [&](const std::string& k, const QString& t) { changes.emplace_back(k, t); },
                                       window_.get());
    window_->setCentralWidget(row);
    test::settle();
    QWidget* ageLow = row->focusTarget("ageLow");
    ageLow->setFocus();
    QTest::keyClicks(ageLow, "1");
    QTest::keyClick(ageLow, Qt::Key_Return);
    EXPECT_TRUE(row->focusTarget("ageHigh")->hasFocus());
    QTest::keyClick(row->focusTarget("ageHigh"), Qt::Key_Return);
    EXPECT_TRUE(row->focusTarget("gender")->hasFocus());
    // Uses a real click, since the focus can move on only after the menu has closed and given it
    // back.
    clickIn(row->dropdown("gender"), "All");
    EXPECT_TRUE(row->focusTarget("ageType")->hasFocus());
    clickIn(row->dropdown("ageType"), "Year");
    EXPECT_TRUE(row->focusTarget("low")->hasFocus());
    QTest::keyClick(row->focusTarget("low"), Qt::Key_Return);
    EXPECT_TRUE(row->focusTarget("high")->hasFocus());
    QTest::keyClick(row->focusTarget("high"), Qt::Key_Return);
    // There is no field after "high", so Return there simply gives up the focus.
    EXPECT_FALSE(row->focusTarget("high")->hasFocus());
    // Three reports for six fields: passing through ageHigh, low and high with Return alone
    // changes nothing and reports nothing. The choices are reported as codes, "ALL" and "Y", not
    // as the labels clicked.
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, QString>>{{"ageLow", "1"}, {"gender", "ALL"}, {"ageType", "Y"}}));
}

TEST_F(LabAnalyzeDetailDialogTest, ARangeWorkbookMapsItsWordsAndAsksWhetherToDropTheEarlierRows) {
    // The first row holds the headings. The data mixes whole numbers with text, uses Mongolian
    // words for gender and age type, and leaves the last "Low" cell empty.
    const QString path = writeBook({XlsxRow{"Age Low", "Gender", "Age Type", "Low"},
                                    XlsxRow{std::int64_t(0), "Эрэгтэй", "Жил", "3.9"},
                                    XlsxRow{std::int64_t(1), "Бүгд", "Сар", "4.1"},
                                    XlsxRow{std::int64_t(2), "Эмэгтэй", "Цаг", XlsxCell()}});
    // One stored range, r1, so that there is an earlier row for the question to be about.
    stub->on("GET", kRead, StubReply::json(R"({"id":"a1","refs":[{"id":"r1","low":1.0}]})"));
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        auto* panel = embed(analysis("a1", "DETAIL"));
        auto* editor = panel->rangeEditor();
        ASSERT_NE(editor, nullptr);
        click(named(editor, "rowEditorEdit"));
        // Stands in for the system's file picker while in scope. The pick has to be queued before
        // the choose button is pressed, just as the confirmation's answer is queued below.
        test::ScopedFilePicker picker;
        FilePick chosen;
        chosen.files.push_back(PickedFile{path, path, 0});
        picker->picks.push_back(chosen);
        popups.answers.push_back(yes);
        // The second round uses the same stub, so the log is emptied to let the final check speak
        // for this round alone.
        stub->clearRequests();
        QTest::mouseClick(named(editor, "rowEditorImport"), Qt::LeftButton);
        test::settle();
        ImportRecordsDialog* dialog = openImport();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(named(dialog, "importChooseFile"), Qt::LeftButton);
        // Index 3 is the dropdown of the fourth and last column; once it exists, the workbook has
        // been read and the columns can be mapped.
        ASSERT_TRUE(test::waitFor([&] { return !dialog->state().isLoading() && dialog->mappingDropdown(3); }, 5000));
        test::settle();
        chooseIn(dialog->mappingDropdown(0), "Age Low");
        chooseIn(dialog->mappingDropdown(1), "Gender");
        chooseIn(dialog->mappingDropdown(2), "Age Type");
        chooseIn(dialog->mappingDropdown(3), "Reference_low");
        QTest::mouseClick(named(dialog, "importSave"), Qt::LeftButton);
        test::settle();
        // The editor starts with one row, so three or more can mean only that the import has
        // arrived: three when the earlier row is dropped, four when it is kept.
        ASSERT_TRUE(test::waitFor([&] { return editor->rowWidgets().size() >= 3; }, 5000));
        test::settle();
        ASSERT_FALSE(popups.shown.empty());
        EXPECT_EQ(popups.shown.back().kind, "confirmation");
        EXPECT_EQ(popups.shown.back().text, "Өмнөх өгөгдлийг устгах уу?");
        const auto keys = rowKeys(editor);
        const std::vector<std::string> imported{"new_imported_0", "new_imported_1", "new_imported_2"};
        if (yes) {
            EXPECT_EQ(keys, imported);
        } else {
            ASSERT_EQ(keys.size(), 4u);
            EXPECT_EQ(keys[0], "r1");
            EXPECT_EQ(std::vector<std::string>(keys.begin() + 1, keys.end()), imported);
        }
        // Index of the first imported row: 0 when they stand alone, 1 when r1 stays in front of
        // them.
        const std::size_t first = yes ? 0 : 1;
        const auto& state = editor->state();
        // The words of the sheet become codes: "Эрэгтэй" gives MALE and "Жил" gives Y. The whole
        // number 0 arrives as the text "0" and is not mistaken for an empty cell.
        EXPECT_EQ(state.rows()[first].values["gender"], "MALE");
        EXPECT_EQ(state.rows()[first].values["ageType"], "Y");
        EXPECT_EQ(state.rows()[first].values["ageLow"], "0");
        EXPECT_TRUE(state.rows()[first + 1].values["gender"].is_null()) << "Бүгд gives no gender";
        EXPECT_EQ(state.rows()[first + 1].values["ageType"], "M");
        EXPECT_EQ(state.rows()[first + 2].values["gender"], "FEMALE");
        EXPECT_EQ(state.rows()[first + 2].values["ageType"], "H");
        // The empty cell becomes null and not an empty text.
        EXPECT_TRUE(state.rows()[first + 2].values["low"].is_null());
        EXPECT_EQ(editor->input(int(first))->dropdown("gender")->shownText(), "Male");
        EXPECT_TRUE(stub->requestsTo("POST", kReferences).empty()) << "nothing is sent before Save";
    }
}

TEST_F(LabAnalyzeDetailDialogTest, ThePanicPanelShowsTheNewestRecordAndSavesBothLimitsAsANewOne) {
    // Both handlers hold shared copies of the list and the lock, so the data lives as long as the
    // stub keeps the handlers. The lock guards the list in case requests are served on another
    // thread.
    auto created = std::make_shared<std::vector<Json>>();
    auto lock = std::make_shared<std::mutex>();
    stub->on("POST", kPanicCreate, [created, lock](const test::RecordedRequest& r) {
        std::lock_guard guard(*lock);
        Json record = Json::parse(r.body);
        // Numbers the records by how many exist already: the first is pan1, the next pan2.
        record["id"] = "pan" + std::to_string(created->size() + 1);
        created->push_back(record);
        return StubReply::json(record.dump());
    });
    stub->on("POST", kPanicSearch, [created, lock](const test::RecordedRequest&) {
        std::lock_guard guard(*lock);
        Json data = Json::array();
        // Returns just the latest record, which matches what the panel asks for: sorted by
        // dateCreated, newest first, one entry of page 0.
        if (!created->empty()) data.push_back(created->back());
        return StubReply::json(Json{{"data", data}}.dump());
    });
    stub->on("GET", kRead, StubReply::json(R"({"id":"a1"})"));
    auto* detail = embed(analysis("a1", "TEXT"));
    detail->tabBar()->setCurrentIndex(1);
    test::settle();
    auto* panel = detail->panicPanel();
    const Json search = lastBody("POST", kPanicSearch);
    EXPECT_EQ(search["filter"][0][0]["key"], "analyzeId");
    EXPECT_EQ(search["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(search["filter"][0][0]["value"], "a1");
    EXPECT_EQ(search["sort"][0]["name"], "dateCreated");
    EXPECT_EQ(search["sort"][0]["ascending"], false);
    EXPECT_EQ(search["range"]["count"], 1);
    EXPECT_EQ(search["range"]["page"], 0);
    EXPECT_TRUE(panel->highField()->text().isEmpty());

    // A second point is refused; an empty limit refuses the save.
    type(panel->highField(), "25.5.1");
    EXPECT_EQ(panel->highField()->text(), "25.51");
    // The lower limit is still empty here, so the press must end in an error popup with no request
    // sent.
    click(panel->saveButton());
    EXPECT_TRUE(stub->requestsTo("POST", kPanicCreate).empty());
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, "Please_enter_both_limits");

    type(panel->lowField(), "2.2");
    click(panel->saveButton());
    Json body = lastBody("POST", kPanicCreate);
    EXPECT_EQ(body["analyzeId"], "a1");
    // The limits are sent as numbers, unlike the values of the range editor, which go out as text.
    EXPECT_EQ(body["panicLowCriteria"], 2.2);
    EXPECT_EQ(body["panicHighCriteria"], 25.51);
    EXPECT_FALSE(body.contains("gender")) << "the null keys are dropped";
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, "Created");

    panel->lowField()->editor()->input()->setFocus();
    // Removes the last digit of "2.2", and the "1" typed next makes it "2.1".
    QTest::keyClick(panel->lowField()->editor()->input(), Qt::Key_Backspace);
    type(panel->lowField(), "1");
    click(panel->saveButton());
    // The second save is another POST, so changing a limit adds a record and leaves the earlier
    // one in place.
    EXPECT_EQ(stub->requestsTo("POST", kPanicCreate).size(), 2u);

    // A new panel reads the limits back through the search: 2.1 from the second save, and 25.51,
    // which that save sent again unchanged.
    auto* reopened = embed(analysis("a1", "TEXT"))->panicPanel();
    EXPECT_EQ(reopened->lowField()->text(), "2.1");
    EXPECT_EQ(reopened->highField()->text(), "25.51");

    // A refused save shows the server's message.
    stub->on("POST", kPanicCreate, StubReply::json(R"({"message":"Limits overlap"})", 400));
    // Both fields are filled from the search, so the press passes the check for empty limits and
    // reaches the server.
    click(reopened->saveButton());
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, "Limits overlap");

    // A failed search leaves both fields empty.
    stub->on("POST", kPanicSearch, StubReply::json(R"({"message":"down"})", 500));
    auto* failed = embed(analysis("a1", "TEXT"))->panicPanel();
    EXPECT_TRUE(failed->lowField()->text().isEmpty());
    EXPECT_TRUE(failed->highField()->text().isEmpty());
}

TEST_F(LabAnalyzeDetailDialogTest, ATextReferenceSavesOnlyItsTextAndKeepsItOnFailure) {
    stub->on("GET", kRead, StubReply::json(R"({"id":"a1","referenceType":"TEXT","referenceText":"Сөрөг"})"));
    auto* panel = embed(analysis("a1", "TEXT"));
    ASSERT_NE(panel->referenceTextField(), nullptr);
    EXPECT_EQ(panel->referenceTextField()->text(), QStringLiteral("Сөрөг"));
    // Puts the cursor behind the loaded text, so that the typed part is appended.
    QTest::keyClick(panel->referenceTextField()->editor()->input(), Qt::Key_End);
    type(panel->referenceTextField(), " pos");
    stub->on("PUT", kRead, StubReply::json(R"({"id":"a1"})"));
    click(named(panel, "labAnalyzeReferenceTextSave"));
    // The body holds the one changed key; neither the id nor the reference type is sent along.
    EXPECT_EQ(lastBody("PUT", kRead).dump(), R"({"referenceText":"Сөрөг pos"})");
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, "Successfully_changed_analyze");

    stub->on("PUT", kRead, StubReply::json(R"({"message":"no"})", 500));
    click(named(panel, "labAnalyzeReferenceTextSave"));
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, "Failed");
    // The failed save must not put the field back to the loaded text.
    EXPECT_EQ(panel->referenceTextField()->text(), QStringLiteral("Сөрөг pos"));
}

TEST_F(LabAnalyzeDetailDialogTest, TheParameterEditorEditsRowsAndOpensASavedParametersOwnDialog) {
    stub->on("GET", kRead, StubReply::json(R"({"id":"a1"})"));
    auto* panel = embed(analysis("a1", nullptr));
    panel->tabBar()->setCurrentIndex(2);
    test::settle();
    auto* params = panel->parameters();
    ASSERT_NE(params, nullptr);
    // The default search finds no parameters, so five placeholders appear.
    ASSERT_EQ(rowKeys(params), (std::vector<std::string>{"new_0", "new_1", "new_2", "new_3", "new_4"}));
    EXPECT_FALSE(params->rowButton(0)->isEnabled()) << "a placeholder has no parameter to open";
    click(named(params, "rowEditorEdit"));
    stub->on("POST", kParams, StubReply::json("[]"));
    click(named(params, "rowEditorSave"));
    EXPECT_EQ(lastBody("POST", kParams).dump(), R"({"analyzeId":"a1","params":{}})");

    // The reference text shows only for "TEXT", and keeps its value while hidden.
    click(named(params, "rowEditorEdit"));
    LabAnalyzeInputParams* row = params->input(0);
    AppFormField* text = row->textField("referenceText");
    EXPECT_FALSE(text->isVisible());
    // The type decides whether the text field is shown. Going to text and back to detail hides it
    // again without clearing what was typed.
    chooseIn(row->referenceType(), "Reference_type_text");
    EXPECT_TRUE(text->isVisible());
    type(text, "neg");
    chooseIn(row->referenceType(), "Reference_type_Detail");
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(text->text(), "neg");
    // While editing, the row's button removes the row; outside editing it opens the parameter.
    click(params->rowButton(2));  // removes new_2
    click(named(params, "rowEditorAddRow"));
    click(named(params, "rowEditorAddRow"));
    // A removed key is not handed out again: after new_2 is gone, the added rows continue with
    // new_5 and new_6.
    EXPECT_EQ(rowKeys(params), (std::vector<std::string>{"new_0", "new_1", "new_3", "new_4", "new_5", "new_6"}));
    // A 400 reply: its message reaches the toast, unlike that of the 500 in the range test.
    stub->on("POST", kParams, StubReply::json(R"({"message":"Locked analysis"})", 400));
    click(named(params, "rowEditorSave"));
    const Json sent = lastBody("POST", kParams)["params"];
    EXPECT_EQ(sent["new_0"]["referenceType"], "DETAIL");
    EXPECT_EQ(sent["new_0"]["referenceText"], "neg");
    EXPECT_EQ(sent["new_5"]["active"], true);
    // Three of the six rows go out. new_0 was edited, and new_5 is sent with its active flag
    // although nothing was typed into it; placeholders left untouched stay behind.
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(rowKeys(params).size(), 6u) << "a failed save keeps the rows";
    EXPECT_EQ(toasts.entries.back().description, "Locked analysis");

    // A saved parameter opens its own dialog, without "Params".
    stub->on("POST", kSearch, StubReply::json(R"({"data":[{"id":"p1","nameMn":"HGB","displayNum":1,"referenceType":"TEXT",
        "unitId":"u1","unit":{"id":"u1","name":"g/L"}}]})"));
    stub->on("GET", "/laboratory/analyze/p1", StubReply::json(R"({"id":"p1","referenceType":"TEXT"})"));
    // The save itself answers with an empty list, yet p1 appears: the parameters are read again by
    // a search after saving. The range editor instead takes its rows from the answer to the save.
    stub->on("POST", kParams, StubReply::json("[]"));
    click(named(params, "rowEditorSave"));
    ASSERT_EQ(rowKeys(params), (std::vector<std::string>{"p1"}));
    EXPECT_EQ(params->input(0)->unit()->text(), "g/L");
    ASSERT_TRUE(params->rowButton(0)->isEnabled());
    // Counted before the dialog opens, so that exactly one further search can be put down to its
    // closing.
    const std::size_t searches = stub->requestsTo("POST", kSearch).size();
    QTest::mouseClick(params->rowButton(0), Qt::LeftButton);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    DivavEduvAlertDialog* frame = nullptr;
    // The dialog is a top-level window of its own, so it is looked for among those and not inside
    // the panel.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<DivavEduvAlertDialog*>(w); d && d->isVisible() && d->objectName() == "labAnalyzeDetailFrame") frame = d;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), "Analyze_details (HGB)");
    auto* inner = frame->findChild<LabAnalyzeDetailDialog*>();
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->tabBar()->count(), 2);
    EXPECT_EQ(inner->tabBar()->tabText(1), "Panic_reference");
    // A parameter's dialog has no parameter editor, so one cannot be opened inside another.
    EXPECT_EQ(inner->parameters(), nullptr);
    frame->leave();
    test::settle();
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() == searches + 1; }, 5000))
        << "closing the parameter's dialog reloads the parameters";
    ASSERT_TRUE(waitForReplies());
    test::settle();
}

TEST_F(LabAnalyzeDetailDialogTest, APictureOfTheRanges) {
    stub->on("GET", kRead, StubReply::json(R"({"id":"a1","referenceType":"DETAIL","refs":[
        {"id":"r1","gender":"MALE","ageType":"Y","ageLow":18,"ageHigh":120,"low":3.9,"high":6.1},
        {"id":"r2","gender":"FEMALE","ageType":"Y","ageLow":18,"ageHigh":120,"low":3.6,"high":5.8}]})"));
    // Opens the panel in its real frame, not embedded, so the picture includes the frame. The
    // returned task stays in a variable while the dialog is in use.
    auto task = LabAnalyzeDetailDialog::open(window_.get(), analysis("a1", "DETAIL"), false);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    QWidget* frame = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "labAnalyzeDetailFrame") frame = w;
    ASSERT_NE(frame, nullptr);
    auto* panel = frame->findChild<LabAnalyzeDetailDialog*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->rangeEditor(), nullptr);
    // Stored ranges are shown as they are, with no placeholders added to make up ten.
    EXPECT_EQ(panel->rangeEditor()->rowWidgets().size(), 2u);
    const QImage picture = frame->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is written only when this variable names a folder; otherwise the test ends after
    // checking that the grab gave an image.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/lab-analyze-details.png")));
    }
}

} // namespace lab_analyze_detail_dialog_test
