// The template panels' marks, their auto-save when they leave the view, and the templates
// column's Clear and Print buttons, through the widgets: the red mark from the first entered
// value until a save, the green check from the values the record explorer keeps, one save per
// departure from the view only with auto-save, what was typed saved (or kept and offered again)
// when the record goes away, Clear only asking, and Print shown while filled templates are kept
// and printing them.
#include <memory>

#include <QFile>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/workstation_keys.h"
#include "core/emr/record_templates_state.h"
#include "core/emr/template_drafts.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/custom_expansion_panel.h"
#include "ui/common/print/print_service.h"
#include "ui/common/visibility_watch.h"
#include "ui/emr/form_print.h"
#include "ui/emr/record_explorer.h"
#include "ui/emr/record_templates.h"
#include "ui/emr/template_form_view.h"
#include "ui/templates/template_print.h"
#include "support/pdf_reader.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Each template has one archetype of its own, so the column builds two panels, t1 then t2, and no
// result can belong to both.
constexpr const char* kTwoTemplates = R"([
    {"id":"t1","name":"Anamnesis","archetypes":[{"archetypeId":"a1"}]},
    {"id":"t2","name":"Vitals","archetypes":[{"archetypeId":"a2"}]}])";

// A tall form whose entered values the test sets; a save sends them.
class ScriptedForm final : public TemplateFormView {
public:
    // At a minimum of 500 pixels one form is already as tall as the test window, so two of them
    // cannot fit and the column has something to scroll.
    ScriptedForm(std::function<void()> onSaved, QWidget* parent) : TemplateFormView(parent), onSaved_(std::move(onSaved)) {
        setMinimumHeight(500);
    }
    // Stands for typing: the new values replace the old ones whole, and valuesChanged is how the
    // panel around the form hears of them. Nothing is saved.
    void enter(const Json& entered) {
        values = entered;
        emit valuesChanged(values);
    }
    // Counts the call, announces the values, then runs the after-save step. Forms from the visit's
    // maker get an empty onSaved_, and calling an empty std::function throws, hence the check. It
    // sends nothing to the server itself, so requests seen by the tests come from elsewhere.
    QCoro::Task<bool> save() override {
        ++saves;
        emit saved(values);
        if (onSaved_) onSaved_();
        co_return true;
    }
    Json values = Json::object();
    int saves = 0;

private:
    std::function<void()> onSaved_;
};

