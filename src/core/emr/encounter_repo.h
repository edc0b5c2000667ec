#pragma once

// The clinical record's server area: encounters and episodes, openEHR compositions and templates,
// the template library, openEHR forms and queries.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <QCoroTask>

#include "core/emr/emr_records.h"
#include "core/net/base_repo.h"

namespace his {

struct Encounter;
struct Episode;
struct Patient;
struct TemplateResult;
struct TemplateGrouped;
struct EncounterTemplateGrouped;
struct OpenEhrForm;
struct Template;
struct TemplateLibrary;
struct OpenEhrAqlResponse;
struct CreateBodyTemplateIds;
struct CreateBodyEncounterComposition;
struct CreateBodyTemplateLibrary;
struct CreateBodyEncounterIds;
struct CreateBodyEpisode;
struct UpdateBodyEncounterStatus;

// The templates whose latest results the patient summary reads.
inline constexpr const char* kRedFlagTemplateId = "01JK84AYAEP47CCKF6G7MW35QN";
inline constexpr const char* kAllergyTemplateId = "01JK84ABGNVWTVE1NGHK49C9XP";
inline constexpr const char* kDiagnosisTemplateId = "01J1SFQ2BVE7AT1DQK11QV7KEK";
inline constexpr const char* kVitalSignTemplateId = "01JV4F3G97VT5MJQC8MNQDWFQ4";
inline constexpr const char* kChiefComplaintTemplateId = "01JJK8B0NXDYAFZ5Z6X9RCXSZH";
inline constexpr const char* kProgressNoteTemplateId = "01JPW1SCEJBZSSPZMXXAAKES9S";

// The diagnosis form's template: the DIAGNOSE_ID setting when set and not empty, else
// kDiagnosisTemplateId.
std::string diagnosisTemplateId();
// The progress-note form's template: the PROGRESS_NOTE_ID setting when set and not empty, else
// kProgressNoteTemplateId.
std::string progressNoteTemplateId();
// The progress note's path with ":replaceIndex" where a note's index goes: the PROGRESS_NOTE_KEY
// setting when set and not empty; none without it (the note cannot work then).
std::optional<std::string> progressNoteKey();
// The progress note and the diagnosis, whose forms are laid out by hand.
bool isHandBuiltTemplate(std::string_view templateId);
// The chief-complaint form's template: the CHIEF_COMPLAINT_ID setting when set and not empty,
// else kChiefComplaintTemplateId.
std::string chiefComplaintTemplateId();

// The vital-sign template: the VITAL_SIGN_ID setting, kVitalSignTemplateId without one.
std::string vitalSignTemplateId();

// The allergy template: the environment's "ALLERGY_ID" when set and not empty, else
// kAllergyTemplateId. Requests for allergies and the reader of their results both use it.
std::string allergyTemplateId();

// One stored value map of a template: what a composition save stored, or a visit's current fill.
struct StoredComposition {
    Json values = Json::object();

    // The save reply: a list whose first element is the stored map. None for an empty text, text
    // that is not JSON, and a reply that is not a list or whose first element is not a map.
    static std::optional<StoredComposition> fromSaveReply(std::string_view text);
};

class EncounterRepoImpl : public BaseRepo {
public:
    static EncounterRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // The active red flags' texts and the reply's whole map (template id → results).
    using RedFlags = std::pair<std::vector<std::string>, Json>;
    // What the patient summary shows of one template: its allergies, its active red flags, its
    // diagnoses, or (any other template) its first result map.
    using SummaryValue = std::variant<Json, std::vector<Allergy>, std::vector<std::string>, LcDiagnose>;
    using SummaryData = std::map<std::string, SummaryValue>;
    // A summary and whether the reply was read (false: the call failed or the reply was unreadable).
    struct ReadSummary {
        bool read = false;
        SummaryData data;
    };

