// The laboratory visit list and its collection dialog on the stub: the cards, their chips and
// values, the tap that opens the dialog and the reload on its closing, the ticks, C and P with
// the labels read back from the printed job.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/lab_visit_colors.h"
#include "support/dialog_window_fixture.h"
#include "support/narrow_frame.h"
#include "support/pdf_reader.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/elided_label.h"
#include "ui/common/print/print_service.h"
#include "ui/common/table/pagination.h"
#include "ui/lab/lab_main_order_table_dialog.h"
#include "ui/lab/lab_visit_patient_list_tile.h"
#include "ui/lab/lab_visit_screen.h"

using namespace his;
using his::test::StubReply;

namespace {

// Checks the laboratory visit list and the order dialog opened from its cards, with every server
// answer coming from a stub. SetUp loads one page of two visits with their orders, and
// openDialog() taps the first card to reach the dialog. Inside it the ticks decide what C sends
// for collection and what P prints. Request counts run on from SetUp, so the first search in the
// stub's record belongs to the fixture and a test's own searches come after it.
constexpr const char* kVisits = "/laboratory/visits/search";
constexpr const char* kOrders = "/laboratory/main_order/search";
constexpr const char* kNewOrder = "/laboratory/specimen/new-laborder";
constexpr const char* kCollect = "/laboratory/specimen/collect-receive-multiple";
// One full visit and one with nothing but ids, so that empty fields are covered too. The totals
// agree with a page size of 16: 40 visits need three pages.
constexpr const char* kVisitPage = R"({"data":[
  {"id":"v1","visitId":"v1","statusId":"paid","dateCreated":"2026-03-04T09:05:00","creatorUser":{"fullName":"Dr. Bat"},
   "ward":{"name":"W3"},"patient":{"id":"p1","firstName":"Saraa","nationalityId":"УБ01","gender":"male","ageDuration":{"years":41}}},
  {"id":"v2","visitId":"v2"}],"totalCount":40,"totalPage":3})";
// o1 and o2 share a type, a tube and the barcode LB100, while o3 has neither specimen nor barcode.
// The Mongolian status names of o1 and o2 differ but the English one is COLLECTED for both, which
// shows by which name the chip is chosen.
constexpr const char* kOrderPage = R"({"data":[
  {"id":"o1","visitId":"v1","barcode":"LB100","specimen":{"id":"s1","status":{"nameEn":"COLLECTED","nameMn":"Сорьц авсан"}},
   "service":{"nameMn":"Глюкоз","type":{"nameMn":"БИОХИМИ"},"sample":{"nameMn":"ийлдэс"},"tube":{"name":"улаан"}}},
  {"id":"o2","visitId":"v1","barcode":"LB100","specimen":{"id":"s2","status":{"nameEn":"COLLECTED","nameMn":"шинэ"}},
   "service":{"nameMn":"Креатинин","type":{"nameMn":"БИОХИМИ"},"sample":{"nameMn":"ийлдэс"},"tube":{"name":"улаан"}}},
  {"id":"o3","visitId":"v1","service":{"nameMn":"ЦЕШ","type":{"nameMn":"цус"}}}]})";

class LabVisitScreenTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    LabVisitScreen* screen = nullptr;

    // Replies are registered before the screen is built. The wait asks for two tiles besides the
    // ended loading, because a screen that has not started yet could also report that it is not
    // loading. Remaining replies are then awaited, so tests start from finished cards.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", kVisits, StubReply::json(kVisitPage));
        stub->on("POST", kOrders, StubReply::json(kOrderPage));
        stub->on("GET", "/main/visit/v1", StubReply::json(R"({"id":"v1","paymentStatus":"paid"})"));
        showWindow(QSize(1400, 900));
        screen = new LabVisitScreen(window_.get());
        window_->setCentralWidget(screen);
        ASSERT_TRUE(test::waitFor([&] { return !screen->provider().isLoading() && screen->tiles().size() == 2; }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Returns null when no dialog came up, so callers assert on it. The visibility test skips a
    // dialog that is closed but not yet deleted.
    LabMainOrderTableDialog* openDialog() {
        QTest::mouseClick(screen->tiles().front(), Qt::LeftButton);
        test::settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<LabMainOrderTableDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
};

TEST_F(LabVisitScreenTest, CardsShowThePatientTheOrderAndOneChipPerType) {
    LabVisitPatientListTile* first = screen->tiles()[0];
    const auto& values = first->values();
    // Gives a marker for a missing key, which keeps an absent row apart from one whose value is
    // empty.
    const auto value = [&](const char* key) {
        for (const auto& [k, v] : values)
            if (k == key) return v;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(value("National_id"), "УБ01");
    EXPECT_EQ(value("Age"), "41");
    EXPECT_EQ(value("Ordered_doctor"), "Dr. Bat");
    EXPECT_EQ(value("Ordered_date"), "2026-03-04 09:05");
    EXPECT_EQ(value("Ward"), "W3");
    EXPECT_EQ(value("Төлбөр"), "paid");
    EXPECT_EQ(value("Barcode"), "LB100");
    ASSERT_EQ(first->chips().size(), 2u);
    // Type names are shown with a capital first letter and the rest in lower case: БИОХИМИ becomes
    // Биохими and цус becomes Цус. Two collected orders give one collected chip, and the order
    // without a specimen gives the mixed one.
    EXPECT_EQ(first->chips()[0], std::pair(QStringLiteral("Биохими"), labVisitChip::kCollected));
    EXPECT_EQ(first->chips()[1], std::pair(QStringLiteral("Цус"), labVisitChip::kMixed));
    LabVisitPatientListTile* second = screen->tiles()[1];
    EXPECT_TRUE(second->chips().empty());
    // The barcode is the last value of a card. The orders all belong to v1, so the second card has
    // none to take it from.
    EXPECT_EQ(second->values().back().second, "") << "no orders, no barcode";
    EXPECT_EQ(screen->pagination()->buttonTexts().front(), "1");
    EXPECT_FALSE(screen->searchSpinner()->isVisible());
    // A tile made from empty arguments must not create the chip row or the print button at all;
    // findChild gives null for both.
    LabVisitPatientListTile bare(std::nullopt, {}, LabVisit(), {false, false}, {});
    EXPECT_FALSE(bare.findChild<QWidget*>("labVisitChips"));
    EXPECT_FALSE(bare.findChild<QWidget*>("Barcode_print"));
}

// A visit with long names at the smallest window beside the open sidebar: the list scrolls down
// only, the window keeps its size and a cut value keeps its whole text as tooltip.
TEST_F(LabVisitScreenTest, TheListFitsTheSmallestWindow) {
    // Replaces the fixture's reply, so the screen built below gets this page while the fixture's
    // own screen has already loaded the earlier one.
    stub->on("POST", kVisits, StubReply::json(R"({"data":[{"id":"v1","visitId":"v1","statusId":"paid",)"
                                              R"("creatorUser":{"fullName":"Цэрэндоржийн Батсайханы Отгонбаяр"},)"
                                              R"("ward":{"name":"Зүрх судасны эмчилгээний тасаг, хоёрдугаар давхар"},)"
                                              R"("patient":{"id":"p1","firstName":"Отгонбаярын Мөнхцэцэг","lastName":"Батсайхан"}}],)"
                                              R"("totalCount":1,"totalPage":1})"));
    QMainWindow frame;
    // Owned by the frame on the stack, which deletes it at the end of the test.
    auto* own = new LabVisitScreen(&frame);
    test::placeInNarrowFrame(frame, own);
    ASSERT_TRUE(test::waitFor([&] { return !own->provider().isLoading() && own->tiles().size() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    test::settleLayout(&frame);
    // A content minimum wider than the window would push the frame beyond this size.
    EXPECT_EQ(frame.size(), test::kSmallestWindow);
    auto* scroll = own->findChild<QScrollArea*>(QStringLiteral("labVisitScroll"));
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    bool cut = false;
    // ElidedLabel has no meta object of its own: found among the labels.
    for (QLabel* label : own->tiles()[0]->findChildren<QLabel*>()) {
        auto* value = dynamic_cast<ElidedLabel*>(label);
        if (!value) continue;
        EXPECT_EQ(value->toolTip(), value->wholeText());
        // At least one value must really be shortened, otherwise the tooltip check would pass
        // without any elided text.
        cut = cut || value->text() != value->wholeText();
    }
    EXPECT_TRUE(cut) << "the ward is longer than its column";
}

TEST_F(LabVisitScreenTest, ThePagerAsksForItsPageAndClosingTheDialogReloads) {
    screen->pagination()->goToPage(2);
    // The second search is the pager's, after the one from SetUp.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kVisits).size() == 2 && !screen->provider().isLoading(); }, 5000));
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kVisits)[1].body)["range"], Json::parse(R"({"count":16,"page":2})"));
    // The dialog is opened by clicking a tile, so the new page has to be complete before the
    // click.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    LabMainOrderTableDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    // This patient has a first name only, and trimmed() drops any blanks left around it.
    EXPECT_EQ(dialog->title().trimmed(), "Saraa");
    dialog->leave();
    // Closing asks for the list once more, which makes three searches: SetUp, the page change and
    // this one.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kVisits).size() == 3; }, 5000));
    ASSERT_TRUE(waitForReplies());
}

TEST_F(LabVisitScreenTest, TicksCollectAndPrintFromTheKeys) {
    LabMainOrderTableDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    // The dialog has to take the focus by itself, without a click, for C and P to work straight
    // after opening.
    ASSERT_TRUE(test::waitFor([&] { return dialog->hasFocus(); }, 2000));
    // The arguments are group and row: (1, 0) is o3, (0, 1) is o2 and (0, 0) is o1. The order of
    // the clicks matters for the request checked below.
    QTest::mouseClick(dialog->orderBox(1, 0), Qt::LeftButton);
    QTest::mouseClick(dialog->orderBox(0, 1), Qt::LeftButton);
    QTest::mouseClick(dialog->orderBox(0, 0), Qt::LeftButton);
    EXPECT_TRUE(dialog->selectAllBox()->isChecked()) << "every order ticked one by one";
    EXPECT_TRUE(dialog->groupBox(0)->isChecked());

    stub->on("POST", kCollect, StubReply::json("{}"));
    QTest::keyClick(dialog, Qt::Key_C);
    ASSERT_TRUE(test::waitFor([&] { return !popups.shown.empty(); }, 5000));
    // Ids are sent in the order of ticking, and o3, which has no specimen, contributes an empty
    // string.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kCollect).at(0).body)["specimenIds"], Json::parse(R"(["","s2","s1"])"));
    EXPECT_EQ(popups.shown.back().text, "Successfully_collected_specimen");

    QTemporaryDir jobs;
    auto folder = std::make_shared<print::FolderPrintService>(jobs.path());
    print::installPrintService(folder);
    StubReply made = StubReply::json(R"([{"id":"o3","barcode":"LB200","service":{"type":{"nameMn":"цус"}}}])");
    // Holds the reply back so that the second P arrives while the first is still waiting for it.
    made.delay = std::chrono::milliseconds(150);
    stub->on("POST", kNewOrder, made);
    QTest::keyClick(dialog, Qt::Key_P);
    QTest::keyClick(dialog, Qt::Key_P);
    ASSERT_TRUE(test::waitFor([&] { return folder->jobsSeen() == 1; }, 5000));
    ASSERT_TRUE(waitForReplies());
    // Leaves room for a second job to appear before the job count is checked again further down.
    test::settle();
    const auto asked = stub->requestsTo("POST", kNewOrder);
    ASSERT_EQ(asked.size(), 1u) << "a second P while the first runs asks nothing";
    // o1 and o2 already have a barcode, so a new laboratory order is requested for o3 alone.
    EXPECT_EQ(Json::parse(asked[0].body), Json::parse(R"({"ids":["o3"]})"));
    QFile file(folder->written().front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const test::PdfFile pdf(file.readAll());
    // One label per barcode and not per order: o1 and o2 share the page for LB100, and LB200 from
    // the delayed reply takes the second.
    ASSERT_EQ(pdf.pages(), 2);
    EXPECT_EQ(pdf.barcodes(1), "LB100");
    EXPECT_EQ(pdf.barcodes(2), "LB200");
    EXPECT_EQ(folder->jobsSeen(), 1);

    // Everything is still ticked after C and P, so one click on this box clears all three orders
    // and the group boxes with them.
    QTest::mouseClick(dialog->selectAllBox(), Qt::LeftButton);
    EXPECT_EQ(dialog->state().selectedCount(), 0u);
    EXPECT_FALSE(dialog->groupBox(0)->isChecked());
    // Takes the test's service out again so that it does not stay installed for later tests.
    print::installPrintService(nullptr);
}

} // namespace
