// The suggestion tiles: the typed text highlighted in the main tileTexts, the unverified patient's
// bar, money lines, the drug dose line, the ICD document's name by language and the DRG lines.
#include <QLabel>

#include <gtest/gtest.h>

#include "support/widget_fixture.h"
#include "ui/common/app_colorful_text.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/theme/theme.h"

using namespace his;

namespace {

// Looks at direct children alone, in the order they were added to the tile, so a text inside a
// nested widget is not found. The children also hold objects such as layouts; both casts fail on
// those and they are skipped. The colorful cast comes first, so a child matching both types is
// listed once.
QStringList tileTexts(const QWidget& tile) {
    QStringList out;
    for (const QObject* child : tile.children()) {
        if (const auto* colorful = qobject_cast<const AppColorfulText*>(child)) out << colorful->text();
        else if (const auto* label = qobject_cast<const QLabel*>(child)) out << label->text();
    }
    return out;
}

class SuggestionTilesTest : public test::WidgetFixture {};

TEST_F(SuggestionTilesTest, ThePatientTileMarksTheTypedTextInEveryMainText) {
    // The typed "dor" differs in case from "Dorj" and "DOR-1", so the marks depend on a match that
    // ignores case, while the shown text must keep its own spelling: the red segment is "Dor", not
    // "dor".
    const QString patient = QStringLiteral(
        R"({"firstName":"Dorj","nationalityId":"УБ99dor","code":"DOR-1","phone":"99dor","verified":false})");
    AsyncPatientListTile tile(patient, QStringLiteral("dor"));
    const auto marked = tile.findChildren<AppColorfulText*>();
    // Has to stop the test on a wrong count, since marked[0] to marked[3] are read below.
    ASSERT_EQ(marked.size(), 4);
    const AppColorfulText* name = marked[0];
    EXPECT_TRUE(name->text().contains(QStringLiteral("Dorj")));
    bool found = false;
    for (const auto& segment : name->segments())
        if (segment.text == QStringLiteral("Dor")) {
            found = true;
            EXPECT_EQ(segment.color, theme::current().danger);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(marked[1]->text(), QStringLiteral("RD: УБ99dor"));
    EXPECT_EQ(marked[2]->text(), QStringLiteral("ID: DOR-1"));
    EXPECT_EQ(marked[3]->text(), QStringLiteral("Tel: 99dor"));
    // More than one segment means the text was cut around the match: with "dor" marked, "Tel:
    // 99dor" has to fall into at least "Tel: 99" and "dor".
    for (int i = 1; i < 4; ++i) EXPECT_GT(marked[i]->segments().size(), 1u) << i;
    EXPECT_NE(tile.unverifiedBar(), nullptr);
}

TEST_F(SuggestionTilesTest, OnlyAPatientVerifiedFalseGetsTheBar) {
    // A missing field, true, text that is not JSON and the string "no" all count as not
    // unverified; the bar needs a real JSON false.
    for (const char* value : {R"({"firstName":"A"})", R"({"firstName":"A","verified":true})", "not json", R"({"verified":"no"})"}) {
        SCOPED_TRACE(value);
        AsyncPatientListTile tile(QString::fromUtf8(value), QString());
        EXPECT_EQ(tile.unverifiedBar(), nullptr);
    }
}

TEST_F(SuggestionTilesTest, ServicesShowTheirPriceAndADrugItsDose) {
    AsyncServiceListTile plain(QStringLiteral(R"({"name":"X-ray","code":"S1","price":15000,"baseType":"EXAMINATION"})"), QString());
    EXPECT_TRUE(tileTexts(plain).contains(QStringLiteral("Price: 15,000₮")));
    EXPECT_TRUE(tileTexts(plain).contains(QStringLiteral("ID: S1")));
    // Joined into one string because contains() on the list compares whole entries and would miss
    // "Dose" inside a longer text.
    EXPECT_FALSE(tileTexts(plain).join(' ').contains(QStringLiteral("Dose")));
    AsyncServiceListTile drug(QStringLiteral(R"({"name":"Aspirin","generalType":"DRUG","product":{"name":"500mg"}})"), QString());
    EXPECT_TRUE(tileTexts(drug).contains(QStringLiteral("Dose: 500mg")));
    EXPECT_TRUE(tileTexts(drug).contains(QStringLiteral("Price: 0₮")));  // no price
}

TEST_F(SuggestionTilesTest, DrgLinesAndAmounts) {
    // The amounts arrive as strings and are still grouped: "12000" is shown as 12,000₮. The empty
    // ICD9 code must drop its label as well, not leave a bare "ICD9: ".
    AsyncDrgDiagnosisListTile tile(QStringLiteral(R"({"drgnamel":"Pneumonia","icd10code":"J18","icd9code":"","amounthi":"12000","amountcit":"3000"})"),
                                   QStringLiteral("pneu"));
    const QStringList shown = tileTexts(tile);
    EXPECT_TRUE(shown.contains(QStringLiteral("ICD10: ")));
    EXPECT_TRUE(shown.contains(QStringLiteral("J18")));
    EXPECT_FALSE(shown.join(' ').contains(QStringLiteral("ICD9")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Даатгалаас: 12,000₮")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Эмчлүүлэгчээс: 3,000₮")));
    // An amount that is no number, here "x", falls back to 0₮, and a lone ICD9 code brings its
    // label back.
    AsyncDrgDiagnosisListTile withIcd9(QStringLiteral(R"({"icd9code":"81.1","amounthi":"x"})"), QString());
    EXPECT_TRUE(tileTexts(withIcd9).contains(QStringLiteral("ICD9: ")));
    EXPECT_TRUE(tileTexts(withIcd9).contains(QStringLiteral("81.1")));
    EXPECT_TRUE(tileTexts(withIcd9).contains(QStringLiteral("Даатгалаас: 0₮")));
}

TEST_F(SuggestionTilesTest, IcdDocumentsAreNamedInTheInterfaceLanguage) {
    struct Case {
        const char* value;
        const char* language;
        const char* name;
        const char* code;
    };
    // The parts of a CODE list are joined without a gap, "J1" and "8" giving "J18". ICD9CODE wins
    // over CODE, so "X" is ignored in the third case. Null codes and a value that is not an object
    // give empty strings instead of an error.
    const Case cases[] = {
        {R"({"CODE":["J18"],"nameFValue":"Pneumonia","nameLValue":"Уушгины үрэвсэл"})", "en", "Pneumonia", "J18"},
        {R"({"CODE":["J1","8"],"nameFValue":"Pneumonia","nameLValue":"Уушгины үрэвсэл"})", "mn", "Уушгины үрэвсэл", "J18"},
        {R"({"ICD9CODE":"81.1","ICD9NAMEF":"Fusion","ICD9NAMEL":"Нийлүүлэх","CODE":["X"]})", "mn", "Нийлүүлэх", "81.1"},
        {R"({"ICD9CODE":null,"CODE":null})", "en", "", ""},
        {"[1]", "en", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const IcdNameCode icd = icdNameCode(QString::fromUtf8(c.value), c.language);
        EXPECT_EQ(icd.name, QString::fromUtf8(c.name));
        EXPECT_EQ(icd.code, QString::fromUtf8(c.code));
    }
}

TEST_F(SuggestionTilesTest, BedHsTypeAndPractitionerTiles) {
    AsyncBedListTile bed(QStringLiteral(R"({"code":"B-12","bedTag":{"name":"Window"},"bedType":{"name":"ICU"}})"), QStringLiteral("12"));
    EXPECT_TRUE(tileTexts(bed).contains(QStringLiteral("Tag: Window")));
    EXPECT_TRUE(tileTexts(bed).contains(QStringLiteral("Type: ICU")));
    AsyncHsTypeListTile hs(QStringLiteral(R"({"hsSubTypeNameL":["Хэвтэн"],"HsTypeSubTypeCode":"20"})"), QString());
    EXPECT_TRUE(tileTexts(hs).contains(QStringLiteral("Хэвтэн")));
    EXPECT_TRUE(tileTexts(hs).contains(QStringLiteral("20")));
    AsyncHsTypeListTile emptyHs(QStringLiteral(R"({"hsSubTypeNameL":[]})"), QString());
    // An empty name list still leaves a label in the tile, with empty text; Qt compares a null
    // QString equal to an empty one, so this finds it.
    EXPECT_TRUE(tileTexts(emptyHs).contains(QString()));
    AsyncPractitionerListTile practitioner(QStringLiteral(R"({"firstName":"Bat","code":"P7"})"), QStringLiteral("p7"));
    EXPECT_TRUE(tileTexts(practitioner).contains(QStringLiteral("ID:P7")));
}

} // namespace
