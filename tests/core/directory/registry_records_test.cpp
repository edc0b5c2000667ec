// The location links, the examination file record and the chart point: key for key, in order.
#include <gtest/gtest.h>

#include "core/base/value_label_items.h"
#include "core/directory/registry_records.h"
#include "core/store/env.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

TEST(LocationLinks, LocationServiceReadsStrictlyAndWritesItsKeysInOrder) {
    // The empty dateCreated is part of the test: it reads as no date instead of failing the
    // record. The creatorUser object is accepted too, but its key does not appear among the
    // written ones.
    const Json in = Json::parse(R"({"id":"ls-1","voided":false,"dateCreated":"","dateChanged":"2024-05-01T08:30:00Z",
        "creatorUser":{"id":"u"},"locationId":"loc-1","serviceId":"srv-1","specialityId":"sp-1",
        "location":{"id":"loc-1","name":"Ward 3"},"service":{"id":"srv-1","name":"X-ray"}})");
    const auto r = LocationService::fromJson(in);
    EXPECT_FALSE(r.dateCreated);
    // Must hold before the next check dereferences the date.
    ASSERT_TRUE(r.dateChanged);
    EXPECT_EQ(r.dateChanged->toIsoString(), "2024-05-01T08:30:00.000Z");  // the zone it came in
    EXPECT_EQ(r.specialityId, "sp-1");
    const Json out = r.toJson();
    // The nested service is written before the location, the reverse of the input, so the order
    // comes from the writer and not from the map that was read.
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged",
                                                     "modifierUserId", "uuid", "dateVoided", "invalidatorUserId",
                                                     "voidReason", "voided", "locationId", "serviceId", "service",
                                                     "location", "specialityId"}));
    EXPECT_TRUE(out["dateCreated"].is_null());
    EXPECT_EQ(out["service"]["name"], "X-ray");
    EXPECT_EQ(out["location"]["name"], "Ward 3");

    // Both id and voided are required and must have the right kind. The four maps lack the id,
    // lack the flag, give the flag as text, and give the id as a number.
    for (const char* broken : {R"({"voided":false})", R"({"id":"ls-1"})", R"({"id":"ls-1","voided":"no"})",
                               R"({"id":5,"voided":false})"}) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(LocationService::fromJson(Json::parse(broken)), RecordReadError);
    }
    try {
        // A wrong kind in an optional field also fails the read, and the error names the field.
        // ADD_FAILURE is reached only when nothing was thrown, so a silent success cannot pass.
        LocationService::fromJson(Json::parse(R"({"id":"ls-1","voided":false,"serviceId":7})"));
        ADD_FAILURE() << "read a number as the service id";
    } catch (const RecordReadError& e) {
        EXPECT_EQ(e.key(), "serviceId");
    }
}

TEST(EquipmentRecord, ReadsEveryKeyAndWritesThemInOrder) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // Adjacent raw strings are joined into one text before parsing, so each piece has to carry its
    // own comma at the end.
    const Json device = Json::parse(R"({"id":"e1","voided":false,"name":"Sysmex XN","organizationId":"o1",)"
                                    R"("type":"ANALYZER","status":"ACTIVE","lastServiceDate":"2024-05-01T08:00:00Z",)"
                                    R"("dateCreated":"2024-05-01","creatorUser":{"id":"u"},"organization":{"id":"o1","name":"Central"},)"
                                    R"("equipmentSpecialities":[{"id":"sp1","name":"Cardiology"},{"id":"sp2","name":"Radiology"}],)"
                                    R"("imagePath":"x.png","serviceIds":[12,"A7"]})");
    const auto e = Equipment::fromJson(device);
    // Ids may arrive as numbers or as text and are kept as text in their given order, so 12
    // becomes "12" beside "A7".
    EXPECT_EQ(e.serviceIds, (std::vector<std::string>{"12", "A7"}));
    EXPECT_TRUE(e.specialityIds.empty());
    // The Z in the text makes this a UTC moment, while the bare date below is taken in the local
    // zone, which is why the test fixes the zone first.
    EXPECT_EQ(e.lastServiceDate, DateTime::utc(2024, 5, 1, 8, 0));
    EXPECT_EQ(e.dateCreated, DateTime::local(2024, 5, 1));  // a bare date is midnight
    EXPECT_EQ(e.getSpecialities(), "Cardiology, Radiology");
    EXPECT_EQ(e.organization->name, "Central");

    const Json out = e.toJson();
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged",
                                                     "modifierUserId", "uuid", "dateVoided", "invalidatorUserId",
                                                     "voidReason", "voided", "name", "organizationId", "locationId",
                                                     "type", "status", "lastServiceDate", "organization",
                                                     "equipmentSpecialities", "imagePath", "serviceIds",
                                                     "specialityIds"}));
    EXPECT_EQ(out["lastServiceDate"], "2024-05-01T08:00:00.000Z");
    // The input had no specialityIds, yet the key is written as an empty list and not as null.
    EXPECT_EQ(out["specialityIds"], Json::array());
    // What the record cache writes reads back as the same record.
    const auto again = Equipment::fromJson(out);
    // Comparing the JSON alone would miss a value that is misread in the same way both times, so
    // the dates and ids are also compared with the first record.
    EXPECT_EQ(again.toJson(), out);
    EXPECT_EQ(again.lastServiceDate, e.lastServiceDate);
    EXPECT_EQ(again.dateCreated, e.dateCreated);
    EXPECT_EQ(again.serviceIds, e.serviceIds);

    // Id and voided are enough to read an equipment record. The unreadable service date is
    // dropped, and the missing list of specialities gives empty text from the getter and [] in the
    // output.
    const auto bare = Equipment::fromJson(Json::parse(R"({"id":"e2","voided":true,"lastServiceDate":"soon"})"));
    EXPECT_FALSE(bare.lastServiceDate);
    EXPECT_EQ(bare.getSpecialities(), "");
    EXPECT_EQ(bare.toJson()["equipmentSpecialities"], Json::array());
}

