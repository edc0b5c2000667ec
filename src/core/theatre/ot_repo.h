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

class OtRepoImpl : public BaseRepo {
public:
    static OtRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // Procedures whose parent code begins with the text, at most 40.
    One<SolrResponse<Icd9>> searchICD9(std::string parent);
    // Diagnoses whose code begins with the text or whose name holds it, at most 40.
    One<SolrResponse<ICD10>> searchICD10(std::string text);
    static constexpr Sends<PageCall<OperationTheatre>(const BaseFilter&)> searchOt{
        "POST", "BASE_URL/ot/operation-theatre/search"};
    static constexpr Sends<Call<Surgery>(std::string, const CreateSurgeryRequestModel&)> updateSurgery{
        "PUT", "BASE_URL/ot/surgery/{}"};
    static constexpr Sends<Call<Surgery>(const CreateSurgeryRequestModel&)> createSurgeryRequest{
        "POST", "BASE_URL/ot/surgery/"};
    static constexpr Sends<PageCall<Surgery>(const BaseFilter&)> searchSurgeries{"POST", "BASE_URL/ot/surgery/search"};
    // Every page of the search from the filter's page on, as one page: the surgeries in reply
    // order and the last page's counters. Any page that fails fails the whole.
    Page<Surgery> searchEverySurgery(BaseFilter filter);
    static constexpr Sends<Call<OtEnums>()> getOtEnums{"GET", "BASE_URL/ot/enums/all"};
    One<NoResult> surgeryCancel(std::string surgeryId, const DeleteBody& reason);
    One<NoResult> surgeryConfirm(std::vector<std::string> surgeryIds);
    static constexpr Sends<Call<Surgery>(std::string, const OtStatusBody&)> updateOtRoomStatus{
        "PUT", "BASE_URL/ot/operation-theatre/{}/status"};
    static constexpr Sends<Call<OtDashboardPractitionerList>(const StartEndDateBody&)> searchDashboardNurseSchedule{
        "POST", "BASE_URL/ot/dashboard/schedule/nurses"};
    static constexpr Sends<Call<OtDashboardPractitionerList>(const StartEndDateBody&)> searchDashboardDoctorSchedule{
        "POST", "BASE_URL/ot/dashboard/schedule/doctors"};
    // The theatre's surgery under way: "IN_PROGRESS", the latest actual start first, one row.
    Page<Surgery> searchSurgeryByOtId(std::string theatreId);
    static constexpr Sends<Call<OtDashboardPeriodList>(const OtDashboardPeriodBody&)> searchDashboardPeriod{
        "POST", "BASE_URL/ot/dashboard/periods"};
    static constexpr Sends<Call<OtDashboardProcedureList>(const StartEndDateBody&)> searchDashboardProcedure{
        "POST", "BASE_URL/ot/dashboard/procedures"};
    static constexpr Sends<Call<OtDashboardTotal>(const StartEndDateBody&)> searchDashboardTotal{
        "POST", "BASE_URL/ot/dashboard/totals"};
    static constexpr Sends<Call<Surgery>(std::string)> getSurgery{"GET", "BASE_URL/ot/surgery/{}"};
    One<NoResult> surgeryComplete(std::string surgeryId, DateTime end);
    One<NoResult> surgeryStart(std::string surgeryId, DateTime start);

    // The surgery starts, then its theatre is "OCCUPIED".
    QCoro::Task<SurgeryStepAnswer> startSurgery(std::string surgeryId, std::string theatreId, DateTime start);
    // The surgery is complete, then its theatre is "TURNOVER_CLEANING".
    QCoro::Task<SurgeryStepAnswer> completeSurgery(std::string surgeryId, std::string theatreId, DateTime end);

private:
    QCoro::Task<SurgeryStepAnswer> surgeryStep(One<NoResult> step, std::string theatreId, std::string roomStatus);
};

} // namespace his
