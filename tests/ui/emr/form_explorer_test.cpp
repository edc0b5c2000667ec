// The form explorer and the openEHR form dialog through their widgets, with scripted template
// forms: the column's card of five tabs and its width drag; the dialog's layout by collection
// type, its tab marks and the move on after a save; the save of three templates together, closed
// once after the slowest, and one that failed staying open and naming its template; a form that
// opens from its list with the record's holders reaching the forms inside.
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "core/base/json_parse.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/emr/record_contexts.h"
#include "core/emr/record_explorer_provider.h"
#include "core/emr/template_form_contexts.h"
#include "core/store/translator.h"
#include "core/templates/archetype_records.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_scope.h"
#include "ui/common/screen_ports.h"
#include "ui/common/app_loading.h"
#include "ui/emr/form_explorer.h"
#include "ui/emr/record_templates.h"
#include "ui/emr/template_form_view.h"
#include "support/dialog_window_fixture.h"
#include "support/gate.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {

// A template form whose save waits for its gate and answers the scripted outcome; a successful
// save tells what it saved.
class GatedForm final : public TemplateFormView {
public:
    GatedForm(bool succeeds, QWidget* parent) : TemplateFormView(parent), succeeds_(succeeds) {}
    QCoro::Task<bool> save() override {
        // Counted before the wait, so a test can see that a save has begun while its gate still
        // holds it.
        ++saves;
        if (gated) co_await gate.wait();
        // The signal goes out before the result is returned, so its listeners run before the
        // caller that awaits the save goes on. A failing form sends no signal and only answers
        // false.
        if (succeeds_) emit saved(Json{{"text", "saved"}});
        co_return succeeds_;
    }
    test::Gate gate;
    // Forms are held by default: a test that saves one must start its gate, or script the forms
    // with `gated` false, or the save never ends.
    bool gated = true;
    int saves = 0;

private:
    bool succeeds_;
};

// The installed maker records each form it makes in `forms`, in template order, so a test can open
// the gates one by one by index. `settled` and `lastAnswered` then tell how often the dialog ended
// and whether with an answer.
class FormExplorerTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        showWindow(QSize(1200, 800));
    }
    void TearDown() override {
        // The installed maker captures this fixture, so it is removed first; a form made after the
        // fixture is gone would write into a destroyed object.
        installTemplateFormMaker({});
        DialogWindowFixture::TearDown();
    }
    // Forms made for the templates; `failing` names the template that fails.
    void scriptForms(const std::string& failing = {}, bool gated = true) {
        // `failing` and `gated` are captured by value because the maker is called after
        // scriptForms() has returned.
        installTemplateFormMaker([this, failing, gated](const TemplateFormArgs& args, QWidget* parent) -> TemplateFormView* {
            // Templates are matched by name, not id. The default empty name matches none of the
            // scripted templates, so all their forms succeed. The parent owns the form; `forms`
            // holds only plain pointers.
            auto* form = new GatedForm(args.templateRecord["name"] != failing, parent);
            form->gated = gated;
            forms.push_back(form);
            return form;
        });
    }
    static Json formOf(const char* collectionType) {
        Json form = parseJsonOrThrow(R"({"name":"Intake","templates":[{"id":"t1","name":"Exam"},
            {"id":"t2","name":"Plan"},{"id":"t3","name":"Notes"}]})");
        // With a null type the key is left out altogether, which is the "absent" case of the
        // layout test.
        if (collectionType) form["collectionType"] = collectionType;
        return form;
    }
    // Three templates in tabs; the middle one is the slowest to save.
    OpenEhrFormDialog* formOfThree(const std::string& failing = {}, const char* collectionType = nullptr) {
        // The maker is installed before the dialog is made, so it is in place whenever the dialog
        // asks for its forms. They are gated, as `gated` keeps its default.
        scriptForms(failing);
        auto* dialog = new OpenEhrFormDialog(window_.get(), formOf(collectionType), "p1", "v1");
        QObject::connect(dialog, &ModalSurface::settled, [this](const QVariant&, bool answered) {
            // Counting, where a flag would do for a single close, lets a test notice a dialog that
            // settles twice.
            ++settled;
            lastAnswered = answered;
        });
        return dialog;
    }
    static void clickSave(OpenEhrFormDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("openEhrFormSave")), Qt::LeftButton);
        // Settling lets the saves start and run as far as their gates before the test looks at
        // them.
        test::settle();
    }
    // `from` and `to` are horizontal offsets from the middle of the handle, so a drag from 0 to
    // -200 moves it 200 pixels left in one step.
    static void drag(QWidget* handle, int from, int to) {
        const QPoint start = handle->rect().center();
        const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            // As in real Qt events, a move names no button of its own and reports the held one in
            // `buttons`, while the release names the left button and reports none as held.
            QMouseEvent event(type, at, handle->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              buttons, Qt::NoModifier);
            // sendEvent() delivers at once, so a test can read the new column width right after
            // the drag.
            QCoreApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, start + QPoint(from, 0), Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(to, 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(to, 0), Qt::NoButton);
    }

    // The explorer of visit v1 of patient p1, in the window.
    FormExplorer* explorerView() {
        RecordExplorerArgs args;
        args.patientId = "p1";
        args.visitId = "v1";
        // The fixture keeps the provider because the view gets it by reference; as a member it is
        // destroyed only after TearDown().
        explorer = std::make_unique<RecordExplorerProvider>(args);
        auto* view = new FormExplorer(*explorer, window_.get());
        // The main window takes ownership of its central widget, so the view is not deleted here.
        window_->setCentralWidget(view);
        return view;
    }

    std::unique_ptr<RecordExplorerProvider> explorer;
    std::vector<GatedForm*> forms;
    int settled = 0;
    bool lastAnswered = false;
};

} // namespace HIS_LOCAL

