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
class ReportRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using List = QCoro::Task<std::vector<T>>;

    // Saves the results, sent as one list; the saved templates, empty when nothing was saved.
    virtual List<ArchTypeTemplate> createArchTypeResult(std::vector<CreateBodyArchTypeResult> bodies) = 0;
    virtual List<ArchType> archeTypeGetMany(std::vector<std::string> ids) = 0;
    virtual List<ArcheTypeResult> searchResult(const TemplateResultSearch& body) = 0;
    virtual List<ArchType> searchArchType(const TemplateSearchBody& body) = 0;
    virtual List<ArchTypeTemplate> searchTemplate(const TemplateSearchBody& body) = 0;
    virtual One<ArchTypeTemplate> getTemplate(std::string id) = 0;
    // The caller reads the reply ("data"."renderId").
    virtual One<NoResult> templateRender(Json body) = 0;
    virtual One<ArchType> getArchType(std::string id) = 0;
    virtual List<ArcheTypeSummary> getSummary(std::string id) = 0;
};

class ReportRepoImpl : public ReportRepo {
public:
    static ReportRepoImpl& instance();

    // The reply text as templates and as archetypes; empty when it is not a list of objects.
    static std::vector<ArchTypeTemplate> parseToTemplate(const std::optional<std::string>& body);
    static std::vector<ArchType> parseToArchType(const std::optional<std::string>& body);

    List<ArchTypeTemplate> createArchTypeResult(std::vector<CreateBodyArchTypeResult> bodies) override;
    List<ArchType> archeTypeGetMany(std::vector<std::string> ids) override;
    List<ArcheTypeResult> searchResult(const TemplateResultSearch& body) override;
    List<ArchType> searchArchType(const TemplateSearchBody& body) override;
    List<ArchTypeTemplate> searchTemplate(const TemplateSearchBody& body) override;
    One<ArchTypeTemplate> getTemplate(std::string id) override;
    One<NoResult> templateRender(Json body) override;
    One<ArchType> getArchType(std::string id) override;
    List<ArcheTypeSummary> getSummary(std::string id) override;
};

} // namespace his
