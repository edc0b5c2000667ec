/*
 * Ties the template forms to the places that open or embed them: dialog openers go into the
 * DialogRegistry under their names, and maker functions are installed for the embedded forms and
 * the radiology result form. An opener turns its Json arguments into a typed struct and passes
 * that to the dialog's open function. The two embedded makers use the same parser on a small Json
 * that holds just the template record, then write the caller's fields over the result. What a form
 * saves or loads is told through callbacks, several of which look up a TemplateFormContext only
 * when they run, so no context pointer is kept between calls.
 */
#include "ui/templates/templates_screens.h"

#include <exception>
#include <memory>

#include <QPointer>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/log.h"
#include "core/emr/form_explorer_lists.h"
#include "core/emr/record_contexts.h"
#include "core/lookup/patient_card_holder.h"
#include "ui/common/context_scope.h"
#include "ui/common/screen_ports.h"
#include "ui/radiology/rad_result.h"
#include "ui/templates/archetype_form.h"
#include "ui/templates/archetype_template_form.h"
#include "ui/templates/form_template_dialog.h"
#include "ui/templates/oe_nursing_note.h"
#include "ui/templates/oe_review_systems.h"
#include "ui/templates/open_ehr_query_builder_dialog.h"
#include "ui/templates/template_print.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A walked template's first node of each abbreviation, as the embedded form's callers take it.
Json nodesJson(const KeyedList<TemplateNode>& nodeByAbv) {
    // Starts as an object, so a walk without nodes is told as {} and not as null.
    Json nodes = Json::object();
    // An abbreviation whose node is null is left out, so callers meet no null entries.
    for (const auto& [abv, node] : nodeByAbv)
        if (node) nodes[abv] = node->toJson();
    return nodes;
}

// A form the form explorer opens tells what it saved and loaded to the record's templates around
// its opener; one opened to be viewed tells nothing.
FormTemplateDialogArgs toldToTheRecord(FormTemplateDialogArgs args, QWidget* opener) {
    // View mode replaces onSaved with an empty callable, whatever the arguments held, and leaves
    // onTemplateLoaded as it came.
    if (args.dialogType == DialogType::view) {
        args.onSaved = [](const Json&) {};
        return args;
    }
    // The opener can be destroyed while the form is open; the QPointer then turns null and the
    // callbacks below do nothing.
    const QPointer<QWidget> from(opener);
    // Copied because `args` is returned at the end, while the callbacks run long after this
    // function.
    const std::string templateId = args.templateId;
    // The context is looked up when the save happens, so its handlers are the ones it holds then,
    // and the raw pointer lives only for this call.
    args.onSaved = [from, templateId](const Json& values) {
        const TemplateFormContext* around = from ? findContext<TemplateFormContext>(from) : nullptr;
        if (around && around->onTemplateSaved) around->onTemplateSaved(templateId, values);
    };
    args.onTemplateLoaded = [from, templateId](const KeyedList<TemplateNode>& nodeByAbv) {
        const TemplateFormContext* around = from ? findContext<TemplateFormContext>(from) : nullptr;
        if (around && around->onTemplateChanged) around->onTemplateChanged(templateId, nodesJson(nodeByAbv));
    };
    return args;
}

// The result view's form of one archetype: view mode, no buttons, a save that does nothing.
QWidget* makeRadResultForm(const RadResultFormArgs& given, QWidget* parent) {
    ArchTypeWidgetArgs args;
    args.archType = given.archType;
    args.archetypeId = given.archetypeId;
    args.dialogType = DialogType::view;
    args.onSaved = [] {};
    args.patientId = given.patientId;
    args.visitId = given.visitId;
    args.showButtons = false;
    return new ArchTypeWidget(std::move(args), parent);
}

} // namespace HIS_LOCAL
} // namespace

// The makers are plain functions without captured state, so they stay valid for as long as the
// program runs.
void registerTemplateScreens(ScreenRegistry&) {
    registerTemplateFormDialogs(DialogRegistry::instance());
    registerReviewSystemsDialog(DialogRegistry::instance());
    registerNursingNoteDialogs(DialogRegistry::instance());
    registerOpenEhrQueryBuilderDialog(DialogRegistry::instance());
    installTemplateFormMaker(makeEmbeddedTemplateForm);
    installArchTypeTemplateFormMaker(makeEmbeddedArchTypeTemplateForm);
    installRadResultFormMaker(HIS_LOCAL::makeRadResultForm);
    tmplprint::installTemplatePrint();
}

// Four names lead to three open functions: kFormTemplate and kTemplateForm both end in
// openFormTemplateDialog, but only the second passes through toldToTheRecord.
void registerTemplateFormDialogs(DialogRegistry& dialogs) {
    // The openers hold no co_await of their own: they parse `arguments` at once and return the
    // open function's task.
    const auto opener = [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        return openFormTemplateDialog(parent, FormTemplateDialogArgs::fromDialogArguments(arguments));
    };
    dialogs.add(templates_dialogs::kFormTemplate, opener);
    // `parent` serves twice, as the dialog's parent and as the widget from which the record's
    // context is searched.
    dialogs.add(templates_dialogs::kTemplateForm, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        return openFormTemplateDialog(parent, HIS_LOCAL::toldToTheRecord(
                                                  FormTemplateDialogArgs::fromDialogArguments(arguments), parent));
    });
    dialogs.add(templates_dialogs::kArchTypeForm, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        return openArchTypeDialog(parent, ArchTypeWidgetArgs::fromDialogArguments(arguments));
    });
    dialogs.add(templates_dialogs::kArchTypeTemplateForm, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        return openArchtypeTemplateDialog(parent, ArchtypeTemplateWidgetArgs::fromDialogArguments(arguments));
    });
}

