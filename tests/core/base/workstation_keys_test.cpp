/*
 * Checks how typed workstation settings are read from a Json map that may hold values of the wrong
 * kind. stored gives the value only if it is present and fits the setting's type; valueOf falls
 * back to the setting's default otherwise. filledText follows a looser rule of its own, under
 * which a number counts as text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/base/json.h"
#include "core/base/workstation_keys.h"

namespace his {
namespace workstation_keys_test {

namespace ws = workstation;

TEST(WorkstationKeys, AValueOfAnotherKindReadsAsTheDefault) {
    const Json settings = {{ws::fontSize.key, "large"},        {ws::sidebarColor.key, -1},
                           {ws::primaryTextColor.key, 12345},  {ws::processAutoReceive.key, "true"},
                           {ws::emrTemplateAutoSave.key, true}, {ws::ebarimtPrinter.key, 7}};
    EXPECT_EQ(ws::stored(settings, ws::fontSize), std::nullopt);
    EXPECT_EQ(ws::valueOf(settings, ws::fontSize), 0);
    EXPECT_EQ(ws::stored(settings, ws::sidebarColor), std::nullopt);
    // -1 does not fit an unsigned colour, so the default is returned rather than the number
    // wrapped round to 0xFFFFFFFF.
    EXPECT_EQ(ws::valueOf(settings, ws::sidebarColor), 0xFF2B4399u);
    EXPECT_EQ(ws::valueOf(settings, ws::primaryTextColor), 12345u);
    EXPECT_EQ(ws::stored(settings, ws::processAutoReceive), std::nullopt);
    // The text "true" is not a boolean. The default happens to be true as well, so only the stored
    // check above proves the text was refused.
    EXPECT_TRUE(ws::valueOf(settings, ws::processAutoReceive));
    EXPECT_EQ(ws::stored(settings, ws::emrTemplateAutoSave), true);
    EXPECT_EQ(ws::stored(settings, ws::ebarimtPrinter), std::nullopt);
    EXPECT_EQ(ws::valueOf(settings, ws::ebarimtPrinter), "");
    // No map at all: every default.
    EXPECT_EQ(ws::valueOf(Json(), ws::tdbPosUrl), "http://127.0.0.1:8765");
    EXPECT_EQ(ws::valueOf(Json::array(), ws::fontSize), 0);
}

TEST(WorkstationKeys, NumbersReadOnlyWithinTheirRange) {
    // Each value is read twice, as an int and as an unsigned 32-bit colour. 2147483648 is one past
    // the int limit but still a colour; 4294967296 is one past the colour limit, so it fits
    // neither.
    struct Case {
        Json value;
        std::optional<int> integer;
        std::optional<std::uint32_t> color;
    } cases[] = {
        {Json(3), 3, 3u},
        {Json(-2), -2, std::nullopt},
        {Json(2147483648LL), std::nullopt, 2147483648u},
        {Json(4294967295ULL), std::nullopt, 4294967295u},
        {Json(4294967296LL), std::nullopt, std::nullopt},
        {Json(99999999999LL), std::nullopt, std::nullopt},
        {Json(1.5), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(ws::stored(Json{{ws::fontSize.key, c.value}}, ws::fontSize), c.integer);
        EXPECT_EQ(ws::stored(Json{{ws::sidebarColor.key, c.value}}, ws::sidebarColor), c.color);
    }
}

// The card terminals count a setting as set when it is present, not null and not empty text.
TEST(WorkstationKeys, OnlyFilledTextsCountAsSet) {
    const ws::TextSetting a{"A", ""}, b{"B", ""}, c{"C", ""}, d{"D", ""}, e{"E", ""};
    const Json config = {{"A", "x"}, {"B", ""}, {"C", nullptr}, {"D", 9}};
    EXPECT_EQ(ws::filledText(config, a), "x");
    EXPECT_EQ(ws::filledText(config, b), std::nullopt);
    EXPECT_EQ(ws::filledText(config, c), std::nullopt);
    // The number 9 is taken as the text "9" here, whereas stored refuses the number 7 for
    // ebarimtPrinter above.
    EXPECT_EQ(ws::filledText(config, d), "9");
    EXPECT_EQ(ws::filledText(config, e), std::nullopt);
    EXPECT_EQ(ws::filledText(Json(), a), std::nullopt);
}

} // namespace workstation_keys_test
} // namespace his