using HIS_LOCAL::FormExplorerTest;

TEST_F(FormExplorerTest, AFormOfThreeTemplatesSavesAllAndClosesOnceAfterTheSlowest) {
    OpenEhrFormDialog* dialog = formOfThree();
    auto shown = showModal(dialog);
    test::settle();
    ASSERT_EQ(dialog->forms().size(), 3u);
    EXPECT_FALSE(dialog->barrierDismissible());
    EXPECT_EQ(dialog->title(), QStringLiteral("Intake"));
    ASSERT_NE(dialog->tabLayout(), nullptr);
    EXPECT_EQ(dialog->tabLayout()->tabBar()->tabText(1), QStringLiteral("Plan"));
    // isHidden() tells the mark's own state, whereas isVisible() would also be false when only a
    // parent is not shown.
    EXPECT_TRUE(dialog->savingMark()->isHidden());

    clickSave(dialog);
    // Every form has begun its save although no gate is open yet, so the saves run side by side
    // and not one after another.
    for (auto* form : forms) EXPECT_EQ(form->saves, 1);
    EXPECT_TRUE(dialog->saving());
    EXPECT_FALSE(dialog->savingMark()->isHidden());
    // The first and third saves end while the middle one is still held; the dialog has to stay
    // open and unsettled until that last one ends.
    forms[0]->gate.start();
    forms[2]->gate.start();
    test::settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settled, 0);
    forms[1]->gate.start();
    ASSERT_TRUE(his::test::waitFor([&] { return settled > 0; }, 5000));
    // One more turn after the first close gives a second one the chance to show up in the count.
    test::settle();
    EXPECT_EQ(settled, 1);
    EXPECT_TRUE(lastAnswered);
}

TEST_F(FormExplorerTest, AFailedTemplateKeepsTheFormOpenMarksItsTabAndIsNamed) {
    // "Plan" is the second template, so its form fails and the checks below look at tab 1.
    OpenEhrFormDialog* dialog = formOfThree("Plan");
    auto shown = showModal(dialog);
    test::settle();
    clickSave(dialog);
    // All gates open together, so the failure comes from the form's answer and not from a save
    // that is still waiting.
    for (auto* form : forms) form->gate.start();
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->saving(); }, 5000));
    test::settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settled, 0);
    EXPECT_TRUE(dialog->failedLabel()->isVisible());
    // Only the end of the message is compared, which ties the test to the template's name and not
    // to the wording before it.
    EXPECT_TRUE(dialog->failedLabel()->text().endsWith(QStringLiteral(": Plan")));
    EmrFormContentTypeTab* tabs = dialog->tabLayout();
    EXPECT_EQ(tabs->status(0), TemplateFillStatus::saved);
    // The failed tab counts as having unsaved values, while its two neighbours are marked as saved
    // despite the failure.
    EXPECT_EQ(tabs->status(1), TemplateFillStatus::filling);
    ASSERT_NE(tabs->mark(1), nullptr);
    EXPECT_EQ(tabs->mark(1)->codePoint(), Glyph::unsavedChange);
    EXPECT_TRUE(tabs->mark(1)->isVisible());
    EXPECT_EQ(tabs->status(2), TemplateFillStatus::saved);
}

