// The spreadsheet import, the practitioner assignment and package dialogs and the camera dialog,
// driven through their widgets; requests against the loopback stub.
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/directory/practitioner.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/scripted_file_picker.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/floating_panel.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/camera/camera_service.h"
#include "ui/common/camera/take_picture_dialog.h"
#include "ui/emergency/assign_practitioner_dialog.h"
#include "ui/common/dialogs/import_records_dialog.h"
#include "ui/reception/practitioner_package_dialog.h"
#include "ui/reception/service_card/select_service_card.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/profile_image_upload.h"
#include "ui/common/text_controller.h"

namespace his {
namespace {

// Base fixture for the dialog tests. It adds a visible parent window, a temporary directory for
// workbooks and helpers that act on the widgets by mouse and keyboard, so a test runs through the
// same signal path as a user. Most helpers end with test::settle(), which lets the queued work of
// the click or key press finish before the test checks anything.
class SharedDialogsTest : public test::ServerFixture {
protected:
    // The base SetUp comes first. The translator is emptied because the tests compare against bare
    // keys such as "Import_records"; entries left over from another test would change the shown
    // texts. The button pause is static, so the 0 set here outlives this fixture until TearDown
    // puts 1000 back.
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        AppSolidButton::setPauseMs(0);
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1400, 900);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        // Deleting the window also deletes the dialogs still parented to it. This happens, and its
        // events are settled, while the server fixture is still up, so no widget outlives what it
        // talks to.
        window_.reset();
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }
    QWidget* window() { return window_.get(); }
    // Searches the whole subtree by object name and gives null when there is no such child of type
    // T. click() checks for that null, but places that use the result directly rely on the name
    // being present.
    template <class T = QWidget> static T* find(QWidget* in, const char* name) {
        return in->findChild<T*>(QString::fromLatin1(name));
    }
    // A failed ASSERT leaves just this helper, not the calling test, which goes on with its next
    // line. The same holds for the other void helpers.
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    // Sends real key presses instead of setting the text, so the field's input filter takes part:
    // "1x" typed into an index field arrives as 1.
    static void type(AppFormField* field, const QString& text) {
        field->editor()->input()->setFocus();
        QTest::keyClicks(field->editor()->input(), text);
        test::settle();
    }
    // Moves to the end, then deletes at most four characters. That is enough for the one-digit
    // indexes typed in these tests, and backspaces on an already empty field change nothing.
    static void erase(AppFormField* field) {
        QWidget* input = field->editor()->input();
        input->setFocus();
        QTest::keyClick(input, Qt::Key_End);
        for (int i = 0; i < 4; ++i) QTest::keyClick(input, Qt::Key_Backspace);
        test::settle();
    }
    // Chooses the option with that label in an open dropdown's menu; none clears it.
    static void chooseIn(AppDropdown* dropdown, const std::optional<QString>& label) {
        // The checks guard the dereferences that follow. A label that matches no action triggers
        // nothing and raises no failure here, so callers must check the outcome themselves.
        ASSERT_NE(dropdown, nullptr);
        if (!label) {
            click(dropdown->clearButton());
            return;
        }
        dropdown->openMenu();
        ASSERT_NE(dropdown->menu(), nullptr);
        for (QAction* action : dropdown->menu()->actions())
            if (action->text() == *label) {
                action->trigger();
                break;
            }
        dropdown->menu()->close();
        test::settle();
    }
    // Writes a one-sheet workbook into the fixture's directory and returns its full path. The
    // check is an EXPECT because ASSERT can't be used in a function that returns a value; the path
    // comes back even if writing failed.
    QString writeBook(const char* name, std::vector<XlsxRow> rows) {
        XlsxSheet sheet;
        sheet.name = "Items";
        sheet.rows = std::move(rows);
        const QString path = files_.filePath(QString::fromLatin1(name));
        EXPECT_EQ(writeXlsx(path, sheet), std::nullopt);
        return path;
    }
    // Queues one answer holding a single file. Calling it twice prepares two answers, for a dialog
    // whose file button is pressed twice.
    static void pick(test::ScopedFilePicker& picker, const QString& path) {
        FilePick chosen;
        chosen.files.push_back(PickedFile{path, path, 0});
        picker->picks.push_back(chosen);
    }
    // Waits up to five seconds for loading to end. True means the dialog is no longer loading, not
    // that rows were found, and it is also true if loading has not begun, so call it after the
    // click that starts the read.
    static bool read(ImportRecordsDialog* dialog) {
        return his::test::waitFor([&] { return !dialog->state().isLoading(); }, 5000);
    }

