#pragma once

// The endpoints of encounters, episodes, openEHR compositions, templates and queries, one line each.

#include "core/net/pms_api.h"

namespace his {

struct OpenEhrAqlResponse;

// What the encounter repository's hand-written methods send (its plain endpoints are its members).
namespace EncounterEndpoints {

// The reply, a list whose first element is the stored map, is read from its text.
inline constexpr Call<NoResult> createEncounterComposition{"POST", "BASE_URL/encounter/encounter/composition"};
// The body is the list of EHR ids; the reply, a list of patients, is read from its text.
inline constexpr Call<NoResult> getPatientByIhrIds{"POST", "BASE_URL/encounter/patient/patients"};
inline constexpr Call<OpenEhrAqlResponse> aqlQuery{"POST", "BASE_URL/encounter/ehrbase/aql"};

} // namespace EncounterEndpoints

} // namespace his
