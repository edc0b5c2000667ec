/*
 * Keeps the list of saved fills for one template, stores the current fill as a new entry and
 * applies a chosen entry to a form. A fetch starts on construction, and its result is announced
 * through changed(). Saving asks for a title, takes the map from ownValues or else from the form
 * state, sends it under the logged practitioner and fetches the list again. Choosing looks the id
 * up in the fetched list, so an id outside that list counts as no entry.
 */
#include "core/emr/template_library_state.h"

#include <exception>
#include <memory>
#include <utility>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/template_form_state.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"
#include "core/templates/template_bodies.h"

namespace his {
namespace {
namespace HIS_LOCAL {

BaseFilter entriesOf(const std::string& templateId) {
    BaseFilter filter;
    filter.setFilterAnd("templateId", "EQ", Json(templateId));
    filter.setRange(TemplateLibraryState::kPageSize, 0);
    return filter;
}

CreateBodyTemplateLibrary entryBody(const TitleAndDescription& asked, std::string templateId,
                                    std::string practitionerId, Json data) {
    CreateBodyTemplateLibrary body;
    body.name = asked.title.toStdString();
    body.description = asked.description.toStdString();
    body.templateId = std::move(templateId);
    body.practitionerId = std::move(practitionerId);
    body.data = std::move(data);
    return body;
}

// The entry's data as a map; nothing when it is not JSON or not a map.
std::optional<Json> dataOf(const TemplateLibrary& entry) {
    JsonParsed parsed = parseJsonLimited(entry.data.value_or(""));
    if (!parsed.ok() || !parsed.value.is_object()) return std::nullopt;
    // A member of a local is not moved implicitly on return; without the std::move the whole map
    // would be copied.
    return std::move(parsed.value);
}

void saveFailed(const std::exception& error) {
    diag::printError(std::string("Template library: save: ") + error.what());
}

} // namespace HIS_LOCAL
} // namespace

TemplateLibraryState::TemplateLibraryState(TemplateLibraryView& view, TemplateLibrarySetup setup, QObject* parent)
    : QObject(parent), view_(view), setup_(std::move(setup)) {
    (void)fetchEntries();
}

// Worked out on each call, because formState is a QPointer that turns null when the form is
// destroyed; the answer is then "" unless the setup brought its own id.
std::string TemplateLibraryState::templateId() const {
    if (!setup_.templateId.empty()) return setup_.templateId;
    return setup_.formState ? setup_.formState->templateId() : std::string();
}

QCoro::Task<void> TemplateLibraryState::fetchEntries() {
    const LoadSlot::Ticket ticket = fetchSlot_.begin();
    const auto reply = co_await EncounterRepoImpl::instance().searchTemplateLibrary(HIS_LOCAL::entriesOf(templateId()));
    // The ticket is tested before entries_ is touched, since the await may have outlived this
    // fetch. A failed reply leaves here too, so the old list stays and changed() is not emitted.
    if (!ticket || !reply.isSuccess) co_return;
    // A successful reply without a result empties the list, unlike a failed one.
    entries_ = reply.result ? reply.result->data : std::vector<TemplateLibrary>();
    emit changed();
}

QCoro::Task<void> TemplateLibraryState::saveAsTemplate() {
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    try {
        const std::optional<TitleAndDescription> asked = co_await view_.askTitleAndDescription();
        if (!ticket || !asked) co_return;
        // Checked after the dialog's await, because the form may have been destroyed while the
        // user was typing the title.
        if (!setup_.ownValues && !setup_.formState) {
            co_await Ports::popup().error(QStringLiteral("Error"));
            co_return;
        }
        // Own values go out unchanged, since their keys have no leading "/"; form keys lose it, so
        // "/a/b" is kept as "a/b".
        Json data = setup_.ownValues ? setup_.ownValues() : storedKeys(setup_.formState->values());
        std::shared_ptr<const Practitioner> practitioner;
        if (AppProviders* providers = AppProviders::current()) practitioner = co_await providers->app().getLoggedUser();
        if (!ticket) co_return;
        if (!practitioner || !practitioner->id || practitioner->id->empty()) {
            co_await Ports::popup().error(QStringLiteral("Error"));
            co_return;
        }
        const auto reply = co_await EncounterRepoImpl::instance().createTemplateLibrary(
            HIS_LOCAL::entryBody(*asked, templateId(), *practitioner->id, std::move(data)));
        if (!ticket) co_return;
        if (!reply.isSuccess) {
            const QString message = replyMessageOr(reply, QStringLiteral("Error"));
            co_await Ports::popup().error(message);
            co_return;
        }
        // The list is renewed before the toast. fetchEntries reports no failure to its caller, so
        // the toast tells of the stored entry, not of the renewed list.
        co_await fetchEntries();
        if (!ticket) co_return;
        Notifier::success(translate("Successfully"));
    } catch (const std::exception& e) {
        HIS_LOCAL::saveFailed(e);
    }
}

QCoro::Task<void> TemplateLibraryState::onChangeLibrary(std::optional<std::string> id) {
    if (id && id->empty()) id.reset();
    selectedId_ = id;
    const TemplateLibrary* found = entryOf(id);
    // A copy, because entryOf points into entries_, which a fetch may replace during changed() or
    // the popup's await.
    const std::optional<TemplateLibrary> entry = found ? std::optional<TemplateLibrary>(*found) : std::nullopt;
    const std::optional<Json> data = entry ? HIS_LOCAL::dataOf(*entry) : std::nullopt;
    emit changed();
    if (entry && !data) {
        co_await Ports::popup().error(QStringLiteral("Error"));
        co_return;
    }
    // Clearing the choice comes here even with onSelected set: the form state gets an empty entry
    // and clears its map, and onSelected is not called.
    if (!setup_.onSelected || !entry) {
        if (setup_.formState) setup_.formState->onChangeLibrary(entry);
        co_return;
    }
    // data holds a map here: a missing entry and an entry with unreadable data have both returned
    // above.
    setup_.onSelected(*data);
}

const TemplateLibrary* TemplateLibraryState::entryOf(const std::optional<std::string>& id) const {
    if (!id) return nullptr;
    for (const TemplateLibrary& entry : entries_)
        if (entry.id == *id) return &entry;
    return nullptr;
}

Json TemplateLibraryState::storedKeys(const Json& values) {
    Json out = Json::object();
    if (!values.is_object()) return out;
    // An empty key is kept as it is, because substr(1) on an empty string throws
    // std::out_of_range.
    for (auto it = values.begin(); it != values.end(); ++it) out[it.key().empty() ? it.key() : it.key().substr(1)] = *it;
    return out;
}

} // namespace his

#include "moc_template_library_state.cpp"
