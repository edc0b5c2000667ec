// The arithmetic of the table's summary row, pagination and header-search cells: the summary
// functions over a column's values, the record range and page buttons of a page, the operator
// signs, the control of each column kind and the text a search cell starts with.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/table/table_paging.h"
#include "core/app/table/table_search.h"
#include "core/app/table/table_summary.h"
#include "core/store/status_tables.h"
#include "support/time_zone.h"

using namespace his;

namespace {

// Checks the calculations behind the summary row, the pagination and the header-search cells,
// without any widgets. Summary cases go from JSON text through a list of values to the finished
// display text. There the first value decides whether the column is summed as numbers, averaged as
// moments or left empty, and the currency kind changes how numbers are added and shown. Paging
// cases turn a page number into a record range or a row of buttons. Search cases read column
// descriptions and filter terms to find a cell's control, choices and starting text.
std::vector<Json> values(const char* json) {
    std::vector<Json> out;
    for (const auto& value : Json::parse(json)) out.push_back(value);
    return out;
}

// The kind defaults to string, so cases that leave it out get plain numbers without grouping or a
// currency sign.
std::string summary(const char* json, std::string_view function,
                    EnumTableColumnType kind = EnumTableColumnType::string) {
    return TableSummary::value(values(json), function, kind);
}

} // namespace

