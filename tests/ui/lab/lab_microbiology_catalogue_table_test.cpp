// The antibiotic, bacteria class and bacteria pages on the stub: the loader, the class dropdown
// of the popups, the refused seq that keeps its popup open and the columns that show class ids.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/lab/settings/lab_catalogue_table.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {

// The ids c1 and c2 are what the antibiotic and bacteria rows below refer to, so a popup opened on
// those rows can turn them into "Gram+" and "Gram-".
constexpr const char* kClasses = R"({"data":[{"id":"c1","name":"Gram+"},{"id":"c2","name":"Gram-"}],"totalCount":2})";
// Every field of the row is filled, so a change popup can be checked field by field. Low, high and
// volume are JSON strings while seq is a number, and the body sent back must keep these kinds.
constexpr const char* kAntibiotics =
    R"({"data":[{"id":"a1","classId":"c1","code":"AMP","name":"Ampicillin","seq":3,"low":"13","high":"17",)"
    R"("volume":"10","remarks":"oral"}],"totalCount":1,"totalPage":1})";
// A bacteria row holds its class under "type", not "classId". The second row has no id on purpose:
// it still counts as a row, but nothing can be changed through it.
constexpr const char* kBacteria =
    R"({"data":[{"id":"b1","type":"c2","code":"EC","name":"E. coli","seq":1},{"name":"No id"}],"totalCount":2})";

// Registers the stub's answers, puts one catalogue page into the window and reaches its popups by
// object name. page_ must be set before columnOf, cellButton or openAddPopup is called, since all
// three read it without a null check.
class LabMicrobiologyTableTest : public test::DialogWindowFixture {
protected:
    test::RecordingPopupPort popups;

    void SetUp() override {
        DialogWindowFixture::SetUp();
        stub->on("POST", "/laboratory/bacteria_class/search", StubReply::json(kClasses));
        stub->on("POST", "/laboratory/antibiotics/search", StubReply::json(kAntibiotics));
        stub->on("POST", "/laboratory/bacteria/search", StubReply::json(kBacteria));
        for (const char* base : {"/laboratory/antibiotics/", "/laboratory/bacteria/", "/laboratory/bacteria_class/"}) {
            stub->on("POST", base, StubReply::json(R"({"id":"n1"})"));
            stub->on("PUT", std::string(base) + "a1", StubReply::json(R"({"id":"a1"})"));
            stub->on("PUT", std::string(base) + "b1", StubReply::json(R"({"id":"b1"})"));
        }
        showWindow(QSize(1400, 900));
    }
    // Waits for the table pointer before the row count, because a page may have no grid while it
    // loads. EXPECT is used because a function that returns a value cannot hold an ASSERT; after a
    // timeout the page is still returned and the test goes on as failed.
    template <class Page> Page* open(int rows) {
        auto* page = new Page(window_.get());
        // The window takes ownership here, so no test deletes its page.
        window_->setCentralWidget(page);
        test::settle();
        EXPECT_TRUE(test::waitFor([&] { return page->table() && page->table()->model().rowCount() == rows; }, 3000));
        page_ = page;
        return page;
    }

    // Searches the widgets of the whole application, so a popup is found whatever its parent is.
    // Hidden widgets are passed over: null means that nothing of that name is on screen, which is
    // how the tests check that a popup has closed.
    static QWidget* shown(const char* name) {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    }
    template <class W> static W* in(QWidget* popup, const char* name) { return popup->findChild<W*>(name); }
    // A null widget fails the test but ends only this helper; the caller carries on with its next
    // line.
    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        test::settle();
    }
    // What a field number stands for depends on the page: 0 is the code on the antibiotic popup
    // but the name on the bacteria and class popups, while 2 is the seq on both the antibiotic and
    // the class popup. Returns null when the popup has no such field.
    static QLineEdit* line(QWidget* popup, int field) {
        auto* f = popup->findChild<AppInputField*>(QStringLiteral("labCatalogueField%1").arg(field));
        return f ? f->editor()->lineEdit() : nullptr;
    }
    // Finds a column by its key so that the tests do not depend on the column order; -1 when the
    // page has no such column.
    int columnOf(const char* key) const {
        const AppTableModel& m = page_->table()->model();
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.column(c).key == key) return c;
        return -1;
    }
    // Counts from the right edge, where the row's buttons stand: with 10 columns, fromEnd 2 gives
    // column 8, the change button, and fromEnd 1 gives column 9.
    QWidget* cellButton(int row, int fromEnd) const {
        const AppTableModel& m = page_->table()->model();
        return page_->table()->view()->indexWidget(m.index(row, m.columnCount() - fromEnd));
    }
    QWidget* openAddPopup() {
        click(page_->table()->findChild<QWidget*>("appTableAction"));
        return shown("labCataloguePopup");
    }

    LabCatalogueTable* page_ = nullptr;
};

