#pragma once

// Shared server calls that belong to no single repository. Each sends one description of
// RequestHelperFactory and answers what the pipeline answers.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/net/request_helper_factory.h"
#include "core/net/response_helper.h"
#include "core/base/list_response.h"

namespace his {

struct LabMainOrder;

class PmsApi {
public:
    PmsApi() = delete;

    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static One<NoResult> createRequest(std::string urlTemplate, Json body);
    static One<IdsMapResponse> getEntityMap(const CreateBodyIdsMap& body);
    static One<NoResult> uploadFiles(std::vector<PickedFile> files);
    static Page<SpecimenDetail> analyzeVisitDetail(std::string id1, std::string id2);
    static Page<SpecimenDetail> specimenDetail(std::string id);
    static Page<InsuranceAgency> searchAgency(const BaseFilter& filter);
    static Page<SpecimenDetail> analyzeDetail(std::string id);
    static Page<Specialty> searchSpeciality(const BaseFilter& filter);
    static Page<Location> searchLocation(const BaseFilter& filter);
    static One<Payment> findFirstByPaymentId(std::string paymentId);
    static One<ResponseBody> createNewCollect(const CreateBodyCollect& body);
    static One<SolrResponse<ICD10>> searchICD10ByIds(std::vector<std::string> ids);
    static One<SolrResponse<HsSubType>> getHsSubType(std::string query);
    static One<Location> getLocation(std::string id);
    static Page<Organization> searchOrganization(const BaseFilter& filter);
    static Page<LabVisit> searchLabVisits(const BaseFilter& filter);
    static Page<Equipment> searchEquipment(const BaseFilter& filter);
    static One<NoResult> updateRequest(std::string urlTemplate, Json body);
    static One<NoResult> getSolr(std::string urlTemplate);
    static Page<BaseAudit> searchAudit(std::string path);
    static One<NoResult> patientAuthCreatePassword(const AuthCreatePasswordCreateBody& body);
    static Page<OrderDetails> searchOrderDetails(const BaseFilter& filter);
    static One<Invoice> getInvoicePayment();
    // The server's clock as it wrote it; nothing on failure or an unreadable reply.
    static QCoro::Task<std::optional<DateTime>> getSystemDate();
    static One<SolrResponse<DrgDiagnose>> getDrgDiagnose(std::string query);
    static One<ResponseBody> confirmLabResult(const CreateBodyConfirmResult& body);
    static One<ResponseBody> retestLabResult(const CreateBodyConfirmResult& body);
    static Page<LabResult> getLabResult(const BaseFilter& filter);
    static One<ResponseBody> inputLabResult(const CreateBodyInputResult& body);
    static One<ResponseBody> updateLabNote(const UpdateLabNote& body);
    // The created orders read from the reply list; a failure keeps the reply's message and no
    // result, and a reply that is not a list of orders is a failure.
    static One<std::vector<LabMainOrder>> createNewLabOrder(const CreateBodyLabNewOrder& body);
    static One<ResponseBody> updateLabBarcode(const UpdateLabBarcode& body);
    static One<SnomedResponse> getBodySite();
    static Page<MergeRequest> searchMergeRequest(const BaseFilter& filter);
    static One<Specialty> getSpecialtyById(std::string id);
    static One<Enums> getEnums(std::optional<std::string> name = std::nullopt);
    static One<DailyAppointmentPatientCount> getDailyAppointmentPatientCount(const DateTime& date);
    static Page<Invoice> searchInvoice(const BaseFilter& filter);
    static One<Visit> getVisitDetail(std::string visitId);

    // The server clock's reply text read as getSystemDate reads it.
    static std::optional<DateTime> readSystemDate(const std::string& body);
};

} // namespace his
