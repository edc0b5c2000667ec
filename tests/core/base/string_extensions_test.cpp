/*
 * Covers the text helpers: loose number parsing, key and duration splitting, colours, register
 * numbers, token payloads and lookups in JSON maps. Most tests are tables of input and expected
 * value, with the odd inputs next to the plain ones because callers get a fallback value, not an
 * exception, for text that does not parse. What the fallback is differs between helpers: zero, an
 * empty optional, an empty text or the input itself.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QByteArray>

#include "core/base/json_text.h"
#include "core/base/map_extensions.h"
#include "core/base/string_extensions.h"

using namespace his;

namespace {

// Builds a three-part token in which only the payload varies. It is encoded as base64url without
// padding, the form that JWT uses.
std::string jwtOf(const std::string& payload) {
    const auto b = QByteArray::fromStdString(payload).toBase64(QByteArray::Base64UrlEncoding |
                                                                QByteArray::OmitTrailingEquals);
    return "eyJhbGciOiJIUzI1NiJ9." + b.toStdString() + ".sig";
}

TEST(TextForm, Values) {
    // A string loses its quotes at any depth, as in [1, a, null], and map keys do too. Numbers
    // keep their JSON kind, so 15000.0 does not shrink to 15000.
    const std::pair<const char*, const char*> cases[] = {
        {"null", "null"},       {"\"x\"", "x"},          {"15000.0", "15000.0"}, {"12", "12"},
        {"-3", "-3"},           {"0.1", "0.1"},          {"true", "true"},        {"[1, \"a\", null]", "[1, a, null]"},
        {"{\"k\": 1.5, \"m\": {\"n\": []}}", "{k: 1.5, m: {n: []}}"}, {"1e21", "1e+21"}, {"\"\"", ""}};
    for (const auto& [json, text] : cases) EXPECT_EQ(textForm(Json::parse(json)), text) << json;
}

TEST(StringExtensions, ToInt) {
    // Fractions are cut toward zero, -3.9 to -3, and text that is not wholly a number gives 0. The
    // last row is 2^53 + 1, which a double cannot hold, so integers must not pass through one.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"12.7", 12}, {"-3.9", -3}, {"42", 42}, {" 7 ", 7}, {"1e3", 1000}, {"abc", 0}, {"", 0},
        {"null", 0},  {"NaN", 0},   {"12a", 0}, {"+5", 5}, {"9007199254740993", 9007199254740993}};
    for (const auto& [text, value] : cases) EXPECT_EQ(StringExtensions::toInt(text), value) << text;
}

TEST(StringExtensions, ToDecimal) {
    // Unlike toInt, a failure gives no value, so it cannot be mistaken for a real 0. NaN, infinity
    // and the overflowing 1e999 count as failures.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"72", 72},    {"72.6", 72.6}, {" 0.1 ", 0.1},       {"+5", 5},          {"-3.25", -3.25}, {"1e3", 1000},
        {"", {}},      {"kg", {}},     {"72 kg", {}},        {"NaN", {}},        {"inf", {}},      {"1e999", {}}};
    for (const auto& [text, value] : cases) EXPECT_EQ(StringExtensions::toDecimal(text), value) << text;
}

TEST(StringExtensions, SplitOpenEhrKey) {
    using V = std::vector<std::string>;
    EXPECT_EQ(StringExtensions::splitOpenEhrKeyByNumber("content/items:0/value"), (V{"content/items", ":0", "/value"}));
    // A colon before digits stays with its number as a part of its own, ":12", while any other
    // colon only separates and is dropped.
    EXPECT_EQ(StringExtensions::splitOpenEhrKeyByNumber("a:b:12"), (V{"a", "b", ":12"}));
    EXPECT_EQ(StringExtensions::splitOpenEhrKeyByNumber("plain"), (V{"plain"}));
}

TEST(StringExtensions, HexToColor) {
    // Six digits get a full alpha of FF in front; eight digits already start with their alpha.
    EXPECT_EQ(StringExtensions::hexToColor("#2B4399"), 0xFF2B4399u);
    EXPECT_EQ(StringExtensions::hexToColor("2b4399"), 0xFF2B4399u);
    EXPECT_EQ(StringExtensions::hexToColor("802B4399"), 0x802B4399u);
    EXPECT_EQ(StringExtensions::hexToColor("#802B4399"), 0x802B4399u);
    EXPECT_EQ(StringExtensions::hexToColor("#zzzzzz"), std::nullopt);
    EXPECT_EQ(StringExtensions::hexToColor(""), std::nullopt);
}

TEST(StringExtensions, RegisterNumberMobileAndDigits) {
    // Each leading letter becomes its two-digit place in the Mongolian alphabet: У is 22 and Б is
    // 02, followed by the digits. Lower case works too, and text without such letters comes back
    // unchanged.
    EXPECT_EQ(StringExtensions::nationalityIdToNumber("УБ99112233"), "220299112233");
    EXPECT_EQ(StringExtensions::nationalityIdToNumber("үа01"), "230101");
    EXPECT_EQ(StringExtensions::nationalityIdToNumber("A1"), "A1");
    EXPECT_EQ(StringExtensions::nationalityIdToNumber(""), "");
    EXPECT_TRUE(StringExtensions::isValidMobile("99112233"));
    for (const char* bad : {"9911223", "991122334", "9911 2233", "9911223a"})
        EXPECT_FALSE(StringExtensions::isValidMobile(bad)) << bad;
    EXPECT_EQ(StringExtensions::extractFirstInt("7 days, 14 pills"), 7);
    EXPECT_EQ(StringExtensions::extractFirstInt("none"), std::nullopt);
}

TEST(StringExtensions, OpenEhrDuration) {
    const auto full = StringExtensions::openEhrDurationToString("1Y2M3DT4H5M");
    EXPECT_EQ(full.years, "1");
    EXPECT_EQ(full.months, "2");
    EXPECT_EQ(full.days, "3");
    EXPECT_EQ(full.hours, "4");
    EXPECT_EQ(full.minutes, "5");
    // M is ambiguous in a duration: after the T it means minutes, and without a T it means months,
    // as the next input shows.
    const auto t = StringExtensions::openEhrDurationToString("T30M");
    EXPECT_EQ(t.minutes, "30");
    EXPECT_FALSE(t.months || t.years || t.days || t.hours);
    const auto m = StringExtensions::openEhrDurationToString("30M");
    EXPECT_EQ(m.months, "30");
    EXPECT_FALSE(m.minutes);
}

TEST(StringExtensions, ParseJwt) {
    Json claims;
    std::string error;
    ASSERT_TRUE(StringExtensions::parseJwt(jwtOf(R"({"sub":"u1","exp":1700000000,"name":"Бат"})"), claims, &error));
    EXPECT_EQ(claims["sub"], "u1");
    EXPECT_EQ(claims["name"], "Бат");

    // These fail at successive stages: too few parts, a payload that is JSON but no map, and a
    // length of five, which base64 cannot have. The messages are compared exactly, down to the
    // stray quote.
    const std::pair<std::string, std::string> failures[] = {
        {"a.b", "invalid token"},
        {jwtOf("[1,2]"), "invalid payload"},
        {"a.bbbbb.c", "Illegal base64url string!\""},
    };
    for (const auto& [token, message] : failures) {
        EXPECT_FALSE(StringExtensions::parseJwt(token, claims, &error)) << token;
        EXPECT_EQ(error, message) << token;
    }
    // Here the message comes from broken JSON, so only its presence is checked. The call after it
    // shows that the error argument may be left out.
    EXPECT_FALSE(StringExtensions::parseJwt(jwtOf("{oops"), claims, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(StringExtensions::parseJwt("a.!!!!.c", claims));
}

TEST(StringExtensions, BloodGroup) {
    EXPECT_EQ(StringExtensions::bloodGroupConvert("AB_NEGATIVE"), "AB-");
    EXPECT_EQ(StringExtensions::bloodGroupConvert("O_POSITIVE"), "O+");
    // An unknown group and a missing one both give an empty text.
    EXPECT_EQ(StringExtensions::bloodGroupConvert("X"), "");
    EXPECT_EQ(StringExtensions::bloodGroupConvert(std::nullopt), "");
}

TEST(MapExtensions, ClearEmptyKeysTopLevelOnly) {
    const auto in = Json::parse(R"({"a":null,"b":"","c":0,"d":false,"e":[],"f":{},"g":{"x":null},"h":"v"})");
    // Only null and the empty string count as empty. Zero, false and empty containers stay, and so
    // does the null inside g, because nested maps are not entered.
    EXPECT_EQ(MapExtensions::clearEmptyKeys(in).dump(), R"({"c":0,"d":false,"e":[],"f":{},"g":{"x":null},"h":"v"})");
    // The result is a new map; the input still has its eight keys.
    EXPECT_EQ(in.size(), 8u);
}

TEST(MapExtensions, PathLookup) {
    const auto in = Json::parse(R"({"a":{"b":{"c":5}},"t":"text"})");
    // The result points to the value found, so it is asserted to be non-null before the next line
    // dereferences it.
    ASSERT_NE(MapExtensions::getObjectDataUsingStr(in, "a.b.c"), nullptr);
    EXPECT_EQ(*MapExtensions::getObjectDataUsingStr(in, "a.b.c"), 5);
    // Going on below a text gives null just like a missing key does.
    EXPECT_EQ(MapExtensions::getObjectDataUsingStr(in, "t.x"), nullptr);
    EXPECT_EQ(MapExtensions::getObjectDataUsingStr(in, "a.z"), nullptr);
}

} // namespace
