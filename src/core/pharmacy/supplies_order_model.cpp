/*
 * Keeps the drug search and the chosen drugs of a supplies order. Typed text restarts a timer
 * whose timeout starts the search, and an answer replaces the shown list while also being merged
 * into drugsById_, which nothing here prunes, so names outlive the search that brought them.
 * Adding or removing a drug updates selectedIds_ and quantities_ together, since both describe the
 * same choice.
 */
#include "core/pharmacy/supplies_order_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "core/base/delay_timer.h"
#include "core/base/odoo_filter.h"
#include "core/pharmacy/pharmacy_repo.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A number text cut to a whole number; 0 when it is none or out of range.
std::int64_t wholeNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return 0;
    const double cut = std::trunc(value);
    // Both bounds are refused because the largest int64 rounds up to 2^63 as a double, and casting
    // that would be undefined. So "2.9" gives 2, "-2.9" gives -2 and "1e30" gives 0.
    if (cut <= static_cast<double>(std::numeric_limits<std::int64_t>::min()) ||
        cut >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return 0;
    return static_cast<std::int64_t>(cut);
}

BaseOdooFilter drugsNamed(const QString& text) {
    BaseOdooFilter filter;
    filter.setFilterAnd("name", "ilike", Json(text.toStdString()));
    filter.setRange(SuppliesOrderModel::kSearchLimit, 0);
    return filter;
}

} // namespace HIS_LOCAL
} // namespace

SuppliesOrderModel::SuppliesOrderModel(QObject* parent) : QObject(parent), searchTimer_(new DelayTimer(this)) {
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(std::chrono::milliseconds(kSearchDelayMs));
    // Reads searchText_ when the timer fires, so the search takes the last text typed.
    connect(searchTimer_, &DelayTimer::timeout, this, [this] { (void)searchDrug(searchText_); });
    (void)searchDrug(QString());
}

SuppliesOrderModel::~SuppliesOrderModel() = default;

std::int64_t SuppliesOrderModel::erpIdOf(const Drug& drug) {
    return HIS_LOCAL::wholeNumber(QString::fromStdString(drug.id.value_or(std::string())));
}

std::int64_t SuppliesOrderModel::readQuantity(const QString& text) { return HIS_LOCAL::wholeNumber(text); }

QString SuppliesOrderModel::nameOf(std::int64_t id) const {
    const auto it = drugsById_.find(id);
    if (it == drugsById_.end()) return {};
    return QString::fromStdString(it->second.name.value_or(std::string()));
}

bool SuppliesOrderModel::searchPending() const { return searchTimer_->isActive(); }

void SuppliesOrderModel::setSearchText(const QString& text) {
    searchText_ = text;
    searchTimer_->start();
}

QCoro::Task<void> SuppliesOrderModel::searchDrug(QString text) {
    const LoadSlot::Ticket ticket = search_.begin();
    // Emptied before the request, so a failed or empty answer leaves no drugs of the previous text
    // on show.
    drugs_.clear();
    emit changed();
    auto reply = co_await PharmacyRepoImpl::instance().searchDrug(HIS_LOCAL::drugsNamed(text));
    // Overtaken by a later search, or the dialog has gone: this answer changes nothing.
    if (!ticket) co_return;
    if (!reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
    drugs_ = std::move(reply.result->data);
    for (const Drug& drug : drugs_) drugsById_.insert_or_assign(erpIdOf(drug), drug);
    emit changed();
}

void SuppliesOrderModel::addService(const Drug& drug) {
    const std::int64_t id = erpIdOf(drug);
    drugsById_.insert_or_assign(id, drug);
    selectedIds_.insert(id);
    const auto entry = std::find_if(quantities_.begin(), quantities_.end(), [id](const auto& q) { return q.first == id; });
    // Choosing a drug again keeps its place but puts its quantity back to 1: with (7, 5), (9, 2),
    // adding 7 gives (7, 1), (9, 2).
    if (entry != quantities_.end()) entry->second = 1;
    else quantities_.emplace_back(id, 1);
    ++selectionRevision_;
    emit changed();
}

// The drug stays in drugsById_, so nameOf still answers for it. The revision rises even when the
// id was not chosen.
void SuppliesOrderModel::removeService(std::int64_t id) {
    selectedIds_.erase(id);
    std::erase_if(quantities_, [id](const auto& q) { return q.first == id; });
    ++selectionRevision_;
    emit changed();
}

void SuppliesOrderModel::setQuantity(std::int64_t id, const QString& text) {
    // Typed into a line: no rebuild, the field keeps what was typed.
    for (auto& [chosen, quantity] : quantities_)
        if (chosen == id) quantity = readQuantity(text);
}

} // namespace his

#include "moc_supplies_order_model.cpp"