    std::unique_ptr<QMainWindow> window_;
    // Removes itself and the workbooks in it when the fixture object is destroyed, which is after
    // TearDown.
    QTemporaryDir files_;
};

// The first part of each pair becomes the key in the imported record, the second is the label
// offered in the mapping menu: choosing "English_name" fills "nameEn".
ImportFields labItemFields() {
    return {{"displayNum", "№"}, {"nameMn", "Mongolian_name"}, {"nameEn", "English_name"}};
}

// Walks the whole import: range, file, mapping, save. Indexes count from 0, the start names the
// header row and the end is not included. With 1 and 5, row 0 ("Lab catalogue") is skipped, row 1
// gives the headers and rows 2 to 4 give the three records.
TEST_F(SharedDialogsTest, ImportMapsTheRowsOfAWorkbookToTheCallersFields) {
    const QString path = writeBook("items.xlsx", {XlsxRow{"Lab catalogue"}, XlsxRow{"Name", "Code", "Note"},
                                                  XlsxRow{"Glucose", std::int64_t(1), "fasting"},
                                                  XlsxRow{"Urea", std::int64_t(2), XlsxCell()},
                                                  XlsxRow{"Iron", std::int64_t(3), "serum"}});
    test::ScopedFilePicker picker;
    pick(picker, path);
    std::vector<Json> imported;
    int imports = 0;
    // The callback writes to locals of this test by reference, so the dialog must not call it
    // after the test has returned. Counting the calls shows that one save hands over all records
    // at once.
    auto* dialog = new ImportRecordsDialog(window(), labItemFields(), [&](std::vector<Json> records) {
        ++imports;
        imported = std::move(records);
    });
    auto task = showModal(dialog);
    test::settle();
    EXPECT_EQ(dialog->title(), "Import_records");
    EXPECT_FALSE(find(dialog, "importSave")->isVisible());
    type(find<AppFormField>(dialog, "importStartIndex"), "1x");  // digits only
    type(find<AppFormField>(dialog, "importEndIndex"), "5");
    EXPECT_EQ(dialog->state().startIndex(), 1);
    click(find(dialog, "importChooseFile"));
    ASSERT_TRUE(read(dialog));
    test::settle();
    EXPECT_EQ(picker->asked, std::vector<bool>{false});
    // The header row of the range, a row per column with the first record's value.
    ASSERT_NE(dialog->mappingDropdown(2), nullptr);
    // Column indexes run from 0, so three columns give dropdowns 0 to 2 and null at 3.
    EXPECT_EQ(dialog->mappingDropdown(3), nullptr);
    QStringList samples;
    // The sample labels share one object name, so they are collected as a list. The expected
    // values come from row 2, the first one after the header.
    for (auto* label : find(dialog, "importMappingRows")->findChildren<QLabel*>("importSample")) samples << label->text();
    EXPECT_EQ(samples, (QStringList{"Glucose", "1", "fasting"}));
    EXPECT_EQ(dialog->mappingDropdown(0)->shownText(), "To_import,select_a_field");
    EXPECT_TRUE(find(dialog, "importSave")->isVisible());

    chooseIn(dialog->mappingDropdown(0), "English_name");
    chooseIn(dialog->mappingDropdown(1), "№");
    // Column 2 is mapped and then cleared, so the test covers a withdrawn choice and not merely an
    // untouched column. "nameMn" must then be missing from the records, not present and empty.
    chooseIn(dialog->mappingDropdown(2), "Mongolian_name");
    chooseIn(dialog->mappingDropdown(2), std::nullopt);  // cleared: left out
    EXPECT_EQ(dialog->mappingDropdown(0)->shownText(), "English_name");
    click(find(dialog, "importSave"));
    // Save both delivers the records and ends the dialog's task.
    ASSERT_TRUE(task.isReady());
    ASSERT_EQ(imports, 1);
    ASSERT_EQ(imported.size(), 3u);
    // Comparing the dump also fixes the key order: nameEn from column 0 precedes displayNum from
    // column 1, although labItemFields lists displayNum first. The integer cell 1 arrives as the
    // text "1".
    EXPECT_EQ(imported[0].dump(), R"({"nameEn":"Glucose","displayNum":"1"})");
    EXPECT_EQ(imported[1].dump(), R"({"nameEn":"Urea","displayNum":"2"})");
    EXPECT_EQ(imported[2].dump(), R"({"nameEn":"Iron","displayNum":"3"})");
}

