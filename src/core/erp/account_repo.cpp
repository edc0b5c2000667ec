/*
 * Sends the accounting calls of the ERP (Odoo) over JSON-RPC: journals, invoices, payments,
 * reversals, coupons and rewards. Most methods build a request body, await the reply and hand it
 * to ErpReply::read with a reader that picks out the expected value. Several actions run through a
 * wizard record, which must be created first and whose id the next call needs. Methods returning
 * Steps make more than one request and, on a stop, name the step that was reached. The repository
 * itself keeps no state between calls, so wizard ids travel through the caller.
 */
#include "core/erp/account_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using ErpCall::call;
using ErpCall::listOf;

// The payment wizard learns from the context, not from its values, which invoice it pays:
// active_model names the invoice model and active_ids carries the invoice id. That is why the body
// is built here with keyword arguments instead of through call, which the other wizards use.
Json paymentRegisterBody(std::int64_t invoiceId, Json values) {
    Json context = Json::object();
    context["active_model"] = "account.move";
    context["lang"] = "en_US";
    context["tz"] = "Asia/Ulaanbaatar";
    context["active_ids"] = listOf(invoiceId);
    Json kwargs = Json::object();
    kwargs["context"] = std::move(context);
    return BaseRepo::createRequestOdooBody("account.payment.register", "create",
                                           listOf(listOf(listOf(std::move(values)))), OdooAccess::user,
                                           std::move(kwargs), "execute_kw");
}

Json rewardWizardBody(std::int64_t saleOrderId, const std::vector<std::int64_t>& rewardIds) {
    Json values = Json::object();
    values["order_id"] = saleOrderId;
    values["reward_ids"] = rewardIds;
    return call("sale.loyalty.reward.wizard", "create", listOf(std::move(values)));
}

BaseOdooFilter rewardsWithIds(const std::vector<std::int64_t>& rewardIds) {
    BaseOdooFilter filter;
    filter.setFilterAnd("id", "in", Json(rewardIds));
    return filter;
}

Json couponWizardBody(std::int64_t saleOrderId, const std::string& code) {
    Json values = Json::object();
    values["order_id"] = saleOrderId;
    values["coupon_code"] = code;
    return call("sale.loyalty.coupon.wizard", "create", listOf(std::move(values)));
}

// The arguments are the wizard's id and then the values to write: wizard 5 with reward 9 gives [5,
// {"selected_reward_id": 9}].
Json chooseRewardBody(std::int64_t wizardId, std::int64_t rewardId) {
    Json values = Json::object();
    values["selected_reward_id"] = rewardId;
    return call("sale.loyalty.reward.wizard", "write", Json::array({wizardId, std::move(values)}));
}

// The first new id of a "create" answered with a list of ids.
std::int64_t firstNewId(const Json& reply) {
    // Used as a reader for ErpReply::read. A reply of [42, 43] hands 42 on; an empty list throws,
    // because front() on it would be undefined.
    if (!reply.is_array() || reply.empty()) throw ErpReplyShapeError("The ERP reply is not a list of new ids");
    return ErpReply::id(reply.front());
}

// The rewards the applied coupon offers: its action's "default_reward_ids"; none without them.
std::optional<std::vector<std::int64_t>> offeredRewards(const Json& reply) {
    // A reply that is no object, or a context without the ids, means that no rewards are offered,
    // while an object without a context or ids that are not a list throw. {"context":
    // {"default_reward_ids": [3, 8]}} gives 3 and 8; an empty list gives an empty vector, which
    // differs from none.
    if (!reply.is_object()) return std::nullopt;
    const auto context = reply.find("context");
    if (context == reply.end() || !context->is_object())
        throw ErpReplyShapeError("The ERP action has no context");
    const auto ids = context->find("default_reward_ids");
    if (ids == context->end()) return std::nullopt;
    if (!ids->is_array()) throw ErpReplyShapeError("The reward ids are not a list");
    std::vector<std::int64_t> out;
    for (const auto& id : *ids) out.push_back(ErpReply::id(id));
    return out;
}

} // namespace HIS_LOCAL
} // namespace

AccountRepoImpl& AccountRepoImpl::instance() {
    static AccountRepoImpl repo;
    return repo;
}

AccountRepoImpl::Page<AccountJournal> AccountRepoImpl::searchJournal(BaseOdooFilter filter) {
    return searchOdooJsonRpcModel<AccountJournal>("account.journal", filter);
}

// The new id is read from under "id" of the reply; reverseMoves reads "res_id" instead, so the two
// readers cannot be swapped.
AccountRepoImpl::One<std::int64_t> AccountRepoImpl::refundActionReverse(std::int64_t invoiceId) {
    auto raw = co_await sendJsonRcpRequest(ErpCall::call("account.move", "action_reverse", ErpCall::listOf(invoiceId)));
    co_return ErpReply::read<std::int64_t>(raw, [](const Json& r) { return ErpReply::idUnder(r, "id"); });
}