// Swaps the real forms for ScriptedForm in both kinds of panel and records them in the order they
// are made. With a record open, forms[0] and forms[1] belong to t1 and t2; a filled template
// opened afterwards is forms[2].
class RecordTemplateMarksTest : public test::ServerFixture {
protected:
    // The makers and the stub's replies have to be in place before a test opens a record, because
    // the panels are built from them.
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        // The makers copy this lambda, so it may outlive SetUp, but it holds the fixture's
        // pointer; TearDown therefore removes the makers.
        const auto keep = [this](ScriptedForm* form) {
            forms.push_back(form);
            return form;
        };
        installArchTypeTemplateFormMaker([keep](const ArchTypeTemplateFormArgs& args, QWidget* parent) -> TemplateFormView* {
            return keep(new ScriptedForm(args.onSaved, parent));
        });
        installTemplateFormMaker([keep](const TemplateFormArgs&, QWidget* parent) -> TemplateFormView* {
            return keep(new ScriptedForm({}, parent));
        });
        stub->on("POST", "/report/tm/template/search", StubReply::json(kTwoTemplates));
        // No earlier results, so every check mark starts out hidden.
        stub->on("POST", "/report/tm/archetype-result/search", StubReply::json("[]"));
        stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json("[]"));
        window_ = std::make_unique<QMainWindow>();
        window_->resize(900, 500);
        window_->show();
        test::settle();
    }
    // The makers go first because they point at this fixture. The window then takes the open
    // record with it, and settle() lets work started by that destruction run before the base
    // fixture is taken down.
    void TearDown() override {
        installArchTypeTemplateFormMaker({});
        installTemplateFormMaker({});
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Opens a record for visit v1 and returns once its two panels exist and the replies are in.
    // The window owns the view, and setting a new central widget disposes of the previous one, so
    // a pointer from an earlier call must not be used after the next.
    RecordExplorer* explorer() {
        RecordExplorerArgs args;
        args.patientId = "p1";
        args.visitId = "v1";
        auto* view = new RecordExplorer(args, std::nullopt, window_.get());
        window_->setCentralWidget(view);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a pointer does not allow.
        EXPECT_TRUE(his::test::waitFor([&] { return view->templatesColumn()->wrappers().size() == 2; }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return view;
    }
    // The visit's filled templates inside the explorer's past-history page.
    EmrTemplates* filledTemplates(RecordExplorer* view) {
        // The replies are set before the widget is built, so that its first requests already find
        // them. The single group holds one template, f1, and so gives one wrapper.
        stub->on("POST", "/encounter/encounter/templates", StubReply::json(R"({"g1":[{"id":"f1","name":"Exam"}]})"));
        stub->on("POST", "/encounter/template/elements", StubReply::json("{}"));
        stub->on("POST", "/encounter/template/elements/inputs-by-abv", StubReply::json("{}"));
        // The widget sits inside the explorer's page rather than directly in the window, because
        // the tests expect its saves to reach that explorer's provider.
        QWidget* page = view->page(ExplorerTab::pastVisitHistory);
        auto* templates = new EmrTemplates("v1", false, page);
        page->layout()->addWidget(templates);
        EXPECT_TRUE(his::test::waitFor([&] { return templates->state().inputs().has_value(); }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return templates;
    }
    // isHidden() looks at the mark's own flag. isVisible() would also be false when a page around
    // the mark is hidden, which says nothing about the mark.
    static bool shown(const QWidget* mark) { return !mark->isHidden(); }

    std::unique_ptr<QMainWindow> window_;
    // Not owned: the forms belong to their parent widgets. Tests that open several records clear
    // this list in between, so that the indexes start at 0 again and no dead pointer stays in it.
    std::vector<ScriptedForm*> forms;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::RecordTemplateMarksTest;
using HIS_LOCAL::ScriptedForm;

TEST_F(RecordTemplateMarksTest, AnEnteredFirstValueMarksTheTemplateUntilItsSaveWhichLeavesTheCheck) {
    RecordExplorer* view = explorer();
    EmrTemplates* templates = filledTemplates(view);
    ASSERT_EQ(templates->wrappers().size(), 1u);
    SimpleCollapseAbleTemplate* wrapper = templates->wrappers()[0];
    // The cast holds because SetUp's makers build nothing but ScriptedForm.
    auto* form = static_cast<ScriptedForm*>(wrapper->form());
    EXPECT_FALSE(shown(wrapper->savedMark()));
    EXPECT_FALSE(shown(wrapper->changedMark()));

    // The rows run in order on one form, so the mark carries over from row to row. In the third
    // row a/note is filled, yet there is no mark, because the first value, a/complaint, is null.
    // The second and fifth rows enter the same empty text and differ only in what came before.
    struct Case {
        const char* values;
        bool marked;
    } cases[] = {
        {R"({})", false},
        {R"({"a/complaint":""})", false},
        {R"({"a/complaint":null,"a/note":"x"})", false},
        {R"({"a/complaint":"cough"})", true},
        {R"({"a/complaint":""})", true},  // a mark once made stays until the save
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        form->enter(Json::parse(c.values));
        EXPECT_EQ(wrapper->changed(), c.marked);
        EXPECT_EQ(shown(wrapper->changedMark()), c.marked);
    }

    form->enter(Json::parse(R"({"a/complaint":"cough","b/x/weight":70})"));
    (void)wrapper->save();
    // The task returned by save() is not awaited, so the marks are read only after pending work
    // has run.
    test::settle();
    EXPECT_FALSE(wrapper->changed());
    EXPECT_FALSE(shown(wrapper->changedMark()));
    EXPECT_TRUE(shown(wrapper->savedMark()));
    // The kept values are named by the last part of their path: a/complaint becomes complaint and
    // b/x/weight becomes weight.
    EXPECT_EQ(view->provider().savedValues().at("f1"), Json::parse(R"({"complaint":"cough","weight":70})"));
}

TEST_F(RecordTemplateMarksTest, TheCheckFollowsTheValuesTheExplorerKeeps) {
    RecordExplorer* view = explorer();
    const auto& wrappers = view->templatesColumn()->wrappers();
    EXPECT_FALSE(shown(wrappers[0]->savedMark()));
    EXPECT_FALSE(shown(wrappers[1]->savedMark()));
    EXPECT_FALSE(shown(wrappers[1]->changedMark()));  // archetype panels have no red mark
    // Values are kept for t2 alone, so after the save its check must show while the one of t1
    // stays hidden.
    view->provider().saveFilledTemplateData({{"t2", Json::parse(R"({"a/bp":"120/80"})")}});
    (void)wrappers[1]->save();
    test::settle();
    EXPECT_FALSE(shown(wrappers[0]->savedMark()));
    EXPECT_TRUE(shown(wrappers[1]->savedMark()));
    // A loaded fill tells every panel.
    view->provider().onResultLoaded(Json::parse(R"({"template":{"id":"t1"},"values":{"a/hr":"72"}})"));
    // There is no settle() before this check: the mark has to follow within the onResultLoaded
    // call itself.
    EXPECT_TRUE(shown(wrappers[0]->savedMark()));
}

// The same walk is made twice, with auto-save on and then off. The second round shows that the
// saves come from the setting and not from the scrolling.
TEST_F(RecordTemplateMarksTest, WithAutoSaveAPanelSavesEachTimeItLeavesTheView) {
    for (const bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave);
        forms.clear();
        // The setting is stored before the record opens, and the state is then checked to have
        // picked it up.
        prefs().setUserLocalConfig(Json{{workstation::emrTemplateAutoSave.key, autoSave}});
        RecordExplorer* view = explorer();
        EmrArchTypeTemplates* column = view->templatesColumn();
        ASSERT_EQ(column->state().autoSave(), autoSave);
        ASSERT_EQ(forms.size(), 2u);
        auto* first = column->wrappers()[0];
        QScrollBar* scroll = column->formsColumn()->verticalScrollBar();
        EXPECT_GT(first->visibility()->visibleFraction(), 0);

        // bottom() is the panel's last row, so one more puts the row beneath it at the top of the
        // view. A panel from 0 to 539, for instance, is gone at 540.
        scroll->setValue(first->geometry().bottom() + 1);  // wholly out
        EXPECT_EQ(first->visibility()->visibleFraction(), 0);
        // Only the step from visible to wholly out counts as leaving; moving on while out must not
        // save again.
        scroll->setValue(scroll->maximum());  // still out: no second save
        test::settle();
        EXPECT_EQ(forms[0]->saves, autoSave ? 1 : 0);
        // Leaves the last 11 rows of the panel in view, so the fraction lies strictly between 0
        // and 1. Coming back saves nothing.
        scroll->setValue(first->geometry().bottom() - 10);  // partly back
        EXPECT_GT(first->visibility()->visibleFraction(), 0);
        EXPECT_LT(first->visibility()->visibleFraction(), 1);
        EXPECT_EQ(forms[0]->saves, autoSave ? 1 : 0);

        // Another tab hides the page: the panels still shown leave the view.
        view->tabs()->setCurrentIndex(1);
        test::settle();
        // For the first panel this is the second departure, hence 2. The second panel was never
        // wholly scrolled out, so hiding the page is its first, hence 1.
        EXPECT_EQ(forms[0]->saves, autoSave ? 2 : 0);
        EXPECT_EQ(forms[1]->saves, autoSave ? 1 : 0);
    }
}

// With auto-save, what was typed into the panels of a record that goes away (its tab closed)
// is saved as leaving the view would save it; a save that fails keeps it on the workstation, and
// the next opening of the visit's record offers it again.
TEST_F(RecordTemplateMarksTest, WithAutoSaveAClosedRecordSavesWhatWasTypedOrKeepsItForTheNextOpening) {
    constexpr const char* kComposition = "/encounter/encounter/composition";
    constexpr const char* kArchetypeResults = "/report/tm/archetype-result/create";
    // Reads the box anew at each call, so every check sees what is stored at that moment.
    const auto kept = [] { return HiveQorImpl::getListData(TemplateDrafts::kBox); };
    prefs().setUserLocalConfig(Json{{workstation::emrTemplateAutoSave.key, true}});
    stub->on("POST", kComposition, StubReply::json(R"([{"id":"c1"}])"));
    stub->on("POST", kArchetypeResults, StubReply::json(R"([{"id":"r1"}])"));
    RecordExplorer* view = explorer();
    filledTemplates(view);
    // The indexes used below rest on this count: t1, t2, then f1.
    ASSERT_EQ(forms.size(), 3u);
    forms[0]->enter(Json::parse(R"({"a1":{"hr":72}})"));  // the archetype panel of t1
    forms[2]->enter(Json::parse(R"({"a/complaint":"cough"})"));  // the visit's filled template f1
    // The pointers are dropped before the view deletes the forms they point to.
    forms.clear();
    delete view;
    ASSERT_TRUE(his::test::waitFor([&] {
        // The two kinds of panel save to different addresses, so one request is awaited at each.
        return stub->requestsTo("POST", kComposition).size() == 1 && stub->requestsTo("POST", kArchetypeResults).size() == 1;
    }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kComposition)[0].body),
              Json::parse(R"({"templateId":"f1","visitId":"v1","data":{"a/complaint":"cough"}})"));
    const Json results = Json::parse(stub->requestsTo("POST", kArchetypeResults)[0].body);
    ASSERT_TRUE(results.is_array());
    // Nothing was typed into t2, so only a1 is sent. Its entry {"a1":{"hr":72}} arrives as
    // archetypeId a1 with 72 under hr's value.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["archetypeId"], "a1");
    EXPECT_EQ(results[0]["visitId"], "v1");
    EXPECT_EQ(results[0]["resultType"], "EPISODE");
    ASSERT_EQ(results[0]["results"].size(), 1u);
    EXPECT_EQ(results[0]["results"][0]["hr"]["value"], 72);
    // Both saves succeeded, so nothing may stay behind to be offered later.
    EXPECT_TRUE(kept().empty());

    // The server refuses: the entry stays on the workstation.
    stub->clearRequests();
    // Only the composition save fails now, and only f1 gets a value, so exactly one entry is
    // expected to be kept.
    stub->on("POST", kComposition, StubReply::json(R"({"message":"down"})", 500));
    view = explorer();
    filledTemplates(view);
    // The list was cleared, so index 2 is again f1, this time in the new record.
    forms[2]->enter(Json::parse(R"({"a/complaint":"fever"})"));
    forms.clear();
    delete view;
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kComposition).size() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(kept().size(), 1u);

    // The visit's record opens again: the kept entry is offered, and saved on a yes.
    stub->clearRequests();
    stub->on("POST", kComposition, StubReply::json(R"([{"id":"c2"}])"));
    // Set up before the record opens, because opening it is what asks the question.
    test::RecordingPopupPort popups;
    popups.answers = {true};
    // filledTemplates() is not called this time, so no panel for f1 is opened: the request awaited
    // next must come from the kept entry.
    view = explorer();
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kComposition).size() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "confirmation");
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kComposition)[0].body),
              Json::parse(R"({"templateId":"f1","visitId":"v1","data":{"a/complaint":"fever"}})"));
    EXPECT_TRUE(kept().empty());
    // The late save also reaches the explorer's provider, just as a save from the panel does.
    EXPECT_TRUE(view->provider().hasSavedValues("f1"));
}

