/*
 * Loads one visit and its insurance claim line side by side, then the visit's sale order, then the
 * order's lines, and merges reward and down-payment lines into the visit's rows. The money steps
 * act on that shared state and finish by reading the order or the whole visit again instead of
 * patching it. A step that holds a slot ticket tests it after a wait and stops before touching
 * members when it no longer holds. Creating an invoice for an insured visit has a second half: the
 * new invoice's lines are read and their prices rewritten so that one service line carries the
 * insurance amount.
 */
#include "core/lookup/reception_detail_provider.h"

#include <exception>
#include <set>
#include <utility>

#include <QUrl>
#include <QUrlQuery>

#include "core/app/dialogs/billing_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/booking_runner.h"
#include "core/base/base_bodies.h"
#include "core/base/clock.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/odoo_filter.h"
#include "core/base/string_extensions.h"
#include "core/billing/billing_repos.h"
#include "core/erp/account_repo.h"
#include "core/erp/odoo_repo.h"
#include "core/erp/sale_repo.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_repo.h"
#include "core/reception/reception_endpoints.h"
#include "core/store/translator.h"

namespace his {
namespace reception_detail {

// The server's message of a failed read, else "Error".
QString failureText(const ResponseMeta& reply) {
    return replyMessageOr(reply, translate("Error"));
}

// A row of the grid made from a reward or down-payment line of the order.
OrderDetails addedRow(const SaleOrderLine& line, bool reward, const DateTime& now) {
    // A reward line with id "42" becomes a row with saleOrderLineId 42, type kRewardType and
    // status "PAID"; a down-payment line keeps an empty status. The type set here is what
    // isAddedRow() later recognises the row by.
    OrderDetails row;
    row.id = line.id;
    row.dateCreated = now;
    row.serviceName = line.name();
    row.isEmergency = false;
    row.paymentStatus = reward ? "PAID" : "";
    row.serviceBaseType = reward ? ReceptionDetailProvider::kRewardType : ReceptionDetailProvider::kDownPaymentType;
    row.saleOrderLineId = StringExtensions::toInt(line.id.value_or(""));
    row.saleOrderLine = line;
    return row;
}

// The first element of a line's "product_id" pair; none without a product.
std::optional<std::int64_t> productOf(const AccountMoveLine& line) {
    // Odoo sends a linked record as a pair such as [7, "X-ray"], which gives 7, and sends false
    // when the link is empty, which fails the array test.
    const Json& pair = line.productId();
    if (!pair.is_array() || pair.empty()) return std::nullopt;
    return ErpRead::integerOf(&pair.front());
}

// [1, line id, {"price_unit": amount}] on the first service line, [1, line id, {"price_unit": 0}]
// on every other line.
Json lineCommands(const std::vector<AccountMoveLine>& lines, const std::map<std::int64_t, std::string>& types,
                  const Money& amount) {
    Json commands = Json::array();
    bool serviceDone = false;
    for (const auto& line : lines) {
        const std::int64_t id = StringExtensions::toInt(line.id.value_or(""));
        const auto product = productOf(line);
        // A line without a product takes the same end() as a product missing from the map, so both
        // count as not a service and are priced 0.
        const auto type = product ? types.find(*product) : types.end();
        const bool service = type != types.end() && type->second == "service";
        Json price = Json::object();
        if (service && !serviceDone) {
            price["price_unit"] = amount.realJson();
            // Keeps the amount from being written twice when the invoice has several service
            // lines.
            serviceDone = true;
        } else {
            price["price_unit"] = 0;
        }
        // In Odoo's one2many commands a leading 1 updates the existing record with that id, so
        // lines are neither added nor removed.
        commands.push_back(Json::array({1, id, std::move(price)}));
    }
    return commands;
}

// [[invoice id], {"invoice_line_ids": commands}]
Json orderIds(std::int64_t orderId) { return Json::array({orderId}); }

std::vector<std::string> invoiceLineFields() { return {"invoice_line_ids"}; }

BaseOdooFilter productTypes(const std::vector<AccountMoveLine>& lines) {
    // The set drops repeats: lines with products 7, 7 and 9 ask for the ids 7 and 9 once each.
    // Lines without a product add nothing.
    std::set<std::int64_t> productIds;
    for (const auto& line : lines)
        if (const auto product = productOf(line)) productIds.insert(*product);
    BaseOdooFilter filter;
    filter.fields = {"id", "detailed_type"};
    filter.setFilterAnd("id", "in", Json(std::vector<std::int64_t>(productIds.begin(), productIds.end())));
    return filter;
}

void logLines(const Json& commands) { diag::print("line_ids: " + commands.dump()); }

void logFailure(const char* what, const std::exception& error) {
    diag::printError(std::string(what) + error.what());
}

// The wizard answered and offers no reward: no wizard entry, or none in its first.
bool offersNoReward(const ErpSteps<AccountRepoImpl::Rewards>& answer) {
    // A failed call says nothing about rewards, so it must not count as "none offered"; otherwise
    // a second, misleading message would follow the error.
    if (!answer.isSuccess) return false;
    // The order of the tests matters: begin() may be read only once the result is known to be
    // there and not empty.
    return !answer.result || answer.result->empty() || answer.result->begin()->second.empty();
}

} // namespace reception_detail

// Without an order every button stays off. A draft order with an invoice count of 0 gets confirm
// and payDirect, and an invoices button that is shown but disabled; with a count of 2, invoices is
// enabled and payDirect is off.
ReceptionDetailButtons ReceptionDetailButtons::of(const std::optional<SaleOrder>& order) {
    ReceptionDetailButtons b;
    if (!order) return b;
    // A missing count is treated as 0 for enabling buttons, while the badge below keeps the two
    // apart: "0" for a count of 0, empty text for no count.
    const std::int64_t count = order->invoiceCount().value_or(0);
    b.coupon = true;
    b.promotions = true;
    b.confirm = order->state() == std::optional<std::string>("draft");
    b.createInvoice = order->invoiceStatus() == std::optional<std::string>("to invoice");
    b.invoices = true;
    b.invoicesEnabled = count > 0;
    b.payDirect = count == 0;
    b.invoiceBadge = order->invoiceCount() ? QString::number(*order->invoiceCount()) : QString();
    return b;
}

// Order 15, patient "p1" and visit "v2" give "/invoice-list?id=15&patientId=p1&visitId=v2".
std::string invoiceListPath(std::int64_t saleOrderId, const std::string& patientId, const std::string& visitId) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QString::number(saleOrderId));
    query.addQueryItem(QStringLiteral("patientId"), QString::fromStdString(patientId));
    query.addQueryItem(QStringLiteral("visitId"), QString::fromStdString(visitId));
    return "/invoice-list?" + query.toString(QUrl::FullyEncoded).toStdString();
}

