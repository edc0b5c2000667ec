/*
 * Prepares the drug orders of a stay and registers its dispenses. StockPickingBuilder collects the
 * entered values, names the first obstacle in refusal() and packs everything with the encoded
 * signature in build(). ProductDispenseState loads visits first, then their prescriptions,
 * flattens these into details_ and keeps the selection as detail ids in chosen_.
 * registerProductDispense() groups the chosen lines by prescription and sends the groups one after
 * another. Both load steps take tickets from load_, so a newer load makes an older reply void.
 */
#include "core/nursing/ward_drug_orders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

#include <QByteArray>
#include <QPointer>
#include <QtEndian>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_repo.h"
#include "core/orders/order_bodies.h"
#include "core/pharmacy/pharmacy_repo.h"
#include "core/reception/visit.h"
#include "core/reception/visit_repo.h"

namespace his {
namespace nursing_detail {
using DispenseGroups = std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>>;
} // namespace nursing_detail
using nursing_detail::DispenseGroups;
namespace {
namespace HIS_LOCAL {

void appendDouble(QByteArray& out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t big = qToBigEndian(bits);
    out.append(reinterpret_cast<const char*>(&big), sizeof big);
}

// A decimal number of the whole text; none for anything else.
std::optional<double> decimal(const std::string& text) {
    const QString trimmed = QString::fromStdString(text).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

Json moveLine(long long productId, const std::string& quantity, const StockPickingIds& ids) {
    Json line = Json::object();
    line["product_id"] = productId;
    line["move_id"] = false;
    line["picking_id"] = false;
    line["package_id"] = false;
    line["result_package_id"] = false;
    line["location_id"] = ids.locationId;
    line["location_dest_id"] = ids.locationDestId;
    // The quantity goes out as the entered text, not as the number refusal() parsed from it.
    line["qty_done"] = quantity;
    return line;
}

BaseFilter childVisitsFilter(const std::string& visitId) {
    BaseFilter filter;
    // The first page of at most 100 entries: the size comes first, then the page counted from 0.
    filter.setRange(100, 0);
    filter.setFilterAnd("parentId", "EQ", Json(visitId));
    filter.setSort(false, "visitDate");
    return filter;
}

BaseFilter prescriptionsFilter(const std::vector<std::string>& visitIds) {
    BaseFilter filter;
    filter.setRange(100, 0);
    // The ids go as one array in a single term, so one search covers the stay's visit and its
    // children.
    Json ids = Json::array();
    for (const std::string& id : visitIds) ids.push_back(id);
    filter.setFilterAnd("visitId", "EQ", ids);
    return filter;
}

CreateBodyProductDispense dispenseBody(const std::string& admissionId, const std::optional<std::string>& practitionerId,
                                       const std::string& prescriptionId,
                                       const std::vector<std::pair<std::string, double>>& items) {
    CreateBodyProductDispense body(Clock::now());
    body.admissionId = admissionId;
    body.dispensedBy = practitionerId;
    body.prescriptionId = prescriptionId;
    body.items = items;
    return body;
}

// The chosen lines by prescription, in list order: (prescription id, detail id -> quantity).
DispenseGroups byPrescription(const std::vector<PrescriptionDetails>& lines) {
    DispenseGroups groups;
    for (const PrescriptionDetails& line : lines) {
        const std::string prescription = line.prescriptionId.value_or("");
        // A linear search in a vector keeps the prescriptions in the order they first appear,
        // which a map would lose: lines of P2, P1, P2 give the group P2 with two lines, then P1
        // with one.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == prescription; });
        if (group == groups.end()) {
            groups.emplace_back(prescription, std::vector<std::pair<std::string, double>>());
            // emplace_back may move the vector's storage, so the iterator is taken anew before it
            // is used below.
            group = groups.end() - 1;
        }
        group->second.emplace_back(line.id.value_or(""), line.quantity.value_or(0));
    }
    return groups;
}

} // namespace HIS_LOCAL
} // namespace

EncodedSignature encodeSignature(const std::vector<std::optional<QPointF>>& points) {
    QByteArray bytes;
    for (const std::optional<QPointF>& point : points) {
        // A stroke break adds no bytes, so the text does not show where strokes end. Two points
        // with a break between them make four doubles, 32 bytes, 44 Base64 characters.
        if (!point) continue;
        HIS_LOCAL::appendDouble(bytes, point->x());
        HIS_LOCAL::appendDouble(bytes, point->y());
    }
    return {bytes.toBase64().toStdString(), !bytes.isEmpty()};
}

std::optional<long long> StockPickingBuilder::productId() const {
    if (!drugId_) return std::nullopt;
    const std::optional<double> value = HIS_LOCAL::decimal(*drugId_);
    // The bound lies below 2^53, where a double still holds every whole number exactly, and keeps
    // the cast within the range of long long. "12.7" gives 12.
    if (!value || std::fabs(*value) > 9.0e15) return std::nullopt;
    return static_cast<long long>(std::trunc(*value));
}

const char* StockPickingBuilder::refusal() const {
    if (!hasVisit()) return "Stay_without_visit";
    // Tests whether an id could be read at all, not its value.
    if (!productId()) return "Choose_drug_to_order";
    const std::optional<double> quantity = HIS_LOCAL::decimal(quantity_);
    if (!quantity || *quantity <= 0) return "Quantity_must_be_positive";
    return nullptr;
}

CreateBodyStockPicking StockPickingBuilder::build(const DateTime& now, const std::vector<std::optional<QPointF>>& points,
                                                  const StockPickingIds& ids) const {
    const EncodedSignature signature = encodeSignature(points);
    // Call build() only after refusal() has returned null: an unreadable drug id would go out here
    // as product 0.
    const Json line = HIS_LOCAL::moveLine(productId().value_or(0), quantity_, ids);
    std::vector<Json> moveLines{Json::array({0, "virtual_10", line})};
    CreateBodyStockPicking body(now, {}, std::move(moveLines), {}, {}, {}, note_, signature.isSigned, signature.text,
                                visitId_.value_or(""));
    body.setIds(ids);
    return body;
}

ProductDispenseState::ProductDispenseState(EMRType type, std::string admissionId, std::optional<std::string> recordVisitId,
                                           std::optional<std::string> practitionerId, QObject* parent)
    : QObject(parent), type_(type), admissionId_(std::move(admissionId)), recordVisitId_(std::move(recordVisitId)),
      practitionerId_(std::move(practitionerId)) {
    (void)getVisitIds();
}

std::vector<PrescriptionDetails> ProductDispenseState::dispensed() const {
    std::vector<PrescriptionDetails> out;
    // Walking details_ and not chosen_ gives list order, and a chosen id that is no longer among
    // the loaded lines drops out.
    for (const PrescriptionDetails& line : details_)
        if (line.id && isChosen(*line.id)) out.push_back(line);
    return out;
}

void ProductDispenseState::setChosen(const std::string& detailId, bool chosen) {
    // The selection is frozen while a registration runs, so the clearing at its end removes just
    // what was sent.
    if (sending_ || detailId.empty()) return;
    const bool changed = chosen ? chosen_.insert(detailId).second : chosen_.erase(detailId) > 0;
    // The local bool hides the signal of the same name, hence this->. Repeating a choice emits
    // nothing.
    if (changed) emit this->changed();
}

QCoro::Task<void> ProductDispenseState::getVisitIds() {
    if (type_ != EMRType::ipd || !recordVisitId_ || recordVisitId_->empty()) co_return;
    const LoadSlot::Ticket ticket = load_.begin();
    // The stay's own visit comes first; the loop below adds the children and skips ids already
    // listed.
    visitIds_ = {*recordVisitId_};
    ResponseHelper<ListResponse<Visit>> reply;
    try {
        reply = co_await VisitRepoImpl::searchVisit(HIS_LOCAL::childVisitsFilter(*recordVisitId_));
    } catch (const std::exception& e) {
        // A thrown error becomes a failed reply, so both kinds of failure take the same path.
        reply.fail(e.what());
    }
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    for (const Visit& visit : reply.result->data)
        if (visit.id && std::find(visitIds_.begin(), visitIds_.end(), *visit.id) == visitIds_.end()) visitIds_.push_back(*visit.id);
    co_await getPrescriptions();
}

QCoro::Task<void> ProductDispenseState::getPrescriptions() {
    const LoadSlot::Ticket ticket = load_.begin();
    ResponseHelper<ListResponse<Prescription>> reply;
    try {
        reply = co_await PharmacyRepoImpl::instance().searchPrescription(HIS_LOCAL::prescriptionsFilter(visitIds_));
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    // A failed search keeps the earlier prescriptions and lines but still ends the loading state.
    if (reply.isSuccess && reply.result) {
        prescriptions_ = std::move(reply.result->data);
        details_.clear();
        for (const Prescription& prescription : prescriptions_)
            if (prescription.details)
                for (PrescriptionDetails line : *prescription.details) {
                    // byPrescription() groups by this id, so a line that lacks it takes its
                    // prescription's. The line is a copy; prescriptions_ stays as received.
                    if (!line.prescriptionId) line.prescriptionId = prescription.id;
                    details_.push_back(std::move(line));
                }
    }
    loading_ = false;
    emit changed();
}

const char* ProductDispenseState::refusal() const {
    if (dispensed().empty()) return "Choose_dispense_items";
    return nullptr;
}

QCoro::Task<ResponseHelper<NoResult>> ProductDispenseState::registerProductDispense() {
    ResponseHelper<NoResult> outcome;
    if (sending_ || details_.empty() || refusal()) {
        // "Busy" is given when lines are chosen but another registration is still running.
        outcome.fail(refusal() ? refusal() : "Busy");
        co_return outcome;
    }
    const QPointer<ProductDispenseState> self(this);
    // Grouped before the first wait, so a reload meanwhile cannot change what this registration
    // sends.
    const DispenseGroups groups = HIS_LOCAL::byPrescription(dispensed());
    sending_ = true;
    loading_ = true;
    emit changed();
    outcome.isSuccess = true;
    std::size_t next = 0;
    while (next < groups.size()) {
        const CreateBodyProductDispense body =
            HIS_LOCAL::dispenseBody(admissionId_, practitionerId_, groups[next].first, groups[next].second);
        ++next;
        ResponseHelper<ProductDispense> reply;
        try {
            reply = co_await IpdRepoImpl::createProductDispense(body);
        } catch (const std::exception& e) {
            reply.fail(e.what());
        }
        // The state may have been destroyed during the wait; this test must come before any member
        // is touched again.
        if (!self) co_return outcome;
        if (!reply.isSuccess) {
            outcome = ResponseHelper<NoResult>(reply.takeMeta());
            // Leaves the loop and not the method, so the flags below are reset after a failure
            // too; the choices then stay.
            break;
        }
    }
    sending_ = false;
    loading_ = false;
    if (outcome.isSuccess) chosen_.clear();
    emit changed();
    co_return outcome;
}

std::string ProductDispenseState::quantityText(const std::optional<double>& quantity) {
    if (!quantity) return "";
    // Whole numbers below 1e15 get one decimal. Others get up to 15 significant digits, which
    // hides binary rounding: 0.1 + 0.2 shows as "0.3".
    if (*quantity == std::trunc(*quantity) && std::fabs(*quantity) < 1e15)
        return QString::number(*quantity, 'f', 1).toStdString();
    return QString::number(*quantity, 'g', 15).toStdString();
}

} // namespace his

#include "moc_ward_drug_orders.cpp"
