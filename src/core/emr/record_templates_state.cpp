/*
 * Loads two separate sets of templates for a record. One holder reads the mandatory templates,
 * maps each to its archetype ids, and uses that map both to search the visit's results and to file
 * them. The other reads the templates filled in the visit, then fetches elements and inputs for
 * the ids it collected and hands the inputs to the explorer and the application state. A load
 * takes a ticket first and tests it after an await before writing members, and an exception is
 * logged while data read earlier stays.
 */
#include "core/emr/record_templates_state.h"

#include <algorithm>
#include <exception>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/log.h"
#include "core/base/workstation_keys.h"
#include "core/emr/encounter_bodies.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/record_explorer_provider.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/templates/report_repo.h"
#include "core/templates/template_bodies.h"

namespace his {
namespace {
namespace HIS_LOCAL {

TemplateSearchBody mandatoryTemplates() {
    TemplateSearchBody body;
    body.mandatory = true;
    body.deleted = false;
    return body;
}

TemplateResultSearch resultSearch(std::vector<std::string> archetypeIds, std::string visitId) {
    TemplateResultSearch body;
    body.archetypeIds = std::move(archetypeIds);
    body.visitIds = std::vector<std::string>{std::move(visitId)};
    return body;
}

CreateBodyEncounterIds encounterOnly(const std::string& visitId) {
    return CreateBodyEncounterIds(std::vector<std::string>{visitId});
}

CreateBodyTemplateIds templatesOnly(const std::vector<std::string>& ids) {
    CreateBodyTemplateIds body;
    body.templateIds = ids;
    return body;
}

// A template without a name is never before another; a missing other name counts as "".
bool nameBefore(const ArchTypeTemplate& a, const ArchTypeTemplate& b) {
    if (!a.name) return false;
    return *a.name < b.name.value_or(std::string());
}

// Anything but a JSON object, null included, gives an empty map.
std::map<std::string, Json> entriesOf(const Json& map) {
    std::map<std::string, Json> out;
    if (map.is_object())
        for (const auto& [key, value] : map.items()) out[key] = value;
    return out;
}

} // namespace HIS_LOCAL
} // namespace

bool templateSettingIsTrue(const workstation::FlagSetting& setting) {
    if (!Injector::instance().hasSharedPref()) return false;
    return sharedPref().isUserLocalConfigTrue(setting);
}

EmrArchTypeTemplatesState::EmrArchTypeTemplatesState(EMRType type, std::optional<std::string> visitId, QObject* parent)
    : QObject(parent), type_(type), visitId_(std::move(visitId)) {}

std::string EmrArchTypeTemplatesState::idOf(const ArchTypeTemplate& record) { return record.id.value_or(std::string()); }

std::vector<std::string> EmrArchTypeTemplatesState::archetypeIdsOf(const ArchTypeTemplate& record) {
    std::vector<std::string> ids;
    ids.reserve(record.archetypes.size());
    for (const ArchetypeElement& archetype : record.archetypes) ids.push_back(archetype.archetypeId.value_or(std::string()));
    return ids;
}

bool EmrArchTypeTemplatesState::isFilled(const std::string& templateId) const {
    const auto it = results_.find(templateId);
    return it != results_.end() && !it->second.empty();
}

QCoro::Task<void> EmrArchTypeTemplatesState::start() {
    const LoadSlot::Ticket ticket = templateSlot_.begin();
    autoSave_ = templateSettingIsTrue(workstation::emrTemplateAutoSave);
    showAsDialog_ = templateSettingIsTrue(workstation::emrTemplateShowAsDialog);
    try {
        std::vector<ArchTypeTemplate> found =
            co_await ReportRepoImpl::instance().searchTemplate(HIS_LOCAL::mandatoryTemplates());
        if (!ticket) co_return;
        // An empty reply keeps the templates and archetype ids already held, and starts no result
        // search.
        if (!found.empty()) {
            std::stable_sort(found.begin(), found.end(), HIS_LOCAL::nameBefore);
            templates_ = std::move(found);
            // Rebuilt after the sort and before getResult, which reads this list twice: for the
            // ids to search and, in its order, for the template that owns a result.
            archetypeIds_.clear();
            for (const ArchTypeTemplate& record : templates_)
                archetypeIds_.emplace_back(idOf(record), archetypeIdsOf(record));
            (void)getResult();
            // Announces the templates while isLoading is still true; the signal at the end tells
            // that loading is over.
            emit changed();
        }
    } catch (const std::exception& e) {
        diag::printError(std::string("Mandatory templates failed: ") + e.what());
        // A throw from the await skips the ticket test above, so it is repeated here before the
        // loading flag is written.
        if (!ticket) co_return;
    }
    isLoading_ = false;
    emit changed();
}

QCoro::Task<void> EmrArchTypeTemplatesState::getResult() {
    if (!visitId_) co_return;
    const LoadSlot::Ticket ticket = resultSlot_.begin();
    std::vector<std::string> ids;
    // All templates share one search. An archetype held by two of them is sent twice: T1 with a
    // and b, T2 with b and c give a, b, b, c.
    for (const auto& [templateId, archetypes] : archetypeIds_) ids.insert(ids.end(), archetypes.begin(), archetypes.end());
    try {
        const std::vector<ArcheTypeResult> found =
            co_await ReportRepoImpl::instance().searchResult(HIS_LOCAL::resultSearch(std::move(ids), *visitId_));
        if (!ticket) co_return;
        for (const ArcheTypeResult& result : found) {
            const std::string archetypeId = result.archetypeId.value_or(std::string());
            // Stays "" when no template holds the archetype, so such a result lands under the same
            // key as a template without an id.
            std::string owner;
            for (const auto& [templateId, archetypes] : archetypeIds_)
                if (std::find(archetypes.begin(), archetypes.end(), archetypeId) != archetypes.end()) {
                    // The first match wins: if T1 holds a and b and T2 holds b and c, a result for
                    // b is filed under T1 alone, and T2 does not count as filled by it.
                    owner = templateId;
                    break;
                }
            results_[owner][archetypeId] = result.toJson();
        }
        if (!found.empty()) emit changed();
    } catch (const std::exception& e) {
        diag::printError(std::string("Template results failed: ") + e.what());
    }
}

EmrTemplatesState::EmrTemplatesState(std::string visitId, QPointer<RecordExplorerProvider> explorer, QObject* parent)
    : QObject(parent), visitId_(std::move(visitId)), explorer_(std::move(explorer)) {}

QCoro::Task<void> EmrTemplatesState::start() {
    // This one ticket covers both stages: it is handed on to loadElementsAndInputs, which begins
    // no load of its own.
    const LoadSlot::Ticket ticket = slot_.begin();
    autoSave_ = templateSettingIsTrue(workstation::emrTemplateAutoSave);
    try {
        const auto reply = co_await EncounterRepoImpl::instance().getEncounterTemplates(HIS_LOCAL::encounterOnly(visitId_));
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        // Cleared only once a good reply is in hand, so a failed read keeps the earlier lists.
        // Both are refilled together, so the same index means the same template in each.
        items_.clear();
        templateIds_.clear();
        for (const auto& [group, filledTemplates] : reply.result->groups) {
            for (const EncounterTemplate& filled : filledTemplates) {
                FilledTemplateItem item{filled.id.value_or(""), filled.name.value_or("")};
                // The id is copied before the item is moved from on the next line; swapping the
                // two would record a moved-from string.
                templateIds_.push_back(item.childId);
                items_.push_back(std::move(item));
            }
        }
        // Sent before the elements and inputs are requested, so a listener cannot count on them
        // being there yet.
        emit itemsRead();
        emit changed();
    } catch (const std::exception& e) {
        diag::printError(std::string("Filled templates failed: ") + e.what());
        // Without a fresh list of ids there is nothing to ask elements for, so the second stage is
        // skipped.
        co_return;
    }
    co_await loadElementsAndInputs(ticket);
}

QCoro::Task<void> EmrTemplatesState::loadElementsAndInputs(LoadSlot::Ticket ticket) {
    isLoading_ = true;
    emit changed();
    const CreateBodyTemplateIds body = HIS_LOCAL::templatesOnly(templateIds_);
    try {
        const auto elements = co_await EncounterRepoImpl::instance().getEncounterTemplateElements(body);
        if (!ticket) co_return;
        // Elements are replaced only by an object; any other reply leaves the earlier ones. A
        // failure here does not stop the inputs from being requested.
        if (elements.isSuccess && elements.result && elements.result->raw.is_object()) elements_ = elements.result->raw;
        const auto inputs = co_await EncounterRepoImpl::instance().getEncounterTemplateElementsInputsByAbv(body);
        if (!ticket) co_return;
        if (inputs.isSuccess && inputs.result) inputs_ = inputs.result->raw;
        // When this reply was unsuccessful, inputs from an earlier read are handed on again; with
        // none at all, an empty object is.
        const Json handed = inputs_ ? *inputs_ : Json::object();
        // The explorer is optional and merges the entries into those it has, while the application
        // state is given the whole value.
        if (explorer_) explorer_->addTemplateInputs(HIS_LOCAL::entriesOf(handed));
        if (AppProviders* providers = AppProviders::current()) providers->app().setTemplateInputs(handed);
    } catch (const std::exception& e) {
        diag::printError(std::string("Template elements failed: ") + e.what());
        if (!ticket) co_return;
    }
    // Reached after a logged exception too, so a failed request does not leave the column loading.
    isLoading_ = false;
    emit changed();
}

} // namespace his

#include "moc_record_templates_state.cpp"