TEST(EquipmentRecord, RefusesAMapWithoutTextIdOrVoidedFlagAndWrongKinds) {
    // Each pair holds a map with one thing wrong and the key that the error must name. A list or
    // an object in place of the expected kind is refused just as a missing required key is.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"id":"e1"})", "voided"},
        {R"({"id":1,"voided":false})", "id"},
        {R"({"id":"e1","voided":"no"})", "voided"},
        {R"({"id":"e1","voided":false,"name":["x"]})", "name"},
        {R"({"id":"e1","voided":false,"serviceIds":"s1"})", "serviceIds"},
        {R"({"id":"e1","voided":false,"equipmentSpecialities":{}})", "equipmentSpecialities"},
    };
    for (const auto& [json, key] : cases) {
        try {
            Equipment::fromJson(Json::parse(json));
            ADD_FAILURE() << "read " << json;
        } catch (const RecordReadError& e) {
            // Checking the key as well as the type shows that the read failed for the intended
            // reason and not for some other field.
            EXPECT_EQ(e.key(), key) << json;
        }
    }
}

TEST(LocationLinks, LocationPractitionerReadsTheBaseLeniently) {
    // The map has neither id nor voided, the two keys that LocationService insists on. Here the
    // flag falls back to false and the id key is still written.
    const auto r = LocationPractitioner::fromJson(Json::parse(
        R"({"practitionerId":"p-1","locationId":"loc-1","creatorUser":{"id":"u-1"},"location":{"id":"loc-1"}})"));
    EXPECT_FALSE(r.voided);
    ASSERT_TRUE(r.creatorUser);  // kept, though not written
    EXPECT_EQ((*r.creatorUser)["id"], "u-1");
    EXPECT_EQ(keysOf(r.toJson()), (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged",
                                                            "modifierUserId", "uuid", "dateVoided",
                                                            "invalidatorUserId", "voidReason", "voided",
                                                            "practitionerId", "locationId", "location"}));
}

// The download address is built from BASE_URL, so the environment is loaded before each test here
// and reset afterwards, which keeps this value from reaching other tests.
class FileExamItemTest : public ::testing::Test {
protected:
    void SetUp() override { Env::loadFromText("BASE_URL=https://his.example:8443\n"); }
    void TearDown() override { Env::reset(); }
};

TEST_F(FileExamItemTest, ReadsAndWritesItsKeys) {
    // The description is read into the record but is not among the five written keys, and neither
    // is creatorUser. A record that is written and read back therefore loses its description.
    const auto r = FileExamItem::fromJson(Json::parse(R"({"mediaType":"application/pdf","name":"scan.pdf",
        "description":"CT","creatorUserId":"u-1","creatorUser":{"id":"u-1"},"base64":"QUJD"})"));
    EXPECT_FALSE(r.createdAt);
    EXPECT_EQ(r.description, "CT");
    const Json out = r.toJson();
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"createdAt", "mediaType", "name", "creatorUserId", "base64"}));
    EXPECT_TRUE(out["createdAt"].is_null());
    // An unreadable date leaves createdAt unset, while a name of the wrong kind, two lines below,
    // fails the whole read.
    EXPECT_FALSE(FileExamItem::fromJson(Json::parse(R"({"createdAt":"yesterday"})")).createdAt);
    EXPECT_TRUE(FileExamItem::fromJson(Json::parse(R"({"createdAt":"2024-05-01T08:30:00Z"})")).createdAt);
    EXPECT_THROW(FileExamItem::fromJson(Json::parse(R"({"name":5})")), RecordReadError);
}

