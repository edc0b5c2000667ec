#pragma once

// Bodies of the clinical templates, archetype results, template library and batch jobs, and the
// small records that dashboards and the patient screens share.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/base/date_time.h"

namespace his {

// One saved openEHR composition in its flat form (node path → value).
struct CreateBodyEncounterComposition : BaseBody {
    HIS_BODY(CreateBodyEncounterComposition, BaseBody)
    std::optional<std::string> templateId;
    std::optional<std::string> visitId;
    std::optional<Json> data;

    // The composition of a template's map for a visit.
    static CreateBodyEncounterComposition of(std::string templateId, std::optional<std::string> visitId, Json data);
};

// One entered value of an archetype result.
struct CreateBodyArchTypeResultItem {
    CreateBodyArchTypeResultItem(DateTime dateCreated, Json value)
        : dateCreated(dateCreated), value(std::move(value)) {}
    DateTime dateCreated;
    Json value;
    // {"dateCreated", "value"}.
    Json toJson() const;
};

// The results of one archetype for one patient; always sent inside a list.
struct CreateBodyArchTypeResult : BaseBody {
    HIS_BODY(CreateBodyArchTypeResult, BaseBody)
    explicit CreateBodyArchTypeResult(DateTime resultDate) : resultDate(resultDate) {}
    std::optional<std::string> archetypeId;
    std::optional<std::string> patientId;
    std::optional<std::string> episodeId;
    std::optional<std::string> visitId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> serviceId;
    std::optional<std::string> serviceRequestId;
    std::optional<Json> sequence;
    std::optional<std::string> resultType;
    DateTime resultDate;
    // One map per entered value: {element key: item}.
    std::vector<std::pair<std::string, CreateBodyArchTypeResultItem>> results;
};

// Search of stored archetype results.
struct TemplateResultSearch : BaseBody {
    HIS_BODY(TemplateResultSearch, BaseBody)
    std::optional<std::vector<std::string>> archetypeIds;
    std::optional<std::vector<std::string>> patientIds;
    std::optional<std::vector<std::string>> visitIds;
    std::optional<std::vector<std::string>> serviceIds;
    std::optional<Json> description, fhirResourceType;
    std::optional<Json> code, label, version, emd, required, summary, page, size, sortBy, sortDir;
};

// Search of archetype and template definitions.
struct TemplateSearchBody : BaseBody {
    HIS_BODY(TemplateSearchBody, BaseBody)
    std::optional<std::string> code;
    std::optional<std::string> name;
    std::optional<bool> mandatory;
    std::optional<std::string> archetypeId;
    std::optional<std::int64_t> page;
    std::optional<std::int64_t> size;
    std::optional<std::string> sortBy;
    std::optional<std::string> sortDir;
    std::optional<std::string> label;
    std::optional<bool> deleted;
};

// The templates whose results or elements are asked for.
struct CreateBodyTemplateIds : BaseBody {
    HIS_BODY(CreateBodyTemplateIds, BaseBody)
    std::optional<std::vector<std::string>> templateIds;
    std::optional<std::string> encounterId;
    std::optional<std::string> patientId;
    std::optional<std::vector<std::string>> encounterIds;
};

// A filled template saved under a name; "data" goes out as JSON text.
struct CreateBodyTemplateLibrary : BaseBody {
    HIS_BODY(CreateBodyTemplateLibrary, BaseBody)
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> templateId;
    std::optional<std::string> practitionerId;
    std::optional<Json> data;
};

// Copies a patient's records from another hospital.
struct CreateBodyBatchJob : BaseBody {
    HIS_BODY(CreateBodyBatchJob, BaseBody)
    std::optional<std::string> patientId;
    std::optional<std::string> hospitalId;
    std::optional<std::string> patientRd;
};

// A message posted to an ERP chat channel.
struct CreateBodyMessage : BaseBody {
    HIS_BODY(CreateBodyMessage, BaseBody)
    CreateBodyMessage(std::int64_t authorId, std::int64_t resId) : authorId(authorId), resId(resId) {}
    std::int64_t authorId;
    std::optional<Json> emailFrom;
    std::optional<std::string> body;
    std::int64_t resId;
    std::optional<Json> subtypeId;
};

// {startDate, endDate} of dashboard questions; each caller formats its dates.
struct StartEndDateBody : BaseBody {
    HIS_BODY(StartEndDateBody, BaseBody)
    StartEndDateBody() = default;
    StartEndDateBody(std::optional<std::string> startDate, std::optional<std::string> endDate)
        : startDate(std::move(startDate)), endDate(std::move(endDate)) {}
    std::optional<std::string> startDate;
    std::optional<std::string> endDate;
};

// One row of a dashboard block.
struct Datum : BaseBody {
    HIS_BODY(Datum, BaseBody)
    explicit Datum(std::int64_t count, std::optional<std::string> triageCategory = std::nullopt)
        : count(count), triageCategory(std::move(triageCategory)) {}
    std::int64_t count;
    std::optional<std::string> triageCategory;
};

// A block of dashboard counts shaped like a list page.
struct DashBlockModel : BaseBody {
    HIS_BODY(DashBlockModel, BaseBody)
    std::optional<std::int64_t> page;
    std::optional<std::int64_t> count;
    std::optional<std::int64_t> totalPage;
    std::optional<std::int64_t> totalCount;
    std::optional<std::vector<Datum>> data;
};

} // namespace his
