// The form explorer's dialogs on the real template forms against the stub: an openEHR form of
// three templates posting its three compositions at once and closing once after the last
// success; a refused save keeping the form open with its tab marked and its typing kept; the
// Templates page's form saving into the record; the Filled page numbering its entries and
// opening one to view, with only its print button; and a picture of the form in tabs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "core/base/json_parse.h"
#include "core/emr/record_explorer_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/screen_ports.h"
#include "ui/emr/form_explorer.h"
#include "ui/emr/record_templates.h"
#include "ui/templates/form_template_dialog.h"
#include "ui/templates/template_form_tree.h"
#include "ui/templates/templates_screens.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {

// The tests script the stub and query its recorded requests with these same paths. The results
// path extends the composition path by one segment, so a count of three saves holds only while
// result lookups are not counted with them.
constexpr const char* kElements = "/encounter/template/elements";
constexpr const char* kInputs = "/encounter/template/elements/inputs-by-abv";
constexpr const char* kResults = "/encounter/encounter/composition/results";
constexpr const char* kComposition = "/encounter/encounter/composition";

// One observation with one text.
constexpr const char* kTree = R"({"t":{"id":"root","name":"Exam","childs":[
  {"id":"n1","abv":"a1","name":"a1","localizedName":"Exam","type":"OBSERVATION","childs":[
    {"id":"n2","abv":"a2","name":"a2","localizedName":"Complaint","type":"DV_TEXT","textLineCount":1,"sort":1}]}]}})";
// Keyed by a2, the abv of the text node in kTree; the two replies must agree on it. The same abvs
// make up the path "/a1/a2" under which the typed value is posted.
constexpr const char* kInputsReply =
    R"({"a2":{"localizedNames":[{"id":"en","value":"Complaint"}],"inputs":[{"type":"TEXT"}]}})";

// The stub answers the same tree for each of these templates, so their fields share one path and
// the posted compositions differ by templateId. The names matter too: "Plan" turns up in the label
// of failed saves.
constexpr const char* kForm = R"({"name":"Intake","collectionType":"tab","templates":[
  {"id":"t1","voided":false,"name":"Exam"},{"id":"t2","voided":false,"name":"Plan"},
  {"id":"t3","voided":false,"name":"Notes"}]})";

// The text field of the form's complaint; null before the tree is shown.
QLineEdit* complaintOf(QWidget* form) {
    // Lets a caller pass the result of a lookup straight in; the null then surfaces in the
    // caller's own check.
    if (!form) return nullptr;
    // Everything is built before the search, so the lookup does not depend on which parts of the
    // form were built so far.
    for (auto* content : form->findChildren<tmplform::Content*>()) content->buildAll();
    for (auto* tile : form->findChildren<tmplform::FormTemplateListTile*>())
        if (tile->path() == "/a1/a2") return tile->findChild<QLineEdit*>();
    return nullptr;
}

// Tells the stub's handlers which template a save belongs to. A body that is not JSON throws, and
// a missing id gives an empty string, which matches no template of kForm.
std::string templateIdOf(const test::RecordedRequest& request) {
    const Json body = parseJsonOrThrow(request.body);
    return body.value("templateId", std::string());
}

