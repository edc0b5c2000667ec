// The insurance section on screen: the loading view until the insurer search answers, adding
// through the pop-up, deleting after the question without renumbering, and rows edited in place
// each with their own choices.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/emr/emr_pop_up.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/default_table.h"
#include "ui/patient/insurance_table.h"
#include "support/server_fixture.h"
#include "support/settle.h"

namespace his {
namespace {

using test::StubReply;

const char* const kInsurerSearchPath = "/main/insurance/search";
// The ids differ from the positions on purpose of the check below: the choices carry the position
// as their value, so "Bodi Daatgal" is "1" and not "a2".
const char* const kTwoInsurerPage =
    R"({"data":[{"id":"a1","name":"Mongol Daatgal"},{"id":"a2","name":"Bodi Daatgal"}],"totalCount":2,"totalPage":1})";

// Tests build the table in a real window, wait for the insurer search and then work through clicks
// and menus. Each rowsChanged signal adds a whole copy of the list to handedOn, so its size counts
// the signals and back() is the latest state.
class InsuranceTableTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        AppSolidButton::setPauseMs(0);
        Translator::instance().clear();
        // These texts are needed because rows and dropdowns show translated words: the key
        // "Not_paid" appears as "Not paid".
        Translator::instance().install("en", {{"Paid", "Paid"}, {"Not_paid", "Not paid"}, {"Yes", "Yes"}, {"No", "No"}});
        Translator::instance().setLanguage("en");
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1600, 900);
        window_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window_.reset();
        test::settle();
        AppSolidButton::setPauseMs(1000);
        Translator::instance().clear();
        ServerFixture::TearDown();
    }
    // The reply is set before the table is constructed, since the table asks for the insurers by
    // itself. Only after the answer does table() stop being null, so the wait is part of building
    // it.
    InsuranceTable* makeTable(std::vector<InsuranceModel> rows = {}, StubReply reply = StubReply::json(kTwoInsurerPage)) {
        stub->on("POST", kInsurerSearchPath, std::move(reply));
        auto* table = new InsuranceTable(std::move(rows), {"№", "Company", "Type", "Valid_date", "Percentage",
                                                           "Status", "Info"});
        // The window takes ownership of its central widget, so the returned pointer is valid until
        // window_ is reset in TearDown.
        window_->setCentralWidget(table);
        QObject::connect(table, &InsuranceTable::rowsChanged,
                         [this](const std::vector<InsuranceModel>& rows) { handedOn.push_back(rows); });
        // EXPECT is used because gtest's ASSERT macros cannot return from a function that gives
        // back a value.
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return table;
    }
    static ModalSurface* shown(const char* name) {
        test::settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<ModalSurface*>(w);
        return nullptr;
    }
    static void click(QWidget* w) {
        // Callers pass findChild results straight in, so a missing widget is reported here instead
        // of crashing in mouseClick.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    // The option is a zero-based position in the dropdown's menu. The widget passed in may be the
    // dropdown itself or a container around it, and both are handled.
    static void choose(QWidget* in, int option) {
        auto* box = qobject_cast<AppDropdown*>(in);
        if (!box) box = in->findChild<AppDropdown*>();
        ASSERT_NE(box, nullptr);
        box->openMenu();
        ASSERT_TRUE(box->menu());
        // The action is triggered directly, so the choice does not depend on where the menu is
        // drawn.
        box->menu()->actions().at(option)->trigger();
        test::settle();
    }
    // Opens the add pop-up from the table's heading, chooses positions and saves.
    EMRPopUp* addThroughPopUp(InsuranceTable* table, std::vector<std::optional<int>> picks) {
        click(table->table()->findChild<QWidget*>("fixedTableAdd"));
        auto* popup = qobject_cast<EMRPopUp*>(shown("emrPopUp"));
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        // Columns: company, type, date | percentage, status, info.
        const std::pair<int, int> at[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        // Each pick is matched by index with a body and a field in it, so at most four are
        // allowed. {1, 2, 3, 1} means company 1, type 2, percentage 3 and status 1, while nullopt
        // leaves that field untouched. Date and info are not set here.
        for (std::size_t i = 0; i < picks.size(); ++i)
            if (picks[i]) choose(popup->bodies()[std::size_t(at[i].first)]->renderer(at[i].second), *picks[i]);
        click(popup->findChild<QWidget*>("emrPopUpSave"));
        // After a successful save the pop-up is no longer shown, so the pointer is of use only to
        // a test whose save was refused.
        return popup;
    }
    static QString cellText(InsuranceTable* table, int row, int column) {
        auto* label = qobject_cast<QLabel*>(table->table()->cellAt(row, column));
        // A cell that is not a label, such as one holding a dropdown during editing, gives an
        // empty string.
        return label ? label->text() : QString();
    }
    std::vector<int> numbers(InsuranceTable* table) const {
        std::vector<int> out;
        for (int r = 0; r < table->table()->rowCount(); ++r) out.push_back(cellText(table, r, 0).toInt());
        return out;
    }
    void answerDelete(InsuranceTable* table, int row, const char* button) {
        // Columns 0 to 6 belong to the seven headings, from the number to the info. Column 7
        // follows them and holds the row's edit and delete buttons.
        click(table->table()->cellAt(row, 7)->findChild<QWidget*>("subTableDelete"));
        ModalSurface* question = shown("customSmallPopUp");
        ASSERT_NE(question, nullptr);
        click(question->findChild<QWidget*>(button));
    }

    std::unique_ptr<QMainWindow> window_;
    std::vector<std::vector<InsuranceModel>> handedOn;
};

TEST_F(InsuranceTableTest, TheLoadingViewStandsUntilTheInsurersAnswerThenTheTableShows) {
    // makeTable() is not used, because it returns only after the reply and the loading view would
    // be gone. The 200 ms delay leaves time to see it.
    stub->on("POST", kInsurerSearchPath, StubReply{.body = kTwoInsurerPage, .delay = std::chrono::milliseconds(200)});
    auto* table = new InsuranceTable({}, {"№"});
    window_->setCentralWidget(table);
    test::settle();
    EXPECT_NE(table->findChild<AppLoadingAnimation*>("insuranceLoading"), nullptr);
    EXPECT_EQ(table->table(), nullptr);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(table->findChild<AppLoadingAnimation*>("insuranceLoading"), nullptr);
    ASSERT_NE(table->table(), nullptr);
    EXPECT_EQ(table->findChild<QLabel*>("subTableTitle")->text(), "Insurance");
    // There is one description for each column after the number, so description 0 is the company
    // in column 1 and description 4 is the status in column 5.
    ASSERT_EQ(table->descriptions().size(), 6u);
    const auto options = table->descriptions()[0]->get<std::vector<DropdownItem>>("options");
    ASSERT_TRUE(options);
    ASSERT_EQ(options->size(), 2u);
    EXPECT_EQ((*options)[1].label, "Bodi Daatgal");
    EXPECT_EQ((*options)[1].value, "1");
}

TEST_F(InsuranceTableTest, ARowAddedWithoutTouchingTheDateKeepsItsDefaultAndTheParentGetsTheList) {
    InsuranceTable* table = makeTable();
    EMRPopUp* popup = addThroughPopUp(table, {1, 2, 3, 1});
    test::settle();
    EXPECT_EQ(shown("emrPopUp"), nullptr);
    (void)popup;
    ASSERT_EQ(handedOn.size(), 1u);
    ASSERT_EQ(handedOn[0].size(), 1u);
    // Company option 1 gives "Bodi Daatgal", percentage option 3 gives "70/30" and status option 1
    // gives false. The date was never touched, so 2024-01-01 is its default, and the first row
    // gets number 1.
    EXPECT_EQ(handedOn[0][0], (InsuranceModel{1, "Bodi Daatgal", "Country", "2024-01-01", "70/30", false, ""}));
    EXPECT_EQ(cellText(table, 0, 1), "Bodi Daatgal");
    // The paid state is read from a property of the status cell, not from label text.
    EXPECT_EQ(table->table()->cellAt(0, 5)->property("paid"), false);
    // A twentieth of the window is the limit for these cells: 80 pixels at a width of 1600.
    for (int column : {1, 2, 3, 6}) EXPECT_EQ(table->table()->cellAt(0, column)->maximumWidth(), window_->width() / 20);
}

TEST_F(InsuranceTableTest, AChoiceNeverMadeAddsNothingAndThePopUpSaysWhichOne) {
    InsuranceTable* table = makeTable();
    // The third pick, the percentage, is left out, and the message must name that field.
    EMRPopUp* popup = addThroughPopUp(table, {0, 1, std::nullopt, 0});
    ModalSurface* info = shown("customSmallPopUp");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->findChild<QLabel*>("popupText")->text().contains("Percentage"));
    info->leave();
    test::settle();
    // A refused save keeps the pop-up open with nothing added, so the test has to close it itself
    // at the end.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(handedOn.empty());
    EXPECT_EQ(table->state().rowCount(), 0);
    popup->leave();
    test::settle();
}

