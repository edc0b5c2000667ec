#pragma once

// The endpoints of encounters, episodes, openEHR compositions, templates and queries, one line each.

#include "core/net/pms_api.h"

namespace his {

struct Encounter;
struct Episode;
struct TemplateResult;
struct TemplateGrouped;
struct EncounterTemplateGrouped;
struct OpenEhrForm;
struct Template;
struct TemplateLibrary;
struct OpenEhrAqlResponse;

// The encounter repository's own endpoints.
namespace EncounterEndpoints {

inline constexpr Call<TemplateResult> getTemplateResults{"POST", "BASE_URL/encounter/encounter/composition/results-by-patient"};
inline constexpr Call<TemplateResult> getCompositionResults{"POST", "BASE_URL/encounter/encounter/composition/results"};
// The reply is a list; the template form reads the saved composition from its text.
inline constexpr Call<NoResult> createEncounterComposition{"POST", "BASE_URL/encounter/encounter/composition"};
inline constexpr Call<TemplateResult> getResultsMany{"POST", "BASE_URL/encounter/encounter/composition/results-many"};
inline constexpr Call<Encounter> updateEncounterDuration{"PUT", "BASE_URL/encounter/encounter/{}/duration"};
inline constexpr Call<TemplateGrouped> getEncounterTemplateElementsInputsByAbv{"POST", "BASE_URL/encounter/template/elements/inputs-by-abv"};
inline constexpr Call<TemplateGrouped> getEncounterTemplateElements{"POST", "BASE_URL/encounter/template/elements"};
inline constexpr Call<EncounterTemplateGrouped> getEncounterTemplates{"POST", "BASE_URL/encounter/encounter/templates"};
inline constexpr Call<Encounter> getEncounter{"GET", "BASE_URL/encounter/encounter/{}"};
inline constexpr PageCall<OpenEhrForm> searchOpenEhrForm{"POST", "BASE_URL/encounter/form/search"};
inline constexpr PageCall<Template> searchTemplate{"POST", "BASE_URL/encounter/template/search"};
inline constexpr Call<Episode> getEpisode{"GET", "BASE_URL/main/episode/{}"};
inline constexpr Call<Episode> createEpisode{"POST", "BASE_URL/main/episode/"};
inline constexpr Call<Episode> updateEpisode{"PUT", "BASE_URL/main/episode/{}"};
inline constexpr PageCall<Episode> searchEpisode{"POST", "BASE_URL/main/episode/search"};
inline constexpr Call<Template> getTemplate{"GET", "BASE_URL/encounter/template/{}"};
inline constexpr PageCall<TemplateLibrary> searchTemplateLibrary{"POST", "BASE_URL/encounter/template-library/search"};
inline constexpr Call<TemplateLibrary> createTemplateLibrary{"POST", "BASE_URL/encounter/template-library/"};
// The body is the list of EHR ids; the reply, a list of patients, is read from its text.
inline constexpr Call<NoResult> getPatientByIhrIds{"POST", "BASE_URL/encounter/patient/patients"};
inline constexpr Call<OpenEhrAqlResponse> aqlQuery{"POST", "BASE_URL/encounter/ehrbase/aql"};
inline constexpr PageCall<Encounter> searchEncounter{"POST", "BASE_URL/encounter/encounter/search"};

} // namespace EncounterEndpoints

} // namespace his
