/*
 * Keeps which lab orders of a visit are ticked and runs the two requests made on them: collecting
 * specimens and printing barcode labels. The ticks are one list of (group, row) index pairs; the
 * ticked-state queries, the request bodies and the print plan are all worked out from it. The
 * setters and the busy count emit changed(), so a view can read the state again. Both requests are
 * coroutines that refuse a second run of themselves and, after a wait, check that the object still
 * exists before touching it.
 */
#include "core/lab/lab_collection_state.h"

#include <algorithm>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/notifier.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/specimen.h"
#include "core/net/reply_message.h"
#include "core/reception/visit_repo.h"
#include "core/store/translator.h"

namespace his {

LabCollectionState::LabCollectionState(LabVisit visit, LabOrderGroups groups, QObject* parent)
    : QObject(parent), visit_(std::move(visit)), groups_(std::move(groups)) {}

// Returns copies in the order of ticking, so a row unticked and ticked again moves to the end.
// checkPayment() depends on which order comes first.
std::vector<LabMainOrder> LabCollectionState::selection() const {
    std::vector<LabMainOrder> orders;
    for (const auto& at : selected_) orders.push_back(orderAt(at));
    return orders;
}

bool LabCollectionState::isSelected(std::size_t group, std::size_t row) const {
    return std::find(selected_.begin(), selected_.end(), std::pair(group, row)) != selected_.end();
}

// One ticked row is enough: a group of three with one ticked already reads as ticked.
bool LabCollectionState::isGroupTicked(std::size_t group) const {
    return std::any_of(selected_.begin(), selected_.end(), [&](const auto& at) { return at.first == group; });
}

// Comparing sizes works only because the setters never store a pair twice. With groups of 2 and 3
// rows, five pairs are needed; with no orders at all the answer is false.
bool LabCollectionState::isAllTicked() const {
    std::size_t all = 0;
    for (const auto& group : groups_) all += group.second.size();
    return !selected_.empty() && selected_.size() == all;
}

void LabCollectionState::setOrderTicked(std::size_t group, std::size_t row, bool ticked) {
    // An index outside the groups is dropped without a signal.
    if (group >= groups_.size() || row >= groups_[group].second.size()) return;
    const auto at = std::pair(group, row);
    const auto found = std::find(selected_.begin(), selected_.end(), at);
    if (ticked && found == selected_.end()) selected_.push_back(at);
    if (!ticked && found != selected_.end()) selected_.erase(found);
    emit changed();
}

void LabCollectionState::setGroupTicked(std::size_t group, bool ticked) {
    if (group >= groups_.size()) return;
    if (ticked) {
        // Rows ticked earlier are skipped, so they keep their place and are not stored twice.
        for (std::size_t row = 0; row < groups_[group].second.size(); ++row)
            if (!isSelected(group, row)) selected_.emplace_back(group, row);
    } else {
        std::erase_if(selected_, [&](const auto& at) { return at.first == group; });
    }
    emit changed();
}

void LabCollectionState::setAllTicked(bool ticked) {
    selected_.clear();
    if (ticked)
        for (std::size_t group = 0; group < groups_.size(); ++group)
            for (std::size_t row = 0; row < groups_[group].second.size(); ++row) selected_.emplace_back(group, row);
    emit changed();
}

// A count rather than a flag, since collecting and printing may overlap: 0, 1, 2, then 1 when the
// first ends, still busy. Each true needs one matching false.
void LabCollectionState::changeLoading(bool busy) {
    busy_ += busy ? 1 : -1;
    emit changed();
}

CreateBodyCollect LabCollectionState::collectBody() const {
    CreateBodyCollect body;
    body.type = toWire(SpecimenStatus::Collected);
    for (const auto& at : selected_) {
        const LabMainOrder& order = orderAt(at);
        body.specimenIds.push_back(order.specimen ? order.specimen->id.value_or("") : std::string());
    }
    return body;
}

// Splits the selection by barcode: with barcodes "A1", empty and "B2", two orders go to toPrint
// and one id to idsToBarcode. A missing barcode counts as empty.
LabCollectionState::PrintPlan LabCollectionState::printPlan() const {
    PrintPlan plan;
    for (const auto& at : selected_) {
        const LabMainOrder& order = orderAt(at);
        if (order.barcode.value_or("").empty()) plan.idsToBarcode.push_back(order.id.value_or(""));
        else plan.toPrint.push_back(order);
    }
    return plan;
}

QCoro::Task<void> LabCollectionState::collectSpecimen() {
    if (collecting_) co_return;
    QPointer<LabCollectionState> self(this);
    collecting_ = true;
    changeLoading(true);
    ResponseHelper<ResponseBody> reply;
    try {
        reply = co_await PmsApi::createNewCollect(collectBody());
    } catch (const std::exception& e) {
        // A thrown error becomes a failed reply, so the code below still clears collecting_;
        // otherwise later calls would return at once.
        reply.fail(e.what());
    }
    if (!self) co_return;
    // The state is released before the popup is awaited, and no member is used after it.
    collecting_ = false;
    changeLoading(false);
    if (reply.isSuccess) {
        const QString message = QStringLiteral("Successfully_collected_specimen");
        co_await Ports::popup().success(message);
    } else {
        const QString message = replyMessageOr(reply, QStringLiteral("Failed"));
        co_await Ports::popup().error(message);
    }
}

// Gives nullopt when printing may go on, else the message to show. It reads members only before
// its wait, so the caller's own check of the object is enough.
QCoro::Task<std::optional<QString>> LabCollectionState::checkPayment() {
    const QString refused = QStringLiteral("Please_pay");
    const std::vector<LabMainOrder> orders = selection();
    if (orders.empty() || orders.front().visitId.value_or("").empty()) co_return refused;
    ResponseHelper<Visit> visit;
    try {
        visit = co_await VisitRepoImpl::instance().getVisit(*orders.front().visitId);
    } catch (const std::exception& e) {
        visit.fail(e.what());
    }
    if (!visit.isSuccess || !visit.result) co_return replyMessageOr(visit, QStringLiteral("Failed"));
    // Labels follow a settled bill: paid, or paid ahead.
    const std::string status = visit.result->paymentStatus.value_or("");
    if (status == "paid" || status == "prepaid") co_return std::nullopt;
    co_return refused;
}

QCoro::Task<void> LabCollectionState::printBarcode() {
    if (printing_) co_return;
    QPointer<LabCollectionState> self(this);
    printing_ = true;
    changeLoading(true);
    const std::optional<QString> refusal = co_await checkPayment();
    if (!self) co_return;
    if (refusal) {
        printing_ = false;
        changeLoading(false);
        const QString message = *refusal;
        co_await Ports::popup().error(message);
        co_return;
    }
    // Planned after the payment reply, so ticks changed during that wait count.
    PrintPlan plan = printPlan();
    std::vector<LabMainOrder> toPrint = plan.idsToBarcode.empty() ? selection() : std::move(plan.toPrint);
    if (!plan.idsToBarcode.empty()) {
        CreateBodyLabNewOrder body;
        body.ids = plan.idsToBarcode;
        ResponseHelper<std::vector<LabMainOrder>> made;
        try {
            made = co_await PmsApi::createNewLabOrder(body);
        } catch (const std::exception& e) {
            made.fail(e.what());
        }
        if (!self) co_return;
        if (made.isSuccess && made.result) {
            if (!made.result->empty()) {
                Notifier::success(translate("Successfully_created_barcode"));
                // New barcodes join behind the orders that already had one. If creating them
                // fails, only those earlier ones reach the printer.
                for (LabMainOrder& order : *made.result) toPrint.push_back(std::move(order));
            }
        } else {
            const QString failure = QStringLiteral("Exception: ") + replyMessageOr(made, translate("Failed"));
            Notifier::error(translate("Error_creating_barcode") + QStringLiteral(": ") + failure);
        }
    }
    // The busy count drops before printing starts, while printing_ stays set until the printer is
    // done and keeps a second run out.
    changeLoading(false);
    if (printer_) co_await printer_(std::move(toPrint));
    if (!self) co_return;
    printing_ = false;
    emit changed();
}

} // namespace his

#include "moc_lab_collection_state.cpp"
