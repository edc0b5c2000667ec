// The service catalogue: the service with its type, prices and product data, the laboratory and
// radiology services written in their own forms, the packages, and the practitioner's package.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/directory/service.h"
#include "core/directory/service_package.h"
#include "core/lab/lab_references.h"
#include "core/radiology/radiology_records.h"
#include "support/record_keys.h"
#include "support/record_round_trip.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

// The ten base keys in written order. Several expected key lists below start from this one, so a
// change to the base keys is made here once.
const std::vector<std::string> kAuditKeys = {"id",         "dateCreated",       "creatorUserId", "dateChanged",
                                             "modifierUserId", "uuid",          "dateVoided",    "invalidatorUserId",
                                             "voidReason", "voided"};

// Appends a record's own keys to a copy of the base ones, which matches the writers: base keys
// first, then the record's fields.
std::vector<std::string> auditAnd(std::vector<std::string> own) {
    std::vector<std::string> keys = kAuditKeys;
    keys.insert(keys.end(), own.begin(), own.end());
    return keys;
}

// A fragment without braces, meant to be spliced into a larger object, so the surrounding text
// must supply the commas. One date has a Z and the other has no zone, to show that each keeps its
// form when written.
const char* kStrictAudit = R"("dateCreated":"2025-03-03T06:05:00.000Z","dateChanged":"2025-03-04T10:00:00.000",)"
                           R"("creatorUserId":"u1","voided":false)";

Json serviceFixture() {
    // Wrapping the first literal in std::string makes the + operators join text; two plain
    // character pointers cannot be added. The productJson value is itself JSON held as text, hence
    // the escaped quotes, and "extra" is a key that the service does not write back.
    return Json::parse(std::string(R"({"id":"s1","dateCreated":"2025-03-03T06:05:00.000Z","creatorUserId":"u1",)"
                                   R"("creatorUser":{"id":"u1","fullName":"Бат"},"voided":false,)"
                                   R"("name":"Цусны ерөнхий шинжилгээ","description":"CBC","durationMin":30,)"
                                   R"("organizationId":"o1","baseType":"LABORATORY",)"
                                   R"("specialities":[{"id":"sp1","name":"Лаборатори"}],)"
                                   R"("servicePrices":[{"id":"pr1","price":12000,"priceType":"EMD","serviceId":"s1",)") +
                       kStrictAudit +
                       R"(}],"price":15000,"code":"LAB01","isVat":true,"locationId":"l1","parentId":"p1",)"
                       R"("serviceTypeId":"t1","generalType":"LAB","basePrice":14000.5,"advancePrice":0,)"
                       R"("repeatPrice":9000,"emd":false,"productType":"service","examCode":"E1",)"
                       R"("serviceType":{"id":"t1","name":"Шинжилгээ","baseType":"LABORATORY",)" +
                       kStrictAudit +
                       R"(},"productJson":"{\"dose\":\"5 мл\",\"form\":\"tab\"}",)"
                       R"("location":{"id":"l1","name":"Лаб 1"},"duration":30,"extra":1})");
}