// Sets up the window, the stub's replies and the dialog registry, then offers two ways in:
// openForm for the form of three templates, explorerView for the explorer's pages. The counters at
// the end record how the form dialog closed.
class OpenEhrFormDialogTest : public test::DialogWindowFixture {
protected:
    // The window, the form maker, the replies and the dialog port are all in place before a test
    // body runs, since opening a form sends requests at once.
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().install("en", {{"Save", "Save"}, {"Clear", "Clear"}, {"Templates_not_saved", "Not saved"},
                                              {"Filled", "Filled"}, {"Templates", "Templates"}});
        Translator::instance().setLanguage("en");
        showWindow(QSize(1400, 900));
        // Supplies the embedded forms of the dialog's templates; TearDown puts an empty maker back
        // so that nothing carries over to the next test.
        installTemplateFormMaker(makeEmbeddedTemplateForm);
        stub->on("POST", kElements, StubReply::json(kTree));
        stub->on("POST", kInputs, StubReply::json(kInputsReply));
        // An empty object means no stored values, so the fields start blank and what a test types
        // is all they hold.
        stub->on("POST", kResults, StubReply::json("{}"));
        registerTemplateFormDialogs(registry);
        registerFormExplorerDialogs(registry);
        // The port is given the address of a fixture member, so it has to be taken out again
        // before the fixture goes.
        Ports::install(&registry);
    }
    void TearDown() override {
        // The cast gives the null pointer the dialog port's type, which selects the port to be
        // cleared.
        Ports::install(static_cast<IDialogPort*>(nullptr));
        installTemplateFormMaker({});
        DialogWindowFixture::TearDown();
    }
    // Returns once the replies for the trees have arrived and the layout has settled, so callers
    // can look for fields straight away.
    OpenEhrFormDialog* openForm() {
        auto* dialog = new OpenEhrFormDialog(window_.get(), parseJsonOrThrow(kForm), "p1", "v1");
        // Connected before the dialog is shown, so that no close can be missed. Closes are counted
        // rather than flagged, which lets a test tell one close from two.
        QObject::connect(dialog, &ModalSurface::settled, [this](const QVariant&, bool answered) {
            ++settled;
            lastAnswered = answered;
        });
        // The task is kept in the fixture and not awaited: the dialog stays open while the test
        // goes on working with it.
        shown_ = std::make_unique<QCoro::Task<std::optional<QVariant>>>(showModal(dialog));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return dialog;
    }
    static void clickSave(OpenEhrFormDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("openEhrFormSave")), Qt::LeftButton);
    }
    // The provider lives in the fixture because the view is built on a reference to it, and
    // because a test can then ask it directly what the record holds.
    FormExplorer* explorerView() {
        RecordExplorerArgs args;
        args.patientId = "p1";
        args.visitId = "v1";
        explorer = std::make_unique<RecordExplorerProvider>(args);
        auto* view = new FormExplorer(*explorer, window_.get());
        window_->setCentralWidget(view);
        return view;
    }
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list itself. The row must exist.
    static void tap(QListWidget* entries, int row) {
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(row)).center());
    }
    // The assignment inside the condition keeps the frame that ended the wait. On a timeout the
    // expectation fails and null comes back, so callers assert on the result before using it.
    static DivavEduvAlertDialog* shownTemplateDialog() {
        DivavEduvAlertDialog* frame = nullptr;
        EXPECT_TRUE(his::test::waitFor(
            [&] { return (frame = test::shownTopLevel<DivavEduvAlertDialog>(QStringLiteral("formTemplateDialogFrame"))); }));
        return frame;
    }

    DialogRegistry registry;
    std::unique_ptr<RecordExplorerProvider> explorer;
    std::unique_ptr<QCoro::Task<std::optional<QVariant>>> shown_;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    int settled = 0;
    bool lastAnswered = false;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::OpenEhrFormDialogTest;