TEST_F(LabMicrobiologyTableTest, TheAntibioticPageWaitsForItsClassesAndRefusesABadSeq) {
    // Replaces the immediate answer from SetUp by one that takes 100 ms, which leaves time to look
    // at the page while its lookup is pending. It has to be registered before the page is built.
    stub->on("POST", "/laboratory/bacteria_class/search", [](const RecordedRequest&) {
        StubReply r = StubReply::json(kClasses);
        r.delay = std::chrono::milliseconds(100);
        return r;
    });
    // Built by hand because open() waits for the grid and would miss the loader.
    auto* page = new LabAntibioticTable(window_.get());
    window_->setCentralWidget(page);
    test::settle();
    // The loader stands in for the grid until the lookup has answered.
    EXPECT_FALSE(page->table());
    EXPECT_TRUE(page->findChild<AppLoadingAnimation*>());
    // The rows are asked for only once the classes are there, so no such request may be out yet.
    EXPECT_TRUE(stub->requestsTo("POST", "/laboratory/antibiotics/search").empty());
    ASSERT_TRUE(test::waitFor([&] { return page->table() && page->table()->model().rowCount() == 1; }, 3000));
    page_ = page;
    EXPECT_EQ(page->table()->findChild<QWidget*>("appTableTitle")->property("text").toString(), translate("Antibiotics"));
    // The grid shows the raw class id; the name appears only in the popup's dropdown.
    EXPECT_EQ(page->table()->model().valueAt(0, columnOf("classId")), "c1");

    QWidget* popup = openAddPopup();
    ASSERT_TRUE(popup);
    auto* dropdown = in<AppDropdown>(popup, "labCatalogueClass");
    ASSERT_TRUE(dropdown);
    EXPECT_TRUE(dropdown->showsHint());
    EXPECT_EQ(dropdown->items().size(), 2u);
    // Two to a row: Seq stands under Code, Low beside it.
    EXPECT_EQ(line(popup, 2)->mapTo(popup, QPoint()).x(), line(popup, 0)->mapTo(popup, QPoint()).x());
    EXPECT_GT(line(popup, 3)->mapTo(popup, QPoint()).x(), line(popup, 2)->mapTo(popup, QPoint()).x());
    QTest::keyClicks(line(popup, 1), "Penicillin");
    QTest::keyClicks(line(popup, 2), "abc");
    // The label exists from the start and is merely hidden. The same pointer is read again after
    // the confirm, which works because a refused popup stays open.
    auto* why = in<QLabel>(popup, "labCatalogueNumberError2");
    ASSERT_TRUE(why);
    EXPECT_FALSE(why->isVisible());
    click(in<QWidget>(popup, "popupConfirm"));
    EXPECT_TRUE(shown("labCataloguePopup"));
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->text(), translate("Seq_whole_number"));
    EXPECT_TRUE(stub->requestsTo("POST", "/laboratory/antibiotics/").empty());

    // An empty seq is 0; the loader stands in for the grid until the answer.
    line(popup, 2)->clear();
    stub->on("POST", "/laboratory/antibiotics/", [](const RecordedRequest&) {
        StubReply r = StubReply::json(R"({"id":"n1"})");
        r.delay = std::chrono::milliseconds(100);
        return r;
    });
    click(in<QWidget>(popup, "popupConfirm"));
    EXPECT_FALSE(shown("labCataloguePopup"));
    EXPECT_FALSE(page->table());
    // The stub's list does not grow with the add, so the row count is 1 as before; the wait is
    // really for the grid to come back.
    ASSERT_TRUE(test::waitFor([&] { return page->table() && page->table()->model().rowCount() == 1; }, 3000));
    const auto sent = stub->requestsTo("POST", "/laboratory/antibiotics/");
    ASSERT_EQ(sent.size(), 1u);
    // The empty code and the class that was not chosen are left out of the body, whereas the empty
    // seq is sent as 0.
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"name":"Penicillin","seq":0})"));
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Successfully_added_antibiotics"));
}

