#include "core/net/pms_api.h"

#include "core/net/crud.h"
#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/net/ids_map.h"
#include "core/appointment/appointment_bodies.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/lab/lab_bodies.h"
#include "core/patient/patient_bodies.h"
#include "core/templates/template_bodies.h"
#include "core/lab/lab_records.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/patient/patient.h"
#include "core/directory/reference_records.h"
#include "core/orders/solr_response.h"
#include "core/base/base_audit.h"
#include "core/reception/visit.h"
#include "core/base/date_time.h"

namespace his {

using PmsRequests = RequestHelperFactory;

PmsApi::One<NoResult> PmsApi::createRequest(std::string urlTemplate, Json body) {
    return Crud::request(PmsRequests::createRequest(urlTemplate, std::move(body)));
}
PmsApi::One<IdsMapResponse> PmsApi::getEntityMap(const CreateBodyIdsMap& body) { return Crud::request(PmsRequests::getEntityMap(body)); }
PmsApi::One<NoResult> PmsApi::uploadFiles(std::vector<PickedFile> files) {
    return Crud::requestMultiPart(PmsRequests::uploadFiles(std::move(files)));
}
PmsApi::Page<SpecimenDetail> PmsApi::analyzeVisitDetail(std::string id1, std::string id2) {
    return Crud::requestSearch(PmsRequests::analyzeVisitDetail(id1, id2));
}
PmsApi::Page<SpecimenDetail> PmsApi::specimenDetail(std::string id) { return Crud::requestSearch(PmsRequests::specimenDetail(id)); }
PmsApi::Page<InsuranceAgency> PmsApi::searchAgency(const BaseFilter& filter) {
    return Crud::requestSearch(PmsRequests::searchInsuranceAgency(filter));
}
PmsApi::Page<SpecimenDetail> PmsApi::analyzeDetail(std::string id) { return Crud::requestSearch(PmsRequests::analyzeDetail(id)); }
PmsApi::Page<Specialty> PmsApi::searchSpeciality(const BaseFilter& filter) { return Crud::requestSearch(PmsRequests::searchSpeciality(filter)); }
PmsApi::Page<Location> PmsApi::searchLocation(const BaseFilter& filter) { return Crud::requestSearch(PmsRequests::searchLocation(filter)); }
PmsApi::One<Payment> PmsApi::findFirstByPaymentId(std::string paymentId) {
    return Crud::request(PmsRequests::findFirstByPaymentId(paymentId));
}
PmsApi::One<ResponseBody> PmsApi::createNewCollect(const CreateBodyCollect& body) { return Crud::request(PmsRequests::createNewCollect(body)); }
PmsApi::One<SolrResponse<ICD10>> PmsApi::searchICD10ByIds(std::vector<std::string> ids) {
    return Crud::request(PmsRequests::searchICD10ByIds(ids));
}
PmsApi::One<SolrResponse<HsSubType>> PmsApi::getHsSubType(std::string query) { return Crud::request(PmsRequests::getHsSubType(query)); }
PmsApi::One<Location> PmsApi::getLocation(std::string id) { return Crud::request(PmsRequests::getLocation(id)); }
PmsApi::Page<Organization> PmsApi::searchOrganization(const BaseFilter& filter) {
    return Crud::requestSearch(PmsRequests::searchOrganization(filter));
}
PmsApi::Page<LabVisit> PmsApi::searchLabVisits(const BaseFilter& filter) { return Crud::requestSearch(PmsRequests::searchLabVisits(filter)); }
PmsApi::Page<Equipment> PmsApi::searchEquipment(const BaseFilter& filter) { return Crud::requestSearch(PmsRequests::searchEquipment(filter)); }
PmsApi::One<NoResult> PmsApi::updateRequest(std::string urlTemplate, Json body) {
    return Crud::request(PmsRequests::updateRequest(urlTemplate, std::move(body)));
}
PmsApi::One<NoResult> PmsApi::getSolr(std::string urlTemplate) { return Crud::request(PmsRequests::getSolr(urlTemplate)); }
PmsApi::Page<BaseAudit> PmsApi::searchAudit(std::string path) { return Crud::requestSearch(PmsRequests::searchAudit(path)); }
PmsApi::One<NoResult> PmsApi::patientAuthCreatePassword(const AuthCreatePasswordCreateBody& body) {
    return Crud::request(PmsRequests::patientAuthCreatePassword(body));
}
PmsApi::Page<OrderDetails> PmsApi::searchOrderDetails(const BaseFilter& filter) {
    return Crud::requestSearch(PmsRequests::searchOrderDetails(filter));
}
PmsApi::One<Invoice> PmsApi::getInvoicePayment() { return Crud::request(PmsRequests::getInvoicePayment()); }

std::optional<DateTime> PmsApi::readSystemDate(const std::string& body) {
    if (body.size() < 2) return std::nullopt;
    return DateTime::parseIso(std::string_view(body).substr(1, body.size() - 2));
}

QCoro::Task<std::optional<DateTime>> PmsApi::getSystemDate() {
    const auto reply = co_await Crud::request(PmsRequests::getSystemDate());
    if (!reply.isSuccess || !reply.body) co_return std::nullopt;
    co_return readSystemDate(*reply.body);
}

PmsApi::One<SolrResponse<DrgDiagnose>> PmsApi::getDrgDiagnose(std::string query) { return Crud::request(PmsRequests::getDrgDiagnose(query)); }
PmsApi::One<ResponseBody> PmsApi::confirmLabResult(const CreateBodyConfirmResult& body) { return Crud::request(PmsRequests::confirmLabResult(body)); }
PmsApi::One<ResponseBody> PmsApi::retestLabResult(const CreateBodyConfirmResult& body) { return Crud::request(PmsRequests::retestLabResult(body)); }
PmsApi::Page<LabResult> PmsApi::getLabResult(const BaseFilter& filter) { return Crud::requestSearch(PmsRequests::getLabResult(filter)); }
PmsApi::One<ResponseBody> PmsApi::inputLabResult(const CreateBodyInputResult& body) { return Crud::request(PmsRequests::inputLabResult(body)); }
PmsApi::One<ResponseBody> PmsApi::updateLabNote(const UpdateLabNote& body) { return Crud::request(PmsRequests::updateLabNote(body)); }

PmsApi::One<std::vector<LabMainOrder>> PmsApi::createNewLabOrder(const CreateBodyLabNewOrder& body) {
    auto reply = co_await Crud::request(PmsRequests::createNewLabOrder(body));
    ResponseHelper<std::vector<LabMainOrder>> out(reply.meta());
    if (!reply.isSuccess) co_return out;
    try {
        const Json list = Json::parse(reply.body.value_or(""));
        if (!list.is_array()) throw RecordReadError(LabMainOrder::kRecordName, "", "list", "value");
        std::vector<LabMainOrder> orders;
        for (const auto& e : list) orders.push_back(LabMainOrder::fromJson(e));
        out.result = std::move(orders);
    } catch (const std::exception& e) {
        out.fail(e.what());
    }
    co_return out;
}

PmsApi::One<ResponseBody> PmsApi::updateLabBarcode(const UpdateLabBarcode& body) { return Crud::request(PmsRequests::updateLabBarcode(body)); }
PmsApi::One<SnomedResponse> PmsApi::getBodySite() { return Crud::request(PmsRequests::getBodySite()); }
PmsApi::Page<MergeRequest> PmsApi::searchMergeRequest(const BaseFilter& filter) {
    return Crud::requestSearch(PmsRequests::searchMergeRequest(filter));
}
PmsApi::One<Specialty> PmsApi::getSpecialtyById(std::string id) { return Crud::request(PmsRequests::getSpecialtyById(id)); }
PmsApi::One<Enums> PmsApi::getEnums(std::optional<std::string> name) { return Crud::request(PmsRequests::getEnums(name)); }
PmsApi::One<DailyAppointmentPatientCount> PmsApi::getDailyAppointmentPatientCount(const DateTime& date) {
    return Crud::request(PmsRequests::getDailyAppointmentPatientCount(date));
}
PmsApi::Page<Invoice> PmsApi::searchInvoice(const BaseFilter& filter) { return Crud::requestSearch(PmsRequests::searchInvoice(filter)); }
PmsApi::One<Visit> PmsApi::getVisitDetail(std::string visitId) { return Crud::request(PmsRequests::getVisitDetail(visitId)); }

} // namespace his
