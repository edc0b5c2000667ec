// Table entries that check a key without keeping it, and numbers kept as sent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"

using namespace his;

namespace checked_fields_test {

struct CheckedNote : BaseBody {
    HIS_RECORD_ROOT(CheckedNote)
    std::optional<std::string> note;
    std::optional<Json> weight;
};

// The "author" and "codes" entries name a type but no member, so a read checks their JSON type and
// then drops the value. That leaves nothing to write back, while "note" and "weight" have members
// and come out again.
void CheckedNote::describe(Schema<CheckedNote>& s) {
    s.field("note", &CheckedNote::note)
        .checked<std::string>("author")
        .checked<std::vector<std::int64_t>>("codes")
        .number("weight", &CheckedNote::weight);
}
HIS_RECORD_DEFAULTS(CheckedNote)

TEST(CheckedFields, CheckedKeysAreReadButNotKeptOrWritten) {
    const auto n = CheckedNote::fromJson(Json::parse(R"({"author":"Bat","codes":[1,2],"note":"n","weight":70})"));
    EXPECT_EQ(n.toJson().dump(), R"({"note":"n","weight":70})");
    // A null passes the check on "author". The unset members are written as null, not left out.
    EXPECT_EQ(CheckedNote::fromJson(Json::parse(R"({"author":null})")).toJson().dump(), R"({"note":null,"weight":null})");

    const std::pair<const char*, const char*> bad[] = {
        {R"({"author":1})", "author"}, {R"({"codes":[1,"2"]})", "codes"}, {R"({"weight":"70"})", "weight"}};
    for (const auto& [json, key] : bad) {
        try {
            (void)CheckedNote::fromJson(Json::parse(json));
            // Reached only when the read did not throw, so a bad type that slips through fails the
            // test instead of passing silently.
            ADD_FAILURE() << json;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.key(), key) << json;
        }
    }
}

TEST(CheckedFields, NumbersKeepTheirKind) {
    // 18446744073709551615 is 2^64 - 1, which fits neither a signed 64-bit integer nor, exactly, a
    // double.
    const std::pair<const char*, Json::value_t> cases[] = {
        {"70", Json::value_t::number_unsigned},
        {"-3", Json::value_t::number_integer},
        {"70.0", Json::value_t::number_float},
        {"18446744073709551615", Json::value_t::number_unsigned},
    };
    for (const auto& [number, kind] : cases) {
        const auto n = CheckedNote::fromJson(Json::parse(std::string(R"({"weight":)") + number + "}"));
        ASSERT_TRUE(n.weight) << number;
        EXPECT_EQ(n.weight->type(), kind) << number;
        // Comparing text catches what a numeric comparison would miss: 70.0 must not come back as
        // 70.
        EXPECT_EQ(n.toJson()["weight"].dump(), number) << number;
    }
}

} // namespace checked_fields_test
