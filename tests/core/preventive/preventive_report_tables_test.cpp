// The statistical report forms: one grid per report title, matched exactly, with its headings and
// groups in order, over no rows; every heading is a key of the shipped tables.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/preventive/preventive_report_provider.h"
#include "core/preventive/preventive_report_tables.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"

namespace {
namespace preventive_report_tables_test {

using Heading = std::pair<std::string, std::vector<std::string>>;

// Checks the grids that belong to the preventive report titles: their settings, headings, groups
// and translations. Titles come from the report provider and are handed to the table lookup, which
// gives a null pointer for a name it does not hold, so each test asserts the pointer before using
// it. This helper flattens a grid into pairs of a heading and the labels of its parts, with an
// empty list for a heading that has none, so that whole grids compare in one step and in order.
// The last test needs the language tables loaded and English chosen before it translates the
// labels.
std::vector<Heading> headingsOf(const his::AppTableMeta& meta) {
    std::vector<Heading> out;
    for (const his::NumberedColumn& c : meta.columns) {
        std::vector<std::string> parts;
        if (c.column.children)
            for (const auto& child : *c.column.children) parts.push_back(child.label);
        out.emplace_back(c.column.label, std::move(parts));
    }
    return out;
}

TEST(PreventiveReportTablesTest, EachReportOfTheScreenHasItsEmptyBasicGridOfTenRows) {
    his::PreventiveReportProvider provider;
    // Top-level headings for each title, in the provider's order. A group counts once whatever its
    // parts: the growth report has 8, three of them groups.
    const std::size_t headings[] = {8, 14, 7, 9, 5, 6};
    // Guards the loop below, which indexes both the titles and the six counts up to 5.
    ASSERT_EQ(provider.reportNames().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const QString& name = provider.reportNames()[i];
        SCOPED_TRACE(name.toStdString());
        const auto meta = his::preventiveReportTable(name);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->type, his::EnumTableType::basic);
        EXPECT_EQ(meta->itemCount, 10);
        EXPECT_FALSE(meta->showSearch);
        EXPECT_FALSE(meta->showPagination);
        EXPECT_FALSE(meta->showSummary);
        EXPECT_FALSE(meta->hideToolbar);
        // No fetch and no table key: the grid is a form to be shown without rows being loaded for
        // it.
        EXPECT_FALSE(meta->fetch);
        EXPECT_FALSE(meta->tableKey);
        EXPECT_EQ(meta->columns.size(), headings[i]);
        // Keys only tell the columns apart.
        std::vector<std::string> keys;
        for (const auto& c : meta->columns) {
            // Columns without a key are left out, or two of them would count as a duplicate.
            if (!c.column.key.empty()) keys.push_back(c.column.key);
            // Parts go into the same list as the top-level columns, so a key may not repeat
            // between groups or between a part and a heading either.
            if (c.column.children)
                for (const auto& child : *c.column.children) keys.push_back(child.key);
        }
        std::vector<std::string> sorted = keys;
        // std::unique drops only equal neighbours, so the keys are sorted first: a, b, a becomes
        // a, a, b and loses one. With no repeats it returns the end iterator.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    }
}

TEST(PreventiveReportTablesTest, GroupsStandOverTheirPartsAndTheGrowthReportKeepsItsLineBreaks) {
    const auto growth = his::preventiveReportTable(QStringLiteral("Хүүхдийн өсөлт хөгжлийн тайлан /0-5 хүртэлх нас/"));
    ASSERT_NE(growth, nullptr);
    // The line breaks inside the labels are part of the text compared, and also part of the key
    // used for translation.
    const std::vector<Heading> expected{
        {"М/Д", {}},
        {"Gender", {}},
        {"Насны ангилалаар", {"0 нас", "1 нас", "2 нас", "3 нас", "4 нас"}},
        {"Туранхай /жин\nөндрийн үзүүлэлт/", {}},
        {"Тураалтай /жин\nнасны үзүүлэлт/", {}},
        {"Өсөлтийн хоцрогдолтой\n/өндөр, насны үзүүлэлт/", {}},
        {"Хооллолт", {"Хөхөө хөхдөг", "Холимог", "Ердийн"}},
        {"Шүд", {"Цоорсон", "Ломбодсон", "Авагдсан", "Эмчилгээ шаардлагатай шүдний тоо"}},
    };
    EXPECT_EQ(headingsOf(*growth), expected);
    EXPECT_EQ(growth->columns[0].column.type, his::EnumTableColumnType::rowIndex);

    // The diabetes report over 31 bands ages 31 to 39 before the bands of the one over 40.
    const auto over31 = his::preventiveReportTable(QStringLiteral("Чихрийн шижин /31-ээс дээш/"));
    const auto over40 = his::preventiveReportTable(QStringLiteral("Чихрийн шижин /40 ба түүнээс дээш/"));
    ASSERT_NE(over31, nullptr);
    ASSERT_NE(over40, nullptr);
    // Index 2 is the age group in both diabetes reports, after two headings that come before it.
    const Heading ages31 = headingsOf(*over31)[2];
    const Heading ages40 = headingsOf(*over40)[2];
    EXPECT_EQ(ages31.first, "Насны ангилалаар");
    // One band for 31 to 39 plus the six shared with the report over 40.
    ASSERT_EQ(ages31.second.size(), 7u);
    EXPECT_EQ(ages31.second.front(), "31-39 нас");
    // Skips the first band and compares the rest in order, so a band changed in one report must be
    // changed in the other.
    EXPECT_EQ(std::vector<std::string>(ages31.second.begin() + 1, ages31.second.end()), ages40.second);
    EXPECT_EQ(headingsOf(*over31)[5],
              (Heading{"Чихрийн шижингийн эрсдэлийн оноо", {"Эрсдэлгүй /0-5 оноо/", "Эрсдэлтэй /6-аас дээш/"}}));
}

TEST(PreventiveReportTablesTest, ANameThatDiffersAtAllHasNoTable) {
    // Near misses of a real title: a trailing space, a doubled space and a small first letter. The
    // empty name and an English one follow; none may fall back to some other grid.
    for (const char* name : {"Чихрийн шижин /31-ээс дээш/ ", "Чихрийн шижин  /31-ээс дээш/", "чихрийн шижин /31-ээс дээш/",
                             "", "Diabetes /over 31/"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(his::preventiveReportTable(QString::fromUtf8(name)), nullptr);
    }
}

TEST(PreventiveReportTablesTest, EveryHeadingHasItsEnglishText) {
    // The tables must be loaded before the language is set and the first label translated; if
    // loading fails, the test stops here.
    his::setAssetRoot({});
    ASSERT_TRUE(his::UtilsLocalization::initLanguages());
    his::Translator::instance().setLanguage("en");
    // Covers U+0400 to U+052F, the Cyrillic block and its supplement, so one letter left in a
    // shown heading is enough to fail.
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{052F}]"));
    his::PreventiveReportProvider provider;
    for (const QString& name : provider.reportNames()) {
        const auto meta = his::preventiveReportTable(name);
        ASSERT_NE(meta, nullptr);
        for (const auto& c : meta->columns) {
            // Takes the group's own label and those of its parts, since both are shown as
            // headings.
            std::vector<std::string> labels{c.column.label};
            if (c.column.children)
                for (const auto& child : *c.column.children) labels.push_back(child.label);
            for (const std::string& label : labels) {
                const QString shown = his::translate(QString::fromStdString(label));
                EXPECT_FALSE(shown.contains(cyrillic)) << label;
                // A translation must break its lines as often as the key does: a label with one
                // line break needs exactly one in English.
                EXPECT_EQ(shown.count(QLatin1Char('\n')), QString::fromStdString(label).count(QLatin1Char('\n'))) << label;
            }
        }
    }
}

} // namespace preventive_report_tables_test
} // namespace
