// The analysis catalogue on the stub: the list request's terms, page and sort, the grid drawn
// again at its page after a dialog, the delete with its reason, and the edit dialog's form, title,
// save and embedded detail panel.
#include <optional>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form/app_form.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/lab/settings/lab_analyze_detail_dialog.h"
#include "ui/lab/settings/lab_analyze_edit_dialog.h"
#include "ui/lab/settings/lab_analyze_table.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace lab_analyze_table_test {

// Both the catalogue list and the parameter search of a detail panel post to this one path, so the
// path alone does not tell which of them sent a request.
constexpr const char* kSearch = "/laboratory/analyze/search";
// The one analysis used as list row, dialog input and save reply. Its fields drive the assertions:
// typeId comes without a nested type object, the tube comes both as tubeId and as an object,
// active is false, and there is no duration key.
constexpr const char* kAnalysis =
    R"({"id":"a1","displayNum":3,"nameMn":"Глюкоз","nameEn":"Glucose","isService":true,"parentId":null,)"
    R"("typeId":"t-flat","tubeId":"tb-old","tube":{"id":"tb-old","name":"Улаан"},"usage":1.5,"active":false,)"
    R"("method":"R","mainType":"GENERAL","referenceType":"DETAIL"})";

// Tells the two searches apart by text: a body that mentions isService anywhere counts as a list
// request. If a parameter search ever carried that word, it would be answered with the row and
// counted by listBodies().
bool isListRequest(const Json& body) { return body.dump().find("isService") != std::string::npos; }

class LabAnalyzeFixture : public test::DialogWindowFixture {
protected:
    // Tests compare the exact number of recorded popups, so a test that causes several must clear
    // the list between them.
    test::RecordingPopupPort popups;

    // The base SetUp runs first because the stub is used right after it. All replies are
    // registered here, before a derived fixture or a test builds a widget, since the page sends
    // its first list request as soon as it is up.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        // The list answers its own terms; the parameter search of a detail panel gets nothing.
        stub->on("POST", kSearch, [](const RecordedRequest& r) {
            if (!isListRequest(Json::parse(r.body))) return StubReply::json(R"({"data":[]})");
            // Forty rows at fifteen a page make three pages (15 + 15 + 10), so zero-based page 2
            // exists and can be asked for. The same single row comes back whatever page is
            // requested.
            return StubReply::json(std::string(R"({"data":[)") + kAnalysis + R"(],"totalCount":40,"totalPage":3})");
        });
        stub->on("GET", "/laboratory/analyze/a1", StubReply::json(R"({"id":"a1","referenceType":"DETAIL","refs":[]})"));
        stub->on("POST", "/laboratory/analyze_panic/search", StubReply::json(R"({"data":[]})"));
        showWindow(QSize(1400, 900));
    }

    // Parses the recorded requests anew on each call, in the order the stub returns them. Clearing
    // the stub's requests also restarts this count, which the delete test relies on.
    std::vector<Json> listBodies() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kSearch))
            if (const Json body = Json::parse(r.body); isListRequest(body)) out.push_back(body);
        return out;
    }
    // Looks through all widgets of the application, so the dialog's parent does not matter. Hidden
    // widgets are skipped, and a null result therefore means that no widget of that name is on
    // screen.
    static QWidget* shown(const char* name) {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    }
    // A null widget is recorded as a fatal failure, but that only leaves this helper; the calling
    // test goes on. Settling afterwards lets the click's effects happen before the caller looks at
    // them.
    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    // Closes a dialog through its modal surface instead of a button. The cast gives null both for
    // a missing widget and for one of another type, so one check covers both.
    static void leave(QWidget* w) {
        auto* surface = qobject_cast<ModalSurface*>(w);
        ASSERT_TRUE(surface);
        surface->leave();
        test::settle();
    }
};