TEST_F(FileExamItemTest, TheDownloadAddress) {
    // A null mediaType or name leaves that field unset on the item. An address of nullopt means
    // that no address is given at all, which differs from the empty text in the second case.
    struct Case {
        const char* mediaType;
        const char* name;
        std::string id;
        std::optional<std::string> address;
    };
    // For the media type "image" the name already is the address and is returned as it stands, or
    // as empty text when unset. Otherwise the address is BASE_URL, the download path, the id and
    // the name. Id and name are percent-encoded: "v 1?" becomes "v%201%3F", and the slashes in
    // "../x/y.pdf" become %2F, so the name stays one path segment. The ids "v/../1" and "v\n1"
    // give no address.
    const Case cases[] = {
        {"image", "https://pacs.example/img/1.png", "v-1", "https://pacs.example/img/1.png"},
        {"image", nullptr, "v-1", ""},
        {"image/png", "a.png", "v-1", "https://his.example:8443/file/exam/download/v-1/a.png"},
        {nullptr, "scan 1&2.pdf", "v 1?", "https://his.example:8443/file/exam/download/v%201%3F/scan%201%262.pdf"},
        {nullptr, "../x/y.pdf", "v-1", "https://his.example:8443/file/exam/download/v-1/..%2Fx%2Fy.pdf"},
        {nullptr, "a.pdf", "v/../1", std::nullopt},
        {nullptr, "a.pdf", std::string("v\n1"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        FileExamItem item;
        if (c.mediaType) item.mediaType = c.mediaType;
        if (c.name) item.name = c.name;
        EXPECT_EQ(item.getFileUrl(c.id), c.address);
    }
}

TEST(ValueLabelItems, TheChartPointWritesFiveKeys) {
    // With a single argument the value goes to y, and x falls back to 0. The unset text and date
    // are written as null, so the five keys are there for a bare point too.
    const Json bare = ChartData(5).toJson();
    EXPECT_EQ(keysOf(bare), (std::vector<std::string>{"x", "y", "stringValue", "dateValue", "seriesLabel"}));
    EXPECT_EQ(bare["x"], 0);
    EXPECT_EQ(bare["y"], 5);
    EXPECT_TRUE(bare["dateValue"].is_null());
    EXPECT_TRUE(bare["stringValue"].is_null());
    const Json full = ChartData(2.5, 1, QStringLiteral("Mon"), DateTime::utc(2024, 5, 1), 0xFF00FF00u,
                                QStringLiteral("Monday"))
                          .toJson();
    EXPECT_EQ(full["stringValue"], "Mon");
    EXPECT_EQ(full["seriesLabel"], "Monday");
    EXPECT_TRUE(full["dateValue"].is_string());
    EXPECT_EQ(full.size(), 5u);  // the colour is not written
    // Two arguments suffice for an item; its description is then empty text.
    EXPECT_EQ(DropdownItem(QStringLiteral("A"), QStringLiteral("a")).description, QString(""));
}

} // namespace

TEST(AddressModelBig, WritesItsTenKeysInOrderAndReadsOnlyTexts) {
    // The input keys are out of order and half of the ten are missing. The output restores the
    // fixed order and writes null for each missing one.
    const auto address = AddressModelBig::fromJson(Json::parse(
        R"({"door":"7","country":"Mongolia","type":"Home_address","aimagCity":"11","street":"Peace"})"));
    EXPECT_EQ(address.toJson().dump(),
              R"({"type":"Home_address","country":"Mongolia","aimagCity":"11","soumDistrict":null,"bagKhoroo":null,)"
              R"("khoroolol":null,"street":"Peace","town":null,"apartment":null,"door":"7"})");
    for (const char* key : {"type", "country", "aimagCity", "soumDistrict", "bagKhoroo", "khoroolol", "street", "town",
                            "apartment", "door"}) {
        // A new object for each key, so the number under test is the only entry. Missing keys do
        // not fail a read, which means the error can come from the wrong kind alone.
        Json wrong = Json::object();
        wrong[key] = 5;
        try {
            AddressModelBig::fromJson(wrong);
            ADD_FAILURE() << key;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.key(), key);
        }
    }
}

TEST(AddressModelBig, TheFullAddressJoinsFivePartsWithOneBlankEach) {
    AddressModelBig countryOnly;
    countryOnly.country = "Mongolia";
    // Missing parts count as empty text and their separators stay. Five parts have four blanks
    // between them, so a country alone is followed by four blanks.
    EXPECT_EQ(countryOnly.getFullAddress(), "Mongolia    ");
    // Street and door are filled in to show that they do not enter the joined address, although
    // both are read and written as keys.
    const auto whole = AddressModelBig::fromJson(Json::parse(R"({"country":"Mongolia","aimagCity":"11",
        "soumDistrict":"02","bagKhoroo":"5","apartment":"45-6","street":"left out","door":"left out"})"));
    EXPECT_EQ(whole.getFullAddress(), "Mongolia 11 02 5 45-6");
    // With no part set, only the four separators remain.
    EXPECT_EQ(AddressModelBig().getFullAddress(), "    ");
}
