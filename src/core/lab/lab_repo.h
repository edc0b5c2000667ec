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

class LabRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // Test catalogue.
    virtual Page<LabAnalyze> searchLabTestAnalyze(const BaseFilter& filter) = 0;
    virtual One<LabAnalyze> getLabTestAnalyze(std::string id) = 0;
    virtual One<LabAnalyze> changeLabTestAnalyze(std::string id, const CreateBodyLabAnalyze& body) = 0;
    virtual One<NoResult> deleteLabTestAnalyze(std::string id, const DeleteBody& body) = 0;
    // {"analyzeId", "params": {line key: line map}}: the analysis's updated parameter lines; an
    // empty list on failure, which is shown as an error toast.
    virtual QCoro::Task<std::vector<LabAnalyze>> paramsBulkUpdate(Json map) = 0;
    // {"analyzeId", "references": {line key: line map}}: the updated reference lines; an empty
    // list on failure.
    virtual QCoro::Task<std::vector<LabAnalyzeReference>> referenceBulkUpdate(Json map) = 0;
    virtual Page<LabAnalyzeReference> searchLabTestAnalyzePanic(const BaseFilter& filter) = 0;
    virtual One<LabAnalyzeReference> createLabTestAnalyzePanic(const CreateBodyLabAnalyzePanic& body) = 0;
    virtual Page<LabTestType> searchLabTestType(const BaseFilter& filter) = 0;
    virtual One<LabTestType> addLabTestType(const CreateBodyLabType& body) = 0;
    virtual One<LabTestType> changeLabTestType(std::string id, const CreateBodyLabType& body) = 0;
    virtual One<NoResult> deleteLabTestType(std::string id, const DeleteBody& body) = 0;
    virtual Page<LabTestType> searchLabTestSample(const BaseFilter& filter) = 0;
    virtual One<LabTestType> addLabTestSample(const CreateBodyLabType& body) = 0;
    virtual One<LabTestType> changeLabTestSample(std::string id, const CreateBodyLabType& body) = 0;
    virtual One<NoResult> deleteLabTestSample(std::string id, const DeleteBody& body) = 0;
    virtual Page<LabTestTube> searchLabTestTube(const BaseFilter& filter) = 0;
    virtual One<LabTestTube> addLabTestTube(const CreateBodyLabTube& body) = 0;
    virtual One<LabTestTube> changeLabTestTube(std::string id, const CreateBodyLabTube& body) = 0;
    virtual One<NoResult> deleteLabTestTube(std::string id, const DeleteBody& body) = 0;
    virtual Page<LabTestTube> searchLabTestUnit(const BaseFilter& filter) = 0;
    virtual One<LabTestTube> addLabTestUnit(const CreateBodyLabTube& body) = 0;
    virtual One<LabTestTube> changeLabTestUnit(std::string id, const CreateBodyLabTube& body) = 0;
    virtual One<NoResult> deleteLabTestUnit(std::string id, const DeleteBody& body) = 0;
    virtual Page<LabTestEquipment> searchLabTestEquipment(const BaseFilter& filter) = 0;
    virtual One<LabTestEquipment> addLabTestEquipment(const CreateBodyLabEquipment& body) = 0;
    virtual One<LabTestEquipment> changeLabTestEquipment(std::string id, const CreateBodyLabEquipment& body) = 0;
    virtual One<NoResult> deleteLabTestEquipment(std::string id, const DeleteBody& body) = 0;
    virtual Page<LabTestMaker> searchLabTestMaker(const BaseFilter& filter) = 0;
    virtual One<LabTestTube> addLabTestMaker(const CreateBodyLabTube& body) = 0;
    virtual One<LabTestTube> changeLabTestMaker(std::string id, const CreateBodyLabTube& body) = 0;
    virtual One<NoResult> deleteLabTestMaker(std::string id, const DeleteBody& body) = 0;
    virtual Page<LabResultValue> searchResultValue(const BaseFilter& filter) = 0;
    virtual One<LabResultValue> createResultValue(const LabResultValue& value) = 0;

    // Microbiology catalogue: bacteria classes, bacteria, antibiotics.
    virtual Page<LabBacteriaList> getBacteriaList(const BaseFilter& filter) = 0;
    virtual One<LabBacteriaList> createLabBacteriaClass(const CreateBodyLabBacteriaClass& body) = 0;
    virtual One<LabBacteriaList> changeLabBacteriaClass(std::string id, const CreateBodyLabBacteriaClass& body) = 0;
    virtual One<NoResult> deleteLabBacteriaClass(std::string id, const DeleteBody& body) = 0;
    virtual Page<LabBacteriaList> searchBacteria(const BaseFilter& filter) = 0;
    virtual One<LabBacteriaList> createLabBacteria(const CreateBodyLabBacteriaClass& body) = 0;
    virtual One<LabBacteriaList> changeLabBacteria(std::string id, const CreateBodyLabBacteriaClass& body) = 0;
    virtual One<NoResult> deleteLabBacterias(std::string id, const DeleteBody& body) = 0;
    virtual Page<LabAntibiotics> searchLabAntibiotics(const BaseFilter& filter) = 0;
    virtual One<LabAntibiotics> createLabAntibiotics(const CreateBodyLabAntibiotics& body) = 0;
    virtual One<LabAntibiotics> changeLabAntibiotics(std::string id, const CreateBodyLabAntibiotics& body) = 0;
    virtual One<NoResult> deleteLabAntibiotics(std::string id, const DeleteBody& body) = 0;

    // Orders. `getEntity` false gives the records exactly as the reply holds them.
    virtual Page<LabMainOrder> searchLabMainOrder(const BaseFilter& filter, bool getEntity = true) = 0;
    // Only the success flag is read; the result stays empty.
    virtual One<NoResult> createLabOrder(const CreateBodyLabOrder& body) = 0;
    virtual One<NoResult> deleteLabOrder(std::string id, const DeleteBody& body) = 0;

    // Specimens.
    virtual Page<Specimen> searchSpecimen(const BaseFilter& filter) = 0;
    // The server sends the visit's results to the patient by SMS.
    virtual One<ResponseBody> sendSms(std::string visitId) = 0;
    virtual Page<LabBacteria> labBacteriaDetail(std::string specimenId) = 0;
    virtual One<ResponseBody> addLabBacteria(const LabBacteriaBody& body) = 0;
    virtual One<ResponseBody> deleteLabBacteria(const LabBacteriaBody& body) = 0;
    // Sets the specimen's bacterium and gives its susceptibility rows.
    virtual Page<LabBacteria> getLabBacteria(const LabBacteriaBody& body) = 0;
    virtual One<ResponseBody> emptyAstBacteria(const LabBacteriaBody& body) = 0;
    virtual One<ResponseBody> inputLabBacteriaResult(const CreateBodyInputBacResult& body) = 0;

    // Results by visit. The result calls carry the entity map of the practitioners and
    // specialities they name (null when that request failed).
    virtual Page<LabResultSimple> getLabPatientMatrix(std::string patientId) = 0;
    virtual One<LabOrderResult> getLaboratoryVisitResult(std::string visitId) = 0;
    virtual One<LabOrderResult> getResultWithIds(CreateBodyResultWithIds body) = 0;
    // A patient's results of a period, sharing one entity map; empty on any failure.
    virtual QCoro::Task<std::vector<LabOrderResult>> resultByDate(CreateBodyResultByDate body) = 0;
    // The specimens of whole days for confirmation; empty on any failure.
    virtual QCoro::Task<std::vector<SpecimenDetails>> getDetails(CreateBodyLabTypes body) = 0;
    // The practitioners (collecting, analysing, confirming users) and the visit specialities of
    // result replies (a JSON list of {"visit", "specimens"} maps), in one entity-map request;
    // nothing when it failed or a reply is of the wrong shape.
    virtual QCoro::Task<std::shared_ptr<const IdsMapResponse>> getObjects(Json replies) = 0;

    // Dashboard counts of one day, asked with {"date": "yyyy-MM-dd"}.
    virtual Page<LabDashboardService> labDashboardService(Json map) = 0;
    virtual Page<LabDashboardPriority> labDashboardPriority(Json map) = 0;
    virtual Page<LabDashboardType> labDashboardType(Json map) = 0;
};