TEST_F(FormExplorerTest, TheCollectionTypeChoosesTabsARowOrAColumn) {
    struct Case {
        const char* type;
        bool tabs;
        Qt::Orientation orientation;
    };
    // No type and "tab" give tabs, "row" gives a horizontal line, and both "column" and the
    // unknown "grid" give a vertical one. The orientation is not looked at in the tab cases.
    const Case cases[] = {{nullptr, true, Qt::Horizontal},
                          {"tab", true, Qt::Horizontal},
                          {"row", false, Qt::Horizontal},
                          {"column", false, Qt::Vertical},
                          {"grid", false, Qt::Vertical}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type ? c.type : "absent");
        // Each pass makes three new forms. Without the clear, forms[0] and forms[1] below would
        // still point to those of the first dialog.
        forms.clear();
        auto* dialog = formOfThree({}, c.type);
        auto shown = showModal(dialog);
        test::settleLayout(dialog);
        ASSERT_EQ(dialog->forms().size(), 3u);
        EXPECT_EQ(dialog->tabLayout() != nullptr, c.tabs);
        if (c.tabs) {
            EXPECT_EQ(dialog->tabLayout()->tabBar()->count(), 3);
            // The page is 60 % of the window high.
            EXPECT_EQ(dialog->tabLayout()->pages()->height(), int(window_->height() * 0.6));
        } else {
            ASSERT_NE(dialog->lineLayout(), nullptr);
            EXPECT_EQ(dialog->lineLayout()->orientation(), c.orientation);
            const auto names = dialog->lineLayout()->findChildren<QLabel*>(QStringLiteral("emrFormContentTypeName"));
            ASSERT_EQ(names.size(), 3);
            EXPECT_EQ(names[1]->text(), QStringLiteral("Plan"));
            // Each name stands over its form; the forms follow each other in the layout's direction.
            const QPoint first = forms[0]->mapTo(dialog, QPoint());
            // mapTo() puts the positions into the dialog's coordinates, so widgets with different
            // parents can be compared.
            const QPoint second = forms[1]->mapTo(dialog, QPoint());
            EXPECT_GT(forms[0]->mapTo(dialog, QPoint()).y(), names[0]->mapTo(dialog, QPoint()).y());
            if (c.orientation == Qt::Horizontal) {
                EXPECT_GT(second.x(), first.x());
                EXPECT_EQ(second.y(), first.y());
            } else {
                EXPECT_GT(second.y(), first.y());
            }
        }
        // The dialog is left before the next pass opens another one over the same window.
        dialog->leave();
        test::settle();
    }
}