// Runs five inputs that yield no records, each in a new dialog, then reads a good workbook in that
// same dialog. This shows that a failed read leaves neither a stuck loading state nor a wrong Save
// button behind.
TEST_F(SharedDialogsTest, ImportOfFilesThatGiveNoRowsLeavesNoSaveAndTheDialogUsable) {
    // The name ends in .xlsx but the content is plain text, so the refusal has to come from
    // reading the file and not from its extension.
    QFile text(files_.filePath("notes.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a workbook");
    // Closing flushes the text to disk before the dialog opens the same path.
    text.close();
    // Empty start or end means that the field is left untouched. mappingRows is the number of
    // column rows expected after the read.
    struct Case {
        const char* what;
        QString path;
        QString start, end;
        int mappingRows;
    };
    // Two rows, one header and one record: the smallest workbook that can be saved. It serves as
    // the second pick and, with bad ranges, as the first.
    const QString good = writeBook("good.xlsx", {XlsxRow{"Name"}, XlsxRow{"Glucose"}});
    // A header without records still shows its two columns for mapping but offers no Save. The
    // range 0 to 9 asks for more than the two rows of the good workbook and gives nothing at all,
    // so a range is not cut down to fit; 2 to 1 is reversed.
    const std::vector<Case> cases{
        {"not a workbook", text.fileName(), "", "", 0},
        {"an empty sheet", writeBook("empty.xlsx", {}), "", "", 0},
        {"only a header row", writeBook("header.xlsx", {XlsxRow{"Name", "Code"}}), "", "", 2},
        {"rows past the sheet", good, "0", "9", 0},
        {"start after end", good, "2", "1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new picker for each case keeps the queues apart. The first answer is the file under
        // test, the second the good workbook for the retry.
        test::ScopedFilePicker picker;
        pick(picker, c.path);
        pick(picker, good);
        int imports = 0;
        auto* dialog = new ImportRecordsDialog(window(), labItemFields(), [&](std::vector<Json>) { ++imports; });
        auto task = showModal(dialog);
        test::settle();
        if (!c.start.isEmpty()) type(find<AppFormField>(dialog, "importStartIndex"), c.start);
        if (!c.end.isEmpty()) type(find<AppFormField>(dialog, "importEndIndex"), c.end);
        click(find(dialog, "importChooseFile"));
        ASSERT_TRUE(read(dialog));
        test::settle();
        EXPECT_FALSE(find(dialog, "importSave")->isVisible());
        EXPECT_FALSE(find(dialog, "importLoading")->isVisible());
        // Null at mappingRows together with a dropdown one below it pins the count exactly: for
        // the header-only sheet, index 2 is null and index 1 exists.
        EXPECT_EQ(dialog->mappingDropdown(c.mappingRows), nullptr);
        if (c.mappingRows > 0) { EXPECT_NE(dialog->mappingDropdown(c.mappingRows - 1), nullptr); }
        // Still usable: another file (with the fields emptied) reads.
        erase(find<AppFormField>(dialog, "importStartIndex"));
        // Both bounds must be emptied before the retry, since a leftover range such as 2 to 1
        // would make the good workbook fail as well.
        erase(find<AppFormField>(dialog, "importEndIndex"));
        click(find(dialog, "importChooseFile"));
        ASSERT_TRUE(read(dialog));
        test::settle();
        EXPECT_TRUE(find(dialog, "importSave")->isVisible());
        // Reading a file must not call the callback; it is checked here with records ready and
        // again after Cancel, which ends the task without importing.
        EXPECT_EQ(imports, 0);
        click(find(dialog, "importCancel"));
        EXPECT_TRUE(task.isReady());
        EXPECT_EQ(imports, 0);
    }
}

// Two role rows and practitioner pages on the stub.
class AssignPractitionerTest : public SharedDialogsTest {
protected:
    // The stub exists once the base SetUp has run, so the replies are registered after it. Each
    // search returns its fixed list whatever was typed, so what was searched for has to be checked
    // in the recorded requests.
    void SetUp() override {
        SharedDialogsTest::SetUp();
        stub->on("POST", "/main/practitioner-role/search",
                 test::StubReply::json(R"({"data":[{"id":"r1","role":"Nurse"},{"id":"r2","role":"Doctor"}],"total":2})"));
        stub->on("POST", "/main/practitioner/search",
                 test::StubReply::json(R"({"data":[{"id":"p7","firstName":"Bat","lastName":"Dorj"}],"total":1})"));
    }
    // Types into a row's suggestion field, lets the search run and picks the first suggestion.
    void pickFirst(AppFormGenerator* form, int position, const QString& text) {
        // The cast gives null when the position holds another kind of renderer, as the
        // practitioner's does before its row has a role. Only the form's first inner row is used.
        auto* field = qobject_cast<FormBodyAutoCompleteAsync*>(form->row(0)->renderer(position));
        ASSERT_NE(field, nullptr);
        field->field()->input()->setFocus();
        QTest::keyClicks(field->field()->input(), text);
        // The search waits for a pause in typing and these timers move only by hand, so without
        // this step no request would be sent and the waits below would run out.
        timers_.advance(std::chrono::milliseconds(400));
        ASSERT_TRUE(waitForReplies());
        // A finished reply does not yet mean that the list is filled, so the suggestions are
        // awaited separately before the first one is taken.
        ASSERT_TRUE(his::test::waitFor([&] { return !field->field()->suggestions().empty(); }, 5000));
        field->field()->choose(field->field()->suggestions().front());
        // Choosing puts the label into the field, which starts another delayed search. Letting it
        // run here keeps it from turning up later, in the middle of the caller's checks, and makes
        // two requests per pick.
        timers_.advance(std::chrono::milliseconds(1000));
        ASSERT_TRUE(waitForReplies());  // the chosen label is searched again after the pause
        test::settle();
    }
    // Replaces waiting in real time: delays pass when a test calls advance().
    ManualTimers timers_;
};

// Follows one dialog from an empty row to a stored assignment: the role unlocks the practitioner,
// the role also narrows the practitioner search, and Save passes one pair per row to the callback.
TEST_F(AssignPractitionerTest, ARoleEnablesThePractitionerAndSaveHandsThePairsToTheCallersSave) {
    test::RecordingPopupPort popups;
    std::vector<std::vector<PractitionerAssignment>> saves;
    bool saveSucceeds = false;
    // The callback is a coroutine that reads saveSucceeds when it is called, so the same dialog
    // can be refused first and accepted later. It records the pairs before it answers.
    auto* dialog = new AssignPractitionerDialog(window(), [&](std::vector<PractitionerAssignment> pairs) -> QCoro::Task<bool> {
        saves.push_back(std::move(pairs));
        co_return saveSucceeds;
    });
    auto task = showModal(dialog);
    test::settle();
    EXPECT_EQ(dialog->title(), "Assign_practitioner");
    ASSERT_NE(dialog->rowForm(0), nullptr);
    EXPECT_EQ(dialog->rowForm(1), nullptr);
    // The practitioner is a disabled text until the row has a role.
    EXPECT_EQ(qobject_cast<FormBodyAutoCompleteAsync*>(dialog->rowForm(0)->row(0)->renderer(1)), nullptr);
    pickFirst(dialog->rowForm(0), 0, "nur");
    // One search for the typed text, then one for the chosen label.
    const auto roleSearch = stub->requestsTo("POST", "/main/practitioner-role/search");
    // The count of two comes from pickFirst. The first body carries the typed text as "%nur%", the
    // second the chosen label as "%Nurse%".
    ASSERT_EQ(roleSearch.size(), 2u);
    const Json roleBody = parseJsonLimited(roleSearch[0].body).value;
    EXPECT_EQ(roleBody["filter"][0][0]["key"], "role");
    EXPECT_EQ(roleBody["filter"][0][0]["value"], "%nur%");
    EXPECT_EQ(parseJsonLimited(roleSearch[1].body).value["filter"][0][0]["value"], "%Nurse%");
    EXPECT_EQ(dialog->provider().roleOf(0), QString("Nurse"));
    EXPECT_TRUE(dialog->provider().rows()[0].practitionerEnabled);
    pickFirst(dialog->rowForm(0), 1, "ba");
    const auto practitionerSearch = stub->requestsTo("POST", "/main/practitioner/search");
    ASSERT_EQ(practitionerSearch.size(), 2u);  // the typed text, then the chosen label
    const Json terms = parseJsonLimited(practitionerSearch[0].body).value["filter"][0];
    // The role chosen in the row goes along as the first term, ahead of the name term, so that the
    // practitioners are filtered by both.
    EXPECT_EQ(terms[0]["value"], "%Nurse%");
    EXPECT_EQ(terms[0]["obj"], "practitionerRole");
    EXPECT_EQ(terms[1]["key"], "firstName");
    EXPECT_EQ(terms[1]["obj"], "name");

    // A second row with a role only.
    click(find(dialog, "assignPractitionerAdd"));
    ASSERT_NE(dialog->rowForm(1), nullptr);
    // Sets the role straight on the provider, without a search, and leaves the practitioner unset.
    dialog->provider().onUpdatePractitioner(1, {{AssignPractitionerProvider::roleField, "Doctor"}});

    // The caller's save fails: no success, the dialog stays.
    click(find(dialog, "assignPractitionerSave"));
    ASSERT_EQ(saves.size(), 1u);
    // The second pair has no practitioner and is still passed on: a role is enough for a row. The
    // first carries the id "p7", not the shown name.
    const std::vector<PractitionerAssignment> expected{{"Nurse", std::string("p7")}, {"Doctor", std::nullopt}};
    EXPECT_EQ(saves[0], expected);
    // A false answer leaves the task unfinished and raises no popup from the dialog; the next
    // click must send the pairs again.
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(popups.shown.empty());
    saveSucceeds = true;
    click(find(dialog, "assignPractitionerSave"));
    ASSERT_TRUE(task.isReady());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, "Practitioner_assigned_successfully");
}

// Covers both ways of having no role in the first row: the row removed altogether and the row
// present but blank. Each must give the same error and leave the callback uncalled.
TEST_F(AssignPractitionerTest, WithoutARoleInTheFirstRowSaveRefusesAndCallsNothing) {
    for (const bool removeTheRow : {true, false}) {
        test::RecordingPopupPort popups;
        int saves = 0;
        auto* dialog = new AssignPractitionerDialog(window(), [&](std::vector<PractitionerAssignment>) -> QCoro::Task<bool> {
            ++saves;
            co_return true;
        });
        auto task = showModal(dialog);
        test::settle();
        if (removeTheRow) click(find(dialog, "assignPractitionerRemove"));
        EXPECT_EQ(dialog->rowForm(0) == nullptr, removeTheRow);
        click(find(dialog, "assignPractitionerSave"));
        EXPECT_EQ(saves, 0);
        EXPECT_FALSE(task.isReady());
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, "Please_select_practitioner");
        // The refused save leaves the dialog open, so it is closed here, before the counter its
        // callback refers to goes out of scope.
        dialog->leave();
        test::settle();
    }
}

