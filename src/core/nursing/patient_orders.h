#pragma once

// The orders of one stay as the nurse sees them: the care-plan lines, prescriptions, laboratory
// visits and radiology orders of the patient's visit gathered into one list, and the ward's
// stock pickings (drugs issued from ward stock) of the stay's visit.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/record.h"
#include "core/directory/practitioner.h"
#include "core/erp/odoo_records.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_records.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/radiology/radiology_records.h"

namespace his {

// One row of the nurse's order list, made from a record of one of the four kinds; never read.
struct LcNursingPatientOrders : BaseBody {
    using Source = std::variant<std::monostate, NursingCarePlan, Prescription, LabVisit, RadiologyOrder>;

    std::optional<DateTime> date;
    std::optional<std::string> orderID;
    std::optional<std::string> orderType;  // "Care Plan", "Medication", "Laboratory", "Radiology"
    std::optional<std::string> description;
    std::optional<Practitioner> practitioner;
    std::optional<std::string> status;
    std::optional<Json> service;  // the written form of the order's service
    Source object;

    static LcNursingPatientOrders of(const NursingCarePlan& line);
    static LcNursingPatientOrders of(const Prescription& prescription);
    static LcNursingPatientOrders of(const LabVisit& visit);
    static LcNursingPatientOrders of(const RadiologyOrder& order);

    // The source record's written map (null when none).
    Json objectJson() const;
    // "date", "orderID", "orderType", "description", "doctor", "status", "service", "object",
    // "practitioner" (the practitioner written twice).
    Json toJson() const override;
};

// The four searches of a patient's orders in one visit; each reply's rows are appended in the
// order the replies arrive. Paging and the table's filter fetch nothing.
class PatientOrdersProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 100;
    static constexpr int kRowsPerPage = 6;

    // Starts the radiology, laboratory, prescription and care-plan searches at once.
    PatientOrdersProvider(std::string patientId, std::string visitId, QObject* parent = nullptr);

    const std::string& patientId() const { return patientId_; }
    const std::string& visitId() const { return visitId_; }
    const std::vector<LcNursingPatientOrders>& rows() const { return rows_; }
    int page() const { return page_; }
    const BaseFilter& filter() const { return filter_; }

    // The filter of every search: patientId and visitId "EQ" as given ("" included), the
    // first 100 records, newest first where `sortByDate`.
    BaseFilter searchFilter(bool sortByDate) const;
    void setFilter(BaseFilter filter);
    void onChangePage(int page) { page_ = page; }

    QCoro::Task<void> searchCarePlan();
    QCoro::Task<void> searchPrescription();
    QCoro::Task<void> searchLabOrder();
    QCoro::Task<void> searchRadiology();

    // The status choices of a row's status dialog: only a medication row has any.
    static std::vector<std::string> statusChoices(const LcNursingPatientOrders& row);

signals:
    void changed();

private:
    template <class R> void append(const std::vector<R>& records);

    std::string patientId_;
    std::string visitId_;
    std::vector<LcNursingPatientOrders> rows_;
    int page_ = 0;
    BaseFilter filter_;
};

// The ward's stock pickings of one visit, ten a page. Without a visit nothing is asked and
// nothing listed.
class NursePharmacyOrdersProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    explicit NursePharmacyOrdersProvider(std::optional<std::string> visitId, QObject* parent = nullptr);

    const std::optional<std::string>& visitId() const { return visitId_; }
    bool hasVisit() const { return visitId_ && !visitId_->empty(); }
    const std::vector<StockPicking>& pickings() const { return pickings_; }
    int page() const { return page_; }
    int totalCount() const { return totalCount_; }
    int pageCount() const { return pageCount_; }

    BaseOdooFilter searchFilter() const;
    // A failed search (its toast shown by the ERP call) empties the page.
    QCoro::Task<void> searchStockPicking();
    QCoro::Task<void> onChangePage(int page);
    // The ERP delete of the picking's integer id; an id that is no whole number is refused
    // unsent. A success loads the stored page again.
    QCoro::Task<ResponseHelper<NoResult>> deleteOrder(std::string pickingId);

signals:
    void changed();

private:
    std::optional<std::string> visitId_;
    std::vector<StockPicking> pickings_;
    int page_ = 0;
    int totalCount_ = 0;
    int pageCount_ = 0;
    LoadSlot search_{this};
};

} // namespace his
