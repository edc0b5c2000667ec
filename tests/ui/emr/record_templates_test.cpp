// The templates column and the visit's filled templates through their widgets: the sorted index
// with its marks (kept after a later save, a shared archetype marking only the first template),
// the tap that unfolds and scrolls by the wrappers before it (and does nothing when forms open as
// dialogs), the fold reaching the wrapper 10 ms later with the body kept, the explorer's Save
// reaching every form, and an unnamed filled template listed as "No name".
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include "core/base/delay_timer.h"
#include "core/base/workstation_keys.h"
#include "core/emr/record_templates_state.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "ui/common/app_hover.h"
#include "ui/common/custom_expansion_panel.h"
#include "ui/emr/record_explorer.h"
#include "ui/emr/record_templates.h"
#include "ui/emr/template_form_view.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

constexpr const char* kTemplateSearch = "/report/tm/template/search";
constexpr const char* kResultSearch = "/report/tm/archetype-result/search";

// Served out of name order, as Plan, Vitals, Anamnesis, so the sorting has work to do. Archetype
// a2 is shared by Vitals and Anamnesis, for the rule on which of them gets the mark.
constexpr const char* kThreeTemplates = R"([
    {"id":"t3","name":"Plan","archetypes":[{"archetypeId":"a4"}]},
    {"id":"t2","name":"Vitals","archetypes":[{"archetypeId":"a2"},{"archetypeId":"a3"}]},
    {"id":"t1","name":"Anamnesis","archetypes":[{"archetypeId":"a1"},{"archetypeId":"a2"}]}])";

// A tall form that counts its saves and runs the column's after-save step.
class CountingForm final : public TemplateFormView {
public:
    // onSaved comes from the column. Running it after a save is what makes the column fetch its
    // results again.
    CountingForm(std::function<void()> onSaved, int height, QWidget* parent)
        : TemplateFormView(parent), onSaved_(std::move(onSaved)) {
        setMinimumHeight(height);
    }
    QCoro::Task<bool> save() override {
        ++saves;
        // The step may be empty, and calling an empty std::function would throw.
        if (onSaved_) onSaved_();
        co_return true;
    }
    int saves = 0;

private:
    std::function<void()> onSaved_;
};