TEST_F(AssignPractitionerTest, WithNothingToStoreThePairsSaveSaysTheyAreNotSaved) {
    test::RecordingPopupPort popups;
    // An empty callback is a permitted argument. Save then ends the dialog with an "info" popup in
    // place of the success message, so that the user isn't told that something was stored.
    auto* dialog = new AssignPractitionerDialog(window(), {});
    auto task = showModal(dialog);
    test::settle();
    dialog->provider().onUpdatePractitioner(0, {{AssignPractitionerProvider::roleField, "Nurse"}});
    click(find(dialog, "assignPractitionerSave"));
    ASSERT_TRUE(task.isReady());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, "Practitioner_assignment_not_saved");
}

// Builds the service through fromJson with just an id and a name, the two values that these tests
// need.
Service serviceOf(const char* id, const char* name) {
    Json map = Json::object();
    map["id"] = id;
    map["name"] = name;
    return Service::fromJson(map);
}

// The ids are out of order on purpose of the check: s3, s1, s2 must come back in that sequence,
// which a sorted list would not.
PractitionerPackageService packageWithThree() {
    Json services = Json::array();
    for (const char* id : {"s3", "s1", "s2"}) {
        Json s = Json::object();
        s["id"] = id;
        s["name"] = std::string("Test ") + id;
        services.push_back(s);
    }
    Json map = Json::object();
    map["id"] = "pk9";
    map["name"] = "Morning panel";
    map["services"] = services;
    return PractitionerPackageService::fromJson(map);
}

