/*
 * Loads a template and the visit's stored results, gathers the value maps that embedded forms
 * report, and turns them into saved results or a printed PDF. The constructor launches start(),
 * while reports arrive through onChangedValues() and save() posts what they left. print() goes
 * through render() for an id and then downloads the document. start(), save() and print() each
 * hold a ticket from their own slot and test it after awaiting the network, before they use the
 * object again.
 */
#include "core/emr/archetype_template_state.h"

#include <exception>

#include "core/app/ui_ports.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/emr/archetype_form_state.h"
#include "core/store/translator.h"
#include "core/templates/rendered_document.h"
#include "core/templates/report_repo.h"
#include "core/templates/template_bodies.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The key of the first document map entry becomes the template id, so entries ("T1", …), ("T2", …)
// render "T1". Without documents the id is sent as JSON null.
Json renderBody(const std::optional<ArchTypeTemplate>& record, const std::string& visitId) {
    Json body = Json::object();
    const bool documents = record && record->documentMap && !record->documentMap->empty();
    body["templateId"] = documents ? Json(record->documentMap->front().first) : Json();
    body["dataId"] = visitId;
    body["convertTo"] = "pdf";
    return body;
}

// "data"."renderId" of the reply text; none when it is missing or not text.
std::optional<std::string> renderIdOf(const std::string& text) {
    const Json reply = parseJsonOrThrow(text);
    if (!reply.is_object()) return std::nullopt;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return std::nullopt;
    const auto id = data->find("renderId");
    // An empty id counts as missing, so print() reports an error instead of downloading with an
    // empty id.
    if (id == data->end() || !id->is_string() || id->get<std::string>().empty()) return std::nullopt;
    return id->get<std::string>();
}

TemplateResultSearch resultSearch(const ArchTypeTemplate& record, const std::string& visitId) {
    TemplateResultSearch search;
    std::vector<std::string> ids;
    for (const ArchetypeElement& element : record.archetypes)
        if (element.archetypeId) ids.push_back(*element.archetypeId);
    search.archetypeIds = std::move(ids);
    search.visitIds = std::vector<std::string>{visitId};
    return search;
}

} // namespace HIS_LOCAL
} // namespace

// template_ is read from setup_, not from the parameter, which has already been moved from. This
// relies on setup_ being declared before template_ in the class.
ArchTypeTemplateProvider::ArchTypeTemplateProvider(ArchTypeTemplateFormView& view, ArchTypeTemplateFormSetup setup,
                                                   QObject* parent)
    : QObject(parent), view_(view), setup_(std::move(setup)), template_(setup_.templateRecord) {
    (void)start();
}

bool ArchTypeTemplateProvider::hasDocuments() const {
    return template_ && template_->documentMap && !template_->documentMap->empty();
}

QCoro::Task<void> ArchTypeTemplateProvider::start() {
    const LoadSlot::Ticket ticket = startSlot_.begin();
    // The constructor runs this part, before a caller can connect to the signal. Listeners
    // connected afterwards learn of the load from the emission at the end.
    emit changed();
    if (!template_ && !setup_.templateId.empty()) {
        const auto reply = co_await ReportRepoImpl::getTemplate(setup_.templateId);
        if (!ticket) co_return;
        // After a failed reply template_ stays empty, which also skips the result search below,
        // yet the final changed() is still emitted.
        if (reply.isSuccess && reply.result) {
            template_ = *reply.result;
            ++contentVersion_;
        }
    }
    if (resultsByArchetype_.empty() && template_) {
        const TemplateResultSearch search = HIS_LOCAL::resultSearch(*template_, setup_.visitId);
        const std::vector<ArcheTypeResult> found = co_await ReportRepoImpl::instance().searchResult(search);
        if (!ticket) co_return;
        for (const ArcheTypeResult& result : found)
            if (result.archetypeId) resultsByArchetype_[*result.archetypeId] = result;
        // With a fetched template and some results the version goes 0, 1, 2; with a given template
        // it goes 0, 1. An empty search leaves it alone.
        if (!found.empty()) ++contentVersion_;
    }
    emit changed();
}

