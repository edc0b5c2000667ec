/*
 * Checks the small helpers that turn values into display text and styles: amounts, durations,
 * style class lists, text settings and tab locations. Each test compares plain inputs with exact
 * results and needs no store. Translation and colour lookup are process-wide hooks, so a test that
 * sets one clears it again before it ends.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/app/context_extensions.h"
#include "core/base/money.h"
#include "core/store/hooks.h"
#include "core/store/number_extensions.h"
#include "core/base/style_extensions.h"

using namespace his;
using namespace std::chrono_literals;

namespace {

// Amounts are rounded to whole units with halves going away from zero: 2.5 gives 3 and -2.5 gives
// -3. Rounding comes before the sign, so -0.4 shows as 0 without a minus. Money counts in
// hundredths here: 123456750 is 1234567.50 and rounds up to 1,234,568. Text that is not a number
// is shown as 0.
TEST(CurrencyFormatting, Amounts) {
    EXPECT_EQ(CurrencyFormatting::toCurrency(1234567.5, "₮"), "1,234,568₮");
    EXPECT_EQ(CurrencyFormatting::toCurrency(-1234.4, "₮"), "-1,234₮");
    EXPECT_EQ(CurrencyFormatting::toCurrency(-0.4, "₮"), "0₮");
    EXPECT_EQ(CurrencyFormatting::toCurrency(2.5), "3");
    EXPECT_EQ(CurrencyFormatting::toCurrency(-2.5), "-3");
    EXPECT_EQ(CurrencyFormatting::toCurrency(12500, "₮"), "12,500₮");
    EXPECT_EQ(CurrencyFormatting::toCurrency(Money::fromMinorUnits(123456750), "₮"), "1,234,568₮");
    EXPECT_EQ(CurrencyFormatting::toCurrency(std::int64_t{999}, ""), "999");
    EXPECT_EQ(CurrencyFormatting::toCurrency(1234567.0, "", " "), "1 234 567");
    EXPECT_EQ(StringToFormattedCurrency::toCurrency("abc", "₮"), "0₮");
    EXPECT_EQ(StringToFormattedCurrency::toCurrency("15000.0", "₮"), "15,000₮");
    EXPECT_EQ(StringToFormattedCurrency::toCurrency("-1000000"), "-1,000,000");
}

// Units start at the largest one that is not zero, and every smaller one follows even at zero: 24h
// still lists 0 hours, 0 minutes and 0 seconds. The trailing space is part of the result. Less
// than a second, or a negative duration, gives empty text.
TEST(DurationExt, Labels) {
    EXPECT_EQ(DurationExt::getWithLabel(90s), "1 minute 30 seconds ");
    EXPECT_EQ(DurationExt::getWithLabel(26h), "1 day 2 hours 0 minutes 0 seconds ");
    EXPECT_EQ(DurationExt::getWithLabel(24h), "1 day 0 hours 0 minutes 0 seconds ");
    EXPECT_EQ(DurationExt::getWithLabel(89min + 1s), "1 hour 29 minutes 1 second ");
    EXPECT_EQ(DurationExt::getWithLabel(500ms), "");
    EXPECT_EQ(DurationExt::getWithLabel(-5s), "");
    // The hook is asked for the singular "second" even for five of them, and its answer is used
    // without an English s.
    ExtensionHooks::setTranslate([](std::string_view k) { return k == "second" ? std::string("секунд") : std::string(k); });
    EXPECT_EQ(DurationExt::getWithLabel(5s), "5 секунд ");
    ExtensionHooks::setTranslate({});
    EXPECT_EQ(ExtensionHooks::language(), "en");
}

TEST(TailwindParser, ColorAndSize) {
    using V = std::vector<std::string>;
    // An empty list and a list without a colour class have different defaults: the blue here,
    // black for text-sm alone.
    EXPECT_EQ(TailwindParser::getColor(V{}), 0xFF2B4399u);
    EXPECT_EQ(TailwindParser::fontSize(V{"font-bold"}), 12);
    EXPECT_EQ(TailwindParser::getColor(V{"text-sm"}), 0xFF000000u);
    EXPECT_EQ(TailwindParser::getColor(V{"text-white"}), 0xFFFFFFFFu);
    EXPECT_EQ(TailwindParser::fontSize(V{"text-lg", "text-red-500"}), 14);
    EXPECT_EQ(TailwindParser::fontSize(V{"text-red-500", "text-2xl"}), 24);
    // The lookup gets the name without its "text-" prefix. Returning nullopt for other names lets
    // text-lg be passed over until red-500 matches.
    TailwindParser::setColorLookup([](std::string_view n) -> std::optional<Argb> {
        if (n == "red-500") return 0xFFEF4444u;
        return std::nullopt;
    });
    EXPECT_EQ(TailwindParser::getColor(V{"text-lg", "text-red-500"}), 0xFFEF4444u);
    TailwindParser::setColorLookup({});
}

TEST(CustomTextStyle, LocalSettings) {
    // The size setting is added to the given size, 14 + 2 = 16, whereas the colour setting
    // replaces the given one: 4278190335 is 0xFF0000FF. A null or empty config leaves both
    // arguments as they are.
    const auto config = Json::parse(R"({"FONT_SIZE":2,"PRIMARY_TEXT_COLOR":4278190335})");
    auto s = CustomTextStyle::dynamicStyle(14, 0xFF163194u, config);
    EXPECT_EQ(s.fontSize, 16);
    EXPECT_EQ(s.color, 0xFF0000FFu);
    s = CustomTextStyle::dynamicStyle(14, 0xFF123456u, Json());
    EXPECT_EQ(s.fontSize, 14);
    EXPECT_EQ(s.color, 0xFF123456u);
    EXPECT_EQ(CustomTextStyle::dynamicStyle(12, 0xFF0A2999u, Json::object()).color, 0xFF0A2999u);
}

TEST(TabShortcuts, MatchingLocations) {
    const auto current = TabShortcuts::locationText("/patient/detail", "id=5");
    EXPECT_EQ(current, "/patient/detail?id=5");
    EXPECT_EQ(TabShortcuts::locationText("/home", ""), "/home");
    // Two tabs share a path and differ only in the query, so the match has to cover both parts and
    // give index 2, not 1. A space and %20 count as equal, and no match gives nullopt.
    const std::vector<std::string> tabs = {"/home", "/patient/detail?id=4", "/patient/detail?id=5"};
    EXPECT_EQ(TabShortcuts::indexOfTabToRemove(tabs, current), 2u);
    EXPECT_EQ(TabShortcuts::indexOfTabToRemove(tabs, "/other"), std::nullopt);
    EXPECT_EQ(TabShortcuts::indexOfTabToRemove({"/search?q=a b"}, "/search?q=a%20b"), 0u);
    EXPECT_TRUE(TabShortcuts::isCurrentTab("/home", "/home"));
    EXPECT_FALSE(TabShortcuts::isCurrentTab("/home", "/home?x=1"));
}

} // namespace
