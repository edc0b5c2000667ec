/*
 * Checks the JSON written by the EMD request bodies: values derived from the patient and the
 * clock, the number of keys and, for some bodies, their order. Each test sets a fixed time zone
 * before it builds a local date, so the expected date texts do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/model/base/schema.h"
#include "api/model/body/emd_bodies.h"
#include "support/record_keys.h"
#include "support/time_zone.h"
#include "utils/clock.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

Patient emdPatient(const char* text) { return Patient::fromJson(Json::parse(text)); }

TEST(EmdBodies, ServiceDefaultsAndMappings) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedClock clock(DateTime::local(2025, 3, 3, 14, 5));
    CreateBodyEmdService b(emdPatient(R"({"id":"p1","nationalityId":"УБ01","isForeign":true,)"
                                      R"("name":[{"firstName":"Bold","lastName":"Dorj"}],"ageDuration":{"years":5}})"));
    const Json j = b.toJson();
    EXPECT_EQ(j.size(), 27u);
    // Both dates come from the scoped clock, so a body built without dates starts and ends at
    // 14:05.
    EXPECT_EQ(j["startDate"], "2025-03-03T14:05:00.000");
    EXPECT_EQ(j["endDate"], "2025-03-03T14:05:00.000");
    EXPECT_EQ(j["departNo"], 2);
    EXPECT_EQ(j["departName"], "Амбулатори");
    EXPECT_EQ(j["freeTypeId"], 0);
    EXPECT_EQ(j["isForeign"], 1);
    EXPECT_EQ(j["ageType"], 1);
    EXPECT_EQ(j["paymentType"], 0);
    EXPECT_EQ(j["patientFirstname"], "Bold");
    EXPECT_EQ(j["regNum"], "УБ01");
    EXPECT_EQ(j["phoneNo"], "");

    struct AgeCase {
        const char* patient;
        int ageType;
        int isForeign;
    };
    // The border lies between five and six years: 0 and 5 give age type 1, 6 gives 2. A patient
    // without an age gets 2 and is not taken as a newborn, and a missing isForeign is written as
    // 0, like false.
    for (const auto& c : {AgeCase{R"({"ageDuration":{"years":6}})", 2, 0}, AgeCase{R"({})", 2, 0},
                          AgeCase{R"({"isForeign":false,"ageDuration":{"years":0}})", 1, 0}}) {
        const Json k = CreateBodyEmdService(emdPatient(c.patient)).toJson();
        EXPECT_EQ(k["ageType"], c.ageType) << c.patient;
        EXPECT_EQ(k["isForeign"], c.isForeign) << c.patient;
    }
}

TEST(EmdBodies, CancelBudgetFlag) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    CreateBodyEmdServiceCancel c(DateTime::local(2025, 3, 3));
    // The flag has three states but two codes: unset and false both give 2, and true gives 1.
    EXPECT_EQ(c.toJson()["isBudgetExceed"], 2);
    c.isBudgetExceed = false;
    EXPECT_EQ(c.toJson()["isBudgetExceed"], 2);
    c.isBudgetExceed = true;
    EXPECT_EQ(c.toJson()["isBudgetExceed"], 1);
    EXPECT_EQ(c.toJson()["canceledDate"], "2025-03-03T00:00:00.000");
}

TEST(EmdBodies, KeyOrders) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const DateTime at = DateTime::local(2025, 3, 3);
    CreateBodyEmdInsuranceComplete done(at, at, CreateBodyDiagnosis{});
    // Comparing vectors makes the order count as well as the names.
    EXPECT_EQ(his::test::keysOf(done.toJson()),
              (std::vector<std::string>{"episodeId", "visitId", "patientId", "locationId", "practitionerId",
                                        "secondRegno", "startDate", "endDate", "hicsServiceId", "freeTypeId",
                                        "historyCode", "ageType", "paymentType", "fromServiceId", "toServiceId",
                                        "approvalDesc", "diagnosis", "obsDate", "obsDuration"}));
    EXPECT_EQ(done.toJson()["paymentType"], 0);
    EXPECT_EQ(done.toJson()["diagnosis"].size(), 13u);
    EXPECT_EQ(CreateBodyHicsCost().toJson().size(), 7u);
    EXPECT_EQ(CreateBodyEmdZaalt().toJson().size(), 9u);
    // The whole text is compared, which also fixes that an unset episodeId is null while the other
    // two are empty strings.
    EXPECT_EQ(CreateBodyEmdSendEpisode().toJson().dump(), R"({"episodeId":null,"invoiceId":"","salesName":""})");
}

} // namespace
