// The FHIR group table, list tile and resource card offscreen: the tile's lines and icon, a badge
// tap through the opener, and a picture of a table group beside a card.
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/brand_colors.h"
#include "core/app/url_opener.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/picture_language.h"
#include "support/settle.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/fhir/fhir_group_views.h"

using namespace his;

namespace fhir_group_views_test {

// Builds the FHIR views from data handed to their constructors, puts them into the window and
// checks texts, colours and the callbacks that clicks trigger. The table gets twelve generated
// rows, the tile two items, and the card the allergy below, whose three codings have a web
// address, a file address and no system at all. The stub answers any request, so the table test
// can show from its record that none was sent. `shown` puts one view at a time into the window, so
// a view is used only until the next call.
constexpr const char* kAllergy = R"({"criticality":"high","note":[{"text":"Rash","time":"2026-02-01T10:30:00Z"}],
  "reaction":[{"description":"Hives","severity":"moderate"}],
  "clinicalStatus":{"coding":[{"code":"active","display":"Active","system":"https://terminology.hl7.org/cs"},
                              {"code":"odd","display":"Local","system":"file:///etc/passwd"}]},
  "verificationStatus":{"coding":[{"code":"confirmed"}]}})";

// One item holds twelve rows, enough for a full page of ten and a second page of two. The day is 1
// + i % 9, which keeps it to one digit: row 8 gets 2026-03-09 and row 9 starts again at
// 2026-03-01. Dates repeat, so the tests tell rows apart by "Asthma 0" to "Asthma 11".
RecordExplorerHistory tableGroup() {
    RecordExplorerHistory group;
    group.title = "Condition";
    group.showAsTable = true;
    FhirHistoryItem item;
    item.type = HistoryItemType::table;
    for (int i = 0; i < 12; ++i)
        item.tableRows.push_back(Json{{"data", {{"recordedDate", "2026-03-0" + std::to_string(1 + i % 9) + "T08:00:00Z"},
                                                {"code", {{"coding", {{{"display", "Asthma " + std::to_string(i)}}}}}}}}});
    group.items.push_back(std::move(item));
    return group;
}

class FhirGroupViewsTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        // A request sent by a view still gets an answer and is recorded, so an unexpected one
        // shows up in requests() instead of as a connection error.
        stub->onAny([](const test::RecordedRequest&) { return test::StubReply::json("{}"); });
        showWindow(QSize(1200, 700));
    }
    // The view becomes the central widget in place of the former one. Pointers into the earlier
    // view must not be used after the next call, which is why the tile test finishes with `folded`
    // before it makes `open`.
    template <class View> View* shown(View* view) {
        window_->setCentralWidget(view);
        test::settle();
        return view;
    }
};

// The given rows ten a page without a request, the row number first and the computed diagnosis.
TEST_F(FhirGroupViewsTest, TheGroupTablePagesTheHandedRows) {
    auto* view = shown(new FhirRecordsGroupListTable(tableGroup()));
    AppTable* table = view->table();
    // Ten of the twelve rows are in the model, while the total still counts them all. Column 0 is
    // the row number and column 2 the diagnosis taken from the coding's display text.
    ASSERT_EQ(table->model().rowCount(), 10);
    EXPECT_EQ(table->holder().totalCount(), 12);
    EXPECT_EQ(table->holder().meta().itemCount, 10);
    EXPECT_EQ(table->holder().meta().rowHeight, 34);
    EXPECT_EQ(table->model().index(0, 0).data().toString(), "1");
    EXPECT_EQ(table->model().index(0, 2).data().toString(), "Asthma 0");
    EXPECT_EQ(table->model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), translate("Diagnose"));
    ASSERT_TRUE(table->pagination());
    EXPECT_EQ(table->pagination()->rangeText(), "1 - 10, Total 12");
    EXPECT_FALSE(table->headerSearch());

    // Pages count from 0, so 1 is the second page: it holds rows 11 and 12, and its first is
    // "Asthma 10".
    table->pagination()->goToPage(1);
    test::settle();
    ASSERT_EQ(table->model().rowCount(), 2);
    EXPECT_EQ(table->model().index(0, 2).data().toString(), "Asthma 10");
    EXPECT_EQ(table->pagination()->rangeText(), "11 - 12, Total 12");
    EXPECT_TRUE(stub->requests().empty()) << "the rows are not asked of the server";
}

