#include "core/net/request_helper_factory.h"

#include "core/net/endpoint.h"
#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/net/ids_map.h"
#include "core/appointment/appointment_bodies.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/diet/diet_bodies.h"
#include "core/lab/lab_bodies.h"
#include "core/patient/patient_bodies.h"
#include "core/templates/template_bodies.h"
#include "core/diet/diet_records.h"
#include "core/lab/lab_records.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/patient/patient.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/orders/solr_response.h"
#include "core/blood_bank/blood_bank_records.h"
#include "core/blood_bank/blood_request.h"
#include "core/base/base_audit.h"
#include "core/reception/visit.h"
#include "core/base/date_time.h"

namespace his {

namespace {

using Box = std::optional<std::string>;

template <class T>
RequestHelper<T> factoryRequest(std::string method, std::string_view path, std::optional<Json> body,
                                JsonReader<T> reader = {}, Box box = std::nullopt) {
    RequestHelper<T> d;
    d.method = std::move(method);
    d.url = RequestHelperFactory::getUrl(path);
    d.body = std::move(body);
    d.mapper = std::move(reader);
    d.hiveBoxName = std::move(box);
    return d;
}

template <class T> RequestHelper<T> factoryGet(std::string_view path, JsonReader<T> reader = {}, Box box = std::nullopt) {
    return factoryRequest<T>("GET", path, std::nullopt, std::move(reader), std::move(box));
}

template <class T>
RequestHelper<T> factoryWrite(std::string method, std::string_view path, const BaseBody& body,
                              JsonReader<T> reader = {}) {
    return factoryRequest<T>(std::move(method), path, body.toJson(), std::move(reader));
}

RequestHelper<> factoryRequestMap(std::string method, std::string_view path, Json body) {
    return factoryRequest<NoResult>(std::move(method), path, std::move(body));
}

template <class T>
RequestHelperSearch<T> factorySearch(std::string method, std::string_view path, const BaseFilter* filter,
                                     JsonReader<T> reader = readerOf<T>(), Box box = std::nullopt) {
    RequestHelperSearch<T> d;
    d.method = std::move(method);
    d.url = RequestHelperFactory::getUrl(path);
    if (filter) d.body = filter->toJson();
    d.mapper = std::move(reader);
    d.hiveBoxName = std::move(box);
    d.getEntity = true;
    return d;
}

template <class T> RequestHelperSearch<T> factoryPost(std::string_view path, const BaseFilter& filter, Box box = std::nullopt) {
    return factorySearch<T>("POST", path, &filter, readerOf<T>(), std::move(box));
}

template <class T> RequestHelperSearch<T> factoryList(std::string_view path) {
    return factorySearch<T>("GET", path, nullptr);
}

} // namespace

QUrl RequestHelperFactory::getUrl(std::string_view endpointTemplate) { return resolveEndpoint(endpointTemplate); }

// Generic, files and application data.
RequestHelper<IdsMapResponse> RequestHelperFactory::getEntityMap(const CreateBodyIdsMap& body) {
    return factoryWrite<IdsMapResponse>("POST", "BASE_URL/main/app/entity-map", body, readerOf<IdsMapResponse>());
}
RequestHelper<> RequestHelperFactory::createRequest(const std::string& urlTemplate, Json body) {
    return factoryRequestMap("POST", urlTemplate, std::move(body));
}
RequestHelperMultipart RequestHelperFactory::uploadFiles(std::vector<PickedFile> files) {
    return {getUrl("BASE_URL/file/file/upload"), std::move(files)};
}
RequestHelper<> RequestHelperFactory::updateRequest(const std::string& urlTemplate, Json body) {
    return factoryRequestMap("PUT", urlTemplate, std::move(body));
}
RequestHelper<> RequestHelperFactory::getSolr(const std::string& urlTemplate) { return factoryGet<NoResult>(urlTemplate); }
RequestHelperSearch<BaseAudit> RequestHelperFactory::searchAudit(const std::string& path) {
    auto d = factorySearch<BaseAudit>("GET", "BASE_URL/" + path, nullptr, {});
    d.arrayMapper = [](const Json& row) { return BaseAudit::fromArray(row); };
    return d;
}
RequestHelper<> RequestHelperFactory::getSystemDate() { return factoryGet<NoResult>("BASE_URL/main/system-date/"); }
RequestHelper<Enums> RequestHelperFactory::getEnums(const std::optional<std::string>& name) {
    return factoryGet<Enums>(withQuery("BASE_URL/main/app/enums", {{"name", name.value_or("null")}}), readerOf<Enums>());
}

// Patients.
RequestHelper<> RequestHelperFactory::checkPatientEMD(const std::string& nationalityId) {
    return factoryGet<NoResult>(endpoint("BASE_URL/main/patient/check-emd/{}", {nationalityId}));
}
RequestHelper<Patient> RequestHelperFactory::createPatient(const CreateBodyPatient& body) {
    return factoryWrite<Patient>("POST", "BASE_URL/main/patient/", body, readerOf<Patient>());
}
RequestHelper<Patient> RequestHelperFactory::inactivePatient(const std::string& id) {
    return factoryRequest<Patient>("PUT", endpoint("BASE_URL/main/patient/{}/inactive", {id}), std::nullopt,
                                   readerOf<Patient>(), "patients");
}
RequestHelper<Patient> RequestHelperFactory::activePatient(const std::string& id) {
    return factoryRequest<Patient>("PUT", endpoint("BASE_URL/main/patient/{}/active", {id}), std::nullopt,
                                   readerOf<Patient>(), "patients");
}
RequestHelper<Patient> RequestHelperFactory::getPatient(const std::string& id) {
    return factoryGet<Patient>(endpoint("BASE_URL/main/patient/{}", {id}), readerOf<Patient>());
}
RequestHelperSearch<ConsentFormBody> RequestHelperFactory::searchConsentForm(const BaseFilter& filter) {
    return factoryPost<ConsentFormBody>("BASE_URL/main/consent-form/search", filter);
}
RequestHelper<> RequestHelperFactory::patientAuthCreatePassword(const AuthCreatePasswordCreateBody& body) {
    return factoryWrite<NoResult>("POST", "BASE_URL/main/patient/auth/password", body);
}
RequestHelperSearch<Patient> RequestHelperFactory::searchPatient(const BaseFilter& filter) {
    return factoryPost<Patient>("BASE_URL/main/patient/search", filter, "patients");
}
RequestHelper<RegisterResponse> RequestHelperFactory::postRegister(const CreateBodyRegister& body) {
    return factoryWrite<RegisterResponse>("POST", "BASE_URL/main/patient/check-register-number", body,
                                          readerOf<RegisterResponse>());
}
RequestHelperSearch<MergeRequest> RequestHelperFactory::searchMergeRequest(const BaseFilter& filter) {
    return factoryPost<MergeRequest>("BASE_URL/main/patient-merge-request/search", filter);
}
RequestHelper<> RequestHelperFactory::deletePatient(const std::string& id, const DeleteBody& body) {
    return factoryWrite<NoResult>("DELETE", endpoint("BASE_URL/main/patient/{}", {id}), body);
}
RequestHelper<MergeRequest> RequestHelperFactory::approveMergeRequest(const std::string& id) {
    return factoryRequest<MergeRequest>("PUT", endpoint("BASE_URL/main/patient-merge-request/{}/approved", {id}),
                                        std::nullopt, readerOf<MergeRequest>());
}
RequestHelper<MergeRequest> RequestHelperFactory::changeMergeRequest(const std::string& id, const UpdateMergeRequest& body) {
    return factoryWrite<MergeRequest>("PUT", endpoint("BASE_URL/main/patient-merge-request/{}", {id}), body,
                                      readerOf<MergeRequest>());
}
RequestHelper<> RequestHelperFactory::deleteMergeRequest(const std::string& id, const DeleteBody& body) {
    return factoryWrite<NoResult>("DELETE", endpoint("BASE_URL/main/patient-merge-request/{}", {id}), body);
}

// Reference data, visits and appointments.
RequestHelperSearch<InsuranceAgency> RequestHelperFactory::searchInsuranceAgency(const BaseFilter& filter) {
    return factoryPost<InsuranceAgency>("BASE_URL/main/insurance/search", filter);
}
RequestHelperSearch<Specialty> RequestHelperFactory::searchSpeciality(const BaseFilter& filter) {
    return factoryPost<Specialty>("BASE_URL/main/speciality/search", filter);
}
RequestHelperSearch<Location> RequestHelperFactory::searchLocation(const BaseFilter& filter) {
    return factoryPost<Location>("BASE_URL/main/location/search", filter, "locations");
}
RequestHelper<Location> RequestHelperFactory::getLocation(const std::string& id) {
    return factoryGet<Location>(endpoint("BASE_URL/main/location/{}", {id}), readerOf<Location>());
}
RequestHelperSearch<Organization> RequestHelperFactory::searchOrganization(const BaseFilter& filter) {
    return factoryPost<Organization>("BASE_URL/main/organization/search", filter, "organizations");
}
RequestHelperSearch<PractitionerPackageService>
RequestHelperFactory::searchPractitionerPackageService(const BaseFilter& filter) {
    return factoryPost<PractitionerPackageService>("BASE_URL/main/practitioner-package-service/search", filter);
}
RequestHelperSearch<Equipment> RequestHelperFactory::searchEquipment(const BaseFilter& filter) {
    return factoryPost<Equipment>("BASE_URL/main/equipment/search", filter);
}
RequestHelperSearch<OrderDetails> RequestHelperFactory::searchOrderDetails(const BaseFilter& filter) {
    return factoryPost<OrderDetails>("BASE_URL/main/order-detail/search", filter);
}
RequestHelper<Specialty> RequestHelperFactory::getSpecialtyById(const std::string& id) {
    return factoryGet<Specialty>(endpoint("BASE_URL/main/speciality/{}", {id}), readerOf<Specialty>());
}
RequestHelper<DailyAppointmentPatientCount>
RequestHelperFactory::getDailyAppointmentPatientCount(const DateTime& date) {
    return factoryGet<DailyAppointmentPatientCount>(
        endpoint("BASE_URL/appointment/dashboard/daily-appointment-patient-count/{}", {date.toDateString()}),
        readerOf<DailyAppointmentPatientCount>());
}
RequestHelper<Visit> RequestHelperFactory::getVisitDetail(const std::string& visitId) {
    return factoryGet<Visit>(endpoint("BASE_URL/main/visit/{}", {visitId}), readerOf<Visit>());
}
RequestHelperSearch<PractitionerRole> RequestHelperFactory::searchPractitionerRole(const BaseFilter& filter) {
    return factoryPost<PractitionerRole>("BASE_URL/main/practitioner-role/search", filter);
}

// Laboratory.
RequestHelperSearch<SpecimenDetail> RequestHelperFactory::analyzeVisitDetail(const std::string& id1, const std::string& id2) {
    return factoryList<SpecimenDetail>(endpoint("BASE_URL/laboratory/visits/analyze-parameters/{}/{}", {id1, id2}));
}
RequestHelperSearch<SpecimenDetail> RequestHelperFactory::specimenDetail(const std::string& id) {
    return factoryList<SpecimenDetail>(endpoint("BASE_URL/laboratory/specimen/detail/{}", {id}));
}
RequestHelperSearch<SpecimenDetail> RequestHelperFactory::analyzeDetail(const std::string& id) {
    return factoryList<SpecimenDetail>(endpoint("BASE_URL/laboratory/visits/analyzes/{}", {id}));
}
RequestHelper<ResponseBody> RequestHelperFactory::createNewCollect(const CreateBodyCollect& body) {
    return factoryWrite<ResponseBody>("POST", "BASE_URL/laboratory/specimen/collect-receive-multiple", body,
                                      readerOf<ResponseBody>());
}
RequestHelperSearch<LabVisit> RequestHelperFactory::searchLabVisits(const BaseFilter& filter) {
    return factoryPost<LabVisit>("BASE_URL/laboratory/visits/search", filter);
}
RequestHelper<ResponseBody> RequestHelperFactory::confirmLabResult(const CreateBodyConfirmResult& body) {
    return factoryWrite<ResponseBody>("POST", "BASE_URL/laboratory/specimen/confirm-result", body, readerOf<ResponseBody>());
}
RequestHelper<ResponseBody> RequestHelperFactory::retestLabResult(const CreateBodyConfirmResult& body) {
    return factoryWrite<ResponseBody>("POST", "BASE_URL/laboratory/specimen/retest-result", body, readerOf<ResponseBody>());
}
RequestHelperSearch<LabResult> RequestHelperFactory::getLabResult(const BaseFilter& filter) {
    return factoryPost<LabResult>("BASE_URL/laboratory/result_value/search", filter);
}
RequestHelper<ResponseBody> RequestHelperFactory::inputLabResult(const CreateBodyInputResult& body) {
    return factoryWrite<ResponseBody>("POST", "BASE_URL/laboratory/specimen/input-result", body, readerOf<ResponseBody>());
}
RequestHelper<ResponseBody> RequestHelperFactory::updateLabNote(const UpdateLabNote& body) {
    return factoryWrite<ResponseBody>("POST", "BASE_URL/laboratory/specimen/set-note", body, readerOf<ResponseBody>());
}
RequestHelper<> RequestHelperFactory::createNewLabOrder(const CreateBodyLabNewOrder& body) {
    return factoryWrite<NoResult>("POST", "BASE_URL/laboratory/specimen/new-laborder", body);
}
RequestHelper<ResponseBody> RequestHelperFactory::updateLabBarcode(const UpdateLabBarcode& body) {
    return factoryWrite<ResponseBody>("POST", "BASE_URL/laboratory/specimen/change-barcode", body, readerOf<ResponseBody>());
}

// Search indexes and terminology.
RequestHelper<SolrResponse<ICD10>> RequestHelperFactory::searchICD10ByIds(const std::vector<std::string>& ids) {
    std::string joined;
    for (const auto& id : ids) joined += (joined.empty() ? "" : " ") + solrEscape(id);
    return factoryGet<SolrResponse<ICD10>>(withQuery("BASE_URL/solr/ICDALL/select", {{"q", "id:(" + joined + ")"}}),
                                                 readerOf<SolrResponse<ICD10>>());
}
RequestHelperSearch<Patient> RequestHelperFactory::searchElasticPatient(const BaseFilter& filter) {
    return factoryPost<Patient>("BASE_URL/elastic/patient/search", filter);
}
RequestHelper<SolrResponse<HsSubType>> RequestHelperFactory::getHsSubType(const std::string& query) {
    return factoryGet<SolrResponse<HsSubType>>("BASE_URL/solr" + query, readerOf<SolrResponse<HsSubType>>());
}
RequestHelperSearch<ElasticGeneral> RequestHelperFactory::searchElasticGeneral(const BaseFilter& filter) {
    return factoryPost<ElasticGeneral>("BASE_URL/elastic/general/search", filter);
}
RequestHelper<SolrResponse<DrgDiagnose>> RequestHelperFactory::getDrgDiagnose(const std::string& query) {
    return factoryGet<SolrResponse<DrgDiagnose>>("BASE_URL/solr" + query, readerOf<SolrResponse<DrgDiagnose>>());
}
RequestHelperSearch<ElasticSearchGeneral> RequestHelperFactory::searchGeneral(const BaseFilter& filter) {
    return factoryPost<ElasticSearchGeneral>("BASE_URL/elastic/general/search-general", filter);
}
RequestHelper<SnomedResponse> RequestHelperFactory::getBodySite() {
    return factoryGet<SnomedResponse>(
        "BASE_URL/snomed/fhir/ValueSet/$expand?url=http://snomed.info/sct?fhir_vs=ecl/%3C!38866009",
        readerOf<SnomedResponse>());
}
RequestHelperSearch<Organization> RequestHelperFactory::searchElasticOrganization(const BaseFilter& filter) {
    return factoryPost<Organization>("BASE_URL/elastic/organization/search", filter);
}
RequestHelperSearch<Specialty> RequestHelperFactory::searchElasticSpecialty(const BaseFilter& filter) {
    return factoryPost<Specialty>("BASE_URL/elastic/organization/search", filter);
}

// Billing.
RequestHelper<Payment> RequestHelperFactory::findFirstByPaymentId(const std::string& paymentId) {
    return factoryGet<Payment>(endpoint("BASE_URL/billing/payment/{}", {paymentId}), readerOf<Payment>());
}
RequestHelper<Invoice> RequestHelperFactory::getInvoicePayment() {
    return factoryGet<Invoice>("BASE_URL/billing/invoice/", readerOf<Invoice>());
}
RequestHelperSearch<Invoice> RequestHelperFactory::searchInvoice(const BaseFilter& filter) {
    return factoryPost<Invoice>("BASE_URL/billing/invoice/search", filter);
}
RequestHelper<PaymentOrder> RequestHelperFactory::findByPaymentOrderId(const std::string& id) {
    return factoryGet<PaymentOrder>(endpoint("BASE_URL/billing/payment-order/{}", {id}), readerOf<PaymentOrder>());
}
RequestHelperSearch<PaymentOrder> RequestHelperFactory::searchPaymentOrder(const BaseFilter& filter) {
    return factoryPost<PaymentOrder>("BASE_URL/billing/payment-order/search", filter);
}
RequestHelperSearch<Refund> RequestHelperFactory::searchRefund(const BaseFilter& filter) {
    return factoryPost<Refund>("BASE_URL/billing/refund/search", filter);
}

// Blood bank.
RequestHelperSearch<BloodAdverse> RequestHelperFactory::searchBloodAdverse(const BaseFilter& filter) { return factoryPost<BloodAdverse>("BASE_URL/main/divaveduv/bloodAdverse/search", filter); }
RequestHelper<BloodAdverse> RequestHelperFactory::updateBloodAdverse(const std::string& id, const BloodAdverse& body) {
    return factoryWrite<BloodAdverse>("PUT", endpoint("BASE_URL/main/divaveduv/bloodAdverse/{}", {id}), body, readerOf<BloodAdverse>());
}
RequestHelper<BloodAdverse> RequestHelperFactory::createBloodAdverse(const BloodAdverse& body) {
    return factoryWrite<BloodAdverse>("POST", "BASE_URL/main/divaveduv/bloodAdverse/", body, readerOf<BloodAdverse>());
}
RequestHelper<> RequestHelperFactory::deleteBloodAdverse(const std::string& id, const DeleteBody& body) {
    return factoryWrite<NoResult>("DELETE", endpoint("BASE_URL/main/divaveduv/bloodAdverse/{}", {id}), body);
}
RequestHelper<BloodStockCount> RequestHelperFactory::searchBloodComponentCount(const BloodComponentSearchBody& body) {
    return factoryWrite<BloodStockCount>("POST", "BASE_URL/main/divaveduv/bloodStock/bloodComponentCount", body, readerOf<BloodStockCount>());
}
RequestHelper<BloodOrderDash> RequestHelperFactory::searchBloodOrderDash(const StartEndDateBody& body) {
    return factoryWrite<BloodOrderDash>("POST", "BASE_URL/main/divaveduv/bloodOrder/bloodOrderDash", body, readerOf<BloodOrderDash>());
}
RequestHelper<BloodStockCount> RequestHelperFactory::searchBloodComponentStat(const StartEndDateBody& body) {
    return factoryWrite<BloodStockCount>("POST", "BASE_URL/main/divaveduv/bloodStock/bloodComponentStat", body, readerOf<BloodStockCount>());
}
RequestHelperSearch<BloodOrder> RequestHelperFactory::searchBloodOrder(const BaseFilter& filter) { return factoryPost<BloodOrder>("BASE_URL/main/divaveduv/bloodOrder/search", filter); }
RequestHelper<BloodOrder> RequestHelperFactory::updateBloodOrder(const std::string& id, const BloodOrder& body) {
    return factoryWrite<BloodOrder>("PUT", endpoint("BASE_URL/main/divaveduv/bloodOrder/{}", {id}), body, readerOf<BloodOrder>());
}
RequestHelper<BloodOrder> RequestHelperFactory::createBloodOrder(const BloodOrder& body) {
    return factoryWrite<BloodOrder>("POST", "BASE_URL/main/divaveduv/bloodOrder/", body, readerOf<BloodOrder>());
}
RequestHelperSearch<BloodDonation> RequestHelperFactory::searchBloodDonation(const BaseFilter& filter) { return factoryPost<BloodDonation>("BASE_URL/main/divaveduv/BloodDonation/search", filter); }
RequestHelper<> RequestHelperFactory::deleteBloodDonation(const std::string& id, const DeleteBody& body) {
    return factoryWrite<NoResult>("DELETE", endpoint("BASE_URL/main/divaveduv/BloodDonation/{}", {id}), body);
}
RequestHelper<BloodDonation> RequestHelperFactory::updateBloodDonation(const std::string& id, const CreateBodyBloodDonation& body) {
    return factoryWrite<BloodDonation>("PUT", endpoint("BASE_URL/main/divaveduv/BloodDonation/{}", {id}), body, readerOf<BloodDonation>());
}
RequestHelperSearch<BloodDonor> RequestHelperFactory::searchDonor(const BaseFilter& filter) { return factoryPost<BloodDonor>("BASE_URL/main/divaveduv/donor/search", filter); }
RequestHelper<BloodDonor> RequestHelperFactory::createDonor(const CreateBodyDonor& body) {
    return factoryWrite<BloodDonor>("POST", "BASE_URL/main/divaveduv/donor/", body, readerOf<BloodDonor>());
}
RequestHelper<> RequestHelperFactory::deleteDonor(const std::string& id, const DeleteBody& body) {
    return factoryWrite<NoResult>("DELETE", endpoint("BASE_URL/main/divaveduv/donor/{}", {id}), body);
}
RequestHelper<BloodDonor> RequestHelperFactory::updateDonor(const std::string& id, const CreateBodyDonor& body) {
    return factoryWrite<BloodDonor>("PUT", endpoint("BASE_URL/main/divaveduv/donor/{}", {id}), body, readerOf<BloodDonor>());
}
RequestHelper<BloodDonorExamination> RequestHelperFactory::createBloodDonorExamination(const BloodDonorExamination& body) {
    return factoryWrite<BloodDonorExamination>("POST", "BASE_URL/main/divaveduv/donorExamination/", body, readerOf<BloodDonorExamination>());
}
RequestHelperSearch<BloodRequest> RequestHelperFactory::searchBloodRequest(const BaseFilter& filter) { return factoryPost<BloodRequest>("BASE_URL/main/divaveduv/bloodRequest/search", filter); }
RequestHelper<> RequestHelperFactory::deleteBloodRequest(const std::string& id, const DeleteBody& body) {
    return factoryWrite<NoResult>("DELETE", endpoint("BASE_URL/main/divaveduv/bloodRequest/{}", {id}), body);
}
RequestHelper<BloodRequest> RequestHelperFactory::updateBloodRequest(const std::string& id, const CreateBodyBloodRequest& body) {
    return factoryWrite<BloodRequest>("PUT", endpoint("BASE_URL/main/divaveduv/bloodRequest/{}", {id}), body, readerOf<BloodRequest>());
}
RequestHelper<BloodStock> RequestHelperFactory::createBloodStock(const BloodStock& body) {
    return factoryWrite<BloodStock>("POST", "BASE_URL/main/divaveduv/bloodStock/", body, readerOf<BloodStock>());
}
RequestHelperSearch<BloodStock> RequestHelperFactory::searchBloodStock(const BaseFilter& filter) { return factoryPost<BloodStock>("BASE_URL/main/divaveduv/bloodStock/search", filter); }
RequestHelper<BloodStock> RequestHelperFactory::updateBloodStock(const std::string& id, const BloodStock& body) {
    return factoryWrite<BloodStock>("PUT", endpoint("BASE_URL/main/divaveduv/bloodStock/{}", {id}), body, readerOf<BloodStock>());
}
RequestHelperSearch<BloodDonorExamination> RequestHelperFactory::searchBloodDonorExamination(const BaseFilter& filter) { return factoryPost<BloodDonorExamination>("BASE_URL/main/divaveduv/donorExamination/search", filter); }
RequestHelper<> RequestHelperFactory::deleteBloodDonorExamination(const std::string& id, const DeleteBody& body) {
    return factoryWrite<NoResult>("DELETE", endpoint("BASE_URL/main/divaveduv/donorExamination/{}", {id}), body);
}
RequestHelper<BloodDonorExamination> RequestHelperFactory::updateBloodDonorExamination(const std::string& id, const BloodDonorExamination& body) {
    return factoryWrite<BloodDonorExamination>("PUT", endpoint("BASE_URL/main/divaveduv/donorExamination/{}", {id}), body, readerOf<BloodDonorExamination>());
}
RequestHelper<BloodDonation> RequestHelperFactory::createBloodDonation(const CreateBodyBloodDonation& body) {
    return factoryWrite<BloodDonation>("POST", "BASE_URL/main/divaveduv/BloodDonation/", body, readerOf<BloodDonation>());
}
RequestHelperSearch<BloodBag> RequestHelperFactory::searchBloodBag(const BaseFilter& filter) { return factoryPost<BloodBag>("BASE_URL/main/divaveduv/BloodBag/search", filter); }
RequestHelper<BloodRequest> RequestHelperFactory::createBloodRequest(const CreateBodyBloodRequest& body) {
    return factoryWrite<BloodRequest>("POST", "BASE_URL/main/divaveduv/bloodRequest/", body, readerOf<BloodRequest>());
}

// Diet.
RequestHelper<FoodCalendarItem> RequestHelperFactory::updateFoodItems(const CreateFoodBody& body) {
    return factoryWrite<FoodCalendarItem>("POST", "BASE_URL/diet/food_calendar_items/", body, readerOf<FoodCalendarItem>());
}
RequestHelperSearch<FoodCategory> RequestHelperFactory::searchFoodCategory(const BaseFilter& filter) { return factoryPost<FoodCategory>("BASE_URL/diet/food_category/search", filter); }
RequestHelperSearch<FoodItem> RequestHelperFactory::searchFoodItems(const BaseFilter& filter) { return factoryPost<FoodItem>("BASE_URL/diet/food_items/search", filter); }
RequestHelperSearch<FoodCalendarItem> RequestHelperFactory::searchFoodCalendar(const BaseFilter& filter) { return factoryPost<FoodCalendarItem>("BASE_URL/diet/food_calendar_items/search", filter); }
RequestHelperSearch<DietMealsTableModel> RequestHelperFactory::searchNutritionPlanCategory(Json body) {
    auto d = factorySearch<DietMealsTableModel>("POST", "BASE_URL/diet/nutrition_plans/countByCategory", nullptr);
    d.body = std::move(body);
    return d;
}
RequestHelperSearch<DietMealsTableModel> RequestHelperFactory::searchNutritionPlanCategoryWard(Json body) {
    auto d = factorySearch<DietMealsTableModel>("POST", "BASE_URL/diet/nutrition_plans/countByCategoryAndWard", nullptr);
    d.body = std::move(body);
    return d;
}
RequestHelperSearch<DietaryLogModel> RequestHelperFactory::searchDietaryLog(const BaseFilter& filter) { return factoryPost<DietaryLogModel>("BASE_URL/diet/dietary_logs/search", filter); }
RequestHelper<NutritionPlan> RequestHelperFactory::getNutritionPlan(const std::string& id) {
    return factoryGet<NutritionPlan>(endpoint("BASE_URL/diet/nutrition_plans/{}", {id}), readerOf<NutritionPlan>());
}
RequestHelper<NutritionPlan> RequestHelperFactory::createNutritionPlan(const CreateBodyNutritionPlan& body) {
    return factoryWrite<NutritionPlan>("POST", "BASE_URL/diet/nutrition_plans/", body, readerOf<NutritionPlan>());
}
RequestHelperSearch<AllergyModel> RequestHelperFactory::searchFeedingType(const BaseFilter& filter) { return factoryPost<AllergyModel>("BASE_URL/diet/feeding_type/search", filter); }
RequestHelperSearch<DietBed> RequestHelperFactory::searchDietRoom(const BaseFilter& filter) { return factoryPost<DietBed>("BASE_URL/diet/room/search", filter); }
RequestHelperSearch<DietBed> RequestHelperFactory::searchDietWard(const BaseFilter& filter) { return factoryPost<DietBed>("BASE_URL/diet/ward/search", filter); }
RequestHelper<> RequestHelperFactory::deleteDietFeedingType(const std::string& id, const DeleteBody& body) {
    return factoryWrite<NoResult>("DELETE", endpoint("BASE_URL/diet/feeding_type/{}", {id}), body);
}
RequestHelper<AllergyModel> RequestHelperFactory::changeDietFeedingType(const std::string& id, const CreateBodyDietFeedingType& body) {
    return factoryWrite<AllergyModel>("PUT", endpoint("BASE_URL/diet/feeding_type/{}", {id}), body, readerOf<AllergyModel>());
}
RequestHelper<AllergyModel> RequestHelperFactory::addDietFeedingType(const CreateBodyDietFeedingType& body) {
    return factoryWrite<AllergyModel>("POST", "BASE_URL/diet/feeding_type/", body, readerOf<AllergyModel>());
}
RequestHelper<> RequestHelperFactory::deleteDietFood(const std::string& id, const DeleteBody& body) {
    return factoryWrite<NoResult>("DELETE", endpoint("BASE_URL/diet/food_items/{}", {id}), body);
}
RequestHelper<FoodItem> RequestHelperFactory::changeDietFood(const std::string& id, const CreateBodyDietFood& body) {
    return factoryWrite<FoodItem>("PUT", endpoint("BASE_URL/diet/food_items/{}", {id}), body, readerOf<FoodItem>());
}
RequestHelper<FoodItem> RequestHelperFactory::addDietFood(const CreateBodyDietFood& body) {
    return factoryWrite<FoodItem>("POST", "BASE_URL/diet/food_items/", body, readerOf<FoodItem>());
}
RequestHelper<> RequestHelperFactory::deleteDietFoodType(const std::string& id, const DeleteBody& body) {
    return factoryWrite<NoResult>("DELETE", endpoint("BASE_URL/diet/food_category/{}", {id}), body);
}
RequestHelper<FoodCategory> RequestHelperFactory::changeDietFoodType(const std::string& id, const CreateBodyDietFoodType& body) {
    return factoryWrite<FoodCategory>("PUT", endpoint("BASE_URL/diet/food_category/{}", {id}), body, readerOf<FoodCategory>());
}
RequestHelper<FoodCategory> RequestHelperFactory::addDietFoodType(const CreateBodyDietFoodType& body) {
    return factoryWrite<FoodCategory>("POST", "BASE_URL/diet/food_category/", body, readerOf<FoodCategory>());
}
RequestHelper<NutritionPlan> RequestHelperFactory::updateNutritionPlan(const std::string& id, const CreateBodyNutritionPlan& body) {
    return factoryWrite<NutritionPlan>("PUT", endpoint("BASE_URL/diet/nutrition_plans/{}", {id}), body, readerOf<NutritionPlan>());
}
RequestHelperSearch<NutritionPlan> RequestHelperFactory::searchNutritionPlan(const BaseFilter& filter) { return factoryPost<NutritionPlan>("BASE_URL/diet/nutrition_plans/search", filter); }
RequestHelper<DietaryLogModel> RequestHelperFactory::addDietaryLog(const CreateDietaryLogBody& body) {
    return factoryWrite<DietaryLogModel>("POST", "BASE_URL/diet/dietary_logs/", body, readerOf<DietaryLogModel>());
}

std::string solrEscape(std::string_view text) {
    static constexpr std::string_view special = "+-&|!(){}[]^\"~*?:\\/ ";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (special.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

} // namespace his
