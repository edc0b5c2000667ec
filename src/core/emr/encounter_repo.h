#pragma once

// The clinical record's server area: encounters and episodes, openEHR compositions and templates,
// the template library, openEHR forms and queries.

#include <map>
#include <optional>
#include <string>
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

// The vital-sign template: the VITAL_SIGN_ID setting, kVitalSignTemplateId without one.
std::string vitalSignTemplateId();

// The allergy template: the environment's "ALLERGY_ID" when set and not empty, else
// kAllergyTemplateId. Requests for allergies and the reader of their results both use it.
std::string allergyTemplateId();

class EncounterRepo : public BaseRepo {
public:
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
    virtual QCoro::Task<RedFlags> getPatientRedFlags(std::string patientId) = 0;
    virtual One<TemplateResult> getTemplateResults(const CreateBodyTemplateIds& body) = 0;
    virtual One<TemplateResult> getCompositionResults(const CreateBodyTemplateIds& body) = 0;
    // No result: the reply text is a list whose first element is the saved composition.
    virtual One<NoResult> createEncounterComposition(const CreateBodyEncounterComposition& body) = 0;
    virtual One<TemplateResult> getResultsMany(const CreateBodyTemplateIds& body) = 0;
    // One entry per template of the reply that has a result; empty when the call fails or the reply
    // cannot be read.
    virtual QCoro::Task<SummaryData> getDataByParsed(std::string patientId, std::vector<std::string> templateIds) = 0;
    // The same request and reading, telling a failure apart from a patient without results.
    virtual QCoro::Task<ReadSummary> getPatientSummary(std::string patientId, std::vector<std::string> templateIds) = 0;
    virtual One<Encounter> updateEncounterDuration(std::string id, const UpdateBodyEncounterStatus& body) = 0;
    virtual One<TemplateGrouped> getEncounterTemplateElementsInputsByAbv(const CreateBodyTemplateIds& body) = 0;
    virtual One<TemplateGrouped> getEncounterTemplateElements(const CreateBodyTemplateIds& body) = 0;
    virtual One<EncounterTemplateGrouped> getEncounterTemplates(const CreateBodyEncounterIds& body) = 0;
    virtual One<Encounter> getEncounter(std::string id) = 0;
    // The first result of the vital-sign template (vitalSignTemplateId); nothing when the call
    // fails or the reply holds no such result.
    virtual QCoro::Task<std::optional<LcOpenEhrVitalSign>> getLastVitalSign(std::string patientId) = 0;
    virtual Page<OpenEhrForm> searchOpenEhrForm(const BaseFilter& filter) = 0;
    virtual Page<Template> searchTemplate(const BaseFilter& filter) = 0;
    virtual One<Episode> getEpisode(std::string id) = 0;
    virtual One<Episode> createEpisode(const CreateBodyEpisode& body) = 0;
    virtual One<Episode> updateEpisode(std::string id, const CreateBodyEpisode& body) = 0;
    virtual Page<Episode> searchEpisode(const BaseFilter& filter) = 0;
    virtual One<Template> getTemplate(std::string id) = 0;
    virtual Page<TemplateLibrary> searchTemplateLibrary(const BaseFilter& filter) = 0;
    virtual One<TemplateLibrary> createTemplateLibrary(const CreateBodyTemplateLibrary& body) = 0;
    // The patients of the given EHR ids, in reply order; empty when the call fails or the reply is
    // not a list of patients.
    virtual QCoro::Task<std::vector<Patient>> getPatientByIhrIds(std::vector<std::string> ehrIds) = 0;
    // Runs the query text as it is given; values from data go into it through aqlLiteral (aql.h).
    virtual One<OpenEhrAqlResponse> aqlQuery(std::string query, int limit) = 0;
    virtual Page<Encounter> searchEncounter(const BaseFilter& filter) = 0;
};

class EncounterRepoImpl : public EncounterRepo {
public:
    static EncounterRepoImpl& instance();

    QCoro::Task<RedFlags> getPatientRedFlags(std::string patientId) override;
    One<TemplateResult> getTemplateResults(const CreateBodyTemplateIds& body) override;
    One<TemplateResult> getCompositionResults(const CreateBodyTemplateIds& body) override;
    One<NoResult> createEncounterComposition(const CreateBodyEncounterComposition& body) override;
    One<TemplateResult> getResultsMany(const CreateBodyTemplateIds& body) override;
    QCoro::Task<SummaryData> getDataByParsed(std::string patientId, std::vector<std::string> templateIds) override;
    QCoro::Task<ReadSummary> getPatientSummary(std::string patientId, std::vector<std::string> templateIds) override;
    One<Encounter> updateEncounterDuration(std::string id, const UpdateBodyEncounterStatus& body) override;
    One<TemplateGrouped> getEncounterTemplateElementsInputsByAbv(const CreateBodyTemplateIds& body) override;
    One<TemplateGrouped> getEncounterTemplateElements(const CreateBodyTemplateIds& body) override;
    One<EncounterTemplateGrouped> getEncounterTemplates(const CreateBodyEncounterIds& body) override;
    One<Encounter> getEncounter(std::string id) override;
    QCoro::Task<std::optional<LcOpenEhrVitalSign>> getLastVitalSign(std::string patientId) override;
    Page<OpenEhrForm> searchOpenEhrForm(const BaseFilter& filter) override;
    Page<Template> searchTemplate(const BaseFilter& filter) override;
    One<Episode> getEpisode(std::string id) override;
    One<Episode> createEpisode(const CreateBodyEpisode& body) override;
    One<Episode> updateEpisode(std::string id, const CreateBodyEpisode& body) override;
    Page<Episode> searchEpisode(const BaseFilter& filter) override;
    One<Template> getTemplate(std::string id) override;
    Page<TemplateLibrary> searchTemplateLibrary(const BaseFilter& filter) override;
    One<TemplateLibrary> createTemplateLibrary(const CreateBodyTemplateLibrary& body) override;
    QCoro::Task<std::vector<Patient>> getPatientByIhrIds(std::vector<std::string> ehrIds) override;
    One<OpenEhrAqlResponse> aqlQuery(std::string query, int limit) override;
    Page<Encounter> searchEncounter(const BaseFilter& filter) override;
};

} // namespace his
