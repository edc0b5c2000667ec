#pragma once

// The blood bank's server calls: donors and their examinations, donations and bags, stock,
// requests to other hospitals, patient orders, adverse reactions and the dashboard counts. Every
// request is the flat builder of the same name; bodies go out whole, nulls included.

#include <string>

#include <QCoroTask>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/net/response_helper.h"

namespace his {

struct BloodAdverse;
struct BloodStockCount;
struct BloodOrderDash;
struct BloodOrder;
struct BloodDonation;
struct BloodDonor;
struct BloodDonorExamination;
struct BloodRequest;
struct BloodStock;
struct BloodBag;
struct DeleteBody;
struct StartEndDateBody;
struct BloodComponentSearchBody;
struct CreateBodyBloodDonation;
struct CreateBodyBloodRequest;
struct CreateBodyDonor;

class DivavEduvRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual ~DivavEduvRepo() = default;

    virtual Page<BloodAdverse> searchBloodAdverse(const BaseFilter& filter) = 0;
    virtual One<BloodAdverse> updateBloodAdverse(std::string id, const BloodAdverse& record) = 0;
    virtual One<BloodAdverse> createBloodAdverse(const BloodAdverse& record) = 0;
    virtual One<NoResult> deleteBloodAdverse(std::string id, const DeleteBody& body) = 0;
    virtual One<BloodStockCount> searchBloodComponentCount(const BloodComponentSearchBody& body) = 0;
    virtual One<BloodOrderDash> searchBloodOrderDash(const StartEndDateBody& body) = 0;
    virtual One<BloodStockCount> searchBloodComponentStat(const StartEndDateBody& body) = 0;
    virtual Page<BloodOrder> searchBloodOrder(const BaseFilter& filter) = 0;
    virtual One<BloodOrder> updateBloodOrder(std::string id, const BloodOrder& record) = 0;
    virtual One<BloodOrder> createBloodOrder(const BloodOrder& record) = 0;
    virtual Page<BloodDonation> searchBloodDonation(const BaseFilter& filter) = 0;
    virtual One<NoResult> deleteBloodDonation(std::string id, const DeleteBody& body) = 0;
    virtual One<BloodDonation> updateBloodDonation(std::string id, const CreateBodyBloodDonation& body) = 0;
    virtual Page<BloodDonor> searchDonor(const BaseFilter& filter) = 0;
    virtual One<BloodDonor> createDonor(const CreateBodyDonor& body) = 0;
    virtual One<NoResult> deleteDonor(std::string id, const DeleteBody& body) = 0;
    virtual One<BloodDonor> updateDonor(std::string id, const CreateBodyDonor& body) = 0;
    virtual One<BloodDonorExamination> createBloodDonorExamination(const BloodDonorExamination& record) = 0;
    virtual Page<BloodRequest> searchBloodRequest(const BaseFilter& filter) = 0;
    virtual One<NoResult> deleteBloodRequest(std::string id, const DeleteBody& body) = 0;
    virtual One<BloodRequest> updateBloodRequest(std::string id, const CreateBodyBloodRequest& body) = 0;
    virtual One<BloodStock> createBloodStock(const BloodStock& record) = 0;
    virtual Page<BloodStock> searchBloodStock(const BaseFilter& filter) = 0;
    virtual One<BloodStock> updateBloodStock(std::string id, const BloodStock& record) = 0;
    virtual Page<BloodDonorExamination> searchBloodDonorExamination(const BaseFilter& filter) = 0;
    virtual One<NoResult> deleteBloodDonorExamination(std::string id, const DeleteBody& body) = 0;
    virtual One<BloodDonorExamination> updateBloodDonorExamination(std::string id, const BloodDonorExamination& record) = 0;
    virtual One<BloodDonation> createBloodDonation(const CreateBodyBloodDonation& body) = 0;
    virtual Page<BloodBag> searchBloodBag(const BaseFilter& filter) = 0;
    virtual One<BloodRequest> createBloodRequest(const CreateBodyBloodRequest& body) = 0;
};

class DivavEduvRepoImpl : public DivavEduvRepo {
public:
    static DivavEduvRepoImpl& instance();

    Page<BloodAdverse> searchBloodAdverse(const BaseFilter& filter) override;
    One<BloodAdverse> updateBloodAdverse(std::string id, const BloodAdverse& record) override;
    One<BloodAdverse> createBloodAdverse(const BloodAdverse& record) override;
    One<NoResult> deleteBloodAdverse(std::string id, const DeleteBody& body) override;
    One<BloodStockCount> searchBloodComponentCount(const BloodComponentSearchBody& body) override;
    One<BloodOrderDash> searchBloodOrderDash(const StartEndDateBody& body) override;
    One<BloodStockCount> searchBloodComponentStat(const StartEndDateBody& body) override;
    Page<BloodOrder> searchBloodOrder(const BaseFilter& filter) override;
    One<BloodOrder> updateBloodOrder(std::string id, const BloodOrder& record) override;
    One<BloodOrder> createBloodOrder(const BloodOrder& record) override;
    Page<BloodDonation> searchBloodDonation(const BaseFilter& filter) override;
    One<NoResult> deleteBloodDonation(std::string id, const DeleteBody& body) override;
    One<BloodDonation> updateBloodDonation(std::string id, const CreateBodyBloodDonation& body) override;
    Page<BloodDonor> searchDonor(const BaseFilter& filter) override;
    One<BloodDonor> createDonor(const CreateBodyDonor& body) override;
    One<NoResult> deleteDonor(std::string id, const DeleteBody& body) override;
    One<BloodDonor> updateDonor(std::string id, const CreateBodyDonor& body) override;
    One<BloodDonorExamination> createBloodDonorExamination(const BloodDonorExamination& record) override;
    Page<BloodRequest> searchBloodRequest(const BaseFilter& filter) override;
    One<NoResult> deleteBloodRequest(std::string id, const DeleteBody& body) override;
    One<BloodRequest> updateBloodRequest(std::string id, const CreateBodyBloodRequest& body) override;
    One<BloodStock> createBloodStock(const BloodStock& record) override;
    Page<BloodStock> searchBloodStock(const BaseFilter& filter) override;
    One<BloodStock> updateBloodStock(std::string id, const BloodStock& record) override;
    Page<BloodDonorExamination> searchBloodDonorExamination(const BaseFilter& filter) override;
    One<NoResult> deleteBloodDonorExamination(std::string id, const DeleteBody& body) override;
    One<BloodDonorExamination> updateBloodDonorExamination(std::string id, const BloodDonorExamination& record) override;
    One<BloodDonation> createBloodDonation(const CreateBodyBloodDonation& body) override;
    Page<BloodBag> searchBloodBag(const BaseFilter& filter) override;
    One<BloodRequest> createBloodRequest(const CreateBodyBloodRequest& body) override;
};

} // namespace his
