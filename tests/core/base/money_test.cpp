#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "core/base/money.h"
#include "core/base/schema.h"

using namespace his;

namespace {

// A record with an amount under a number key and one under a text key.
struct PricedLine : BaseBody {
    HIS_RECORD_ROOT(PricedLine)
    std::optional<Money> price;
    std::optional<Money> priceText;
};

} // namespace

void PricedLine::describe(Schema<PricedLine>& s) {
    s.field("price", &PricedLine::price).moneyText("priceText", &PricedLine::priceText);
}
HIS_RECORD_DEFAULTS(PricedLine)

namespace {

TEST(Money, ReadsExactlyAndWritesBackAsSent) {
    struct Case {
        const char* json;         // the value as the server sends it
        std::int64_t minor;       // hundredths
        const char* written;      // toJson().dump()
        const char* text;         // text()
        const char* decimalText;  // decimalText()
    };
    const Case cases[] = {
        {"12500", 1250000, "12500", "12500", "12500.0"},
        {"70000.5", 7000050, "70000.5", "70000.5", "70000.5"},
        {"15000.0", 1500000, "15000.0", "15000.0", "15000.0"},
        {"0.1", 10, "0.1", "0.1", "0.1"},
        {"0.3", 30, "0.3", "0.3", "0.3"},
        {"-3.25", -325, "-3.25", "-3.25", "-3.25"},
        {"0", 0, "0", "0", "0.0"},
        {"-0.0", 0, "0.0", "0.0", "0.0"},
        {"1e16", 100000000000000000 * 10, "1e+16", "10000000000000000.0", "10000000000000000.0"},
        {"2.5e-1", 25, "0.25", "0.25", "0.25"},
        {"92233720368547758", 9223372036854775800, "92233720368547758", "92233720368547758",
         "92233720368547758.0"},
        {"-92233720368547758", -9223372036854775800, "-92233720368547758", "-92233720368547758",
         "-92233720368547758.0"},
        {R"("12500.50")", 1250050, R"("12500.50")", "12500.50", "12500.5"},
        {R"(" +12 ")", 1200, R"("12")", "12", "12.0"},
        {R"("-0.5")", -50, R"("-0.5")", "-0.5", "-0.5"},
        {R"(".75")", 75, R"("0.75")", "0.75", "0.75"},
        {R"("7.")", 700, R"("7")", "7", "7.0"},
        {R"("0.120")", 12, R"("0.12")", "0.12", "0.12"},
        {R"("92233720368547758.07")", std::numeric_limits<std::int64_t>::max(), R"("92233720368547758.07")",
         "92233720368547758.07", "92233720368547758.07"},
    };
    for (const auto& c : cases) {
        const Money m = Money::read(Json::parse(c.json));
        EXPECT_EQ(m.minorUnits(), c.minor) << c.json;
        EXPECT_EQ(m.toJson().dump(), c.written) << c.json;
        EXPECT_EQ(m.text(), c.text) << c.json;
        EXPECT_EQ(m.decimalText(), c.decimalText) << c.json;
        // What was written reads back as the same amount.
        EXPECT_EQ(Money::read(m.toJson()), m) << c.json;
    }
    // An integer stays an integer, a decimal a decimal.
    EXPECT_TRUE(Money::read(Json(12500)).toJson().is_number_integer());
    EXPECT_TRUE(Money::read(Json(12500.0)).toJson().is_number_float());
    EXPECT_TRUE(Money::read(Json(std::uint64_t{12500})).toJson().is_number_integer());
}

TEST(Money, RefusesWhatIsNoAmount) {
    struct Case {
        Json value;
        const char* expected;  // MoneyError::expected(), up to its first blank
    };
    const Case cases[] = {
        {Json(), "amount"},
        {Json(true), "amount"},
        {Json::array(), "amount"},
        {Json::object(), "amount"},
        {Json("abc"), "amount"},
        {Json(""), "amount"},
        {Json(" "), "amount"},
        {Json("."), "amount"},
        {Json("-"), "amount"},
        {Json("1.2.3"), "amount"},
        {Json("1e3"), "amount"},  // no exponent in a text
        {Json("12 500"), "amount"},
        {Json("0x10"), "amount"},
        {Json(std::numeric_limits<double>::quiet_NaN()), "amount"},
        {Json(std::numeric_limits<double>::infinity()), "amount"},
        {Json(0.125), "amount with at most 2 decimals"},
        {Json(1e-3), "amount with at most 2 decimals"},
        {Json(0.1 + 0.2), "amount with at most 2 decimals"},  // 0.30000000000000004
        {Json("12.345"), "amount with at most 2 decimals"},
        {Json(std::int64_t{92233720368547759}), "amount within"},
        {Json(std::numeric_limits<std::int64_t>::min()), "amount within"},
        {Json(std::numeric_limits<std::uint64_t>::max()), "amount within"},
        {Json(1e17), "amount within"},
        {Json(-1e300), "amount within"},
        {Json("92233720368547758.08"), "amount within"},
        {Json("99999999999999999999999"), "amount within"},
    };
    for (const auto& c : cases) {
        try {
            (void)Money::read(c.value);
            ADD_FAILURE() << c.value.dump();
        } catch (const MoneyError& e) {
            EXPECT_EQ(e.expected().rfind(c.expected, 0), 0u) << c.value.dump() << ": " << e.what();
        }
    }
    EXPECT_FALSE(Money::tryParse("1,5"));
    EXPECT_EQ(Money::tryParse("1.5"), Money::fromMinorUnits(150));
    EXPECT_THROW(Money::whole(std::numeric_limits<std::int64_t>::max()), MoneyError);
    EXPECT_THROW(Money::fromMinorUnits(std::numeric_limits<std::int64_t>::min()), MoneyError);
}

TEST(Money, SumsDifferencesAndComparisons) {
    const auto read = [](const char* json) { return Money::read(Json::parse(json)); };
    struct Case {
        const char* a;
        const char* b;
        const char* sum;         // (a + b).toJson().dump()
        const char* difference;  // (a - b).toJson().dump()
    };
    const Case cases[] = {
        {"0.1", "0.2", "0.3", "-0.1"},
        {"12500", "500", "13000", "12000"},
        {"100.5", "0.5", "101.0", "100.0"},
        {"12500", "0.25", "12500.25", "12499.75"},
        {R"("10.10")", R"("0.90")", "11.0", "9.2"},
        {"-5", "5", "0", "-10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((read(c.a) + read(c.b)).toJson().dump(), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ((read(c.a) - read(c.b)).toJson().dump(), c.difference) << c.a << " - " << c.b;
    }
    Money total;
    for (int i = 0; i < 10; ++i) total += read("0.1");
    EXPECT_EQ(total, Money::whole(1));
    total -= read("1");
    EXPECT_TRUE(total.isZero());

    const Money max = Money::fromMinorUnits(std::numeric_limits<std::int64_t>::max());
    const Money min = Money::fromMinorUnits(std::numeric_limits<std::int64_t>::min() + 1);
    EXPECT_THROW(max + Money::fromMinorUnits(1), MoneyError);
    EXPECT_THROW(min - Money::fromMinorUnits(1), MoneyError);
    EXPECT_THROW(min - Money::fromMinorUnits(2), MoneyError);
    EXPECT_EQ(max - max, Money());

    EXPECT_EQ(read("15000"), read("15000.0"));
    EXPECT_EQ(read("0.3"), read("0.1") + read("0.2"));
    EXPECT_LT(read("0.29"), read("0.3"));
    EXPECT_GT(read("-1"), read("-1.01"));
    EXPECT_EQ(read("15000.5"), 15000.5);
    EXPECT_FALSE(read("15000.5") == 15000.25);
    EXPECT_FALSE(read("0.3") == 0.1 + 0.2);
}

TEST(Money, FormatsTheMoneyText) {
    struct Case {
        std::int64_t minor;
        const char* currency;
        const char* symbol;
        const char* text;
    };
    const Case cases[] = {
        {1250000, "₮", ",", "12,500₮"},
        {123456750, "₮", ",", "1,234,568₮"},
        {-123440, "₮", ",", "-1,234₮"},
        {-40, "₮", ",", "0₮"},
        {-50, "₮", ",", "-1₮"},
        {250, "", ",", "3"},
        {-250, "", ",", "-3"},
        {0, "₮", ",", "0₮"},
        {99949, "₮", ",", "999₮"},
        {99950, "₮", ",", "1,000₮"},
        {123456700, "", " ", "1 234 567"},
        {100000000, "₮", "’", "1’000’000₮"},
        {std::numeric_limits<std::int64_t>::max(), "₮", ",", "92,233,720,368,547,758₮"},
        {std::numeric_limits<std::int64_t>::min() + 1, "₮", ",", "-92,233,720,368,547,758₮"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromMinorUnits(c.minor).format(c.currency, c.symbol), c.text) << c.minor;
    EXPECT_EQ(Money::whole(12500).format(), "12,500₮");
    EXPECT_EQ(groupThousands("-1234567", ","), "-1,234,567");
    EXPECT_EQ(groupThousands("123", ","), "123");
}

TEST(Money, FieldsReadNumbersAndNameTheirKey) {
    const auto line = PricedLine::fromJson(Json::parse(R"({"price":350000.5,"priceText":"280000"})"));
    EXPECT_EQ(line.price, Money::fromMinorUnits(35000050));
    EXPECT_EQ(line.toJson().dump(), R"({"price":350000.5,"priceText":"280000"})");
    EXPECT_EQ(PricedLine::fromJson(Json::object()).toJson().dump(), R"({"price":null,"priceText":null})");

    struct Case {
        const char* json;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"price":"12500"})", "price", "amount"},  // a number key takes no text
        {R"({"price":true})", "price", "amount"},
        {R"({"price":0.125})", "price", "amount with at most 2 decimals"},
        {R"({"price":1e300})", "price", "amount within"},
        {R"({"price":92233720368547759})", "price", "amount within"},
        {R"({"priceText":12500})", "priceText", "amount text"},
        {R"({"priceText":"12,500"})", "priceText", "amount"},
        {R"({"priceText":"1.001"})", "priceText", "amount with at most 2 decimals"},
    };
    for (const auto& c : cases) {
        try {
            (void)PricedLine::fromJson(Json::parse(c.json));
            ADD_FAILURE() << c.json;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.record(), "PricedLine") << c.json;
            EXPECT_EQ(e.key(), c.key) << c.json;
            EXPECT_EQ(e.expected().rfind(c.expected, 0), 0u) << c.json << ": " << e.what();
        }
    }
    // nlohmann conversions go through the same reader.
    EXPECT_EQ(Json::parse("70000.5").get<Money>(), Money::fromMinorUnits(7000050));
    EXPECT_EQ(Json(Money::whole(5)).dump(), "5");
    EXPECT_THROW((void)Json("x").get<Money>(), MoneyError);
}

} // namespace