// Creates a package with a first attempt that the server refuses. The Save button must follow the
// number of services, and the refusal must leave the input in place for the second attempt.
TEST_F(SharedDialogsTest, APackageIsCreatedOnceItHasServicesAndAFailedSaveKeepsTheInputs) {
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    int attempts = 0;
    // The counter is raised before the comparison, so request 1 gets status 400 with a message and
    // request 2 gets the new id.
    stub->on("POST", "/main/practitioner-package-service/", [&](const test::RecordedRequest&) {
        return ++attempts == 1 ? test::StubReply::json(R"({"message":"Name taken"})", 400) : test::StubReply::json(R"({"id":"new"})");
    });
    auto* dialog = new PractitionerPackageServiceDialog(window(), DialogType::create);
    auto task = showModalBool(dialog);
    test::settle();
    EXPECT_EQ(dialog->title(), "Service_Package");
    EXPECT_FALSE(dialog->saveButton()->isVisible());
    type(dialog->nameField(), "Evening panel");
    dialog->serviceCard()->addService(serviceOf("s1", "Glucose"));
    EXPECT_TRUE(dialog->saveButton()->isVisible());
    // Goes from one service back to none, which must hide the button again: its visibility follows
    // the current list and isn't switched on for good.
    dialog->serviceCard()->removeService(0);
    EXPECT_FALSE(dialog->saveButton()->isVisible());
    dialog->serviceCard()->addService(serviceOf("s1", "Glucose"));
    dialog->serviceCard()->addService(serviceOf("s5", "X-ray"));
    click(dialog->saveButton());
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // Refused: the server's message, the dialog open with the name and the services.
    EXPECT_FALSE(task.isReady());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Name taken");
    EXPECT_EQ(dialog->nameField()->text(), "Evening panel");
    EXPECT_EQ(dialog->serviceCard()->services().size(), 2u);
    click(dialog->saveButton());
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_TRUE(task.isReady());
    // Awaiting takes the result out of the task by move, so the task can't be asked again
    // afterwards; the readiness check has to come before.
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::optional<bool>(true));
    const auto sent = stub->requestsTo("POST", "/main/practitioner-package-service/");
    ASSERT_EQ(sent.size(), 2u);
    // The body of the second request is the telling one: it shows that the name and both services
    // survived the refusal and were sent in the order they were added.
    const Json body = parseJsonLimited(sent[1].body).value;
    EXPECT_EQ(body["name"], "Evening panel");
    EXPECT_EQ(body["serviceIds"], Json::parse(R"(["s1","s5"])"));
    // The refusal came through the popup port, the success comes through the notifier, so the two
    // are recorded in different places.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, "Successfully");
}

