/*
 * Saves the values of a template form as a composition of the visit, either on request or when the
 * form leaves view with autosave on. onLeftView() leads to autoSaveTemplate(), which skips
 * unchanged values and otherwise calls save(). loaded() and a successful save set lastSaved_, the
 * values that later autosaves compare with. The view supplies the visit, the field checks and
 * whether it is still shown.
 */
#include "core/emr/oe_template_state.h"

#include <exception>

#include "core/base/notifier.h"
#include "core/base/workstation_keys.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/record_contexts.h"
#include "core/emr/record_templates_state.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"
#include "core/templates/template_bodies.h"
#include "core/templates/value_map.h"

namespace his {

// The debug lines appear only when a logging rule turns them on; failures, logged as warnings,
// appear by default.
Q_LOGGING_CATEGORY(handBuiltTemplateLog, "his.templates.handbuilt", QtWarningMsg)

namespace {
namespace HIS_LOCAL {

// The coroutines log through plain functions: a logging macro in a coroutine's body puts its
// file-local category into the frame.
void logUnchanged() { qCDebug(handBuiltTemplateLog) << "No changes to save"; }
void logSaved(const std::string& templateId) {
    qCDebug(handBuiltTemplateLog).noquote() << "Saved" << QString::fromStdString(templateId);
}
void logSaveFailed(const char* what) { qCWarning(handBuiltTemplateLog).noquote() << "ERROR: save" << what; }

} // namespace HIS_LOCAL
} // namespace

OeTemplateState::OeTemplateState(OeTemplateView& view, OeTemplateSetup setup, QObject* parent)
    : QObject(parent), view_(view), setup_(std::move(setup)) {
    getLocalConfig();
}

// Can be called again to pick up a changed setting; changed() goes out only when the value
// differs.
void OeTemplateState::getLocalConfig() {
    const bool on = templateSettingIsTrue(workstation::emrTemplateAutoSave);
    if (on == autoSave_) return;
    autoSave_ = on;
    emit changed();
}

void OeTemplateState::onLeftView() {
    qCDebug(handBuiltTemplateLog).noquote() << "Visible:" << QString::fromStdString(setup_.templateId);
    if (!isSaving_ && autoSave_) (void)autoSaveTemplate();
}

// Until this or a successful save has run, only the view's own last saved values can mark a form
// as unchanged.
void OeTemplateState::loaded(const Json& values) { lastSaved_ = values; }

// Does nothing in view mode or with no values, so merely looking at a form sends nothing.
QCoro::Task<void> OeTemplateState::autoSaveTemplate() {
    if (!view_.isStillShown() || setup_.dialogType == DialogType::view) co_return;
    const Json values = setup_.getValues ? setup_.getValues() : Json::object();
    if (!values.is_object() || values.empty()) co_return;
    const OeTemplateSurroundings around = view_.surroundings();
    // A match with either set is enough to skip the save.
    if ((around.lastSaved && ValueMap::sameEntries(values, *around.lastSaved)) ||
        (lastSaved_ && ValueMap::sameEntries(values, *lastSaved_))) {
        HIS_LOCAL::logUnchanged();
        co_return;
    }
    // save() reads the values again itself and runs the field checks, so an autosave can also end
    // in their error message.
    co_await save();
}

QCoro::Task<void> OeTemplateState::save() {
    if (isSaving_) co_return;
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    Json values = setup_.getValues ? setup_.getValues() : Json::object();
    if (!values.is_object()) values = Json::object();
    const OeTemplateSurroundings around = view_.surroundings();
    const QStringList failed = view_.validateFields();
    if (!failed.isEmpty()) {
        Notifier::error(around.formName, failed);
        co_return;
    }
    if (!around.defaults || around.defaults->visitId.empty()) {
        Notifier::error(translate("Template_needs_visit"));
        co_return;
    }
    // Set only after the checks have passed, so their early returns have no flag to reset.
    isSaving_ = true;
    emit changed();
    try {
        // The values are not moved from, because they are needed again below.
        const auto reply = co_await EncounterRepoImpl::instance().createEncounterComposition(
            CreateBodyEncounterComposition::of(setup_.templateId, around.defaults->visitId, values));
        if (!ticket) co_return;
        if (view_.isStillShown()) {
            if (reply.isSuccess) {
                lastSaved_ = values;
                // Asked for again because the surroundings may have changed during the request.
                const OeTemplateSurroundings now = view_.surroundings();
                if (now.defaults && now.defaults->onTemplateSaved) now.defaults->onTemplateSaved(setup_.templateId, values);
                // The callback runs outside code that may end this state, so the ticket is tested
                // again before setup_ is read; the same holds after onSaved().
                if (!ticket) co_return;
                HIS_LOCAL::logSaved(setup_.templateId);
                if (setup_.onSaved) setup_.onSaved();
                if (!ticket) co_return;
                Notifier::success(translate("Successfully"));
            } else {
                Notifier::error(replyMessageOr(reply, QString()));
            }
        }
    } catch (const std::exception& e) {
        HIS_LOCAL::logSaveFailed(e.what());
        if (!ticket) co_return;
    }
    isSaving_ = false;
    emit changed();
}

} // namespace his

#include "moc_oe_template_state.cpp"
