/*
 * Puts a request into a form and sends it through the provider. The provider is built first,
 * because the fields read their starting texts from it; from then on the form reports its values
 * to the provider, which holds what will be saved. Saving flushes the form, validates, sends, and
 * closes the dialog only on success. The provider's changed signal drives the loading state and
 * the button.
 */
#include "ui/inpatient/icu_queue_details_dialog.h"

#include <utility>

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

#include "core/lookup/autocomplete_sources.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/suggestion_tiles.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using P = ICUQueueDetailsProvider;

// Makes a field that searches while the user types. The id serves twice, as the field's key in the
// form and as the key of its starting text in the provider, so both must use the same numbers. An
// empty line builder, as the ward passes, leaves the suggestion lines to the form's default.
FormDescriptionPtr picker(const P& p, int id, const char* label, AutocompleteSearch search, SuggestionLineBuilder line) {
    auto field = FormDescription::make({{"type", QStringLiteral("autoCompleteSync")},
                                        {"label", translate(label)},
                                        {"hint", translate(label)},
                                        {"id", id},
                                        {"fetchSuggestions", std::move(search)},
                                        {"value", p.initialText(id)}});
    if (line) field->set(QStringLiteral("asyncWidgetChild"), std::move(line));
    return field;
}

// The order here is the order in the form. The note opts out of the form's general rule that
// fields are required.
FormDescriptions requestFields(const P& p) {
    FormDescriptions fields{
        picker(p, P::patientField, "Patient", [](QString t) { return AutoCompleteFunctions::searchPatient(std::move(t)); },
               [](const QString& value, const QString& typed) -> QWidget* { return new AsyncPatientListTile(value, typed); }),
        picker(p, P::wardField, "Sending_ward", [](QString t) { return AutoCompleteFunctions::searchOrganization(std::move(t)); },
               {}),
        picker(p, P::doctorField, "Sending_doctor",
               [](QString t) { return AutoCompleteFunctions::searchPractitioner(std::move(t)); },
               [](const QString& value, const QString& typed) -> QWidget* { return new AsyncPractitionerListTile(value, typed); }),
        picker(p, P::diagnosisField, "ICD_10", [](QString t) { return AutoCompleteFunctions::searchICD10(std::move(t)); },
               [](const QString& value, const QString& typed) -> QWidget* { return new AsyncIcdListTile(value, typed); }),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("Note")},
                               {"id", P::noteField},
                               {"value", p.initialText(P::noteField)},
                               {"maxLines", 3},
                               {"required", false}}),
    };
    // This reaches the patient through its place in the list, so the patient's field must stay
    // first.
    fields.front()->set(QStringLiteral("isEnabled"), p.mode() != DialogType::view);
    return fields;
}

} // namespace HIS_LOCAL
} // namespace

// The request is moved into the provider before the body runs, so everything below reads it from
// there. In view mode save_ stays null, which the handler of changed has to check.
ICUQueueDetailsDialog::ICUQueueDetailsDialog(QWidget* parent, DialogType mode, std::optional<AdmissionQueue> request)
    : DivavEduvAlertDialog(parent, translate("ICU_queue")), provider_(mode, std::move(request)) {
    setObjectName(QStringLiteral("icuQueueDetailsDialog"));
    form_ = new AppFormGenerator(HIS_LOCAL::requestFields(provider_),
                                 {.columnCount = 2,
                                  .required = true,
                                  .onChanged = [this](const FormValueMap& values) { provider_.onChangeRequestValues(values); }},
                                 body());
    form_->setObjectName(QStringLiteral("icuQueueDetailsForm"));
    addChild(form_);
    bodyLayout()->addSpacing(24);
    if (mode != DialogType::view) {
        save_ = new AppSolidButton(translate("Save"), [this] { return save(); });
        save_->setObjectName(QStringLiteral("icuQueueDetailsSave"));
        setActions({save_});
    }
    // The form's height is known once it has its width.
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
    connect(&provider_, &ICUQueueDetailsProvider::changed, this, [this] {
        setLoading(provider_.isSaving());
        if (save_) save_->setButtonEnabled(!provider_.isSaving());
    });
}

// A second press while a save is running returns at once, so one request is not sent twice. The
// flush comes before validate, which judges the values held by the provider and not those in the
// widgets.
QCoro::Task<void> ICUQueueDetailsDialog::save() {
    if (provider_.isSaving()) co_return;
    form_->flush();
    QPointer<ICUQueueDetailsDialog> self(this);
    if (!provider_.validate()) {
        co_await PopupFactory::formFillWarning(this);
        co_return;
    }
    const auto reply = co_await provider_.onSave();
    // The dialog may have been deleted while the reply was awaited, so no member may be touched
    // before this check.
    if (!self) co_return;
    if (reply.isSuccess) {
        const QString done = translate("Successfully");
        (void)PopupFactory::showSuccess(hostWindow(), done);
        // The success message went to the host window because this dialog now closes; an error is
        // shown on the dialog itself, which stays open. Neither message is awaited.
        leave(QVariant(true));
        co_return;
    }
    const QString message = replyMessageOr(reply, QString());
    (void)PopupFactory::showError(this, message);
}

// This is no coroutine itself: it builds the dialog at once and passes on the task of
// showModalBool, so the request is moved before the function returns.
QCoro::Task<std::optional<bool>> ICUQueueDetailsDialog::open(QWidget* parent, DialogType mode,
                                                             std::optional<AdmissionQueue> request) {
    return showModalBool(new ICUQueueDetailsDialog(parent, mode, std::move(request)));
}

} // namespace his

#include "moc_icu_queue_details_dialog.cpp"