// Folded, the tile shows the plus-in-box and no lines; unfolded, a minus and one indented line per
// item, the selected one black and the others in the brand colour; an item with a summary hovers it.
TEST_F(FhirGroupViewsTest, TheTileShowsItsItemsAndTheSelection) {
    RecordExplorerHistory group;
    group.title = "encounter";
    for (const char* id : {"e1", "e2"}) {
        FhirHistoryItem item;
        item.title = std::string("Visit ") + id;
        item.id = id;
        group.items.push_back(item);
    }
    // Only the second item gets a summary, so the first line can show the case without a hover.
    group.items[1].encounterInfo = Json{{"id", "enc-2"}};
    std::vector<std::string> selected;
    std::vector<bool> folds;
    // Makes a tile in the wanted fold state. Both callbacks only write into the test's vectors,
    // and these collect the clicks of both tiles up to the checks at the end.
    auto make = [&](bool expanded, std::optional<FhirHistoryItem> selection) {
        group.isExpanded = expanded;
        return shown(new FhirEncounterListTile(
            group, [&](const FhirHistoryItem& item) { selected.push_back(*item.id); },
            [&](bool e) { folds.push_back(e); }, selection));
    };
    FhirEncounterListTile* folded = make(false, std::nullopt);
    EXPECT_EQ(folded->header()->text(), translate("encounter") + " (2)");
    EXPECT_TRUE(folded->lines().empty());
    auto* icon = folded->findChild<AppGlyph*>("fhirListTileIcon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->codePoint(), Glyph::addBoxOutline);
    // Also checks that the code point is one that Glyph knows, not just that the tile was given
    // the right constant.
    EXPECT_TRUE(Glyph::known(Glyph::addBoxOutline));
    // The callback gets the state that is asked for, the opposite of the current one: true from
    // the folded tile, and later false from the open one.
    QTest::mouseClick(folded->header(), Qt::LeftButton);
    EXPECT_EQ(folds, std::vector<bool>{true});

    FhirEncounterListTile* open = make(true, group.items[1]);
    EXPECT_EQ(open->findChild<AppGlyph*>("fhirListTileIcon")->codePoint(), Glyph::minus);
    ASSERT_EQ(open->lines().size(), 2u);
    EXPECT_EQ(open->lines()[0]->palette().color(QPalette::WindowText), QColor::fromRgba(kBrandColor));
    EXPECT_NE(open->lines()[1]->palette().color(QPalette::WindowText), QColor::fromRgba(kBrandColor));
    EXPECT_EQ(open->lines()[0]->cursor().shape(), Qt::PointingHandCursor);
    // mapTo measures from the tile's own edge, so the indent holds however many containers lie
    // between the tile and the line.
    EXPECT_GE(open->lines()[0]->mapTo(open, QPoint(0, 0)).x(), FhirEncounterListTile::kIndent);
    EXPECT_FALSE(qobject_cast<AppHover*>(open->lines()[0]->parentWidget()));
    EXPECT_TRUE(qobject_cast<AppHover*>(open->lines()[1]->parentWidget()));
    QTest::mouseClick(open->lines()[0], Qt::LeftButton);
    QTest::mouseClick(open->header(), Qt::LeftButton);
    // One line click and one header click were made on the open tile. Only the line reports an
    // item, so folding does not change the selection.
    EXPECT_EQ(selected, std::vector<std::string>{"e1"});
    EXPECT_EQ(folds, (std::vector<bool>{true, false}));
}

// An http or https badge opens through the opener; a file address and a badge without system
// open nothing.
TEST_F(FhirGroupViewsTest, ABadgeTapOpensOnlyWebAddresses) {
    auto recorder = std::make_unique<RecordingUrlOpener>();
    // Ownership passes to setUrlOpener, so a plain pointer is kept for reading the record. It must
    // not be used after the opener is replaced at the end of the checks.
    RecordingUrlOpener* opener = recorder.get();
    setUrlOpener(std::move(recorder));
    auto* card = shown(new FhirResourceListTile(Json::parse(kAllergy), "AllergyIntolerance"));
    const auto badges = card->findChildren<FhirStatusBadge*>("fhirStatusBadge");
    ASSERT_EQ(badges.size(), 3);
    // The badges follow the codings, clinical status first. "active" has a description in the map,
    // "odd" has none and falls back to its display "Local", and the verification coding has only a
    // code, which becomes the text.
    EXPECT_EQ(badges[0]->toolTip().toStdString(), fhirClinicalStatusDescriptions().at("active"));
    EXPECT_EQ(badges[1]->toolTip(), "Local");
    EXPECT_EQ(badges[2]->text(), "confirmed");
    for (FhirStatusBadge* badge : badges) QTest::mouseClick(badge, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(opener->opened(), (QList<QUrl>{QUrl("https://terminology.hl7.org/cs")}));
    // The file address must be named in the collected error lines, so the refusal is not silent.
    EXPECT_TRUE(std::any_of(err.begin(), err.end(), [](const std::string& l) { return l.find("file:///etc/passwd") != std::string::npos; }));
    setUrlOpener(nullptr);

    const auto fields = card->findChildren<AppFormField*>("fhirCardField");
    // The loop below would pass on an empty list, so the card must first have fields at all.
    ASSERT_FALSE(fields.empty());
    for (AppFormField* field : fields) EXPECT_FALSE(field->editor()->input()->isEnabled());
}

TEST_F(FhirGroupViewsTest, APictureOfATableGroupAndACard) {
    test::usePictureTexts();
    auto* pane = new QWidget;
    auto* row = new QHBoxLayout(pane);
    row->addWidget(new FhirRecordsGroupListTable(tableGroup(), pane), 3);
    // AlignTop keeps the card at its own height instead of stretching it to that of the table; the
    // widths share the row 3 to 2.
    row->addWidget(new FhirResourceListTile(Json::parse(kAllergy), "AllergyIntolerance", pane), 2, Qt::AlignTop);
    shown(pane);
    const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(pane->grab().save(dir + QStringLiteral("/fhir-group-table-card.png")));
    }
}

} // namespace fhir_group_views_test