class LabRepoImpl : public LabRepo {
public:
    static LabRepoImpl& instance();

    Page<LabAnalyze> searchLabTestAnalyze(const BaseFilter& filter) override;
    One<LabAnalyze> getLabTestAnalyze(std::string id) override;
    One<LabAnalyze> changeLabTestAnalyze(std::string id, const CreateBodyLabAnalyze& body) override;
    One<NoResult> deleteLabTestAnalyze(std::string id, const DeleteBody& body) override;
    QCoro::Task<std::vector<LabAnalyze>> paramsBulkUpdate(Json map) override;
    QCoro::Task<std::vector<LabAnalyzeReference>> referenceBulkUpdate(Json map) override;
    Page<LabAnalyzeReference> searchLabTestAnalyzePanic(const BaseFilter& filter) override;
    One<LabAnalyzeReference> createLabTestAnalyzePanic(const CreateBodyLabAnalyzePanic& body) override;
    Page<LabTestType> searchLabTestType(const BaseFilter& filter) override;
    One<LabTestType> addLabTestType(const CreateBodyLabType& body) override;
    One<LabTestType> changeLabTestType(std::string id, const CreateBodyLabType& body) override;
    One<NoResult> deleteLabTestType(std::string id, const DeleteBody& body) override;
    Page<LabTestType> searchLabTestSample(const BaseFilter& filter) override;
    One<LabTestType> addLabTestSample(const CreateBodyLabType& body) override;
    One<LabTestType> changeLabTestSample(std::string id, const CreateBodyLabType& body) override;
    One<NoResult> deleteLabTestSample(std::string id, const DeleteBody& body) override;
    Page<LabTestTube> searchLabTestTube(const BaseFilter& filter) override;
    One<LabTestTube> addLabTestTube(const CreateBodyLabTube& body) override;
    One<LabTestTube> changeLabTestTube(std::string id, const CreateBodyLabTube& body) override;
    One<NoResult> deleteLabTestTube(std::string id, const DeleteBody& body) override;
    Page<LabTestTube> searchLabTestUnit(const BaseFilter& filter) override;
    One<LabTestTube> addLabTestUnit(const CreateBodyLabTube& body) override;
    One<LabTestTube> changeLabTestUnit(std::string id, const CreateBodyLabTube& body) override;
    One<NoResult> deleteLabTestUnit(std::string id, const DeleteBody& body) override;
    Page<LabTestEquipment> searchLabTestEquipment(const BaseFilter& filter) override;
    One<LabTestEquipment> addLabTestEquipment(const CreateBodyLabEquipment& body) override;
    One<LabTestEquipment> changeLabTestEquipment(std::string id, const CreateBodyLabEquipment& body) override;
    One<NoResult> deleteLabTestEquipment(std::string id, const DeleteBody& body) override;
    Page<LabTestMaker> searchLabTestMaker(const BaseFilter& filter) override;
    One<LabTestTube> addLabTestMaker(const CreateBodyLabTube& body) override;
    One<LabTestTube> changeLabTestMaker(std::string id, const CreateBodyLabTube& body) override;
    One<NoResult> deleteLabTestMaker(std::string id, const DeleteBody& body) override;
    Page<LabResultValue> searchResultValue(const BaseFilter& filter) override;
    One<LabResultValue> createResultValue(const LabResultValue& value) override;