class LabAnalyzeTableTest : public LabAnalyzeFixture {
protected:
    void SetUp() override {
        LabAnalyzeFixture::SetUp();
        // The window becomes the parent and then owns the page as its central widget, so the raw
        // pointer needs no delete here.
        page = new LabAnalyzeTable(window_.get());
        window_->setCentralWidget(page);
        test::settle();
        // A fatal failure in SetUp keeps the test body from running, so each test starts with a
        // filled grid and at least one list request on record.
        ASSERT_TRUE(loaded(1));
    }
    // The grid shows its row once the given number of list requests went out.
    bool loaded(std::size_t requests) {
        // A sent request alone does not prove the grid is ready, so the wait also needs loading to
        // be over and the row to be present. The table is read again on every poll and checked for
        // null, which keeps the wait valid while the grid is being replaced.
        return test::waitFor([&] {
            return listBodies().size() >= requests && page->table() && !page->table()->holder().isLoading() &&
                   page->table()->model().rowCount() == 1;
        }, 5000);
    }
    // Counts columns from the right: 1 is the last column, which holds the delete button, and 2 is
    // the edit button beside it. With ten columns, 2 gives column index 8. A cell without a widget
    // gives null, which click() reports.
    QWidget* cellButton(int fromEnd) const {
        AppTable* grid = page->table();
        return grid->view()->indexWidget(grid->model().index(0, grid->model().columnCount() - fromEnd));
    }

    LabAnalyzeTable* page = nullptr;
};

TEST_F(LabAnalyzeTableTest, TheListAsksOrderableAnalysesFifteenNewestChangeFirst) {
    // The first body is the one sent while SetUp built the page, before any interaction.
    const Json first = listBodies().front();
    ASSERT_EQ(first["filter"].size(), 1u);
    const Json& terms = first["filter"][0];
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0]["key"], "isService");
    EXPECT_EQ(terms[0]["operation"], "EQ");
    EXPECT_EQ(terms[0]["value"], true);
    EXPECT_EQ(terms[1]["key"], "parentId");
    EXPECT_EQ(terms[1]["operation"], "EQ");
    // Presence is asserted before the value, because a missing key and an explicit null are
    // different requests.
    ASSERT_TRUE(terms[1].contains("value"));
    EXPECT_TRUE(terms[1]["value"].is_null());  // sent as null: parameters of an analysis are never listed
    EXPECT_EQ(first["range"], Json::parse(R"({"count":15,"page":0})"));
    EXPECT_EQ(first["sort"], Json::parse(R"([{"ascending":false,"name":"dateChanged"}])"));
    EXPECT_EQ(page->table()->findChild<QWidget*>("appTableTitle")->property("text").toString(), translate("Analyze_settings"));
    const std::vector<DropdownItem> menu = page->table()->rowMenuItems(0);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].value.value_or(QString()), QStringLiteral("History"));
    EXPECT_EQ(menu[1].value.value_or(QString()), QStringLiteral("Details"));
}

TEST_F(LabAnalyzeTableTest, PageThreeIsAskedAgainAfterTheEditDialogCloses) {
    // Pages are zero-based here, so 2 is the third page.
    page->table()->pagination()->goToPage(2);
    ASSERT_TRUE(loaded(2));
    EXPECT_EQ(listBodies().back()["range"]["page"], 2);
    click(cellButton(2));  // the row's edit button
    QWidget* dialog = shown("labAnalyzeEditDialog");
    ASSERT_TRUE(dialog);
    // The dialog's own requests must be finished before the list requests are counted, so that the
    // next one can only come from closing the dialog.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    const std::size_t before = listBodies().size();
    click(dialog->findChild<QWidget*>("labAnalyzeEditCancel"));
    EXPECT_FALSE(shown("labAnalyzeEditDialog"));
    ASSERT_TRUE(loaded(before + 1));
    EXPECT_EQ(page->redrawCounter(), 1);
    const Json again = listBodies().back();
    // The whole range is compared, so a redraw that fell back to page 0 or changed the page size
    // would fail here.
    EXPECT_EQ(again["range"], Json::parse(R"({"count":15,"page":2})"));
    EXPECT_EQ(again["sort"], Json::parse(R"([{"ascending":false,"name":"dateChanged"}])"));
    EXPECT_EQ(again["filter"][0].size(), 2u);
}

