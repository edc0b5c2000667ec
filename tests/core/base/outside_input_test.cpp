// Numbers and nesting from outside: values beyond the range of their type, and texts nested
// deeper than the parse limit, are clear errors of the reader, never wrapped values or crashes.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/app/auth_records.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/json_parse.h"
#include "core/base/list_response.h"
#include "core/net/ids_map.h"
#include "core/net/request_helper.h"
#include "core/patient/patient.h"

using namespace his;

namespace {

// Gives depth openers followed by as many closers, so nested(2) is [[]].
std::string nested(int depth, char open = '[', char close = ']') {
    return std::string(std::size_t(depth), open) + std::string(std::size_t(depth), close);
}

// The innermost map needs a value to be valid JSON, hence the 1: depth 2 gives {"a":{"a":1}}.
std::string nestedMaps(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    return text + std::string(std::size_t(depth), '}');
}

// Numbers and dates that are well-formed JSON but too large for their field must end in an error
// that names the key, and the values right at the edge must still read.
TEST(OutsideInput, ReadersNameTheKeyOfAValueBeyondItsRange) {
    struct Case {
        const char* name;
        std::string text;
        // Wraps the different readers in one signature, so that a single table can hold records,
        // audit rows, pages and users.
        std::function<void(const Json&)> read;
        const char* key;  // nullptr: reads
    };
    const auto patient = [](const Json& j) { (void)Patient::fromJson(j); };
    const auto audit = [](const Json& j) { (void)AppointmentAudit::fromArray(j); };
    const auto slotAudit = [](const Json& j) { (void)AppointmentSlotAudit::fromArray(j); };
    const auto page = [](const Json& j) { (void)ListResponse<Patient>::fromJson(j, readerOf<Patient>()); };
    const auto user = [](const Json& j) { (void)LoggedUser::fromJson(j); };
    // The stamp is spliced in as raw text, which lets a row carry a number beyond signed 64 bits.
    // The result is a three-part audit row: the entity, the revision with its timestamp, and the
    // kind of change.
    const auto auditRow = [](const char* stamp) {
        return std::string(R"([{"id":"a1"},{"timestamp":)") + stamp + R"(,"id":"x"},"UPDATE"])";
    };
    // Instants are counted in microseconds in a signed 64-bit number, which ends at
    // 294247-01-10T04:00:54.775807Z. Audit stamps arrive in milliseconds and are multiplied by
    // 1000, so the int64 maximum is already too large as a stamp, while the same number is
    // accepted as an expiry.
    const Case cases[] = {
        {"zoned date beyond the last instant", R"({"id":"1","birthTime":"300000-01-01T00:00:00Z"})", patient,
         "birthTime"},
        {"zoned date before the first instant", R"({"id":"1","birthTime":"-300000-01-01T00:00:00Z"})", patient,
         "birthTime"},
        {"the last instant", R"({"id":"1","birthTime":"294247-01-10T04:00:54.775807Z"})", patient, nullptr},
        {"one microsecond past it", R"({"id":"1","birthTime":"294247-01-10T04:00:54.775808Z"})", patient,
         "birthTime"},
        {"audit stamp at the 64-bit end", auditRow("9223372036854775807"), audit, "timestamp"},
        {"audit stamp below the 64-bit start", auditRow("-9223372036854775808"), audit, "timestamp"},
        {"audit stamp beyond signed 64 bits", auditRow("18446744073709551615"), slotAudit, "timestamp"},
        {"audit stamp in range", auditRow("1714536000000"), slotAudit, nullptr},
        {"page counter beyond int", R"({"page":99999999999,"data":[]})", page, "page"},
        {"expiry beyond signed 64 bits", R"({"exp":18446744073709551615})", user, "exp"},
        {"expiry at the 64-bit end", R"({"exp":9223372036854775807})", user, nullptr},
    };
    for (const auto& c : cases) {
        const Json value = Json::parse(c.text);
        // Rows without a key are the values that must read. They go first and skip the try block,
        // where reading without an error counts as a failure.
        if (!c.key) {
            EXPECT_NO_THROW(c.read(value)) << c.name;
            continue;
        }
        try {
            c.read(value);
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.key(), c.key) << c.name << ": " << e.what();
        }
    }
}

TEST(OutsideInput, AuditStampsInRangeBecomeTheirInstant) {
    const auto row = AppointmentSlotAudit::fromArray(
        Json::parse(R"([{"id":"s1"},{"timestamp":-9223372036854775,"id":"x"},"INSERT"])"));
    EXPECT_EQ(row.timestamp.toEpochMicros(), -9223372036854775000);
}

TEST(OutsideInput, TextNestedDeeperThanTheLimitIsRefusedAtTheParse) {
    struct Case {
        const char* name;
        std::string text;
        JsonParseFailure failure;
    };
    // The limit itself is accepted and one level more is refused, for lists and maps alike. The
    // row with 12,000 openers and no closers is reported as too deep, not malformed, because the
    // limit is hit before the missing end is noticed.
    const Case cases[] = {
        {"lists at the limit", nested(kJsonNestingLimit), JsonParseFailure::none},
        {"lists one past it", nested(kJsonNestingLimit + 1), JsonParseFailure::tooDeep},
        {"maps at the limit", nestedMaps(kJsonNestingLimit), JsonParseFailure::none},
        {"maps one past it", nestedMaps(kJsonNestingLimit + 1), JsonParseFailure::tooDeep},
        {"a reply 12,000 levels deep", R"({"id":"1","visit":{"notes":)" + nested(12000) + "}}",
         JsonParseFailure::tooDeep},
        {"deep but not JSON", nested(12000).substr(0, 12000), JsonParseFailure::tooDeep},
        {"not JSON", "{\"a\":", JsonParseFailure::malformed},
    };
    // Keeps every value, so the filtered parse has to give the same outcome as the plain one. It
    // exists only to run the parse with a callback.
    const Json::parser_callback_t everything = [](int, Json::parse_event_t, Json&) { return true; };
    for (const auto& c : cases) {
        for (const bool filtered : {false, true}) {
            const JsonParsed parsed = parseJsonLimited(c.text, filtered ? everything : nullptr);
            EXPECT_EQ(parsed.failure, c.failure) << c.name << (filtered ? " (filtered)" : "");
            // The three parts of the result must agree: a failure goes with a discarded value and
            // an error text, success with neither.
            EXPECT_EQ(parsed.value.is_discarded(), c.failure != JsonParseFailure::none) << c.name;
            EXPECT_EQ(parsed.error.empty(), c.failure == JsonParseFailure::none) << c.name;
        }
    }
    // The same refusal in two styles: one wrapper throws, the other returns a discarded value that
    // its caller has to test for.
    EXPECT_THROW(parseJsonOrThrow(nested(300)), std::runtime_error);
    EXPECT_TRUE(parseJsonOrDiscarded(nested(300)).is_discarded());
}

TEST(OutsideInput, TheEntityMapReaderRefusesDeepRecords) {
    EXPECT_THROW(IdsMapResponse::fromText(R"({"patients":{"p1":)" + nested(12000) + "}}"), RecordReadError);
    // 200 lists inside three maps make 203 levels, which stays within the limit and shows that
    // moderate depth is still read.
    const auto fine = IdsMapResponse::fromText(R"({"patients":{"p1":{"x":)" + nested(200) + "}}}");
    EXPECT_EQ(fine.patients.size(), 1u);
}

} // namespace
