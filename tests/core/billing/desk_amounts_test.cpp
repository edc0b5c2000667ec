// The payment desk's amounts from what it read, the text of a real number, and the e-receipt
// record.
#include <limits>

#include <gtest/gtest.h>

#include "core/base/money.h"
#include "core/billing/billing_records.h"
#include "core/billing/desk_amounts.h"
#include "core/orders/emd_records.h"
#include "support/record_keys.h"

using namespace his;

namespace {

TEST(RealText, WholeNumbersKeepOneDecimalAndOthersTheirShortestForm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {70, "70.0"},         {15000, "15000.0"}, {0, "0.0"},   {-3, "-3.0"},
        {66.7, "66.7"},       {0.1 + 0.2, "0.30000000000000004"}, {12500.4, "12500.4"},
        {1e21, "1e+21"},      {std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(realText(c.value), c.text) << c.value;
}

TEST(RealText, AnAmountIsWrittenToItsHundredths) {
    const struct {
        const char* amount;
        const char* text;
    } cases[] = {
        {"50000", "50000.0"}, {"30000.00", "30000.0"}, {"66.7", "66.7"}, {"0.01", "0.01"}, {"12.345", "12.35"}, {"-20", "-20.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(realText(Money::parse(c.amount)), c.text) << c.amount;
}

namespace HIS_LOCAL {

EmdDiagnosis claimLine(const char* json) { return EmdDiagnosis::fromJson(Json::parse(json)); }

Json widgetWith(const char* content) { return Json::parse(std::string(R"({"content":)") + content + "}"); }

} // namespace HIS_LOCAL

TEST(DeskAmounts, FollowFromTheInputsAloneAndNeverGoBelowZero) {
    const EmdDiagnosis plain = HIS_LOCAL::claimLine(R"({"id":"c1","totalAmount":100000,"discountAmount":30000})");
    const EmdDiagnosis noAmounts = HIS_LOCAL::claimLine(R"({"id":"c2"})");
    const EmdDiagnosis package = HIS_LOCAL::claimLine(R"({"id":"c3","isPackage":true,"discountAmount":5000})");
    const EmdDiagnosis observation = HIS_LOCAL::claimLine(R"({"id":"c4","hicsServiceId":20161})");
    const Json none = HIS_LOCAL::widgetWith("[]");
    const Json partlyByInsurance =
        HIS_LOCAL::widgetWith(R"([{"date":"2024-03-05","amount":10000,"journal_name":"EMD","payment_method_name":"Manual"},
                       {"date":"2024-03-05","amount":20000,"journal_name":"Cash","payment_method_name":"Manual"}])");
    const Json wholeByInsurance =
        HIS_LOCAL::widgetWith(R"([{"date":"2024-03-05","amount":30000,"journal_name":"эмд","payment_method_name":"Manual"}])");
    const Json moreThanTheShare =
        HIS_LOCAL::widgetWith(R"([{"date":"2024-03-05","amount":45000.5,"journal_name":"Emd","payment_method_name":"Manual"}])");
    const Json floats =
        HIS_LOCAL::widgetWith(R"([{"amount":0.1,"journal_name":"emd"},{"amount":0.2,"journal_name":"emd"},
                       {"amount":"9","journal_name":"emd"},{"amount":5,"journal_name":"EMD card"},{"amount":7}])");
    const auto whole = [](std::int64_t units) { return Money::whole(units); };
    const struct {
        const char* name;
        std::optional<std::int64_t> total, residual;
        const EmdDiagnosis* claim;
        std::optional<Money> insurancePayment;
        const Json* widget;
        DeskAmounts expected;
    } cases[] = {
        {"no claim line", 100000, 100000, nullptr, std::nullopt, &none, {whole(100000), {}, whole(100000)}},
        {"no amounts at all", std::nullopt, std::nullopt, nullptr, std::nullopt, nullptr, {}},
        {"plain claim line", 100000, 100000, &plain, std::nullopt, &none, {whole(100000), whole(30000), whole(70000)}},
        {"claim line without amounts", 100000, 100000, &noAmounts, std::nullopt, nullptr,
         {whole(100000), {}, whole(100000)}},
        {"package claim line", 100000, 100000, &package, whole(40000), &none,
         {whole(100000), whole(40000), whole(60000)}},
        {"package claim line whose figure is unknown", 100000, 100000, &package, std::nullopt, &none,
         {whole(100000), {}, whole(100000)}},
        {"observation claim line", 80000, 80000, &observation, whole(80000), &none, {whole(80000), whole(80000), {}}},
        // 10,000 of the 30,000 share came in through the insurance journal, 20,000 in cash.
        {"after a partial insurance payment", 100000, 70000, &plain, std::nullopt, &partlyByInsurance,
         {whole(100000), whole(30000), whole(50000)}},
        // The share is paid: the residual is what the patient owes, not the share again.
        {"after the whole insurance payment", 100000, 70000, &plain, std::nullopt, &wholeByInsurance,
         {whole(100000), whole(30000), whole(70000)}},
        {"insurance paid more than the share", 100000, 54999, &plain, std::nullopt, &moreThanTheShare,
         {whole(100000), whole(30000), whole(54999)}},
        {"share above the residual", 100000, 20000, &plain, std::nullopt, &none, {whole(100000), whole(30000), {}}},
        {"payments added exactly, other journals left out", 100, 100, &plain, std::nullopt, &floats,
         {whole(100), whole(30000), {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeskInputs inputs;
        if (c.total) inputs.amountTotal = whole(*c.total);
        if (c.residual) inputs.amountResidual = whole(*c.residual);
        inputs.claim = c.claim;
        inputs.insurancePayment = c.insurancePayment;
        inputs.paymentsWidget = c.widget;
        const DeskAmounts amounts = deskAmounts(inputs);
        EXPECT_EQ(amounts.total, c.expected.total);
        EXPECT_EQ(amounts.emdShare, c.expected.emdShare);
        EXPECT_EQ(amounts.pay, c.expected.pay);
        // The same inputs read twice give the same figures: nothing is subtracted in place.
        EXPECT_EQ(deskAmounts(inputs), amounts);
    }
    EXPECT_EQ(insuranceJournalPayments(&floats), Money::parse("0.3"));
}

TEST(EBarimtRecord, ReadsItsKeysAndWritesTheDerivedType) {
    const Json person = Json::parse(R"({"id":"e1","voided":false,"ddtd":"0001","lottery":"AB 12","qrData":"qr",
        "patientId":"p1","invoiceId":77,"invoiceNumber":"INV/1","sequenceNumber":"5","totalAmount":12500,
        "vatAmount":1136.36,"status":"sent","patient":{"id":"p1","code":"PC-1"},"extra":1})");
    const EBarimt receipt = EBarimt::fromJson(person);
    EXPECT_EQ(receipt.invoiceId, 77);
    EXPECT_EQ(receipt.totalAmount, Money::whole(12500));
    ASSERT_TRUE(receipt.patient);
    EXPECT_EQ(receipt.patient->code, "PC-1");
    const Json written = receipt.toJson();
    EXPECT_EQ(test::keysOf(written),
              (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                                        "dateVoided", "invalidatorUserId", "voidReason", "voided", "ddtd", "lottery",
                                        "qrData", "patientId", "invoiceId", "merchantRegno", "merchantName",
                                        "invoiceNumber", "sequenceNumber", "totalAmount", "vatAmount", "status",
                                        "patient", "type"}));
    EXPECT_EQ(written.at("totalAmount").dump(), "12500.0");
    EXPECT_EQ(written.at("type"), "Хувь хүн");

    const struct {
        const char* keys;
        const char* type;
    } cases[] = {
        {R"({"merchantRegno":"5012345","merchantName":"Tsog LLC"})", "Байгууллага"},
        {R"({"merchantRegno":"5012345"})", "Хувь хүн"},
        {R"({"merchantName":"Tsog LLC"})", "Хувь хүн"},
        {R"({"merchantRegno":null,"merchantName":"Tsog LLC"})", "Хувь хүн"},
    };
    for (const auto& c : cases) EXPECT_EQ(EBarimt::fromJson(Json::parse(c.keys)).toJson().at("type"), c.type) << c.keys;
    EXPECT_THROW(EBarimt::fromJson(Json::parse(R"({"invoiceId":"77"})")), RecordReadError);
}

} // namespace
