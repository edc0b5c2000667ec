// The result entry work list on the stub: the grid and its urgent rows, the stored settings, the
// dialog a row opens (single table or the microbiology tabs) and the reload after it, the
// bacteria-number row actions, and the susceptibility table's fields and toolbar.
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/lab/lab_exam_bac_detail_table.h"
#include "ui/lab/lab_exam_detail_table.h"
#include "ui/lab/lab_exam_details.h"
#include "ui/lab/lab_examination.h"

using namespace his;
using his::test::StubReply;

namespace lab_examination_test {

constexpr const char* kSearch = "/laboratory/specimen/search";
constexpr const char* kPage = R"({"data":[
    {"id":"s1","barcode":"B1","urgent":true,"mainType":"MICROBIOLOGY","status":{"id":"$received","nameMn":"Хүлээн авсан"}},
    {"id":"s2","barcode":"B2","urgent":false,"mainType":"Microbiology"},
    {"id":"s3","barcode":"B3"}],"totalCount":3,"totalPage":1})";
constexpr const char* kAst = R"({"data":[
    {"id":"l1","antibioticName":"Ampicillin","resultSIR":"S"},{"id":"l2","antibioticName":"Ampicillin","resultSIR":"R"}]})";

class LabExaminationTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;
    LabExamination* screen = nullptr;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kPage));
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        for (const char* id : {"s1", "s2"})
            stub->on("GET", std::string("/laboratory/specimen/detail/") + id, StubReply::json(R"({"data":[]})"));
        stub->on("GET", "/laboratory/specimen/detail/s3", StubReply::json(R"({"data":[{"id":"a1","status":{"id":"$received"}}]})"));
        stub->on("GET", "/laboratory/specimen/ast-detail/s1", StubReply::json(kAst));
        stub->on("POST", "/laboratory/bacteria_class/search", StubReply::json(R"({"data":[{"id":"c1","name":"Gram-"}]})"));
        showWindow(QSize(1400, 900));
        screen = new LabExamination(window_.get());
        window_->setCentralWidget(screen);
        ASSERT_TRUE(test::waitFor([&] { return screen->table()->model().rowCount() == 3 && !screen->list().isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    std::size_t searches() const { return stub->requestsTo("POST", kSearch).size(); }
    LabExamDetails* openRow(int row) {
        AppTable* grid = screen->table();
        const QModelIndex at = grid->model().index(row, 3);
        grid->view()->scrollTo(at);
        test::settle();
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(at).center());
        test::settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<LabExamDetails*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    bool closedAndReloaded(LabExamDetails* dialog, std::size_t before) {
        return test::waitFor([&] { return searches() == before + 1; }, 5000) && waitForReplies() && (test::settle(), true) &&
               !dialog->isVisible();
    }
};

TEST_F(LabExaminationTest, TheGridAsksTheFirstPageColoursUrgentRowsAndStoresItsOwnSettings) {
    const Json asked = Json::parse(stub->requestsTo("POST", kSearch).front().body);
    EXPECT_EQ(asked["range"], Json::parse(R"({"count":16,"page":0})"));
    const auto background = [&](int row) { return screen->table()->model().index(row, 1).data(Qt::BackgroundRole); };
    EXPECT_EQ(background(0).value<QColor>(), QColor::fromRgba(0x2CF44336));
    EXPECT_FALSE(background(1).isValid()) << "urgent false";
    EXPECT_FALSE(background(2).isValid()) << "urgent absent";
    EXPECT_EQ(screen->meta().tableKey, "lab_examination_table");
    screen->table()->holder().saveTableConfig();
    EXPECT_TRUE(prefs().getString("TABLE-lab_examination_table"));
    EXPECT_FALSE(prefs().getString("TABLE-lab_process_table"));
}

TEST_F(LabExaminationTest, ARowOpensItsDialogAndClosingItReloadsThePageOnce) {
    const std::size_t before = searches();
    const Json firstAsk = Json::parse(stub->requestsTo("POST", kSearch).back().body);
    LabExamDetails* single = openRow(1);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->tabs(), nullptr) << "\"Microbiology\" is not the microbiology type";
    EXPECT_NE(single->resultTable(), nullptr);
    EXPECT_EQ(single->title(), "");
    ASSERT_TRUE(test::waitFor([&] { return !single->resultTable()->state().isLoading(); }, 5000));
    test::settle();
    QTest::mouseClick(single->resultTable()->findChild<QWidget*>("labResultCancel"), Qt::LeftButton);
    ASSERT_TRUE(closedAndReloaded(single, before)) << "the table's cancel closes the dialog";
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kSearch).back().body), firstAsk) << "the same page, period and filter";

    LabExamDetails* none = openRow(2);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->tabs(), nullptr);
    ASSERT_TRUE(test::waitFor([&] {
        QWidget* slot = none->resultTable()->slotOf("a1");
        return slot && slot->hasFocus();
    }, 5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(closedAndReloaded(none, before + 1)) << "Escape in the result table closes the dialog";
}

TEST_F(LabExaminationTest, AMicrobiologySpecimenOpensBothTabsAndItsLinesKeepTheirOwnTexts) {
    LabExamDetails* dialog = openRow(0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->tabs(), nullptr);
    EXPECT_EQ(dialog->tabs()->tabText(0), "Нян ялган дүйх");
    EXPECT_EQ(dialog->tabs()->tabText(1), "Антибиотик мэдрэг чанар");
    EXPECT_EQ(dialog->findChild<QWidget*>("labExamMicrobiologyBox")->height(), 600);
    LabExamBacDetailTable* bacteria = dialog->bacteriaTable();
    ASSERT_TRUE(test::waitFor([&] { return !bacteria->state().isLoading(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    dialog->tabs()->setCurrentIndex(1);
    test::settle();
    const auto fields = bacteria->findChildren<AppAutoCompleteAsync*>("labBacteriaSir");
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0]->text(), "S");
    EXPECT_EQ(fields[1]->text(), "R");
    fields[1]->input()->selectAll();
    QTest::keyClicks(fields[1]->input(), "I?");
    EXPECT_EQ(bacteria->state().interpretation(bacteria->state().lines()->at(1)), "I?");
    EXPECT_EQ(bacteria->state().interpretation(bacteria->state().lines()->at(0)), "S");

    stub->on("POST", "/laboratory/specimen/empty-ast-bacteria", StubReply::json("{}"));
    QTest::mouseClick(bacteria->table()->findChildren<QAbstractButton*>("appTableAction").at(1), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !popups.shown.empty(); }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/laboratory/specimen/empty-ast-bacteria").at(0).body),
              Json::parse(R"({"bacteriaId":"l1","specimenId":"s1"})"));
    const auto rebuilt = bacteria->findChildren<AppAutoCompleteAsync*>("labBacteriaSir");
    ASSERT_EQ(rebuilt.size(), 2) << "the same lines, no new fetch";
    EXPECT_EQ(rebuilt[1]->text(), "I?") << "typed text survives the rebuild";
    EXPECT_EQ(stub->requestsTo("GET", "/laboratory/specimen/ast-detail/s1").size(), 1u);
}

TEST_F(LabExaminationTest, BacteriaNumbersGoOutForAnySpecimenWithoutReloadingTheList) {
    const std::size_t before = searches();
    stub->on("POST", "/laboratory/specimen/add-bacteria-num", StubReply::json("{}"));
    stub->on("POST", "/laboratory/specimen/delete-bacteria-num", StubReply::json(R"({"message":"None left"})", 400));
    const auto actions = screen->meta().rowActions(screen->table()->model().rowAt(2));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].label, "Add");
    EXPECT_EQ(actions[1].label, "Delete");
    actions[0].onTap({});
    actions[1].onTap({});
    ASSERT_TRUE(test::waitFor([&] { return popups.shown.size() == 2; }, 5000));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/laboratory/specimen/add-bacteria-num").at(0).body),
              Json::parse(R"({"specimenId":"s3"})"));
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/laboratory/specimen/delete-bacteria-num").at(0).body),
              Json::parse(R"({"specimenId":"s3"})"));
    EXPECT_EQ(popups.shown[0].text, "Success");
    EXPECT_EQ(popups.shown[1].text, "None left");
    EXPECT_EQ(searches(), before);
}

} // namespace lab_examination_test