    // Empty list and map when the call fails or the reply cannot be read.
    QCoro::Task<RedFlags> getPatientRedFlags(std::string patientId);
    static constexpr Sends<Call<TemplateResult>(const CreateBodyTemplateIds&)> getTemplateResults{
        "POST", "BASE_URL/encounter/encounter/composition/results-by-patient"};
    static constexpr Sends<Call<TemplateResult>(const CreateBodyTemplateIds&)> getCompositionResults{
        "POST", "BASE_URL/encounter/encounter/composition/results"};
    // Saves a filled template. The result is the map the server stored; none when the reply holds
    // none (an empty or unreadable body), which leaves the save a success.
    One<StoredComposition> createEncounterComposition(CreateBodyEncounterComposition body);
    // The template's current fill in the visit: the last map of the template's stored list; none
    // when it has none. A template entry that is not a list of maps fails the read.
    One<StoredComposition> getCurrentFill(std::string templateId, std::string visitId);
    static constexpr Sends<Call<TemplateResult>(const CreateBodyTemplateIds&)> getResultsMany{
        "POST", "BASE_URL/encounter/encounter/composition/results-many"};
    // One entry per template of the reply that has a result; empty when the call fails or the reply
    // cannot be read.
    QCoro::Task<SummaryData> getDataByParsed(std::string patientId, std::vector<std::string> templateIds);
    // The same request and reading, telling a failure apart from a patient without results.
    QCoro::Task<ReadSummary> getPatientSummary(std::string patientId, std::vector<std::string> templateIds);
    static constexpr Sends<Call<Encounter>(std::string, const UpdateBodyEncounterStatus&)> updateEncounterDuration{
        "PUT", "BASE_URL/encounter/encounter/{}/duration"};
    static constexpr Sends<Call<TemplateGrouped>(const CreateBodyTemplateIds&)> getEncounterTemplateElementsInputsByAbv{
        "POST", "BASE_URL/encounter/template/elements/inputs-by-abv"};
    static constexpr Sends<Call<TemplateGrouped>(const CreateBodyTemplateIds&)> getEncounterTemplateElements{
        "POST", "BASE_URL/encounter/template/elements"};
    static constexpr Sends<Call<EncounterTemplateGrouped>(const CreateBodyEncounterIds&)> getEncounterTemplates{
        "POST", "BASE_URL/encounter/encounter/templates"};
    static constexpr Sends<Call<Encounter>(std::string)> getEncounter{"GET", "BASE_URL/encounter/encounter/{}"};
    // The first result of the vital-sign template (vitalSignTemplateId); nothing when the call
    // fails or the reply holds no such result.
    QCoro::Task<std::optional<LcOpenEhrVitalSign>> getLastVitalSign(std::string patientId);
    static constexpr Sends<PageCall<OpenEhrForm>(const BaseFilter&)> searchOpenEhrForm{
        "POST", "BASE_URL/encounter/form/search"};
    static constexpr Sends<PageCall<Template>(const BaseFilter&)> searchTemplate{
        "POST", "BASE_URL/encounter/template/search"};
    static constexpr Sends<Call<Episode>(std::string)> getEpisode{"GET", "BASE_URL/main/episode/{}"};
    static constexpr Sends<Call<Episode>(const CreateBodyEpisode&)> createEpisode{"POST", "BASE_URL/main/episode/"};
    static constexpr Sends<Call<Episode>(std::string, const CreateBodyEpisode&)> updateEpisode{
        "PUT", "BASE_URL/main/episode/{}"};
    static constexpr Sends<PageCall<Episode>(const BaseFilter&)> searchEpisode{"POST", "BASE_URL/main/episode/search"};
    static constexpr Sends<Call<Template>(std::string)> getTemplate{"GET", "BASE_URL/encounter/template/{}"};
    static constexpr Sends<PageCall<TemplateLibrary>(const BaseFilter&)> searchTemplateLibrary{
        "POST", "BASE_URL/encounter/template-library/search"};
    static constexpr Sends<Call<TemplateLibrary>(const CreateBodyTemplateLibrary&)> createTemplateLibrary{
        "POST", "BASE_URL/encounter/template-library/"};
    // The patients of the given EHR ids, in reply order; empty when the call fails or the reply is
    // not a list of patients.
    QCoro::Task<std::vector<Patient>> getPatientByIhrIds(std::vector<std::string> ehrIds);
    // Runs the query text as it is given, from the row `offset` on; values from data go into it
    // through aqlLiteral (aql.h).
    One<OpenEhrAqlResponse> aqlQuery(std::string query, int limit, std::int64_t offset = 0);
    static constexpr Sends<PageCall<Encounter>(const BaseFilter&)> searchEncounter{
        "POST", "BASE_URL/encounter/encounter/search"};
};

} // namespace his
