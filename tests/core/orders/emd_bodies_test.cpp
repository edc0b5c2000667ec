/*
 * Checks the JSON that request bodies for services, claims, list entries and prescriptions
 * produce. Most tests parse small JSON records into patients, claim lines, practitioners or drugs,
 * hand them to a body or a factory, set the remaining fields by hand and compare toJson() with the
 * expected keys and values. Key order counts, so several comparisons are made on dumped text or on
 * key lists. Results also depend on process-wide state: tests that write dates or read the current
 * time pin the zone and clock with scoped objects, and tests that load environment text reset it
 * before their last checks.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/orders/emd_bodies.h"
#include "core/directory/practitioner.h"
#include "support/record_keys.h"
#include "support/time_zone.h"
#include "core/base/clock.h"
#include "core/store/env.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

// Json::parse throws on malformed text, so a typo in a test's literal ends that test at once
// instead of yielding an empty patient.
Patient emdPatient(const char* text) { return Patient::fromJson(Json::parse(text)); }

TEST(EmdBodies, ServiceDefaultsAndMappings) {
    // The expected dates are local times without an offset, so the zone has to be fixed or the
    // results would depend on the machine.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // With no dates passed in, the body takes both startDate and endDate from the clock. Pinning
    // it at 14:05 makes them exact and equal.
    ScopedClock clock(DateTime::local(2025, 3, 3, 14, 5));
    CreateBodyEmdService b(emdPatient(R"({"id":"p1","nationalityId":"УБ01","isForeign":true,)"
                                      R"("name":[{"firstName":"Bold","lastName":"Dorj"}],"ageDuration":{"years":5}})"));
    const Json j = b.toJson();
    EXPECT_EQ(j.size(), 27u);
    EXPECT_EQ(j["startDate"], "2025-03-03T14:05:00.000");
    EXPECT_EQ(j["endDate"], "2025-03-03T14:05:00.000");
    // This body's own department default is 2; the claim line's service further down defaults to
    // 1, so the two must not be merged.
    EXPECT_EQ(j["departNo"], 2);
    EXPECT_EQ(j["departName"], "Амбулатори");
    EXPECT_EQ(j["freeTypeId"], 0);
    EXPECT_EQ(j["isForeign"], 1);
    EXPECT_EQ(j["ageType"], 1);
    EXPECT_EQ(j["paymentType"], 0);
    EXPECT_EQ(j["patientFirstname"], "Bold");
    EXPECT_EQ(j["regNum"], "УБ01");
    // The patient has no phone, and the field is written as empty text, not null.
    EXPECT_EQ(j["phoneNo"], "");

    struct AgeCase {
        const char* patient;
        int ageType;
        int isForeign;
    };
    // The age type changes between 5 and 6 years: 0 and 5 give 1, while 6 gives 2. A patient with
    // no age also gives 2, so a missing age must not be read as zero. A missing isForeign is
    // written as 0, the same as false.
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
    // The flag has three states in memory but two on the wire: unset and false both become 2, and
    // true becomes 1. A plain conversion from bool to number would give 0 for false and break this
    // mapping.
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
    // The diagnosis is passed in empty, yet it is still written as a nested object with its 13
    // keys, not as null.
    CreateBodyEmdInsuranceComplete done(at, at, CreateBodyDiagnosis{});
    // The list is not alphabetical, so the check holds only while the JSON type keeps keys in the
    // order in which they are inserted.
    EXPECT_EQ(his::test::keysOf(done.toJson()),
              (std::vector<std::string>{"episodeId", "visitId", "patientId", "locationId", "practitionerId",
                                        "secondRegno", "startDate", "endDate", "hicsServiceId", "freeTypeId",
                                        "historyCode", "ageType", "paymentType", "fromServiceId", "toServiceId",
                                        "approvalDesc", "diagnosis", "obsDate", "obsDuration"}));
    // Here the payment type is the number 0; the medicalInfo part of the send body writes it as
    // the text "0".
    EXPECT_EQ(done.toJson()["paymentType"], 0);
    EXPECT_EQ(done.toJson()["diagnosis"].size(), 13u);
    EXPECT_EQ(CreateBodyHicsCost().toJson().size(), 7u);
    EXPECT_EQ(CreateBodyEmdZaalt().toJson().size(), 9u);
    // Unset fields do not share one empty form: episodeId is null, but invoiceId and salesName are
    // empty text.
    EXPECT_EQ(CreateBodyEmdSendEpisode().toJson().dump(), R"({"episodeId":null,"invoiceId":"","salesName":""})");
}

// A claim line as the server writes it, with its joined patient and users.
const char* kEmdClaimLine =
    R"({"id":"ed7","dateCreated":"2025-03-03T01:15:00.000Z","creatorUserId":"u1","dateChanged":null,)"
    R"("modifierUserId":"u2","uuid":null,"visitId":"v9","hicsServiceId":101,"parentServiceNumber":"SN-778",)"
    R"("doctorServiceNumber":null,"startCode":"ST5","discountAmount":280000,"payedAmount":70000.5,)"
    R"("totalAmount":350000.5,"icdCode":"J18.9","doctorRegNo":"УБ80010101","status":"SAVED",)"
    R"("patient":{"id":"p1"},"modifierUser":{"id":"u2"},"creatorUser":null})";
// The record carries names in two places with different values. The bodies must take "Болд" and
// "Дорж" from the first name entry; "Own" or "Names" in the output would mean the top-level fields
// were read.
const char* kEmdPatient =
    R"({"id":"p1","nationalityId":"УБ95031512","firstName":"Own","lastName":"Names",)"
    R"("name":[{"firstName":"Болд","lastName":"Дорж"}],"ageDuration":{"years":30}})";

TEST(EmdBodies, SendServiceWritesTheClosedServiceKeyForKey) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedClock clock(DateTime::local(2025, 3, 3, 14, 5));
    // dateCreated is 01:15 in UTC and the pinned zone is eight hours ahead, so it is expected as
    // 09:15 local time, both as the service's startDate and inside its diagnosis.
    const auto line = EmdDiagnosis::fromJson(Json::parse(kEmdClaimLine));
    CreateBodyEmdSendService b(emdPatient(kEmdPatient), 4512);
    b.patientFingerprint = "FP-77aa";
    // The payment's date is passed in from the pinned clock and comes out as salesDate, 14:05.
    b.payment = EmdPayment(Clock::now());
    b.payment->posRno = "FP-77aa";
    // discountAmount is deliberately absent from these assignments' result: the payment writes it
    // as null, although the claim line has 280000 and the service part writes that number.
    b.payment->totalAmount = line.totalAmount;
    // The dereference relies on kEmdClaimLine having a payedAmount.
    b.payment->payedAmount = Money::read(*line.payedAmount);
    b.payment->salesName = "";
    b.payment->vatAmount = 0;
    b.healthInfo = HealthInfo{};
    b.healthInfo->healthType = "";
    // Zero is a real value here and must be written as 0; only the fields left unset, such as
    // weight, become null.
    b.healthInfo->isImpairment = 0;
    b.medicalInfo = MedicalInfo{};
    b.medicalInfo->icd10code = "J18.9";
    // The body's visitId comes out as this same "ed7". The claim line's own visit, "v9", appears
    // only inside service.diagnosis.
    b.id = "ed7";
    b.regNo = "УБ80010101";
    // The factory copies the line's codes and amounts, starts the service at the line's creation
    // date and ends it at the current time. The line itself is nested under diagnosis without its
    // joined patient and user objects, though the user ids stay.
    b.service = EmdServiceList::fromClaimLine(line);
    // Two specialities are joined into one text, "Дотор, Уушги", in the order of the record. The
    // doctor's names come from the name entry, and the missing licence number is null.
    b.treatingDoctor.push_back(TreatingDoctor::fromPractitioner(Practitioner::fromJson(Json::parse(
        R"({"id":"d1","nationalityId":"УБ80010101","name":[{"firstName":"Сараа","lastName":"Бат"}],)"
        R"("specialities":[{"id":"s1","name":"Дотор"},{"id":"s2","name":"Уушги"}]})"))));

    const Json expected = Json::parse(
        R"({"patientRegno":"УБ95031512","patientFingerprint":"FP-77aa","patientFirstname":"Болд","patientLastname":"Дорж",)"
        R"("secondRegno":null,)"
        R"("payment":{"posRno":"FP-77aa","totalAmount":350000.5,"discountAmount":null,"payedAmount":70000.5,)"
        R"("salesName":"","salesDate":"2025-03-03T14:05:00.000","vatAmount":0},)"
        R"("employment":null,)"
        R"("healthInfo":{"healthType":"","isPregnancy":null,"lastPeriod":null,"weight":null,"height":null,"isImpairment":0},)"
        R"("medicalInfo":{"generalDoctor":null,"inpatientStatusName":null,"treatmentResultId":null,"treatmentResult":null,)"
        R"("hasSurgery":null,"surgeryType":null,"surgerySeverity":null,"drugExpenses":null,"examName":null,)"
        R"("diseaseName":null,"icd10code":"J18.9","isSendSubstate":null,"indateInpatient":null,"outdateInpatient":null,)"
        R"("inpatientDays":null,"doctorId":null,"doctorName":null,"paymentType":"0"},)"
        R"("questionnaire":null,"medicalLinks":[],"id":"ed7","invoiceId":4512,"visitId":"ed7","regNo":"УБ80010101",)"
        R"("service":{"startDate":"2025-03-03T09:15:00.000","endDate":"2025-03-03T14:05:00.000","hicsServiceId":101,)"
        R"("parentServiceNumber":"SN-778","doctorServiceNumber":null,"startCode":"ST5","departNo":1,)"
        R"("departName":"Эрчимт эмчилгээ, мэдээгүйжүүлгийн тасаг","discountAmount":280000,"payedAmount":70000.5,)"
        R"("totalAmount":350000.5,"isBold":null,"pregnantWeek":null,"isConfirm":null,"obsDate":null,"obsDuration":null,)"
        R"("teethId":null,"diagnosis":{"id":"ed7","dateCreated":"2025-03-03T09:15:00.000","creatorUserId":"u1",)"
        R"("dateChanged":null,"modifierUserId":"u2","uuid":null,"dateVoided":null,"invalidatorUserId":null,)"
        R"("voidReason":null,"voided":false,"visitId":"v9","parentServiceNumber":"SN-778","doctorServiceNumber":null,)"
        R"("startCode":"ST5","discountAmount":280000,"payedAmount":70000.5,"totalAmount":350000.5,"icdCode":"J18.9",)"
        R"("icdCodeName":null,"icdCode1":null,"icdGroup":null,"icdGroupName":null,"icdAddName":null,"icdAddCode":null,)"
        R"("icdAddCode3":null,"icdAddCode4":null,"icd9Code":null,"icd9Name":null,"abcType":null,"drgCode":null,)"
        R"("examCode":null,"description":null,"hicsServiceId":101,"regNum":null,"fname":null,"lname":null,)"
        R"("patientId":null,"isComplete":false,"freeTypeId":null,"packageEnd":null,"examTransferNo":null,)"
        R"("isPackage":null,"hasExam":null,"checkUpNum":null,"doctorRegNo":"УБ80010101","status":"SAVED",)"
        R"("isConfirm":null,"obsDate":null,"obsDuration":null,"baseType":null,"cancelledReason":null,)"
        R"("insuranceProcessId":null,"cancelled":null},"packages":null},)"
        R"("treatingDoctor":[{"doctorRegno":"УБ80010101","doctorLastname":"Бат","doctorFirstname":"Сараа",)"
        R"("licenseNo":null,"specialty":"Дотор, Уушги"}]})");
    // Comparing text makes both key order and number form count: 280000 and 280000.0 are equal as
    // JSON values but differ when dumped.
    EXPECT_EQ(b.toJson().dump(), expected.dump());
}

TEST(EmdBodies, SendServiceWithoutItsParts) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedClock clock(DateTime::local(2025, 3, 3, 14, 5));
    // A patient without a name entry: the names come only from the first entry.
    const Json j = CreateBodyEmdSendService(emdPatient(R"({"firstName":"Own"})"), 1).toJson();
    EXPECT_EQ(his::test::keysOf(j),
              (std::vector<std::string>{"patientRegno", "patientFingerprint", "patientFirstname", "patientLastname",
                                        "secondRegno", "payment", "employment", "healthInfo", "medicalInfo",
                                        "questionnaire", "medicalLinks", "id", "invoiceId", "visitId", "regNo",
                                        "service", "treatingDoctor"}));
    // Missing parts keep their keys with a null value, so the set of keys stays the same however
    // little is filled in. The top-level firstName "Own" is not used as a fallback.
    for (const char* key : {"patientFirstname", "payment", "healthInfo", "medicalInfo", "service", "visitId"})
        EXPECT_TRUE(j[key].is_null()) << key;
    // The lists differ from the single parts: with nothing in them they are empty arrays, not
    // null.
    EXPECT_EQ(j["medicalLinks"], Json::array());
    EXPECT_EQ(j["treatingDoctor"], Json::array());

    // Without a claim line: started 900 s ago, amounts 0, nothing read through the line.
    const Json none = EmdServiceList::fromClaimLine(std::nullopt).toJson();
    EXPECT_EQ(none["startDate"], "2025-03-03T13:50:00.000");
    EXPECT_EQ(none["endDate"], "2025-03-03T14:05:00.000");
    for (const char* key : {"hicsServiceId", "parentServiceNumber", "doctorServiceNumber", "startCode", "diagnosis"})
        EXPECT_TRUE(none[key].is_null()) << key;
    // A missing line gives amounts of 0, while its codes above are null.
    for (const char* key : {"discountAmount", "payedAmount", "totalAmount"}) EXPECT_EQ(none[key], 0) << key;
    // A claim line without a creation date or amounts.
    const Json bare = EmdServiceList::fromClaimLine(EmdDiagnosis::fromJson(Json::parse(R"({"id":"e1"})"))).toJson();
    // A line that exists but has no creation date takes the same fallback as no line at all: 14:05
    // less 900 seconds is 13:50.
    EXPECT_EQ(bare["startDate"], "2025-03-03T13:50:00.000");
    EXPECT_EQ(bare["totalAmount"], 0);
    EXPECT_EQ(bare["diagnosis"]["id"], "e1");
    // The joined records have to be absent altogether; a key with a null value would fail this
    // check.
    for (const char* joined : {"patient", "creatorUser", "modifierUser"}) EXPECT_FALSE(bare["diagnosis"].contains(joined));
    // Set by hand, the fields stay as given.
    const Json plain = EmdServiceList(DateTime::local(2025, 3, 1), DateTime::local(2025, 3, 2)).toJson();
    EXPECT_EQ(plain.size(), 19u);
    // The default department and the zero amounts belong to fromClaimLine. The plain constructor
    // sets neither, so these fields stay null.
    EXPECT_TRUE(plain["departNo"].is_null());
    EXPECT_TRUE(plain["discountAmount"].is_null());
    // With no specialities to join, the result is empty text, while the other fields are null.
    EXPECT_EQ(TreatingDoctor::fromPractitioner(Practitioner()).toJson().dump(),
              R"({"doctorRegno":null,"doctorLastname":null,"doctorFirstname":null,"licenseNo":null,"specialty":""})");
}

// The claim line's department is a default that the environment may override; a number that is
// not one keeps the default.
TEST(EmdBodies, ClaimLineDepartmentFollowsTheEnvironment) {
    struct Case {
        const char* env;
        std::int64_t departNo;
        const char* departName;
    };
    // The last row covers two refusals: "4a" is rejected as a whole, not read as its leading 4,
    // and an empty name keeps the default instead of blanking it.
    const Case cases[] = {
        {"", 1, "Эрчимт эмчилгээ, мэдээгүйжүүлгийн тасаг"},
        {"EMD_CLAIM_DEPART_NO=4\nEMD_CLAIM_DEPART_NAME=Дотор\n", 4, "Дотор"},
        {"EMD_CLAIM_DEPART_NO=4a\nEMD_CLAIM_DEPART_NAME=\n", 1, "Эрчимт эмчилгээ, мэдээгүйжүүлгийн тасаг"},
    };
    for (const auto& c : cases) {
        // The values have to be loaded before fromClaimLine is called, because the department is
        // looked up during that call.
        Env::loadFromText(c.env);
        const EmdServiceList line = EmdServiceList::fromClaimLine(std::nullopt);
        EXPECT_EQ(line.departNo, c.departNo) << c.env;
        EXPECT_EQ(line.departName, c.departName) << c.env;
    }
    // The loaded text is shared state, so it is cleared for later tests in the same process.
    // EXPECT checks do not end a test when they fail, so this line is still reached; an ASSERT in
    // the loop could skip it.
    Env::reset();
    EXPECT_EQ(EmdServiceList::fromClaimLine(std::nullopt).departNo, 1);
}

// A department saved on the workstation comes before the environment's, each value on its own;
// a value of the wrong kind or an empty name counts as not saved.
TEST(EmdBodies, TheWorkstationsDepartmentComesFirst) {
    struct Case {
        const char* settings;
        std::int64_t departNo;
        const char* departName;
    };
    // The expectations build on the environment loaded below, 4 and "Дотор". In the third row the
    // number comes from the settings and the name from the environment. In the last, "7" is text
    // and not a number, so it is ignored rather than converted, and 4 is used.
    const Case cases[] = {
        {R"({})", 4, "Дотор"},
        {R"({"EMD_DEPART_NO":7,"EMD_DEPART_NAME":"Мэс засал"})", 7, "Мэс засал"},
        {R"({"EMD_DEPART_NO":7})", 7, "Дотор"},
        {R"({"EMD_DEPART_NO":"7","EMD_DEPART_NAME":""})", 4, "Дотор"},
    };
    Env::loadFromText("EMD_CLAIM_DEPART_NO=4\nEMD_CLAIM_DEPART_NAME=Дотор\n");
    for (const auto& c : cases) {
        const EmdDepartment d = emdDepartment(Json::parse(c.settings));
        EXPECT_EQ(d.number, c.departNo) << c.settings;
        EXPECT_EQ(d.name, c.departName) << c.settings;
    }
    Env::reset();
    // With the environment cleared, the missing number falls through to the built-in 1, while the
    // saved name is still taken.
    EXPECT_EQ(emdDepartment(Json::parse(R"({"EMD_DEPART_NAME":"Мэс засал"})")),
              (EmdDepartment{1, "Мэс засал"}));
    // A department passed in is used as given, even when there is no claim line.
    const EmdServiceList line = EmdServiceList::fromClaimLine(std::nullopt, EmdDepartment{3, "Хүүхэд"});
    EXPECT_EQ(line.departNo, 3);
    EXPECT_EQ(line.departName, "Хүүхэд");
}

TEST(EmdBodies, DiagnoseWritesTheClaimLineKeyForKey) {
    // The record supplies drgCode and icdCode, and its hssubtypecode "101" becomes the number in
    // hicsServiceId. Its name is not carried over: icdCodeName stays null.
    auto drg = DrgDiagnose::fromJson(Json::parse(
        R"({"hssubtypecode":"101","drgcode":"A01","drgnamel":"Уушгины хатгалгаа","icd10code":"J18.9","icd9code":"",)"
        R"("drgcost":"350000.5","id":"d1","_version_":1,"amounthi":"280000","amountcit":"70000.5","amounttotal":"350000.5"})"));
    CreateBodyEmdDiagnose b(emdPatient(kEmdPatient), drg, 1);
    b.visitId = "v9";
    b.doctorServiceNumber = "APR-55";
    // The cost's numbers are written as text: amountHi becomes discountAmount "280000", amountCit
    // becomes payedAmount "70000.5", and amountTotal becomes totalAmount "350000.5".
    b.setAmounts(EmdHicsCost::fromJson(
        Json::parse(R"({"serviceId":101,"amountHi":280000,"amountCit":70000.5,"amountTotal":350000.5})")));
    b.icd9Code = "47.01";
    b.icd9Name = "Мухар олгойг дурангаар авах";
    b.abcType = "B";
    b.description = "Халуурах, ханиалгах";
    b.doctorRegNo = "УБ80010101";
    const Json expected = Json::parse(
        R"({"visitId":"v9","parentServiceNumber":null,"doctorServiceNumber":"APR-55","startCode":null,)"
        R"("discountAmount":"280000","payedAmount":"70000.5","totalAmount":"350000.5","icdCode":"J18.9",)"
        R"("icdCodeName":null,"icdCode1":null,"icdGroup":null,"icdGroupName":null,"icdAddCode":null,"icdAddCode3":null,)"
        R"("icdAddCode4":null,"icd9Code":"47.01","icd9Name":"Мухар олгойг дурангаар авах","abcType":"B","drgCode":"A01",)"
        R"("examCode":null,"icdAddName":null,"description":"Халуурах, ханиалгах","hicsServiceId":101,"patientId":"p1",)"
        R"("regNum":"УБ95031512","fname":"Болд","lname":"Дорж","isSecond":null,"freeTypeId":1,"packageEnd":null,)"
        R"("examTransferNo":null,"isPackage":null,"hasExam":null,"checkUpNum":null,"doctorRegNo":"УБ80010101",)"
        R"("isConfirm":null,"obsDate":null,"obsDuration":null,"baseType":null})");
    EXPECT_EQ(b.toJson().dump(), expected.dump());

    // Free type 3: the total is the insurer's share and the citizen pays "0".
    CreateBodyEmdDiagnose free(emdPatient(kEmdPatient), drg, 3);
    // The 280000 and 70000 of the cost are not used for this type: discountAmount takes the total
    // of 350000, and payedAmount is fixed at "0".
    free.setAmounts(EmdHicsCost::fromJson(Json::parse(R"({"amountHi":280000,"amountCit":70000,"amountTotal":350000})")));
    EXPECT_EQ(free.toJson()["discountAmount"], "350000");
    EXPECT_EQ(free.toJson()["payedAmount"], "0");
    EXPECT_EQ(free.toJson()["totalAmount"], "350000");
    // A second call replaces what the first one set. With an empty cost the discount goes from
    // "350000" back to null, yet payedAmount is still "0", since for this type it does not depend
    // on the cost.
    free.setAmounts(EmdHicsCost::fromJson(Json::object()));
    EXPECT_TRUE(free.toJson()["discountAmount"].is_null());
    EXPECT_EQ(free.toJson()["payedAmount"], "0");

    // The sub-type code read as a number; absent codes stay null rather than the text "null".
    struct CodeCase {
        const char* drg;
        Json hicsServiceId;
    };
    // Surrounding blanks are accepted, so " 12 " gives 12, and a fraction is kept. Text that is
    // not a number gives null, and so does "1e400", which is too large for a double.
    const CodeCase codes[] = {{R"({"hssubtypecode":"7"})", 7},           {R"({"hssubtypecode":" 12 "})", 12},
                              {R"({"hssubtypecode":"10.5"})", 10.5},     {R"({"hssubtypecode":"x1"})", nullptr},
                              {R"({"hssubtypecode":""})", nullptr},      {R"({})", nullptr},
                              {R"({"hssubtypecode":"1e400"})", nullptr}, {R"({"hssubtypecode":"-3"})", -3}};
    for (const auto& c : codes) {
        const Json j = CreateBodyEmdDiagnose(Patient(), DrgDiagnose::fromJson(Json::parse(c.drg)), 0).toJson();
        EXPECT_EQ(j["hicsServiceId"].dump(), c.hicsServiceId.dump()) << c.drg;
        // A whole code has to be stored as an integer, so that 7 is not sent as 7.0.
        EXPECT_TRUE(j["hicsServiceId"].is_number_integer() == c.hicsServiceId.is_number_integer()) << c.drg;
    }
    const Json bare = CreateBodyEmdDiagnose(Patient(), DrgDiagnose(), 0).toJson();
    // An empty patient and an empty record still give the full set of 39 keys, with null where the
    // source had nothing.
    EXPECT_EQ(bare.size(), 39u);
    for (const char* key : {"icdCode", "drgCode", "patientId", "regNum", "fname", "lname"})
        EXPECT_TRUE(bare[key].is_null()) << key;
}

TEST(EmdBodies, ListEntryCreateAndUpdateForms) {
    // C++ requires designated initialisers in the order in which the members are declared, so a
    // new field has to be named at its own place here. That order is independent of the JSON,
    // which starts with companyId.
    CreateBodyEmdList created({.address = "Улаанбаатар, Сүхбаатар, 1-р хороо",
                               .admissionId = "adm3",
                               .aimagCode = "Улаанбаатар",
                               .aimagId = "11",
                               .createdDate = "2025-03-01T00:00:00.000",
                               .endDate = "2025-03-05T00:00:00.000",
                               .firstName = "Own",
                               .generalDoctorId = "d1",
                               .generalDoctorName = "Бат Сараа",
                               .icdCode = "J18.9",
                               .lastName = "Names",
                               .orgName = "Эрүүл мэндийн төв ХХК",
                               .patientId = "p1",
                               .phone = "99112233",
                               .reasonId = "2",
                               .reasonName = "Өвчний улмаас",
                               .regId = "УБ95031512",
                               .startDate = "2025-03-01T00:00:00.000",
                               .treatedDays = 5,
                               .visitId = "v9"});
    const Json expected = Json::parse(
        R"({"companyId":null,"icdCode":"J18.9","startDate":"2025-03-01T00:00:00.000","endDate":"2025-03-05T00:00:00.000",)"
        R"("createdDate":"2025-03-01T00:00:00.000","updatedDate":null,"treatedDays":5,"lastName":"Names",)"
        R"("firstName":"Own","regId":"УБ95031512","phone":"99112233","address":"Улаанбаатар, Сүхбаатар, 1-р хороо",)"
        R"("aimagCode":"Улаанбаатар","aimagId":"11","reasonName":"Өвчний улмаас","reasonId":"2",)"
        R"("medicalCertTypeName":null,"medicalCertTypeId":null,"treatedName":null,"treatedId":null,"hospitalName":null,)"
        R"("hospitalId":null,"generalDoctorName":"Бат Сараа","generalDoctorId":"d1","confirmDoctorName":null,)"
        R"("confirmDoctorId":null,"visitId":"v9","patientId":"p1","admissionId":"adm3",)"
        R"("orgName":"Эрүүл мэндийн төв ХХК"})");
    EXPECT_EQ(created.toJson().dump(), expected.dump());

    // The update form sets just two fields, but the other 28 keys are still written, as null.
    const Json confirm = CreateBodyEmdList({.confirmDoctorId = "d2", .confirmDoctorName = "Дорж Болд"}).toJson();
    EXPECT_EQ(confirm.size(), 30u);
    std::size_t set = 0;
    for (auto it = confirm.begin(); it != confirm.end(); ++it) set += it->is_null() ? 0 : 1;
    EXPECT_EQ(set, 2u);
    EXPECT_EQ(confirm["confirmDoctorName"], "Дорж Болд");
    // Even a body with nothing set writes the same keys in the same order as the filled one.
    EXPECT_EQ(his::test::keysOf(CreateBodyEmdList().toJson()), his::test::keysOf(expected));
}

TEST(EmdBodies, PrescriptionDefaultsTabletsAndMappings) {
    const auto drug = [](const char* json) { return CreateBodyEmdPrescriptionTablet::fromDrug(EmdDrugTablet::fromJson(Json::parse(json))); };
    CreateBodyEmdPrescription b;
    b.receiptType = 1;
    b.receiptDiag = "J18.9";
    // desc holds JSON and may be a list, which is written as one text joined with ", ".
    b.desc = Json::parse(R"(["Хоолны дараа", "7 хоног"])");
    b.doctorRegno = "УБ80010101";
    b.prescriptionType = 2;
    b.patient = CreateBodyEmdPrescriptionDoctor{.regNo = "УБ95031512", .fingerImage = "iVBORw0KGgo="};
    b.doctor = CreateBodyEmdPrescriptionDoctor{.regNo = "УБ80010101", .fingerImage = ""};
    // The survey has to be created before its fields can be set; left out, it is written as null.
    // The fields not set here come out as null inside it.
    b.survey = CreateBodyEmdPrescriptionSurvey{};
    b.survey->pulse = 72;
    b.survey->maxPressure = 120;
    b.survey->minPressure = 80;
    auto first = drug(R"({"tbltId":5012,"tbltNameMon":"Парацетамол","tbltNameInter":"Paracetamol",)"
                      R"("tbltTypeName":"Шахмал","packGroup":2,"tbltIsDiscount":true})");
    first.dailyCount = 3;
    first.totalDays = 5;
    // The second drug's own isDiscount of 0 wins over tbltIsDiscount true. The third has an empty
    // tbltNameMon, so its name falls back to tbltNameInter, "Amoxicillin".
    b.tablets = {first, drug(R"({"tbltId":5013,"tbltNameInter":"Ibuprofen","packGroup":1,"isDiscount":0,"tbltIsDiscount":true})"),
                 drug(R"({"tbltId":5014,"tbltNameMon":"","tbltNameInter":"Amoxicillin","tbltIsDiscount":false})"),
                 drug(R"({"tbltId":5015,"tbltNameMon":"Дөрөв"})")};
    const Json expected = Json::parse(
        R"({"receiptType":1,"receiptDiag":"J18.9","desc":"Хоолны дараа, 7 хоног","doctorRegno":"УБ80010101",)"
        R"("prescriptionType":2,"patient":{"regNo":"УБ95031512","fingerImage":"iVBORw0KGgo="},)"
        R"("doctor":{"regNo":"УБ80010101","fingerImage":""},)"
        R"("survey":{"heigth":null,"weigth":null,"waist":null,"breath":null,"temp":null,"saturatsi":null,"sugar":null,)"
        R"("cholesterol":null,"pulse":72,"maxPressure":120,"minPressure":80,"smoke":null},)"
        R"("tablets":[{"name":"Парацетамол","desc":null,"packGroup":2,"dailyCount":3,"totalDays":5,"isDiscount":1,)"
        R"("tbltSize":null,"icdCode":null,"tbltTypeName":"Шахмал","tbltId":5012},)"
        R"({"name":"Ibuprofen","desc":null,"packGroup":1,"dailyCount":null,"totalDays":null,"isDiscount":0,)"
        R"("tbltSize":null,"icdCode":null,"tbltTypeName":null,"tbltId":5013},)"
        R"({"name":"Amoxicillin","desc":null,"packGroup":null,"dailyCount":null,"totalDays":null,"isDiscount":0,)"
        R"("tbltSize":null,"icdCode":null,"tbltTypeName":null,"tbltId":5014}]})");
    // Only the first three drugs are written.
    EXPECT_EQ(b.toJson().dump(), expected.dump());
    // The limit applies to the output alone: toJson() leaves the fourth drug in the list.
    EXPECT_EQ(b.tablets.size(), 4u);

    EXPECT_EQ(CreateBodyEmdPrescription().toJson().dump(),
              R"({"receiptType":1,"receiptDiag":null,"desc":"","doctorRegno":null,"prescriptionType":1,)"
              R"("patient":null,"doctor":null,"survey":null,"tablets":[]})");
    struct DescCase {
        Json desc;
        const char* written;
    };
    // Plain text passes through unchanged, while an empty list and null both give empty text.
    // Empty entries are not skipped when joining, so ["", "b"] becomes ", b".
    for (const auto& c : {DescCase{"Өдөрт 3", "Өдөрт 3"}, DescCase{Json::array(), ""}, DescCase{nullptr, ""},
                          DescCase{Json::parse(R"(["", "b"])"), ", b"}}) {
        CreateBodyEmdPrescription p;
        p.desc = c.desc;
        EXPECT_EQ(p.toJson()["desc"], c.written) << c.desc.dump();
    }
    // The other direction of the same rule: isDiscount 1 wins over tbltIsDiscount false. With
    // neither present the result is 0, not unset.
    EXPECT_EQ(drug(R"({"isDiscount":1,"tbltIsDiscount":false})").isDiscount, 1);
    EXPECT_EQ(drug(R"({})").isDiscount, 0);
    EXPECT_FALSE(drug(R"({})").name);
}

TEST(EmdBodies, TextNumbers) {
    // The result is dereferenced directly, which is valid only because these texts are accepted as
    // numbers.
    EXPECT_EQ(emdTextNumber("42")->dump(), "42");
    // A single leading plus is accepted and does not appear in the result.
    EXPECT_EQ(emdTextNumber("+42")->dump(), "42");
    EXPECT_EQ(emdTextNumber("4.5")->dump(), "4.5");
    // The whole text has to be one decimal number. Trailing letters, inner blanks, hexadecimal,
    // the words for non-finite values and doubled signs give no value at all, rather than the part
    // that could be read.
    for (const char* text : {"", " ", "4 2", "42a", "0x10", "nan", "inf", "--1", "+-1", "+"})
        EXPECT_FALSE(emdTextNumber(std::string(text))) << text;
    EXPECT_FALSE(emdTextNumber(std::nullopt));
}

} // namespace