TEST(ServiceRecords, AServiceReadsItsKeysAndWritesThirtyFiveInOrder) {
    // The zone decides the hour checked below: 06:05 UTC is 14:05 at eight hours ahead.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto s = Service::fromJson(serviceFixture());
    EXPECT_EQ(s.name, "Цусны ерөнхий шинжилгээ");
    EXPECT_EQ(s.code, "LAB01");
    EXPECT_EQ(s.baseType, "LABORATORY");
    EXPECT_EQ(s.durationMin, 30);
    ASSERT_TRUE(s.price && s.basePrice);
    EXPECT_EQ(*s.price, Money::whole(15000));
    // Money counts in hundredths here: 14000.5 becomes 1400050 minor units.
    EXPECT_EQ(s.basePrice->minorUnits(), 1400050);
    // The size is asserted along with the presence, because the next line indexes the first price.
    ASSERT_TRUE(s.servicePrices && s.servicePrices->size() == 1);
    EXPECT_EQ((*s.servicePrices)[0].price, Money::whole(12000));
    ASSERT_TRUE(s.serviceType);
    EXPECT_EQ(s.serviceType->name, "Шинжилгээ");
    ASSERT_TRUE(s.dateCreated && s.creatorUser);
    EXPECT_EQ(s.dateCreated->hour(), 14);  // turned into local time

    const Json out = s.toJson();
    // The ten base keys and 25 of its own make up the 35. The creatorUser that was read is not
    // among them.
    EXPECT_EQ(keysOf(out), auditAnd({"name", "description", "durationMin", "organizationId", "baseType", "specialities",
                                     "servicePrices", "price", "code", "isVat", "locationId", "parentId",
                                     "serviceTypeId", "generalType", "basePrice", "advancePrice", "repeatPrice", "emd",
                                     "productType", "examCode", "serviceType", "dose", "productJson", "location",
                                     "duration"}));
    EXPECT_EQ(out.size(), 35u);
    // Compared as text because JSON numbers are equal by value: 15000 == 15000.0 would hold and
    // hide the form. Whole prices from the input must come out with a decimal part.
    EXPECT_EQ(out["price"].dump(), "15000.0");
    EXPECT_EQ(out["advancePrice"].dump(), "0.0");
    EXPECT_EQ(out["basePrice"].dump(), "14000.5");
    EXPECT_EQ(out["servicePrices"][0]["price"].dump(), "12000.0");
    // The fixture has no dose key of its own; the value comes out of the JSON text in productJson,
    // which is also written back whole, with the form entry kept.
    EXPECT_EQ(out["dose"], "5 мл");
    EXPECT_EQ(out["productJson"], R"({"dose":"5 мл","form":"tab"})");
    EXPECT_EQ(keysOf(out["serviceType"]), auditAnd({"name", "parentId", "baseType"}));
    EXPECT_EQ(keysOf(out["servicePrices"][0]), auditAnd({"price", "priceType", "serviceId"}));
    // The strict audit keeps the zone its text gives.
    EXPECT_EQ(out["serviceType"]["dateCreated"], "2025-03-03T06:05:00.000Z");
    EXPECT_EQ(out["serviceType"]["dateChanged"], "2025-03-04T10:00:00.000");

    // As an autocomplete value: its JSON text read back gives the same service.
    const auto back = Service::fromJson(Json::parse(out.dump()));
    // Writing drops the joined user, so it cannot come back, yet the text written from the second
    // record is still identical to the first.
    EXPECT_FALSE(back.creatorUser);
    EXPECT_EQ(back.toJson().dump(), out.dump());
}

TEST(ServiceRecords, TheDoseComesFromTheProductData) {
    struct Case {
        Json productJson;  // null: no key
        Json dose;
        Json written;
        bool fails;
    };
    // Product data must be text that holds a JSON object, or the text "null", which counts as
    // none. A list, a cut-off object and a JSON string inside the text all fail, as do a bare
    // number and an object given directly instead of as text. A dose keeps its kind, so 2.5 stays
    // a number, and an object without a dose gives null.
    const std::vector<Case> cases = {
        {Json(), Json(), Json(), false},
        {R"({"dose":2.5})", 2.5, R"({"dose":2.5})", false},
        {R"({"form":"tab"})", Json(), R"({"form":"tab"})", false},
        {"null", Json(), Json(), false},
        {"[1,2]", {}, {}, true},
        {R"({"dose":)", {}, {}, true},
        {"\"5 мл\"", {}, {}, true},
        {5, {}, {}, true},
        {Json::object(), {}, {}, true},
    };
    for (const auto& c : cases) {
        Json map = {{"id", "s1"}};
        // A null in the table means that the key is left out, so the first case covers a map
        // without product data rather than one with an explicit null.
        if (!c.productJson.is_null()) map["productJson"] = c.productJson;
        if (c.fails) {
            EXPECT_THROW(Service::fromJson(map), RecordReadError) << c.productJson.dump();
            continue;
        }
        const Json out = Service::fromJson(map).toJson();
        EXPECT_EQ(out["dose"], c.dose) << c.productJson.dump();
        EXPECT_EQ(out["productJson"], c.written) << c.productJson.dump();
    }
}