TEST(TableSummaryTest, NumericFunctionsOverTheColumnsValues) {
    struct Case {
        const char* values;
        const char* function;
        const char* expected;
    };
    // An average is shown with two decimals, so 5 / 3 gives "1.67" and a lone 4 gives "4.00",
    // while a sum keeps its own form. In the mixed list the sum is 1 + 2 + 0 + 0 + 0 = 3. Count
    // includes entries that are no number, and for max the "x" takes part as 0, which beats -1.
    const Case cases[] = {
        {"[1, 2, 2]", "avg", "1.67"},
        {"[1, 2, 2]", "sum", "5"},
        {"[1, 2, 2]", "count", "3"},
        {"[1, 5, 2]", "max", "5"},
        {"[4, -5, 2]", "min", "-5"},
        {"[1.5, 2.25]", "sum", "3.75"},
        {"[4]", "avg", "4.00"},
        // Later values are read from their text; what is no number counts as 0.
        {"[1, \"2\", \"abc\", null, true]", "sum", "3"},
        {"[1, \"abc\", 0]", "count", "3"},
        {"[-1, \"x\"]", "max", "0"},
        // A text first value (a missing nested value reads as "") leaves the summary empty.
        {"[\"\", 5, 6]", "sum", ""},
        {"[\"12\", 5]", "sum", ""},
        {"[null, 5]", "sum", ""},
        {"[]", "sum", ""},
        {"[]", "count", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(summary(c.values, c.function), c.expected) << c.values << " " << c.function;
}

TEST(TableSummaryTest, MoneyColumnsAddExactlyAndShowMoney) {
    const auto currency = EnumTableColumnType::currency;
    // Rounding to whole units comes after the adding: 1250000.4 + 0.1 + 0.2 = 1250000.7, shown as
    // 1,250,001. Rounding each amount first would lose the 0.7.
    EXPECT_EQ(summary("[1250000.4, 0.1, 0.2]", "sum", currency), "1,250,001₮");
    EXPECT_EQ(summary("[0.1, 0.2, 0.2]", "sum", currency), "1₮");  // 0.5 rounds away from zero
    EXPECT_EQ(summary("[1000, 2000, 2500]", "avg", currency), "1,833₮");
    EXPECT_EQ(summary("[2.5, 2.5]", "avg", currency), "3₮");    // a half rounds away from zero
    // The mean is 4.99 / 2 = 2.495. Rounding it to 2.50 on the way would wrongly push it up to 3,
    // so it has to be rounded once, from the exact value.
    EXPECT_EQ(summary("[2.49, 2.5]", "avg", currency), "2₮");   // 2.495 is below the half
    EXPECT_EQ(summary("[-2.5, -2.5]", "avg", currency), "-3₮");
    // Count passes through the same money formatting, so two rows read as "2₮".
    EXPECT_EQ(summary("[1000, 2000]", "count", currency), "2₮");
    // The text amount is read as 25000.5 and wins, and "bad" counts as 0.
    EXPECT_EQ(summary("[1000, \"25000.5\", \"bad\"]", "max", currency), "25,001₮");
    EXPECT_EQ(summary("[-1000, 200]", "min", currency), "-1,000₮");
    // Amounts with more decimals than the currency has are still summed.
    EXPECT_EQ(summary("[1.125, 2.5]", "sum", currency), "4₮");
    EXPECT_EQ(summary("[\"x\", 2.5]", "sum", currency), "");
}

TEST(TableSummaryTest, DateTimesGiveTheirMeanMomentWhateverTheFunction) {
    // The zone is fixed because moments are shown in local time: 02:00 UTC must read as 10:00
    // whatever the machine's own zone is.
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // Counted from midnight on 1 March these are 10, 60 and 32 hours. Their mean is 102 / 3 = 34
    // hours, which is 2 March 10:00.
    const char* moments = R"(["2024-03-01T10:00:00.000", "2024-03-03T12:00:00.000", "2024-03-02T08:00:00.000"])";
    for (const char* function : {"sum", "avg", "count", "max", "min"})
        EXPECT_EQ(summary(moments, function), "2024-03-02 10:00:00.000") << function;
    // The mean of 1 and 2 microseconds is 1.5, and the fraction is cut off, not rounded up.
    EXPECT_EQ(summary(R"(["2024-03-01T00:00:00.000001", "2024-03-01T00:00:00.000002"])", "sum"),
              "2024-03-01 00:00:00.000001");
    // A universal moment is shown in local time; values that are no moment are left out.
    EXPECT_EQ(summary(R"(["2024-03-01T02:00:00Z", 0, "x"])", "avg"), "2024-03-01 10:00:00.000");
    // A moment before 1970 lies at a negative offset from the Unix epoch and must come back
    // unchanged.
    EXPECT_EQ(summary(R"(["1960-01-01T00:00:00.000"])", "sum"), "1960-01-01 00:00:00.000");
    // Moments are recognised before the currency kind matters, so no money formatting is applied
    // to them.
    EXPECT_EQ(summary(R"(["2024-03-01T10:00:00.000"])", "sum", EnumTableColumnType::currency),
              "2024-03-01 10:00:00.000");
}

TEST(TableSummaryTest, TheFunctionMenuAndTheFunctionACellStartsWith) {
    const auto functions = TableSummary::functions();
    // The loop below indexes five expected pairs, so a different count has to stop the test here.
    ASSERT_EQ(functions.size(), 5u);
    const char* expected[][2] = {{"sum", "Sum"}, {"avg", "Average"}, {"count", "Count"}, {"max", "Max"}, {"min", "Min"}};
    for (std::size_t i = 0; i < functions.size(); ++i) {
        EXPECT_EQ(functions[i].value, QString::fromLatin1(expected[i][0]));
        EXPECT_EQ(functions[i].label, QString::fromLatin1(expected[i][1]));
    }
    AppTableColumnMeta column;
    // A column that names no summary function starts with "sum".
    EXPECT_EQ(TableSummary::initialFunction(column), "sum");
    column.summary = TableSummaryFunction::avg;
    EXPECT_EQ(TableSummary::initialFunction(column), "avg");
    column.summary = TableSummaryFunction::max;
    EXPECT_EQ(TableSummary::initialFunction(column), "max");
}

TEST(TablePagingTest, TheRangeOfAPage) {
    struct Case {
        int page, size, total;
        long long first, last;
    };
    // Pages count from 0 here. The first record is page * size + 1 and the last is (page + 1) *
    // size, capped at the total: page 4 of size 10 over 45 records gives 41 to 45. With no records
    // the range is 1 to 0, so last is smaller than first.
    const Case cases[] = {
        {1, 10, 45, 11, 20}, {4, 10, 45, 41, 45}, {0, 10, 0, 1, 0}, {0, 100, 7, 1, 7}, {2, 20, 60, 41, 60},
    };
    for (const auto& c : cases) {
        const auto range = TablePaging::range(c.page, c.size, c.total);
        EXPECT_EQ(range.first, c.first) << c.page;
        EXPECT_EQ(range.last, c.last) << c.page;
    }
}

TEST(TablePagingTest, ThePageButtonsAroundTheCurrentPage) {
    // Joins the buttons into one line of text, so that a whole row can be compared with a single
    // string.
    const auto row = [](int page, int pages) {
        std::string text;
        for (const auto& entry : TablePaging::buttons(page, pages, 3))
            text += (text.empty() ? "" : " ") + (entry.isEllipsis() ? std::string("...") : std::to_string(entry.page));
        return text;
    };
    struct Case {
        int page, pages;
        const char* expected;
    };
    // The row holds page 1, the last page and a window of three, with dots where numbers are
    // skipped. Page 4 of 10 gives the window 3 4 5 with dots on both sides, even though only 2 is
    // missing on the left. Page 3 gives 2 3 4, which touches 1 and needs no dots there. Near the
    // start the window is kept at 1 2 3, and zero pages still give one button.
    const Case cases[] = {
        {0, 10, "1 2 3 ... 10"}, {1, 10, "1 2 3 ... 10"}, {2, 10, "1 2 3 ... 10"}, {3, 10, "1 2 3 4 ... 10"},
        {4, 10, "1 ... 3 4 5 ... 10"}, {8, 10, "1 ... 7 8 9 10"}, {9, 10, "1 ... 8 9 10"},
        {0, 0, "1"}, {0, 1, "1"}, {1, 2, "1 2"}, {2, 3, "1 2 3"}, {3, 4, "1 2 3 4"}, {3, 5, "1 2 3 4 5"},
    };
    for (const auto& c : cases) EXPECT_EQ(row(c.page, c.pages), c.expected) << c.page << " of " << c.pages;
}

TEST(TableSearchTest, OperatorsSignsAndTheControlOfEachColumnKind) {
    const auto& operators = TableSearch::operators();
    ASSERT_EQ(operators.size(), 7u);
    EXPECT_EQ(operators.front().label, "(~) Like");
    EXPECT_EQ(operators.back().value, "ele");
    EXPECT_EQ(TableSearch::operatorSign("li"), "(~)");
    EXPECT_EQ(TableSearch::operatorSign("egr"), "(>=)");
    EXPECT_EQ(TableSearch::operatorSign("bet"), "(<>)");
    // An unknown operator code gives empty brackets rather than an error.
    EXPECT_EQ(TableSearch::operatorSign("other"), "()");

    using T = EnumTableColumnType;
    using C = TableSearch::Control;
    const std::pair<T, C> kinds[] = {
        {T::string, C::text}, {T::autoComplete, C::text}, {T::currency, C::text}, {T::date, C::date},
        {T::time, C::time}, {T::datetime, C::dateTime}, {T::dropdown, C::dropdown}, {T::status, C::status},
        {T::checkbox, C::none}, {T::action, C::none}, {T::category, C::none}, {T::barcode, C::none},
        {T::rowIndex, C::none}, {T::admitTime, C::none}, {T::statusText, C::none}, {T::html, C::none},
        {T::avatar, C::none}, {T::countDown, C::none},
    };
    for (const auto& [type, control] : kinds) {
        AppTableColumnMeta column;
        column.type = type;
        EXPECT_EQ(TableSearch::controlFor(column), control) << enumText(type);
        // The flag outranks the type: the same column that just had a control now has none.
        column.disableSearch = true;
        EXPECT_EQ(TableSearch::controlFor(column), C::none) << enumText(type);
    }
}

TEST(TableSearchTest, DropdownAndStatusChoices) {
    AppTableColumnMeta status;
    status.type = EnumTableColumnType::status;
    EXPECT_TRUE(TableSearch::choicesFor(status).empty());
    // Each code becomes a choice in the table's order, with the code as value and the text as
    // label. Without labels a status column has nothing to offer.
    status.labels = TextCodeTable({{"NEW", "Fresh"}, {"DONE", "Finished"}});
    const auto items = TableSearch::choicesFor(status);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].label, "Finished");
    EXPECT_EQ(items[1].value, "DONE");
    AppTableColumnMeta dropdown;
    dropdown.type = EnumTableColumnType::dropdown;
    EXPECT_TRUE(TableSearch::choicesFor(dropdown).empty());
    dropdown.options = std::vector<DropdownItem>{DropdownItem("A", QStringLiteral("a"))};
    EXPECT_EQ(TableSearch::choicesFor(dropdown).size(), 1u);
}