AccountRepoImpl::One<std::vector<AccountMoveLine>> AccountRepoImpl::getInvoiceLines(Ids lineIds, Fields fields) {
    return getOdooJsonRpcDocs<AccountMoveLine>("account.move.line", std::move(lineIds), readerOf<AccountMoveLine>(),
                                               std::move(fields));
}

AccountRepoImpl::Page<AccountMove> AccountRepoImpl::searchInvoice(BaseOdooFilter filter) {
    return searchOdooJsonRpcModel<AccountMove>("account.move", filter);
}

AccountRepoImpl::One<AccountMove> AccountRepoImpl::getInvoice(std::int64_t invoiceId, Fields fields) {
    // The id alone in the first place, not in a list.
    auto raw = co_await sendJsonRcpRequest(ErpCall::readOne("account.move", invoiceId, fields));
    co_return ErpReply::read<AccountMove>(raw, ErpReply::firstOf<AccountMove>);
}

// Second half of a payment: wizardId is the id that createPaymentRegister returned.
AccountRepoImpl::One<bool> AccountRepoImpl::actionCreatePayment(std::int64_t wizardId) {
    auto raw = co_await sendJsonRcpRequest(ErpCall::call("account.payment.register", "action_create_payments",
                                                           ErpCall::listOf(ErpCall::listOf(wizardId))));
    co_return ErpReply::read<bool>(raw, ErpReply::successIsTrue);
}

// Splits the invoice id from the wizard's values and changes the caller's Json: {"invoice_id": 7,
// "amount": 100} registers invoice 7 with {"amount": 100}, and the caller's map has lost
// invoice_id as well. A second call with the same map is therefore refused. An invoice_id that is
// not an integer stays in the map and is refused too.
AccountRepoImpl::One<std::int64_t> AccountRepoImpl::createPaymentRegister(Json& values) {
    std::optional<std::int64_t> invoiceId;
    if (values.is_object()) {
        if (const auto it = values.find("invoice_id"); it != values.end() && it->is_number_integer()) {
            invoiceId = it->get<std::int64_t>();
            values.erase("invoice_id");
        }
    }
    // The values are copied into the coroutine's by-value parameter, so the caller's Json need not
    // outlive this call.
    return registerPayment(invoiceId, values);
}

AccountRepoImpl::One<std::int64_t> AccountRepoImpl::registerPayment(std::optional<std::int64_t> invoiceId, Json values) {
    // Refused as a failed reply before any request is sent, so callers handle it like a server
    // error.
    if (!invoiceId) {
        ResponseHelper<std::int64_t> refused;
        refused.fail("The payment register needs an integer invoice_id");
        co_return refused;
    }
    auto raw = co_await sendJsonRcpRequest(HIS_LOCAL::paymentRegisterBody(*invoiceId, std::move(values)));
    co_return ErpReply::read<std::int64_t>(raw, HIS_LOCAL::firstNewId);
}

AccountRepoImpl::One<bool> AccountRepoImpl::confirmInvoice(std::int64_t invoiceId) {
    auto raw = co_await sendJsonRcpRequest(ErpCall::call("account.move", "action_post", ErpCall::listOf(invoiceId)));
    co_return ErpReply::read<bool>(raw, ErpReply::successIsTrue);
}

// Creates the reward wizard for the order, then reads the rewards themselves. The result maps the
// wizard's id to them, so wizard 12 gives one entry under key 12; the caller needs that key as
// wizardId for applyCoupon. A failure at either step returns an empty map with the step's name.
AccountRepoImpl::Steps<AccountRepoImpl::Rewards> AccountRepoImpl::getAvailableRewards(std::int64_t saleOrderId, Ids rewardIds) {
    auto created = co_await sendJsonRcpRequest(HIS_LOCAL::rewardWizardBody(saleOrderId, rewardIds));
    const auto wizard = ErpReply::read<std::int64_t>(created, ErpReply::id);
    if (!wizard.isSuccess) co_return ErpReply::stoppedAt<Rewards>(wizard, kRewardWizardCreate, Rewards());
    auto found = co_await searchOdooJsonRpcModel<LoyaltyReward>("loyalty.reward", HIS_LOCAL::rewardsWithIds(rewardIds));
    if (!found.isSuccess) co_return ErpReply::stoppedAt<Rewards>(found, kRewardSearch, Rewards());
    Rewards rewards;
    // The result is dereferenced only after both replies were found successful.
    rewards[*wizard.result] = std::move(found.result->data);
    co_return ErpReply::finished<Rewards>(found, std::move(rewards));
}

