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

class OdooRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // The ERP partner of the user; 0 when the call failed or found no user.
    virtual One<std::int64_t> getPartnerIdByUserId(std::int64_t userId) = 0;
    virtual One<HisIdsMapResponse> getHisIds(const CreateBodyHisIds& body) = 0;
    virtual Page<IrAttachment> searchIrAttachment(BaseOdooFilter filter) = 0;
    // The number of the model's records, from the hospital server's plain-text answer; 0 when the
    // call failed or the answer is not a whole number (then unsuccessful). Shows no toast.
    virtual One<std::int64_t> getTotalCount(std::string model) = 0;
    // None when the ERP knows no such template.
    virtual One<ProductTemplate> getProductTemplate(std::int64_t templateId) = 0;
    virtual Page<ProductTemplate> searchProductTemplate(BaseOdooFilter filter) = 0;
};

class OdooRepoImpl : public OdooRepo {
public:
    static OdooRepoImpl& instance();

    One<std::int64_t> getPartnerIdByUserId(std::int64_t userId) override;
    One<HisIdsMapResponse> getHisIds(const CreateBodyHisIds& body) override;
    Page<IrAttachment> searchIrAttachment(BaseOdooFilter filter) override;
    One<std::int64_t> getTotalCount(std::string model) override;
    One<ProductTemplate> getProductTemplate(std::int64_t templateId) override;
    Page<ProductTemplate> searchProductTemplate(BaseOdooFilter filter) override;
};

} // namespace his
