/*
 * Carries the order-collection dialog from its ward through a preview to the creation.
 * getPractitionerWard takes the first ward and runs searchOrderCollect, as do accepted changes of
 * ward or date. An answered preview is stored with the query it answered, then two independent
 * name lookups start. The text methods read this stored state, and save builds its body from the
 * stored query, not from the current ward and dates. Each request takes a ticket from its own slot
 * and checks it after the wait, before touching members, because the dialog may have gone
 * meanwhile.
 */
#include "core/pharmacy/order_collection_draft.h"

#include <unordered_set>
#include <utility>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/notifier.h"
#include "core/billing/desk_amounts.h"
#include "core/net/reply_message.h"
#include "core/pharmacy/entity_names.h"
#include "core/net/pms_api.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/pharmacy/practitioner_wards.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

std::string localIso(const DateTime& date) { return date.toLocal().toIsoString(); }

QString serverMessage(const ResponseMeta& reply) { return replyMessageOr(reply, translate("Error")); }

} // namespace HIS_LOCAL
} // namespace

OrderCollectionDraft::OrderCollectionDraft(std::optional<DateTime> start, std::optional<DateTime> end, QObject* parent)
    : QObject(parent), start_(start.value_or(Clock::now())), end_(end.value_or(Clock::now())) {}

const std::vector<PrescriptionDetails>& OrderCollectionDraft::lines() const {
    // The shared empty list gives the reference something to point at before the first preview.
    // With a preview the reference points into it, so it must not be kept across a new one.
    static const std::vector<PrescriptionDetails> none;
    return preview_ ? preview_->detail : none;
}

bool OrderCollectionDraft::canOrder() const { return !busy_ && !ordering_ && !lines().empty(); }

QString OrderCollectionDraft::drugName(std::size_t row) const {
    if (row >= lines().size()) return {};
    return entity_names::textOf(services_, lines()[row].serviceId, "name");
}

QString OrderCollectionDraft::patientName(std::size_t column) const {
    if (column >= lines().size()) return {};
    return entity_names::textOf(patients_, lines()[column].patientId, "fullName");
}

QString OrderCollectionDraft::quantityText(std::size_t row, std::size_t column) const {
    const auto& all = lines();
    if (row >= all.size() || column >= all.size()) return {};
    // With product ids 5, 7, 5 in the lines, row 0 shows the quantities of columns 0 and 2 and
    // leaves column 1 empty.
    if (all[row].odooId != all[column].odooId || !all[column].quantity) return {};
    return QString::fromStdString(realText(*all[column].quantity));
}

QString OrderCollectionDraft::rowTotalText(std::size_t row) const {
    if (row >= lines().size()) return {};
    // A row inside lines() proves that preview_ is set. The sum is looked up by service id,
    // whereas the cells of the row are matched by product id.
    const std::optional<double> sum = preview_->sumFor(lines()[row].serviceId.value_or(""));
    return sum ? QString::fromStdString(realText(*sum)) : QString();
}

QString OrderCollectionDraft::totalText() const {
    const double total = preview_ ? preview_->totalQuantity() : 0.0;
    return translate("Total") + QStringLiteral(": ") + QString::fromStdString(realText(total));
}

CreateBodyOrderCollect OrderCollectionDraft::bodyOf(const Query& query) {
    CreateBodyOrderCollect body;
    body.wardId = query.ward;
    body.startDate = HIS_LOCAL::localIso(query.start);
    body.endDate = HIS_LOCAL::localIso(query.end);
    return body;
}

OrderCollectionDraft::Query OrderCollectionDraft::currentQuery() const { return Query{ward_, start_, end_}; }

CreateBodyOrderCollect OrderCollectionDraft::previewBody() const { return bodyOf(currentQuery()); }

CreateBodyOrderCollect OrderCollectionDraft::createBody() const {
    // Built on shown_ so that the order fits the lines on screen. If ward A is shown and the
    // preview of ward B fails, ward_ is B but the creation still sends A.
    CreateBodyOrderCollect body = bodyOf(shown_);
    // The creation carries the ward as orderCollectionLocation, so the field the preview uses for
    // it is cleared.
    body.wardId.reset();
    body.orderCollectionLocation = shown_.ward;
    if (source_) body.sourceLocationId = source_->id;
    if (target_) body.targetLocationId = target_->id;
    std::vector<std::string> patients;
    patients.reserve(lines().size());
    // One entry per line, in line order: a patient with two lines appears twice, and a line
    // without a patient gives "".
    for (const PrescriptionDetails& line : lines()) patients.push_back(line.patientId.value_or(""));
    body.patientIds = std::move(patients);
    return body;
}

QCoro::Task<void> OrderCollectionDraft::getPractitionerWard() {
    const LoadSlot::Ticket ticket = wardSlot_.begin();
    std::optional<PractitionerWards> wards = co_await findPractitionerWards();
    // Returning here leaves busy_ at its initial true, so canOrder stays false.
    if (!ticket || !wards) co_return;
    wardOptions_ = std::move(wards->options);
    ward_ = std::move(wards->first);
    emit changed();
    co_await searchOrderCollect();
}

