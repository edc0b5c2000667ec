#pragma once

// ERP records of general use: the hospital ids of ERP records, record counts, the partner of an
// ERP user, attachments and product templates.

#include <cstdint>
#include <string>

#include <QCoroTask>

#include "core/erp/odoo_records.h"
#include "core/net/base_repo.h"

namespace his {

struct CreateBodyHisIds;

class OdooRepoImpl : public BaseRepo {
public:
    static OdooRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // The ERP partner of the user; 0 when the call failed or found no user.
    One<std::int64_t> getPartnerIdByUserId(std::int64_t userId);
    // The hospital ids of the ERP ids. A failed request gives no answer; an answer that does not
    // decode fails the call with the error toast.
    One<HisIdsMapResponse> getHisIds(CreateBodyHisIds body);
    Page<IrAttachment> searchIrAttachment(BaseOdooFilter filter);
    // The number of the model's records, from the hospital server's plain-text answer; 0 when the
    // call failed or the answer is not a whole number (then unsuccessful). Shows no toast.
    One<std::int64_t> getTotalCount(std::string model);
    // None when the ERP knows no such template.
    One<ProductTemplate> getProductTemplate(std::int64_t templateId);
    Page<ProductTemplate> searchProductTemplate(BaseOdooFilter filter);
};

} // namespace his
