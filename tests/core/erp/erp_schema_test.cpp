// The ERP decoding rule: each form in each style, one key at a time, as its map writes it back.
#include <gtest/gtest.h>

#include "core/erp/erp_schema.h"
#include "support/time_zone.h"

using namespace his;

namespace {
namespace HIS_LOCAL {

// Checks how the value under one key decodes in each form and style, and what the table then
// writes back. Each FormCase goes through readAndWrite, which builds a table of one key, reads a
// small reply with it and writes the row out again, so reading and writing are judged together by
// the dumped JSON. A case without a written text expects ErpDecodeError instead. The later tests
// use tables of several keys to fix the order of checking, unwritten keys, absent values and rows
// changed by hand, and the last one calls the integer grammar directly.
struct FormCase {
    const char* name;
    ErpStyle style;
    ErpKey key;
    // Holds JSON source, so a text needs its own quotes inside: "12" is an integer, while
    // R"("12.9")" is a text.
    const char* value;    // the value under "k"; nullptr: the key is absent
    // Compared as dumped text and not as a JSON value, so 3 and 3.0 count as different results.
    const char* written;  // what the map writes under "k"; nullptr: the record does not decode
};

// The case's key must be named "k", because both the reply and the final lookup use that name.
// Decoding errors pass through to the caller, which expects them for the cases without a written
// text.
std::string readAndWrite(const FormCase& c) {
    const ErpTable table("Probe", c.style, {c.key});
    Json reply = Json::object();
    // A key the table does not list must be passed over, so this one is present in every case.
    reply["other"] = "ignored";
    // Skipping the assignment leaves the key out altogether, which is not the same as a JSON null:
    // "null" as the value stores the key with a null under it.
    if (c.value) reply["k"] = Json::parse(c.value);
    Json out = Json::object();
    table.write(table.read(reply), out);
    // at() throws when the table wrote no "k", so a case whose key is kUnwritten would fail here
    // with an error other than ErpDecodeError.
    return out.at("k").dump();
}

using enum ErpForm;
// Short names for the styles, to go with the form names that using enum brings in unqualified.
constexpr auto kDirect = ErpStyle::direct;
constexpr auto kCleaned = ErpStyle::cleaned;
constexpr auto kPlain = ErpStyle::plain;

// The style decides what false means. Direct refuses it for a text, number, amount or date unless
// the key is kGuarded, which turns it into null. Cleaned turns it into null without a flag, and
// plain keeps a false flag but refuses a false relation.
TEST(ErpSchema, FormsByStyle) {
    // The local date cases depend on the zone: 02:20:30Z is 10:20:30 in Ulaanbaatar, eight hours
    // ahead. The object has to live until the loop ends, so that the reads happen under this zone.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    // Fractions are cut toward zero: "8.9" gives 8 and "-3.7" gives -3. Values past 64 bits fail,
    // as "1e19" does in an id list. Two forms part ways on bad numbers: intFromText gives 0 for
    // letters, false or an absent key but fails on NaN and "1e999", while count gives 0 for those
    // too. A real needs a decimal number and refuses 0, where an amount accepts 3 and writes 3.0.
    const FormCase cases[] = {
        {"guarded relation false", kDirect, {"k", relation, kGuarded}, "false", "[]"},
        {"guarded relation true", kDirect, {"k", relation, kGuarded}, "true", "[]"},
        {"guarded relation null", kDirect, {"k", relation, kGuarded}, "null", "[]"},
        {"relation absent", kDirect, {"k", relation}, nullptr, "[]"},
        {"empty to-many", kDirect, {"k", relation, kGuarded}, "[]", "[]"},
        {"pair in a relation", kDirect, {"k", relation, kGuarded}, R"([5,"Cash"])", R"([5,"Cash"])"},
        {"pair in an id list", kDirect, {"k", idList, kGuarded}, R"([5,"Cash"])", "[5,0]"},
        {"id list of integers, numeric texts and reals", kDirect, {"k", idList}, R"([7,"7","8.9",8.9,"-2"])",
         "[7,7,8,8,-2]"},
        {"id list element past 64 bits", kDirect, {"k", idList}, R"(["1e19"])", nullptr},
        {"id list not a list", kDirect, {"k", idList}, "7", nullptr},
        {"strict id list", kCleaned, {"k", strictIdList}, R"([7,8.9,"9"])", "[7,8,9]"},
        {"strict id list element of letters", kCleaned, {"k", strictIdList}, R"([7,"x"])", nullptr},
        {"strict id list empty text", kCleaned, {"k", strictIdList}, R"([""])", nullptr},
        {"relation of integers given a real", kDirect, {"k", relation, kGuarded, ErpElements::integers}, "[5.0]",
         nullptr},
        {"relation of integers", kDirect, {"k", relation, kGuarded, ErpElements::integers}, "[5]", "[5]"},
        {"relation of numbers given a text", kDirect, {"k", relation, 0, ErpElements::numbers}, R"([1,"x"])", nullptr},
        {"cleaned false flag", kCleaned, {"k", flag}, "false", "null"},
        {"cleaned true flag", kCleaned, {"k", flag}, "true", "true"},
        {"cleaned true text", kCleaned, {"k", text}, "true", nullptr},
        {"cleaned false text", kCleaned, {"k", text}, "false", "null"},
        {"cleaned keeps 0", kCleaned, {"k", number}, "0", "0"},
        {"cleaned keeps the empty text", kCleaned, {"k", text}, R"("")", R"("")"},
        {"guarded flag true", kDirect, {"k", flag, kGuarded}, "true", "null"},
        {"guarded flag false", kDirect, {"k", flag, kGuarded}, "false", "null"},
        {"guarded flag given a text", kDirect, {"k", flag, kGuarded}, R"("x")", nullptr},
        {"unguarded flag false", kDirect, {"k", flag}, "false", "false"},
        {"direct false text", kDirect, {"k", text}, "false", nullptr},
        {"direct false number", kDirect, {"k", number}, "false", nullptr},
        {"direct false integer", kDirect, {"k", integer}, "false", nullptr},
        {"direct false real", kDirect, {"k", real}, "false", nullptr},
        {"direct false amount", kDirect, {"k", amount}, "false", nullptr},
        {"direct false date", kDirect, {"k", date}, "false", nullptr},
        {"guarded false text", kDirect, {"k", text, kGuarded}, "false", "null"},
        {"guarded false number", kDirect, {"k", number, kGuarded}, "false", "null"},
        {"guarded false integer", kDirect, {"k", integer, kGuarded}, "false", "null"},
        {"guarded false real", kDirect, {"k", real, kGuarded}, "false", "null"},
        {"guarded false amount", kDirect, {"k", amount, kGuarded}, "false", "null"},
        {"guarded false date", kDirect, {"k", date, kGuarded}, "false", "null"},
        {"plain false relation", kPlain, {"k", relation}, "false", nullptr},
        {"plain false flag", kPlain, {"k", flag}, "false", "false"},
        {"date without zone", kDirect, {"k", date}, R"("2024-03-05 10:20:30")", R"("2024-03-05T10:20:30.000")"},
        {"date with zone", kDirect, {"k", date}, R"("2024-03-05T02:20:30Z")", R"("2024-03-05T02:20:30.000Z")"},
        {"local date with zone", kDirect, {"k", localDate}, R"("2024-03-05T02:20:30Z")", R"("2024-03-05T10:20:30.000")"},
        {"local date without zone", kDirect, {"k", localDate}, R"("2024-03-05 10:20:30")", R"("2024-03-05T10:20:30.000")"},
        {"date with an offset", kDirect, {"k", date}, R"("2024-03-05T10:20:30.5+08:00")", R"("2024-03-05T02:20:30.500Z")"},
        {"date without separators", kDirect, {"k", date}, R"("20240305T102030")", R"("2024-03-05T10:20:30.000")"},
        {"date only", kDirect, {"k", date}, R"("2024-03-05")", R"("2024-03-05T00:00:00.000")"},
        {"no date", kDirect, {"k", date}, R"("not a date")", "null"},
        {"empty date text", kDirect, {"k", date}, R"("")", "null"},
        {"date given a number", kDirect, {"k", date}, "20240305", nullptr},
        {"integer from an integer", kDirect, {"k", intFromText}, "12", "12"},
        {"integer from a fraction", kDirect, {"k", intFromText}, R"("12.9")", "12"},
        {"integer from a negative text", kDirect, {"k", intFromText}, R"("-3.7")", "-3"},
        {"integer from an exponent with blanks", kDirect, {"k", intFromText}, R"(" 1e3 ")", "1000"},
        {"integer from letters", kDirect, {"k", intFromText}, R"("abc")", "0"},
        {"integer from absent", kDirect, {"k", intFromText}, nullptr, "0"},
        {"integer from false", kDirect, {"k", intFromText}, "false", "0"},
        {"integer from NaN", kDirect, {"k", intFromText}, R"("NaN")", nullptr},
        {"integer from Infinity", kDirect, {"k", intFromText}, R"("-Infinity")", nullptr},
        {"integer from an overflowing exponent", kDirect, {"k", intFromText}, R"("1e999")", nullptr},
        {"count from a real", kCleaned, {"k", count}, "1.5", "1"},
        {"count from NaN", kCleaned, {"k", count}, R"("NaN")", "0"},
        {"count from an overflowing exponent", kCleaned, {"k", count}, R"("1e999")", "0"},
        {"count from a list", kCleaned, {"k", count}, "[2]", "0"},
        {"count absent", kCleaned, {"k", count}, nullptr, "0"},
        {"amount or zero absent", kCleaned, {"k", amountOrZero}, nullptr, "0.0"},
        {"amount or zero of an integer", kCleaned, {"k", amountOrZero}, "3", "3.0"},
        {"amount or zero of a text", kCleaned, {"k", amountOrZero}, R"("3")", nullptr},
        {"integer past 64 bits", kDirect, {"k", intFromText}, R"("9223372036854775808")", nullptr},
        {"integer at the 64-bit end", kDirect, {"k", intFromText}, R"("-9223372036854775808")",
         "-9223372036854775808"},
        {"integer from a real past 64 bits", kDirect, {"k", intFromText}, "1e300", nullptr},
        {"id text of an integer", kCleaned, {"k", idText}, "42", R"("42")"},
        {"id text of absent", kCleaned, {"k", idText}, nullptr, R"("null")"},
        {"direct id text of false", kDirect, {"k", idText}, "false", R"("false")"},
        {"real given 0", kDirect, {"k", real}, "0", nullptr},
        {"real given 0.5", kDirect, {"k", real}, "0.5", "0.5"},
        {"number keeps 0", kDirect, {"k", number}, "0", "0"},
        {"number keeps a real", kDirect, {"k", number}, "2.5", "2.5"},
        {"integer given 2.0", kDirect, {"k", integer}, "2.0", nullptr},
        {"amount given 3", kDirect, {"k", amount}, "3", "3.0"},
        {"amount given a text", kDirect, {"k", amount}, R"("3")", nullptr},
        {"money amount of three decimals", kDirect, {"k", amount, kMoney}, "1.005", "1.005"},
        {"money amount of float noise", kDirect, {"k", amount, kMoney}, "0.30000000000000004", "0.30000000000000004"},
        {"required amount absent", kCleaned, {"k", requiredAmount}, nullptr, nullptr},
        {"required amount", kCleaned, {"k", requiredAmount}, "7", "7.0"},
        {"list kept", kDirect, {"k", list, kGuarded}, R"([1,"Mongolia"])", R"([1,"Mongolia"])"},
        {"list given a map", kDirect, {"k", list}, "{}", nullptr},
        {"map kept", kPlain, {"k", map}, R"({"a":1})", R"({"a":1})"},
        {"map given a list", kPlain, {"k", map}, "[]", nullptr},
        {"lenient flag set to a date", kDirect, {"k", flag, kLenient}, R"("2024-04-04")", R"("2024-04-04")"},
        {"lenient flag false", kDirect, {"k", flag, kLenient}, "false", "false"},
        {"lenient guarded flag true", kDirect, {"k", flag, kGuarded | kLenient}, "true", "null"},
        {"lenient guarded flag set to a text", kDirect, {"k", flag, kGuarded | kLenient}, R"("PO-7")", R"("PO-7")"},
        {"lenient flag set to a reference", kDirect, {"k", flag, kLenient}, R"([3,"Incoterm"])", R"([3,"Incoterm"])"},
    };
    for (const auto& c : cases) {
        // All cases fail at the same two lines below, so the trace is what tells which one it was.
        SCOPED_TRACE(c.name);
        // The test for null has to come first, since comparing a std::string with a null char
        // pointer is undefined. With a std::string on the left, the comparison is by content and
        // not by pointer.
        if (c.written) { EXPECT_EQ(readAndWrite(c), c.written); }
        else EXPECT_THROW(readAndWrite(c), ErpDecodeError);
    }
}

// Two values are bad here: b is 2.5 where an integer is due, and c is a text where a flag is due.
// The reply lists c first, yet the error must name b, which comes first in the table.
TEST(ErpSchema, TheFirstBadValueInTableOrderNamesItsKey) {
    const ErpTable table("Probe", kDirect, {{"a", text}, {"b", integer}, {"c", flag}});
    try {
        // The reply's own order does not matter.
        (void)table.read(Json::parse(R"({"c":"x","b":2.5,"a":"ok","z":false})"));
        // FAIL is reached only when read did not throw. Without it a reply that decoded would skip
        // the handler, and the test would pass without checking the error.
        FAIL() << "decoded";
    } catch (const ErpDecodeError& e) {
        // The error carries the table's name, the key and words for the wanted and the found type,
        // so 2.5 is reported as "decimal" where "integer" was expected.
        EXPECT_EQ(e.record(), "Probe");
        EXPECT_EQ(e.key(), "b");
        EXPECT_EQ(e.expected(), "integer");
        EXPECT_EQ(e.actual(), "decimal");
    }
    // A reply that is a list must fail, and not read as a record whose keys are all absent.
    EXPECT_THROW((void)table.read(Json::array()), ErpDecodeError);
}

// The reply's order is a, hidden, b and the table's is b, hidden, a. The output must follow the
// table, and hidden is read from the reply but does not appear.
TEST(ErpSchema, TheWriterFollowsTheTableAndLeavesOutUnwrittenRows) {
    const ErpTable table("Probe", kDirect, {{"b", integer}, {"hidden", flag, kUnwritten}, {"a", text}});
    Json out = Json::object();
    table.write(table.read(Json::parse(R"({"a":"x","hidden":true,"b":1})")), out);
    // The dumped text shows the order of the keys as well as their values, so a before b would
    // fail.
    EXPECT_EQ(out.dump(), R"({"b":1,"a":"x"})");
}

// The reply holds f, b and a, plus z, which the table does not list. The keys c, d and e are
// absent, so their forms supply the values.
TEST(ErpSchema, ARowReadsTheKeysTheReplyLeftOutAsTheirAbsentValues) {
    const ErpTable table("Probe", kCleaned,
                         {{"a", relation}, {"b", text}, {"c", count}, {"d", idText}, {"e", amountOrZero}, {"f", flag}});
    his::ErpRow row = table.read(Json::parse(R"({"f":true,"z":1,"b":"x","a":null})"));
    // The size counts the table's keys and not the reply's: c, d and e have rows and z has none.
    // It is an ASSERT so that the checks by index do not run on a row of the wrong size.
    ASSERT_EQ(row.size(), 6u);
    // The reply has a null under a, which a relation reads as an empty list.
    EXPECT_EQ(row[0].toJson(), Json::array());
    EXPECT_EQ(row[1].toJson(), "x");
    EXPECT_EQ(row[2].toJson(), 0);
    // The id text of an absent key is the text "null" of four letters, not a JSON null.
    EXPECT_EQ(row[3].toJson(), "null");
    EXPECT_EQ(row[5].toJson(), true);
    // With six rows, index 6 is just past the end and gives an empty value instead of failing.
    EXPECT_TRUE(row[6].empty()) << "past the end";
    Json out = Json::object();
    table.write(row, out);
    EXPECT_EQ(out.dump(), R"({"a":[],"b":"x","c":0,"d":"null","e":0.0,"f":true})");

    // A row set later, held or not, is written in the table's place.
    row.set(4, ErpValue(2.5));
    row.set(1, ErpValue(std::string("y")));
    // Index 9 has no key in the table, so setting it must succeed and leave the output below as it
    // is.
    row.set(9, ErpValue(true));
    // A fresh object is needed, or the keys of the first write would still be in the result.
    out = Json::object();
    // The last two arguments are a half-open range: rows 1 to 4 are written, so a at 0 and f at 5
    // stay out. The value set at index 4 shows as 2.5 in place of 0.0.
    table.write(row, out, 1, 5);
    EXPECT_EQ(out.dump(), R"({"b":"y","c":0,"d":"null","e":2.5})");

    // A record that was not read has no rows: each writes as null.
    const his::ErpRow unread;
    EXPECT_EQ(unread.size(), 0u);
    EXPECT_TRUE(unread[0].empty());
    out = Json::object();
    // Key a is a relation, and read would give [] for it when absent. Here it is null, because the
    // absent values come from reading and not from writing.
    table.write(unread, out, 0, 2);
    EXPECT_EQ(out.dump(), R"({"a":null,"b":null})");
}

// A text that is not a whole decimal number gives 0, so "0x10" and the unfinished "1e" are both 0.
// No value comes back for infinities, NaN and results outside 64 bits.
TEST(ErpSchema, IntegerFromTextHasItsOwnGrammar) {
    // The long cases rule out a detour through double, which cannot hold 123456789012345678
    // exactly. "92233720368547758070e-1" has digits past 64 bits, but its exponent brings it to
    // 9223372036854775807, the largest value allowed; "9.3e18" lies beyond that and gives none.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"12", 12},        {"+12.9", 12},  {"-3.7", -3},  {" 1e3 ", 1000}, {"1.5E2", 150},  {".9", 0},
        {"12.", 12},       {"0x10", 0},    {"1e", 0},     {"", 0},         {"inf", std::nullopt},
        {"nan", std::nullopt}, {"1e-400", 0}, {"123456789012345678.9", 123456789012345678},
        {"9223372036854775807", 9223372036854775807}, {"92233720368547758070e-1", 9223372036854775807},
        {"9.3e18", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ErpRead::integerFromText(text), expected) << text;
}

} // namespace HIS_LOCAL
} // namespace