// Both reads run independently and may answer in either order; isLoading() waits for both. The
// view is kept by reference, so it must outlive this object.
ReceptionDetailProvider::ReceptionDetailProvider(std::string visitId, ReceptionDetailView& view, QObject* parent)
    : QObject(parent), view_(view), visitId_(std::move(visitId)) {
    (void)fetchDiagnosis();
    (void)onInit();
}

// Hands out a copy, so changing the returned rows does not change the visit. Before the visit is
// read the result is empty.
std::vector<OrderDetails> ReceptionDetailProvider::rows() const {
    return visit_ ? visit_->orderDetails : std::vector<OrderDetails>();
}

// A row without any service type compares unequal to both constants and so counts as an ordered
// service.
bool ReceptionDetailProvider::isAddedRow(const OrderDetails& row) {
    return row.serviceBaseType == std::optional<std::string>(kRewardType) ||
           row.serviceBaseType == std::optional<std::string>(kDownPaymentType);
}

std::string ReceptionDetailProvider::patientId() const {
    return visit_ ? visit_->patientId.value_or(std::string()) : std::string();
}

// Clears only the step flag; isLoading() stays true until the visit and the claim line have both
// answered.
void ReceptionDetailProvider::endLoading() {
    loading_ = false;
    emit changed();
}

QCoro::Task<void> ReceptionDetailProvider::fetchDiagnosis() {
    const LoadSlot::Ticket ticket = claimSlot_.begin();
    std::optional<EmdDiagnosis> claim;
    try {
        auto reply = co_await EmdRepoImpl::instance().getEmdDiagnosis(visitId_);
        if (!ticket) co_return;
        if (reply.isSuccess) claim = std::move(reply.result);
    } catch (const std::exception& error) {
        reception_detail::logFailure("Claim line read failed: ", error);
    }
    if (!ticket) co_return;
    // A failed read leaves the visit an ordinary one.
    emdDiagnosis_ = std::move(claim);
    // Set after a failure or an exception too, otherwise isLoading() would stay true and the page
    // would never leave its busy state.
    claimAnswered_ = true;
    emit changed();
}

