/*
 * Checks the tables that turn stored codes into labels. Expected texts are read straight from the
 * shipped translation files, so the tables are compared with the source and not with the
 * translator they use. A table takes its labels at first use and keeps them through a language
 * change until resetStatusTables is called. For this reason the order of setting a language,
 * resetting and first looking up a label matters throughout.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/store/status_tables.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"

namespace {

// A failed open is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The result is then an empty object, whose texts are empty.
QJsonObject statusTablesLoad(const char* file) {
    QFile f(his::assetPath(QString("assets/translations/") + file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The tests start in Mongolian. The translator is shared by the whole process, so TearDown goes
// back to English for the suites that follow.
struct StatusTables : ::testing::Test {
    void SetUp() override {
        his::setAssetRoot({});
        ASSERT_TRUE(his::UtilsLocalization::initLanguages());
        his::Translator::instance().setLanguage("mn");
    }
    void TearDown() override { his::Translator::instance().setLanguage("en"); }
};

// The first letter of a word is raised and the rest lowered. A blank starts a new word but an
// underscore does not: "to invoice" gives "To Invoice", while "IN_PROGRESS" gives "In_progress".
// Cyrillic letters change case as well, and empty or blank text comes back as it was.
TEST_F(StatusTables, CapitalizeCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"IN_PROGRESS", "In_progress"}, {"READY_AVAILABLE", "Ready_available"}, {"IPD", "Ipd"},
        {"to invoice", "To Invoice"},   {"", ""},                              {"  ", "  "},
        {"ЭМЧ", "Эмч"}};
    for (const auto& [code, key] : cases) EXPECT_EQ(his::capitalizeCode(code), key) << code;
}

TEST_F(StatusTables, StatusCodeMapRows) {
    const auto mn = statusTablesLoad("mn-MN.json");
    const auto& table = his::statusCodeMap();
    EXPECT_EQ(table.size(), 61u);
    EXPECT_EQ(table.rows().front().first, 100);
    EXPECT_EQ(table.rows().back().first, 511);
    EXPECT_EQ(table.label(404), mn["Not_found"].toString());
    EXPECT_EQ(table.label(418), mn["I'm_a_teapot"].toString());
    // Codes without a row give no label, whether they lie in a gap such as 306 or beyond the last
    // row, as 999 does.
    for (const int missing : {306, 419, 420, 427, 430, 509, 999})
        EXPECT_FALSE(table.label(missing)) << missing;
}

TEST_F(StatusTables, StatusMapRowsAndExactKeys) {
    const auto mn = statusTablesLoad("mn-MN.json");
    const auto& table = his::statusMap();
    EXPECT_EQ(table.size(), 133u);
    EXPECT_EQ(table.label("IN_PROGRESS"), mn["In_progress"].toString());
    EXPECT_EQ(table.label("REWARD"), mn["Reward"].toString());
    // The translation key is not always the capitalised code: DOWNPAYMENT would become
    // "Downpayment", yet its row uses "Down_payment", and ACTIVE shows the text for "Available".
    // Deriving labels with capitalizeCode alone would lose such rows.
    EXPECT_EQ(table.label("DOWNPAYMENT"), mn["Down_payment"].toString());
    EXPECT_EQ(table.label("To invoice"), mn["To_invoice"].toString());
    EXPECT_EQ(table.label("ACTIVE"), mn["Available"].toString());
    EXPECT_EQ(table.label("PRECESSED"), mn["Precessed"].toString());
    // Lookups match the code exactly. "draft" is found because it has a row for that spelling,
    // while "in_progress" below has none and gives nothing.
    for (const char* code : {"DRAFT", "draft", "Draft"})
        EXPECT_EQ(table.label(code), mn["Draft"].toString()) << code;
    EXPECT_EQ(table.label("PAID"), mn["Paid"].toString());
    EXPECT_EQ(table.label("not_paid"), mn["Not_paid"].toString());
    EXPECT_FALSE(table.label("in_progress"));
    EXPECT_EQ(his::conditionMap().label("li"), "(~)");
    EXPECT_EQ(his::conditionMap().size(), 8u);
}

// Every label of every table is a text of the shipped tables, never a bare key.
TEST_F(StatusTables, EveryLabelIsTranslated) {
    // Holds the texts of both languages, so the check does not depend on the language in which a
    // table was first used.
    QSet<QString> texts;
    for (const char* file : {"en-US.json", "mn-MN.json"}) {
        const auto table = statusTablesLoad(file);
        for (auto it = table.begin(); it != table.end(); ++it) texts.insert(it.value().toString());
    }
    // conditionMap is not listed; its label for "li" is the sign "(~)" and not a translated text.
    const his::TextCodeTable* tables[] = {
        &his::statusMap(),          &his::prescriptionTypeMap(),   &his::frequencyMap(),
        &his::genderMap(),          &his::priorityLabMap(),        &his::priorityMap(),
        &his::otSurgeryStatus(),    &his::episodeStatus(),         &his::episodeTypes(),
        &his::ipdStatus(),          &his::nursingActivityStatus(), &his::labStatus(),
        &his::labSettingsPages(),   &his::dietSettingsPages(),     &his::auditAction(),
        &his::invoiceMap(),         &his::contactUseMap()};
    for (const auto* table : tables)
        for (const auto& [code, label] : table->rows())
            EXPECT_TRUE(texts.contains(label)) << code << " → " << label.toStdString();
    for (const auto& [code, label] : his::statusCodeMap().rows())
        EXPECT_TRUE(texts.contains(label)) << code;
}

TEST_F(StatusTables, ContactUsesShowTheirLabels) {
    // Replaces the Mongolian set in SetUp, as the expected labels are English. Several stored
    // forms lead to one label, among them the Mongolian text "Гар утас", and a use without a
    // label, like PAGER, is shown as it is.
    his::Translator::instance().setLanguage("en");
    const struct {
        const char* use;
        const char* shown;
    } cases[] = {
        {"HOME", "Home"},          {"home", "Home"},           {"MOBILE", "Mobile phone"},
        {"Гар утас", "Mobile phone"}, {"Home_ad", "Home"},     {"Work", "Workplace"},
        {"TEMP", "Temporary"},     {"PAGER", "PAGER"},
    };
    for (const auto& c : cases) EXPECT_EQ(his::contactUseLabel(c.use), QString::fromUtf8(c.shown)) << c.use;
}

TEST_F(StatusTables, BloodBankCodesShowInTheInterfaceLanguage) {
    const struct {
        const char* code;
        const char* en;
        const char* mn;
    } cases[] = {
        {"WHOLE_BLOOD", "Whole blood", "Бүхэл цус"},         {"RED_BLOOD_CELLS", "Red blood cells", "Улаан эс"},
        {"PLASMA", "Plasma", "Сийвэн"},                      {"PLATELETS", "Platelets", "Ялтас эс"},
        {"CRYOPRECIPITATE", "Cryoprecipitate", "Криопреципитат"},
        {"KELL_NEGATIVE", "Kell negative", "Келл сөрөг"},    {"KELL_POSITIVE", "Kell positive", "Келл эерэг"},
        {"A_POSITIVE", "A+", "A+"},   {"A_NEGATIVE", "A-", "A-"},   {"B_POSITIVE", "B+", "B+"},
        {"B_NEGATIVE", "B-", "B-"},   {"AB_POSITIVE", "AB+", "AB+"}, {"AB_NEGATIVE", "AB-", "AB-"},
        {"O_POSITIVE", "O+", "O+"},   {"O_NEGATIVE", "O-", "O-"},
    };
    for (const char* language : {"en", "mn"}) {
        his::Translator::instance().setLanguage(language);
        // Without the reset the second pass would still find the English labels of the first. It
        // has to come after setLanguage and before the first lookup.
        his::resetStatusTables();
        for (const auto& c : cases)
            EXPECT_EQ(his::bloodBankCodeMap().label(c.code), QString::fromUtf8(language == std::string("en") ? c.en : c.mn))
                << language << " " << c.code;
    }
    EXPECT_EQ(his::bloodBankCodeMap().label("NOT_A_CODE"), std::nullopt);
    // Leaves no labels in the loop's last language. The next test needs dietSettingsPages unused
    // so far, although EveryLabelIsTranslated looks at it in Mongolian.
    his::resetStatusTables();
}

// The freeze is per table: priorityMap is first used in Mongolian and dietSettingsPages in
// English, and each keeps its language after the switch, so two tables can show different
// languages at the same time.
TEST_F(StatusTables, LabelsFreezeInTheLanguageOfFirstUse) {
    const auto en = statusTablesLoad("en-US.json");
    const auto mn = statusTablesLoad("mn-MN.json");
    EXPECT_EQ(his::priorityMap().label("URGENT"), mn["Urgent"].toString());
    his::Translator::instance().setLanguage("en");
    EXPECT_EQ(his::priorityMap().label("URGENT"), mn["Urgent"].toString());
    EXPECT_EQ(his::dietSettingsPages().label("FOOD_TYPE"), en["Food_type"].toString());
    his::Translator::instance().setLanguage("mn");
    EXPECT_EQ(his::dietSettingsPages().label("FOOD_TYPE"), en["Food_type"].toString());
}

} // namespace