Json ArchTypeTemplateProvider::valuesByArchetype() const {
    Json out = Json::object();
    for (const auto& [id, values] : valuesByArchetype_) out[id] = values ? *values : Json::object();
    return out;
}

std::shared_ptr<Json> ArchTypeTemplateProvider::valuesOf(const std::string& archetypeId) const {
    for (const auto& [id, values] : valuesByArchetype_)
        if (id == archetypeId) return values;
    return nullptr;
}

// Keys missing from a later map survive: held {a:1, b:2} and reported {b:3} give {a:1, b:3}.
// onChanged is called even when no value differs.
void ArchTypeTemplateProvider::onChangedValues(const std::string& archetypeId, const std::shared_ptr<Json>& values) {
    if (!values) return;
    if (const std::shared_ptr<Json> held = valuesOf(archetypeId)) {
        // A form that edits its first map in place reports the same pointer again; the held map is
        // then already current and needs no copying.
        if (held != values && values->is_object())
            for (auto it = values->begin(); it != values->end(); ++it) (*held)[it.key()] = it.value();
    } else {
        valuesByArchetype_.emplace_back(archetypeId, values);
    }
    if (setup_.onChanged) setup_.onChanged(valuesByArchetype());
}

void ArchTypeTemplateProvider::clear() {
    // Only the references are dropped, so the forms' own maps keep their content. The next map
    // reported for an id becomes the held one.
    valuesByArchetype_.clear();
    emit changed();
}

QCoro::Task<void> ArchTypeTemplateProvider::save() {
    if (!template_) co_return;
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    emit changed();
    std::vector<CreateBodyArchTypeResult> bodies;
    for (const auto& [id, values] : valuesByArchetype_) {
        if (!values || !values->is_object() || values->empty()) continue;
        bodies.push_back(archTypeResultBody(id, *values, setup_.patientId, setup_.visitId, std::nullopt));
    }
    const std::vector<ArchTypeTemplate> saved = co_await ReportRepoImpl::instance().createArchTypeResult(std::move(bodies));
    if (!ticket || !view_.isStillShown()) co_return;
    if (saved.empty()) {
        Notifier::error(translate("Error"));
        co_return;
    }
    // Closing the dialog and onSaved both run outside code that may end this state, so the ticket
    // is tested again after each of them.
    if (setup_.isDialog) view_.closeSaved();
    if (!ticket) co_return;
    if (setup_.onSaved) setup_.onSaved();
    if (!ticket) co_return;
    Notifier::success(translate("Successfully"));
    emit changed();
}

QCoro::Task<std::optional<std::string>> ArchTypeTemplateProvider::render() {
    const Json body = HIS_LOCAL::renderBody(template_, setup_.visitId);
    const auto reply = co_await ReportRepoImpl::templateRender(body);
    // Lets print() tell a failed request, where it stays silent, from an answered one without a
    // usable id, where it shows the popup.
    renderAnswered_ = reply.isSuccess;
    if (!reply.isSuccess) co_return std::nullopt;
    try {
        // A reply without a body is parsed as empty text. Whether that throws or gives something
        // other than an object, the result is none.
        co_return HIS_LOCAL::renderIdOf(reply.body.value_or(""));
    } catch (const std::exception& e) {
        diag::printError(std::string("Render reply: ") + e.what());
    }
    co_return std::nullopt;
}

QCoro::Task<void> ArchTypeTemplateProvider::print() {
    const LoadSlot::Ticket ticket = printSlot_.begin();
    const std::optional<std::string> renderId = co_await render();
    if (!ticket) co_return;
    // A failed request has shown its error already.
    if (!renderId && !renderAnswered_) co_return;
    if (!renderId) {
        const QString message = translate("Error");
        co_await Ports::popup().error(message);
        co_return;
    }
    RenderedDocument document = co_await downloadRenderedDocument(*renderId);
    // A status other than 200 ends quietly here; only a 200 reply that is not a PDF reaches the
    // popup below.
    if (!ticket || document.status != 200 || !view_.isStillShown()) co_return;
    if (!document.isPdf()) {
        const QString message = translate("Error");
        co_await Ports::popup().error(message);
        co_return;
    }
    view_.showDocument(std::move(document.bytes));
}

} // namespace his

#include "moc_archetype_template_state.cpp"