// Changes no member and takes no ticket: onInit() and createInvoice() each check their own ticket
// afterwards. It shows the error itself, so callers only need to stop on an empty result.
QCoro::Task<std::optional<Visit>> ReceptionDetailProvider::getVisit() {
    const std::string id = visitId_;
    try {
        auto reply = co_await PmsApi::getVisitDetail(id);
        if (reply.isSuccess && reply.result) co_return std::move(reply.result);
        Notifier::error(reception_detail::failureText(reply));
    } catch (const std::exception& error) {
        reception_detail::logFailure("Visit read failed: ", error);
        Notifier::error(translate("Error"));
    }
    co_return std::nullopt;
}

// Also serves as the full reload after a service is deleted, since it reads the visit and then
// starts the order read again.
QCoro::Task<void> ReceptionDetailProvider::onInit() {
    const LoadSlot::Ticket ticket = visitSlot_.begin();
    std::optional<Visit> read = co_await getVisit();
    if (!ticket) co_return;
    // Set before the result is looked at, so a failed read also counts as an answer and can end
    // the busy state.
    visitAnswered_ = true;
    if (!read) {
        endLoading();
        co_return;
    }
    // Replaces the rows as well, including the reward and down-payment rows merged earlier;
    // getSaleOrderLines() adds those again.
    visit_ = std::move(read);
    // A missing order id and 0 both mean there is no order to read, so loading ends here with the
    // visit alone.
    const std::int64_t orderId = visit_->saleOrderId.value_or(0);
    if (orderId == 0) {
        endLoading();
        co_return;
    }
    saleOrderId_ = orderId;
    // Lets the visit's own rows show while loading_ is still true; getSaleOrder() clears the flag
    // when it finishes.
    emit changed();
    (void)getSaleOrder();
}

// Ends the busy state on success and on failure alike, which confirmOrder() and createInvoice()
// rely on. The returned true covers the order only: the lines are still being read at that point.
QCoro::Task<bool> ReceptionDetailProvider::getSaleOrder() {
    const LoadSlot::Ticket ticket = orderSlot_.begin();
    const std::int64_t id = saleOrderId_;
    std::optional<SaleOrder> order;
    bool answered = false;
    try {
        auto reply = co_await SaleRepoImpl::instance().getSaleOrder(id);
        if (!ticket) co_return false;
        // Separates a call that failed from one that succeeded but brought no order; only the
        // second gets a message below.
        answered = reply.isSuccess;
        order = std::move(reply.result);
    } catch (const std::exception& error) {
        reception_detail::logFailure("Sale order read failed: ", error);
    }
    if (!ticket) co_return false;
    if (!order) {
        // A failed call has shown the ERP's error; an answer without the order says so here.
        if (answered) Notifier::error(translate("Sale_order_not_found"));
        endLoading();
        co_return false;
    }
    saleOrder_ = std::move(order);
    saleOrderId_ = saleOrder_->id;
    loading_ = false;
    emit changed();
    (void)getSaleOrderLines();
    co_return true;
}

QCoro::Task<void> ReceptionDetailProvider::getSaleOrderLines() {
    if (!visit_ || !saleOrder_) co_return;
    auto& details = visit_->orderDetails;
    // Removes the rows added by an earlier read. Without this, an order with one reward would show
    // two reward rows after the second read.
    std::erase_if(details, [](const OrderDetails& row) { return isAddedRow(row); });
    const LoadSlot::Ticket ticket = linesSlot_.begin();
    std::vector<SaleOrderLine> lines;
    try {
        std::vector<std::int64_t> ids = saleOrder_->orderLine();
        auto reply = co_await SaleRepoImpl::instance().getSaleOrderLines(std::move(ids));
        if (!ticket) co_return;
        if (reply.result) lines = std::move(*reply.result);
    } catch (const std::exception& error) {
        reception_detail::logFailure("Sale order lines read failed: ", error);
    }
    // The visit is tested again because it is a member that other code can change during the wait.
    if (!ticket || lines.empty() || !visit_) co_return;
    const DateTime now = Clock::now();
    // Looked up again after the wait, since onInit() may have stored a newly read visit in the
    // meantime.
    auto& rows = visit_->orderDetails;
    for (const auto& line : lines) {
        // The key is the line id as a number, the same form as a row's saleOrderLineId, so the
        // loop below can match rows to lines.
        saleOrderLines_[StringExtensions::toInt(line.id.value_or(""))] = line;
        if (line.isRewardLine()) rows.push_back(reception_detail::addedRow(line, true, now));
        // In Odoo a "line_section" line is only a heading, so a heading marked as a down payment
        // must not become a row of its own.
        if (line.isDownpayment() && line.displayType() != std::optional<std::string>("line_section"))
            rows.push_back(reception_detail::addedRow(line, false, now));
    }
    for (auto& row : rows) {
        if (!row.saleOrderLineId || row.serviceBaseType == std::optional<std::string>(kRewardType)) continue;
        const auto found = saleOrderLines_.find(*row.saleOrderLineId);
        if (found == saleOrderLines_.end()) row.saleOrderLine.reset();
        else row.saleOrderLine = found->second;
    }
    // Rises by one for each completed merge and changes nowhere else.
    ++revision_;
    emit changed();
}