// Creates a coupon wizard with the typed code and runs its action; the rewards offered come from
// the context of the action's reply. A refusal while creating is reported as kCouponWizardCreate,
// one while applying as kCouponApply.
AccountRepoImpl::Steps<AccountRepoImpl::Ids> AccountRepoImpl::checkCoupon(std::int64_t saleOrderId, std::string couponCode) {
    auto created = co_await sendJsonRcpRequest(HIS_LOCAL::couponWizardBody(saleOrderId, couponCode));
    const auto wizard = ErpReply::read<std::int64_t>(created, ErpReply::id);
    if (!wizard.isSuccess) co_return ErpReply::stoppedAt<Ids>(wizard, kCouponWizardCreate);
    auto applied = co_await sendJsonRcpRequest(ErpCall::call(
        "sale.loyalty.coupon.wizard", "action_apply", ErpCall::listOf(ErpCall::listOf(*wizard.result))));
    const auto offered = ErpReply::read<Ids>(applied, HIS_LOCAL::offeredRewards);
    if (!offered.isSuccess) co_return ErpReply::stoppedAt<Ids>(offered, kCouponApply);
    co_return ErpSteps<Ids>(offered);
}

// The reward has to be written into the wizard before action_apply runs, because the action works
// on the reward selected there.
AccountRepoImpl::Steps<bool> AccountRepoImpl::applyCoupon(std::int64_t wizardId, std::int64_t rewardId) {
    auto written = co_await sendJsonRcpRequest(HIS_LOCAL::chooseRewardBody(wizardId, rewardId));
    const auto chosen = ErpReply::read<bool>(written, ErpReply::boolean, false);
    // Only a write that answers true goes on to the action.
    if (!chosen.isSuccess || !*chosen.result) co_return ErpReply::stoppedAt<bool>(chosen, kRewardWrite, false);
    auto applied = co_await sendJsonRcpRequest(
        ErpCall::call("sale.loyalty.reward.wizard", "action_apply", ErpCall::listOf(wizardId)));
    const auto done = ErpReply::read<bool>(applied, ErpReply::boolean, false);
    if (!done.isSuccess) co_return ErpReply::stoppedAt<bool>(done, kRewardApply, false);
    co_return ErpSteps<bool>(done);
}

// params is the complete argument list of "write", the list of ids followed by the values, not the
// values alone; updateInvoiceLines shows the form.
AccountRepoImpl::One<bool> AccountRepoImpl::updateAccountMove(Json params) {
    auto raw = co_await sendJsonRcpRequest(ErpCall::call("account.move", "write", std::move(params)));
    co_return ErpReply::read<bool>(raw, ErpReply::boolean);
}

// Changes lines through their invoice: invoice 7 sends [[7], {"invoice_line_ids": commands}]. The
// commands are passed on unchecked, so they must already be in Odoo's form for one-to-many fields.
AccountRepoImpl::One<bool> AccountRepoImpl::updateInvoiceLines(std::int64_t invoiceId, Json commands) {
    Json values = Json::object();
    values["invoice_line_ids"] = std::move(commands);
    return updateAccountMove(Json::array({Json::array({invoiceId}), std::move(values)}));
}

// wizardId is that of a reversal wizard made by createMoveReversal; the id returned is the one
// under "res_id" of the action's reply.
AccountRepoImpl::One<std::int64_t> AccountRepoImpl::reverseMoves(std::int64_t wizardId) {
    auto raw = co_await sendJsonRcpRequest(ErpCall::call("account.move.reversal", "reverse_moves",
                                                           ErpCall::listOf(ErpCall::listOf(wizardId))));
    co_return ErpReply::read<std::int64_t>(raw, [](const Json& r) { return ErpReply::idUnder(r, "res_id"); });
}

// The reply is handed back as Json instead of an id, so the caller takes the wizard's id out of it
// before calling reverseMoves.
AccountRepoImpl::One<Json> AccountRepoImpl::createMoveReversal(Json values) {
    auto raw = co_await sendJsonRcpRequest(
        ErpCall::call("account.move.reversal", "create", ErpCall::listOf(std::move(values))));
    co_return ErpReply::read<Json>(raw, ErpReply::any);
}

// A grouped read: no model name is passed here, unlike in searchJournal and searchInvoice, just
// the record type and the filter.
AccountRepoImpl::Page<JournalGroup> AccountRepoImpl::searchJournalGroup(BaseOdooFilter filter) {
    return searchOdooReadGroup<JournalGroup>(std::move(filter));
}

AccountRepoImpl::One<std::vector<AccountMove>> AccountRepoImpl::getInvoices(Ids invoiceIds) {
    return getOdooJsonRpcDocs<AccountMove>("account.move", std::move(invoiceIds));
}

} // namespace his