// The order counts: the record is parsed first, and the assignments after it override what it set.
// Fields that the caller leaves out in the optional parts below keep their parsed value.
TemplateFormView* makeEmbeddedTemplateForm(const TemplateFormArgs& form, QWidget* parent) {
    Json arguments = Json::object();
    arguments["template"] = form.templateRecord;
    FormTemplateDialogArgs args = FormTemplateDialogArgs::fromDialogArguments(arguments);
    args.isDialog = false;
    args.patientId = form.patientId;
    args.visitId = form.visitId;
    args.showButtons = form.showButtons;
    args.showLibrary = form.showLibrary;
    args.initialValues = form.initialValues;
    // Null, an array or a plain value becomes {}, so the form is given an object in each case.
    args.templateResults = form.templateResults.is_object() ? form.templateResults : Json::object();
    // Without inputs the parsed ones stay. Entries that are not objects are dropped: {"a": {...},
    // "b": 5} gives one input, keyed "a".
    if (form.inputs.is_object() && !form.inputs.empty()) {
        KeyedList<TemplateInput> inputs;
        for (auto it = form.inputs.begin(); it != form.inputs.end(); ++it)
            if (it->is_object()) inputs.emplace_back(it.key(), TemplateInput::fromJson(*it));
        args.inputs = std::move(inputs);
    }
    // A tree that does not read leaves the form to read its own.
    if (form.templateElement && form.templateElement->is_object()) {
        // When fromJson throws, the assignment does not happen and args.templateElement keeps the
        // value it had.
        try {
            args.templateElement = TemplateElement::fromJson(*form.templateElement);
        } catch (const std::exception& e) {
            diag::print(std::string("Template tree not taken: ") + e.what());
        }
    }
    // The caller's mode wins. Otherwise the context around the parent decides, and there readOnly
    // beats its mode: a read-only context in edit mode gives a view form. With neither, the parsed
    // dialogType stays.
    if (form.mode) {
        args.dialogType = *form.mode;
    } else if (const TemplateFormContext* around = parent ? findContext<TemplateFormContext>(parent) : nullptr) {
        args.dialogType = around->readOnly ? DialogType::view : around->mode;
    }
    if (form.onTemplateLoaded)
        args.onTemplateLoaded = [told = form.onTemplateLoaded](const KeyedList<TemplateNode>& nodeByAbv) {
            told(HIS_LOCAL::nodesJson(nodeByAbv));
        };
    if (form.onResultLoaded) {
        args.onResultLoaded = [told = form.onResultLoaded](const LcOpenErhFullTemplate& filled) { told(filled.toJson()); };
    } else {
        // A loaded fill is told to the record's templates around the form, wherever it stands then.
        auto made = std::make_shared<QPointer<QWidget>>();
        // This callback must be in `args` before the form exists, so it captures a shared holder
        // that is filled once the constructor has returned. A fill reported during construction
        // finds the holder empty and is told to no one.
        args.onResultLoaded = [made](const LcOpenErhFullTemplate& filled) {
            // The search starts at the form's current parent, so a form moved to another place
            // tells the context there, and one without a parent tells nobody.
            const QWidget* above = *made ? (*made)->parentWidget() : nullptr;
            const TemplateFormContext* around = above ? findContext<TemplateFormContext>(above) : nullptr;
            if (around && around->onResultLoaded) around->onResultLoaded(filled.toJson());
        };
        auto* view = new FormTemplateDialog(std::move(args), parent);
        *made = view;
        return view;
    }
    return new FormTemplateDialog(std::move(args), parent);
}

TemplateFormView* makeEmbeddedArchTypeTemplateForm(const ArchTypeTemplateFormArgs& form, QWidget* parent) {
    Json arguments = Json::object();
    arguments["template"] = form.templateRecord;
    ArchtypeTemplateWidgetArgs args = ArchtypeTemplateWidgetArgs::fromDialogArguments(arguments);
    args.isDialog = false;
    // The record's own id comes first; the caller's is used only when the record gave none.
    if (args.templateId.empty()) args.templateId = form.templateId;
    args.patientId = form.patientId;
    args.visitId = form.visitId;
    args.onSaved = form.onSaved;
    // There is no mode from the caller here: without a context around the parent, the parsed
    // dialogType stays.
    if (const TemplateFormContext* around = parent ? findContext<TemplateFormContext>(parent) : nullptr)
        args.dialogType = around->readOnly ? DialogType::view : around->mode;
    return new ArchtypeTemplateWidget(std::move(args), parent);
}

} // namespace his