TEST_F(RecordTemplateMarksTest, ClearOnlyAsksWhateverTheAnswer) {
    RecordExplorer* view = explorer();
    test::RecordingPopupPort popups;
    // One answer for each press: yes, no, and none given.
    popups.answers = {true, false, std::nullopt};
    ScriptedForm* form = forms[0];
    form->enter(Json::parse(R"({"a/complaint":"cough"})"));
    // The shared pause is remembered and set to 0, so that the three presses need not wait it out.
    const int pause = AppSolidButton::pauseMs();
    AppSolidButton::setPauseMs(0);
    QTest::mouseClick(view->clearButton(), Qt::LeftButton);
    for (int i = 0; i < 2; ++i) {
        // Each further press waits until the button accepts one again; otherwise fewer than three
        // questions could be recorded.
        ASSERT_TRUE(his::test::waitFor([&] { return !view->clearButton()->isButtonDisabled(); }, 2000));
        view->clearButton()->press();
    }
    test::settle();
    AppSolidButton::setPauseMs(pause);
    ASSERT_EQ(popups.shown.size(), 3u);
    for (const auto& shown : popups.shown) {
        EXPECT_EQ(shown.kind, "confirmation");
        EXPECT_EQ(shown.messages, QStringList{translate("Do_you_want_to_save_before_clearing?")});
        EXPECT_EQ(shown.text, translate("All_unsaved_datas_will_be_lost"));
    }
    EXPECT_EQ(view->clearButton()->height(), 22);
    // After all three answers, yes included, the typed value, the save count and the panels are as
    // they were.
    EXPECT_EQ(form->values, Json::parse(R"({"a/complaint":"cough"})"));
    EXPECT_EQ(form->saves, 0);
    EXPECT_EQ(view->templatesColumn()->wrappers().size(), 2u);
}

