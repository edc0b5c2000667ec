/*
 * Gathers a visit's care-plan lines, prescriptions, lab visits and radiology orders into rows of
 * one shape, and separately pages through the visit's stock pickings. The first provider starts
 * four independent searches on construction; each converts its records through the matching of()
 * overload and appends them to the shared rows. The second replaces its list with every search it
 * accepts, and a delete that succeeds starts that search again. Replies can arrive after a
 * provider is gone or after a newer search began, so the coroutines check a guarded pointer or a
 * ticket before they touch members.
 */
#include "core/nursing/patient_orders.h"

#include <charconv>
#include <exception>

#include <QPointer>

#include "core/base/base_bodies.h"
#include "core/erp/stock_repo.h"
#include "core/lab/lab_endpoints.h"
#include "core/nursing/nursing_repo.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/radiology/radiology_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

Json written(const std::optional<DateTime>& value) { return value ? Json(value->toIsoString()) : Json(); }

// A creator that is missing, is no JSON object or does not read gives a practitioner made from an
// empty map, so one bad creator does not stop the other rows from being added.
Practitioner creatorOf(const BaseTableVoid& record) {
    const Json map = record.creatorUser && record.creatorUser->is_object() ? *record.creatorUser : Json::object();
    try {
        return Practitioner::fromJson(map);
    } catch (const std::exception&) {
        return Practitioner::fromJson(Json::object());
    }
}

// The ERP's integer id of a picking, from its text; none for any other text.
std::optional<long long> wholeId(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The number must use up the whole text: "12" gives 12, while "12a" stops at the "a" and gives
    // none. Empty text, a leading space and a value too large for long long give none as well.
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

} // namespace HIS_LOCAL
} // namespace

LcNursingPatientOrders LcNursingPatientOrders::of(const NursingCarePlan& line) {
    LcNursingPatientOrders row;
    row.date = line.dateCreated;
    row.orderID = line.id;
    row.orderType = "Care Plan";
    row.description = line.description;
    row.status = line.status;
    if (line.service) row.service = line.service->toJson();
    row.object = line;
    return row;
}

LcNursingPatientOrders LcNursingPatientOrders::of(const Prescription& prescription) {
    LcNursingPatientOrders row;
    row.date = prescription.dateCreated;
    row.orderID = prescription.id;
    row.orderType = "Medication";
    row.practitioner = prescription.practitioner;
    row.status = prescription.status;
    row.object = prescription;
    return row;
}

LcNursingPatientOrders LcNursingPatientOrders::of(const LabVisit& visit) {
    LcNursingPatientOrders row;
    row.date = visit.dateCreated;
    row.orderID = visit.id;
    row.orderType = "Laboratory";
    // Set to empty text, so toJson() writes "" here; a medication row leaves the description unset
    // and writes null.
    row.description = "";
    row.practitioner = HIS_LOCAL::creatorOf(visit);
    row.object = visit;
    return row;
}

LcNursingPatientOrders LcNursingPatientOrders::of(const RadiologyOrder& order) {
    LcNursingPatientOrders row;
    row.date = order.dateCreated;
    row.orderID = order.id;
    row.orderType = "Radiology";
    row.description = "";
    row.practitioner = HIS_LOCAL::creatorOf(order);
    row.status = order.status;
    if (order.service) row.service = order.service->toJson();
    row.object = order;
    return row;
}

Json LcNursingPatientOrders::objectJson() const {
    return std::visit(
        [](const auto& record) -> Json {
            // The branch is chosen at compile time because monostate has no toJson(); a plain if
            // would not compile.
            if constexpr (std::is_same_v<std::decay_t<decltype(record)>, std::monostate>) return Json();
            else return record.toJson();
        },
        object);
}

Json LcNursingPatientOrders::toJson() const {
    const Json doctor = practitioner ? practitioner->toJson() : Json();
    // Unset fields are written as null, so the map has the same nine keys for every kind of order.
    Json out = Json::object();
    out["date"] = HIS_LOCAL::written(date);
    out["orderID"] = orderID ? Json(*orderID) : Json();
    out["orderType"] = orderType ? Json(*orderType) : Json();
    out["description"] = description ? Json(*description) : Json();
    out["doctor"] = doctor;
    out["status"] = status ? Json(*status) : Json();
    out["service"] = service ? *service : Json();
    out["object"] = objectJson();
    out["practitioner"] = doctor;
    return out;
}

PatientOrdersProvider::PatientOrdersProvider(std::string patientId, std::string visitId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)), visitId_(std::move(visitId)) {
    filter_.setRange(kCount, 0);
    (void)searchRadiology();
    (void)searchLabOrder();
    (void)searchPrescription();
    (void)searchCarePlan();
}

// With `sortByDate` false the filter names no sort at all, so the order of those records is left
// to the server.
BaseFilter PatientOrdersProvider::searchFilter(bool sortByDate) const {
    BaseFilter filter;
    filter.setRange(kCount, 0);
    filter.setFilterAnd("patientId", "EQ", Json(patientId_));
    filter.setFilterAnd("visitId", "EQ", Json(visitId_));
    if (sortByDate) filter.setSort(false, "dateCreated");
    return filter;
}

void PatientOrdersProvider::setFilter(BaseFilter filter) {
    filter_ = std::move(filter);
    filter_.setRange(kRowsPerPage, 0);
}

