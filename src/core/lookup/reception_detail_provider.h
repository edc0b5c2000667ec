#pragma once

// The reception desk's page of one visit and its ERP sale order: the visit's ordered services
// merged with the order's lines, and the money steps (confirm, promotions, coupons, delete a
// service, pay directly, go on to the invoices, create the invoice with the insurance rewrite).
// The page stays busy until both the visit and its insurance claim line have answered, so no
// money step treats an insurance visit as an ordinary one.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/base/money.h"
#include "core/erp/odoo_records.h"
#include "core/net/load_slot.h"
#include "core/orders/emd_records.h"
#include "core/reception/visit.h"

namespace his {

// What the page needs of its screen.
class ReceptionDetailView {
public:
    virtual ~ReceptionDetailView() = default;
    // The note dialog titled "Create_notes": the reason, nothing when dismissed.
    virtual QCoro::Task<std::optional<QString>> askDeleteReason() = 0;
    // The invoice-type dialog: {"advance_payment_method", "amount"}, nothing when cancelled.
    virtual QCoro::Task<std::optional<Json>> chooseInvoiceType() = 0;
    // Opens the location on the router.
    virtual void openRoute(const std::string& location) = 0;
};

// The buttons over the order grid for the order as last read.
struct ReceptionDetailButtons {
    bool coupon = false;
    bool promotions = false;
    bool confirm = false;
    bool createInvoice = false;
    bool invoices = false;
    bool invoicesEnabled = false;
    bool payDirect = false;
    QString invoiceBadge;  // the order's invoice count as text, "" without one

    static ReceptionDetailButtons of(const std::optional<SaleOrder>& order);
    bool operator==(const ReceptionDetailButtons&) const = default;
};

// "/invoice-list?id=…&patientId=…&visitId=…", each value encoded.
std::string invoiceListPath(std::int64_t saleOrderId, const std::string& patientId, const std::string& visitId);

class ReceptionDetailProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kRewardType = "REWARD";
    static constexpr const char* kDownPaymentType = "DOWNPAYMENT";
    // The info popup of "Pay_direct" on an insurance visit.
    static constexpr const char* kInsurancePayDirect =
        "Энэ даатгалаар үзсэн үзлэг тул, баталгаажуулсаны дараа гараар нэхэмжлэх үүсгэнэ үү.";

    // Starts the claim-line read and the page load without waiting for them.
    ReceptionDetailProvider(std::string visitId, ReceptionDetailView& view, QObject* parent = nullptr);

    // The busy layer: a step runs, or the visit or its claim line has not answered yet.
    bool isLoading() const { return loading_ || !visitAnswered_ || !claimAnswered_; }
    const std::optional<Visit>& visit() const { return visit_; }
    const std::string& visitId() const { return visitId_; }
    const std::optional<SaleOrder>& saleOrder() const { return saleOrder_; }
    std::int64_t saleOrderId() const { return saleOrderId_; }
    const std::map<std::int64_t, SaleOrderLine>& saleOrderLines() const { return saleOrderLines_; }
    const std::optional<EmdDiagnosis>& emdDiagnosis() const { return emdDiagnosis_; }
    int revision() const { return revision_; }
    // The grid's rows: the visit's ordered services with the added reward and down-payment rows.
    std::vector<OrderDetails> rows() const;
    ReceptionDetailButtons buttons() const { return ReceptionDetailButtons::of(saleOrder_); }
    // Rows added from the order's lines (rewards and down payments) have no delete action.
    static bool isAddedRow(const OrderDetails& row);

    QCoro::Task<void> fetchDiagnosis();
    // The visit as the server has it; nothing when the read failed.
    QCoro::Task<std::optional<Visit>> getVisit();
    QCoro::Task<void> onInit();
    // True when an order was read.
    QCoro::Task<bool> getSaleOrder();
    QCoro::Task<void> getSaleOrderLines();
    QCoro::Task<void> confirmOrder();
    QCoro::Task<void> promotions();
    QCoro::Task<void> getRewards();
    QCoro::Task<void> openCoupon();
    QCoro::Task<void> deleteOrderDetail(OrderDetails row);
    QCoro::Task<void> payDirect();
    void onContinue();
    // "Create_invoice": the invoice-type dialog, then createInvoice with its map.
    QCoro::Task<void> chooseAndCreateInvoice();
    QCoro::Task<void> createInvoice(Json values);
    QCoro::Task<void> updateInvoiceByEmdAmount(std::int64_t invoiceId, Money amount);

signals:
    void changed();

private:
    QCoro::Task<void> rewrite(std::int64_t invoiceId, Money amount, LoadSlot::Ticket ticket);
    QCoro::Task<void> updateInvoice(std::int64_t invoiceId, std::vector<AccountMoveLine> lines, Money amount,
                                    LoadSlot::Ticket ticket);
    std::string patientId() const;
    void endLoading();

    ReceptionDetailView& view_;
    bool loading_ = true;
    bool visitAnswered_ = false;
    bool claimAnswered_ = false;
    std::optional<Visit> visit_;
    std::string visitId_;
    std::optional<SaleOrder> saleOrder_;
    std::int64_t saleOrderId_ = 0;
    std::map<std::int64_t, SaleOrderLine> saleOrderLines_;
    std::optional<EmdDiagnosis> emdDiagnosis_;
    int revision_ = 0;

    LoadSlot claimSlot_{this};
    LoadSlot visitSlot_{this};
    LoadSlot orderSlot_{this};
    LoadSlot linesSlot_{this};
    LoadSlot confirmSlot_{this};
    LoadSlot promotionsSlot_{this};
    LoadSlot couponSlot_{this};
    LoadSlot deleteSlot_{this};
    LoadSlot payDirectSlot_{this};
    LoadSlot invoiceSlot_{this};
};

} // namespace his