TEST_F(RecordTemplateMarksTest, PrintShowsWhileFilledTemplatesAreKeptAndPrintsThemInOrder) {
    QTemporaryDir jobs;
    auto folder = std::make_shared<print::FolderPrintService>(jobs.path());
    print::installPrintService(folder);
    tmplprint::installTemplatePrint();
    // A shared_ptr runs its deleter even for a null pointer, so this works as a scope guard, also
    // when an ASSERT returns early. It is declared after jobs and folder and so runs before them:
    // the service is uninstalled while its folder still exists.
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        print::installTemplatePrintRenderer({});
        print::installPrintService(nullptr);
    });
    RecordExplorer* view = explorer();
    AppSolidButton* print = view->printButton();
    EXPECT_TRUE(print->isHidden());
    // Each fill brings its own element tree, and a value finds its child by path: /c1 belongs to
    // the child c1. Loading f1 before f2 sets the order expected on paper.
    view->provider().onResultLoaded(Json::parse(R"({"template":{"id":"f1"},
        "templateElement":{"name":"Anamnesis","childs":[{"name":"c1","localizedName":"Complaint","abv":"c1","type":"DV_TEXT"}]},
        "values":{"/c1":"Headache"},"inputs":{}})"));
    view->provider().onResultLoaded(Json::parse(R"({"template":{"id":"f2"},
        "templateElement":{"name":"Vitals","childs":[{"name":"p1","localizedName":"Pulse","abv":"p1","type":"DV_TEXT"}]},
        "values":{"/p1":"72"},"inputs":{}})"));
    EXPECT_FALSE(print->isHidden());
    EXPECT_EQ(print->height(), 22);
    // Only on the first tab.
    view->tabs()->setCurrentIndex(1);
    // isVisible() takes in the hidden page around the button, which is what matters here.
    EXPECT_FALSE(print->isVisible());
    view->tabs()->setCurrentIndex(0);
    test::settle();

    QTest::mouseClick(print, Qt::LeftButton);
    // Both templates go into one job, so a single file is awaited.
    ASSERT_TRUE(his::test::waitFor([&] { return folder->written().size() == 1; }, 10000));
    QFile file(folder->written()[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const test::PdfFile pdf(file.readAll());
    const QString text = pdf.text(1);
    EXPECT_TRUE(test::holds(text, QStringLiteral("Anamnesis"))) << text.toStdString();
    EXPECT_TRUE(test::holds(text, QStringLiteral("Headache"))) << text.toStdString();
    // indexOf() gives -1 for a missing text, so this also fails when Vitals was not printed at
    // all.
    EXPECT_LT(text.indexOf(QStringLiteral("Anamnesis")), text.indexOf(QStringLiteral("Vitals")));
}

} // namespace

} // namespace his
