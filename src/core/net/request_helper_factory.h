#pragma once

// Request descriptions of the shared endpoints, one builder per endpoint. Nothing is sent here:
// PmsApi and the repositories send them. Ids and dates are percent-encoded into their path
// segments; bodies go out as their writers made them; a GET carries no body.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QUrl>

#include "core/net/request_helper.h"

namespace his {

struct BaseFilter;
class BaseBody;
class DateTime;
struct CreateBodyIdsMap;
struct IdsMapResponse;
struct BaseAudit;
struct Enums;
struct CreateBodyPatient;
struct Patient;
struct ConsentFormBody;
struct AuthCreatePasswordCreateBody;
struct CreateBodyRegister;
struct RegisterResponse;
struct MergeRequest;
struct DeleteBody;
struct UpdateMergeRequest;
struct InsuranceAgency;
struct Specialty;
struct Location;
struct Organization;
struct PractitionerPackageService;
struct Equipment;
struct OrderDetails;
struct DailyAppointmentPatientCount;
struct Visit;
struct PractitionerRole;
struct SpecimenDetail;
struct CreateBodyCollect;
struct ResponseBody;
struct LabVisit;
struct CreateBodyConfirmResult;
struct LabResult;
struct CreateBodyInputResult;
struct UpdateLabNote;
struct CreateBodyLabNewOrder;
struct UpdateLabBarcode;
template <class Doc> struct SolrResponse;
struct DrgDiagnose;
struct ICD10;
struct HsSubType;
struct ElasticGeneral;
struct ElasticSearchGeneral;
struct SnomedResponse;
struct Payment;
struct Invoice;
struct PaymentOrder;
struct Refund;
struct AllergyModel;
struct CreateBodyDietFeedingType;
struct CreateBodyDietFood;
struct CreateBodyDietFoodType;
struct CreateBodyNutritionPlan;
struct CreateDietaryLogBody;
struct CreateFoodBody;
struct DietBed;
struct DietMealsTableModel;
struct DietaryLogModel;
struct FoodCalendarItem;
struct FoodCategory;
struct FoodItem;
struct NutritionPlan;
struct BloodAdverse;
struct BloodBag;
struct BloodComponentSearchBody;
struct BloodDonation;
struct BloodDonor;
struct BloodDonorExamination;
struct BloodOrder;
struct BloodOrderDash;
struct BloodRequest;
struct BloodStock;
struct BloodStockCount;
struct CreateBodyBloodDonation;
struct CreateBodyBloodRequest;
struct CreateBodyDonor;
struct StartEndDateBody;

class RequestHelperFactory {
public:
    RequestHelperFactory() = delete;

    // "BASE_URL" and "BASE_EBARIMT_URL" replaced by their configured addresses.
    static QUrl getUrl(std::string_view endpointTemplate);

    // Generic, files and application data.
    static RequestHelper<IdsMapResponse> getEntityMap(const CreateBodyIdsMap& body);
    static RequestHelper<> createRequest(const std::string& urlTemplate, Json body);
    static RequestHelperMultipart uploadFiles(std::vector<PickedFile> files);
    static RequestHelper<> updateRequest(const std::string& urlTemplate, Json body);
    static RequestHelper<> getSolr(const std::string& urlTemplate);
    static RequestHelperSearch<BaseAudit> searchAudit(const std::string& path);
    static RequestHelper<> getSystemDate();
    static RequestHelper<Enums> getEnums(const std::optional<std::string>& name = std::nullopt);

    // Patients.
    static RequestHelper<> checkPatientEMD(const std::string& nationalityId);
    static RequestHelper<Patient> createPatient(const CreateBodyPatient& body);
    static RequestHelper<Patient> inactivePatient(const std::string& id);
    static RequestHelper<Patient> activePatient(const std::string& id);
    static RequestHelper<Patient> getPatient(const std::string& id);
    static RequestHelperSearch<ConsentFormBody> searchConsentForm(const BaseFilter& filter);
    static RequestHelper<> patientAuthCreatePassword(const AuthCreatePasswordCreateBody& body);
    static RequestHelperSearch<Patient> searchPatient(const BaseFilter& filter);
    static RequestHelper<RegisterResponse> postRegister(const CreateBodyRegister& body);
    static RequestHelperSearch<MergeRequest> searchMergeRequest(const BaseFilter& filter);
    static RequestHelper<> deletePatient(const std::string& id, const DeleteBody& body);
    static RequestHelper<MergeRequest> approveMergeRequest(const std::string& id);
    static RequestHelper<MergeRequest> changeMergeRequest(const std::string& id, const UpdateMergeRequest& body);
    static RequestHelper<> deleteMergeRequest(const std::string& id, const DeleteBody& body);