QCoro::Task<void> ReceptionDetailProvider::confirmOrder() {
    const LoadSlot::Ticket ticket = confirmSlot_.begin();
    loading_ = true;
    emit changed();
    bool confirmed = false;
    try {
        auto reply = co_await SaleRepoImpl::instance().confirmOrder(saleOrderId_);
        if (!ticket) co_return;
        confirmed = reply.isSuccess;
    } catch (const std::exception& error) {
        reception_detail::logFailure("Sale order confirmation failed: ", error);
    }
    if (!ticket) co_return;
    if (!confirmed) {
        endLoading();
        co_return;
    }
    // loading_ is left true on purpose here: the order read started next clears it, so the page
    // stays busy until the new state is known.
    Notifier::success(translate("Successfully"));
    (void)getSaleOrder();
}

// An applied promotion changes the order, so it is read again; when there are several to choose
// from, the reward wizard is asked. Any other outcome ends the step silently.
QCoro::Task<void> ReceptionDetailProvider::promotions() {
    const LoadSlot::Ticket ticket = promotionsSlot_.begin();
    std::optional<std::string> outcome;
    try {
        auto reply = co_await SaleRepoImpl::instance().actionPromotions(saleOrderId_);
        if (!ticket) co_return;
        outcome = std::move(reply.result);
    } catch (const std::exception& error) {
        reception_detail::logFailure("Promotions failed: ", error);
    }
    if (!ticket || !outcome) co_return;
    if (*outcome == SaleRepoImpl::kApplied) {
        (void)getSaleOrder();
    } else if (*outcome == SaleRepoImpl::kHasManyPromotions) {
        co_await getRewards();
    }
}

QCoro::Task<void> ReceptionDetailProvider::getRewards() {
    // Uses the same slot as promotions(), which awaits this method as its last act and does not
    // look at its own ticket again.
    const LoadSlot::Ticket ticket = promotionsSlot_.begin();
    bool noReward = false;
    try {
        AccountRepoImpl::Ids none;
        const ErpSteps<AccountRepoImpl::Rewards> answer =
            co_await AccountRepoImpl::instance().getAvailableRewards(saleOrderId_, std::move(none));
        // A failed step has shown its own error.
        noReward = reception_detail::offersNoReward(answer);
    } catch (const std::exception& error) {
        reception_detail::logFailure("Reward wizard failed: ", error);
    }
    if (!ticket || !noReward) co_return;
    Notifier::error(translate("No_rewards_available_for_this_customer!"));
}

QCoro::Task<void> ReceptionDetailProvider::openCoupon() {
    if (!saleOrder_) co_return;
    const LoadSlot::Ticket ticket = couponSlot_.begin();
    Json arguments = Json::object();
    // The id comes from the order as read, which is why the method returns early without one.
    arguments["saleOrderId"] = saleOrder_->id;
    const std::optional<bool> applied = co_await openDialog(billing_dialogs::kCouponCode, arguments);
    if (!ticket || !applied) co_return;
    (void)getSaleOrder();
}

// The row is taken by value because the coroutine still needs its id after the reason dialog has
// been answered, when a caller's reference might be gone.
QCoro::Task<void> ReceptionDetailProvider::deleteOrderDetail(OrderDetails row) {
    // An added row's id is an ERP line id, not an ordered service.
    if (isAddedRow(row)) co_return;
    const LoadSlot::Ticket ticket = deleteSlot_.begin();
    const std::optional<QString> reason = co_await view_.askDeleteReason();
    if (!ticket || !reason) co_return;
    const std::string id = row.id.value_or(std::string());
    const DeleteBody body(reason->toStdString());
    bool deleted = false;
    // Preset so that an exception, which leaves no reply to take a message from, still gives the
    // popup a text.
    QString failure = translate("Error");
    try {
        auto reply = co_await PaymentOrderRepo::deleteOrderDetail(id, body);
        if (!ticket) co_return;
        deleted = reply.isSuccess;
        failure = reception_detail::failureText(reply);
    } catch (const std::exception& error) {
        reception_detail::logFailure("Order line delete failed: ", error);
    }
    if (!ticket) co_return;
    if (deleted) {
        Notifier::success(translate("Successfully"));
        (void)onInit();
        co_return;
    }
    co_await Ports::popup().error(failure);
}

