/*
 * Holds constant descriptions of the patient requests: method, address, and the type the reply is
 * read as. Calling one with the ids for its "{}" places and, where needed, a body gives a request
 * that the repository passes to send. Nothing is sent from here.
 */
#pragma once

// The patient registry's endpoints, one line each.

#include "core/net/pms_api.h"

namespace his {

// Names are enough here, since these types only serve as template arguments. Code that reads a
// reply needs the full type.
struct Patient;
struct ConsentFormBody;
struct RegisterResponse;
struct MergeRequest;
struct City;

namespace RequestHelperFactory {

// Has no result type; PatientRepoImpl::checkPatientEMD rebuilds the request with bool as its
// result.
inline constexpr Call<> checkPatientEMD{"GET", "BASE_URL/main/patient/check-emd/{}", {}, BodyRule::asGiven};
inline constexpr Call<Patient> createPatient{"POST", "BASE_URL/main/patient/", {}, BodyRule::asGiven};
inline constexpr Call<Patient> inactivePatient{"PUT", "BASE_URL/main/patient/{}/inactive", "patients", BodyRule::asGiven};
inline constexpr Call<Patient> activePatient{"PUT", "BASE_URL/main/patient/{}/active", "patients", BodyRule::asGiven};
inline constexpr Call<Patient> getPatient{"GET", "BASE_URL/main/patient/{}", {}, BodyRule::asGiven};
inline constexpr PageCall<ConsentFormBody> searchConsentForm{"POST", "BASE_URL/main/consent-form/search"};
inline constexpr Call<NoResult> patientAuthCreatePassword{"POST", "BASE_URL/main/patient/auth/password", {}, BodyRule::asGiven};
inline constexpr PageCall<Patient> searchPatient{"POST", "BASE_URL/main/patient/search", "patients"};
inline constexpr Call<RegisterResponse> postRegister{"POST", "BASE_URL/main/patient/check-register-number", {}, BodyRule::asGiven};
inline constexpr PageCall<MergeRequest> searchMergeRequest{"POST", "BASE_URL/main/patient-merge-request/search"};
// Called with a body as well as the id, although the method is DELETE.
inline constexpr Call<NoResult> deletePatient{"DELETE", "BASE_URL/main/patient/{}", {}, BodyRule::asGiven};
// Differs from changeMergeRequest by the "/approved" ending and is called with the id alone.
inline constexpr Call<MergeRequest> approveMergeRequest{"PUT", "BASE_URL/main/patient-merge-request/{}/approved", {}, BodyRule::asGiven};
inline constexpr Call<MergeRequest> changeMergeRequest{"PUT", "BASE_URL/main/patient-merge-request/{}", {}, BodyRule::asGiven};
inline constexpr Call<NoResult> deleteMergeRequest{"DELETE", "BASE_URL/main/patient-merge-request/{}", {}, BodyRule::asGiven};
inline constexpr PageCall<Patient> searchElasticPatient{"POST", "BASE_URL/elastic/patient/search"};

} // namespace RequestHelperFactory

namespace PmsApi {

// The constant itself is the template argument, so it has to stay constexpr.
inline constexpr Sending<RequestHelperFactory::patientAuthCreatePassword> patientAuthCreatePassword{};
inline constexpr Sending<RequestHelperFactory::searchMergeRequest> searchMergeRequest{};

} // namespace PmsApi

// What the patient repository's hand-written methods send (its plain endpoints are its members).
namespace PatientEndpoints {

inline constexpr Call<> generateNationalityId{"GET", "BASE_URL/main/patient/generate-nationality-id"};
// Called with an empty JSON object when there is nothing to filter by.
inline constexpr PageCall<City> fetchCity{"POST", "BASE_URL/main/master-location/city"};

// The quick registration at another hospital: its address, no "Authorization" header.
RequestHelper<Patient> publicPatientQuickRegister(const std::string& url, const BaseBody& body);

} // namespace PatientEndpoints

} // namespace his
