// The location links, the examination file record and the chart point: key for key, in order.
#include <gtest/gtest.h>

#include "core/base/value_label_items.h"
#include "core/directory/registry_records.h"
#include "core/store/env.h"
#include "support/record_keys.h"

using namespace his;
using his::test::keysOf;

namespace {

TEST(LocationLinks, LocationServiceReadsStrictlyAndWritesItsKeysInOrder) {
    const Json in = Json::parse(R"({"id":"ls-1","voided":false,"dateCreated":"","dateChanged":"2024-05-01T08:30:00Z",
        "creatorUser":{"id":"u"},"locationId":"loc-1","serviceId":"srv-1","specialityId":"sp-1",
        "location":{"id":"loc-1","name":"Ward 3"},"service":{"id":"srv-1","name":"X-ray"}})");
    const auto r = LocationService::fromJson(in);
    EXPECT_FALSE(r.dateCreated);
    ASSERT_TRUE(r.dateChanged);
    EXPECT_EQ(r.dateChanged->toIsoString(), "2024-05-01T08:30:00.000Z");  // the zone it came in
    EXPECT_EQ(r.specialityId, "sp-1");
    const Json out = r.toJson();
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged",
                                                     "modifierUserId", "uuid", "dateVoided", "invalidatorUserId",
                                                     "voidReason", "voided", "locationId", "serviceId", "service",
                                                     "location", "specialityId"}));
    EXPECT_TRUE(out["dateCreated"].is_null());
    EXPECT_EQ(out["service"]["name"], "X-ray");
    EXPECT_EQ(out["location"]["name"], "Ward 3");

    for (const char* broken : {R"({"voided":false})", R"({"id":"ls-1"})", R"({"id":"ls-1","voided":"no"})",
                               R"({"id":5,"voided":false})"}) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(LocationService::fromJson(Json::parse(broken)), RecordReadError);
    }
    try {
        LocationService::fromJson(Json::parse(R"({"id":"ls-1","voided":false,"serviceId":7})"));
        ADD_FAILURE() << "read a number as the service id";
    } catch (const RecordReadError& e) {
        EXPECT_EQ(e.key(), "serviceId");
    }
}

TEST(EquipmentRecord, ReadsItsKeysAndGivesTheReplyBackUnchanged) {
    const Json device = Json::parse(R"({"id":"e1","voided":false,"name":"Sysmex XN","organizationId":"o1","locationId":"l1",)"
                                    R"("type":"ANALYZER","status":"ACTIVE","lastServiceDate":"2025-03-03T06:05:00.000Z",)"
                                    R"("imagePath":"x.png","serviceIds":["s1",2],"specialityIds":[]})");
    const auto e = Equipment::fromJson(device);
    EXPECT_EQ(e.id, "e1");
    EXPECT_EQ(e.name, "Sysmex XN");
    EXPECT_EQ(e.type, "ANALYZER");
    ASSERT_TRUE(e.lastServiceDate);
    EXPECT_TRUE(e.lastServiceDate->isUtc());
    EXPECT_EQ(e.toJson().dump(), device.dump());
    EXPECT_FALSE(Equipment::fromJson(Json::parse(R"({"lastServiceDate":"soon"})")).lastServiceDate);
    for (const char* json : {R"({"id":1})", R"({"name":["x"]})", R"({"status":false})", R"({"locationId":{}})", R"([])"})
        EXPECT_THROW(Equipment::fromJson(Json::parse(json)), RecordReadError) << json;
}

TEST(LocationLinks, LocationPractitionerReadsTheBaseLeniently) {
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

class FileExamItemTest : public ::testing::Test {
protected:
    void SetUp() override { Env::loadFromText("BASE_URL=https://his.example:8443\n"); }
    void TearDown() override { Env::reset(); }
};

TEST_F(FileExamItemTest, ReadsAndWritesItsKeys) {
    const auto r = FileExamItem::fromJson(Json::parse(R"({"mediaType":"application/pdf","name":"scan.pdf",
        "description":"CT","creatorUserId":"u-1","creatorUser":{"id":"u-1"},"base64":"QUJD"})"));
    EXPECT_FALSE(r.createdAt);
    EXPECT_EQ(r.description, "CT");
    const Json out = r.toJson();
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"createdAt", "mediaType", "name", "creatorUserId", "base64"}));
    EXPECT_TRUE(out["createdAt"].is_null());
    EXPECT_FALSE(FileExamItem::fromJson(Json::parse(R"({"createdAt":"yesterday"})")).createdAt);
    EXPECT_TRUE(FileExamItem::fromJson(Json::parse(R"({"createdAt":"2024-05-01T08:30:00Z"})")).createdAt);
    EXPECT_THROW(FileExamItem::fromJson(Json::parse(R"({"name":5})")), RecordReadError);
}

TEST_F(FileExamItemTest, TheDownloadAddress) {
    struct Case {
        const char* mediaType;
        const char* name;
        std::string id;
        std::optional<std::string> address;
    };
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
    EXPECT_EQ(DropdownItem(QStringLiteral("A"), QStringLiteral("a")).description, QString(""));
}

} // namespace

TEST(AddressModelBig, WritesItsTenKeysInOrderAndReadsOnlyTexts) {
    const auto address = AddressModelBig::fromJson(Json::parse(
        R"({"door":"7","country":"Mongolia","type":"Home_address","aimagCity":"11","street":"Peace"})"));
    EXPECT_EQ(address.toJson().dump(),
              R"({"type":"Home_address","country":"Mongolia","aimagCity":"11","soumDistrict":null,"bagKhoroo":null,)"
              R"("khoroolol":null,"street":"Peace","town":null,"apartment":null,"door":"7"})");
    for (const char* key : {"type", "country", "aimagCity", "soumDistrict", "bagKhoroo", "khoroolol", "street", "town",
                            "apartment", "door"}) {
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
    EXPECT_EQ(countryOnly.getFullAddress(), "Mongolia    ");
    const auto whole = AddressModelBig::fromJson(Json::parse(R"({"country":"Mongolia","aimagCity":"11",
        "soumDistrict":"02","bagKhoroo":"5","apartment":"45-6","street":"left out","door":"left out"})"));
    EXPECT_EQ(whole.getFullAddress(), "Mongolia 11 02 5 45-6");
    EXPECT_EQ(AddressModelBig().getFullAddress(), "    ");
}
