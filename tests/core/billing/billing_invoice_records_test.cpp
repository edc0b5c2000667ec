// The billing-service invoice, its lines and the payment order: reading defaults, the writers'
// key order, and the paid amounts per payment method.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/base/money.h"
#include "core/billing/billing_records.h"
#include "support/record_keys.h"

using namespace his;
using his::test::keysOf;

namespace {
namespace HIS_LOCAL {

// The keys shared by the invoice, its lines and the payment order, in the order they are written.
// The comparisons are between vectors, so a moved key fails just like a missing one.
const std::vector<std::string> kBaseKeys = {"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                                            "dateVoided", "invalidatorUserId", "voidReason", "voided", "creatorUser",
                                            "modifierUser"};

// Works on a copy, leaving the shared list unchanged for the next test, and puts the record's own
// keys after the base ones.
std::vector<std::string> withBase(const std::vector<std::string>& own) {
    std::vector<std::string> keys = kBaseKeys;
    keys.insert(keys.end(), own.begin(), own.end());
    return keys;
}

// The argument is pasted in as raw JSON, so it must be a complete value such as "[]"; otherwise
// the parse throws.
Invoice invoiceWithPayments(const char* payments) {
    return Invoice::fromJson(Json::parse(std::string(R"({"id":"inv-1","payments":)") + payments + "}"));
}

} // namespace HIS_LOCAL

TEST(InvoiceRecord, AbsentKeysTakeTheirDefaultsAndTheReplysOrderDetailsAreIgnored) {
    const Invoice empty = Invoice::fromJson(Json::object());
    EXPECT_FALSE(empty.id);
    EXPECT_FALSE(empty.voided);
    EXPECT_FALSE(empty.invoiceNumber);
    EXPECT_FALSE(empty.totalAmount);
    EXPECT_FALSE(empty.patient);
    EXPECT_TRUE(empty.details.empty());
    EXPECT_TRUE(empty.payments.empty());
    EXPECT_TRUE(empty.orderDetails.empty());

    // A null list reads the same as an absent one. The two orderDetails are dropped on reading,
    // and the key is still written, as an empty list, so reading a reply and writing it back does
    // not return them.
    const Invoice sent = Invoice::fromJson(Json::parse(
        R"({"id":"inv-1","details":null,"payments":null,"orderDetails":[{"id":"od-1"},{"id":"od-2"}]})"));
    EXPECT_TRUE(sent.details.empty());
    EXPECT_TRUE(sent.payments.empty());
    EXPECT_TRUE(sent.orderDetails.empty());
    EXPECT_EQ(sent.toJson().at("orderDetails"), Json::array());
}

TEST(InvoiceRecord, TheWriterGivesTheBaseKeysOnceThenItsOwnThenTheMethodAmounts) {
    const Invoice invoice = Invoice::fromJson(Json::parse(R"({
        "id":"inv-1","dateCreated":"2026-03-01T09:30:00","voided":false,"creatorUser":{"fullName":"Cashier"},
        "invoiceNumber":"INV-1","totalAmount":15000,"patientId":"p1","patient":{"id":"p1","code":"P-1"},
        "details":[{"id":"d1","sourceId":"od-1","quantity":2,"unitPrice":7500,"totalAmount":15000}]})"));
    const Json written = invoice.toJson();
    // The input gives only some of these keys; the writer still puts out the rest. qpay and cash
    // stand last because they are computed from the payments and are not fields of the input.
    EXPECT_EQ(keysOf(written), HIS_LOCAL::withBase({"invoiceDate", "invoiceNumber", "expiredDate", "dueDate", "status",
                                                    "paymentStatus", "rejectReason", "notes", "totalAmount", "vatAmount",
                                                    "dueAmount", "sequenceNumber", "patientId", "patient", "details",
                                                    "orderDetails", "payments", "qpay", "cash"}));
    EXPECT_TRUE(written.at("dateCreated").is_string());
    EXPECT_EQ(written.at("creatorUser").at("fullName"), "Cashier");
    // The dumped text is compared because Json treats 15000 and 15000.0 as equal. Only the text
    // shows that an amount goes out as a floating number.
    EXPECT_EQ(written.at("totalAmount").dump(), "15000.0");
    EXPECT_EQ(written.at("patient").at("code"), "P-1");

    const Json line = written.at("details").at(0);
    // A line has the same base keys as the invoice, followed by its own. The quantity remains a
    // plain number, while the prices are written as amounts.
    EXPECT_EQ(keysOf(line), (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId",
                                                      "uuid", "dateVoided", "invalidatorUserId", "voidReason", "voided",
                                                      "invoiceId", "sourceId", "serviceId", "serviceName", "serviceCode",
                                                      "sourceType", "quantity", "unitPrice", "totalAmount"}));
    EXPECT_EQ(line.at("quantity"), 2);
    EXPECT_EQ(line.at("unitPrice").dump(), "7500.0");
}