TEST_F(LabAnalyzeTableTest, DoubleTapAndDetailsOpenTheDetailDialogWithParamsAndLongPressTheEditDialog) {
    const TableRow row = page->table()->holder().rows().front();
    // The table's handler is called directly with the row, without simulating mouse events.
    page->table()->holder().meta().onDoubleTap(row);
    test::settle();
    QWidget* details = shown("labAnalyzeDetailFrame");
    ASSERT_TRUE(details);
    auto* panel = details->findChild<LabAnalyzeDetailDialog*>();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->tabBar()->count(), 3);
    EXPECT_EQ(panel->tabBar()->tabText(2), translate("Params"));
    ASSERT_TRUE(waitForReplies());
    leave(details);
    // One list request came from SetUp and the second from the redraw after closing. The next
    // round expects a third for the same reason.
    ASSERT_TRUE(loaded(2));
    EXPECT_EQ(page->redrawCounter(), 1);

    page->table()->handleRowMenuChoice(0, QStringLiteral("Details"));
    test::settle();
    ASSERT_TRUE(shown("labAnalyzeDetailFrame"));
    ASSERT_TRUE(waitForReplies());
    leave(shown("labAnalyzeDetailFrame"));
    ASSERT_TRUE(loaded(3));

    // The rows are read again because the grid has been redrawn twice since the first row was
    // copied.
    page->table()->holder().meta().onLongPress(page->table()->holder().rows().front());
    test::settle();
    ASSERT_TRUE(shown("labAnalyzeEditDialog"));
    EXPECT_FALSE(shown("labAnalyzeDetailFrame"));
    ASSERT_TRUE(waitForReplies());
}

TEST_F(LabAnalyzeTableTest, ADeleteWithAnEmptyReasonIsSentAndAFailedOneStillRedraws) {
    const struct {
        int status;
        const char* kind;
        const char* message;
    } cases[] = {{200, "success", "Successfully_deleted_analyze"}, {500, "error", "Failed"}};
    // The page's redraw counter runs on through both rounds, while requests and popups are cleared
    // in each, so the expected count is kept here.
    int redraws = 0;
    for (const auto& c : cases) {
        stub->on("DELETE", "/laboratory/analyze/a1", StubReply::json("{}", c.status));
        // After this, loaded(1) can only be met by the list request of this round's redraw, not by
        // an earlier one.
        stub->clearRequests();
        popups.shown.clear();
        click(cellButton(1));
        QWidget* popup = shown("confirmDeletePopUp");
        ASSERT_TRUE(popup);
        // Confirms without typing a reason.
        click(popup->findChild<QWidget*>("popupConfirm"));
        ASSERT_TRUE(test::waitFor([&] { return page->redrawCounter() == redraws + 1; }, 5000)) << c.status;
        ++redraws;
        const auto sent = stub->requestsTo("DELETE", "/laboratory/analyze/a1");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Json::parse(sent[0].body), Json::object());  // the empty reason is cleaned from the wire
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, c.kind);
        EXPECT_EQ(popups.shown[0].text, QString::fromLatin1(c.message));
        // The next round clicks a button inside the grid, so the row must be back first.
        ASSERT_TRUE(loaded(1));
    }
    // Cancel sends nothing.
    stub->clearRequests();
    click(cellButton(1));
    ASSERT_TRUE(shown("confirmDeletePopUp"));
    click(shown("confirmDeletePopUp")->findChild<QWidget*>("popupCancel"));
    test::settle();
    EXPECT_TRUE(stub->requestsTo("DELETE", "/laboratory/analyze/a1").empty());
    // Cancelling leaves the counter at its value after the two confirmed deletes, so the grid is
    // not drawn again.
    EXPECT_EQ(page->redrawCounter(), redraws);
}

