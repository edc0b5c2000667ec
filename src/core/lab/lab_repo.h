#pragma once

// The laboratory's server area: the test and microbiology catalogues, orders, specimens and their
// susceptibility work, results by visit and the dashboard counts.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct DeleteBody;
struct ResponseBody;
struct IdsMapResponse;
struct LabAnalyze;
struct LabAnalyzeReference;
struct LabTestTube;
struct LabTestType;
struct LabTestEquipment;
struct LabTestMaker;
struct LabResultValue;
struct LabBacteria;
struct LabBacteriaList;
struct LabAntibiotics;
struct LabResultSimple;
struct LabMainOrder;
struct LabOrderResult;
struct LabDashboardService;
struct LabDashboardPriority;
struct LabDashboardType;
struct Specimen;
struct SpecimenDetails;
struct CreateBodyLabAnalyze;
struct CreateBodyLabAnalyzePanic;
struct CreateBodyLabAntibiotics;
struct CreateBodyLabBacteriaClass;
struct CreateBodyLabEquipment;
struct CreateBodyLabTube;
struct CreateBodyLabType;
struct CreateBodyLabOrder;
struct CreateBodyInputBacResult;
struct CreateBodyResultWithIds;
struct CreateBodyResultByDate;
struct CreateBodyLabTypes;
struct LabBacteriaBody;