// Holding back one reply opens a window in which two templates are saved and one is not; the form
// has to stay open through it and close once afterwards.
TEST_F(OpenEhrFormDialogTest, ThreeTemplatesPostTheirCompositionsAtOnceAndTheFormClosesOnceAfterTheLast) {
    // The second template's reply waits until the test lets it go; the third is sent meanwhile.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // The handler shares ownership of the flag, so the flag outlives a test body that returns
    // early. The hold ends by itself after 500 rounds of 10 ms, about 5 seconds, so a failed test
    // cannot block the stub for good.
    stub->on("POST", HIS_LOCAL::kComposition, [release](const test::RecordedRequest& request) {
        if (HIS_LOCAL::templateIdOf(request) == "t2")
            for (int i = 0; i < 500 && !*release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return StubReply::json(R"([{"/a1/a2":"saved"}])");
    });
    OpenEhrFormDialog* dialog = openForm();
    ASSERT_EQ(dialog->forms().size(), 3u);
    QLineEdit* first = HIS_LOCAL::complaintOf(dialog->forms()[0]);
    ASSERT_NE(first, nullptr);
    QTest::keyClicks(first, QStringLiteral("Cough"));
    test::settle();

    clickSave(dialog);
    EmrFormContentTypeTab* tabs = dialog->tabLayout();
    // The three go out together, but a loaded machine may deliver the held one last.
    ASSERT_TRUE(his::test::waitFor([&] {
        return tabs->status(0) == TemplateFillStatus::saved && tabs->status(2) == TemplateFillStatus::saved &&
               stub->requestsTo("POST", HIS_LOCAL::kComposition).size() == 3u;
    }, 5000));
    const auto posted = stub->requestsTo("POST", HIS_LOCAL::kComposition);
    ASSERT_EQ(posted.size(), 3u);
    // With t2 still unanswered the form must be visible, busy and not yet settled, although two of
    // its three saves are through.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->saving());
    EXPECT_EQ(settled, 0);
    *release = true;
    // Waits for the first close, then settles, which gives a wrong second close time to be counted
    // before the count is compared with 1.
    ASSERT_TRUE(his::test::waitFor([&] { return settled > 0; }, 5000));
    test::settle();
    EXPECT_EQ(settled, 1);
    EXPECT_TRUE(lastAnswered);
    std::vector<std::string> ids;
    for (const auto& request : posted) {
        const Json body = parseJsonOrThrow(request.body);
        ids.push_back(body.value("templateId", std::string()));
        EXPECT_EQ(body.value("visitId", std::string()), "v1");
        // Only the first template was typed into, so only its body is checked for the text.
        if (ids.back() == "t1") { EXPECT_EQ(body["data"]["/a1/a2"], "Cough"); }
    }
    // The three requests may arrive in any order, so the ids are sorted before they are compared.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"t1", "t2", "t3"}));
}

// Only t2 is refused, which shows that one failure neither closes the form nor undoes its
// neighbours' saved state.
TEST_F(OpenEhrFormDialogTest, ARefusedSaveKeepsTheFormOpenWithItsTabMarkedAndItsTyping) {
    stub->on("POST", HIS_LOCAL::kComposition, [](const test::RecordedRequest& request) {
        if (HIS_LOCAL::templateIdOf(request) == "t2") return StubReply::json(R"({"message":"Refused"})", 400);
        return StubReply::json(R"([{"/a1/a2":"saved"}])");
    });
    OpenEhrFormDialog* dialog = openForm();
    EmrFormContentTypeTab* tabs = dialog->tabLayout();
    // Brings the Plan tab to the front first, so that the typing goes to the page on show.
    tabs->tabBar()->setCurrentIndex(1);
    test::settle();
    QLineEdit* plan = HIS_LOCAL::complaintOf(dialog->forms()[1]);
    ASSERT_NE(plan, nullptr);
    QTest::keyClicks(plan, QStringLiteral("Rest"));
    test::settle();

    clickSave(dialog);
    // Waiting for the three requests first keeps the next wait from passing before the save has
    // begun.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", HIS_LOCAL::kComposition).size() == 3; }, 5000));
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->saving(); }, 5000));
    test::settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settled, 0);
    // Only the refused template is named, not the two that were saved.
    EXPECT_EQ(dialog->failedLabel()->text(), QStringLiteral("Not saved: Plan"));
    EXPECT_EQ(tabs->status(0), TemplateFillStatus::saved);
    EXPECT_EQ(tabs->status(1), TemplateFillStatus::filling);
    ASSERT_NE(tabs->mark(1), nullptr);
    EXPECT_EQ(tabs->mark(1)->codePoint(), Glyph::unsavedChange);
    EXPECT_EQ(tabs->status(2), TemplateFillStatus::saved);
    // The field is looked up afresh instead of through the earlier pointer, so the check is on
    // what the form holds now.
    EXPECT_EQ(HIS_LOCAL::complaintOf(dialog->forms()[1])->text(), QStringLiteral("Rest"));
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Refused"));
}