// Edit mode fills the dialog from the given package and sends a PUT with the id "pk9" in the path,
// not a POST. Saving without a change must send back the same name and the same service order.
TEST_F(SharedDialogsTest, EditingAPackageStartsFromItAndUpdatesItByItsId) {
    stub->on("PUT", "/main/practitioner-package-service/pk9", test::StubReply::json(R"({"id":"pk9"})"));
    auto* dialog = new PractitionerPackageServiceDialog(window(), DialogType::edit, packageWithThree());
    auto task = showModalBool(dialog);
    test::settle();
    EXPECT_EQ(dialog->nameField()->text(), "Morning panel");
    EXPECT_EQ(dialog->serviceCard()->services().size(), 3u);
    EXPECT_TRUE(dialog->saveButton()->isVisible());
    click(dialog->saveButton());
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_TRUE(task.isReady());
    const auto sent = stub->requestsTo("PUT", "/main/practitioner-package-service/pk9");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = parseJsonLimited(sent[0].body).value;
    EXPECT_EQ(body["name"], "Morning panel");
    EXPECT_EQ(body["serviceIds"], Json::parse(R"(["s3","s1","s2"])"));
    // Cancel answers nothing.
    auto* again = new PractitionerPackageServiceDialog(window(), DialogType::edit, packageWithThree());
    auto cancelled = showModalBool(again);
    test::settle();
    click(find(again, "packageCancel"));
    ASSERT_TRUE(cancelled.isReady());
    // An empty optional tells the caller that the dialog was cancelled, as distinct from the true
    // of a stored package.
    EXPECT_EQ(QCoro::waitFor(std::move(cancelled)), std::nullopt);
}

