// The record explorer's frame through its widgets: the four- and five-tab rules, the counter
// and the template buttons only on the first tab, the card following the height toggle and the
// drag bar, expand-all folding the panels through the templates context, a filled-template
// panel opening its form with the last stored map and turning green on save, and a
// multi-template form's page keeping what was typed across tab switches.
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMainWindow>
#include <QTabWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>

#include "core/base/json_parse.h"
#include "core/emr/record_contexts.h"
#include "core/emr/template_form_contexts.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/common/custom_expansion_panel.h"
#include "ui/common/modal_surface.h"
#include "ui/emr/emr_medication_tab.h"
#include "ui/emr/form_explorer.h"
#include "ui/emr/record_explorer.h"
#include "ui/emr/record_templates.h"
#include "ui/emr/template_form_view.h"
#include "ui/common/print/print_service.h"
#include "ui/emr/form_print.h"
#include "ui/templates/template_print.h"
#include "support/pdf_reader.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// A form with one text field; a save sends {"a/text": the field}.
class TypedForm final : public TemplateFormView {
public:
    explicit TypedForm(QWidget* parent) : TemplateFormView(parent), field(new QLineEdit(this)) {
        auto* column = new QVBoxLayout(this);
        column->addWidget(field);
        setMinimumHeight(120);
    }
    // Emits the values before the task completes, so listeners have stored them by the time a
    // caller sees true. The key is the full path "a/text"; the record later shows it under both
    // the short and the full name.
    QCoro::Task<bool> save() override {
        emit saved(Json{{"a/text", field->text().toStdString()}});
        co_return true;
    }
    // Public so that tests can type into the form and read it back directly.
    QLineEdit* field;
};

class RecordExplorerViewTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        // The maker captures this fixture, which is why TearDown has to uninstall it before the
        // fixture goes away.
        installArchTypeTemplateFormMaker([this](const ArchTypeTemplateFormArgs&, QWidget* parent) -> TemplateFormView* {
            return keep(new TypedForm(parent));
        });
        // Also records the arguments, so a test can check what a panel or dialog passed to its
        // form.
        installTemplateFormMaker([this](const TemplateFormArgs& args, QWidget* parent) -> TemplateFormView* {
            made.push_back(args);
            return keep(new TypedForm(parent));
        });
        // explorer() waits until exactly two panels exist, so changing the number of templates
        // here means changing that wait as well.
        stub->on("POST", "/report/tm/template/search", StubReply::json(R"([
            {"id":"t1","name":"Anamnesis","archetypes":[{"archetypeId":"a1"}]},
            {"id":"t2","name":"Vitals","archetypes":[{"archetypeId":"a2"}]}])"));
        // With no stored results both panels start unfilled, and the empty summary below gives the
        // counter its "0/300".
        stub->on("POST", "/report/tm/archetype-result/search", StubReply::json("[]"));
        stub->on("GET", "/report/tm/archetype-result/summary/v1", StubReply::json("[]"));
        stub->on("GET", "/file/exam/list/v1", StubReply::json("[]"));
        stub->on("GET", "/file/exam/list/base64/v1_endoscopy", StubReply::json("[]"));
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1200, 1100);
        window_->show();
        test::settle();
    }
    // The order matters. The makers go first because they refer to this fixture; open dialogs are
    // left while their window still exists; settling lets pending deletions run; and the stub goes
    // down last, after the widgets that talk to it.
    void TearDown() override {
        installArchTypeTemplateFormMaker({});
        installTemplateFormMaker({});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        test::settle();
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Only remembers the pointer. The form belongs to its Qt parent, so an entry is usable only as
    // long as that parent lives.
    TypedForm* keep(TypedForm* form) {
        forms.push_back(form);
        return form;
    }
    // Builds the explorer and waits for its panels and replies. A second call in one test replaces
    // the central widget, and QMainWindow then deletes the earlier view, so pointers taken from
    // that view must not be used afterwards.
    RecordExplorer* explorer(EMRType type = EMRType::outpatient, std::optional<std::string> admission = std::nullopt,
                             std::string visitId = "v1") {
        RecordExplorerArgs args;
        args.patientId = "p1";
        args.visitId = std::move(visitId);
        args.emrType = type;
        auto* view = new RecordExplorer(args, std::move(admission), window_.get());
        window_->setCentralWidget(view);
        EXPECT_TRUE(his::test::waitFor([&] { return view->templatesColumn()->wrappers().size() == 2; }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return view;
    }

    std::unique_ptr<QMainWindow> window_;
    std::vector<TypedForm*> forms;
    // Filled in the order the forms were built: back() is the latest one, and clearing it first
    // makes the indexes count from a known point.
    std::vector<TemplateFormArgs> made;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::RecordExplorerViewTest;
using HIS_LOCAL::TypedForm;

// Five tabs need both the ipd type and an admission. The other two cases each lack one of these
// and stay at four.
TEST_F(RecordExplorerViewTest, TheKindAndTheAdmissionDecideFourOrFiveTabs) {
    struct Case {
        EMRType type;
        std::optional<std::string> admission;
        int tabs;
    } cases[] = {{EMRType::outpatient, "ad1", 4}, {EMRType::ipd, "ad1", 5}, {EMRType::ipd, std::nullopt, 4}};
    for (const Case& c : cases) {
        RecordExplorer* view = explorer(c.type, c.admission);
        EXPECT_EQ(view->tabs()->count(), c.tabs);
        // With four tabs the medication page does not exist at all, so its pointer is null.
        EXPECT_EQ(view->page(ExplorerTab::medication) != nullptr, c.tabs == 5);
        if (c.tabs == 5) { EXPECT_TRUE(qobject_cast<EmrMedicationTab*>(view->page(ExplorerTab::medication))); }
        // The fifth tab does not shift the others: this one keeps index 3 in every case.
        EXPECT_EQ(view->tabs()->tabText(3), "FHIR");
    }
}

TEST_F(RecordExplorerViewTest, CounterAndTemplateButtonsShowOnTheFirstTabOnly) {
    RecordExplorer* view = explorer();
    EXPECT_EQ(view->summaryLength()->text(), "0/300");
    EXPECT_EQ(view->summaryLength()->toolTip().toStdString(), view->provider().emdDescriptionForFront());
    // The tooltip spells out the length too, so the 0 must appear there as a separate word.
    EXPECT_TRUE(view->summaryLength()->toolTip().contains(QStringLiteral(" 0 ")));
    EXPECT_TRUE(view->templateActions()->isVisible());
    EXPECT_TRUE(view->clearButton()->isVisible());
    for (int tab : {1, 2, 3}) {
        view->onSelectExplorerTab(tab);
        test::settle();
        EXPECT_FALSE(view->templateActions()->isVisible());
        EXPECT_FALSE(view->clearButton()->isVisible());
        // Unlike the template buttons, expand-all stays available on the other tabs.
        EXPECT_TRUE(view->expandAllButton()->isVisible());
    }
    view->onSelectExplorerTab(0);
    test::settle();
    EXPECT_TRUE(view->summaryLength()->isVisible());
}

// The card is 50 taller than the stored explorer height: 900 gives 950, and 351 gives 401. The
// toggle and the drag bar both change that stored height.
TEST_F(RecordExplorerViewTest, TheCardFollowsTheHeightToggleAndTheDragBar) {
    RecordExplorer* view = explorer();
    EXPECT_EQ(view->card()->height(), 495);
    EXPECT_EQ(view->heightHandle()->height(), 2);
    EXPECT_EQ(view->heightHandle()->cursor().shape(), Qt::SplitVCursor);
    EXPECT_EQ(view->heightToggle()->codePoint(), Glyph::arrowCircleDown);
    QTest::mouseClick(view->heightToggle(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(view->card()->height(), 950);
    EXPECT_EQ(view->heightToggle()->codePoint(), Glyph::arrowCircleUp);

    // Dragged up by 600: 300 would be reached, nothing changes; then by 549 to 351.
    QWidget* bar = view->heightHandle();
    // The press at y = 1 sets the starting point of the drag. The move to -599 is therefore a
    // distance of 600.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 1));
    // The event is built by hand so that it reports the left button as held during the move, which
    // makes it a drag.
    QMouseEvent far(QEvent::MouseMove, QPointF(10, -599), bar->mapToGlobal(QPointF(10, -599)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &far);
    // A height that is too small is ignored, not raised to a minimum: the explorer stays at 900.
    EXPECT_EQ(view->provider().explorerHeight(), 900);
    // Pressing again sets a new starting point, so the next distance is measured from 900 and from
    // y = 1. The move to -548 covers 549 and leaves 351.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 1));
    QMouseEvent near(QEvent::MouseMove, QPointF(10, -548), bar->mapToGlobal(QPointF(10, -548)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &near);
    QTest::mouseRelease(bar, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(view->provider().explorerHeight(), 351);
    EXPECT_EQ(view->card()->height(), 401);
    // After a drag the height is neither of the two toggle sizes; the toggle then goes to the tall
    // one, 900.
    QTest::mouseClick(view->heightToggle(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(view->provider().explorerHeight(), 900);
}

TEST_F(RecordExplorerViewTest, ExpandAllFoldsAndUnfoldsEveryPanelThroughTheContext) {
    RecordExplorer* view = explorer();
    // Reads the panels anew on each call, so the same helper serves before and after every click.
    const auto expanded = [&] {
        std::vector<bool> out;
        for (auto* wrapper : view->templatesColumn()->wrappers()) out.push_back(wrapper->panel()->isExpanded());
        return out;
    };
    EXPECT_EQ(expanded(), (std::vector<bool>{true, true}));
    EXPECT_EQ(view->expandAllButton()->codePoint(), Glyph::doubleArrowUp);
    QTest::mouseClick(view->expandAllButton(), Qt::LeftButton);
    test::settle();
    // The fold has to arrive in three places: the explorer's provider, the context the templates
    // read, and the panels themselves.
    EXPECT_FALSE(view->provider().isExpanded());
    EXPECT_FALSE(findContext<TemplateFormContext>(view->templatesColumn())->expanded);
    EXPECT_EQ(expanded(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(view->templatesColumn()->wrappers()[0]->isExpanded());
    EXPECT_EQ(view->expandAllButton()->codePoint(), Glyph::doubleArrowDown);
    QTest::mouseClick(view->expandAllButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(expanded(), (std::vector<bool>{true, true}));
}

TEST_F(RecordExplorerViewTest, AFilledTemplatePanelOpensWithTheLastStoredMapAndTurnsGreenOnSave) {
    // An empty visit id is handed on to the templates context unchanged.
    RecordExplorer* view = explorer(EMRType::outpatient, std::nullopt, "");
    EXPECT_EQ(findContext<TemplateFormContext>(view->templatesColumn())->visitId, "");
    QWidget* page = view->page(ExplorerTab::pastVisitHistory);
    TemplateMapsContext maps;
    // Stored results are lists of maps under the template id. There are two for "f1", and the form
    // must start with the last one, "last", not "old".
    maps.templateResults = parseJsonOrThrow(R"({"f1":[{"a/text":"old"},{"a/text":"last"}]})");
    maps.elements = parseJsonOrThrow(R"({"f1":{"id":"root"}})");
    maps.inputs = parseJsonOrThrow(R"({"abv":{"label":"A"}})");
    // The context is attached to the page before the panel is created under it, so the panel can
    // find its maps there.
    new ContextScope<TemplateMapsContext>(page, std::move(maps));
    SimpleCollapseAbleTemplate::Args args;
    args.templateId = "f1";
    args.name = "Exam";
    auto* panel = new SimpleCollapseAbleTemplate(args, page);
    page->layout()->addWidget(panel);
    test::settle();
    ASSERT_FALSE(made.empty());
    // A reference into the vector, valid only while no further form is made.
    const TemplateFormArgs& form = made.back();
    EXPECT_EQ(form.initialValues, parseJsonOrThrow(R"({"a/text":"last"})"));
    EXPECT_EQ(form.templateElement, parseJsonOrThrow(R"({"id":"root"})"));
    EXPECT_EQ(form.inputs, parseJsonOrThrow(R"({"abv":{"label":"A"}})"));
    // Besides the last map as start values, the form also receives the full history of two.
    EXPECT_EQ(form.templateResults["f1"].size(), 2u);
    EXPECT_TRUE(form.showButtons);
    EXPECT_TRUE(form.showLibrary);

    // The panel sits on a tab that is not selected, so isVisible() would be false in any case.
    // isHidden() tells whether the mark itself was switched off.
    EXPECT_TRUE(panel->savedMark()->isHidden());
    auto* typed = static_cast<TypedForm*>(panel->form());
    typed->field->setText(QStringLiteral("new"));
    ASSERT_TRUE(QCoro::waitFor(panel->save()));
    test::settle();
    EXPECT_FALSE(panel->savedMark()->isHidden());
    // A save is stored in two shapes: here the path "a/text" is cut to "text", while the last
    // values below keep the full path for filling the form again.
    EXPECT_EQ(view->provider().savedValues().at("f1"), parseJsonOrThrow(R"({"text":"new"})"));
    EXPECT_EQ(*view->provider().lastValues("f1"), parseJsonOrThrow(R"({"a/text":"new"})"));
}

TEST_F(RecordExplorerViewTest, AMultiTemplateFormsPageKeepsItsTypingAcrossTabSwitches) {
    RecordExplorer* view = explorer();
    const Json form = parseJsonOrThrow(R"({"name":"Intake","templates":[{"id":"t1","name":"Exam"},
        {"id":"t2","name":"Plan"}]})");
    // Drops the arguments of the forms the explorer built, so the next two entries belong to the
    // dialog.
    made.clear();
    auto* dialog = new OpenEhrFormDialog(view, form, "p1", "v1");
    auto shown = showModal(dialog);
    test::settle();
    ASSERT_EQ(dialog->forms().size(), 2u);
    auto* page = qobject_cast<LTemplate*>(dialog->forms()[0]);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(made[0].showButtons);
    EXPECT_FALSE(made[0].showLibrary);
    EXPECT_EQ(made[0].mode, DialogType::create);
    ASSERT_NE(dialog->tabLayout(), nullptr);
    QTabBar* tabs = dialog->tabLayout()->tabBar();
    // This pointer is kept across the tab switches. Finding the typed text in it afterwards shows
    // that the form was neither rebuilt nor refilled.
    auto* typed = static_cast<TypedForm*>(page->form());
    QTest::keyClicks(typed->field, QStringLiteral("kept"));
    tabs->setCurrentIndex(1);
    test::settle();
    tabs->setCurrentIndex(0);
    test::settle();
    EXPECT_EQ(typed->field->text(), QStringLiteral("kept"));
    ASSERT_TRUE(QCoro::waitFor(page->save()));
    // The save reached the record's templates context.
    ASSERT_TRUE(view->provider().hasSavedValues("t1"));
    // The dialog was opened from the explorer, so its save lands in the same provider, under the
    // id of the first template.
    EXPECT_EQ(view->provider().savedValues().at("t1"), parseJsonOrThrow(R"({"text":"kept"})"));
}

TEST_F(RecordExplorerViewTest, PrintOfTwoFilledTemplatesGivesOneDocumentWithBoth) {
    QTemporaryDir jobs;
    // Prints into a temporary folder, so the finished document can be opened and read back.
    const auto folder = std::make_shared<print::FolderPrintService>(jobs.path());
    print::installPrintService(folder);
    tmplprint::installTemplatePrint();
    // A shared_ptr runs its deleter even when it holds null, so this resets the print hooks on
    // every exit, including a failed ASSERT. Being declared after the folder and the service, it
    // runs before they are destroyed.
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        print::installTemplatePrintRenderer({});
        print::installPrintService(nullptr);
    });
    RecordExplorer* view = explorer();
    // Builds a loaded result with a single text element "e". The answer is stored under the path
    // "/e", which must match the element for the two to be printed together.
    const auto filled = [](const char* id, const char* name, const char* label, const char* answer) {
        Json tree = Json{{"name", name}, {"childs", Json::array({Json{{"abv", "e"}, {"name", "e"},
                                                                    {"localizedName", label}, {"type", "DV_TEXT"}}})}};
        return Json{{"template", Json{{"id", id}, {"name", name}}}, {"templateElement", tree},
                    {"values", Json{{"/e", answer}}}, {"inputs", Json::object()}};
    };
    view->provider().onResultLoaded(filled("t1", "Анамнез", "Гомдол", "Ханиалга"));
    view->provider().onResultLoaded(filled("t2", "Амин үзүүлэлт", "Даралт", "120/80"));
    test::settle();
    ASSERT_TRUE(view->printButton()->isVisible());
    QTest::mouseClick(view->printButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] { return folder->jobsSeen() == 1; }, 5000));
    test::settle();
    // Two filled templates must give one file, not one each.
    ASSERT_EQ(folder->written().size(), 1u);
    QFile file(folder->written().front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const test::PdfFile pdf(file.readAll());
    ASSERT_EQ(pdf.pages(), 1);
    // 841.89 points is the height of an A4 page; the tolerance allows for rounding.
    EXPECT_NEAR(pdf.pageSize(1).height(), 841.89, 0.6);
    const QString text = pdf.text(1);
    EXPECT_TRUE(test::holds(text, "Анамнез")) << text.toStdString();
    EXPECT_TRUE(test::holds(text, "Гомдол : Ханиалга")) << text.toStdString();
    EXPECT_TRUE(test::holds(text, "Амин үзүүлэлт")) << text.toStdString();
    EXPECT_TRUE(test::holds(text, "Даралт : 120/80")) << text.toStdString();
    // The templates must appear in the order t1, then t2.
    EXPECT_LT(text.indexOf(QStringLiteral("Анамнез")), text.indexOf(QStringLiteral("Амин үзүүлэлт")));
}

TEST_F(RecordExplorerViewTest, APictureOfTheExplorerWithFilledAndEmptyPanels) {
    RecordExplorer* view = explorer();
    forms[0]->field->setText(QStringLiteral("Headache for two days"));
    // Only t1 is marked as filled, so the picture shows one panel with the saved mark and one
    // without.
    view->provider().saveFilledTemplateData({{"t1", Json{{"a/text", "Headache for two days"}}}});
    // Folding and unfolding leaves the panels open as before, and the saved mark must survive it.
    view->provider().toggleExpanded();
    view->provider().toggleExpanded();
    test::settle();
    EXPECT_FALSE(view->templatesColumn()->wrappers()[0]->savedMark()->isHidden());
    EXPECT_TRUE(view->templatesColumn()->wrappers()[1]->savedMark()->isHidden());
    // The image is written only when this variable names a folder; the checks on the marks run
    // either way.
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) { EXPECT_TRUE(view->grab().save(dir + QStringLiteral("/record-explorer.png"))); }
}

} // namespace
} // namespace his
