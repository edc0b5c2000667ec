/*
 * Loads one product's data side by side and lets the user edit the supplies of the service mapped
 * to it. The product, stock and move loads each fill their own members, while the id map must
 * answer first to give serviceId_, which both the supply search and the save depend on. Edits
 * change supplies_ in memory only, until saveSupplies() sends the whole list and reads it back.
 * Each load checks its slot's ticket after waiting, so an overtaken answer is dropped.
 */
#include "core/pharmacy/pharmacy_item_detail_provider.h"

#include <charconv>
#include <exception>
#include <utility>

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/list_response.h"
#include "core/base/notifier.h"
#include "core/base/odoo_filter.h"
#include "core/directory/service.h"
#include "core/erp/odoo_repo.h"
#include "core/erp/stock_repo.h"
#include "core/net/ids_map.h"
#include "core/net/reply_message.h"
#include "core/orders/order_bodies.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The product's ERP search: the given conditions, then "product_id" in [id], 16 a page.
BaseOdooFilter productPage(const char* field, const char* op, Json value, std::int64_t productId,
                           std::vector<std::string> fields, int page) {
    BaseOdooFilter filter;
    filter.setFilterAnd(field, op, std::move(value));
    // The "in" operator takes a list, so the single id is wrapped in an array.
    filter.setFilterAnd("product_id", "in", Json::array({productId}));
    filter.fields = std::move(fields);
    filter.setRange(PharmacyItemDetailProvider::kItemsPerPage, page);
    return filter;
}

// Takes the rows and counters of an ERP page; an error gives an empty page.
template <class R>
void takePage(ResponseHelper<ListResponse<R>>& found, std::vector<R>& rows, int& totalCount, int& totalPage) {
    // Reset before the check, so a reply without a result leaves no rows or counters of the
    // previous page.
    rows.clear();
    totalCount = 0;
    totalPage = 0;
    if (!found.result) return;
    rows = std::move(found.result->data);
    totalCount = found.result->totalCount;
    totalPage = found.result->totalPage;
}

// The typed quantity: a decimal number, 0 for empty text or text that is no number.
double quantityOf(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

} // namespace HIS_LOCAL
} // namespace

// drugId_ is set before the loads start, as each of them reads it through productNumber(). The
// supply search is not started here, because it needs the service id that getServiceId() finds.
PharmacyItemDetailProvider::PharmacyItemDetailProvider(std::string drugId, QObject* parent)
    : QObject(parent), drugId_(std::move(drugId)) {
    (void)getDrug();
    (void)getQuantity();
    (void)getStockMoveLine();
    (void)getServiceId();
}

std::int64_t PharmacyItemDetailProvider::productNumber() const {
    // The id as a number, truncated; 0 for text that is no number.
    double value = 0;
    const char* end = drugId_.data() + drugId_.size();
    // Parsing stops at the first character that does not fit and the rest is ignored: "12.9" and
    // "12abc" both give 12. A leading space is not skipped, so " 12" gives 0.
    const auto [at, error] = std::from_chars(drugId_.data(), end, value);
    (void)at;
    return error == std::errc() ? static_cast<std::int64_t>(value) : 0;
}

QCoro::Task<void> PharmacyItemDetailProvider::getDrug() {
    const LoadSlot::Ticket ticket = drugLoad_.begin();
    auto found = co_await OdooRepoImpl::instance().getProductTemplate(productNumber());
    // Without a result the product already held is kept, and nothing is notified.
    if (!ticket || !found.result) co_return;
    productTemplate_ = std::move(found.result);
    emit changed();
}

// Reads quantPage_ when it starts, so the page must be set before the call. A reply without a
// result empties the list but leaves the page number.
QCoro::Task<void> PharmacyItemDetailProvider::getQuantity() {
    const LoadSlot::Ticket ticket = quantLoad_.begin();
    auto found = co_await StockRepoImpl::instance().searchStockQuant(
        HIS_LOCAL::productPage("quantity", ">", 0, productNumber(), StockQuant::getFields(), quantPage_));
    if (!ticket) co_return;
    HIS_LOCAL::takePage(found, stockQuants_, quantTotalCount_, quantTotalPage_);
    emit changed();
}

// Same path as getQuantity(), with its own slot and page, so paging one list does not disturb the
// other.
QCoro::Task<void> PharmacyItemDetailProvider::getStockMoveLine() {
    const LoadSlot::Ticket ticket = moveLoad_.begin();
    auto found = co_await StockRepoImpl::instance().searchStockMoveLine(HIS_LOCAL::productPage(
        "picking_code", "=", "outgoing", productNumber(), StockMoveLine::getFields(), movePage_));
    if (!ticket) co_return;
    HIS_LOCAL::takePage(found, stockMoveLines_, moveTotalCount_, moveTotalPage_);
    emit changed();
}