// Only the maker for the templates column is replaced, so forms holds that column's forms in the
// order they are made.
class RecordTemplatesTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        installArchTypeTemplateFormMaker([this](const ArchTypeTemplateFormArgs& args, QWidget* parent) -> TemplateFormView* {
            auto* form = new CountingForm(args.onSaved, 500, parent);
            forms.push_back(form);
            return form;
        });
        window_ = std::make_unique<QMainWindow>();
        window_->resize(900, 500);
        window_->show();
        test::settle();
    }
    // The maker holds this fixture's pointer and is removed first. The window and its widgets are
    // then destroyed before the base fixture is taken down.
    void TearDown() override {
        installArchTypeTemplateFormMaker({});
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Builds the column in the window, which owns it, and returns once loading is over and all
    // replies are in. The results argument is the JSON of earlier fills. The replies are set
    // before the widget exists, so its first requests find them.
    EmrArchTypeTemplates* column(const char* results = "[]") {
        stub->on("POST", kTemplateSearch, StubReply::json(kThreeTemplates));
        stub->on("POST", kResultSearch, StubReply::json(results));
        auto* view = new EmrArchTypeTemplates(EMRType::outpatient, "v1", false, window_.get());
        window_->setCentralWidget(view);
        EXPECT_TRUE(his::test::waitFor([&] { return !view->state().isLoading(); }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return view;
    }
    // The marks in index order, which is by name: Anamnesis, Plan, Vitals.
    static std::vector<bool> marks(const EmrArchTypeTemplates& view) {
        std::vector<bool> out;
        for (auto* entry : view.entries()) out.push_back(entry->filled());
        return out;
    }
    // Clicks the header and jumps the animation to its end instead of waiting for it. The click
    // toggles, so a panel that is already folded would open.
    static void fold(CollapsibleTemplate* wrapper) {
        QTest::mouseClick(wrapper->panel()->header(), Qt::LeftButton);
        wrapper->panel()->animation()->setCurrentTime(int(CustomExpansionPanel::kDuration.count()));
        test::settle();
    }

    std::unique_ptr<QMainWindow> window_;
    std::vector<CountingForm*> forms;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::RecordTemplatesTest;

TEST_F(RecordTemplatesTest, TheIndexIsSortedAndMarksFilledTemplatesAlsoAfterASecondSave) {
    // "a2" belongs to Anamnesis and Vitals: only Anamnesis, the first, is marked.
    EmrArchTypeTemplates* view = column(R"([{"archetypeId":"a2","results":[],"dateCreated":"2025-03-07 10:00",
                                            "creatorUserId":"u1"}])");
    // An ASSERT, because the lines below index into the entries.
    ASSERT_EQ(view->entries().size(), 3u);
    EXPECT_EQ(view->entries()[0]->name(), QStringLiteral("Anamnesis"));
    EXPECT_EQ(view->entries()[1]->name(), QStringLiteral("Plan"));
    EXPECT_EQ(view->entries()[2]->name(), QStringLiteral("Vitals"));
    EXPECT_EQ(view->index()->width(), EmrArchTypeTemplates::kIndexWidth);
    EXPECT_EQ(marks(*view), (std::vector<bool>{true, false, false}));
    ASSERT_EQ(view->wrappers().size(), 3u);
    // The wrappers follow the sorted order too, so one index means the same template in both
    // lists.
    EXPECT_EQ(view->wrappers()[2]->panel()->title()->text(), QStringLiteral("Vitals"));
    // The filled entry's hover card says when and by whom.
    auto* hover = qobject_cast<AppHover*>(view->entries()[0]->parentWidget());
    // The entry is expected to sit directly inside its hover widget, which in turn holds the card.
    ASSERT_NE(hover, nullptr);
    auto* info = hover->findChild<FilledInfo*>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->lines(), (QStringList{translate("Filled_date") + QStringLiteral(" : 2025-03-07 10:00"),
                                          translate("Practitioner") + QStringLiteral(" : u1")}));

    // Saving Vitals reloads the results: Vitals' own archetype now has one, Anamnesis keeps its mark.
    stub->on("POST", HIS_LOCAL::kResultSearch, StubReply::json(R"([{"archetypeId":"a3","results":[]}])"));
    (void)view->wrappers()[2]->save();
    // The reload runs on its own after the save, so the test waits for its effect on the state.
    ASSERT_TRUE(his::test::waitFor([&] { return view->state().isFilled("t2"); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // The new reply names only a3, so the mark on Anamnesis can only come from the earlier result
    // for a2: a reload adds to the known results and does not replace them.
    EXPECT_EQ(marks(*view), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(view->state().resultsByTemplate().at("t1").count("a2"), 1u);
}

TEST_F(RecordTemplatesTest, TappingTheThirdEntryUnfoldsItAndScrollsByTheTwoWrappersBefore) {
    EmrArchTypeTemplates* view = column();
    ASSERT_EQ(view->wrappers().size(), 3u);
    // The first and third are folded and the second stays open, so the distance has to come from
    // real heights and not from a fixed height per wrapper.
    fold(view->wrappers()[0]);
    fold(view->wrappers()[2]);
    ASSERT_FALSE(view->wrappers()[2]->panel()->isExpanded());
    // The third wrapper starts where the first two end. With a folded first of 40 and an open
    // second of 540, for example, the target is 580. It is measured before the tap, whose
    // unfolding changes only the third.
    const int before = view->wrappers()[0]->height() + view->wrappers()[1]->height();
    EXPECT_LT(view->wrappers()[0]->height(), view->wrappers()[1]->height());  // folded as laid out now

    QTest::mouseClick(view->entries()[2], Qt::LeftButton);
    EXPECT_TRUE(view->wrappers()[2]->panel()->isExpanded());
    EXPECT_TRUE(view->wrappers()[2]->isExpanded());
    QPropertyAnimation* scroll = view->scrollAnimation();
    // The scroll starts with the tap itself, while the panel is still unfolding.
    ASSERT_EQ(scroll->state(), QAbstractAnimation::Running);
    EXPECT_EQ(scroll->duration(), 500);
    EXPECT_EQ(scroll->easingCurve().type(), QEasingCurve::InOutCubic);
    EXPECT_EQ(scroll->endValue().toInt(), before);
    // The unfolding is finished first. Until the third wrapper has its full height the scroll
    // range may be too short, and the scroll bar would cut the value off below the target.
    view->wrappers()[2]->panel()->animation()->setCurrentTime(int(CustomExpansionPanel::kDuration.count()));
    test::settle();
    scroll->setCurrentTime(int(EmrArchTypeTemplates::kScrollDuration.count()));
    EXPECT_EQ(view->formsColumn()->verticalScrollBar()->value(), before);
}

TEST_F(RecordTemplatesTest, ShownAsDialogsATapNeitherUnfoldsNorScrolls) {
    // Stored before the column is built; the state is checked below so that the test cannot pass
    // with the setting ignored.
    prefs().setUserLocalConfig(Json{{workstation::emrTemplateShowAsDialog.key, true}});
    EmrArchTypeTemplates* view = column();
    ASSERT_TRUE(view->state().showAsDialog());
    // Folded beforehand, so that a tap which did unfold it would be noticed.
    fold(view->wrappers()[2]);
    QTest::mouseClick(view->entries()[2], Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(view->wrappers()[2]->panel()->isExpanded());
    EXPECT_NE(view->scrollAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(view->formsColumn()->verticalScrollBar()->value(), 0);
}

TEST_F(RecordTemplatesTest, AFoldReachesTheWrapperTenMillisecondsLaterAndKeepsTheBody) {
    ManualTimers timers;  // before the wrappers, whose fold delay it steps
    EmrArchTypeTemplates* view = column();
    CollapsibleTemplate* wrapper = view->wrappers()[0];
    // A QPointer turns null when its widget is destroyed, which shows later whether folding hid
    // the body or deleted it.
    const QPointer<QWidget> body = wrapper->panel()->body();
    QTest::mouseClick(wrapper->panel()->header(), Qt::LeftButton);
    EXPECT_FALSE(wrapper->panel()->isExpanded());
    // The panel is already folded, but the wrapper still counts as expanded at 9 ms. The next
    // millisecond completes the 10, and only then does it follow.
    timers.advance(std::chrono::milliseconds(9));
    EXPECT_TRUE(wrapper->isExpanded());
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(wrapper->isExpanded());
    wrapper->panel()->animation()->setCurrentTime(int(CustomExpansionPanel::kDuration.count()));
    test::settle();
    ASSERT_FALSE(body.isNull());
    // isVisibleTo() asks only about the widgets between the body and the wrapper, so the state of
    // the window plays no part.
    EXPECT_FALSE(body->isVisibleTo(wrapper));
    // Closed before the delay ran out: nothing is touched.
    QTest::mouseClick(wrapper->panel()->header(), Qt::LeftButton);
    delete view;
    // Lets the full 10 ms pass after the wrapper is gone. A delay still pending would fire here
    // and reach a deleted widget.
    timers.advance(std::chrono::milliseconds(10));
}

TEST_F(RecordTemplatesTest, NoTemplatesGiveAnEmptyIndexAndNoForms) {
    // Set up by hand because column() serves three templates.
    stub->on("POST", HIS_LOCAL::kTemplateSearch, StubReply::json("[]"));
    auto* view = new EmrArchTypeTemplates(EMRType::outpatient, "v1", false, window_.get());
    window_->setCentralWidget(view);
    ASSERT_TRUE(his::test::waitFor([&] { return !view->state().isLoading(); }, 5000));
    test::settle();
    EXPECT_TRUE(view->entries().empty());
    EXPECT_TRUE(view->wrappers().empty());
    // The index keeps its place even with nothing to list.
    EXPECT_TRUE(view->index()->isVisible());
}

TEST_F(RecordTemplatesTest, TheExplorersSaveSavesEveryTemplate) {
    stub->on("POST", HIS_LOCAL::kTemplateSearch, StubReply::json(HIS_LOCAL::kThreeTemplates));
    stub->on("POST", HIS_LOCAL::kResultSearch, StubReply::json("[]"));
    RecordExplorerArgs args;
    args.patientId = "p1";
    args.visitId = "v1";
    auto* explorer = new RecordExplorer(args, std::nullopt, window_.get());
    window_->setCentralWidget(explorer);
    EmrArchTypeTemplates* view = explorer->templatesColumn();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(his::test::waitFor([&] { return view->wrappers().size() == 3; }, 5000));
    // Looked up by object name, so renaming the button in the explorer breaks this test.
    auto* save = explorer->findChild<QPushButton*>(QStringLiteral("recordExplorerSaveTemplates"));
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    test::settle();
    ASSERT_EQ(forms.size(), 3u);
    // Exactly one save each: no form is left out and none is saved twice.
    for (auto* form : forms) EXPECT_EQ(form->saves, 1);
    // Each save runs the column's after-save step, so the requests it starts are awaited before
    // the window goes.
    ASSERT_TRUE(waitForReplies());
    test::settle();
}

TEST_F(RecordTemplatesTest, AFilledTemplateWithoutANameIsListedAsNoName) {
    // The second template has no name field at all, which is not the same as an empty name.
    stub->on("POST", "/encounter/encounter/templates",
             StubReply::json(R"({"g1":[{"id":"t1","name":"Exam"},{"id":"t2"}]})"));
    stub->on("POST", "/encounter/template/elements", StubReply::json("{}"));
    stub->on("POST", "/encounter/template/elements/inputs-by-abv", StubReply::json("{}"));
    auto* view = new EmrTemplates("v1", false, window_.get());
    window_->setCentralWidget(view);
    // The inputs are taken as the sign that loading is done; the wrappers are counted only after
    // that.
    ASSERT_TRUE(his::test::waitFor([&] { return view->state().inputs().has_value(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(view->wrappers().size(), 2u);
    EXPECT_EQ(view->wrappers()[0]->panel()->title()->text(), QStringLiteral("Exam"));
    EXPECT_EQ(view->wrappers()[1]->panel()->title()->text(), QStringLiteral("No name"));
    // The unnamed template is shown like any other and not skipped.
    EXPECT_TRUE(view->wrappers()[1]->isVisible());
}

} // namespace

} // namespace his
