/*
 * Shows one order collection and moves it through confirm, prepare and deliver. The order is
 * loaded first; its lines and prescription details then give the ids for two separate lookups,
 * which fill services_ and patients_. Names and labels are worked out from these maps on request,
 * so they fill in as the lookups answer. Each step's reply carries the updated order, whose status
 * decides the next step.
 */
#include "core/pharmacy/pharmacy_order_details_provider.h"

#include <unordered_set>
#include <utility>

#include "core/base/notifier.h"
#include "core/base/record.h"
#include "core/net/reply_message.h"
#include "core/pharmacy/entity_names.h"
#include "core/net/pms_api.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Gives no patient when the id is missing, unknown to the map, or its entry is not an object or
// cannot be read, so one bad entry does not stop the other labels.
std::optional<Patient> patientFrom(const std::unordered_map<std::string, Json>& patients,
                                   const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    const auto it = patients.find(*id);
    if (it == patients.end() || !it->second.is_object()) return std::nullopt;
    try {
        return Patient::fromJson(it->second);
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

} // namespace HIS_LOCAL
} // namespace

// Tests id_ and not id, which has been moved from. This needs id_ declared before notFound_, as
// members are initialised in declaration order. An empty id is not found at once and sends no
// request.
PharmacyOrderDetailsProvider::PharmacyOrderDetailsProvider(std::string id, QObject* parent)
    : QObject(parent), id_(std::move(id)), notFound_(id_.empty()) {
    if (!id_.empty()) (void)getOrderCollection();
}

const std::vector<PharmacyOrderCollectionDetail>& PharmacyOrderDetailsProvider::lines() const {
    // Static, so that a reference can be returned while no order is loaded.
    static const std::vector<PharmacyOrderCollectionDetail> none;
    return collection_ ? collection_->details : none;
}

// Works from the status alone: a missing one is read as empty text, and a status other than the
// three named here offers no step.
PharmacyOrderDetailsProvider::Step PharmacyOrderDetailsProvider::nextStep() const {
    if (!collection_) return Step::None;
    switch (fromWire<OrderCollectionStatus>(collection_->status.value_or(""))) {
    case OrderCollectionStatus::Requested: return Step::Confirm;
    case OrderCollectionStatus::Confirmed: return Step::Prepare;
    case OrderCollectionStatus::Prepared: return Step::Deliver;
    default: return Step::None;
    }
}

const char* PharmacyOrderDetailsProvider::stepTextKey(Step step) {
    switch (step) {
    case Step::Confirm: return "Confirm";
    case Step::Prepare: return "Prepare";
    case Step::Deliver: return "Finish";
    default: return "";
    }
}

// Reads services_, which getDrugs() fills, so the name is not there before that reply. A line
// without a service passes no id.
QString PharmacyOrderDetailsProvider::drugName(const PharmacyOrderCollectionDetail& line) const {
    return entity_names::textOf(services_, line.service ? line.service->id : std::nullopt, "name");
}

// One entry for each prescription detail, in order. A detail whose patient is not known stays in,
// with no patient.
std::vector<std::pair<std::optional<Patient>, PrescriptionDetails>> PharmacyOrderDetailsProvider::labels() const {
    std::vector<std::pair<std::optional<Patient>, PrescriptionDetails>> out;
    if (!collection_) return out;
    out.reserve(collection_->prescriptionDetails.size());
    for (const PrescriptionDetails& line : collection_->prescriptionDetails)
        out.emplace_back(HIS_LOCAL::patientFrom(patients_, line.patientId), line);
    return out;
}

QCoro::Task<void> PharmacyOrderDetailsProvider::getOrderCollection() {
    const LoadSlot::Ticket ticket = loadSlot_.begin();
    // The copy lives in the coroutine, so it outlasts the wait even if the call takes it by
    // reference.
    const std::string id = id_;
    auto reply = co_await PharmacyRepoImpl::getOrderCollection(id);
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        // Must be stored before the two lookups start, as both collect their ids from it.
        collection_ = std::move(*reply.result);
        notFound_ = false;
        ++tableVersion_;
        (void)getDrugs();
        (void)getPatients();
    } else {
        // Only a failure with no order yet counts as not found; a failed reload keeps the order on
        // screen.
        notFound_ = !collection_;
    }
    emit changed();
}

QCoro::Task<void> PharmacyOrderDetailsProvider::getDrugs() {
    // Taken before the early return, so an order without lines still overtakes a lookup running
    // for the previous one.
    const LoadSlot::Ticket ticket = drugsSlot_.begin();
    std::vector<std::string> ids;
    ids.reserve(lines().size());
    for (const PharmacyOrderCollectionDetail& line : lines())
        ids.push_back(line.service ? line.service->id.value_or("") : std::string());
    if (ids.empty()) co_return;
    const CreateBodyIdsMap body = entity_names::serviceIds(std::move(ids));
    auto reply = co_await PmsApi::getEntityMap(body);
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) services_ = std::move(reply.result->services);
    emit changed();
}

QCoro::Task<void> PharmacyOrderDetailsProvider::getPatients() {
    const LoadSlot::Ticket ticket = patientsSlot_.begin();
    if (!collection_) co_return;
    std::vector<std::string> ids;
    // Each patient is asked for once, in order of first appearance: details for A, B, A and one
    // without a patient give A, B.
    std::unordered_set<std::string> seen;
    for (const PrescriptionDetails& line : collection_->prescriptionDetails)
        if (line.patientId && seen.insert(*line.patientId).second) ids.push_back(*line.patientId);
    if (ids.empty()) co_return;
    const CreateBodyIdsMap body = entity_names::patientIds(std::move(ids));
    auto reply = co_await PmsApi::getEntityMap(body);
    if (!ticket) co_return;
    // A failed lookup keeps the patients already held.
    if (reply.isSuccess && reply.result) patients_ = std::move(reply.result->patients);
    emit changed();
}

QCoro::Task<void> PharmacyOrderDetailsProvider::runNextStep() {
    const Step step = nextStep();
    // One step at a time: a second press while a request runs is ignored, so the same step is not
    // sent twice.
    if (step == Step::None || stepRunning_) co_return;
    const LoadSlot::Ticket ticket = stepSlot_.begin();
    stepRunning_ = true;
    emit changed();
    const std::string id = id_;
    ResponseHelper<PharmacyOrderCollection> reply;
    if (step == Step::Confirm) reply = co_await PharmacyRepoImpl::instance().confirmOrder(id);
    else if (step == Step::Prepare) reply = co_await PharmacyRepoImpl::instance().prepareOrder(id);
    else reply = co_await PharmacyRepoImpl::instance().deliverOrder(id);
    if (!ticket) co_return;
    stepRunning_ = false;
    if (reply.isSuccess && reply.result) {
        // The new status makes nextStep() move on, from Confirm to Prepare for example. The name
        // maps are kept and not looked up again.
        collection_ = std::move(*reply.result);
        ++tableVersion_;
    } else {
        // The order stays unchanged after a failure, so the same step is offered again.
        Notifier::error(replyMessageOr(reply, translate("Error")));
    }
    emit changed();
}

} // namespace his
