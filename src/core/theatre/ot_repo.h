#pragma once

// The operating theatre: theatres and their room status, surgery requests through planning,
// confirmation, start, completion and cancellation, the theatre's option lists and dashboard, and
// the ICD-9 and ICD-10 lookups in the search index.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/base/date_time.h"
#include "core/net/base_repo.h"
#include "core/theatre/theatre_records.h"

namespace his {

struct OtStatusBody;
struct OtDashboardPeriodBody;
struct StartEndDateBody;
struct DeleteBody;
struct Icd9;
struct ICD10;
template <class Doc> struct SolrResponse;

// A surgery's start or completion followed by its theatre's new room status. The room status is
// sent only when the first call succeeded; `room` is its answer.
struct SurgeryStepAnswer {
    ResponseHelper<NoResult> surgery;
    std::optional<ResponseHelper<Surgery>> room;
    bool isSuccess() const { return surgery.isSuccess && room && room->isSuccess; }
};

class OtRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // Procedures whose parent code begins with the text, at most 40.
    virtual One<SolrResponse<Icd9>> searchICD9(std::string parent) = 0;
    // Diagnoses whose code begins with the text or whose name holds it, at most 40.
    virtual One<SolrResponse<ICD10>> searchICD10(std::string text) = 0;
    virtual Page<OperationTheatre> searchOt(const BaseFilter& filter) = 0;
    virtual One<Surgery> updateSurgery(std::string id, const CreateSurgeryRequestModel& body) = 0;
    virtual One<Surgery> createSurgeryRequest(const CreateSurgeryRequestModel& body) = 0;
    virtual Page<Surgery> searchSurgeries(const BaseFilter& filter) = 0;
    virtual One<OtEnums> getOtEnums() = 0;
    virtual One<NoResult> surgeryCancel(std::string surgeryId, const DeleteBody& reason) = 0;
    virtual One<NoResult> surgeryConfirm(std::vector<std::string> surgeryIds) = 0;
    virtual One<Surgery> updateOtRoomStatus(std::string theatreId, const OtStatusBody& body) = 0;
    virtual One<OtDashboardPractitionerList> searchDashboardNurseSchedule(const StartEndDateBody& body) = 0;
    virtual One<OtDashboardPractitionerList> searchDashboardDoctorSchedule(const StartEndDateBody& body) = 0;
    // The one surgery the server lists first for the theatre.
    virtual Page<Surgery> searchSurgeryByOtId(std::string theatreId) = 0;
    virtual One<OtDashboardPeriodList> searchDashboardPeriod(const OtDashboardPeriodBody& body) = 0;
    virtual One<OtDashboardProcedureList> searchDashboardProcedure(const StartEndDateBody& body) = 0;
    virtual One<OtDashboardTotal> searchDashboardTotal(const StartEndDateBody& body) = 0;
    virtual One<Surgery> getSurgery(std::string id) = 0;
    virtual One<NoResult> surgeryComplete(std::string surgeryId, DateTime end) = 0;
    virtual One<NoResult> surgeryStart(std::string surgeryId, DateTime start) = 0;

    // The surgery starts, then its theatre is "OCCUPIED".
    virtual QCoro::Task<SurgeryStepAnswer> startSurgery(std::string surgeryId, std::string theatreId, DateTime start) = 0;
    // The surgery is complete, then its theatre is "TURNOVER_CLEANING".
    virtual QCoro::Task<SurgeryStepAnswer> completeSurgery(std::string surgeryId, std::string theatreId, DateTime end) = 0;
};

class OtRepoImpl : public OtRepo {
public:
    static OtRepoImpl& instance();

    One<SolrResponse<Icd9>> searchICD9(std::string parent) override;
    One<SolrResponse<ICD10>> searchICD10(std::string text) override;
    Page<OperationTheatre> searchOt(const BaseFilter& filter) override;
    One<Surgery> updateSurgery(std::string id, const CreateSurgeryRequestModel& body) override;
    One<Surgery> createSurgeryRequest(const CreateSurgeryRequestModel& body) override;
    Page<Surgery> searchSurgeries(const BaseFilter& filter) override;
    One<OtEnums> getOtEnums() override;
    One<NoResult> surgeryCancel(std::string surgeryId, const DeleteBody& reason) override;
    One<NoResult> surgeryConfirm(std::vector<std::string> surgeryIds) override;
    One<Surgery> updateOtRoomStatus(std::string theatreId, const OtStatusBody& body) override;
    One<OtDashboardPractitionerList> searchDashboardNurseSchedule(const StartEndDateBody& body) override;
    One<OtDashboardPractitionerList> searchDashboardDoctorSchedule(const StartEndDateBody& body) override;
    Page<Surgery> searchSurgeryByOtId(std::string theatreId) override;
    One<OtDashboardPeriodList> searchDashboardPeriod(const OtDashboardPeriodBody& body) override;
    One<OtDashboardProcedureList> searchDashboardProcedure(const StartEndDateBody& body) override;
    One<OtDashboardTotal> searchDashboardTotal(const StartEndDateBody& body) override;
    One<Surgery> getSurgery(std::string id) override;
    One<NoResult> surgeryComplete(std::string surgeryId, DateTime end) override;
    One<NoResult> surgeryStart(std::string surgeryId, DateTime start) override;
    QCoro::Task<SurgeryStepAnswer> startSurgery(std::string surgeryId, std::string theatreId, DateTime start) override;
    QCoro::Task<SurgeryStepAnswer> completeSurgery(std::string surgeryId, std::string theatreId, DateTime end) override;

private:
    QCoro::Task<SurgeryStepAnswer> surgeryStep(One<NoResult> step, std::string theatreId, std::string roomStatus);
};

} // namespace his