TEST_F(FormExplorerTest, TabMarksFollowTheValuesAndASaveMovesToTheNextTabButNotPastTheLast) {
    // The forms are not gated, so the saves awaited below finish without a gate being started.
    scriptForms({}, false);
    auto* dialog = new OpenEhrFormDialog(window_.get(), formOf("tab"), "p1", "v1");
    auto shown = showModal(dialog);
    test::settle();
    EmrFormContentTypeTab* tabs = dialog->tabLayout();
    ASSERT_NE(tabs, nullptr);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(tabs->mark(i), nullptr);

    // The scripted form sends the signal itself, standing for a user who typed a value; one value
    // is enough to turn the tab to filling.
    emit forms[0]->valuesChanged(Json{{"/a1/a2", "Cough"}});
    EXPECT_EQ(tabs->status(0), TemplateFillStatus::filling);
    ASSERT_NE(tabs->mark(0), nullptr);
    EXPECT_EQ(tabs->mark(0)->codePoint(), Glyph::unsavedChange);
    // Every value cleared: no mark.
    emit forms[0]->valuesChanged(Json::object());
    EXPECT_EQ(tabs->status(0), TemplateFillStatus::none);
    EXPECT_EQ(tabs->mark(0), nullptr);
    test::settle();
    // mark() answers null for a tab without a status, yet the glyph widget remains among the
    // children and is only hidden.
    EXPECT_FALSE(tabs->findChildren<AppGlyph*>(QStringLiteral("emrFormTabFillingMark"))[0]->isVisible());

    EXPECT_EQ(tabs->tabBar()->currentIndex(), 0);
    // The form is saved directly, not through the dialog's button. Its saved signal marks tab 0
    // and moves bar and pages on to tab 1.
    ASSERT_TRUE(QCoro::waitFor(dialog->forms()[0]->save()));
    EXPECT_EQ(tabs->status(0), TemplateFillStatus::saved);
    EXPECT_EQ(tabs->mark(0)->codePoint(), Glyph::savedCheck);
    EXPECT_EQ(tabs->tabBar()->currentIndex(), 1);
    EXPECT_EQ(tabs->pages()->currentIndex(), 1);
    // From the last of the three tabs there is no next one, so after this save the index has to
    // stay at 2.
    tabs->tabBar()->setCurrentIndex(2);
    ASSERT_TRUE(QCoro::waitFor(dialog->forms()[2]->save()));
    EXPECT_EQ(tabs->status(2), TemplateFillStatus::saved);
    EXPECT_EQ(tabs->tabBar()->currentIndex(), 2);
}

TEST_F(FormExplorerTest, AFormWithoutTemplatesShowsNothingAndItsSaveDoesNothing) {
    // The form has no "templates" key at all, so no maker is scripted; saving neither starts
    // anything nor closes the dialog.
    auto* dialog = new OpenEhrFormDialog(window_.get(), parseJsonOrThrow(R"({"name":"Empty"})"), "p1", "v1");
    QObject::connect(dialog, &ModalSurface::settled, [this](const QVariant&, bool) { ++settled; });
    auto shown = showModal(dialog);
    test::settle();
    EXPECT_TRUE(dialog->forms().empty());
    clickSave(dialog);
    EXPECT_FALSE(dialog->saving());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settled, 0);
}

TEST_F(FormExplorerTest, TheColumnStartsAt300AndADragThatLeavesLessThan50IsIgnored) {
    FormExplorer* view = explorerView();
    test::settle();
    EXPECT_EQ(view->columnWidth(), 300);
    EXPECT_EQ(view->column()->width(), 300);
    EXPECT_EQ(view->handle()->size(), QSize(4, 417));
    EXPECT_EQ(view->handle()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(view->card()->height(), 360);
    ASSERT_EQ(view->tabs()->count(), 5);
    EXPECT_EQ(view->tabs()->tabText(0), QStringLiteral("Archetypes"));
    EXPECT_EQ(view->tabs()->tabText(3), QStringLiteral("Forms"));
    EXPECT_EQ(view->tabs()->tabText(4), QStringLiteral("Filled"));

    // The width follows the drag: 300 less 200 is 100.
    drag(view->handle(), 0, -200);
    EXPECT_EQ(view->columnWidth(), 100);
    // 100 less 51 would leave 49, below the limit of 50, so the whole drag is dropped and the
    // width is not cut to 50.
    drag(view->handle(), 0, -51);
    EXPECT_EQ(view->columnWidth(), 100);
    // Exactly 50 is still accepted, which sets the limit between this drag and the one before. The
    // next one widens from there, 50 and 30 giving 80.
    drag(view->handle(), 0, -50);
    EXPECT_EQ(view->columnWidth(), 50);
    drag(view->handle(), 0, 30);
    EXPECT_EQ(view->columnWidth(), 80);
    // columnWidth() changes at once, but the widget itself gets its new width only when the layout
    // has run.
    test::settle();
    EXPECT_EQ(view->column()->width(), 80);
    ASSERT_TRUE(waitForReplies());
    test::settle();
}

TEST_F(FormExplorerTest, AnArchetypeOpensWholeOutsideARecord) {
    stub->on("POST", "/report/tm/archetype/search", StubReply::json(R"([{"id":"a1","label":"Pulse"}])"));
    // The scripted port is in place before the click and records what would be opened, so the test
    // can read the dialog's name and arguments.
    test::ScriptedDialogPort dialogs;
    FormExplorer* view = explorerView();
    test::settle();
    EXPECT_EQ(view->listView(FormListKind::filledTemplates)->field(), nullptr);
    QListWidget* entries = view->listView(FormListKind::archTypes)->entries();
    ASSERT_TRUE(his::test::waitFor([&] { return entries->count() == 1; }, 5000));
    EXPECT_EQ(entries->item(0)->text(), QStringLiteral("Pulse"));
    // A list entry is no widget of its own, so the click goes to the viewport at the middle of the
    // entry's rectangle.
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(0)).center());
    ASSERT_TRUE(his::test::waitFor([&] { return !dialogs.opened.empty(); }, 5000));
    EXPECT_EQ(dialogs.opened[0].name, templates_dialogs::kArchTypeForm.name);
    // The argument is the whole archetype record, not only its id; passing the expected JSON
    // through ArchType gives it the same form as the one sent.
    EXPECT_EQ(dialogs.opened[0].arguments["archType"],
              ArchType::fromJson(parseJsonOrThrow(R"({"id":"a1","label":"Pulse"})")).toJson());
    ASSERT_TRUE(waitForReplies());
    test::settle();
}