// A machine without a camera: the list is empty and open() yields no controller, so the dialog has
// to cope with null.
class NoCameras : public CameraService {
public:
    std::vector<QString> cameras() override { return {}; }
    std::unique_ptr<CameraController> open(int) override { return nullptr; }
};

class CameraTest : public SharedDialogsTest {
protected:
    // The uncommon size of 64 by 48 serves as the mark by which a test recognises this picture in
    // the saved file.
    static QImage fixturePicture() {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        return picture;
    }
};

TEST_F(CameraTest, TheFirstCameraShowsItsImageAndItsPictureIsHandedBackThenReleased) {
    auto cameras = std::make_unique<StillPictureCamera>(fixturePicture());
    // The raw pointer is taken before the move because the test needs it to count open
    // controllers. It is used just while this service is installed.
    StillPictureCamera* camera = cameras.get();
    setCameraService(std::move(cameras));
    auto task = takePicture(window());
    test::settle();
    // takePicture() returns the task and not the dialog, so the dialog is looked up among the
    // top-level widgets. The cast on the null return gives both returns of the lambda the same
    // type, which the deduction of its result requires.
    auto* dialog = qobject_cast<TakePictureDialog*>(
        [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "takePictureDialog" && w->isVisible()) return w;
            return static_cast<QWidget*>(nullptr);
        }());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Take Picture");
    // The preview appears asynchronously, and the picture is taken only once it is there.
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->showsPreview(); }, 2000));
    EXPECT_EQ(camera->openControllers(), 1);
    click(dialog->takeButton());
    ASSERT_TRUE(his::test::waitFor([&] { return task.isReady(); }, 2000));
    const auto picture = QCoro::waitFor(std::move(task));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name, "image.jpg");
    EXPECT_GT(picture->size, 0);
    EXPECT_EQ(QImage(picture->path).size(), QSize(64, 48));
    // The count went from 1 to 0, so the dialog gave the camera back after taking the picture. A
    // controller left open would keep the count at 1.
    EXPECT_EQ(camera->openControllers(), 0);
    // The picture is a real file that the receiver has to delete; the dialog's end doesn't remove
    // it.
    QFile::remove(picture->path);
    // The service is global state, so it is reset for the tests that follow.
    setCameraService(nullptr);
}

