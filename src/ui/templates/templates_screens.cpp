#include "ui/templates/templates_screens.h"

#include <memory>

#include <QPointer>

#include "core/emr/form_explorer_lists.h"
#include "core/emr/record_contexts.h"
#include "core/lookup/patient_card_holder.h"
#include "ui/common/context_scope.h"
#include "ui/common/screen_ports.h"
#include "ui/templates/archetype_form.h"
#include "ui/templates/archetype_template_form.h"
#include "ui/templates/form_template_dialog.h"
#include "ui/templates/oe_nursing_note.h"
#include "ui/templates/oe_review_systems.h"

namespace his {

void registerTemplateScreens(ScreenRegistry&) {
    registerTemplateFormDialogs(DialogRegistry::instance());
    registerReviewSystemsDialog(DialogRegistry::instance());
    registerNursingNoteDialogs(DialogRegistry::instance());
    installTemplateFormMaker(makeEmbeddedTemplateForm);
    installArchTypeTemplateFormMaker(makeEmbeddedArchTypeTemplateForm);
}

void registerTemplateFormDialogs(DialogRegistry& dialogs) {
    const auto opener = [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        return openFormTemplateDialog(parent, FormTemplateDialogArgs::fromDialogArguments(arguments));
    };
    dialogs.add(PatientCardHolder::kTemplateDialog, opener);
    dialogs.add(kTemplateFormDialog, opener);
    dialogs.add(kArchTypeFormDialog, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        return openArchTypeDialog(parent, ArchTypeWidgetArgs::fromDialogArguments(arguments));
    });
    dialogs.add(kArchTypeTemplateFormDialog, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        return openArchtypeTemplateDialog(parent, ArchtypeTemplateWidgetArgs::fromDialogArguments(arguments));
    });
}

TemplateFormView* makeEmbeddedTemplateForm(const TemplateFormArgs& form, QWidget* parent) {
    Json arguments = Json::object();
    arguments["template"] = form.templateRecord;
    FormTemplateDialogArgs args = FormTemplateDialogArgs::fromDialogArguments(arguments);
    args.isDialog = false;
    args.patientId = form.patientId;
    args.visitId = form.visitId;
    args.showButtons = args.showLibrary = form.showButtons;
    if (const TemplateFormContext* around = parent ? findContext<TemplateFormContext>(parent) : nullptr)
        args.dialogType = around->readOnly ? DialogType::view : around->mode;
    // A loaded fill is told to the record's templates around the form, wherever it stands then.
    auto made = std::make_shared<QPointer<QWidget>>();
    args.onResultLoaded = [made](const LcOpenErhFullTemplate& filled) {
        const QWidget* above = *made ? (*made)->parentWidget() : nullptr;
        const TemplateFormContext* around = above ? findContext<TemplateFormContext>(above) : nullptr;
        if (around && around->onResultLoaded) around->onResultLoaded(filled.toJson());
    };
    auto* view = new FormTemplateDialog(std::move(args), parent);
    *made = view;
    return view;
}

TemplateFormView* makeEmbeddedArchTypeTemplateForm(const ArchTypeTemplateFormArgs& form, QWidget* parent) {
    Json arguments = Json::object();
    arguments["template"] = form.templateRecord;
    ArchtypeTemplateWidgetArgs args = ArchtypeTemplateWidgetArgs::fromDialogArguments(arguments);
    args.isDialog = false;
    if (args.templateId.empty()) args.templateId = form.templateId;
    args.patientId = form.patientId;
    args.visitId = form.visitId;
    args.onSaved = form.onSaved;
    if (const TemplateFormContext* around = parent ? findContext<TemplateFormContext>(parent) : nullptr)
        args.dialogType = around->readOnly ? DialogType::view : around->mode;
    return new ArchtypeTemplateWidget(std::move(args), parent);
}

} // namespace his