TEST(ServiceRecords, AServiceMadeInMemoryWritesNullListsWhereADecodedOneWritesEmptyOnes) {
    // A service built by the constructor has its lists unset, and unset lists are written as null.
    // Its voided flag is false without being given.
    const Json made = Service("s1", "Үзлэг").toJson();
    EXPECT_EQ(made["id"], "s1");
    EXPECT_EQ(made["name"], "Үзлэг");
    EXPECT_EQ(made["voided"], false);
    EXPECT_TRUE(made["specialities"].is_null());
    EXPECT_TRUE(made["servicePrices"].is_null());
    // Covers both ways a list can be lacking: specialities is an explicit null and servicePrices
    // is absent. Each decodes to an empty list, so code that compares written services must not
    // treat the two origins as equal.
    const Json decoded = Service::fromJson(Json::parse(R"({"id":"s1","specialities":null})")).toJson();
    EXPECT_EQ(decoded["specialities"], Json::array());
    EXPECT_EQ(decoded["servicePrices"], Json::array());
}

TEST(ServiceRecords, LaboratoryAndRadiologyServicesWriteTheirOwnFormsWhereverTheyAreHeld) {
    // Starts from the full service map so that keys such as price and code are present, and their
    // absence from the laboratory form is the writer's choice and not a gap in the input.
    Json lab = serviceFixture();
    lab.update(Json::parse(R"({"displayNum":3,"nameMn":"Цус","nameEn":"Blood","active":true,)"
                           R"("type":{"id":"ty1","nameMn":"ЦУС","nameEn":"BLOOD"},"tube":{"id":"tb1","name":"Улаан"},)"
                           R"("sample":{"id":"sa1","nameMn":"ЦУС","nameEn":"BLOOD"},)"
                           R"("equipment":{"id":"e1","makerId":"m1","name":"Sysmex","make":{"id":"m1","name":"JP"}},)"
                           R"("unit":{"id":"u1","name":"г/л","extra":1}})"));
    // Held through a pointer to the base type on purpose: toJson has to be dispatched to the
    // laboratory form, or the plain 35 keys would be written.
    const std::shared_ptr<const Service> held = std::make_shared<LabService>(LabService::fromJson(lab));
    const Json written = held->toJson();
    EXPECT_EQ(keysOf(written), auditAnd({"name", "description", "displayNum", "nameMn", "nameEn", "active", "type",
                                         "tube", "sample", "equipment", "unit", "examCode"}));
    // The nested unit keeps only the keys it knows, so "extra" is gone.
    EXPECT_EQ(written["unit"], Json::parse(R"({"id":"u1","name":"г/л"})"));
    // The clone is also made through the base pointer. A copy that kept only the base part would
    // write the plain form and fail here.
    EXPECT_EQ(held->clone()->toJson(), written);

    // Read back as a plain service, only the keys both forms share stay.
    const auto plain = Service::fromJson(written);
    EXPECT_EQ(plain.id, "s1");
    EXPECT_EQ(plain.name, "Цусны ерөнхий шинжилгээ");
    EXPECT_EQ(plain.description, "CBC");
    EXPECT_EQ(plain.examCode, "E1");
    // These were all set in the fixture but are not part of the laboratory form, so passing a
    // laboratory service through its JSON into a plain one loses them.
    EXPECT_FALSE(plain.code || plain.price || plain.baseType || plain.serviceType || plain.productJson);

    Json rad = serviceFixture();
    rad.update(Json::parse(R"({"modality":"CR","aeTitle":"XR1","station":"ST1","spStepId":"1","spStepDesc":"Chest",)"
                           R"("reqProcId":"2","reqProcDesc":"PA"})"));
    const std::shared_ptr<const Service> image = std::make_shared<RadiologyService>(RadiologyService::fromJson(rad));
    const Json imaging = image->toJson();
    // Unlike the laboratory form, this one keeps parentId and serviceTypeId and places examCode
    // after the imaging fields.
    EXPECT_EQ(keysOf(imaging), auditAnd({"name", "description", "parentId", "serviceTypeId", "modality", "aeTitle",
                                         "station", "spStepId", "spStepDesc", "reqProcId", "reqProcDesc", "examCode"}));
    EXPECT_EQ(imaging["parentId"], "p1");
    EXPECT_EQ(imaging["modality"], "CR");
    // The form is stable: reading it back and writing again changes nothing, so what it leaves out
    // is lost on the first write only.
    EXPECT_EQ(RadiologyService::fromJson(imaging).toJson(), imaging);
}