TEST_F(InsuranceTableTest, AFailedInsurerSearchLeavesAnEmptyChoiceAndTheRestWorks) {
    InsuranceTable* table = makeTable({InsuranceModel{1, "Old", "State", "2024-01-01", "100", true, ""}},
                                      StubReply{.status = 500, .body = "{}"});
    ASSERT_NE(table->table(), nullptr);
    // The options entry still exists after the failure and is merely empty, so it can be
    // dereferenced.
    EXPECT_EQ(table->descriptions()[0]->get<std::vector<DropdownItem>>("options")->size(), 0u);
    // The row keeps its company name although no insurer in the list matches it.
    EXPECT_EQ(cellText(table, 0, 1), "Old");
    answerDelete(table, 0, "popupConfirm");
    EXPECT_EQ(table->state().rowCount(), 0);
}

TEST_F(InsuranceTableTest, DeletingRowOneKeepsTwoAndThreeAndTheNextRowGetsThree) {
    InsuranceTable* table = makeTable();
    for (int i = 0; i < 3; ++i) addThroughPopUp(table, {0, 0, 0, 0});
    EXPECT_EQ(numbers(table), std::vector<int>({1, 2, 3}));
    // "No" changes nothing and hands nothing on.
    const std::size_t before = handedOn.size();
    answerDelete(table, 0, "popupCancel");
    EXPECT_EQ(numbers(table), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(handedOn.size(), before);

    answerDelete(table, 0, "popupConfirm");
    EXPECT_EQ(numbers(table), std::vector<int>({2, 3}));
    ASSERT_EQ(handedOn.size(), before + 1);
    EXPECT_EQ(handedOn.back().size(), 2u);
    addThroughPopUp(table, {0, 0, 0, 0});
    // The new number follows the row count, not the highest number: two rows remain, so the next
    // is 3 even though a 3 is already there. A number therefore does not identify a row.
    EXPECT_EQ(numbers(table), std::vector<int>({2, 3, 3}));
    EXPECT_EQ(handedOn.back().size(), 3u);
}

TEST_F(InsuranceTableTest, AChoiceInOneEditedRowLeavesTheOtherRowsAndThePopUpAlone) {
    InsuranceTable* table = makeTable({InsuranceModel{1, "Mongol Daatgal", "State", "2024-01-01", "100", true, "a"},
                                       InsuranceModel{2, "Mongol Daatgal", "State", "2024-01-01", "100", true, "b"}});
    // The same button opens a row for editing and, on the next click, saves it. The cell is looked
    // up anew for each click.
    const auto edit = [&](int row) {
        click(table->table()->cellAt(row, 7)->findChild<QWidget*>("subTableEdit"));
    };
    edit(0);
    edit(1);
    // Opening a row already hands the list on once, with unchanged contents, so two opened rows
    // give two entries.
    EXPECT_EQ(handedOn.size(), 2u);
    EXPECT_EQ(handedOn.back()[0], (InsuranceModel{1, "Mongol Daatgal", "State", "2024-01-01", "100", true, "a"}));
    choose(table->table()->cellAt(0, 5), 1);  // row 1: not paid
    choose(table->table()->cellAt(0, 1), 1);  // row 1: the second insurer
    // As in choose(), the dropdown may sit inside the cell or be the cell itself.
    auto* other = table->table()->cellAt(1, 5)->findChild<AppDropdown*>();
    if (!other) other = qobject_cast<AppDropdown*>(table->table()->cellAt(1, 5));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->shownText(), "Paid");
    // The descriptions belong to the whole table. A "selected" entry written here by one row's
    // choice would reach beyond that row.
    EXPECT_FALSE(table->descriptions()[4]->contains("selected"));
    edit(0);
    edit(1);
    EXPECT_EQ(handedOn.back()[0], (InsuranceModel{1, "Bodi Daatgal", "State", "2024-01-01", "100", false, "a"}));
    // Both rows were open at the same time and started with equal values, so a choice leaking from
    // row 1 would show up here as a changed insurer or paid state.
    EXPECT_EQ(handedOn.back()[1], (InsuranceModel{2, "Mongol Daatgal", "State", "2024-01-01", "100", true, "b"}));
    EXPECT_EQ(cellText(table, 0, 1), "Bodi Daatgal");
}

} // namespace
} // namespace his
