/*
 * Checks that Money reads JSON numbers and decimal texts exactly, adds, subtracts, multiplies,
 * compares and formats them without binary rounding, and refuses what is no amount or lies out of
 * range. The tests are mostly tables: a row is read through Money::read, and the amount, its
 * written form and its texts are compared with literals. Up to four decimals are kept inside an
 * amount, and rounding to hundredths or whole units happens only in the shown or charged form. The
 * last test goes through a small record, where a refusal surfaces as a RecordReadError naming the
 * key instead of a plain MoneyError.
 */
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "core/base/money.h"
#include "core/base/schema.h"

using namespace his;

namespace {

// A record with an amount under a number key and one under a text key.
struct PricedLine : BaseBody {
    // The class body shows no declaration of describe, so this macro has to supply it for the
    // definition further down to compile.
    HIS_RECORD_ROOT(PricedLine)
    std::optional<Money> price;
    // Takes a JSON string only: 12500 without quotes is refused here, while price refuses "12500"
    // with them.
    std::optional<Money> priceText;
};

} // namespace

// Defined after the unnamed namespace closes, at global scope, which encloses it and may therefore
// define its members. The keys named here are the ones that appear in the written JSON and in
// RecordReadError::key().
void PricedLine::describe(Schema<PricedLine>& s) {
    s.field("price", &PricedLine::price).moneyText("priceText", &PricedLine::priceText);
}
HIS_RECORD_DEFAULTS(PricedLine)

