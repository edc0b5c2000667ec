#pragma once

// The radiology area: imaging orders, studies and their states, study reports and the radiology
// service catalogue. Nothing is cached, answered offline or queued.

#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct RadiologyOrder;
struct RadiologyStudy;
struct RadiologyStudyReport;
struct RadiologyService;
struct CreateBodyRadiologyOrder;
struct CreateBodyRadiologyStudyReport;
struct CreateBodyRadiologyStudyStatus;

class RadiologyRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual Page<RadiologyOrder> searchRadiologyOrder(const BaseFilter& filter) = 0;
    virtual Page<RadiologyStudyReport> searchStudyReport(const BaseFilter& filter) = 0;
    virtual One<RadiologyStudyReport> createRadiologyStudyReport(const CreateBodyRadiologyStudyReport& body) = 0;
    virtual One<RadiologyStudy> getStudy(std::string id) = 0;
    virtual Page<RadiologyStudy> searchRadiologyStudy(const BaseFilter& filter) = 0;
    virtual One<RadiologyOrder> createRadiologyOrder(const CreateBodyRadiologyOrder& body) = 0;
    virtual One<RadiologyStudy> radiologyStudyChangeStatus(const CreateBodyRadiologyStudyStatus& body) = 0;
    virtual Page<RadiologyService> searchRadiologyService(const BaseFilter& filter) = 0;
};

class RadiologyRepoImpl : public RadiologyRepo {
public:
    static RadiologyRepoImpl& instance();

    Page<RadiologyOrder> searchRadiologyOrder(const BaseFilter& filter) override;
    Page<RadiologyStudyReport> searchStudyReport(const BaseFilter& filter) override;
    One<RadiologyStudyReport> createRadiologyStudyReport(const CreateBodyRadiologyStudyReport& body) override;
    One<RadiologyStudy> getStudy(std::string id) override;
    Page<RadiologyStudy> searchRadiologyStudy(const BaseFilter& filter) override;
    One<RadiologyOrder> createRadiologyOrder(const CreateBodyRadiologyOrder& body) override;
    One<RadiologyStudy> radiologyStudyChangeStatus(const CreateBodyRadiologyStudyStatus& body) override;
    Page<RadiologyService> searchRadiologyService(const BaseFilter& filter) override;
};

} // namespace his
