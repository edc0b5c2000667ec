/*
 * Checks how translation tables are loaded, looked up and refused when damaged. Tables reach the
 * translator either from files under the asset root, through initLanguages, or directly through
 * install, which lets a test use a few keys of its own. The translator and the asset root are
 * shared by the whole process, so tests that replace tables load the shipped ones again before
 * they end. Plural forms, date patterns and month names are built on the same lookup and have
 * their own fallbacks.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/base/date_extensions.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"

namespace {

// A failed ASSERT leaves this helper but not the calling test. The file is closed on return, so a
// following initLanguages reads the full text.
void translatorWrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Points the asset root at an empty temporary folder, so a test sees just the tables it writes.
// TearDown has to put the root back before initLanguages, or the tables would be read from the
// temporary folder again.
struct TranslatorFixture : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override {
        QDir(dir.path()).mkpath("translations");
        his::setAssetRoot(dir.path());
    }
    void TearDown() override {
        his::setAssetRoot({});
        his::UtilsLocalization::initLanguages();
        his::Translator::instance().setLanguage("en");
    }
};

TEST_F(TranslatorFixture, LooksUpTheCurrentLanguageAndShowsMissingKeys) {
    translatorWrite(dir.filePath("translations/en-US.json"), R"({"login":"Log in"})");
    translatorWrite(dir.filePath("translations/mn-MN.json"), R"({"login":"Нэвтрэх"})");
    std::string error;
    ASSERT_TRUE(his::UtilsLocalization::initLanguages(&error)) << error;
    auto& t = his::Translator::instance();
    t.setLanguage("en");
    EXPECT_EQ(his::translate("login"), "Log in");
    t.setLanguage("mn");
    EXPECT_EQ(his::translate("login"), QString::fromUtf8("Нэвтрэх"));
    // A key without a text is shown as itself, so a gap is visible on screen and not blank.
    EXPECT_EQ(his::translate("No_such_key"), "No_such_key");
}

TEST(TranslatorPlural, PicksTheFormOfTheCountInEachLanguage) {
    auto& t = his::Translator::instance();
    // Empties the translator so that only the entries installed here can answer.
    t.clear();
    t.install("en", {{"Hours_ago.one", "%n hour ago"}, {"Hours_ago.other", "%n hours ago"},
                     {"Files", "%n files"}, {"Only_one.one", "one %n"}});
    // The ".one" text spells the number as a word and must not turn up: Mongolian uses ".other"
    // for a count of 1 as well, which gives "1 цагийн өмнө".
    t.install("mn", {{"Hours_ago.one", QString::fromUtf8("нэг цагийн өмнө")},
                     {"Hours_ago.other", QString::fromUtf8("%n цагийн өмнө")}});
    // The form's suffix is added to the key and %n is replaced by the count. In English the
    // singular is for exactly 1, so 0 and -1 take the plural. "Files" has no forms and uses its
    // own text. "Only_one" with 4 does not borrow its ".one" form but shows the key.
    const struct {
        const char* language;
        const char* key;
        long long count;
        const char* expected;
    } cases[] = {
        {"en", "Hours_ago", 1, "1 hour ago"},
        {"en", "Hours_ago", 0, "0 hours ago"},
        {"en", "Hours_ago", 2, "2 hours ago"},
        {"en", "Hours_ago", -1, "-1 hours ago"},
        {"en", "Files", 3, "3 files"},        // no forms: the key's own text
        {"en", "Only_one", 4, "Only_one"},    // the form asked for is missing, and the key too
        {"en", "Missing", 1, "Missing"},
        {"mn", "Hours_ago", 1, "1 цагийн өмнө"},  // one form after a number: ".other"
        {"mn", "Hours_ago", 5, "5 цагийн өмнө"},
        {"de", "Hours_ago", 1, "Hours_ago"},  // no table
    };
    for (const auto& c : cases) {
        t.setLanguage(c.language);
        EXPECT_EQ(his::translatePlural(c.key, c.count), QString::fromUtf8(c.expected))
            << c.language << " " << c.key << " " << c.count;
    }
    EXPECT_STREQ(his::pluralSuffix("en", 1), ".one");
    // English looks at the whole number and not its last digit, so 21 is plural.
    EXPECT_STREQ(his::pluralSuffix("en", 21), ".other");
    EXPECT_STREQ(his::pluralSuffix("mn", 1), ".other");
    his::UtilsLocalization::initLanguages();
    t.setLanguage("en");
}

TEST(TranslatorPattern, ADatePatternFromTheTableOrTheFallback) {
    auto& t = his::Translator::instance();
    t.clear();
    t.install("en", {{"Date_pattern_day", "MMM dd, yyyy"}});
    t.setLanguage("en");
    EXPECT_EQ(his::translatedPattern("Date_pattern_day", "dd.MM.yyyy"), "MMM dd, yyyy");
    // A missing pattern gives the caller's fallback and not the key, which would otherwise be used
    // as a date format.
    EXPECT_EQ(his::translatedPattern("Date_pattern_month", "yyyy MM"), "yyyy MM");
    his::UtilsLocalization::initLanguages();
}

// Dates name months and weekdays in the interface language, from its table, and in English again
// after a switch back.
TEST(TranslatorPattern, DatesNameMonthsAndWeekdaysInTheInterfaceLanguage) {
    auto& t = his::Translator::instance();
    ASSERT_TRUE(his::UtilsLocalization::initLanguages());
    const his::DateTime day = his::DateTime::local(2026, 12, 28, 14, 5);  // a Monday
    // The length of the pattern picks the form. In Mongolian, MMM gives "12 сар", MMMM "12-р сар"
    // and MMMMM the bare number, so a month's name holds its own number. The English rows come
    // last and show that no Mongolian name is kept after the switch.
    const struct {
        const char* language;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"mn", "MMM dd yyyy", "12 сар 28 2026"},
        {"mn", "MMMM", "12-р сар"},
        {"mn", "yyyy.MM.dd EEE", "2026.12.28 Да"},
        {"mn", "EEEE", "Даваа"},
        {"mn", "MMMMM", "12"},
        {"en", "MMM dd yyyy", "Dec 28 2026"},
        {"en", "yyyy.MM.dd EEE", "2026.12.28 Mon"},
        {"en", "EEEE, MMMM d", "Monday, December 28"},
    };
    for (const auto& c : cases) {
        t.setLanguage(c.language);
        EXPECT_EQ(his::DateTimeFormatting::formatPattern(day, c.pattern), c.expected) << c.language << " " << c.pattern;
    }
    t.setLanguage("mn");
    // The language is still "mn" here; it is the missing table that brings the English names back.
    t.clear();  // no table: the English names again
    EXPECT_EQ(his::DateTimeFormatting::formatPattern(day, "MMM"), "Dec");
    his::UtilsLocalization::initLanguages();
    t.setLanguage("en");
}

TEST_F(TranslatorFixture, BrokenTablesAreClearErrors) {
    // Only the English table is written, so the load has to fail and the error must name the file
    // that is missing.
    translatorWrite(dir.filePath("translations/en-US.json"), R"({"login":"Log in"})");
    std::string error;
    EXPECT_FALSE(his::UtilsLocalization::initLanguages(&error));
    EXPECT_NE(error.find("mn-MN.json"), std::string::npos) << error;
    // One text is not JSON, one is a list where an object belongs, and one has a number as a
    // value. The English table stays sound, so the failure comes from the Mongolian one.
    for (const char* bad : {"{not json", "[1,2]", R"({"a":1})"}) {
        translatorWrite(dir.filePath("translations/mn-MN.json"), bad);
        // An old message would satisfy the check below even if this failure gave none.
        error.clear();
        EXPECT_FALSE(his::UtilsLocalization::initLanguages(&error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// Both readers of a table (the one-pass one and the tree one it falls back to) give the same
// table: escapes decoded, a repeated key's last text kept; a value that is not a text names its key.
TEST(TranslationTable, ReadsTextsAndNamesTheFirstValueThatIsNotText) {
    // The text is a raw string, so the escapes are left for the reader to decode. Its five entries
    // have four different keys; "a" comes twice, and the later text counts. An empty text is kept
    // as an entry.
    const auto table = his::readTranslationTable(
        R"({"a":"A","tab":"x\ty","mn":"\u041d\u044d","a":"later","empty":""})");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 4);
    EXPECT_EQ(table->value("a"), "later");
    EXPECT_EQ(table->value("tab"), "x\ty");
    EXPECT_EQ(table->value("mn"), QString::fromUtf8("Нэ"));
    EXPECT_EQ(table->value("empty"), "");

    // A valid entry comes before the bad one, so a partly read table must be refused as a whole.
    for (const char* bad : {R"({"ok":"x","count":3})", R"({"ok":"x","list":["a"]})"}) {
        std::string error;
        EXPECT_FALSE(his::readTranslationTable(bad, &error)) << bad;
        EXPECT_NE(error.find("is not a text"), std::string::npos) << error;
    }
    std::string error;
    // The byte FF never occurs in UTF-8, so the text is refused although its JSON structure is
    // sound.
    EXPECT_FALSE(his::readTranslationTable("{\"a\":\"\xff\"}", &error));
    EXPECT_FALSE(error.empty());
}

// The shipped tables agree on their keys.
TEST(TranslationAssets, BothTablesHoldTheSameKeys) {
    his::setAssetRoot({});
    auto& t = his::Translator::instance();
    std::string error;
    ASSERT_TRUE(his::UtilsLocalization::initLanguages(&error)) << error;
    QFile en(his::assetPath("assets/translations/en-US.json"));
    QFile mn(his::assetPath("assets/translations/mn-MN.json"));
    ASSERT_TRUE(en.open(QIODevice::ReadOnly) && mn.open(QIODevice::ReadOnly));
    // QJsonObject gives its keys sorted, so the order of entries in the two files does not matter.
    const auto enKeys = QJsonDocument::fromJson(en.readAll()).object().keys();
    const auto mnKeys = QJsonDocument::fromJson(mn.readAll()).object().keys();
    EXPECT_EQ(enKeys, mnKeys);
    t.setLanguage("en");
}

} // namespace