namespace {

// An amount remembers how it was sent, as an integer, a decimal or a text, and is written back in
// that form. The number itself is normalised: " +12 " comes back as "12" and ".75" as "0.75".
TEST(Money, ReadsExactlyAndWritesBackAsSent) {
    struct Case {
        const char* json;         // the value as the server sends it
        // 70000.5 gives 7000050. The largest whole amount, 92233720368547758, gives
        // 9223372036854775800, only 7 below the int64 maximum, so 92233720368547758.07 is the last
        // amount that fits.
        std::int64_t minor;       // hundredths
        const char* written;      // toJson().dump()
        // Spelled out without an exponent, so 1e16 reads 10000000000000000.0 here although the
        // JSON dump says 1e+16.
        const char* text;         // text()
        // Shows at least one decimal even for an integer, 12500 as 12500.0, and drops a trailing
        // zero, 12500.50 as 12500.5.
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
        // Json::parse picks the kind of value from the literal: 12500 arrives as an integer,
        // 15000.0 as a double and a quoted amount as a string. That kind is what the written form
        // below depends on.
        const Money m = Money::read(Json::parse(c.json));
        EXPECT_EQ(m.minorUnits(), c.minor) << c.json;
        EXPECT_TRUE(m.fitsCurrency()) << c.json;
        EXPECT_EQ(m.toJson().dump(), c.written) << c.json;
        EXPECT_EQ(m.text(), c.text) << c.json;
        EXPECT_EQ(m.decimalText(), c.decimalText) << c.json;
        // What was written reads back as the same amount.
        EXPECT_EQ(Money::read(m.toJson()), m) << c.json;
    }
    // An integer stays an integer, a decimal a decimal.
    EXPECT_TRUE(Money::read(Json(12500)).toJson().is_number_integer());
    // The double has no fraction left to show that it was a decimal, so its JSON kind has to
    // decide the written form.
    EXPECT_TRUE(Money::read(Json(12500.0)).toJson().is_number_float());
    // nlohmann keeps unsigned numbers as a kind of their own, and is_number_integer() is true for
    // both signed and unsigned ones.
    EXPECT_TRUE(Money::read(Json(std::uint64_t{12500})).toJson().is_number_integer());
}

// The ERP computes in binary floating point and prices to four decimals: digits within a millionth
// of a two-decimal amount are that amount, a real third or fourth decimal is kept, shown with the
// currency's two and added exactly.
TEST(Money, ReadsFloatNoiseAsItsAmountAndKeepsFourDecimals) {
    // The value is held as Json rather than text so that a computed double such as 0.1 + 0.2 can
    // be a row next to parsed literals.
    struct Case {
        Json value;
        const char* written;      // toJson().dump()
        const char* text;         // text()
        const char* decimalText;  // decimalText(), the currency's two decimals
        // Halves go away from zero on both sides: 12.345 gives 1235 and -12.345 gives -1235.
        std::int64_t minor;       // minorUnits(), rounded to hundredths
        // False as soon as a third or fourth decimal is kept, even if rounding hides it: 1.001 has
        // 100 minor units but does not fit. 1e-7 is read as zero and does.
        bool fits;                // fitsCurrency()
    };
    // Two rules meet in these rows. 1.1400000001 is within a millionth of 1.14 and becomes it,
    // while 1.0049999999999999 is near no two-decimal amount, rounds at the fourth decimal to
    // 1.005 and so shows as 1.01. The text rows follow the same rules, but a text with longer
    // digits keeps two decimals, "0.30", where the number gives 0.3.
    const Case cases[] = {
        {Json(0.1 + 0.2), "0.3", "0.3", "0.3", 30, true},  // 0.30000000000000004
        {Json::parse("0.30000000000000004"), "0.3", "0.3", "0.3", 30, true},
        {Json::parse("12.345000000000001"), "12.345", "12.345", "12.35", 1235, false},
        {Json::parse("12.345"), "12.345", "12.345", "12.35", 1235, false},
        {Json::parse("-12.345"), "-12.345", "-12.345", "-12.35", -1235, false},
        {Json::parse("0.125"), "0.125", "0.125", "0.13", 13, false},
        {Json::parse("1e-3"), "0.001", "0.001", "0.0", 0, false},
        {Json::parse("2.675"), "2.675", "2.675", "2.68", 268, false},
        {Json::parse("1234.5678"), "1234.5678", "1234.5678", "1234.57", 123457, false},
        {Json::parse("1234.56785"), "1234.5679", "1234.5679", "1234.57", 123457, false},  // past four: rounded
        {Json::parse("1.0049999999999999"), "1.005", "1.005", "1.01", 101, false},
        {Json::parse("0.009999999999999998"), "0.01", "0.01", "0.01", 1, true},
        {Json::parse("1.1400000001"), "1.14", "1.14", "1.14", 114, true},
        {Json::parse("-8.699999999999999"), "-8.7", "-8.7", "-8.7", -870, true},
        {Json::parse("1e-7"), "0.0", "0.0", "0.0", 0, true},
        {Json::parse("0.000001"), "0.0", "0.0", "0.0", 0, true},  // a millionth is no ten-thousandth
        {Json("12.3450"), R"("12.345")", "12.345", "12.35", 1235, false},
        {Json("0.30000000000000004"), R"("0.30")", "0.30", "0.3", 30, true},
        {Json("1.001"), R"("1.001")", "1.001", "1.0", 100, false},
    };
    for (const auto& c : cases) {
        const Money m = Money::read(c.value);
        EXPECT_EQ(m.toJson().dump(), c.written) << c.value.dump();
        EXPECT_EQ(m.text(), c.text) << c.value.dump();
        EXPECT_EQ(m.decimalText(), c.decimalText) << c.value.dump();
        EXPECT_EQ(m.minorUnits(), c.minor) << c.value.dump();
        EXPECT_EQ(m.fitsCurrency(), c.fits) << c.value.dump();
        // Holds for rounded input too: 1234.56785 is already 1234.5679 once read, so writing loses
        // nothing more.
        EXPECT_EQ(Money::read(m.toJson()), m) << c.value.dump();
    }
    // Summed exactly, shown with two decimals where the field shows two.
    const Money price = Money::read(Json::parse("12.345"));
    // Rounding each price before adding would give 12.35 + 12.35 = 24.70.
    EXPECT_EQ(price + price, Money::read(Json::parse("24.69")));
    EXPECT_EQ((price + Money::read(Json::parse("0.005"))).toJson().dump(), "12.35");
    EXPECT_EQ(price.times(3), Money::read(Json::parse("37.035")));
    // 37.035 is rounded once, after the multiplication. Three times the shown 12.35 would be
    // 37.05.
    EXPECT_EQ(price.times(3).decimalText(), "37.04");
    EXPECT_EQ(price.times(3).format(), "37₮");
    // Eight times the exact 0.125 is 1, whereas eight times its shown 0.13 would be 1.04.
    EXPECT_EQ(Money::read(Json::parse("0.125")).times(8), Money::whole(1));
    EXPECT_TRUE(Money::whole(7).times(3).toJson().is_number_integer());
    EXPECT_LT(Money::read(Json::parse("12.344")), price);
    EXPECT_LT(Money::read(Json::parse("-12.345")), Money::read(Json::parse("-12.344")));
    // 0.0001 has zero minor units, so comparisons must use the kept four decimals; in hundredths
    // it would equal zero.
    EXPECT_GT(Money::read(Json::parse("0.0001")), Money());
    EXPECT_LT(Money::read(Json::parse("-0.0001")), Money());
    EXPECT_THROW(Money::fromMinorUnits(std::numeric_limits<std::int64_t>::max()).times(2), MoneyError);
    // The factor alone fits in 64 bits, but one unit is 100 hundredths, so the product is far
    // beyond the range.
    EXPECT_THROW(Money::whole(1).times(std::numeric_limits<std::int64_t>::max()), MoneyError);
    // Halves of the currency's hundredths go away from zero where an amount is shown or charged.
    EXPECT_EQ(Money::read(Json::parse("0.005")).decimalText(), "0.01");
    EXPECT_EQ(Money::read(Json::parse("-0.005")).minorUnits(), -1);
    EXPECT_EQ(Money::read(Json::parse("0.0049")).minorUnits(), 0);
    // Whole units are rounded from the kept amount in one step. Going through hundredths first
    // would turn 2.4999 into 2.50 and then into 3.
    EXPECT_EQ(Money::read(Json::parse("2.4999")).format(), "2₮");
    EXPECT_EQ(Money::read(Json::parse("2.5")).format(), "3₮");
}

// The expected text tells two refusals apart: a value that is no amount at all, and a proper
// number that lies outside the range.
TEST(Money, RefusesWhatIsNoAmount) {
    struct Case {
        Json value;
        const char* expected;  // MoneyError::expected(), up to its first blank
    };
    // The range rows sit just past the edge: 92233720368547759 would need 9223372036854775900
    // hundredths, and "92233720368547758.08" is one hundredth over the int64 maximum.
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
        {Json(std::int64_t{92233720368547759}), "amount within"},
        {Json(std::numeric_limits<std::int64_t>::min()), "amount within"},
        {Json(std::numeric_limits<std::uint64_t>::max()), "amount within"},
        {Json(1e17), "amount within"},
        {Json(-1e300), "amount within"},
        {Json("92233720368547758.08"), "amount within"},
        {Json("99999999999999999999999"), "amount within"},
    };
    for (const auto& c : cases) {
        // A try block instead of EXPECT_THROW, because the message inside the exception is checked
        // as well. ADD_FAILURE marks a row that was read without an error and lets the other rows
        // run.
        try {
            (void)Money::read(c.value);
            ADD_FAILURE() << c.value.dump();
        } catch (const MoneyError& e) {
            // rfind with start position 0 can match only at the beginning, which makes this a
            // prefix test; a mismatch gives npos.
            EXPECT_EQ(e.expected().rfind(c.expected, 0), 0u) << c.value.dump() << ": " << e.what();
        }
    }
    EXPECT_FALSE(Money::tryParse("1,5"));
    EXPECT_EQ(Money::tryParse("1.5"), Money::fromMinorUnits(150));
    // A whole amount is a hundred times larger in hundredths, so this argument overflows although
    // it is a valid int64.
    EXPECT_THROW(Money::whole(std::numeric_limits<std::int64_t>::max()), MoneyError);
    // The range is symmetric. The lowest int64 has no positive counterpart, so the lowest amount
    // is one hundredth above it.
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
    // The result is written as an integer only if both operands are: 100.5 + 0.5 gives 101.0, not
    // 101. Two texts give a plain decimal number, so "10.10" + "0.90" is 11.0 without quotes.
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
    // Ten additions of 0.1 in doubles end just below 1; here the sum has to be exactly 1.
    for (int i = 0; i < 10; ++i) total += read("0.1");
    EXPECT_EQ(total, Money::whole(1));
    total -= read("1");
    EXPECT_TRUE(total.isZero());