TEST(InvoiceRecord, EachMethodAmountIsTheSumOfThatMethodsPaidPayments) {
    struct Case {
        const char* name;
        const char* payments;
        Json qpay;
        Json cash;
    };
    // A payment counts only if its paid flag is true and its status is PAID; either one alone adds
    // nothing. In the mixed case the unpaid 30000 is left out, giving 10000.5 for QPAY and 2000.0
    // for CASH, and the card payment of 700 goes into neither.
    const Case cases[] = {
        {"two paid QR payments", R"([{"paymentMethod":"QPAY","paid":true,"status":"PAID","amount":10000},
                                     {"paymentMethod":"QPAY","paid":true,"status":"PAID","amount":5000}])",
         Json(15000.0), Json()},
        {"paid but pending", R"([{"paymentMethod":"QPAY","paid":true,"status":"PENDING","amount":10000}])", Json(), Json()},
        {"status paid, flag not", R"([{"paymentMethod":"CASH","paid":false,"status":"PAID","amount":10000}])", Json(), Json()},
        {"an unpaid QR payment beside paid ones",
         R"([{"paymentMethod":"QPAY","paid":false,"status":"PENDING","amount":30000},
             {"paymentMethod":"QPAY","paid":true,"status":"PAID","amount":10000.5},
             {"paymentMethod":"CASH","paid":true,"status":"PAID","amount":2000},
             {"paymentMethod":"CREDIT_CARD","paid":true,"status":"PAID","amount":700}])",
         Json(10000.5), Json(2000.0)},
        {"no payments", "[]", Json(), Json()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json written = HIS_LOCAL::invoiceWithPayments(c.payments).toJson();
        // Without a counted payment the amount is null, not 0.0, and comparing the dumps keeps the
        // two apart.
        EXPECT_EQ(written.at("qpay").dump(), c.qpay.dump());
        EXPECT_EQ(written.at("cash").dump(), c.cash.dump());
    }
    const Invoice exact = HIS_LOCAL::invoiceWithPayments(R"([{"paymentMethod":"QPAY","paid":true,"status":"PAID","amount":0.1},
        {"paymentMethod":"QPAY","paid":true,"status":"PAID","amount":0.2}])");
    // Added as doubles, 0.1 and 0.2 give 0.30000000000000004. The sum must equal exactly 0.3, so
    // it has to be made in Money and not in floating point.
    EXPECT_EQ(exact.paidAmount(PaymentMethod::Qpay), Money::parse("0.3"));
}

TEST(PaymentOrderRecord, WithoutInvoicesOrPaymentsNeitherKeyIsWritten) {
    // The expiry names a day and a time that do not exist. It is held as text and must come back
    // as it was, so reading it must neither fail nor adjust it.
    const PaymentOrder order = PaymentOrder::fromJson(Json::parse(
        R"({"id":"po-1","expiredDate":"2026-02-30 25:61","totalAmount":85000,"status":"PAID","ebarimt":null})"));
    EXPECT_TRUE(order.invoices.empty());
    EXPECT_TRUE(order.payments.empty());
    EXPECT_FALSE(order.ebarimt);
    const Json written = order.toJson();
    // Unlike the invoice, which writes its empty lists, the order leaves out invoices and payments
    // when they are empty. A null receipt still keeps its key.
    EXPECT_EQ(keysOf(written), HIS_LOCAL::withBase({"expiredDate", "totalAmount", "patientId", "status", "patient",
                                                    "practitioner", "ebarimt"}));
    EXPECT_EQ(written.at("expiredDate"), "2026-02-30 25:61");
    EXPECT_TRUE(written.at("ebarimt").is_null());
    EXPECT_EQ(written.at("totalAmount").dump(), "85000.0");
}

TEST(PaymentOrderRecord, ItsInvoicesPaymentsReceiptAndPeopleAreReadInOrderAndWrittenLast) {
    const PaymentOrder order = PaymentOrder::fromJson(Json::parse(R"({
        "id":"po-1","status":"UNPAID","patient":{"id":"p1","code":"P-1"},"practitioner":{"id":"pr-6","code":"CS-501"},
        "ebarimt":{"id":"e1","status":"sent"},
        "invoices":[{"id":"inv-1","details":[{"sourceId":"od-1"}]},{"id":"inv-2"}],
        "payments":[{"id":"pay-1","paymentMethod":"CASH","paid":true,"status":"PAID","amount":1000}]})"));
    // Fatal, because the lines below index into the list and would read past its end if an invoice
    // were missing.
    ASSERT_EQ(order.invoices.size(), 2u);
    EXPECT_EQ(order.invoices[0].details.at(0).sourceId, "od-1");
    EXPECT_EQ(order.invoices[1].id, "inv-2");
    ASSERT_EQ(order.payments.size(), 1u);
    EXPECT_TRUE(order.payments[0].isPaid());
    EXPECT_EQ(order.practitioner->code, "CS-501");
    const Json written = order.toJson();
    // With content in both lists their keys appear after ebarimt, so the rest of the order stays
    // the same as without them.
    EXPECT_EQ(keysOf(written), HIS_LOCAL::withBase({"expiredDate", "totalAmount", "patientId", "status", "patient",
                                                    "practitioner", "ebarimt", "invoices", "payments"}));
    EXPECT_EQ(written.at("ebarimt").at("status"), "sent");
    EXPECT_EQ(written.at("patient").at("code"), "P-1");
    EXPECT_EQ(written.at("invoices").at(0).at("id"), "inv-1");
}

TEST(PaymentOrderRecord, AWrongTypeInANestedInvoiceFailsTheOrder) {
    // The bad quantity sits two levels down, in a line of an invoice. The error must pass up
    // through both readers, rather than the order being returned with that line skipped or
    // defaulted.
    EXPECT_THROW((void)PaymentOrder::fromJson(Json::parse(R"({"id":"po-1","invoices":[{"details":[{"quantity":"two"}]}]})")),
                 RecordReadError);
    // An object where a list belongs is an error too, although null or an absent key would read as
    // an empty list.
    EXPECT_THROW((void)PaymentOrder::fromJson(Json::parse(R"({"id":"po-1","payments":{}})")), RecordReadError);
}

} // namespace
