#pragma once

// Sale orders in the ERP: reading them and their lines, confirming, promotions and invoicing.
// An ERP error shows the relay's message as an error toast and gives an unsuccessful answer whose
// result is the empty value of its method.

#include <cstdint>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/erp/erp_reply.h"
#include "core/erp/odoo_records.h"

namespace his {

class SaleRepoImpl : public BaseRepo {
public:
    static SaleRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    Page<SaleOrder> searchSaleOrder(BaseOdooFilter filter);
    // None when the ERP knows no such order.
    One<SaleOrder> getSaleOrder(std::int64_t saleOrderId);
    One<std::vector<SaleOrderLine>> getSaleOrderLines(std::vector<std::int64_t> lineIds);
    One<bool> confirmOrder(std::int64_t saleOrderId);
    // "APPLIED" when the promotions were applied at once, "HAS_MANY_PROMOTIONS" when the ERP opens
    // the choice of rewards, or the ERP's text.
    One<std::string> actionPromotions(std::int64_t saleOrderId);
    // Creates the invoicing wizard with the values, then its invoices; the result is the ERP's
    // answer to the second step.
    QCoro::Task<ErpSteps<Json>> createInvoice(Json values);

    static constexpr const char* kInvoiceWizardCreate = "sale.advance.payment.inv create";
    static constexpr const char* kCreateInvoices = "sale.advance.payment.inv create_invoices";
    static constexpr const char* kApplied = "APPLIED";
    static constexpr const char* kHasManyPromotions = "HAS_MANY_PROMOTIONS";
};

} // namespace his