    const Money max = Money::fromMinorUnits(std::numeric_limits<std::int64_t>::max());
    const Money min = Money::fromMinorUnits(std::numeric_limits<std::int64_t>::min() + 1);
    EXPECT_THROW(max + Money::fromMinorUnits(1), MoneyError);
    // This lands exactly on the lowest int64, which the type could hold but the range excludes.
    // The next check goes past the type itself, where unchecked arithmetic would overflow.
    EXPECT_THROW(min - Money::fromMinorUnits(1), MoneyError);
    EXPECT_THROW(min - Money::fromMinorUnits(2), MoneyError);
    EXPECT_EQ(max - max, Money());

    // Equality looks at the amount and ignores whether it was sent as an integer or a decimal.
    EXPECT_EQ(read("15000"), read("15000.0"));
    EXPECT_EQ(read("0.3"), read("0.1") + read("0.2"));
    EXPECT_LT(read("0.29"), read("0.3"));
    EXPECT_GT(read("-1"), read("-1.01"));
    EXPECT_EQ(read("15000.5"), 15000.5);
    EXPECT_FALSE(read("15000.5") == 15000.25);
    EXPECT_TRUE(read("0.3") == 0.1 + 0.2);  // float noise reads as the amount
    // A ten-thousandth is a real difference and not float noise, so it must not be absorbed.
    EXPECT_FALSE(read("0.3") == 0.3001);
}