    // Reference data, visits and appointments.
    static RequestHelperSearch<InsuranceAgency> searchInsuranceAgency(const BaseFilter& filter);
    static RequestHelperSearch<Specialty> searchSpeciality(const BaseFilter& filter);
    static RequestHelperSearch<Location> searchLocation(const BaseFilter& filter);
    static RequestHelper<Location> getLocation(const std::string& id);
    static RequestHelperSearch<Organization> searchOrganization(const BaseFilter& filter);
    static RequestHelperSearch<PractitionerPackageService> searchPractitionerPackageService(const BaseFilter& filter);
    static RequestHelperSearch<Equipment> searchEquipment(const BaseFilter& filter);
    static RequestHelperSearch<OrderDetails> searchOrderDetails(const BaseFilter& filter);
    static RequestHelper<Specialty> getSpecialtyById(const std::string& id);
    static RequestHelper<DailyAppointmentPatientCount> getDailyAppointmentPatientCount(const DateTime& date);
    static RequestHelper<Visit> getVisitDetail(const std::string& visitId);
    static RequestHelperSearch<PractitionerRole> searchPractitionerRole(const BaseFilter& filter);

    // Laboratory.
    static RequestHelperSearch<SpecimenDetail> analyzeVisitDetail(const std::string& id1, const std::string& id2);
    static RequestHelperSearch<SpecimenDetail> specimenDetail(const std::string& id);
    static RequestHelperSearch<SpecimenDetail> analyzeDetail(const std::string& id);
    static RequestHelper<ResponseBody> createNewCollect(const CreateBodyCollect& body);
    static RequestHelperSearch<LabVisit> searchLabVisits(const BaseFilter& filter);
    static RequestHelper<ResponseBody> confirmLabResult(const CreateBodyConfirmResult& body);
    static RequestHelper<ResponseBody> retestLabResult(const CreateBodyConfirmResult& body);
    static RequestHelperSearch<LabResult> getLabResult(const BaseFilter& filter);
    static RequestHelper<ResponseBody> inputLabResult(const CreateBodyInputResult& body);
    static RequestHelper<ResponseBody> updateLabNote(const UpdateLabNote& body);
    static RequestHelper<> createNewLabOrder(const CreateBodyLabNewOrder& body);
    static RequestHelper<ResponseBody> updateLabBarcode(const UpdateLabBarcode& body);

    // Search indexes and terminology. The ICD-10 ids are escaped for the index query; the
    // caller-given queries of getHsSubType and getDrgDiagnose are sent as written (callers escape
    // typed text with solrEscape).
    static RequestHelper<SolrResponse<ICD10>> searchICD10ByIds(const std::vector<std::string>& ids);
    static RequestHelperSearch<Patient> searchElasticPatient(const BaseFilter& filter);
    static RequestHelper<SolrResponse<HsSubType>> getHsSubType(const std::string& query);
    static RequestHelperSearch<ElasticGeneral> searchElasticGeneral(const BaseFilter& filter);
    static RequestHelper<SolrResponse<DrgDiagnose>> getDrgDiagnose(const std::string& query);
    static RequestHelperSearch<ElasticSearchGeneral> searchGeneral(const BaseFilter& filter);
    static RequestHelper<SnomedResponse> getBodySite();
    static RequestHelperSearch<Organization> searchElasticOrganization(const BaseFilter& filter);
    static RequestHelperSearch<Specialty> searchElasticSpecialty(const BaseFilter& filter);

    // Billing.
    static RequestHelper<Payment> findFirstByPaymentId(const std::string& paymentId);
    static RequestHelper<Invoice> getInvoicePayment();
    static RequestHelperSearch<Invoice> searchInvoice(const BaseFilter& filter);
    static RequestHelper<PaymentOrder> findByPaymentOrderId(const std::string& id);
    static RequestHelperSearch<PaymentOrder> searchPaymentOrder(const BaseFilter& filter);
    static RequestHelperSearch<Refund> searchRefund(const BaseFilter& filter);

