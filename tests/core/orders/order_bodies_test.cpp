/*
 * Pins the JSON text that order, prescription, usage, dispense, supply and side-effect bodies
 * send, and how form rows are read into some of them. A typical case fills a body's fields, calls
 * toJson and compares the dump, so key order and number form count as much as the values. Reading
 * goes the other way, from FormValues through fromJson, and the bad inputs listed here must throw
 * RecordReadError and not turn into a default.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/orders/order_bodies.h"
#include "support/record_keys.h"

using namespace his;

namespace {

// The order in which a line writes its own keys, after the extra ones. The length matters too: 14
// is the full key count of a line whose extras share these names.
const std::vector<std::string> kOrderLineFixedKeys = {
    "serviceId", "specialityId", "serviceType", "quantity", "practitionerId", "organizationId", "locationId",
    "emd",       "comment",      "primary",     "basedOnId", "episodeId",     "fromBaseType",   "equipmentId"};

// Neither extra name is among the fixed keys, so nothing merges and the line writes 2 + 14 = 16
// keys, the extras first in the order they were set.
TEST(OrderDetailComplete, ExtraFieldsComeFirstWithDatesAsIsoText) {
    OrderDetailComplete line;
    line.serviceId = "s1";
    line.quantity = 1;
    line.primary = true;
    line.extraFields.set("appointmentSlotId", Json("slot-7"));
    // A date goes into extraFields as a DateTime and turns into text on writing. A local time gets
    // no zone mark, and its zero milliseconds are still written, as .000.
    line.extraFields.set("dateTime", DateTime::local(2024, 3, 5, 9, 30));
    const Json j = line.toJson();
    auto expected = std::vector<std::string>{"appointmentSlotId", "dateTime"};
    expected.insert(expected.end(), kOrderLineFixedKeys.begin(), kOrderLineFixedKeys.end());
    EXPECT_EQ(his::test::keysOf(j), expected);
    EXPECT_EQ(j["dateTime"], "2024-03-05T09:30:00.000");
    EXPECT_EQ(j["serviceId"], "s1");
    // j is const, so operator[] cannot add a missing key: the unset field must have been written
    // as null for this read to be valid.
    EXPECT_TRUE(j["serviceType"].is_null());
    EXPECT_TRUE(j["practitionerId"].is_null());
}

// When an extra key has the name of a fixed one, the extra decides the place and the line decides
// the value, provided it has one. Extra quantity 5 with line quantity 2 gives 2 in first place;
// with no line quantity the 5 stays.
TEST(OrderDetailComplete, EmptyFixedKeyKeepsTheExtraValueInPlace) {
    struct Case {
        const char* name;
        Json extra;
        std::optional<std::int64_t> quantity;
        std::optional<std::string> practitionerId;
        // Holds just the keys worth checking. They are looked up by name, so their order here does
        // not matter and the other fixed keys are not compared.
        const char* expected;
    };
    const Case cases[] = {
        {"line value replaces in place", Json::parse(R"({"quantity":5})"), 2, std::nullopt,
         R"({"quantity":2,"practitionerId":null})"},
        {"empty line value keeps extra", Json::parse(R"({"quantity":5,"practitionerId":"p1"})"), std::nullopt,
         std::nullopt, R"({"quantity":5,"practitionerId":"p1"})"},
        {"null extra stays null", Json::parse(R"({"quantity":null})"), std::nullopt, std::nullopt,
         R"({"quantity":null,"practitionerId":null})"},
        {"line practitioner wins", Json::parse(R"({"practitionerId":"p1"})"), std::nullopt, "p2",
         R"({"practitionerId":"p2","quantity":null})"},
    };
    for (const auto& c : cases) {
        OrderDetailComplete line;
        line.extraFields = FormValues::fromJson(c.extra);
        line.quantity = c.quantity;
        line.practitionerId = c.practitionerId;
        const Json j = line.toJson();
        const Json expected = Json::parse(c.expected);
        // The extra keys keep their places at the front.
        std::size_t i = 0;
        // Place i of the output must carry the i-th extra key. A merge that moved a replaced key
        // back to its fixed position, such as quantity to index 3, would fail here.
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it, ++i)
            EXPECT_EQ(his::test::keysOf(j)[i], it.key()) << c.name;
        for (auto it = expected.begin(); it != expected.end(); ++it) EXPECT_EQ(j[it.key()], *it) << c.name << " " << it.key();
        // The extras in these cases repeat fixed names, so the count must stay 14. A larger one
        // would mean a key was added beside the one it should merge with.
        EXPECT_EQ(j.size(), kOrderLineFixedKeys.size()) << c.name;
    }
}

// The same lines go out under both orderDetails and details, and the visit id under both visitDate
// and visitId. A change to one key of a pair has to reach the other.
TEST(CreateBodyMultipleOrder, WritesLinesTwiceAndVisitIdTwice) {
    OrderDetailComplete line;
    line.serviceId = "svc-1";
    line.quantity = 1;
    line.emd = false;
    line.primary = true;
    CreateBodyMultipleOrder body({line}, "pat-1");
    body.serviceId = "svc-1";
    body.emd = false;
    EXPECT_EQ(body.toJson().dump(),
              R"({"patientId":"pat-1","serviceId":"svc-1","specialityId":null,"practitionerId":null,)"
              R"("visitDate":null,"startDate":null,"parentId":null,"basedOnId":null,"purpose":null,"outcome":null,)"
              R"("emd":false,"employeeId":null,"visitId":null,"episodeId":null,)"
              R"("orderDetails":[{"serviceId":"svc-1","specialityId":null,"serviceType":null,"quantity":1,)"
              R"("practitionerId":null,"organizationId":null,"locationId":null,"emd":false,"comment":null,)"
              R"("primary":true,"basedOnId":null,"episodeId":null,"fromBaseType":null,"equipmentId":null}],)"
              R"("details":[{"serviceId":"svc-1","specialityId":null,"serviceType":null,"quantity":1,)"
              R"("practitionerId":null,"organizationId":null,"locationId":null,"emd":false,"comment":null,)"
              R"("primary":true,"basedOnId":null,"episodeId":null,"fromBaseType":null,"equipmentId":null}]})");
    // Set after the first dump, which shows that toJson reads the fields at the time of the call.
    // Both keys were null above and now hold v-9.
    body.visitId = "v-9";
    const Json j = body.toJson();
    EXPECT_EQ(j["visitDate"], "v-9");
    EXPECT_EQ(j["visitId"], "v-9");
}

// Three set phrases count as 1. Other text gives its first run of digits, so "for 3 weeks, 2 a
// day" is 3, and text without digits is 0. A number is taken as it is, and null gives 0.
TEST(PrescriptionDrug, DurationRule) {
    const std::pair<Json, std::int64_t> cases[] = {
        {"Single dose", 1}, {"Until complete", 1}, {"Indefinite", 1}, {"10 days", 10},
        {"days", 0},        {Json(), 0},           {5, 5},            {"for 3 weeks, 2 a day", 3},
    };
    for (const auto& [value, expected] : cases) {
        FormValues row;
        row.set("duration", value);
        EXPECT_EQ(PrescriptionDrug::fromJson(row).duration, expected) << value.dump();
    }
    // A row with no duration key at all ends at 0 too, the same as a null one.
    EXPECT_EQ(PrescriptionDrug::fromJson(FormValues()).duration, 0);
}

// The fixture doubles as the expected output, so it must list the keys in written order and spell
// numbers and dates just as the writer does.
TEST(PrescriptionDrug, DrugRowReadsAndWritesTwentyKeysInOrder) {
    const char* fixture =
        R"({"odooId":1432,"dose":"500mg","dailyDose":"1500mg","frequency":"TID","duration":7,)"
        R"("routeOfAdministration":"Oral","specialInstruction":"after meals",)"
        R"("requestedDate":"2024-03-05T08:00:00.000","stopType":"DATE","stopDate":"2024-03-12T08:00:00.000",)"
        R"("priority":"ROUTINE","prnTermOfUse":null,"infuseOver":null,"infuseRate":null,"infuseVolume":null,)"
        R"("drugPrescriptionType":"REGULAR","endDate":"2024-03-12T00:00:00.000Z","id":"rx-line-1",)"
        R"("groupNumber":0,"serviceId":"svc-drug-1"})";
    const auto drug = PrescriptionDrug::fromJson(FormValues::fromJson(Json::parse(fixture)));
    EXPECT_EQ(drug.toJson().dump(), fixture);
    // ASSERT ends the test here when the date is empty, before the next line dereferences it.
    ASSERT_TRUE(drug.endDate);
    // The Z in the text makes this date UTC, and the dump above shows it written back.
    // requestedDate has no Z in the fixture and gets none.
    EXPECT_TRUE(drug.endDate->isUtc());
}

TEST(PrescriptionDrug, RequestedDateValueIsKeptAndBadInputFails) {
    FormValues row;
    row.set("requestedDate", DateTime::local(2024, 3, 5, 8, 0, 0, 250));
    // The last argument counts microseconds: 250 is written as .000250, with six digits, where
    // whole milliseconds take three.
    EXPECT_EQ(PrescriptionDrug::fromJson(row).toJson()["requestedDate"], "2024-03-05T08:00:00.000250");

    // One bad key a row: text that is no date, a number where text is wanted, a DateTime where
    // stopDate takes text, and a fraction where a whole number is wanted. The third differs from
    // requestedDate, which does accept a DateTime.
    const FormValues bad[] = {
        {{"stopDate", "not a date"}},
        {{"dose", Json(500)}},
        {{"stopDate", DateTime::local(2024, 3, 5)}},
        {{"groupNumber", Json(1.5)}},
    };
    for (const auto& row : bad) EXPECT_THROW(PrescriptionDrug::fromJson(row), RecordReadError) << row.toJson().dump();
}

TEST(CreateBodyPrescription, WritesDrugsBetweenItsKeys) {
    CreateBodyPrescription body;
    body.patientId = "pat-1";
    body.practitionerId = "pr-1";
    body.visitId = "v-1";
    body.drugs = {PrescriptionDrug{}};
    const Json j = body.toJson();
    EXPECT_EQ(his::test::keysOf(j), (std::vector<std::string>{"patientId", "practitionerId", "compositionId", "visitId",
                                                          "createOrder", "drugs", "baseType", "admissionId"}));
    // A drug with nothing set still writes its twenty keys, so the receiver sees the same shape as
    // for a full one.
    EXPECT_EQ(j["drugs"][0].size(), 20u);
    // Nothing sets prescriptionType here, so OUTPATIENT is its default. An empty drug list is
    // written as [], while the unset practitioner is null.
    CreateBodyPrescriptionPackage package;
    package.name = "Flu";
    EXPECT_EQ(package.toJson().dump(),
              R"({"name":"Flu","practitionerId":null,"description":null,"drugs":[],"prescriptionType":"OUTPATIENT"})");
}

TEST(OrderBodies, SmallBodiesWriteTheirKeysInOrder) {
    CreateBodyDeleteOrderDetails del;
    del.visitId = "";
    del.details = {"od-1", "od-2"};
    CreateBodyCancelOrderDetail cancel;
    cancel.reason = "returned";
    cancel.ids = {"od-1"};
    CreateBodyProductUsage usage;
    usage.status = "GIVEN";
    usage.note = "on time";
    CreateBodyProductDispense dispense(DateTime::local(2024, 3, 5, 10, 15));
    dispense.admissionId = "adm-1";
    dispense.dispensedBy = "pr-1";
    CreateBodyServiceSupply supply;
    supply.serviceId = "svc-1";
    // The quantity is read as 2 and written as 2.0, since it is held as a floating-point number.
    // The voided flag, absent from this input, is written as false, and the other audit keys as
    // null.
    supply.supplies = {ServiceSupply::fromJson(Json::parse(R"({"id":"ss-1","serviceId":"svc-1","supplyId":"sp-3","quantity":2})"))};
    const std::pair<Json, const char*> cases[] = {
        {del.toJson(), R"({"visitId":"","details":["od-1","od-2"]})"},
        {cancel.toJson(), R"({"reason":"returned","ids":["od-1"]})"},
        {usage.toJson(), R"({"usedDate":null,"usedBy":null,"usedBodySite":null,"isDisposed":null,"witness":null,)"
                         R"("sideEffect":null,"status":"GIVEN","note":"on time"})"},
        {dispense.toJson(), R"({"admissionId":"adm-1","dispensedDate":"2024-03-05T10:15:00.000","dispensedBy":"pr-1",)"
                            R"("prescriptionId":"","items":{}})"},
        {supply.toJson(), R"({"serviceId":"svc-1","supplies":[{"id":"ss-1","dateCreated":null,"creatorUserId":null,"dateChanged":null,)"
                          R"("modifierUserId":null,"uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,)"
                          R"("voided":false,"serviceId":"svc-1","supplyId":"sp-3","quantity":2.0,"size":null,"odooId":null,)"
                          R"("service":null}]})"},
    };
    // Dumps are compared because Json equality treats 2 and 2.0 as the same number; the text also
    // catches a change in form.
    for (const auto& [written, expected] : cases) EXPECT_EQ(written.dump(), expected);
}

TEST(CreateBodySideEffect, ReadsTheReportForm) {
    // Form fields hold different kinds: height comes as typed text and is written as the number
    // 172.0, drugId is already a number, and the dates are DateTime values.
    FormValues form = {{"patientId", "pat-1"},
                       {"height", "172"},
                       {"drugId", Json(88)},
                       {"startDate", DateTime::local(2024, 3, 1, 8, 0)},
                       {"sideEffectStartDate", DateTime::local(2024, 3, 2, 21, 0)},
                       {"sideEffectEndDate", DateTime::local(2024, 3, 3)},
                       {"sideEffectLevel", "MILD"},
                       {"practitionerId", "pr-1"}};
    const Json j = CreateBodySideEffect::fromJson(form).toJson();
    EXPECT_EQ(j.dump(),
              R"({"patientId":"pat-1","weight":null,"height":172.0,"previousSideEffectDrugId":null,"drugId":88,)"
              R"("drugType":null,"startDate":"2024-03-01T08:00:00.000","endDate":null,"diagnosesId":null,)"
              R"("singleDose":null,"dailyDose":null,"sideEffectStartDate":"2024-03-02T21:00:00.000",)"
              R"("sideEffectLevel":"MILD","sideEffectSymptom":null,"action":null,"changes":null,)"
              R"("endSideEffect":null,"practitionerId":"pr-1"})");

    // Blanks around the typed number are ignored.
    EXPECT_EQ(CreateBodySideEffect::fromJson({{"weight", " 72.5 "}}).weight, 72.5);
    // Never typed, cleared or blank: none, sent as null rather than 0 kg.
    for (const FormValues& empty : {FormValues{}, FormValues{{"height", ""}}, FormValues{{"height", "  "}},
                                    FormValues{{"weight", Json()}}}) {
        const CreateBodySideEffect body = CreateBodySideEffect::fromJson(empty);
        EXPECT_FALSE(body.weight) << empty.toJson().dump();
        EXPECT_FALSE(body.height) << empty.toJson().dump();
        EXPECT_TRUE(body.toJson()["height"].is_null());
    }
    // The whole text must be a number, so "1.7m" fails and is not cut to 1.7. Weight takes text
    // and refuses a ready number, while startDate refuses text: it takes a DateTime, the reverse
    // of a drug's stopDate.
    const FormValues bad[] = {{{"weight", "heavy"}}, {{"height", "1.7m"}}, {{"weight", Json(70)}}, {{"startDate", "2024-03-01"}}};
    for (const auto& f : bad) EXPECT_THROW(CreateBodySideEffect::fromJson(f), RecordReadError) << f.toJson().dump();
}

} // namespace
