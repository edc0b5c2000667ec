/*
 * Shows the archetype forms of one template together, each in its own titled box, with Print,
 * Clear and Save for the whole, either embedded in a page or inside a dialog. The provider holds
 * the state: embedded forms report their values to it under their archetype id, and its change
 * signal leads to render(), which passes the content version to the host and updates Print and the
 * dialog title. Successful saves come back through a callback that raises a shared counter, and
 * save() compares that counter to learn the outcome. The provider must exist before the content is
 * built and must outlive it.
 */
#include "ui/templates/archetype_template_form.h"

#include <exception>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/log.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/file_input_card.h"
#include "ui/common/rebuild_host.h"
#include "ui/templates/archetype_form.h"
#include "ui/templates/dialog_arguments.h"
#include "ui/templates/titled_border_frame.h"
#include "ui/theme/template_form_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr double kDialogWidthFactor = 0.8;
// Sets a shown document's least height too, because showDocument takes that from the dialog's body
// width.
constexpr double kDocumentWidthFactor = 0.7;
constexpr int kButtonGap = 8;

} // namespace HIS_LOCAL
} // namespace

// Turns loosely typed dialog arguments into typed ones. A template object that cannot be parsed is
// logged and leaves the record unset, so the ids and the remaining arguments are still taken over.
ArchtypeTemplateWidgetArgs ArchtypeTemplateWidgetArgs::fromDialogArguments(const Json& arguments) {
    ArchtypeTemplateWidgetArgs args;
    args.isDialog = true;
    args.dialogType = dialogArgumentMode(arguments);
    if (const Json* whole = dialogArgument(arguments, "template"); whole && whole->is_object()) {
        try {
            args.templateRecord = ArchTypeTemplate::fromJson(*whole);
        } catch (const std::exception& e) {
            diag::printError(std::string("Archetype template argument: ") + e.what());
        }
    }
    // The first id present wins: "templateId", then "id", then the parsed record's own id, then
    // empty text. With no "templateId", an "id" of "7" and a record id of "9", the result is "7".
    args.templateId = dialogArgumentText(arguments, "templateId")
                          .value_or(dialogArgumentText(arguments, "id").value_or(
                              args.templateRecord && args.templateRecord->id ? *args.templateRecord->id : std::string()));
    args.patientId = dialogArgumentText(arguments, "patientId").value_or("");
    args.visitId = dialogArgumentText(arguments, "visitId").value_or("");
    args.encounterType = dialogArgumentEncounterType(arguments);
    return args;
}