QCoro::Task<void> PharmacyItemDetailProvider::getServiceId() {
    const LoadSlot::Ticket ticket = idMapLoad_.begin();
    CreateBodyHisIds body;
    body.serviceIds = std::vector<std::int64_t>{productNumber()};
    ResponseHelper<HisIdsMapResponse> found;
    try {
        found = co_await OdooRepoImpl::instance().getHisIds(std::move(body));
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket) co_return;
    // A failed answer leaves serviceId_ as it was.
    if (found.isSuccess && found.result) serviceId_ = HisIdsMapResponse::hisIdOf(found.result->services(), productNumber());
    // Set after a failure too; otherwise showsSupplies() would stay false for a product whose
    // service was not found.
    idMapAnswered_ = true;
    // No changed() is needed on the first branch: searchServiceSupplies() sets loading_ before it
    // notifies, so listeners do not see an answered map with supplies not yet loading.
    if (serviceId_ && !serviceId_->empty()) {
        co_await searchServiceSupplies();
    } else {
        emit changed();
    }
}

QCoro::Task<void> PharmacyItemDetailProvider::searchServiceSupplies() {
    if (!serviceId_ || serviceId_->empty()) co_return;
    const LoadSlot::Ticket ticket = supplyLoad_.begin();
    loading_ = true;
    emit changed();
    BaseFilter filter;
    filter.setFilterAnd("serviceId", "EQ", *serviceId_);
    ResponseHelper<ListResponse<ServiceSupply>> found;
    try {
        found = co_await PharmacyRepoImpl::searchServiceSupply(filter);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // An overtaken search leaves loading_ set, for the newer search to clear.
    if (!ticket) co_return;
    // A failed search keeps the rows on screen and their revision.
    if (found.isSuccess && found.result) {
        supplies_ = std::move(found.result->data);
        ++suppliesRevision_;
    }
    loading_ = false;
    emit changed();
}

void PharmacyItemDetailProvider::onChangePage(int page) {
    quantPage_ = page;
    (void)getQuantity();
}

void PharmacyItemDetailProvider::onChangePageStockMoveLine(int page) {
    movePage_ = page;
    (void)getStockMoveLine();
}

// Adds the chosen service as a new last row. Text that cannot be read is logged and the list stays
// as it was. There is no check for duplicates, so choosing a service twice gives two rows.
void PharmacyItemDetailProvider::onChooseDrug(const AutocompleteItem& item) {
    Service service;
    try {
        service = Service::fromJson(parseJsonOrThrow(item.value.toStdString()));
    } catch (const std::exception& e) {
        diag::printError(std::string("Unreadable service suggestion: ") + e.what());
        return;
    }
    diag::print("Drug selected: " + service.name.value_or(""));
    supplies_.emplace_back(service);
    ++suppliesRevision_;
    emit changed();
}

// An index outside the rows is ignored. Text that is no number stores 0 and does not keep the old
// quantity.
void PharmacyItemDetailProvider::onChangeQuantity(int index, const QString& text) {
    if (index < 0 || index >= static_cast<int>(supplies_.size())) return;
    supplies_[index].setQuantity(HIS_LOCAL::quantityOf(text));
    emit changed();
}

void PharmacyItemDetailProvider::onChangeSize(int index, const QString& text) {
    if (index < 0 || index >= static_cast<int>(supplies_.size())) return;
    supplies_[index].setSize(text.toStdString());
    emit changed();
}

void PharmacyItemDetailProvider::onRemoveSupply(int index) {
    if (index < 0 || index >= static_cast<int>(supplies_.size())) return;
    // The rows behind move down by one: after removing row 1 of three, the former row 2 is row 1.
    // Indexes taken before this call are out of date.
    supplies_.erase(supplies_.begin() + index);
    ++suppliesRevision_;
    emit changed();
}

QCoro::Task<void> PharmacyItemDetailProvider::saveSupplies() {
    // Tested before anything else, so a second press during a save sends nothing.
    if (saving_) co_return;
    if (!serviceId_ || serviceId_->empty()) {
        co_await Ports::popup().error(translate("Service_not_found"));
        co_return;
    }
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    saving_ = true;
    emit changed();
    CreateBodyServiceSupply body;
    body.serviceId = serviceId_;
    // The list is copied, so edits made while the request runs are not part of what is sent.
    body.supplies = supplies_;
    ResponseHelper<NoResult> sent;
    try {
        sent = co_await PharmacyRepoImpl::updateServiceSupply(body);
    } catch (const std::exception& e) {
        sent.fail(e.what());
    }
    if (!ticket) co_return;
    // Cleared before the error popup is awaited, so an open popup does not hold the save state.
    saving_ = false;
    emit changed();
    // After a failure the edited rows stay, and the save can be tried again.
    if (!sent.isSuccess) {
        co_await Ports::popup().error(replyMessageOr(sent, translate("Error occurred while saving supplies")));
        co_return;
    }
    Notifier::success(translate("Successfully"));
    // The saved rows come back with their ids: none is sent again as new.
    co_await searchServiceSupplies();
}

} // namespace his