// Insurance visits are turned away before any request is sent. For the others the server creates
// the invoice and its billing page is opened.
QCoro::Task<void> ReceptionDetailProvider::payDirect() {
    if (emdDiagnosis_) {
        Ports::popup().info(QString::fromUtf8(kInsurancePayDirect));
        co_return;
    }
    const LoadSlot::Ticket ticket = payDirectSlot_.begin();
    const std::string visitId = visitId_;
    ResponseMeta failed;
    // Gives reply a value before the call: if the call throws, nothing is assigned, yet the code
    // below still reads it.
    ResponseHelper<NoResult> reply(failed);
    try {
        reply = co_await AppointmentRepoImpl::createInvoice(visitId);
    } catch (const std::exception& error) {
        reception_detail::logFailure("Invoice creation failed: ", error);
    }
    if (!ticket) co_return;
    if (!reply.isSuccess) {
        const QString text = errorAndMessage(reply);
        co_await Ports::popup().error(text);
        co_return;
    }
    // On success the body holds the new invoice's id as text, so "315" opens the billing page of
    // invoice 315.
    const std::int64_t invoiceId = StringExtensions::toInt(reply.body.value_or(std::string()));
    view_.openRoute(billingDetailsPath(invoiceId, patientId(), visitId_));
}

// A count of 1 with ids [88] opens invoice 88 directly; a count of 3 opens the list. A count of 1
// with no ids also goes to the list, as front() on an empty list would be undefined.
void ReceptionDetailProvider::onContinue() {
    if (!saleOrder_) return;
    const auto ids = saleOrder_->invoiceIds();
    if (saleOrder_->invoiceCount() == std::optional<std::int64_t>(1) && !ids.empty()) {
        view_.openRoute(billingDetailsPath(ids.front(), patientId(), visitId_));
        return;
    }
    view_.openRoute(invoiceListPath(saleOrderId_, patientId(), visitId_));
}

QCoro::Task<void> ReceptionDetailProvider::chooseAndCreateInvoice() {
    const LoadSlot::Ticket ticket = invoiceSlot_.begin();
    const std::optional<Json> values = co_await view_.chooseInvoiceType();
    if (!ticket || !values) co_return;
    // createInvoice() begins a ticket on the same slot, so this must stay the last step: the
    // ticket held here is not used afterwards.
    co_await createInvoice(*values);
}

// For an insured visit the order of steps is: check the status, settle the amount, create the
// invoice, read the order for the new invoice's id, rewrite the lines. Any other visit stops after
// the order is read.
QCoro::Task<void> ReceptionDetailProvider::createInvoice(Json values) {
    const LoadSlot::Ticket ticket = invoiceSlot_.begin();
    // A copy, so a claim read that finishes during one of the waits cannot change the case halfway
    // through.
    const std::optional<EmdDiagnosis> claim = emdDiagnosis_;
    if (claim) {
        // Read from the server again because the stored visit may be out of date and the status
        // decides whether an invoice is allowed.
        const std::optional<Visit> again = co_await getVisit();
        if (!ticket) co_return;
        // Without the visit's status an insurance invoice is not made.
        if (!again) co_return;
        if (fromWire<VisitStatus>(again->status.value_or("")) == VisitStatus::InProgress) {
            Notifier::info(translate("You_cannot_create_an_invoice_while_the_visit_is_in_progress."));
            co_return;
        }
    }
    // Ties the wizard's values to this order: order 15 is sent as [15], added to the keys chosen
    // in the dialog.
    values["sale_order_ids"] = reception_detail::orderIds(saleOrderId_);
    loading_ = true;
    emit changed();
    // Starts from the claim's total, which the paid sum below replaces when it can be read.
    // Without a claim the value is never used.
    Money amount = claim ? claim->totalAmount.value_or(Money()) : Money();
    if (claim && claim->canCallGetPayment()) {
        std::optional<Money> paid;
        try {
            std::string claimId = claim->id.value_or(std::string());
            paid = co_await EmdRepoImpl::instance().getPayment(std::move(claimId));
        } catch (const std::exception& error) {
            reception_detail::logFailure("Insurance payment read failed: ", error);
        }
        if (!ticket) co_return;
        // Stops before the invoice exists, so none is left behind without a known insurance
        // amount.
        if (!paid) {
            loading_ = false;
            Notifier::info(translate("Failed_to_get_emd_payment"));
            emit changed();
            co_return;
        }
        amount = *paid;
    }
    bool created = false;
    try {
        auto steps = co_await SaleRepoImpl::instance().createInvoice(std::move(values));
        if (!ticket) co_return;
        created = steps.isSuccess;
    } catch (const std::exception& error) {
        reception_detail::logFailure("Invoice wizard failed: ", error);
    }
    if (!ticket) co_return;
    if (!created) {
        endLoading();
        co_return;
    }
    // Awaited, unlike the order reads elsewhere, because the rewrite needs the invoice ids of the
    // order as it is after creation. It also clears loading_.
    const bool read = co_await getSaleOrder();
    if (!ticket || !read || !claim || !saleOrder_) co_return;
    const auto ids = saleOrder_->invoiceIds();
    // Only a single invoice is rewritten: ids [88] continue with 88, while [88, 91] leave both as
    // they were created.
    if (ids.size() != 1) co_return;
    co_await rewrite(ids.front(), amount, ticket);
}