TEST_F(OpenEhrFormDialogTest, ATemplateOfTheTemplatesPageSavesIntoTheRecord) {
    stub->on("POST", "/encounter/template/search",
             StubReply::json(R"({"data":[{"id":"t1","voided":false,"name":"Exam"}],"count":1})"));
    stub->on("POST", HIS_LOCAL::kComposition, StubReply::json(R"([{"/a1/a2":"Fever"}])"));
    FormExplorer* view = explorerView();
    // Page 2 holds the templates list; the entries arrive with the search reply, hence the wait
    // for a count of 1.
    view->tabs()->setCurrentIndex(2);
    QListWidget* entries = view->listView(FormListKind::templates)->entries();
    ASSERT_TRUE(his::test::waitFor([&] { return entries->count() == 1; }, 5000));
    tap(entries, 0);
    DivavEduvAlertDialog* frame = shownTemplateDialog();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->barrierDismissible());
    // The frame appears before its form has loaded, so the replies are awaited before the form's
    // parts are examined.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    auto* form = frame->findChild<FormTemplateDialog*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->args().dialogType, DialogType::create);
    EXPECT_NE(form->saveButton(), nullptr);
    EXPECT_FALSE(form->librarySlot()->isHidden());
    QTest::keyClicks(HIS_LOCAL::complaintOf(form), QStringLiteral("Fever"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The provider reports values for t1 only after the save, which ties the dialog's result to
    // the record.
    ASSERT_TRUE(his::test::waitFor([&] { return explorer->hasSavedValues("t1"); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(test::shownTopLevel<DivavEduvAlertDialog>(QStringLiteral("formTemplateDialogFrame")), nullptr);
    // The stub would answer "Fever" whatever was sent, so the posted body is read to show that the
    // typing itself went out.
    EXPECT_EQ(parseJsonOrThrow(stub->requestsTo("POST", HIS_LOCAL::kComposition)[0].body)["data"]["/a1/a2"], "Fever");
}

TEST_F(OpenEhrFormDialogTest, TheFilledPageNumbersItsEntriesAndOpensOneShowingOnlyPrint) {
    // The reply is keyed by visit id, matching the single id in the request checked below.
    stub->on("POST", "/encounter/encounter/templates",
             StubReply::json(R"({"v1":[{"id":"t1","voided":false,"name":"Exam"},{"id":"t2","voided":false,"name":"Plan"}]})"));
    FormExplorer* view = explorerView();
    view->tabs()->setCurrentIndex(4);
    QListWidget* entries = view->listView(FormListKind::filledTemplates)->entries();
    ASSERT_TRUE(his::test::waitFor([&] { return entries->count() == 2; }, 5000));
    EXPECT_EQ(entries->item(0)->text(), QStringLiteral("1. Exam"));
    EXPECT_EQ(entries->item(1)->text(), QStringLiteral("2. Plan"));
    const auto asked = stub->requestsTo("POST", "/encounter/encounter/templates");
    ASSERT_FALSE(asked.empty());
    // Parsed values are compared, so spacing and key order in the body do not matter.
    EXPECT_EQ(parseJsonOrThrow(asked[0].body), parseJsonOrThrow(R"({"encounterId":["v1"]})"));

    tap(entries, 1);
    DivavEduvAlertDialog* frame = shownTemplateDialog();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->barrierDismissible());
    ASSERT_TRUE(waitForReplies());
    test::settle();
    auto* form = frame->findChild<FormTemplateDialog*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->args().templateId, "t2");
    EXPECT_EQ(form->args().dialogType, DialogType::view);
    // The search also finds hidden buttons, so a count of one means the others are absent from the
    // row, not merely out of sight.
    const auto buttons = form->buttonRow()->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0], form->printButton());
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Print"));
    // Nothing is saved in a view form, so the test closes it itself before the fixture is torn
    // down.
    frame->leave();
    test::settle();
}

// The texts are switched before the form is built, so that its labels come from them.
TEST_F(OpenEhrFormDialogTest, APictureOfTheFormInTabs) {
    test::usePictureTexts();
    OpenEhrFormDialog* dialog = openForm();
    QTest::keyClicks(HIS_LOCAL::complaintOf(dialog->forms()[0]), QStringLiteral("Cough for three days"));
    // The text field writes after its typing pause.
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->tabLayout()->status(0) == TemplateFillStatus::filling; }, 3000));
    test::settleLayout(dialog);
    // Without the variable no file is written, and the test still checks that the form opens and
    // that typing marks its tab as filling.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(dialog->grab().save(dir + QStringLiteral("/openehr-form-dialog.png"))); }
}

} // namespace
} // namespace his