TEST(ServiceRecords, PackagesAndTheirTypesWriteTheirKeysInOrder) {
    // The end date "later" is there to be unreadable. The package still reads and simply has no
    // end date, while the start date keeps its UTC zone.
    const Json package = Json::parse(
        std::string(R"({"id":"pk1",)") + kStrictAudit +
        R"(,"name":"Жирэмсний багц","startDate":"2025-01-01T00:00:00Z","endDate":"later","practitionerId":"d1",)"
        R"("typeId":"pt1","packagePrice":150000,"servicePrice":12.5,"active":true,)"
        R"("type":{"id":"pt1","voided":false,"name":"Багц","description":"Эх нялх"},)"
        R"("practitioner":{"id":"d1"},"categories":["A","B"],"services":[{"id":"s1","name":"Үзлэг"}]})");
    const auto p = ServicePackage::fromJson(package);
    ASSERT_TRUE(p.startDate);
    EXPECT_TRUE(p.startDate->isUtc());
    EXPECT_FALSE(p.endDate);
    EXPECT_EQ(p.categories, (std::vector<std::string>{"A", "B"}));
    const Json out = p.toJson();
    EXPECT_EQ(keysOf(out), auditAnd({"name", "startDate", "endDate", "practitionerId", "typeId", "packagePrice",
                                     "servicePrice", "active", "type", "practitioner", "categories", "services"}));
    // Package prices keep the number as it came: 150000 stays whole here, whereas a service's
    // price of 15000 is written as 15000.0.
    EXPECT_EQ(out["packagePrice"].dump(), "150000");
    EXPECT_EQ(out["servicePrice"].dump(), "12.5");
    // The services inside a package are written in full, with the keys absent from the input
    // included.
    EXPECT_EQ(out["services"][0].size(), 35u);
    EXPECT_EQ(keysOf(out["type"]), auditAnd({"name", "description"}));
    // Id and voided are the least a package needs; both missing lists are then written as empty.
    const Json bare = ServicePackage::fromJson(Json::parse(R"({"id":"pk2","voided":true})")).toJson();
    EXPECT_EQ(bare["categories"], Json::array());
    EXPECT_EQ(bare["services"], Json::array());
}

