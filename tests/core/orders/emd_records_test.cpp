/*
 * Reads the insurance and prescription records from server JSON and checks what they write back,
 * down to key order and number form. Fixtures pass through fromJson and toJson, and
 * expectWrittenBack compares the result with the fixture and then repeats the trip to show that it
 * is stable. The claim line and the log entry are used alone and again inside a process, where
 * they must come out as from their own writers. Tests whose dates depend on the zone fix it before
 * reading. Values of a wrong kind must raise RecordReadError.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "core/app/brand_colors.h"
#include "core/base/schema.h"
#include "core/orders/emd_records.h"
#include "core/store/color_tables.h"
#include "core/store/key_value_store.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

Json parse(const char* text) { return Json::parse(text); }

// The record's map without "patient", which its own writer fills out.
Json withoutPatient(Json map) {
    // The map came by value, so the caller's fixture keeps its patient.
    map.erase("patient");
    return map;
}

// Every key of each record is read and written back in its place; a record read back from what
// it wrote is the same.
template <class R> void expectWrittenBack(const Json& fixture) {
    const Json written = R::fromJson(fixture).toJson();
    // The keys are compared with "patient" still in, so its presence and place count although its
    // content is left out below.
    EXPECT_EQ(keysOf(written), keysOf(fixture)) << R::kRecordName;
    // Text is compared, not values, so a changed key order or an integer turned into a real shows
    // up: 15000 and 15000.0 are different texts.
    EXPECT_EQ(withoutPatient(written).dump(), withoutPatient(fixture).dump()) << R::kRecordName;
    // The patient is filled out by now, so the second trip can be compared in full.
    EXPECT_EQ(R::fromJson(written).toJson().dump(), written.dump()) << R::kRecordName;
}

// A claim line as the server writes it: the twelve audit keys, then its own, "status" derived.
const char* kClaimLine =
    R"({"id":"ed7","dateCreated":"2025-03-03T09:15:00.000","creatorUserId":"u1","dateChanged":null,)"
    R"("modifierUserId":"u2","uuid":"5b1c","dateVoided":null,"invalidatorUserId":null,"voidReason":null,)"
    R"("voided":false,"creatorUser":{"id":"u1"},"modifierUser":null,"visitId":"v9","parentServiceNumber":"SN-778",)"
    R"("doctorServiceNumber":4411,"startCode":"ST5","discountAmount":280000,"payedAmount":"70000.5",)"
    R"("totalAmount":350000.5,"icdCode":"J18.9","icdCodeName":"Уушгины хатгалгаа","icdCode1":null,)"
    R"("icdGroup":"J","icdGroupName":null,"icdAddName":null,"icdAddCode":null,"icdAddCode3":null,)"
    R"("icdAddCode4":null,"icd9Code":"87.44","icd9Name":"Цээжний рентген","abcType":"A","drgCode":"D101",)"
    R"("examCode":"E12","description":"Хэвтэн эмчлүүлэх","hicsServiceId":101,"regNum":"УБ95031512",)"
    R"("fname":"Болд","lname":"Дорж","patientId":"p1","isComplete":false,"freeTypeId":3,"packageEnd":false,)"
    R"("examTransferNo":"T-9","isPackage":false,"hasExam":true,"checkUpNum":2.5,"doctorRegNo":"УБ80010101",)"
    R"("status":"SAVED","isConfirm":1,"obsDate":"2025-03-03","obsDuration":"2","patient":{"id":"p1"},)"
    R"("baseType":"IPD","cancelledReason":null,"insuranceProcessId":"ip1","cancelled":false})";

TEST(EmdDiagnosis, WritesItsKeysInPlaceWithTheDerivedStatus) {
    // Set before the first date is read, because dates without a zone are taken as local time.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json fixture = parse(kClaimLine);
    expectWrittenBack<EmdDiagnosis>(fixture);
    const EmdDiagnosis line = EmdDiagnosis::fromJson(fixture);
    EXPECT_EQ(line.discountAmount, Money::whole(280000));
    // 350000.5 - 280000 is 70000.5, which is 7000050 in minor units at a hundred to one. Money
    // keeps the half exactly.
    EXPECT_EQ(*line.totalAmount - *line.discountAmount, Money::fromMinorUnits(7000050));
    EXPECT_EQ(line.payedAmount, Json("70000.5"));  // any value, as sent
    EXPECT_EQ(line.checkUpNum, Json(2.5));
    EXPECT_EQ(line.patient->id, "p1");
    // A patient sent as a bare id is written with the full set of Patient's keys, which is why the
    // fixture comparison leaves it out.
    EXPECT_EQ(line.toJson()["patient"].dump(), Patient::fromJson(parse(R"({"id":"p1"})")).toJson().dump());
    EXPECT_EQ(line.dateCreated, DateTime::local(2025, 3, 3, 9, 15));

    // Absent: "isComplete" reads and writes false, "cancelled" stays absent, the rest null.
    const Json bare = EmdDiagnosis::fromJson(Json::object()).toJson();
    // An empty object still writes the same keys in the same order as a full line.
    EXPECT_EQ(keysOf(bare), keysOf(fixture));
    EXPECT_EQ(bare["isComplete"], false);
    EXPECT_EQ(bare["voided"], false);
    EXPECT_TRUE(bare["cancelled"].is_null());
    EXPECT_EQ(bare["status"], "DRAFT");
    // A null is read like an absent key here, as false.
    EXPECT_FALSE(EmdDiagnosis::fromJson(parse(R"({"isComplete":null})")).isComplete);
}

TEST(EmdDiagnosis, StatusAndColourOfTheServiceNumber) {
    struct Case {
        const char* json;
        const char* status;
        Argb color;
    };
    // Completion decides the status first; otherwise a service number means SAVED and none means
    // DRAFT, and cancelling does not change it. The colour goes its own way: green for complete,
    // even when cancelled, then red for cancelled or for a number holding CANCEL in capitals, even
    // with "cancelled" false, then blue for another number and the brand colour for none.
    const Case cases[] = {
        {R"({"parentServiceNumber":"S-1","isComplete":true,"cancelled":true})", "COMPLETED", material::kGreen},
        {R"({"parentServiceNumber":"S-1","isComplete":true})", "COMPLETED", material::kGreen},
        {R"({"parentServiceNumber":"S-1","cancelled":true})", "SAVED", material::kRed},
        {R"({"cancelled":true})", "DRAFT", material::kRed},
        {R"({"parentServiceNumber":"A12-CANCEL-7","cancelled":false})", "SAVED", material::kRed},
        {R"({"parentServiceNumber":"a12-cancel-7"})", "SAVED", material::kBlue},
        {R"({"parentServiceNumber":""})", "DRAFT", kBrandColor},
        {R"({})", "DRAFT", kBrandColor},
    };
    for (const auto& c : cases) {
        const EmdDiagnosis line = EmdDiagnosis::fromJson(parse(c.json));
        EXPECT_EQ(line.status(), c.status) << c.json;
        // The written status is derived as well, so it has to agree with the method.
        EXPECT_EQ(line.toJson()["status"], c.status) << c.json;
        EXPECT_EQ(line.color(), c.color) << c.json;
    }
    // An empty number is none, and is written as null.
    const EmdDiagnosis empty = EmdDiagnosis::fromJson(parse(R"({"parentServiceNumber":""})"));
    EXPECT_FALSE(empty.parentServiceNumber);
    EXPECT_TRUE(empty.toJson()["parentServiceNumber"].is_null());
}

TEST(EmdDiagnosis, PaymentIsAskedForObservationsAndPackages) {
    // The services 20150, 20161 and 20162 ask for payment by themselves, also when the id arrives
    // as the real 20150.0. The neighbouring 20163 does so only as a package, and a package needs
    // no service id.
    const std::pair<const char*, bool> cases[] = {
        {R"({"hicsServiceId":20150})", true},  {R"({"hicsServiceId":20161,"isPackage":false})", true},
        {R"({"hicsServiceId":20162})", true},  {R"({"hicsServiceId":20150.0})", true},
        {R"({"hicsServiceId":20163})", false}, {R"({"hicsServiceId":20163,"isPackage":true})", true},
        {R"({"isPackage":true})", true},       {R"({})", false},
    };
    for (const auto& [json, asks] : cases) {
        const EmdDiagnosis line = EmdDiagnosis::fromJson(parse(json));
        EXPECT_EQ(line.canCallGetPayment(), asks) << json;
    }
    EXPECT_TRUE(EmdDiagnosis::fromJson(parse(R"({"hicsServiceId":20161.0,"isPackage":true})")).isObserveDiagnose());
    // A package of another service is no observation, so its payment in the table above comes from
    // the package mark alone.
    EXPECT_FALSE(EmdDiagnosis::fromJson(parse(R"({"hicsServiceId":20163,"isPackage":true})")).isObserveDiagnose());
}

TEST(EmdDiagnosis, TheServiceNumberLabel) {
    using Entry = std::map<QString, QString>;
    // The label is the key of a one-entry map and the number is its value. Completion adds the
    // word in brackets; otherwise the label ends in a space, which callers comparing keys must
    // keep.
    EXPECT_EQ(EmdDiagnosis::fromJson(parse(R"({"parentServiceNumber":"S-1","isComplete":true})")).getServiceNumberWithStatus(),
              (Entry{{QStringLiteral("EMD service number (Хаагдсан)"), QStringLiteral("S-1")}}));
    EXPECT_EQ(EmdDiagnosis::fromJson(parse(R"({"parentServiceNumber":"S-2"})")).getServiceNumberWithStatus(),
              (Entry{{QStringLiteral("EMD service number "), QStringLiteral("S-2")}}));
    // Without a number the entry is still there, with an empty value.
    EXPECT_EQ(EmdDiagnosis().getServiceNumberWithStatus(), (Entry{{QStringLiteral("EMD service number "), QString()}}));
}

// Written by the certificate's own writer: ten audit keys, its keys, the derived status.
const char* kCertificate =
    R"({"id":"l1","dateCreated":"2024-05-01T08:10:00.000","creatorUserId":"u1","dateChanged":null,)"
    R"("modifierUserId":null,"uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)"
    R"("companyId":5123456,"icdCode":"J06","startDate":"2024-05-01T08:00:00.000","endDate":"2024-05-05T00:00:00.000Z",)"
    R"("createdDate":"2024-05-01T08:10:00.000","updatedDate":"2024-05-02 09:00","treatedDays":5,"lastName":"Дорж",)"
    R"("firstName":"Болд","regId":"УБ95031512","phone":"99112233","address":"Улаанбаатар","aimagCode":"11",)"
    R"("aimagId":"1","reasonName":"Өвчин","reasonId":"2","medicalCertTypeName":"Түр","medicalCertTypeId":"1",)"
    R"("treatedName":"Амбулатори","treatedId":"1","hospitalName":"Төв эмнэлэг","hospitalId":"h1",)"
    R"("generalDoctorName":"Бат","generalDoctorId":"d1","confirmDoctorName":null,"confirmDoctorId":null,)"
    R"("visitId":"v1","patient":null,"sent":false,"status":"draft"})";

TEST(EmdList, WritesItsKeysAndStatus) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The fixture mixes date forms: "updatedDate" must come back in its short form, "2024-05-02
    // 09:00", while the start and end dates are parsed and written anew.
    expectWrittenBack<EmdList>(parse(kCertificate));
    // Being sent outranks being confirmed. The confirming doctor's id alone is enough for
    // "confirmed", and with neither the certificate is a draft.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"sent":true})", "sent"},
        {R"({"sent":false,"confirmDoctorId":"d2"})", "confirmed"},
        {R"({"sent":true,"confirmDoctorId":"d2"})", "sent"},
        {R"({})", "draft"},
    };
    for (const auto& [json, status] : cases) EXPECT_EQ(EmdList::fromJson(parse(json)).toJson()["status"], status) << json;
    // Dates kept as written: without a zone local and unshifted, with one in universal time.
    const EmdList list = EmdList::fromJson(parse(R"({"startDate":"2024-05-01T08:00:00","endDate":"2024-05-05T00:00:00Z"})"));
    // The milliseconds are added on writing, so a date sent without them does not come back letter
    // for letter.
    EXPECT_EQ(list.toJson()["startDate"], "2024-05-01T08:00:00.000");
    EXPECT_EQ(list.toJson()["endDate"], "2024-05-05T00:00:00.000Z");
    EXPECT_EQ(list.startDate, DateTime::local(2024, 5, 1, 8, 0));
    // Where a claim line has twelve audit keys, the certificate has ten: "creatorUser" and
    // "modifierUser" are not among them.
    EXPECT_FALSE(list.toJson().contains("creatorUser"));
}

const char* kLog =
    R"({"id":"g1","dateCreated":"2025-03-03T09:15:00.000","creatorUserId":null,"dateChanged":null,"modifierUserId":null,)"
    R"("uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,)"
    R"("insuranceProcessId":"ip1","step":"SAVE","status":"PENDING","processType":"OPEN","error":{"code":400},)"
    R"("request":"{\"a\":1}","response":"{\"code\":200,\"result\":{\"serviceNumber\":\"SN-1\"}}"})";

TEST(EmdProcess, WritesItsLinesAndLogWithTheirOwnWriters) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    expectWrittenBack<EmdLog>(parse(kLog));
    // Three kinds of date stand side by side here: parsed ones with and without a zone, and plain
    // texts such as "2025-03-01 08:00" that must return as they came. The real 7.0 in
    // "toServiceId" must keep its form too.
    Json process = parse(
        R"({"id":"ip1","dateCreated":null,"creatorUserId":null,"dateChanged":null,"modifierUserId":null,"uuid":null,)"
        R"("dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,"episodeId":"ep1",)"
        R"("patientId":"p1","processType":"OPEN","currentStep":"SAVE","status":"PENDING","errorMessage":null,)"
        R"("retryCount":2,"lastTriedAt":"2025-03-03T09:00:00.000","nextTryAt":"2025-03-03T10:00:00.000Z",)"
        R"("completedAt":null,"failureCount":0,"hicsServiceId":101,"patientFingerprint":"FP","cancelledReason":null,)"
        R"("secondRegno":null,"startDate":"2025-03-01 08:00","endDate":"2025-03-04","historyCode":"H1","ageType":1,)"
        R"("paymentType":0,"fromServiceId":null,"toServiceId":7.0,"approvalDesc":null,"salesName":"",)"
        R"("invoiceId":"inv1","currentDiagnosisId":"ed7","lastVisitId":"v9","diagnoses":[],"logs":[]})");
    // Put in as parsed objects, so the fixtures used alone elsewhere are tested here as nested
    // entries.
    process["diagnoses"].push_back(parse(kClaimLine));
    // withoutPatient removes the key at the top level only. A patient inside a line would be
    // written filled out and differ from the fixture, so the line has none.
    process["diagnoses"][0]["patient"] = nullptr;
    process["logs"].push_back(parse(kLog));
    expectWrittenBack<EmdProcess>(process);
    EXPECT_EQ(EmdProcess::fromJson(process).toJson()["diagnoses"][0].dump(),
              EmdDiagnosis::fromJson(process["diagnoses"][0]).toJson().dump());

    // An unreadable lenient date is none; no lists are empty lists.
    const EmdProcess bare = EmdProcess::fromJson(parse(R"({"nextTryAt":"later","lastTriedAt":"","logs":null})"));
    // These two dates accept text they cannot read and come out empty, so a bad retry time does
    // not cost the whole process. A number in the same place still fails the record.
    EXPECT_FALSE(bare.nextTryAt);
    EXPECT_FALSE(bare.lastTriedAt);
    EXPECT_EQ(bare.toJson()["logs"], Json::array());
    EXPECT_EQ(bare.toJson()["diagnoses"], Json::array());
}

TEST(EmdPatientDetails, ReadsTheResultAndWritesFlat) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The useful part is wrapped in "result" beside a "code". Reading goes through the wrapper,
    // and writing leaves it off.
    const Json reply = parse(
        R"({"code":200,"result":{"patientRegno":"УБ95031512","patientLastname":"Дорж","patientFirstname":"Болд",)"
        R"("details":[{"serviceId":101,"serviceName":"Хэвтэн","hospitalName":"Төв эмнэлэг","hospitalId":12,)"
        R"("inDateStr":"2025-03-01","outDateStr":null,"createdDate":"2025-03-01T00:30:00Z","drgCode":"D101",)"
        R"("status":"Тусламж үйлчилгээг авч байна.","statusCode":1,"description":null,"serviceNumber":"SN-778",)"
        R"("listExamCode":[{"icd10":"J18.9","icd9":null,"packTypeId":3,"packTypeName":"Багц","examCode":"E12",)"
        R"("examName":"Рентген","amount":15000,"examResult":"Хэвийн","inDate":"2025-03-01"}],)"
        R"("icdCode":"J18.9","icdCodeName":"Хатгалгаа","icd9Code":null,"paymentType":"1"}]}})");
    const EmdPatientDetails details = EmdPatientDetails::fromJson(reply);
    ASSERT_TRUE(details.details);
    ASSERT_EQ(details.details->size(), 1u);
    const EmdPatientDetail& line = details.details->front();
    // 00:30 in universal time is 08:30 in Ulaanbaatar, eight hours ahead.
    EXPECT_EQ(line.createdDate, DateTime::local(2025, 3, 1, 8, 30));  // turned into local time
    Json expected = reply["result"];
    // Written as local time without a zone mark, unlike the certificate's dates, which keep their
    // Z.
    expected["details"][0]["createdDate"] = "2025-03-01T08:30:00.000";
    expected["details"][0]["listExamCode"][0]["amount"] = 15000.0;  // an integer taken as a real
    // Apart from the two values adjusted above, the written map has to equal the reply's "result"
    // text for text.
    EXPECT_EQ(details.toJson().dump(), expected.dump());
    EXPECT_EQ(line.listExamCode.front().toJson()["amount"].dump(), "15000.0");

    // The flat map reads back empty; no "result" leaves the lines absent, no "details" gives none.
    const EmdPatientDetails again = EmdPatientDetails::fromJson(details.toJson());
    // The reader looks for "result", which the flat map lacks, so toJson is no input for fromJson
    // in this record.
    EXPECT_FALSE(again.patientRegno);
    EXPECT_FALSE(again.details);
    EXPECT_FALSE(EmdPatientDetails::fromJson(parse(R"({"result":null})")).details);
    const auto noLines = EmdPatientDetails::fromJson(parse(R"({"result":{"patientRegno":"УБ1"}})"));
    // Absent and empty differ: a result without "details" gives an empty list, while no result
    // gives no list at all. The ASSERT guards the access that follows.
    ASSERT_TRUE(noLines.details);
    EXPECT_TRUE(noLines.details->empty());
    EXPECT_EQ(EmdPatientDetail::fromJson(Json::object()).toJson()["listExamCode"], Json::array());
}

TEST(EmdInsuranceReplies, WriteTheirKeysAsTheyRead) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // These replies go through the shared check, each with its own mix of forms: the approval has
    // a date with a zone and one without.
    expectWrittenBack<EmdApproval>(parse(
        R"({"patientLastname":"Дорж","patientFirstname":"Болд","fromServiceId":101,"fromServiceName":"Амбулатори",)"
        R"("toServiceId":205,"toServiceName":"Хэвтэн","approvalDesc":"Шилжүүлэх","approvalCode":"Z-17",)"
        R"("fromHospitalName":"Өрх","toHospitalName":"Төв","approvalDate":"2025-03-01T08:00:00.000",)"
        R"("startDate":"2025-03-01T00:00:00.000Z","endDate":null,"patientRegno":"УБ95031512"})"));
    // The cost record keeps each number as it came: 280000 stays an integer beside the real
    // 70000.5, and "totalAmt" stays text.
    expectWrittenBack<EmdHicsCost>(parse(
        R"({"groupId":4,"serviceId":101,"drgCode":"D101","drgName":"Хатгалгаа","icd10Code":"J18.9","icd10Name":"Уушги",)"
        R"("icd9Code":null,"icd9Name":null,"drgTypeCode":2,"icdTypeAbc":"A","drgCost":350000.5,"amountHi":280000,)"
        R"("amountCit":70000.5,"amountTotal":350000.5,"totalAmt":"350000.5"})"));
    expectWrittenBack<EmdHicsExam>(parse(
        R"({"groupId":"g1","groupName":"Дүрс","subGroupId":"s1","subGroupName":"Рентген","examName":"Цээж",)"
        R"("examCode":"E12","serviceId":101,"drgCode":null,"amountHi":12000.0,"amountCit":3000.5,"amountTotal":15000.5})"));
    // "createdDate" is plain text in this reply and comes back in its short form, without seconds.
    expectWrittenBack<EmdSaveServiceResponse>(
        parse(R"({"serviceNumber":"SN-778","hicsServiceId":101,"hicsServiceName":"Хэвтэн","createdDate":"2025-03-01 08:00"})"));
    expectWrittenBack<EmdOrgItem>(parse(R"({"orgId":"1042","orgName":"Эрүүл мэндийн төв ХХК","province":"Улаанбаатар",)"
                                        R"("provinceId":"11","regnum":"5123456","siId":"88"})"));
    // The audit keys are neither read nor written; the exam's integer amounts are written as reals.
    EXPECT_FALSE(EmdApproval::fromJson(parse(R"({"id":"a1"})")).toJson().contains("id"));
    EXPECT_FALSE(EmdApproval::fromJson(parse(R"({"id":"a1"})")).id);
    const Json exam = EmdHicsExam::fromJson(parse(R"({"amountHi":12000,"amountCit":3000,"amountTotal":15000})")).toJson();
    // The three texts are joined without a separator: "12000.0", "3000.0" and "15000.0" in a row.
    EXPECT_EQ(exam["amountHi"].dump() + exam["amountCit"].dump() + exam["amountTotal"].dump(), "12000.03000.015000.0");
    const EmdHicsCost cost = EmdHicsCost::fromJson(parse(R"({"amountHi":280000,"amountCit":70000.5,"amountTotal":350000.5})"));
    // 280000 + 70000.5 must equal 350000.5 exactly, without a tolerance.
    EXPECT_EQ(*cost.amountHi + *cost.amountCit, *cost.amountTotal);
    EXPECT_FALSE(EmdApproval::fromJson(Json::object()).fromServiceId);
}

TEST(EmdRecords, AValueOfAnotherKindFailsTheRecord) {
    using Read = void (*)(const Json&);
    // Lambdas that capture nothing turn into plain function pointers, so one table can hold
    // readers of different record types. The result is thrown away because the exception is what
    // counts.
    const Read claim = [](const Json& j) { (void)EmdDiagnosis::fromJson(j); };
    const Read list = [](const Json& j) { (void)EmdList::fromJson(j); };
    const Read process = [](const Json& j) { (void)EmdProcess::fromJson(j); };
    const Read details = [](const Json& j) { (void)EmdPatientDetails::fromJson(j); };
    const Read approval = [](const Json& j) { (void)EmdApproval::fromJson(j); };
    const Read cost = [](const Json& j) { (void)EmdHicsCost::fromJson(j); };
    const Read exam = [](const Json& j) { (void)EmdHicsExam::fromJson(j); };
    const Read saved = [](const Json& j) { (void)EmdSaveServiceResponse::fromJson(j); };
    // Some entries look harmless but must fail: 2.0 is no integer for "isConfirm", and a service
    // id or a total as text is refused although "payedAmount" may be text. One bad nested entry,
    // such as a log whose "step" is a number, fails the whole record around it.
    const std::vector<std::pair<Read, const char*>> cases = {
        {claim, R"({"icdCode":5})"},           {claim, R"({"isConfirm":1.5})"},        {claim, R"({"isConfirm":2.0})"},
        {claim, R"({"patient":"p1"})"},        {claim, R"({"hicsServiceId":"101"})"},  {claim, R"({"totalAmount":"1"})"},
        {claim, R"({"dateCreated":"soon"})"},  {claim, R"({"cancelled":0})"},
        {list, R"({"startDate":"soon"})"},     {list, R"({"endDate":20240501})"},      {list, R"({"treatedDays":"5"})"},
        {list, R"({"patient":[]})"},           {list, R"({"sent":"true"})"},
        {process, R"({"diagnoses":[1]})"},     {process, R"({"logs":[{"step":1}]})"},  {process, R"({"nextTryAt":5})"},
        {process, R"({"logs":{}})"},           {process, R"({"retryCount":"2"})"},
        {details, R"({"result":[]})"},         {details, R"({"result":{"details":[5]}})"},
        {details, R"({"result":{"details":[{"hospitalId":1.5}]}})"},
        {details, R"({"result":{"details":[{"createdDate":"soon"}]}})"},
        {details, R"({"result":{"details":[{"listExamCode":[{"amount":"1"}]}]}})"},
        {approval, R"({"fromServiceId":1.5})"}, {approval, R"({"toServiceId":2.0})"}, {approval, R"({"approvalDate":"x"})"},
        {cost, R"({"amountHi":"1"})"},         {cost, R"({"serviceId":"101"})"},
        {exam, R"({"serviceId":1.5})"},        {exam, R"({"amountCit":"1"})"},         {saved, R"({"createdDate":1})"},
    };
    for (const auto& [read, json] : cases) EXPECT_THROW(read(parse(json)), RecordReadError) << json;
}

TEST(EmdStartHicsService, ReadsAVisitsStoredEntry) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    SharedPref prefs(std::make_unique<MemoryKeyValueStore>(), std::make_shared<MemorySecretStore>());
    // The store works in memory and is initialised before the first value is set.
    QCoro::waitFor(prefs.init());
    const Json good = parse(R"({"hicsServiceId":101,"code":"C-7","createdDate":"2024-05-01T10:00:00.000","visitId":"v1"})");
    const Json badDate = parse(R"({"hicsServiceId":5,"code":"C-8","createdDate":"yesterday","visitId":"v2"})");
    const Json noDate = parse(R"({"hicsServiceId":5,"code":"C-9","visitId":"v3"})");
    // The preference is JSON inside JSON: a map from visit id to entry, each entry being a text of
    // its own. Storing the entries as plain objects would not match what ofVisit reads.
    prefs.set(pref::kHicsStartCode, Json{{"v1", good.dump()}, {"v2", badDate.dump()}, {"v3", noDate.dump()}}.dump());
    const auto entry = EmdStartHicsService::ofVisit(prefs, "v1");
    ASSERT_TRUE(entry);
    // Compared as a JSON value, because the id is kept in the form in which it was stored.
    EXPECT_EQ(entry->hicsServiceId, Json(101));
    EXPECT_EQ(entry->code, "C-7");
    EXPECT_EQ(entry->createdDate, DateTime::local(2024, 5, 1, 10, 0));
    EXPECT_EQ(entry->toJson().dump(), good.dump());
    // An unreadable date, a missing date and an unknown visit give the same answer, no entry, so
    // the caller needs no exception handling.
    EXPECT_FALSE(EmdStartHicsService::ofVisit(prefs, "v2"));
    EXPECT_FALSE(EmdStartHicsService::ofVisit(prefs, "v3"));
    EXPECT_FALSE(EmdStartHicsService::ofVisit(prefs, "none"));
    // The reader itself does throw on the entry without a date; it is ofVisit that turns the
    // failure into no entry.
    EXPECT_THROW((void)EmdStartHicsService::fromJson(noDate), RecordReadError);
}

TEST(EmdDrugRecords, TabletAndCategoryKeyForKey) {
    const char* tablet =
        R"({"tbltId":51,"tbltNameMon":"Парацетамол","tbltNameInter":"Paracetamol","tbltNameSales":"Panadol",)"
        R"("tbltSizeMixture":"500 мг","tbltTypeName":"Шахмал","groupCode":"N02","groupName":"Өвдөлт намдаах",)"
        R"("tbltBarCode":"865000","tbltIsDiscount":true,"tbltAgeType":"1","tbltAtcName":"N02BE01",)"
        R"("tbltIcdCode":"J06.9","necessary":"1","necessaryChild":"0","packGroup":3,"isDiscount":1,"doseMax":4,)"
        R"("maxDay":10})";
    // Compared as text, so the order of the keys and the kind of each value have to survive.
    EXPECT_EQ(EmdDrugTablet::fromJson(parse(tablet)).toJson().dump(), parse(tablet).dump());
    const Json empty = EmdDrugTablet::fromJson(parse(R"({"extra":1})")).toJson();
    // The nineteen keys are written even when nothing was read, and the unknown "extra" is
    // dropped.
    EXPECT_EQ(empty.size(), 19u);
    EXPECT_TRUE(empty["tbltId"].is_null());
    EXPECT_EQ(keysOf(empty).back(), "maxDay");
    const char* category = R"({"categoryId":"3","categoryName":"Зүрх"})";
    EXPECT_EQ(EmdTabletCategory::fromJson(parse(category)).toJson().dump(), parse(category).dump());
}

TEST(EmdDrugRecords, WrongKindsAndMissingCategoryKeysFail) {
    // The two discount keys differ in kind: "tbltIsDiscount" takes a boolean and refuses 1,
    // "isDiscount" takes an integer and refuses true. A number sent as text or with a fraction
    // fails as well.
    for (const char* json : {R"({"tbltId":1.5})", R"({"tbltId":"1"})", R"({"tbltNameMon":5})", R"({"tbltIsDiscount":1})",
                             R"({"packGroup":2.5})", R"({"isDiscount":true})", R"({"maxDay":"3"})", R"({"necessary":[]})"})
        EXPECT_THROW((void)EmdDrugTablet::fromJson(parse(json)), RecordReadError) << json;
    // Both category keys are required as text, so a missing key, a null and a number each fail. A
    // tablet differs here, since its absent keys read as null.
    for (const char* json : {R"({"categoryName":"A"})", R"({"categoryId":"1"})", R"({"categoryId":null,"categoryName":"A"})",
                             R"({"categoryId":3,"categoryName":"A"})", R"({"categoryId":"3","categoryName":7})"})
        EXPECT_THROW((void)EmdTabletCategory::fromJson(parse(json)), RecordReadError) << json;
}

} // namespace
