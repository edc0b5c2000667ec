#pragma once

// The server's template management: the system's own archetypes and archetype templates, the
// stored archetype results and their summaries, and the document service that renders a filled
// archetype template.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct ArchType;
struct ArchTypeTemplate;
struct ArcheTypeResult;
struct ArcheTypeSummary;
struct CreateBodyArchTypeResult;
struct TemplateResultSearch;
struct TemplateSearchBody;

// The list calls give an empty list when the call failed or the reply is not a JSON list of
// objects.
class ReportRepoImpl : public BaseRepo {
public:
    static ReportRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using List = QCoro::Task<std::vector<T>>;

    // Saves the results, sent as one list; the saved templates, empty when nothing was saved.
    List<ArchTypeTemplate> createArchTypeResult(std::vector<CreateBodyArchTypeResult> bodies);
    List<ArchType> archeTypeGetMany(std::vector<std::string> ids);
    List<ArcheTypeResult> searchResult(const TemplateResultSearch& body);
    List<ArchType> searchArchType(const TemplateSearchBody& body);
    List<ArchTypeTemplate> searchTemplate(const TemplateSearchBody& body);
    static constexpr Sends<Call<ArchTypeTemplate>(std::string)> getTemplate{"GET", "BASE_URL/report/tm/template/{}"};
    // The caller reads the reply ("data"."renderId").
    static constexpr Sends<Call<NoResult>(Json)> templateRender{"POST", "BASE_URL/documentserverapi/render/"};
    static constexpr Sends<Call<ArchType>(std::string)> getArchType{"GET", "BASE_URL/report/tm/archetype/{}"};
    List<ArcheTypeSummary> getSummary(std::string id);

    // The reply text as templates and as archetypes; empty when it is not a list of objects.
    static std::vector<ArchTypeTemplate> parseToTemplate(const std::optional<std::string>& body);
    static std::vector<ArchType> parseToArchType(const std::optional<std::string>& body);
};

} // namespace his