TEST(TableSearchTest, ACellStartsWithItsColumnsTermOfTheFirstGroupWithoutWildcards) {
    BaseFilter filter;
    AppTableColumnMeta column;
    // The part before the slash names the object and the part after it the term's key. Both must
    // match, so the "visit" term added later does not replace "bat" for this column.
    column.key = "patient/lastName";
    EXPECT_EQ(TableSearch::initialText(filter, column), "");
    filter.setFilterAnd("lastName", "li", Json("%bat%"), "patient");
    filter.setFilterAnd("lastName", "li", Json("%dorj%"), "visit");  // another object
    // A numeric value is turned into text for the cell: 12 becomes "12".
    filter.setFilterAnd("code", "eq", Json(12));
    EXPECT_EQ(TableSearch::initialText(filter, column), "bat");
    AppTableColumnMeta code;
    code.key = "code";
    EXPECT_EQ(TableSearch::initialText(filter, code), "12");
    // Without an object any term of the key counts; a later one overwrites an earlier one.
    AppTableColumnMeta plain;
    plain.key = "lastName";
    EXPECT_EQ(TableSearch::initialText(filter, plain), "dorj");
    // searchKey names the term.
    AppTableColumnMeta searched;
    searched.key = "x";
    searched.searchKey = "visit/lastName";
    EXPECT_EQ(TableSearch::initialText(filter, searched), "dorj");
    // Only the first group is read.
    BaseFilter later;
    // The outer list holds groups. The first one is empty and the matching term sits in the
    // second, so the cell starts empty.
    later.filter = {{}, {BaseFilterMapRequest("code", "eq", Json("7"))}};
    EXPECT_EQ(TableSearch::initialText(later, code), "");
}