template <class R> void PatientOrdersProvider::append(const std::vector<R>& records) {
    // Rows are only added, never cleared, so running one of the searches a second time lists its
    // records twice.
    for (const R& record : records) rows_.push_back(LcNursingPatientOrders::of(record));
    emit changed();
}

QCoro::Task<void> PatientOrdersProvider::searchCarePlan() {
    // The provider may be destroyed while the reply is awaited. QPointer then turns null, whereas
    // `this` would dangle, so after the await the code goes through self only.
    const QPointer<PatientOrdersProvider> self(this);
    ResponseHelper<ListResponse<NursingCarePlan>> reply;
    try {
        reply = co_await NursingRepoImpl::searchNursingCarePlan(searchFilter(true));
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // A failed search adds nothing and emits nothing; the rows of the other three searches stay as
    // they are.
    if (self && reply.isSuccess && reply.result) self->append(reply.result->data);
}

QCoro::Task<void> PatientOrdersProvider::searchPrescription() {
    const QPointer<PatientOrdersProvider> self(this);
    ResponseHelper<ListResponse<Prescription>> reply;
    try {
        reply = co_await PharmacyRepoImpl::instance().searchPrescription(searchFilter(true));
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (self && reply.isSuccess && reply.result) self->append(reply.result->data);
}

QCoro::Task<void> PatientOrdersProvider::searchLabOrder() {
    const QPointer<PatientOrdersProvider> self(this);
    ResponseHelper<ListResponse<LabVisit>> reply;
    try {
        reply = co_await PmsApi::searchLabVisits(searchFilter(true));
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (self && reply.isSuccess && reply.result) self->append(reply.result->data);
}

QCoro::Task<void> PatientOrdersProvider::searchRadiology() {
    const QPointer<PatientOrdersProvider> self(this);
    ResponseHelper<ListResponse<RadiologyOrder>> reply;
    try {
        // The one search of the four that asks for no date order.
        reply = co_await RadiologyRepoImpl::searchRadiologyOrder(searchFilter(false));
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (self && reply.isSuccess && reply.result) self->append(reply.result->data);
}

std::vector<std::string> PatientOrdersProvider::statusChoices(const LcNursingPatientOrders& row) {
    // An unset type also differs from "Medication", so such a row gets no choices.
    if (row.orderType != "Medication") return {};
    return {"Completed", "Pending", "Cancelled"};
}

NursePharmacyOrdersProvider::NursePharmacyOrdersProvider(std::optional<std::string> visitId, QObject* parent)
    : QObject(parent), visitId_(std::move(visitId)) {
    (void)searchStockPicking();
}

BaseOdooFilter NursePharmacyOrdersProvider::searchFilter() const {
    BaseOdooFilter filter;
    filter.setFilterAnd("qor_visit_id", "=", visitId_ ? Json(*visitId_) : Json());
    filter.setRange(kPageSize, page_);
    return filter;
}

QCoro::Task<void> NursePharmacyOrdersProvider::searchStockPicking() {
    const LoadSlot::Ticket ticket = search_.begin();
    // An empty visit id counts as none. Leaving here keeps the list empty and avoids asking the
    // ERP for pickings with a null or empty visit.
    if (!hasVisit()) co_return;
    ResponseHelper<ListResponse<StockPicking>> reply;
    try {
        reply = co_await StockRepoImpl::instance().searchStockPicking(searchFilter());
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // Comes before any member is written, so a slow reply for page 1 cannot replace the rows of
    // page 2 requested after it.
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        pickings_ = std::move(reply.result->data);
        totalCount_ = reply.result->totalCount;
    } else {
        pickings_.clear();
        totalCount_ = 0;
    }
    // Rounds up: 21 pickings give (21 + 9) / 10 = 3 pages, 20 give 2, and 0 give 0.
    pageCount_ = (totalCount_ + kPageSize - 1) / kPageSize;
    emit changed();
}

QCoro::Task<void> NursePharmacyOrdersProvider::onChangePage(int page) {
    // Stored before the search because searchFilter() reads the page from the member; the value is
    // taken as given.
    page_ = page;
    co_await searchStockPicking();
}

// Failures come back in the reply, whether the id was refused, the call threw or the server
// declined, so the caller has one place to look.
QCoro::Task<ResponseHelper<NoResult>> NursePharmacyOrdersProvider::deleteOrder(std::string pickingId) {
    const QPointer<NursePharmacyOrdersProvider> self(this);
    ResponseHelper<NoResult> reply;
    const std::optional<long long> id = HIS_LOCAL::wholeId(pickingId);
    if (!id) {
        reply.fail("The picking has no ERP id: " + pickingId);
        co_return reply;
    }
    const DeleteBody body;
    try {
        // The parsed number is written out again, so "007" is sent as "7".
        reply = co_await StockRepoImpl::deleteStockPicking(std::to_string(*id), body);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // The reload is started but not awaited, so the caller gets the delete's reply without waiting
    // for the new rows; changed() announces those. The delete itself does not need the provider,
    // hence the reply is returned even when self is null.
    if (self && reply.isSuccess) (void)self->searchStockPicking();
    co_return reply;
}

} // namespace his

#include "moc_patient_orders.cpp"
