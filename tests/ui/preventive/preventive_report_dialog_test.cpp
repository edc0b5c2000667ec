// The preventive report dialog opened by name as the report buttons open it: its title, one grid
// of the report's headings over no rows across the window, the title alone for any other name;
// and the report buttons labelled with the titles as they stand.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>

#include <gtest/gtest.h>

#include "core/app/dialogs/preventive_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/preventive/preventive_report_provider.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/settle.h"
#include "ui/common/app_buttons.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_header_view.h"
#include "ui/preventive/preventive_report_dialog.h"
#include "ui/preventive/preventive_report_screen.h"

namespace {
namespace preventive_report_dialog_test {

using his::Json;

// Opens the report dialog through a registry, by dialog key and a report name in the arguments,
// and checks what the name leads to. A known name gives a grid of headings without rows, an
// unknown one only a title. The fixture loads the real translations, so titles are compared in
// English and in Mongolian. Key and arguments are members because an opening goes on reading them
// while its dialog is up, and a test that opens several dialogs closes each before the next.
class PreventiveReportDialogTest : public his::test::DialogWindowFixture {
protected:
    // The asset root is set before the languages are loaded, and the window is shown before the
    // registry that takes a pointer to it. If loading fails, the fatal check leaves SetUp early
    // and registry_ stays null.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("en");
        showWindow(QSize(1280, 800));
        registry_ = std::make_unique<his::DialogRegistry>(window_.get());
        his::registerPreventiveReportDialog(*registry_);
    }
    // The registry is released only after the base teardown, because a test may end with a dialog
    // still open that was opened through it.
    void TearDown() override {
        DialogWindowFixture::TearDown();
        registry_.reset();
    }
    // Returns the first visible report dialog, or null if none appeared. Only visibility tells old
    // from new, so a dialog left open by an earlier call could be returned instead.
    his::PreventiveReportDialog* open(const QString& name) {
        // The opener reads its name and arguments until the dialog closes: they outlive it here.
        arguments_.push_back(Json{{"name", name.toStdString()}});
        (void)registry_->openOver(window_.get(), key_, arguments_.back());
        his::test::settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<his::PreventiveReportDialog*>(w); dialog && dialog->isVisible()) return dialog;
        return nullptr;
    }
    std::unique_ptr<his::DialogRegistry> registry_;
    const his::DialogName key_ = his::preventive_dialogs::kPreventiveReport.dialogName();
    // A deque keeps references to its elements valid when more are pushed at the end. A vector
    // could move them on growth and leave an open dialog with a dangling reference.
    std::deque<Json> arguments_;
};

TEST_F(PreventiveReportDialogTest, EachReportOpensTitledWithItsNameHoldingOneEmptyGridAcrossTheWindow) {
    his::PreventiveReportProvider provider;
    // Heading counts in the order of the provider's names: the second report has 14 top-level
    // columns. The loop runs over the names, so a seventh report needs a seventh number here.
    const int columns[] = {8, 14, 7, 9, 5, 6};
    for (std::size_t i = 0; i < provider.reportNames().size(); ++i) {
        const QString& name = provider.reportNames()[i];
        SCOPED_TRACE(name.toStdString());
        his::PreventiveReportDialog* dialog = open(name);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), his::translate(name));
        EXPECT_EQ(dialog->bodyWidth(), window_->width());
        EXPECT_FALSE(dialog->isLoading());
        ASSERT_EQ(dialog->findChildren<his::AppTable*>().size(), 1);
        his::AppTable* table = dialog->table();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->model().rowCount(), 0);
        EXPECT_EQ(table->model().columnCount(), columns[i]);
        // Every report groups some headings: the header takes its two levels.
        EXPECT_EQ(table->view()->horizontalHeader()->height(), his::TableHeaderView::kTwoLevelHeight);
        // Each group is as wide as its parts, each part at least as wide as its heading.
        for (int c = 0; c < table->model().columnCount(); ++c) {
            const his::AppTableColumnMeta& column = table->model().column(c);
            if (!his::TableHeaderView::hasChildren(column)) continue;
            // The width of a group is derived from its parts, so widening one part must widen the
            // group as well, or the two header levels would no longer line up.
            EXPECT_EQ(table->view()->columnWidth(c), his::TableHeaderView::childrenWidth(column));
            for (const auto& part : *column.children) {
                // A part without a width counts as 0 and fails against any heading wider than
                // that. The cast drops fractions, so 99.6 is compared as 99.
                EXPECT_GE(int(part.width.value_or(0)), his::TableHeaderView::labelWidth(part)) << part.label;
            }
        }
        // Needed before the next round: open() would otherwise find this dialog still visible.
        dialog->leave();
        his::test::settle();
    }
}

TEST_F(PreventiveReportDialogTest, ANameThatIsNoReportShowsItsTitleAlone) {
    // The space at the end belongs to the name. The title is compared exactly, so trimming it
    // anywhere on the way would fail the test.
    const QString name = QStringLiteral("Чихрийн шижин /31-ээс дээш/ ");
    his::PreventiveReportDialog* dialog = open(name);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), name);
    EXPECT_EQ(dialog->table(), nullptr);
    // Searches the whole widget tree, so a grid that was built but not exposed through table()
    // would be found too.
    EXPECT_TRUE(dialog->findChildren<his::AppTable*>().isEmpty());
}

TEST_F(PreventiveReportDialogTest, AHeadingBrokenIntoLinesIsAsWideAsItsWidestLine) {
    const his::AppTableColumnMeta broken = his::readOnlyColumn("a", "Short\nA much longer second line");
    const his::AppTableColumnMeta longest = his::readOnlyColumn("b", "A much longer second line");
    // The longer line appears in both headings, so equal widths mean that the short line adds
    // nothing and the break is not measured as one long text.
    EXPECT_EQ(his::TableHeaderView::labelWidth(broken), his::TableHeaderView::labelWidth(longest));
}

TEST_F(PreventiveReportDialogTest, TheTitlesAreTheFormsMongolianTitlesWordForWordAndEnglishInEnglish) {
    his::PreventiveReportProvider provider;
    // The range covers the Cyrillic block and its supplement, which includes the Mongolian letters
    // beyond the Russian alphabet.
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{052F}]"));
    for (const char* language : {"en", "mn"}) {
        his::Translator::instance().setLanguage(language);
        const bool english = std::string(language) == "en";
        // Built after the language is set and destroyed at the end of each round, so its button
        // texts come from the current language alone.
        his::PreventiveReportsCard card(provider, window_.get());
        ASSERT_EQ(card.buttons().size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            const QString shown = card.buttons()[i]->text();
            // Compares two truths: in Mongolian the text must equal the report name, in English it
            // must differ from it.
            EXPECT_EQ(shown == provider.reportNames()[i], !english) << language << " " << shown.toStdString();
            EXPECT_EQ(shown.contains(cyrillic), !english) << language << " " << shown.toStdString();
        }
        // The report is asked for by the provider's name in both languages; only the title shown
        // is translated. Passing the translated text would not match a report name.
        his::PreventiveReportDialog* dialog = open(provider.reportNames()[5]);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), english ? QStringLiteral("Diabetes /over 31/") : provider.reportNames()[5]);
        EXPECT_NE(dialog->table(), nullptr);
        dialog->leave();
        his::test::settle();
    }
    // The translator outlives this test, so the language is set back to the one the fixture starts
    // with.
    his::Translator::instance().setLanguage("en");
}

} // namespace preventive_report_dialog_test
} // namespace