// Runs the rewrite alone for an invoice that already exists. It begins a ticket on the invoice
// slot, so it shares that slot with createInvoice().
QCoro::Task<void> ReceptionDetailProvider::updateInvoiceByEmdAmount(std::int64_t invoiceId, Money amount) {
    const LoadSlot::Ticket ticket = invoiceSlot_.begin();
    co_await rewrite(invoiceId, amount, ticket);
}

// Works on the caller's ticket instead of beginning one, so the rewrite stays part of the run that
// started it. It reads the invoice for its line ids, then the lines, and passes them on for
// pricing.
QCoro::Task<void> ReceptionDetailProvider::rewrite(std::int64_t invoiceId, Money amount, LoadSlot::Ticket ticket) {
    if (!saleOrder_ || saleOrder_->invoiceIds().empty()) co_return;
    std::optional<AccountMove> invoice;
    std::vector<AccountMoveLine> lines;
    try {
        std::vector<std::string> fields = reception_detail::invoiceLineFields();
        auto read = co_await AccountRepoImpl::instance().getInvoice(invoiceId, std::move(fields));
        if (!ticket) co_return;
        invoice = std::move(read.result);
        if (!invoice) co_return;
        std::vector<std::int64_t> lineIds = invoice->invoiceLineIds();
        auto readLines = co_await AccountRepoImpl::instance().getInvoiceLines(std::move(lineIds));
        if (!ticket) co_return;
        if (readLines.result) lines = std::move(*readLines.result);
    } catch (const std::exception& error) {
        reception_detail::logFailure("Invoice read failed: ", error);
        // Leaves at once, so lines from a broken read never reach the price update or the "not
        // found" message.
        co_return;
    }
    if (!ticket) co_return;
    if (lines.empty()) {
        Notifier::error(translate("Invoice_lines_not_found"));
        co_return;
    }
    co_await updateInvoice(invoiceId, std::move(lines), amount, ticket);
}

// Looks up the product types first, because lineCommands() needs them to choose the line that
// keeps a price, then sends the commands for all lines in one call.
QCoro::Task<void> ReceptionDetailProvider::updateInvoice(std::int64_t invoiceId, std::vector<AccountMoveLine> lines,
                                                         Money amount, LoadSlot::Ticket ticket) {
    const BaseOdooFilter filter = reception_detail::productTypes(lines);
    std::map<std::int64_t, std::string> types;
    try {
        auto products = co_await OdooRepoImpl::instance().searchProductTemplate(filter);
        if (!ticket) co_return;
        // Without the products' types every line would lose its price: nothing is written.
        if (!products.isSuccess || !products.result) co_return;
        // A product without a type is stored as "", which lineCommands() treats as not a service.
        for (const auto& product : products.result->data) types[product.id] = product.detailedType().value_or("");
        const Json commands = reception_detail::lineCommands(lines, types, amount);
        reception_detail::logLines(commands);
        (void)co_await AccountRepoImpl::instance().updateInvoiceLines(invoiceId, commands);
    } catch (const std::exception& error) {
        reception_detail::logFailure("Invoice rewrite failed: ", error);
    }
}

} // namespace his

#include "moc_reception_detail_provider.cpp"