// Here the dialog is opened by the profile picture widget, so the photo is checked where it ends
// up, in picked(), and not as the result of the dialog.
TEST_F(CameraTest, TheProfilePicturesCameraTakesItsPhotoThroughTheCameraDialog) {
    setCameraService(std::make_unique<StillPictureCamera>(fixturePicture()));
    ProfileImageUpload::Options o;
    o.editable = true;
    o.camera = true;
    auto* upload = new ProfileImageUpload(o, window());
    upload->show();
    // The returned task stays in scope while the dialog is handled; progress is judged by
    // picked().
    auto chosen = upload->choose();
    test::settle();
    TakePictureDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TakePictureDialog*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->showsPreview(); }, 2000));
    click(dialog->takeButton());
    ASSERT_TRUE(his::test::waitFor([&] { return upload->picked().has_value(); }, 2000));
    EXPECT_EQ(upload->picked()->name, "image.jpg");
    EXPECT_EQ(QImage(upload->picked()->path).size(), QSize(64, 48));
    // Lets open requests finish before the file they may concern is deleted.
    ASSERT_TRUE(waitForReplies());
    QFile::remove(upload->picked()->path);
    setCameraService(nullptr);
}

// Three combinations of camera and button, then a machine with no camera. Each must end with an
// empty optional and with no controller left open.
TEST_F(CameraTest, NoCameraOrAFailingOneGivesNoPictureAndCancelReleasesIt) {
    struct Case {
        const char* what;
        bool failing;
        const char* closeWith;
    };
    for (const Case& c : {Case{"failing camera, cancel", true, "cameraCancel"},
                          Case{"failing camera, take", true, "cameraTake"},
                          Case{"working camera, cancel", false, "cameraCancel"}}) {
        SCOPED_TRACE(c.what);
        auto cameras = std::make_unique<StillPictureCamera>(fixturePicture(), c.failing);
        StillPictureCamera* camera = cameras.get();
        setCameraService(std::move(cameras));
        auto* dialog = new TakePictureDialog(window());
        auto task = showModal(dialog);
        test::settle();
        test::settle();
        EXPECT_EQ(dialog->showsPreview(), !c.failing);
        // A failing camera also counts as open, so it has to be released in the same way as a
        // working one.
        EXPECT_EQ(camera->openControllers(), 1);
        click(find(dialog, c.closeWith));
        if (c.failing && QString(c.closeWith) == "cameraTake") {
            // The capture fails: the dialog stays open with its ring.
            EXPECT_FALSE(task.isReady());
            dialog->leave();
            test::settle();
        }
        ASSERT_TRUE(task.isReady());
        EXPECT_EQ(QCoro::waitFor(std::move(task)), std::nullopt);
        EXPECT_EQ(camera->openControllers(), 0);
        setCameraService(nullptr);
    }
    // No camera at all: the ring stays; "Take_picture" closes with nothing.
    setCameraService(std::make_unique<NoCameras>());
    auto* dialog = new TakePictureDialog(window());
    auto task = showModal(dialog);
    test::settle();
    EXPECT_FALSE(dialog->showsPreview());
    // Without a controller the take button closes the dialog at once, while a controller whose
    // capture fails keeps it open, as in the "cameraTake" case above.
    EXPECT_EQ(dialog->controller(), nullptr);
    click(dialog->takeButton());
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::nullopt);
    setCameraService(nullptr);
}

} // namespace
} // namespace his
