// The form explorer and the openEHR form dialog through their widgets: the five tabs in order,
// a list filled from the stub and an entry opened through the dialog port; a form of three
// templates saved together and closed once after the slowest, and one that failed naming the
// template and staying open.
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/base/json_parse.h"
#include "core/emr/record_explorer_provider.h"
#include "core/store/translator.h"
#include "core/templates/archetype_records.h"
#include "ui/emr/form_explorer.h"
#include "ui/emr/template_form_view.h"
#include "support/gate.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {
using test::StubReply;

namespace HIS_LOCAL {

// A template form whose save waits for its gate and answers the scripted outcome.
class GatedForm final : public TemplateFormView {
public:
    GatedForm(bool succeeds, QWidget* parent) : TemplateFormView(parent), succeeds_(succeeds) {}
    QCoro::Task<bool> save() override {
        ++saves;
        co_await gate.wait();
        co_return succeeds_;
    }
    test::Gate gate;
    int saves = 0;

private:
    bool succeeds_;
};

class FormExplorerTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1200, 800);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        installTemplateFormMaker({});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        test::settle();
        window_.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Three templates; the middle one is the slowest. `failing` names the template that fails.
    OpenEhrFormDialog* formOfThree(const std::string& failing = {}) {
        installTemplateFormMaker([this, failing](const TemplateFormArgs& args, QWidget* parent) -> TemplateFormView* {
            auto* form = new GatedForm(args.templateRecord["name"] != failing, parent);
            forms.push_back(form);
            return form;
        });
        const Json form = parseJsonOrThrow(R"({"name":"Intake","templates":[{"id":"t1","name":"Exam"},
            {"id":"t2","name":"Plan"},{"id":"t3","name":"Notes"}]})");
        auto* dialog = new OpenEhrFormDialog(window_.get(), form, "p1", "v1");
        QObject::connect(dialog, &ModalSurface::settled, [this](const QVariant&, bool answered) {
            ++settled;
            lastAnswered = answered;
        });
        return dialog;
    }

    std::unique_ptr<QMainWindow> window_;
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
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("emrFormContentTypeTab"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Plan"));

    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("openEhrFormSave")), Qt::LeftButton);
    test::settle();
    for (auto* form : forms) EXPECT_EQ(form->saves, 1);
    EXPECT_TRUE(dialog->saving());
    forms[0]->gate.start();
    forms[2]->gate.start();
    test::settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settled, 0);
    forms[1]->gate.start();
    ASSERT_TRUE(his::test::waitFor([&] { return settled > 0; }, 5000));
    test::settle();
    EXPECT_EQ(settled, 1);
    EXPECT_TRUE(lastAnswered);
}

TEST_F(FormExplorerTest, AFailedTemplateKeepsTheFormOpenAndIsNamed) {
    OpenEhrFormDialog* dialog = formOfThree("Plan");
    auto shown = showModal(dialog);
    test::settle();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("openEhrFormSave")), Qt::LeftButton);
    for (auto* form : forms) form->gate.start();
    ASSERT_TRUE(his::test::waitFor([&] { return !dialog->saving(); }, 5000));
    test::settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settled, 0);
    EXPECT_TRUE(dialog->failedLabel()->isVisible());
    EXPECT_TRUE(dialog->failedLabel()->text().endsWith(QStringLiteral(": Plan")));
}

TEST_F(FormExplorerTest, TheExplorerListsItsFiveTabsAndOpensAnArchetypeWholeOutsideARecord) {
    stub->on("POST", "/report/tm/archetype/search", StubReply::json(R"([{"id":"a1","label":"Pulse"}])"));
    test::ScriptedDialogPort dialogs;
    RecordExplorerArgs args;
    args.patientId = "p1";
    args.visitId = "v1";
    RecordExplorerProvider explorer(args);
    auto* view = new FormExplorer(explorer, window_.get());
    window_->setCentralWidget(view);
    test::settle();
    ASSERT_EQ(view->tabs()->count(), 5);
    EXPECT_EQ(view->tabs()->tabText(0), QStringLiteral("Archetypes"));
    EXPECT_EQ(view->tabs()->tabText(4), QStringLiteral("Filled"));
    EXPECT_EQ(view->listView(FormListKind::filledTemplates)->field(), nullptr);
    QListWidget* entries = view->listView(FormListKind::archTypes)->entries();
    ASSERT_TRUE(his::test::waitFor([&] { return entries->count() == 1; }, 5000));
    EXPECT_EQ(entries->item(0)->text(), QStringLiteral("Pulse"));
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(0)).center());
    ASSERT_TRUE(his::test::waitFor([&] { return !dialogs.opened.empty(); }, 5000));
    EXPECT_EQ(dialogs.opened[0].name, kArchTypeFormDialog);
    EXPECT_EQ(dialogs.opened[0].arguments["archType"],
              ArchType::fromJson(parseJsonOrThrow(R"({"id":"a1","label":"Pulse"})")).toJson());
    ASSERT_TRUE(waitForReplies());
    test::settle();
}

} // namespace

} // namespace his