TEST_F(LabMicrobiologyTableTest, TheAntibioticChangeStartsFromTheRowAndItsClass) {
    auto* page = open<LabAntibioticTable>(1);
    click(cellButton(0, 2));
    QWidget* popup = shown("labCataloguePopup");
    ASSERT_TRUE(popup);
    EXPECT_EQ(line(popup, 0)->text(), QStringLiteral("AMP"));
    EXPECT_EQ(line(popup, 6)->text(), QStringLiteral("oral"));
    // The row holds only "c1"; the dropdown shows the name found for it.
    EXPECT_EQ(in<AppDropdown>(popup, "labCatalogueClass")->shownText(), QStringLiteral("Gram+"));
    // Cancelled: the add popup shows the row's texts and no class.
    click(in<QWidget>(popup, "popupCancel"));
    popup = openAddPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(line(popup, 1)->text(), QStringLiteral("Ampicillin"));
    EXPECT_TRUE(in<AppDropdown>(popup, "labCatalogueClass")->showsHint());
    click(in<QWidget>(popup, "popupCancel"));

    click(cellButton(0, 2));
    popup = shown("labCataloguePopup");
    ASSERT_TRUE(popup);
    // In a change an empty field means "keep the row's value". All seven texts are cleared, yet
    // the body below repeats the row, with seq 3 and not the 0 that an add would send.
    for (int i = 0; i < 7; ++i) line(popup, i)->clear();
    click(in<QWidget>(popup, "popupConfirm"));
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("PUT", "/laboratory/antibiotics/a1").empty(); }, 3000));
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/laboratory/antibiotics/a1")[0].body),
              Json::parse(R"({"classId":"c1","code":"AMP","name":"Ampicillin","seq":3,"low":"13","high":"17",)"
                          R"("volume":"10","remarks":"oral"})"));
    ASSERT_TRUE(test::waitFor([&] { return page->table() && page->table()->model().rowCount() == 1; }, 3000));
    popup = openAddPopup();
    ASSERT_TRUE(popup);
    // The texts were cleared before the confirm, and the row's name does not come back into the
    // add popup.
    EXPECT_TRUE(line(popup, 1)->text().isEmpty());
    click(in<QWidget>(popup, "popupCancel"));
}

TEST_F(LabMicrobiologyTableTest, TheBacteriaPageShowsClassIdsAndKeepsTheClassOfAChange) {
    auto* page = open<LabBacteriaTable>(2);
    // The class names come with their own search; the popup offers what has come.
    ASSERT_TRUE(test::waitFor([&] { return !page->page().classItems().empty(); }, 3000));
    EXPECT_FALSE(page->findChild<AppLoadingAnimation*>());
    EXPECT_EQ(page->table()->model().valueAt(0, columnOf("type")), "c2");
    // The row without an id keeps both of its buttons, but disabled.
    EXPECT_FALSE(cellButton(1, 2)->isEnabled());
    EXPECT_FALSE(cellButton(1, 1)->isEnabled());

    click(cellButton(0, 2));
    QWidget* popup = shown("labCataloguePopup");
    ASSERT_TRUE(popup);
    auto* dropdown = in<AppDropdown>(popup, "labCatalogueClass");
    ASSERT_TRUE(dropdown);
    // The dropdown comes first.
    EXPECT_LT(dropdown->mapTo(popup, QPoint()).y(), line(popup, 0)->mapTo(popup, QPoint()).y());
    EXPECT_EQ(dropdown->shownText(), QStringLiteral("Gram-"));
    EXPECT_EQ(line(popup, 0)->placeholderText(), QStringLiteral("E. coli"));
    // The field already holds "E. coli", so the typed text is added to its end, while the class,
    // code and seq go out unchanged.
    QTest::keyClicks(line(popup, 0), " O157");
    click(in<QWidget>(popup, "popupConfirm"));
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("PUT", "/laboratory/bacteria/b1").empty(); }, 3000));
    EXPECT_EQ(Json::parse(stub->requestsTo("PUT", "/laboratory/bacteria/b1")[0].body),
              Json::parse(R"({"type":"c2","code":"EC","name":"E. coli O157","seq":1})"));
    ASSERT_TRUE(waitForReplies());
    // The replies are awaited first so that a late request would be counted too: the change must
    // not fetch the classes again.
    EXPECT_EQ(stub->requestsTo("POST", "/laboratory/bacteria_class/search").size(), 1u);
}

TEST_F(LabMicrobiologyTableTest, TheClassPageRefusesAnEmptySeqAndSendsNoType) {
    // The path that is a lookup for the other two pages is this page's own list, so the two
    // classes are its two rows.
    stub->on("POST", "/laboratory/bacteria_class/search", StubReply::json(kClasses));
    (void)open<LabBacteriaClassTable>(2);
    QWidget* popup = openAddPopup();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(in<AppDropdown>(popup, "labCatalogueClass"));
    QTest::keyClicks(line(popup, 0), "Anaerobes");
    click(in<QWidget>(popup, "popupConfirm"));
    EXPECT_TRUE(shown("labCataloguePopup"));
    // An empty seq is refused here, while the antibiotic page takes it as 0.
    EXPECT_TRUE(in<QLabel>(popup, "labCatalogueNumberError2")->isVisible());
    EXPECT_TRUE(stub->requestsTo("POST", "/laboratory/bacteria_class/").empty());

    QTest::keyClicks(line(popup, 2), "5");
    click(in<QWidget>(popup, "popupConfirm"));
    EXPECT_FALSE(shown("labCataloguePopup"));
    ASSERT_TRUE(test::waitFor([&] { return !stub->requestsTo("POST", "/laboratory/bacteria_class/").empty(); }, 3000));
    // The typed "5" goes out as a number, and the body holds neither a type nor the empty field.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/laboratory/bacteria_class/")[0].body),
              Json::parse(R"({"name":"Anaerobes","seq":5})"));
    ASSERT_TRUE(waitForReplies());
}

} // namespace
