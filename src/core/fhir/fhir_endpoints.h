#pragma once

// The health-record exchange's endpoints, one line each. The calls to another hospital's
// address (a base from the hospital list) are built at run time.

#include <string>

#include "core/net/call.h"

namespace his {

struct FhirQueryResponse;

// What the FHIR repository's hand-written methods send (its plain endpoints are its members).
namespace FhirEndpoints {

inline constexpr Call<NoResult> searchPatientResources{"GET", "BASE_URL/report/{}/patient/{}"};
inline constexpr Call<NoResult> searchAllResources{"GET", "BASE_URL/report/{}/all"};
inline constexpr Call<NoResult> getHospitals{"GET", "BASE_URL/report/hospital"};

// POST base + "/report/api/query/execute/" + collection + "?page=0&count=" + count.
RequestHelper<FhirQueryResponse> query(const std::string& base, const std::string& collection, Json query,
                                       int count, bool withAuth);
// GET base + "/Patient/_search?identifier=" + national id + "&identifier-system=" + system,
// without the session's authorization.
RequestHelper<NoResult> patientByNationalityId(const std::string& base, const std::string& nationalId,
                                               const std::string& identifierSystem);

} // namespace FhirEndpoints

} // namespace his