TEST(ServiceRecords, StrictRecordsNeedTheirKeysAndFailWhatNestsThem) {
    using Read = void (*)(const Json&);
    // The lambdas capture nothing, so they convert to the plain function pointer type above and
    // can share one table. Their results are dropped, as only the exception matters.
    const Read service = [](const Json& j) { Service::fromJson(j); };
    const Read package = [](const Json& j) { ServicePackage::fromJson(j); };
    const Read price = [](const Json& j) { ServicePrice::fromJson(j); };
    const Read type = [](const Json& j) { ServiceType::fromJson(j); };
    struct Case {
        Read read;
        const char* json;
        const char* record;
        const char* key;
    };
    // The error names the innermost record that failed, not the one being read: a service holding
    // a price without its amount reports ServicePrice and "price". A plain service is lenient
    // about its own id but still throws for an unreadable date, for the decimal 2.0 as a duration
    // and for a price given as text.
    const std::vector<Case> cases = {
        {price, R"({"id":"pr1","voided":false})", "ServicePrice", "price"},
        {price, R"({"id":"pr1","voided":false,"price":"12000"})", "ServicePrice", "price"},
        {type, R"({"voided":false})", "ServiceType", "id"},
        {type, R"({"id":"t1"})", "ServiceType", "voided"},
        {service, R"({"servicePrices":[{"id":"pr1","voided":false}]})", "ServicePrice", "price"},
        {service, R"({"serviceType":{"id":"t1"}})", "ServiceType", "voided"},
        {service, R"({"dateCreated":"soon"})", "Service", "dateCreated"},
        {service, R"({"durationMin":2.0})", "Service", "durationMin"},
        {service, R"({"specialities":[1]})", "Service", "specialities"},
        {service, R"({"price":"15000"})", "Service", "price"},
        {package, R"({"voided":false})", "ServicePackage", "id"},
        {package, R"({"id":"pk1","voided":false,"categories":[1]})", "ServicePackage", "categories"},
        {package, R"({"id":"pk1","voided":false,"type":{"voided":false}})", "ServicePackageType", "id"},
        {package, R"({"id":"pk1","voided":false,"services":[{"productJson":"[]"}]})", "Service", "productJson"},
    };
    for (const auto& c : cases) {
        try {
            c.read(Json::parse(c.json));
            ADD_FAILURE() << c.json << " was read";
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.record(), c.record) << c.json;
            EXPECT_EQ(e.key(), c.key) << c.json;
        }
    }
    // An unreadable date is no date in a strict record.
    EXPECT_FALSE(ServiceType::fromJson(Json::parse(R"({"id":"t1","voided":false,"dateCreated":"soon"})")).dateCreated);
}

TEST(ServiceRecords, APackageReadsItsServicesAndWritesItsBaseNameAndIds) {
    // The numeric id 2 is kept as "2". The nested services carry little data, and the second has
    // an explicit null price, which reads as no price.
    const Json package = Json::parse(R"({"id":"pk1","voided":false,"name":"Panel","practitionerId":"d1",)"
                                     R"("serviceIds":["s1",2],"services":[{"id":"s1","code":"D12"},{"id":"s2","price":null}],"extra":[1]})");
    const auto p = PractitionerPackageService::fromJson(package);
    EXPECT_EQ(p.id, "pk1");
    EXPECT_EQ(p.name, "Panel");
    EXPECT_EQ(p.practitionerId, "d1");
    EXPECT_EQ(p.serviceIds, (std::vector<std::string>{"s1", "2"}));
    // Asserted first, since the checks that follow index both entries.
    ASSERT_EQ(p.services.size(), 2u);
    EXPECT_EQ(p.services[0].code, "D12");
    EXPECT_EQ(p.services[1].id, "s2");
    EXPECT_FALSE(p.services[1].price);
    // The services are read but not written; only their ids are. Unlike a plain service, this
    // record also writes creatorUser and modifierUser, as null when unset. The text from dump() is
    // a temporary that lives until the end of this whole call, so its pointer must not be kept
    // beyond it.
    test::expectRoundTrips({
        {"package", test::roundTrip<PractitionerPackageService>, package.dump().c_str(),
         R"({"id":"pk1","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,)"
         R"("uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)"
         R"("creatorUser":null,"modifierUser":null,"name":"Panel","practitionerId":"d1","serviceIds":["s1","2"]})"},
    });
    // An empty map is enough for this record, while ServicePackage refuses a map without an id.
    const auto bare = PractitionerPackageService::fromJson(Json::object());
    EXPECT_TRUE(bare.serviceIds.empty());
    EXPECT_TRUE(bare.services.empty());
    EXPECT_EQ(bare.toJson()["serviceIds"], Json::array());
    EXPECT_FALSE(bare.toJson().contains("services"));
}

TEST(ServiceRecords, APractitionersPackageOfTheWrongTypeFailsTheRead) {
    // Numbers are accepted among the service ids, but an object in that list is not. One wrong
    // entry fails the whole package, be it an id, a nested service with a numeric name, or a
    // service given as text.
    for (const char* bad : {R"({"name":1})", R"({"serviceIds":"s1"})", R"({"serviceIds":["s1",{}]})", R"({"voided":"no"})",
                            R"({"services":[{"name":2}]})", R"({"services":["s1"]})"})
        EXPECT_THROW(PractitionerPackageService::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

} // namespace
