// The history holders' readers: the feed blocks of an audit list, the black-list rows and the
// diagnosis rows of one patient.
#include <gtest/gtest.h>

#include "core/lookup/history_providers.h"
#include "core/store/translator.h"
#include "core/templates/template_records.h"
#include "support/time_zone.h"

using namespace his;

namespace {
namespace HIS_LOCAL {

// Lays out one audit row as the three-slot array fromArray takes: the state, an object whose id
// and timestamp are the same number of milliseconds, and the action. A null action becomes a JSON
// null in the third slot, so the row keeps its length.
BaseAudit entry(const char* data, std::int64_t millis, const char* action) {
    Json row = Json::array({Json::parse(data), Json{{"id", millis}, {"timestamp", millis}}, action ? Json(action) : Json()});
    return BaseAudit::fromArray(row);
}

// Translator is one shared instance, so its table is emptied before each test and again
// afterwards; otherwise the words installed here would leak into other suites of the same binary.
class HistoryReaders : public ::testing::Test {
protected:
    void SetUp() override {
        Translator::instance().clear();
        // "Registered!" differs from the plain capitalised word on purpose: a test can then tell a
        // looked-up text from one that was only re-cased. Words missing here, such as "Active",
        // show as the key itself.
        Translator::instance().install("en", {{"Registered", "Registered!"}, {"True", "Yes"}, {"Black_list_reason", "Black-list reason"},
                                              {"Created", "Created"}});
        Translator::instance().setLanguage("en");
    }
    void TearDown() override { Translator::instance().clear(); }
    // Dates are asserted as local wall time, eight hours ahead of UTC: 1709773500000 ms is 01:05
    // UTC on 7 March 2024 and shows as 09:05.
    test::ScopedTimeZone zone{"Asia/Ulaanbaatar"};
};

} // namespace HIS_LOCAL

using HIS_LOCAL::HistoryReaders;

// A label is built as a translation key and then looked up. "blackListReason" becomes
// "Black_list_reason", which the table knows; "dateChanged" becomes "Date_changed", which it does
// not, so the key shows. "URLPath" has no lower-to-upper step, so it is not cut, only re-cased.
TEST_F(HistoryReaders, FieldLabelsAreCutAtEveryLowerUpperBoundary) {
    EXPECT_EQ(auditFieldLabel("blackListReason"), "Black-list reason");
    EXPECT_EQ(auditFieldLabel("dateChanged"), "Date_changed");
    EXPECT_EQ(auditFieldLabel("firstName"), "First_name");
    EXPECT_EQ(auditFieldLabel("URLPath"), "Urlpath");
    EXPECT_EQ(auditFieldLabel("status"), "Status");
    EXPECT_EQ(auditFieldLabel(""), "");
}

// Only a string with both date and time is formatted as a date; "2024-03-07" stays as it is. Other
// strings are capitalised word by word with their spacing kept and then looked up, so "REGISTERED"
// turns into "Registered" and comes out as "Registered!". Numbers and arrays show as their JSON
// text.
TEST_F(HistoryReaders, ValuesShowAsDatesNullOrTranslatedWords) {
    struct Case {
        const char* json;
        const char* language;
        const char* want;
    };
    const Case cases[] = {
        {R"("2024-03-07T09:05:00")", "en", "March 07, 2024 09:05"},
        {R"("2024-03-07T21:05:00")", "en", "March 07, 2024 21:05"},
        {R"("2024-03-07T21:05:00")", "mn", "2024 оны 03-р сарын 07 21:05"},
        {"null", "en", "null"},
        {"true", "en", "Yes"},
        {R"("REGISTERED")", "en", "Registered!"},
        {R"("in  progress")", "en", "In  Progress"},
        {R"("  ")", "en", "  "},
        {"12", "en", "12"},
        {R"([1,"a"])", "en", R"([1,"a"])"},
        {R"("2024-03-07")", "en", "2024-03-07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(auditValueText(Json::parse(c.json), c.language), QString::fromUtf8(c.want));
    }
}

// For a block, newText comes from the entry listed before it and oldText from the block's own
// entry. Swapping the two would still give the same number of lines, so the texts are checked as
// well as the fields.
TEST_F(HistoryReaders, EachBlockComparesItsStateWithTheOneListedBefore) {
    const std::map<std::string, Json> users = {{"u1", Json::parse(R"({"fullName":"Bat","code":"D1","imagePath":"p/u1.png"})")},
                                               {"u2", Json::parse(R"({"fullName":"Dorj","code":"D2"})")}};
    const std::vector<BaseAudit> audits = {
        HIS_LOCAL::entry(R"({"creatorUserId":"u1","status":"REGISTERED","note":"a","tags":[1]})", 1709773500000, "ADD"),
        HIS_LOCAL::entry(R"({"creatorUserId":"u1","modifierUserId":"u2","status":"ACTIVE","tags":[1],"ward":"W"})",
                         1709777100000, "MOD"),
        HIS_LOCAL::entry(R"({"modifierUserId":"u9"})", 1709780700000, nullptr),
    };
    const auto feed = auditFeed(audits, users, "en");
    ASSERT_EQ(feed.size(), 3u);
    EXPECT_EQ(feed[0].date, "March 07, 2024 09:05");
    EXPECT_TRUE(feed[0].created);
    // The first entry has no modifier, so its creator u1 is the actor. The second carries both ids
    // and shows Dorj, which means the modifier takes precedence.
    EXPECT_EQ(feed[0].actorName, "Bat");
    EXPECT_EQ(feed[0].actorCode, "#D1");
    EXPECT_EQ(feed[0].actorImage, "p/u1.png");
    // Nothing is listed before the first block, so there is no state to compare it with.
    EXPECT_TRUE(feed[0].lines.empty());

    EXPECT_FALSE(feed[1].created);
    EXPECT_EQ(feed[1].actorName, "Dorj");
    std::vector<std::string> fields;
    for (const auto& line : feed[1].lines) fields.push_back(line.field);
    // Fields of the block's own entry come first, then those found only in the entry before, which
    // puts "note" last. The equal creatorUserId and tags give no line.
    EXPECT_EQ(fields, (std::vector<std::string>{"status", "ward", "note"}));  // no line for modifierUserId
    EXPECT_EQ(feed[1].lines[0].newText, "Registered!");
    EXPECT_EQ(feed[1].lines[0].oldText, "Active");
    EXPECT_EQ(feed[1].lines[1].newText, "null");  // absent from the entry before
    // The flag tells a missing value apart from a string that merely reads "null", since the text
    // alone is the same for both.
    EXPECT_TRUE(feed[1].lines[1].newIsNull);
    EXPECT_EQ(feed[1].lines[1].oldText, "W");
    EXPECT_EQ(feed[1].lines[2].newText, "A");     // absent from this entry
    EXPECT_EQ(feed[1].lines[2].oldText, "null");

    // User u9 is not in the map. The block is still listed, with an empty name and a bare "#"
    // where the code would follow.
    EXPECT_EQ(feed[2].actorName, "");
    EXPECT_EQ(feed[2].actorCode, "#");
    EXPECT_EQ(feed[2].lines.size(), 4u);  // creatorUserId, status, tags, ward

    const auto mn = auditFeed(audits, users, "mn");
    EXPECT_EQ(mn[0].date, QString::fromUtf8("2024 оны 03-р сарын 07 09:05"));
}

// Objects are compared member by member. The path is joined with dots for the field and with " / "
// for the label, and the equal street gives no line.
TEST_F(HistoryReaders, NestedDifferencesGiveOneLinePerField) {
    const std::vector<BaseAudit> audits = {
        HIS_LOCAL::entry(R"({"address":{"city":"UB","street":"1"}})", 1000, "ADD"),
        HIS_LOCAL::entry(R"({"address":{"city":"Darkhan","street":"1"}})", 2000, "MOD"),
    };
    const auto feed = auditFeed(audits, {}, "en");
    ASSERT_EQ(feed[1].lines.size(), 1u);
    EXPECT_EQ(feed[1].lines[0].field, "address.city");
    EXPECT_EQ(feed[1].lines[0].label, "Address / City");
    EXPECT_EQ(feed[1].lines[0].newText, "Ub");
    EXPECT_EQ(feed[1].lines[0].oldText, "Darkhan");
}

// A row needs the blackListReason key with a value other than null. The first entry lacks the key
// and the second holds null, so both drop out; the empty string of the fourth still counts as a
// reason and gives a row.
TEST_F(HistoryReaders, BlackListRowsAreTheStatesThatCarryAReason) {
    const std::map<std::string, Json> users = {{"u1", Json::parse(R"({"id":"u1","fullName":"Bat D."})")}};
    const std::vector<BaseAudit> audits = {
        HIS_LOCAL::entry(R"({"firstName":"A"})", 1000, "ADD"),
        HIS_LOCAL::entry(R"({"blackListReason":null,"modifierUserId":"u1"})", 2000, "MOD"),
        HIS_LOCAL::entry(R"({"blackListReason":"Threat","modifierUserId":"u1"})", 3000, "MOD"),
        HIS_LOCAL::entry(R"({"blackListReason":"","modifierUserId":"u7"})", 4000, "MOD"),
    };
    const auto rows = blackListReasons(audits, users);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].reason, "Threat");
    // Audit timestamps are in milliseconds while DateTime counts microseconds here, hence the
    // factor: 3000 ms is 3,000,000 µs.
    EXPECT_EQ(rows[0].createdAt, DateTime::fromEpochMicros(3000 * 1000));
    ASSERT_TRUE(rows[0].createdBy);
    EXPECT_EQ(rows[0].toJson()["createdBy"]["fullName"], "Bat D.");
    EXPECT_EQ(rows[1].reason, "");
    // u7 is not among the users, so the author stays unset and toJson leaves the key out instead
    // of writing a null.
    EXPECT_FALSE(rows[1].createdBy);
    EXPECT_FALSE(rows[1].toJson().contains("createdBy"));
    EXPECT_EQ(rows[1].toJson()["createdAt"], rows[1].createdAt.toIsoString());
}