// Opens the edit dialog directly on the window, without the catalogue page behind it.
class LabAnalyzeEditDialogTest : public LabAnalyzeFixture {
protected:
    // Returns a QPointer, which turns null if the dialog is destroyed. Tests check it again after
    // a save to prove that the dialog still exists. Checks here are EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    QPointer<LabAnalyzeEditDialog> open(const char* json) {
        QPointer<LabAnalyzeEditDialog> dialog = new LabAnalyzeEditDialog(window_.get(), LabAnalyze::fromJson(Json::parse(json)));
        // The task is moved into the fixture so that it outlives this helper while the dialog
        // stays open.
        task_.emplace(showModal(dialog));
        test::settle();
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return dialog;
    }
    // Finds the text input of a form cell by its key. The result is null when the form has no such
    // cell or the cell holds another kind of control, such as a dropdown.
    static QLineEdit* line(LabAnalyzeEditDialog* d, const char* key) {
        QWidget* cell = d->form()->cell(key);
        auto* field = cell ? cell->findChild<AppFormField*>() : nullptr;
        return field ? field->editor()->lineEdit() : nullptr;
    }
    // Replaces the text through key events, as a user would. The old text is selected and deleted
    // first, so typing 2.5 over 1.5 does not leave both in the field.
    static void retype(LabAnalyzeEditDialog* d, const char* key, const QString& text) {
        QLineEdit* input = line(d, key);
        ASSERT_TRUE(input);
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Delete);
        test::typeKeys(input, text);
        test::settle();
    }
    // Picks an entry by its visible label, so callers pass translated text and not the stored
    // value. The menu is looked up again before closing, since triggering an action may already
    // have removed it.
    static void choose(LabAnalyzeEditDialog* d, const char* key, const QString& label) {
        auto* dropdown = d->form()->cell(key)->findChild<AppDropdown*>();
        ASSERT_TRUE(dropdown);
        dropdown->openMenu();
        ASSERT_TRUE(dropdown->menu());
        for (QAction* action : dropdown->menu()->actions())
            if (action->text() == label) {
                action->trigger();
                break;
            }
        if (dropdown->menu()) dropdown->menu()->close();
        test::settle();
    }
    // Returns the body of the newest PUT. Counting earlier ones first makes the wait need a new
    // request, and waiting for the reply lets the dialog react before the caller checks it. If
    // nothing was sent, the result is a null Json.
    Json save(LabAnalyzeEditDialog* d) {
        const std::size_t before = stub->requestsTo("PUT", "/laboratory/analyze/a1").size();
        click(d->saveButton());
        EXPECT_TRUE(test::waitFor([&] { return stub->requestsTo("PUT", "/laboratory/analyze/a1").size() > before; }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        const auto sent = stub->requestsTo("PUT", "/laboratory/analyze/a1");
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }

    // Empty until open() fills it.
    std::optional<QCoro::Task<std::optional<QVariant>>> task_;
};

TEST_F(LabAnalyzeEditDialogTest, UntouchedFieldsSendTheValuesReadAndTheTypeIdWithoutANestedType) {
    stub->on("PUT", "/laboratory/analyze/a1", StubReply::json(kAnalysis));
    QPointer<LabAnalyzeEditDialog> dialog = open(kAnalysis);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), translate("Change_analyze_details") + QStringLiteral(" /Глюкоз/"));
    EXPECT_EQ(line(dialog, "displayNum")->text(), QStringLiteral("3"));
    EXPECT_FALSE(line(dialog, "duration")->isEnabled());  // no key of the change body carries it
    ASSERT_TRUE(dialog->details());
    EXPECT_EQ(dialog->details()->tabBar()->count(), 3);
    const Json body = save(dialog);
    // The field shows the text "3", yet the body must carry a number; the same holds for usage.
    EXPECT_EQ(body["displayNum"], 3);
    EXPECT_EQ(body["typeId"], "t-flat");
    EXPECT_EQ(body["tubeId"], "tb-old");
    EXPECT_EQ(body["usage"], 1.5);
    EXPECT_EQ(body["active"], false);
    EXPECT_EQ(body["method"], "R");
    EXPECT_FALSE(body.contains("duration"));
}

TEST_F(LabAnalyzeEditDialogTest, YesActiveTypedUsageAndAPickedTubeAreSent) {
    stub->on("PUT", "/laboratory/analyze/a1", StubReply::json(kAnalysis));
    stub->on("POST", "/laboratory/tube/search",
             StubReply::json(R"({"data":[{"id":"tb-new","name":"Ногоон"}],"totalCount":1,"totalPage":1})"));
    QPointer<LabAnalyzeEditDialog> dialog = open(kAnalysis);
    ASSERT_TRUE(dialog);
    choose(dialog, "active", translate("Yes"));
    retype(dialog, "usage", QStringLiteral("2.5"));
    auto* tube = dialog->form()->cell("tube.name")->findChild<AppAutoCompleteAsync*>();
    ASSERT_TRUE(tube);
    // Two letters, the start of the stubbed name, are enough to start the search. Its reply
    // arrives asynchronously, hence the wait before a suggestion is taken.
    test::typeKeys(tube->input(), QStringLiteral("Но"));
    ASSERT_TRUE(test::waitFor([&] { return !tube->suggestions().empty(); }, 5000));
    tube->choose(tube->suggestions().front());
    test::settle();
    const Json body = save(dialog);
    EXPECT_EQ(body["active"], true);
    EXPECT_EQ(body["usage"], 2.5);
    // The cell is keyed tube.name, but what goes out is the picked tube's id, in place of tb-old.
    EXPECT_EQ(body["tubeId"], "tb-new");
}

