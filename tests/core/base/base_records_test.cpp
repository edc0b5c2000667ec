/*
 * Pins the JSON form of the shared base records and of the small request bodies. Records are read
 * with fromJson and written with toJson, and the tests treat key order, null keys and date text as
 * part of the contract. A value of the wrong kind raises RecordReadError carrying the record and
 * the key, so callers can tell what failed. Tests that depend on local time fix the zone first.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/base_bodies.h"
#include "core/base/base_table.h"
#include "core/base/request_type.h"
#include "core/base/schema.h"
#include "support/time_zone.h"
#include "core/base/log.h"
#include "support/record_keys.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

// The keys each of these records writes first, in this order. They are compared as a list, so
// moving a key fails the test as surely as dropping one.
const std::vector<std::string> kIdKeys = {"id", "dateCreated", "creatorUserId", "dateChanged",
                                          "modifierUserId", "uuid"};

// Reading an empty object must succeed, and writing it must still give every key. A record's own
// keys follow the shared six, and AllergyModel adds "name" after all the voidable ones.
TEST(BaseRecords, EmptyObjectReadsEmptyAndWritesEveryKeyInOrder) {
    struct Case {
        const char* name;
        Json written;
        std::vector<std::string> ownKeys;
    };
    const Case cases[] = {
        {"BaseTableId", BaseTableId::fromJson(Json::object()).toJson(), {}},
        {"BaseTableVoid", BaseTableVoid::fromJson(Json::object()).toJson(),
         {"dateVoided", "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser"}},
        {"BaseTableRetire", BaseTableRetire::fromJson(Json::object()).toJson(),
         {"dateRetired", "invalidatorUserId", "retireReason", "retired"}},
        {"AllergyModel", AllergyModel::fromJson(Json::object()).toJson(),
         {"dateVoided", "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser",
          "name"}},
    };
    for (const auto& c : cases) {
        // A copy, so that one case's own keys don't carry over into the next.
        auto expected = kIdKeys;
        expected.insert(expected.end(), c.ownKeys.begin(), c.ownKeys.end());
        EXPECT_EQ(his::test::keysOf(c.written), expected) << c.name;
        for (auto it = c.written.begin(); it != c.written.end(); ++it) {
            // These two flags are plain booleans with no empty state, so they are written as false
            // where other keys are null.
            if (it.key() == "voided" || it.key() == "retired")
                EXPECT_EQ(*it, false) << c.name << " " << it.key();
            else
                EXPECT_TRUE(it->is_null()) << c.name << " " << it.key();
        }
    }
}

TEST(BaseRecords, NullBooleansReadAsFalse) {
    EXPECT_FALSE(BaseTableVoid::fromJson(Json::parse(R"({"voided":null})")).voided);
    EXPECT_TRUE(BaseTableVoid::fromJson(Json::parse(R"({"voided":true})")).voided);
    EXPECT_FALSE(BaseTableRetire::fromJson(Json::parse(R"({"retired":null})")).retired);
}

// A time ending in Z is converted: 02:00 UTC becomes 10:00 at +8 hours. A time without a zone is
// taken as already local and keeps its 09:30. Both are written without a zone mark, so the text
// alone no longer tells which zone it was in.
TEST(BaseRecords, UniversalDatesReadAsLocalTimeAndWriteWithoutZone) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto r = BaseTableVoid::fromJson(
        Json::parse(R"({"id":"a1","dateCreated":"2024-05-01T02:00:00.000Z","dateVoided":"2024-05-01 09:30"})"));
    ASSERT_TRUE(r.dateCreated);
    EXPECT_FALSE(r.dateCreated->isUtc());
    const auto j = r.toJson();
    EXPECT_EQ(j["dateCreated"], "2024-05-01T10:00:00.000");
    EXPECT_EQ(j["dateVoided"], "2024-05-01T09:30:00.000");
    EXPECT_EQ(j["id"], "a1");
}

// The text lists its keys in writing order, because the comparison is on dumped text. It also
// covers a fraction of six digits, which must not be cut to three, nested user maps and non-Latin
// letters.
TEST(BaseRecords, RoundTripKeepsEveryValue) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto text = R"({"id":"7","dateCreated":"2024-05-01T10:00:00.000","creatorUserId":"u1",)"
                      R"("dateChanged":"2024-05-02T10:00:00.123456","modifierUserId":"u2","uuid":"x",)"
                      R"("dateVoided":null,"invalidatorUserId":null,"voidReason":"dup","voided":true,)"
                      R"("creatorUser":{"id":"u1","name":"Болд"},"modifierUser":null,"name":"Peanut"})";
    EXPECT_EQ(AllergyModel::fromJson(Json::parse(text)).toJson().dump(), Json::parse(text).dump());
}

TEST(BaseRecords, RetireDateIsReadLenientlyOtherDatesStrictly) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    std::vector<std::string> printed;
    // The sink holds a reference to the local list, so it has to be cleared before the test
    // returns; a later line would otherwise write into a list that is gone.
    diag::setSink([&](diag::Stream, std::string_view line) { printed.emplace_back(line); });

    const auto ok = BaseTableRetire::fromJson(Json::parse(R"({"dateRetired":"2024-01-01T00:00:00Z"})"));
    ASSERT_TRUE(ok.dateRetired);
    EXPECT_EQ(ok.dateRetired->toIsoString(), "2024-01-01T08:00:00.000");

    // An unreadable retire date leaves the field empty and prints one line, and the rest of the
    // record is still read.
    const auto bad = BaseTableRetire::fromJson(Json::parse(R"({"id":"5","dateRetired":"soon"})"));
    EXPECT_FALSE(bad.dateRetired);
    EXPECT_EQ(bad.id, "5");
    EXPECT_EQ(printed.size(), 1u);
    diag::setSink({});

    // Any failure to throw must be caught by FAIL here, since the same text "soon" was accepted
    // for dateRetired just above.
    try {
        BaseTableRetire::fromJson(Json::parse(R"({"dateCreated":"soon"})"));
        FAIL() << "expected a read error";
    } catch (const RecordReadError& e) {
        EXPECT_EQ(e.record(), "BaseTableRetire");
        EXPECT_EQ(e.key(), "dateCreated");
    }
}

// Nothing is converted between kinds: 42 is not taken as the text "42", nor "yes" as true. The
// error names the record being read, AllergyModel, even when the key is one of the shared ones
// such as "id".
TEST(BaseRecords, WrongJsonTypesFailNamingTheKey) {
    struct Case {
        const char* json;
        const char* key;
    };
    const Case cases[] = {
        {R"({"id":42})", "id"},
        {R"({"voided":"yes"})", "voided"},
        {R"({"creatorUser":[1]})", "creatorUser"},
        {R"({"dateChanged":20240101})", "dateChanged"},
        {R"({"name":{"mn":"x"}})", "name"},
    };
    for (const auto& c : cases) {
        try {
            AllergyModel::fromJson(Json::parse(c.json));
            ADD_FAILURE() << c.json << " read without error";
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.key(), c.key) << c.json;
            EXPECT_EQ(e.record(), "AllergyModel") << c.json;
        }
    }
    EXPECT_EQ(AllergyModel::fromJson(Json::parse(R"({"id":"42"})")).id, "42");
    EXPECT_THROW(AllergyModel::fromJson(Json::parse("[1,2]")), RecordReadError);
}

// A registration-like body built on CreateBody carries its marker first.
struct MarkedBody : CreateBody {
    // Only the marker is passed on; the body's own fields are added in toJson.
    MarkedBody() : CreateBody(RequestType::patientCreate) {}
    Json toJson() const override {
        // The base must write first: keys keep their order of insertion, so adding firstName
        // earlier would push the marker out of first place.
        Json j = CreateBody::toJson();
        j["firstName"] = "Bat";
        return j;
    }
};

TEST(BaseRecords, CreateBodyWritesItsMarkerFirst) {
    const auto j = MarkedBody().toJson();
    EXPECT_EQ(j.begin().key(), "requestType");
    EXPECT_EQ(j.dump(), R"({"requestType":"patientCreate","firstName":"Bat"})");
    // Without a request type the marker key is still written, as null.
    EXPECT_EQ(CreateBody().toJson().dump(), R"({"requestType":null})");
}

TEST(BaseRecords, SmallBodiesAndTextForms) {
    EXPECT_EQ(DeleteBody("duplicate").toJson().dump(), R"({"reason":"duplicate"})");
    const auto rb = ResponseBody::fromJson(Json::parse(R"({"action":"RECEIVE","message":"ok"})"));
    EXPECT_EQ(rb.toJson().dump(), R"({"action":"RECEIVE","message":"ok"})");
    // The arguments go by position, with the void fields last: who voided it, the reason and the
    // flag.
    BaseTableVoid v("9", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt, "u3", "wrong", true);
    // The text form shows the id and the void fields only, and prints an empty value as the word
    // null.
    EXPECT_EQ(v.toString(),
              "BaseTableVoid(id: 9, dateVoided: null, invalidatorUserId: u3, voidReason: wrong, voided: true)");
    EXPECT_EQ(BaseTableRetire().toString(),
              "BaseTableRetire(id: null, dateRetired: null, invalidatorUserId: null, retireReason: null, "
              "retired: false)");
}

// Each listed type must come back from its own name. The lookup is exact, so a capital first
// letter or empty text gives no value instead of an error.
TEST(RequestType, NamesRoundTripExactly) {
    for (auto t : {RequestType::labCreate, RequestType::radiologyCreate, RequestType::admissionQueueCreate,
                   RequestType::patientCreate, RequestType::bedUpdate})
        EXPECT_EQ(requestTypeFromString(requestTypeName(t)), t);
    EXPECT_FALSE(requestTypeFromString("PatientCreate"));
    EXPECT_FALSE(requestTypeFromString(""));
}

} // namespace