TEST_F(FormExplorerTest, AFormOpensFromItsListWithTheRecordsHoldersInside) {
    stub->on("POST", "/encounter/form/search",
             StubReply::json(R"({"data":[{"id":"f1","voided":false,"name":"Intake",
                 "templates":[{"id":"t1","voided":false,"name":"Exam"}]}],"count":1})"));
    scriptForms({}, false);
    DialogRegistry registry(window_.get());
    registerFormExplorerDialogs(registry);
    Ports::install(&registry);
    // A shared_ptr given a deleter calls it even for a null pointer, so the port is taken out
    // however the test ends, also when an ASSERT returns early. Declared after the registry, it is
    // destroyed first, so the ports never keep a pointer to a destroyed registry.
    const std::shared_ptr<void> restore(nullptr, [](void*) { Ports::install(static_cast<IDialogPort*>(nullptr)); });
    FormExplorer* view = explorerView();
    // Index 3 is the tab "Forms", whose list holds the openEHR forms.
    view->tabs()->setCurrentIndex(3);
    QListWidget* entries = view->listView(FormListKind::openEhrForms)->entries();
    ASSERT_TRUE(his::test::waitFor([&] { return entries->count() == 1; }, 5000));
    EXPECT_EQ(entries->item(0)->text(), QStringLiteral("Intake"));
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(0)).center());
    OpenEhrFormDialog* dialog = nullptr;
    // The predicate stores the dialog it finds, and the assignment's value ends the wait as soon
    // as it is not null.
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = test::shownTopLevel<OpenEhrFormDialog>(QStringLiteral("openEhrFormDialog"))); }));
    EXPECT_FALSE(dialog->barrierDismissible());
    ASSERT_EQ(dialog->forms().size(), 1u);
    // The context holds a pointer, and findContext() returns a pointer to that, hence the extra
    // dereference in the comparison with the fixture's explorer.
    const auto* holder = findContext<RecordExplorerProvider*>(dialog->forms()[0]);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(*holder, explorer.get());
    const auto* around = findContext<FormTemplateDialogInheritedWidget>(forms[0]);
    ASSERT_NE(around, nullptr);
    EXPECT_EQ(around->templateName, "Intake");
    EXPECT_EQ(around->visitId, "v1");
    // A save of the form reaches the record's explorer.
    ASSERT_TRUE(QCoro::waitFor(dialog->forms()[0]->save()));
    // Saved values are kept under the template's id t1, not under the id f1 of the form that
    // contains it.
    EXPECT_TRUE(explorer->hasSavedValues("t1"));
    ASSERT_TRUE(waitForReplies());
}

} // namespace

} // namespace his