TEST_F(LabAnalyzeEditDialogTest, TheTitleStopsFollowingTheNameOnceDetailIsChosen) {
    // This analysis has no referenceType, so choosing Detail below is a real change of value.
    QPointer<LabAnalyzeEditDialog> dialog = open(R"({"id":"a1","nameMn":"Глюкоз"})");
    ASSERT_TRUE(dialog);
    retype(dialog, "nameMn", QStringLiteral("Сахар"));
    EXPECT_EQ(dialog->title(), translate("Change_analyze_details") + QStringLiteral(" /Сахар/"));
    choose(dialog, "referenceType", translate("Reference_type_Detail"));
    retype(dialog, "nameMn", QStringLiteral("Цус"));
    // The second rename reaches the form's values but not the title, which keeps the name it had
    // when Detail was chosen.
    EXPECT_EQ(dialog->title(), translate("Change_analyze_details") + QStringLiteral(" /Сахар/"));
    EXPECT_EQ(dialog->values()["nameMn"], "Цус");
}

TEST_F(LabAnalyzeEditDialogTest, ASuccessKeepsTheDialogAndTheDetailPanelFollowsTheSavedReferenceType) {
    stub->on("PUT", "/laboratory/analyze/a1",
             StubReply::json(R"({"id":"a1","nameMn":"Глюкоз","referenceType":"TEXT","referenceText":"Сөрөг"})"));
    QPointer<LabAnalyzeEditDialog> dialog = open(kAnalysis);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->details());
    // The analysis starts as DETAIL, so the panel has no text field yet; its appearance after the
    // save shows that the panel changed.
    EXPECT_FALSE(dialog->details()->referenceTextField());
    choose(dialog, "referenceType", translate("Reference_type_text"));
    save(dialog);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Successfully_changed_analyze"));
    // The panel is fetched again instead of being held from before the save, since it may have
    // been replaced.
    ASSERT_TRUE(dialog->details());
    EXPECT_TRUE(dialog->details()->referenceTextField());
    // Both the stored analysis and the form's values must have taken the saved type.
    EXPECT_EQ(dialog->analyze().referenceType, "TEXT");
    EXPECT_EQ(dialog->values()["referenceType"], "TEXT");
}

TEST_F(LabAnalyzeEditDialogTest, AFailedSaveSaysFailedAndKeepsTheValues) {
    stub->on("PUT", "/laboratory/analyze/a1", StubReply::json(R"({"message":"x"})", 500));
    QPointer<LabAnalyzeEditDialog> dialog = open(kAnalysis);
    ASSERT_TRUE(dialog);
    retype(dialog, "nameEn", QStringLiteral("Sugar"));
    // Kept to compare by address later: after a failed save the panel must be the same object, not
    // a rebuilt one.
    LabAnalyzeDetailDialog* panel = dialog->details();
    save(dialog);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Failed"));
    EXPECT_EQ(dialog->values()["nameEn"], "Sugar");
    EXPECT_EQ(line(dialog, "nameEn")->text(), QStringLiteral("Sugar"));
    EXPECT_EQ(dialog->details(), panel);
    // The typed name lives only in the form. The stored analysis keeps the name it was opened with
    // until a save succeeds.
    EXPECT_EQ(dialog->analyze().nameEn, "Glucose");
}

TEST_F(LabAnalyzeEditDialogTest, APictureOfTheDialog) {
    // Called before the dialog is built, so that its labels are created with these texts.
    test::usePictureTexts();
    QPointer<LabAnalyzeEditDialog> dialog = open(kAnalysis);
    ASSERT_TRUE(dialog);
    const QImage picture = dialog->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the variable the test still draws the dialog and checks that the picture is not
    // null; it just writes no file.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/lab-analyze-edit.png")));
    }
}

} // namespace lab_analyze_table_test