class LabRepoImpl : public BaseRepo {
public:
    static LabRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // Test catalogue.
    static constexpr Sends<PageCall<LabAnalyze>(const BaseFilter&)> searchLabTestAnalyze{
        "POST", "BASE_URL/laboratory/analyze/search"};
    static constexpr Sends<Call<LabAnalyze>(std::string)> getLabTestAnalyze{"GET", "BASE_URL/laboratory/analyze/{}"};
    static constexpr Sends<Call<LabAnalyze>(std::string, const CreateBodyLabAnalyze&)> changeLabTestAnalyze{
        "PUT", "BASE_URL/laboratory/analyze/{}"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabTestAnalyze{
        "DELETE", "BASE_URL/laboratory/analyze/{}"};
    // {"analyzeId", "params": {line key: line map}}: the analysis's updated parameter lines; an
    // empty list on failure, which is shown as an error toast.
    QCoro::Task<std::vector<LabAnalyze>> paramsBulkUpdate(Json map);
    // {"analyzeId", "references": {line key: line map}}: the updated reference lines; an empty
    // list on failure.
    QCoro::Task<std::vector<LabAnalyzeReference>> referenceBulkUpdate(Json map);
    // The same two updates telling a failure from an empty answer: a failed request, or a reply
    // that is not a list of such records, is unsuccessful with its message; nothing is shown.
    QCoro::Task<ResponseHelper<std::vector<LabAnalyze>>> paramsBulkUpdateReply(Json map);
    QCoro::Task<ResponseHelper<std::vector<LabAnalyzeReference>>> referenceBulkUpdateReply(Json map);
    static constexpr Sends<PageCall<LabAnalyzeReference>(const BaseFilter&)> searchLabTestAnalyzePanic{
        "POST", "BASE_URL/laboratory/analyze_panic/search"};
    static constexpr Sends<Call<LabAnalyzeReference>(const CreateBodyLabAnalyzePanic&)> createLabTestAnalyzePanic{
        "POST", "BASE_URL/laboratory/analyze_panic/"};
    static constexpr Sends<PageCall<LabTestType>(const BaseFilter&)> searchLabTestType{
        "POST", "BASE_URL/laboratory/type/search"};
    static constexpr Sends<Call<LabTestType>(const CreateBodyLabType&)> addLabTestType{
        "POST", "BASE_URL/laboratory/type/"};
    static constexpr Sends<Call<LabTestType>(std::string, const CreateBodyLabType&)> changeLabTestType{
        "PUT", "BASE_URL/laboratory/type/{}"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabTestType{
        "DELETE", "BASE_URL/laboratory/type/{}"};
    static constexpr Sends<PageCall<LabTestType>(const BaseFilter&)> searchLabTestSample{
        "POST", "BASE_URL/laboratory/sample/search"};
    static constexpr Sends<Call<LabTestType>(const CreateBodyLabType&)> addLabTestSample{
        "POST", "BASE_URL/laboratory/sample/"};
    static constexpr Sends<Call<LabTestType>(std::string, const CreateBodyLabType&)> changeLabTestSample{
        "PUT", "BASE_URL/laboratory/sample/{}"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabTestSample{
        "DELETE", "BASE_URL/laboratory/sample/{}"};
    static constexpr Sends<PageCall<LabTestTube>(const BaseFilter&)> searchLabTestTube{
        "POST", "BASE_URL/laboratory/tube/search"};
    static constexpr Sends<Call<LabTestTube>(const CreateBodyLabTube&)> addLabTestTube{
        "POST", "BASE_URL/laboratory/tube/"};
    static constexpr Sends<Call<LabTestTube>(std::string, const CreateBodyLabTube&)> changeLabTestTube{
        "PUT", "BASE_URL/laboratory/tube/{}"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabTestTube{
        "DELETE", "BASE_URL/laboratory/tube/{}"};
    static constexpr Sends<PageCall<LabTestTube>(const BaseFilter&)> searchLabTestUnit{
        "POST", "BASE_URL/laboratory/unit/search"};
    static constexpr Sends<Call<LabTestTube>(const CreateBodyLabTube&)> addLabTestUnit{
        "POST", "BASE_URL/laboratory/unit/"};
    static constexpr Sends<Call<LabTestTube>(std::string, const CreateBodyLabTube&)> changeLabTestUnit{
        "PUT", "BASE_URL/laboratory/unit/{}"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabTestUnit{
        "DELETE", "BASE_URL/laboratory/unit/{}"};
    static constexpr Sends<PageCall<LabTestEquipment>(const BaseFilter&)> searchLabTestEquipment{
        "POST", "BASE_URL/laboratory/equipment/search"};
    static constexpr Sends<Call<LabTestEquipment>(const CreateBodyLabEquipment&)> addLabTestEquipment{
        "POST", "BASE_URL/laboratory/equipment/"};
    static constexpr Sends<Call<LabTestEquipment>(std::string, const CreateBodyLabEquipment&)> changeLabTestEquipment{
        "PUT", "BASE_URL/laboratory/equipment/{}"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabTestEquipment{
        "DELETE", "BASE_URL/laboratory/equipment/{}"};
    static constexpr Sends<PageCall<LabTestMaker>(const BaseFilter&)> searchLabTestMaker{
        "POST", "BASE_URL/laboratory/make/search"};
    static constexpr Sends<Call<LabTestTube>(const CreateBodyLabTube&)> addLabTestMaker{
        "POST", "BASE_URL/laboratory/make/"};
    static constexpr Sends<Call<LabTestTube>(std::string, const CreateBodyLabTube&)> changeLabTestMaker{
        "PUT", "BASE_URL/laboratory/make/{}"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabTestMaker{
        "DELETE", "BASE_URL/laboratory/make/{}"};
    static constexpr Sends<PageCall<LabResultValue>(const BaseFilter&)> searchResultValue{
        "POST", "BASE_URL/laboratory/result_value/search"};
    static constexpr Sends<Call<LabResultValue>(const LabResultValue&)> createResultValue{
        "POST", "BASE_URL/laboratory/result_value/"};

    // Microbiology catalogue: bacteria classes, bacteria, antibiotics.
    static constexpr Sends<PageCall<LabBacteriaList>(const BaseFilter&)> getBacteriaList{
        "POST", "BASE_URL/laboratory/bacteria_class/search"};
    static constexpr Sends<Call<LabBacteriaList>(const CreateBodyLabBacteriaClass&)> createLabBacteriaClass{
        "POST", "BASE_URL/laboratory/bacteria_class/"};
    static constexpr Sends<Call<LabBacteriaList>(std::string, const CreateBodyLabBacteriaClass&)> changeLabBacteriaClass{
        "PUT", "BASE_URL/laboratory/bacteria_class/{}"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabBacteriaClass{
        "DELETE", "BASE_URL/laboratory/bacteria_class/{}"};
    static constexpr Sends<PageCall<LabBacteriaList>(const BaseFilter&)> searchBacteria{
        "POST", "BASE_URL/laboratory/bacteria/search"};
    static constexpr Sends<Call<LabBacteriaList>(const CreateBodyLabBacteriaClass&)> createLabBacteria{
        "POST", "BASE_URL/laboratory/bacteria/"};
    static constexpr Sends<Call<LabBacteriaList>(std::string, const CreateBodyLabBacteriaClass&)> changeLabBacteria{
        "PUT", "BASE_URL/laboratory/bacteria/{}"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabBacterias{
        "DELETE", "BASE_URL/laboratory/bacteria/{}"};
    static constexpr Sends<PageCall<LabAntibiotics>(const BaseFilter&)> searchLabAntibiotics{
        "POST", "BASE_URL/laboratory/antibiotics/search"};
    static constexpr Sends<Call<LabAntibiotics>(const CreateBodyLabAntibiotics&)> createLabAntibiotics{
        "POST", "BASE_URL/laboratory/antibiotics/"};
    static constexpr Sends<Call<LabAntibiotics>(std::string, const CreateBodyLabAntibiotics&)> changeLabAntibiotics{
        "PUT", "BASE_URL/laboratory/antibiotics/{}"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabAntibiotics{
        "DELETE", "BASE_URL/laboratory/antibiotics/{}"};

    // Orders. `getEntity` false gives the records exactly as the reply holds them.
    Page<LabMainOrder> searchLabMainOrder(const BaseFilter& filter, bool getEntity = true);
    // Only the success flag is read; the result stays empty.
    static constexpr Sends<Call<NoResult>(const CreateBodyLabOrder&)> createLabOrder{
        "POST", "BASE_URL/laboratory/main_order/many-input"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteLabOrder{
        "DELETE", "BASE_URL/laboratory/main_order/{}"};

    // Specimens.
    static constexpr Sends<PageCall<Specimen>(const BaseFilter&)> searchSpecimen{
        "POST", "BASE_URL/laboratory/specimen/search"};
    // The server sends the visit's results to the patient by SMS.
    static constexpr Sends<Call<ResponseBody>(std::string)> sendSms{"GET", "BASE_URL/laboratory/specimen/tosms/{}"};
    static constexpr Sends<PageCall<LabBacteria>(std::string)> labBacteriaDetail{
        "GET", "BASE_URL/laboratory/specimen/ast-detail/{}"};
    static constexpr Sends<Call<ResponseBody>(const LabBacteriaBody&)> addLabBacteria{
        "POST", "BASE_URL/laboratory/specimen/add-bacteria-num"};
    static constexpr Sends<Call<ResponseBody>(const LabBacteriaBody&)> deleteLabBacteria{
        "POST", "BASE_URL/laboratory/specimen/delete-bacteria-num"};
    // Sets the specimen's bacterium and gives its susceptibility rows.
    static constexpr Sends<PageCall<LabBacteria>(const LabBacteriaBody&)> getLabBacteria{
        "POST", "BASE_URL/laboratory/specimen/set-ast-bacteria"};
    static constexpr Sends<Call<ResponseBody>(const LabBacteriaBody&)> emptyAstBacteria{
        "POST", "BASE_URL/laboratory/specimen/empty-ast-bacteria"};
    static constexpr Sends<Call<ResponseBody>(const CreateBodyInputBacResult&)> inputLabBacteriaResult{
        "POST", "BASE_URL/laboratory/specimen/input-ast-result"};

    // Results by visit. The result calls carry the entity map of the practitioners and
    // specialities they name (null when that request failed).
    static constexpr Sends<PageCall<LabResultSimple>(std::string)> getLabPatientMatrix{
        "GET", "BASE_URL/laboratory/visits/get-matrix/{}"};
    One<LabOrderResult> getLaboratoryVisitResult(std::string visitId);
    One<LabOrderResult> getResultWithIds(CreateBodyResultWithIds body);
    // A patient's results of a period, sharing one entity map; empty on any failure.
    QCoro::Task<std::vector<LabOrderResult>> resultByDate(CreateBodyResultByDate body);
    // The specimens of whole days for confirmation; empty on any failure.
    QCoro::Task<std::vector<SpecimenDetails>> getDetails(CreateBodyLabTypes body);
    // The practitioners (collecting, analysing, confirming users) and the visit specialities of
    // result replies (a JSON list of {"visit", "specimens"} maps), in one entity-map request;
    // nothing when it failed or a reply is of the wrong shape.
    QCoro::Task<std::shared_ptr<const IdsMapResponse>> getObjects(Json replies);

    // Dashboard counts of one day, asked with {"date": "yyyy-MM-dd"}.
    static constexpr Sends<PageCall<LabDashboardService>(Json)> labDashboardService{
        "POST", "BASE_URL/laboratory/dashboard/countOrderCountByService"};
    static constexpr Sends<PageCall<LabDashboardPriority>(Json)> labDashboardPriority{
        "POST", "BASE_URL/laboratory/dashboard/specimenCountByPriority"};
    static constexpr Sends<PageCall<LabDashboardType>(Json)> labDashboardType{
        "POST", "BASE_URL/laboratory/dashboard/specimenCountByType"};
};

} // namespace his
