// The billing repositories against the loopback stub.
#include <gtest/gtest.h>

#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/base/map_extensions.h"
#include "core/billing/billing_endpoints.h"
#include "core/billing/billing_records.h"
#include "core/billing/billing_repos.h"
#include "core/orders/order_bodies.h"
#include "support/request_table.h"

using namespace his;
using his::test::sentCall;

namespace {


// Adds one default filter to the request-table fixture, so the search rows can compare the body
// sent with the same filter's toJson.
class BillingReposTest : public test::RequestTableTest {
protected:
    BaseFilter filter;
};

TEST_F(BillingReposTest, PaymentOrderRepositoryEndpoints) {
    PaymentOrderRepo orders;
    OrderDetailComplete line;
    line.serviceId = "s1";
    std::vector<OrderDetailComplete> lines;
    lines.push_back(line);
    // The list is moved into the body and must not be used afterwards; the table below works from
    // many alone.
    const CreateBodyMultipleOrder many(std::move(lines), "p1");
    PatientPaymentDetailCreateBody payment;
    // A whole amount, which the expected body shows as 15000.0, while the invoice id stays the
    // integer 77.
    payment.amount = Money::whole(15000);
    payment.paymentMethod = "QPAY";
    payment.invoiceId = 77;
    payment.patientId = "p1";
    CreateBodyCancelOrderDetail cancel;
    cancel.reason = "wrong";
    cancel.ids = {"o1"};
    CreateBodyDeleteOrderDetails remove;
    remove.visitId = "v1";
    remove.details = {"o1", "o2"};
    // A row gives the name, the method, the path, the expected body, the stub's reply, the id
    // expected from that reply, if there is one, and the call itself. The calls capture this
    // test's locals by reference, so they must run before it returns. The first body is expected
    // with its empty keys cleared, which the plain toJson would still contain.
    checkRows({
        {"orderDetailMany", "POST", "/main/order-detail/many", MapExtensions::clearEmptyKeys(many.toJson()), "{}",
         std::nullopt, [&] { return sentCall(orders.orderDetailMany(many)); }},
        {"createAccountPayment", "POST", "/billing/payment/account-create",
         Json::parse(R"({"amount":15000.0,"paymentMethod":"QPAY","invoiceId":77,"patientId":"p1"})"),
         R"({"id":"r1","response":"{\"qr_image\":\"iVBO\"}"})", "r1",
         [&] { return sentCall(orders.createAccountPayment(payment)); }},
        {"cancelOrderDetail", "POST", "/main/order-detail/cancel", Json::parse(R"({"reason":"wrong","ids":["o1"]})"), "{}",
         std::nullopt, [&] { return sentCall(orders.cancelOrderDetail(cancel)); }},
        {"deleteOrderDetailMany", "DELETE", "/main/order-detail/many", Json::parse(R"({"visitId":"v1","details":["o1","o2"]})"),
         "{}", std::nullopt, [&] { return sentCall(orders.deleteOrderDetailMany(remove)); }},
        // The flat builder's GET carries no body at all.
        {"findById", "GET", "/billing/payment-order/po 1", std::nullopt, test::kOneRecordReply, "r1",
         [&] { return sentCall(orders.findById("po 1")); }},
        {"searchPaymentOrder", "POST", "/billing/payment-order/search", filter.toJson(), test::kOnePageReply, "r1",
         [&] { return sentCall(orders.searchPaymentOrder(filter)); }},
        {"deleteOrderDetail", "DELETE", "/main/order-detail/o1", Json::parse(R"({"reason":"duplicate"})"), "{}",
         std::nullopt, [&] { return sentCall(orders.deleteOrderDetail("o1", DeleteBody("duplicate"))); }},
    });
}

TEST_F(BillingReposTest, EBarimtRepositoryEndpoints) {
    EBarimtRepo receipts;
    CreateBodyEbarimt receipt;
    receipt.invoiceId = 77;
    // Set to empty text on purpose: the expected body still has merchantRegno as "", so this
    // request must not clear its empty keys the way orderDetailMany does.
    receipt.merchantRegno = "";
    // remove and update take only an id, yet both are expected to send an empty JSON object,
    // whereas the GET has no body. The id "eb 1" contains a blank that must survive into the
    // expected path.
    checkRows({
        {"findByIdEbarimt", "GET", "/billing/ebarimt/77/invoice", std::nullopt, test::kOneRecordReply, "r1",
         [&] { return sentCall(receipts.findByIdEbarimt(77)); }},
        {"remove", "DELETE", "/billing/ebarimt/eb 1", Json::object(), test::kOneRecordReply, "r1",
         [&] { return sentCall(receipts.remove("eb 1")); }},
        {"createEBarimt", "POST", "/billing/ebarimt/create", Json::parse(R"({"invoiceId":77,"merchantRegno":""})"), test::kOneRecordReply, "r1",
         [&] { return sentCall(receipts.createEBarimt(receipt)); }},
        {"update", "PUT", "/billing/ebarimt/77", Json::object(), test::kOneRecordReply, "r1", [&] { return sentCall(receipts.update(77)); }},
        {"findAll", "POST", "/billing/ebarimt/search", filter.toJson(), test::kOnePageReply, "r1",
         [&] { return sentCall(receipts.findAll(filter)); }},
    });
}

TEST_F(BillingReposTest, RefundRepositoryEndpoints) {
    RefundRepo refunds;
    checkRows({
        {"findById", "GET", "/billing/refund/rf1", std::nullopt, test::kOneRecordReply, "r1", [&] { return sentCall(refunds.findById("rf1")); }},
        {"findAll", "POST", "/billing/refund/search", filter.toJson(), test::kOnePageReply, "r1", [&] { return sentCall(refunds.findAll(filter)); }},
    });
}

// The refund's GET is described with an empty JSON object, the payment order's (a flat builder)
// with no body at all.
TEST_F(BillingReposTest, GetBodiesFollowTheirBuilders) {
    // These checks look at the request descriptions alone; nothing is sent. That is where the
    // empty object shows, since the refund's findById row above expects no body.
    EXPECT_EQ(RefundRepo::findById.describe("rf1").body, Json::object());
    EXPECT_EQ(EBarimtRepo::update.describe(77).body, Json::object());
    EXPECT_FALSE(RequestHelperFactory::findByPaymentOrderId("po1").body);
}

TEST_F(BillingReposTest, AnEmptyIdNeverReachesTheServer) {
    // The stub would answer any request with a good record, so a failed result below can only have
    // been produced on the client's side.
    stub->onAny([](const test::RecordedRequest&) { return test::StubReply::json(test::kOneRecordReply); });
    // waitFor runs the coroutine to its end. The status 999 is not from the stub, which was never
    // asked; it marks a call refused before sending.
    EXPECT_EQ(QCoro::waitFor(RefundRepo().findById("")).statusCode, 999);
    EXPECT_FALSE(QCoro::waitFor(EBarimtRepo().remove("")).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(PaymentOrderRepo().deleteOrderDetail("", DeleteBody("x"))).isSuccess);
    // The real proof: a failed result alone could also follow a request that was sent, but a count
    // of zero could not.
    EXPECT_EQ(stub->requestCount(), 0u);
}

} // namespace