TEST_F(HistoryReaders, DiagnosisRowsGatherOneVisitOfThePatient) {
    // The diagnosis text sits under a5.value.value of the first result object. Creator and date
    // are the same for each row built here, so only archetype, patient, visit and text vary.
    const auto result = [](const char* archetype, const char* patient, const char* visit, const char* text) {
        return ArcheTypeResult::fromJson(Json{{"archetypeId", archetype}, {"patientId", patient}, {"visitId", visit},
                                              {"creatorUserId", "u1"}, {"dateCreated", "2024-05-01 10:00"},
                                              {"results", Json::array({Json{{"a5", {{"value", {{"value", text}}}}}}})}});
    };
    const std::vector<ArcheTypeResult> results = {
        result("6857e577d590854ab8815b41", "p1", "v1", "A00 - Cholera"),
        result("6858c988d590854ab8816f7b", "p2", "v9", "Z99 - Other patient"),
        result("6858cedfd590854ab8817006", "p1", "v1", "K1 - Complication"),
        result("6858c988d590854ab8816f7b", "p1", "v2", "B01 - Varicella"),
        result("6858d0eed590854ab8817024", "p1", "v1", "D1 - Differential"),
        result("6858cb42d590854ab8816fac", "p1", "v1", "S1 - Additional"),
        result("6858c988d590854ab8816f7b", "p1", "v1", "A01 - Typhoid"),
        result("000000000000000000000000", "p1", "v1", "X - Not a diagnosis"),
        ArcheTypeResult::fromJson(Json{{"archetypeId", "6857e577d590854ab8815b41"}, {"patientId", "p1"},
                                       {"visitId", "v2"}, {"results", Json::array({Json{{"a1", {{"value", "x"}}}}})}}),
    };
    const auto rows = readDiagnoseHistory(results, "p1");
    // Nine results shrink to two rows: those of p1 are grouped by visit, the one of p2 is skipped,
    // and the unknown archetype adds no row or text.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].visitId, "v1");
    EXPECT_EQ(rows[0].creatorUserId, "u1");
    EXPECT_EQ(rows[0].dateCreated, "2024-05-01 10:00");
    // Two archetype ids feed this one list, the texts keeping the order of the results: A00 comes
    // from the first id, A01 from the second.
    EXPECT_EQ(rows[0].primaryDiagnoses, (std::vector<std::string>{"A00 - Cholera", "A01 - Typhoid"}));
    EXPECT_EQ(rows[0].complication, std::vector<std::string>{"K1 - Complication"});
    EXPECT_EQ(rows[0].differentialDiagnosis, std::vector<std::string>{"D1 - Differential"});
    EXPECT_EQ(rows[0].secondaryDiagnoses, std::vector<std::string>{"S1 - Additional"});
    // The last result also belongs to v2 but has a1 in place of a5, so it adds no text, not even
    // an empty one.
    EXPECT_EQ(rows[1].primaryDiagnoses, std::vector<std::string>{"B01 - Varicella"});
    EXPECT_TRUE(readDiagnoseHistory(results, "p3").empty());
}

} // namespace
