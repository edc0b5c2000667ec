/*
 * Sends sale order calls to the ERP over JSON-RPC and turns each raw reply into a typed answer. A
 * method awaits the reply and passes it to ErpReply::read with a small reader function that knows
 * the expected shape; searching and loading lines are left to shared helpers. Invoicing is the one
 * flow with two calls, where the second needs the result of the first.
 */
#include "core/erp/sale_repo.h"

#include "core/base/log.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The JSON type decides. A false is a boolean but not true, so it passes every test and ends in
// the throw, as do numbers and arrays.
std::optional<std::string> promotionsOutcome(const Json& reply) {
    if (reply.is_null()) return std::nullopt;
    if (reply.is_boolean() && reply.get<bool>()) return SaleRepoImpl::kApplied;
    if (reply.is_object()) return SaleRepoImpl::kHasManyPromotions;
    if (reply.is_string()) return reply.get<std::string>();
    throw ErpReplyShapeError("The promotions reply is neither true, an action nor a text");
}

// Stops a null here, before it could be sent on as the wizard id of the second call.
Json newWizard(const Json& reply) {
    if (reply.is_null()) throw ErpReplyShapeError("The ERP created no wizard");
    return reply;
}

} // namespace HIS_LOCAL
} // namespace

SaleRepoImpl& SaleRepoImpl::instance() {
    static SaleRepoImpl repo;
    return repo;
}

SaleRepoImpl::Page<SaleOrder> SaleRepoImpl::searchSaleOrder(BaseOdooFilter filter) {
    return searchOdooJsonRpcModel<SaleOrder>("sale.order", filter);
}

SaleRepoImpl::One<SaleOrder> SaleRepoImpl::getSaleOrder(std::int64_t saleOrderId) {
    auto raw = co_await sendJsonRcpRequest(ErpCall::call("sale.order", "read", ErpCall::listOf(saleOrderId)));
    co_return ErpReply::read<SaleOrder>(raw, ErpReply::firstOf<SaleOrder>);
}

SaleRepoImpl::One<std::vector<SaleOrderLine>> SaleRepoImpl::getSaleOrderLines(std::vector<std::int64_t> lineIds) {
    return getOdooJsonRpcDocs<SaleOrderLine>("sale.order.line", std::move(lineIds));
}

SaleRepoImpl::One<bool> SaleRepoImpl::confirmOrder(std::int64_t saleOrderId) {
    auto raw = co_await sendJsonRcpRequest(ErpCall::call("sale.order", "action_confirm", ErpCall::listOf(saleOrderId)));
    co_return ErpReply::read<bool>(raw, ErpReply::boolean);
}

SaleRepoImpl::One<std::string> SaleRepoImpl::actionPromotions(std::int64_t saleOrderId) {
    auto raw = co_await sendJsonRcpRequest(
        ErpCall::call("sale.order", "action_open_reward_wizard", ErpCall::listOf(saleOrderId)));
    co_return ErpReply::read<std::string>(raw, HIS_LOCAL::promotionsOutcome);
}

// The values are taken by copy or move because the coroutine outlives the call expression that
// starts it.
QCoro::Task<ErpSteps<Json>> SaleRepoImpl::createInvoice(Json values) {
    auto created = co_await sendJsonRcpRequest(
        ErpCall::call("sale.advance.payment.inv", "create", ErpCall::listOf(std::move(values))));
    const auto wizard = ErpReply::read<Json>(created, HIS_LOCAL::newWizard);
    // The early return names the failed step and guards the use of wizard.result below.
    if (!wizard.isSuccess) co_return ErpReply::stoppedAt<Json>(wizard, kInvoiceWizardCreate);
    auto invoiced = co_await sendJsonRcpRequest(
        ErpCall::call("sale.advance.payment.inv", "create_invoices", ErpCall::listOf(*wizard.result)));
    const auto answer = ErpReply::read<Json>(invoiced, ErpReply::any);
    if (!answer.isSuccess) co_return ErpReply::stoppedAt<Json>(answer, kCreateInvoices);
    diag::print("createInvoice: " + answer.result->dump());
    co_return ErpSteps<Json>(answer);
}

} // namespace his