    Page<LabBacteriaList> getBacteriaList(const BaseFilter& filter) override;
    One<LabBacteriaList> createLabBacteriaClass(const CreateBodyLabBacteriaClass& body) override;
    One<LabBacteriaList> changeLabBacteriaClass(std::string id, const CreateBodyLabBacteriaClass& body) override;
    One<NoResult> deleteLabBacteriaClass(std::string id, const DeleteBody& body) override;
    Page<LabBacteriaList> searchBacteria(const BaseFilter& filter) override;
    One<LabBacteriaList> createLabBacteria(const CreateBodyLabBacteriaClass& body) override;
    One<LabBacteriaList> changeLabBacteria(std::string id, const CreateBodyLabBacteriaClass& body) override;
    One<NoResult> deleteLabBacterias(std::string id, const DeleteBody& body) override;
    Page<LabAntibiotics> searchLabAntibiotics(const BaseFilter& filter) override;
    One<LabAntibiotics> createLabAntibiotics(const CreateBodyLabAntibiotics& body) override;
    One<LabAntibiotics> changeLabAntibiotics(std::string id, const CreateBodyLabAntibiotics& body) override;
    One<NoResult> deleteLabAntibiotics(std::string id, const DeleteBody& body) override;

    Page<LabMainOrder> searchLabMainOrder(const BaseFilter& filter, bool getEntity = true) override;
    One<NoResult> createLabOrder(const CreateBodyLabOrder& body) override;
    One<NoResult> deleteLabOrder(std::string id, const DeleteBody& body) override;

    Page<Specimen> searchSpecimen(const BaseFilter& filter) override;
    One<ResponseBody> sendSms(std::string visitId) override;
    Page<LabBacteria> labBacteriaDetail(std::string specimenId) override;
    One<ResponseBody> addLabBacteria(const LabBacteriaBody& body) override;
    One<ResponseBody> deleteLabBacteria(const LabBacteriaBody& body) override;
    Page<LabBacteria> getLabBacteria(const LabBacteriaBody& body) override;
    One<ResponseBody> emptyAstBacteria(const LabBacteriaBody& body) override;
    One<ResponseBody> inputLabBacteriaResult(const CreateBodyInputBacResult& body) override;

    Page<LabResultSimple> getLabPatientMatrix(std::string patientId) override;
    One<LabOrderResult> getLaboratoryVisitResult(std::string visitId) override;
    One<LabOrderResult> getResultWithIds(CreateBodyResultWithIds body) override;
    QCoro::Task<std::vector<LabOrderResult>> resultByDate(CreateBodyResultByDate body) override;
    QCoro::Task<std::vector<SpecimenDetails>> getDetails(CreateBodyLabTypes body) override;
    QCoro::Task<std::shared_ptr<const IdsMapResponse>> getObjects(Json replies) override;

    Page<LabDashboardService> labDashboardService(Json map) override;
    Page<LabDashboardPriority> labDashboardPriority(Json map) override;
    Page<LabDashboardType> labDashboardType(Json map) override;
};

} // namespace his