    // Blood bank. The server's paths mix capitalised and lower-case names; they are sent so.
    static RequestHelperSearch<BloodAdverse> searchBloodAdverse(const BaseFilter& filter);
    static RequestHelper<BloodAdverse> updateBloodAdverse(const std::string& id, const BloodAdverse& body);
    static RequestHelper<BloodAdverse> createBloodAdverse(const BloodAdverse& body);
    static RequestHelper<> deleteBloodAdverse(const std::string& id, const DeleteBody& body);
    static RequestHelper<BloodStockCount> searchBloodComponentCount(const BloodComponentSearchBody& body);
    static RequestHelper<BloodOrderDash> searchBloodOrderDash(const StartEndDateBody& body);
    static RequestHelper<BloodStockCount> searchBloodComponentStat(const StartEndDateBody& body);
    static RequestHelperSearch<BloodOrder> searchBloodOrder(const BaseFilter& filter);
    static RequestHelper<BloodOrder> updateBloodOrder(const std::string& id, const BloodOrder& body);
    static RequestHelper<BloodOrder> createBloodOrder(const BloodOrder& body);
    static RequestHelperSearch<BloodDonation> searchBloodDonation(const BaseFilter& filter);
    static RequestHelper<> deleteBloodDonation(const std::string& id, const DeleteBody& body);
    static RequestHelper<BloodDonation> updateBloodDonation(const std::string& id, const CreateBodyBloodDonation& body);
    static RequestHelperSearch<BloodDonor> searchDonor(const BaseFilter& filter);
    static RequestHelper<BloodDonor> createDonor(const CreateBodyDonor& body);
    static RequestHelper<> deleteDonor(const std::string& id, const DeleteBody& body);
    static RequestHelper<BloodDonor> updateDonor(const std::string& id, const CreateBodyDonor& body);
    static RequestHelper<BloodDonorExamination> createBloodDonorExamination(const BloodDonorExamination& body);
    static RequestHelperSearch<BloodRequest> searchBloodRequest(const BaseFilter& filter);
    static RequestHelper<> deleteBloodRequest(const std::string& id, const DeleteBody& body);
    static RequestHelper<BloodRequest> updateBloodRequest(const std::string& id, const CreateBodyBloodRequest& body);
    static RequestHelper<BloodStock> createBloodStock(const BloodStock& body);
    static RequestHelperSearch<BloodStock> searchBloodStock(const BaseFilter& filter);
    static RequestHelper<BloodStock> updateBloodStock(const std::string& id, const BloodStock& body);
    static RequestHelperSearch<BloodDonorExamination> searchBloodDonorExamination(const BaseFilter& filter);
    static RequestHelper<> deleteBloodDonorExamination(const std::string& id, const DeleteBody& body);
    static RequestHelper<BloodDonorExamination> updateBloodDonorExamination(const std::string& id, const BloodDonorExamination& body);
    static RequestHelper<BloodDonation> createBloodDonation(const CreateBodyBloodDonation& body);
    static RequestHelperSearch<BloodBag> searchBloodBag(const BaseFilter& filter);
    static RequestHelper<BloodRequest> createBloodRequest(const CreateBodyBloodRequest& body);

    // Diet. The meal counts send the map as given.
    static RequestHelper<FoodCalendarItem> updateFoodItems(const CreateFoodBody& body);
    static RequestHelperSearch<FoodCategory> searchFoodCategory(const BaseFilter& filter);
    static RequestHelperSearch<FoodItem> searchFoodItems(const BaseFilter& filter);
    static RequestHelperSearch<FoodCalendarItem> searchFoodCalendar(const BaseFilter& filter);
    static RequestHelperSearch<DietMealsTableModel> searchNutritionPlanCategory(Json body);
    static RequestHelperSearch<DietMealsTableModel> searchNutritionPlanCategoryWard(Json body);
    static RequestHelperSearch<DietaryLogModel> searchDietaryLog(const BaseFilter& filter);
    static RequestHelper<NutritionPlan> getNutritionPlan(const std::string& id);
    static RequestHelper<NutritionPlan> createNutritionPlan(const CreateBodyNutritionPlan& body);
    static RequestHelperSearch<AllergyModel> searchFeedingType(const BaseFilter& filter);
    static RequestHelperSearch<DietBed> searchDietRoom(const BaseFilter& filter);
    static RequestHelperSearch<DietBed> searchDietWard(const BaseFilter& filter);
    static RequestHelper<> deleteDietFeedingType(const std::string& id, const DeleteBody& body);
    static RequestHelper<AllergyModel> changeDietFeedingType(const std::string& id, const CreateBodyDietFeedingType& body);
    static RequestHelper<AllergyModel> addDietFeedingType(const CreateBodyDietFeedingType& body);
    static RequestHelper<> deleteDietFood(const std::string& id, const DeleteBody& body);
    static RequestHelper<FoodItem> changeDietFood(const std::string& id, const CreateBodyDietFood& body);
    static RequestHelper<FoodItem> addDietFood(const CreateBodyDietFood& body);
    static RequestHelper<> deleteDietFoodType(const std::string& id, const DeleteBody& body);
    static RequestHelper<FoodCategory> changeDietFoodType(const std::string& id, const CreateBodyDietFoodType& body);
    static RequestHelper<FoodCategory> addDietFoodType(const CreateBodyDietFoodType& body);
    static RequestHelper<NutritionPlan> updateNutritionPlan(const std::string& id, const CreateBodyNutritionPlan& body);
    static RequestHelperSearch<NutritionPlan> searchNutritionPlan(const BaseFilter& filter);
    static RequestHelper<DietaryLogModel> addDietaryLog(const CreateDietaryLogBody& body);
};

// Text with the search index's query characters (+ - & | ! ( ) { } [ ] ^ " ~ * ? : \ / and the
// blank) escaped by a backslash, so typed text stays one term.
std::string solrEscape(std::string_view text);

} // namespace his