QCoro::Task<void> OrderCollectionDraft::searchOrderCollect() {
    if (!ward_) {
        Notifier::error(translate("Ward_not_found"));
        co_return;
    }
    const LoadSlot::Ticket ticket = previewSlot_.begin();
    // The query is copied before the wait, since ward and dates can change while the reply is on
    // its way; the copy is later stored as shown_.
    const Query query = currentQuery();
    busy_ = true;
    emit changed();
    const CreateBodyOrderCollect body = bodyOf(query);
    auto reply = co_await PharmacyRepoImpl::searchOrderCollect(body);
    if (!ticket) co_return;  // a newer preview was asked, or the dialog went
    if (reply.isSuccess && reply.result) {
        showPreview(std::move(*reply.result), query);
        (void)getPatients();
        (void)getServices();
        co_return;
    }
    // A failed preview leaves the previous one and its query in place, and clearing busy_ lets
    // that one be ordered again.
    Notifier::error(HIS_LOCAL::serverMessage(reply));
    busy_ = false;
    emit changed();
}

void OrderCollectionDraft::showPreview(PharmacyOrderCollectionResponse preview) {
    showPreview(std::move(preview), currentQuery());
}

void OrderCollectionDraft::showPreview(PharmacyOrderCollectionResponse preview, Query query) {
    // Preview and query change together before the signal, so a listener never sees lines paired
    // with another preview's ward or dates.
    preview_ = std::move(preview);
    shown_ = std::move(query);
    busy_ = false;
    emit changed();
}

QCoro::Task<void> OrderCollectionDraft::getServices() {
    // The ticket is taken even when there are no lines, so a reply still running for an earlier
    // preview is dropped.
    const LoadSlot::Ticket ticket = servicesSlot_.begin();
    std::vector<std::string> ids;
    ids.reserve(lines().size());
    for (const PrescriptionDetails& line : lines()) ids.push_back(line.serviceId.value_or(""));
    if (!ids.empty()) {
        const CreateBodyIdsMap body = entity_names::serviceIds(std::move(ids));
        auto reply = co_await PmsApi::getEntityMap(body);
        if (!ticket) co_return;
        // The new names replace the old map as a whole, unlike the patients' names; after a failed
        // reply the old map stays.
        if (reply.isSuccess && reply.result) services_ = std::move(reply.result->services);
    }
    emit changed();
}

QCoro::Task<void> OrderCollectionDraft::getPatients() {
    const LoadSlot::Ticket ticket = patientsSlot_.begin();
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    // Each patient is asked once, and lines without a patient are passed over.
    for (const PrescriptionDetails& line : lines())
        if (line.patientId && seen.insert(*line.patientId).second) ids.push_back(*line.patientId);
    if (ids.empty()) co_return;
    const CreateBodyIdsMap body = entity_names::patientIds(std::move(ids));
    auto reply = co_await PmsApi::getEntityMap(body);
    // Names from earlier previews stay, so every reply adds to the map while the dialog is open.
    if (!ticket.holderAlive()) co_return;
    if (reply.isSuccess && reply.result)
        for (auto& [id, patient] : reply.result->patients) patients_[id] = std::move(patient);
    emit changed();
}

QCoro::Task<void> OrderCollectionDraft::chooseWard(std::optional<std::string> ward) {
    if (!ward || ward->empty()) {
        Notifier::error(translate("Cannot_be_empty"));
        // Nothing was stored, but the signal lets the view go back from the refused choice to the
        // ward still held.
        emit changed();
        co_return;
    }
    ward_ = std::move(ward);
    co_await searchOrderCollect();
}

QCoro::Task<void> OrderCollectionDraft::onStartDateChanged(std::optional<DateTime> date) {
    // Equal start and end are accepted. A refusal keeps the old date and asks no preview.
    if (date && *date > end_) {
        Notifier::error(translate("Start_date_must_be_before_end_date"));
        emit changed();
        co_return;
    }
    start_ = date.value_or(Clock::now());
    co_await searchOrderCollect();
}

QCoro::Task<void> OrderCollectionDraft::onEndDateChanged(std::optional<DateTime> date) {
    if (date && *date < start_) {
        Notifier::error(translate("End_date_must_be_after_start_date"));
        emit changed();
        co_return;
    }
    end_ = date.value_or(Clock::now());
    co_await searchOrderCollect();
}

void OrderCollectionDraft::chooseSource(std::optional<Location> location) {
    source_ = std::move(location);
    emit changed();
}

void OrderCollectionDraft::chooseTarget(std::optional<Location> location) {
    target_ = std::move(location);
    emit changed();
}

QCoro::Task<bool> OrderCollectionDraft::save() {
    // Also stops a second call while a creation runs, because ordering_ is set before the request
    // is sent.
    if (!canOrder()) co_return false;
    if (!source_) {
        Ports::popup().info(QStringLiteral("Please_choose_source_warehouse"));
        co_return false;
    }
    const LoadSlot::Ticket ticket = createSlot_.begin();
    ordering_ = true;
    // Cleared up front, so that after a failure created() does not return the collection of an
    // earlier save.
    created_.reset();
    emit changed();
    const CreateBodyOrderCollect body = createBody();
    auto reply = co_await PharmacyRepoImpl::createOrderCollection(body);
    // Only the dialog's life matters here: the server may have made the collection, so the outcome
    // is reported as long as the dialog exists.
    if (!ticket.holderAlive()) co_return false;
    ordering_ = false;
    // A made collection whose reply does not read is still made; only its detail cannot be opened.
    const bool created = reply.isSuccess || (reply.statusCode >= 200 && reply.statusCode < 300);
    if (created) {
        created_ = reply.isSuccess ? reply.result : std::nullopt;
        Notifier::success(translate("Successfully"));
    } else {
        // Signalled before the popup, which is awaited until it closes, so the view already sees
        // that the creation has ended. No member is touched after that wait.
        emit changed();
        const QString message = HIS_LOCAL::serverMessage(reply);
        co_await Ports::popup().error(message);
        co_return false;
    }
    emit changed();
    co_return true;
}

} // namespace his