// Money text shows whole units only. Rounding comes before grouping, which is why 999.50 gains a
// separator and becomes 1,000.
TEST(Money, FormatsTheMoneyText) {
    struct Case {
        std::int64_t minor;
        const char* currency;
        // The separator put between groups of three digits.
        const char* symbol;
        const char* text;
    };
    // -40 hundredths round to zero and lose their minus sign, while -50 round away from zero to
    // -1. The two int64 rows make sure that rounding at the ends does not overflow.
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
    // Without arguments the currency is ₮ and the separator a comma.
    EXPECT_EQ(Money::whole(12500).format(), "12,500₮");
    // The minus sign is not counted as a digit, so no separator may follow it directly, as in
    // "-,123" for a six-digit rule gone wrong.
    EXPECT_EQ(groupThousands("-1234567", ","), "-1,234,567");
    EXPECT_EQ(groupThousands("123", ","), "123");
}

TEST(Money, FieldsReadNumbersAndNameTheirKey) {
    const auto line = PricedLine::fromJson(Json::parse(R"({"price":350000.5,"priceText":"280000"})"));
    EXPECT_EQ(line.price, Money::fromMinorUnits(35000050));
    EXPECT_EQ(line.toJson().dump(), R"({"price":350000.5,"priceText":"280000"})");
    // Absent keys leave the fields empty, and empty fields are written as null rather than left
    // out.
    EXPECT_EQ(PricedLine::fromJson(Json::object()).toJson().dump(), R"({"price":null,"priceText":null})");
    // Float noise and four-decimal prices read and are written back as the amounts they are.
    EXPECT_EQ(PricedLine::fromJson(Json::parse(R"({"price":0.30000000000000004,"priceText":"1.001"})")).toJson().dump(),
              R"({"price":0.3,"priceText":"1.001"})");

    struct Case {
        const char* json;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"price":"12500"})", "price", "amount"},  // a number key takes no text
        {R"({"price":true})", "price", "amount"},
        {R"({"price":"abc"})", "price", "amount"},
        {R"({"price":1e300})", "price", "amount within"},
        {R"({"price":92233720368547759})", "price", "amount within"},
        {R"({"priceText":12500})", "priceText", "amount text"},
        {R"({"priceText":"12,500"})", "priceText", "amount"},
        {R"({"priceText":"abc"})", "priceText", "amount"},
    };
    // Each refusal has to arrive as a RecordReadError carrying the record and key, so that the bad
    // field can be found in a large reply.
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
    // Without a record around it there is no key to name, so the MoneyError comes through
    // unchanged.
    EXPECT_THROW((void)Json("x").get<Money>(), MoneyError);
}

} // namespace