// The frame is kept only when the arguments say dialog; otherwise it is ignored and the buttons go
// below the form. All later dialog handling tests frame_, not isDialog.
ArchtypeTemplateWidget::ArchtypeTemplateWidget(ArchtypeTemplateWidgetArgs args, QWidget* parent,
                                               DivavEduvAlertDialog* frame)
    : TemplateFormView(parent), args_(std::move(args)), frame_(args_.isDialog ? frame : nullptr) {
    setObjectName(QStringLiteral("archtypeTemplateWidget"));
    ArchTypeTemplateFormSetup s;
    s.templateId = args_.templateId;
    s.templateRecord = args_.templateRecord;
    s.patientId = args_.patientId;
    s.visitId = args_.visitId;
    s.isDialog = args_.isDialog;
    s.dialogType = args_.dialogType;
    // The callbacks and button coroutines may run after the form is gone, so they hold a guarded
    // pointer and test it before use.
    const QPointer<ArchtypeTemplateWidget> self(this);
    // Shared ownership keeps the counter valid for a save that finishes after the form was
    // deleted.
    const std::shared_ptr<int> saves = saves_;
    s.onSaved = [self, saves] {
        // Counted before the check on the form, so that a waiting save() sees the success even
        // when the form no longer exists.
        ++*saves;
        if (!self) return;
        emit self->saved(self->provider_->valuesByArchetype());
        // Checked a second time because a slot connected to saved() may delete the form.
        if (self && self->args_.onSaved) self->args_.onSaved();
    };
    s.onChanged = [self](const Json& all) {
        if (self) emit self->valuesChanged(all);
    };
    provider_ = new ArchTypeTemplateProvider(*this, std::move(s), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    content_ = new RebuildHost([this](QWidget* p) { return buildContent(p); }, provider_->contentVersion(), this);
    content_->setObjectName(QStringLiteral("archtypeTemplateContentHost"));
    column->addWidget(content_);

    // In a dialog the row becomes the frame's action bar, so it is made under the frame instead of
    // inside the form.
    QWidget* rowParent = frame_ ? static_cast<QWidget*>(frame_) : this;
    buttonRow_ = new QWidget(rowParent);
    buttonRow_->setObjectName(QStringLiteral("archtypeTemplateButtonRow"));
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(HIS_LOCAL::kButtonGap);
    row->addStretch(1);
    print_ = new AppSolidButton(translate("Print"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->provider_->print();
    }, buttonRow_);
    print_->setObjectName(QStringLiteral("archtypeTemplatePrint"));
    row->addWidget(print_);
    clear_ = new AppOutlinedButton(translate("Clear"), [this] { provider_->clear(); }, buttonRow_);
    clear_->setObjectName(QStringLiteral("archtypeTemplateClear"));
    row->addWidget(clear_);
    // The result is dropped here; a success is announced through onSaved.
    save_ = new AppSolidButton(translate("Save"), [self]() -> QCoro::Task<void> {
        if (self) (void)co_await self->provider_->save();
    }, buttonRow_);
    save_->setObjectName(QStringLiteral("archtypeTemplateSave"));
    row->addWidget(save_);

    if (frame_) {
        frame_->setBodyWidthFactor(HIS_LOCAL::kDialogWidthFactor);
        frame_->addChild(this);
        frame_->setActions({buttonRow_});
    } else {
        column->addWidget(buttonRow_);
    }
    connect(provider_, &ArchTypeTemplateProvider::changed, this, &ArchtypeTemplateWidget::render);
    // The first call sets Print's visibility and the dialog title for the starting state, without
    // waiting for a change signal.
    render();
}

// Left to Qt, the children would be deleted only in the base destructor, after this class's own
// members are gone, and not in the order needed here. Deleting a child by hand also takes it off
// its parent's list, so it is not deleted twice.
ArchtypeTemplateWidget::~ArchtypeTemplateWidget() {
    // The embedded forms report into the state: they go first.
    delete content_;
    content_ = nullptr;
    delete provider_;
    provider_ = nullptr;
}

// Builds one box per archetype of the template, in the record's order. Without a record it returns
// null, and there is nothing to show.
QWidget* ArchtypeTemplateWidget::buildContent(QWidget* parent) {
    const std::optional<ArchTypeTemplate>& record = provider_->templateRecord();
    if (!record) return nullptr;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("archtypeTemplateContent"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    for (const ArchetypeElement& element : record->archetypes) {
        // This id is the key both for finding the saved result and for reporting changes, so the
        // two must stay the same. The element's own archetypeId goes before the nested archetype's
        // id; with neither, the key is empty text.
        const std::string id = element.archetypeId.value_or(element.archetype && element.archetype->id
                                                                 ? *element.archetype->id
                                                                 : std::string());
        auto* frame = new TitledBorderFrame(QColor::fromRgba(theme::templateForm::clusterBorder),
                                           QColor::fromRgba(theme::templateForm::labelGround), box);
        frame->setObjectName(QStringLiteral("archtypeTemplateBox"));
        const std::string caption = element.archetype && element.archetype->label ? *element.archetype->label : "";
        auto* title = new QLabel(QString::fromStdString(caption));
        title->setObjectName(QStringLiteral("archtypeTemplateCaption"));
        theme::TextStyle captionStyle = theme::current().bodyMedium;
        captionStyle.size = 13;
        captionStyle.weight = 700;
        title->setFont(theme::fontFor(theme::current(), captionStyle));
        frame->setTitle(title);
        ArchTypeWidgetArgs args;
        args.archType = element.archetype;
        args.archetypeId = id;
        args.dialogType = args_.dialogType;
        args.isDialog = false;
        // The embedded forms show no buttons of their own, since the row of this form acts on all
        // of them through the provider.
        args.showButtons = false;
        args.patientId = args_.patientId;
        args.visitId = args_.visitId;
        args.encounterType = args_.encounterType;
        const auto saved = provider_->resultsByArchetype().find(id);
        // An archetype without a saved result leaves initialResult unset.
        if (saved != provider_->resultsByArchetype().end()) args.initialResult = saved->second;
        // The lambda holds a plain pointer, which stays valid because the destructor deletes the
        // forms before the provider.
        ArchTypeTemplateProvider* provider = provider_;
        args.onChanged = [provider, id](const std::shared_ptr<Json>& values) { provider->onChangedValues(id, values); };
        args.onSaved = [] {};
        frame->body()->addWidget(new ArchTypeWidget(std::move(args), frame));
        column->addWidget(frame);
    }
    return box;
}

void ArchtypeTemplateWidget::render() {
    content_->setRevision(provider_->contentVersion());
    print_->setVisible(provider_->hasDocuments());
    if (frame_) {
        const std::optional<ArchTypeTemplate>& record = provider_->templateRecord();
        frame_->setTitle(QString::fromStdString(record && record->name ? *record->name : std::string()));
    }
}

// Tells whether a save succeeded by comparing the counter before and after: from 2 to 3 gives
// true, still 2 gives false, also after an exception, which is logged. View mode has nothing to
// store and counts as success. After the wait only locals are used, so the form may be deleted
// meanwhile.
QCoro::Task<bool> ArchtypeTemplateWidget::save() {
    if (args_.dialogType == DialogType::view) co_return true;
    const std::shared_ptr<int> saves = saves_;
    const int before = *saves;
    try {
        co_await provider_->save();
    } catch (const std::exception& e) {
        diag::printError(std::string("Error saving template: ") + e.what());
    }
    co_return *saves > before;
}

// Ends the dialog with true, the answer openArchtypeTemplateDialog reports as a save; an embedded
// form has nothing to close.
void ArchtypeTemplateWidget::closeSaved() {
    if (frame_) frame_->leave(QVariant(true));
}

// Tests the top-level window, not the form itself, so a form on a hidden page of a visible window
// still counts as shown.
bool ArchtypeTemplateWidget::isStillShown() const {
    const QWidget* top = window();
    return top && top->isVisible();
}

void ArchtypeTemplateWidget::showDocument(QByteArray pdf) {
    QWidget* view = bytesPdfView(pdf);
    if (!view) return;
    auto* dialog = new DivavEduvAlertDialog(this);
    dialog->setObjectName(QStringLiteral("archtypeTemplateDocument"));
    dialog->setBarrierDismissible(false);
    dialog->setBodyWidthFactor(HIS_LOCAL::kDocumentWidthFactor);
    // Makes the view at least as high as the body is wide, for example 700 for a width of 700; the
    // width is read after its factor is set.
    view->setMinimumHeight(dialog->bodyWidth());
    dialog->addChild(view);
    QPointer<DivavEduvAlertDialog> guard(dialog);
    auto* close = new AppTextButton(translate("Close"), [guard] {
        if (guard) guard->leave();
    }, dialog);
    close->setObjectName(QStringLiteral("documentClose"));
    // The document is at hand in the dialog; Download closes it as well.
    auto* download = new AppTextButton(translate("Download"), [guard] {
        if (guard) guard->leave();
    }, dialog);
    download->setObjectName(QStringLiteral("documentDownload"));
    dialog->setActions({close, download});
    document_ = dialog;
    (void)showModal(dialog);
}

// Returns true only when the dialog was left with a true answer; a plain close or no answer gives
// no value. Setting isDialog here is required, or the form would ignore the frame and never fill
// it.
QCoro::Task<std::optional<Json>> openArchtypeTemplateDialog(QWidget* parent, ArchtypeTemplateWidgetArgs args) {
    args.isDialog = true;
    auto* frame = new DivavEduvAlertDialog(parent);
    frame->setObjectName(QStringLiteral("archtypeTemplateDialogFrame"));
    frame->setBarrierDismissible(false);
    new ArchtypeTemplateWidget(std::move(args), frame->body(), frame);
    const std::optional<QVariant> answer = co_await showModal(frame);
    if (answer && answer->toBool()) co_return Json(true);
    co_return std::nullopt;
}

} // namespace his

#include "moc_archetype_template_form.cpp"
