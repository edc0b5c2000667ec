#pragma once

// The two drug dialogs of a stay: the picking that issues one drug from ward stock to the stay's
// visit, with the nurse's signature, and the product dispense of an inpatient's prescribed
// lines.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointF>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/odoo_filter.h"
#include "core/emr/emr_type.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

// A signature pad's points as text: the stroke breaks left out, each point's x then y as
// big-endian IEEE-754 doubles, the bytes in Base64. Signed once one point was drawn.
struct EncodedSignature {
    std::string text;
    bool isSigned = false;
};
EncodedSignature encodeSignature(const std::vector<std::optional<QPointF>>& points);

// The ward pharmacy order's values and the picking they make.
class StockPickingBuilder {
public:
    explicit StockPickingBuilder(std::optional<std::string> visitId) : visitId_(std::move(visitId)) {}

    const std::optional<std::string>& visitId() const { return visitId_; }
    bool hasVisit() const { return visitId_ && !visitId_->empty(); }

    // The chosen drug: its ERP id as text (none: cleared).
    void setDrugId(std::optional<std::string> drugId) { drugId_ = std::move(drugId); }
    void setQuantity(std::string quantity) { quantity_ = std::move(quantity); }
    void setNote(std::string note) { note_ = std::move(note); }
    const std::optional<std::string>& drugId() const { return drugId_; }
    const std::string& quantity() const { return quantity_; }

    // The ERP product id: the drug id read as a decimal number and cut to a whole number; none
    // when it is no number.
    std::optional<long long> productId() const;
    // The translation key of what keeps the order from being sent; null when it may go.
    const char* refusal() const;
    // The picking, scheduled at `now`; the move line takes the locations of `ids`.
    CreateBodyStockPicking build(const DateTime& now, const std::vector<std::optional<QPointF>>& points,
                                 const StockPickingIds& ids) const;

private:
    std::optional<std::string> visitId_;
    std::optional<std::string> drugId_;
    std::string quantity_;
    std::optional<std::string> note_;
};

// The product dispense of an inpatient stay: the prescription lines of the stay's visit and its
// child visits, the lines chosen to dispense, and the registration.
class ProductDispenseState : public QObject {
    Q_OBJECT
public:
    // `admissionId` is the workspace's route id; only an inpatient stay with its own visit loads.
    ProductDispenseState(EMRType type, std::string admissionId, std::optional<std::string> recordVisitId,
                         std::optional<std::string> practitionerId, QObject* parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isSending() const { return sending_; }
    const std::vector<std::string>& visitIds() const { return visitIds_; }
    const std::vector<Prescription>& prescriptions() const { return prescriptions_; }
    const std::vector<PrescriptionDetails>& prescriptionDetails() const { return details_; }
    // The lines chosen to dispense, in list order.
    std::vector<PrescriptionDetails> dispensed() const;
    bool isChosen(const std::string& detailId) const { return chosen_.count(detailId) > 0; }
    void setChosen(const std::string& detailId, bool chosen);

    // The child visits of the stay's visit, then getPrescriptions.
    QCoro::Task<void> getVisitIds();
    QCoro::Task<void> getPrescriptions();

    // The translation key of what keeps the registration from being sent; null when it may go.
    const char* refusal() const;
    // One dispense per prescription of the chosen lines, each with its lines' quantities; the
    // first failure ends it. Nothing is sent while a registration runs or when refused.
    QCoro::Task<ResponseHelper<NoResult>> registerProductDispense();

    // "2.0" for 2, "2.5" for 2.5; "" without a quantity.
    static std::string quantityText(const std::optional<double>& quantity);

signals:
    void changed();

private:
    EMRType type_;
    std::string admissionId_;
    std::optional<std::string> recordVisitId_;
    std::optional<std::string> practitionerId_;
    std::vector<std::string> visitIds_;
    std::vector<Prescription> prescriptions_;
    std::vector<PrescriptionDetails> details_;
    std::set<std::string> chosen_;
    bool loading_ = true;
    bool sending_ = false;
    LoadSlot load_{this};
};

} // namespace his
