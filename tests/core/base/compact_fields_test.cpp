// The compact members records hold by the thousand: OptionalText reads and behaves as
// std::optional<std::string> in the size of the string, and a date-time keeps every field in
// twelve bytes.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/json_view.h"
#include "core/base/list_response.h"
#include "core/base/optional_text.h"
#include "core/base/record.h"
#include "core/emr/encounter.h"
#include "core/net/joined_page.h"
#include "core/net/request_helper.h"

using namespace his;

namespace compact_fields_test {

// An absent text and an empty one must stay distinct in tests, comparisons and value_or. Only the
// absent one throws from value() and takes the fallback.
TEST(OptionalText, AbsentIsNotEmptyAndBothAreKept) {
    OptionalText absent;
    OptionalText empty = std::string();
    EXPECT_FALSE(absent.has_value());
    EXPECT_FALSE(absent);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    EXPECT_NE(absent, empty);
    EXPECT_EQ(absent, std::nullopt);
    EXPECT_NE(empty, std::nullopt);
    EXPECT_THROW((void)absent.value(), std::bad_optional_access);
    EXPECT_EQ(absent.value_or("none"), "none");
    EXPECT_EQ(empty.value_or("none"), "");
    // The moved-from text keeps a value, as std::optional's does; an absent one stays absent.
    OptionalText moved = std::move(empty);
    EXPECT_TRUE(moved && empty);
    OptionalText stillAbsent = std::move(absent);
    // Both operands must be false: neither the new object nor the moved-from source may gain a
    // value.
    EXPECT_FALSE(stillAbsent || absent);
}

TEST(OptionalText, HoldsLongAndShortTextsThroughCopiesAndAssignments) {
    const std::string longText(100, 'x');
    // The two lengths matter because std::string commonly keeps a short text such as "ok" inside
    // itself and allocates for 100 characters, so copies and releases take different paths.
    for (const std::string& text : {std::string("ok"), longText}) {
        OptionalText a = text;
        OptionalText b = a;
        EXPECT_EQ(b, a);
        EXPECT_EQ(*b, text);
        b->append("!");
        EXPECT_EQ(*a, text);  // a copy is its own
        // Assigns over a text that is already held. From here b keeps text + "!" untouched until
        // the swap below.
        a = b;
        EXPECT_EQ(a, text + "!");
        a = std::nullopt;
        EXPECT_FALSE(a);
        a = "again";
        EXPECT_EQ(a.value(), "again");
        // An empty std::optional must clear the text held from "again", not turn it into an empty
        // string.
        a = std::optional<std::string>();
        EXPECT_FALSE(a);
        a = std::optional<std::string>(text);
        EXPECT_EQ(a, text);
        // Empty braces must mean absent, as they do for std::optional, and not a
        // default-constructed empty string.
        a = {};
        EXPECT_FALSE(a);
        // The arguments go to the string's count-and-character constructor, so 3 and 'y' give
        // "yyy". It is called on an absent value, which must become present.
        EXPECT_EQ(a.emplace(3, 'y'), "yyy");
        a.reset();
        // A second reset on an absent value must change nothing.
        a.reset();
        EXPECT_FALSE(a);
        // Here a is absent and b still holds text + "!", so the swap has to move both the text and
        // the absence across.
        a.swap(b);
        EXPECT_EQ(a, text + "!");
        EXPECT_FALSE(b);
    }
}

TEST(OptionalText, ComparesAndConvertsAsAnOptionalText) {
    const OptionalText a = "a", b = "b", none;
    // Absent orders before a present text, the rule std::optional follows too.
    EXPECT_LT(none, a);
    EXPECT_LT(a, b);
    EXPECT_EQ(a, "a");
    EXPECT_EQ(a, std::string("a"));
    EXPECT_NE(none, "");
    EXPECT_EQ(a, std::optional<std::string>("a"));
    // The same comparison with the operands reversed, so std::optional works on the left as well.
    EXPECT_EQ(std::optional<std::string>("a"), a);
    EXPECT_NE(none, std::optional<std::string>(""));
    const std::optional<std::string> plain = a;
    EXPECT_EQ(plain, std::optional<std::string>("a"));
    const std::optional<std::string> plainNone = none;
    EXPECT_FALSE(plainNone);
    // Equal sizes leave no room for a separate flag: absence has to be recorded within the bytes
    // of the string itself.
    EXPECT_EQ(sizeof(OptionalText), sizeof(std::string));
}

TEST(OptionalText, ReadsAndWritesAsAnOptionalTextMember) {
    // Through the tree road and the parsed-reply road alike: null and absent keys leave it
    // absent, an empty text stays empty, a number is a type error.
    const auto read = [](const char* text) { return Encounter::fromJson(Json::parse(text)); };
    const Encounter e = read(R"({"id":"e1","voided":false,"purpose":"","outcome":null,"status":"DONE"})");
    ASSERT_TRUE(e.purpose);
    EXPECT_EQ(*e.purpose, "");
    EXPECT_FALSE(e.outcome);
    // The key "type" is missing from the input while "outcome" is null, and both end up absent.
    EXPECT_FALSE(e.type);
    EXPECT_EQ(e.status, "DONE");
    const Json written = e.toJson();
    EXPECT_EQ(written["purpose"], "");
    // Writing keeps the difference as well: the absent outcome becomes null while the empty
    // purpose stays "".
    EXPECT_TRUE(written["outcome"].is_null());
    EXPECT_EQ(written["status"], "DONE");
    EXPECT_THROW(read(R"({"id":"e1","voided":false,"status":7})"), RecordReadError);

    // The same object goes through the parsed reply and readerOf instead of a Json tree, so a
    // difference between the two readers shows up here.
    const auto page = readJoinedPage<Encounter>(
        *JoinedPage::of(std::make_shared<const ParsedReply>(std::string_view(
                            R"({"data":[{"id":"e1","voided":false,"purpose":"","outcome":null,"status":"DONE"}]})")),
                        false),
        readerOf<Encounter>());
    ASSERT_EQ(page.data.size(), 1u);
    EXPECT_EQ(page.data[0].purpose, std::optional<std::string>(""));
    EXPECT_FALSE(page.data[0].outcome);
    EXPECT_EQ(page.data[0].status, "DONE");
}

TEST(DateTime, KeepsEveryFieldInTwelveBytes) {
    EXPECT_EQ(sizeof(DateTime), 12u);
    // Twelve bytes plus the optional's flag round up to sixteen, which holds only while DateTime
    // needs no more than four-byte alignment. An eight-byte member would break both sizes.
    EXPECT_EQ(sizeof(std::optional<DateTime>), 16u);
    // Large negative and positive years, the smallest and largest nonzero fractions, and a leap
    // day press on the packed fields from both sides.
    for (const DateTime& d : {DateTime::utc(-290000, 12, 31, 23, 59, 59, 999999),
                              DateTime::local(290000, 1, 1, 0, 0, 0, 1), DateTime::utc(2024, 2, 29, 12, 30, 45, 500000)}) {
        const DateTime copy = d;
        EXPECT_TRUE(copy.sameFields(d));
        EXPECT_EQ(DateTime::parseIso(d.toIsoString())->toIsoString(), d.toIsoString());
    }
    const DateTime d = DateTime::utc(-290000, 12, 31, 23, 59, 59, 999999);
    EXPECT_EQ(d.year(), -290000);
    EXPECT_EQ(d.month(), 12);
    EXPECT_EQ(d.day(), 31);
    EXPECT_EQ(d.hour(), 23);
    EXPECT_EQ(d.minute(), 59);
    EXPECT_EQ(d.second(), 59);
    EXPECT_EQ(d.microsecond(), 999999);
    EXPECT_TRUE(d.isUtc());
    // Crossing the year end of a negative year counts towards zero, from -290000 to -289999, and
    // the time of day with its microseconds is carried over unchanged.
    EXPECT_EQ(d.addDays(1).toIsoString(), "-289999-01-01T23:59:59.999999Z");
}

} // namespace compact_fields_test
