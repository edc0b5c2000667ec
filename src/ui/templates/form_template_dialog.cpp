/*
 * Runs one template form, either embedded in a page or inside a dialog frame. The constructor
 * publishes the form's contexts, creates the provider that holds the values, builds the view and
 * the button row, and then lets each change of the provider run render(), which brings the widgets
 * in line with its state. Successful saves, from the provider or from a hand-built template, end
 * in one shared handler that counts them, and save() reads that count to know whether its own
 * attempt worked. openFormTemplateDialog() wraps all this in a modal frame and returns the last
 * saved values.
 */
#include "ui/templates/form_template_dialog.h"

#include <exception>
#include <memory>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/log.h"
#include "core/emr/encounter_repo.h"
#include "core/emr/record_contexts.h"
#include "core/emr/record_explorer_provider.h"
#include "core/emr/template_form_contexts.h"
#include "core/store/translator.h"
#include "core/templates/value_map.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_scope.h"
#include "ui/common/date_field_parts.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/drawing/capture_files.h"
#include "ui/common/form_scope.h"
#include "ui/common/rebuild_host.h"
#include "ui/emr/form_print.h"
#include "ui/templates/dialog_arguments.h"
#include "ui/templates/oe_diagnosis.h"
#include "ui/templates/oe_progress_note.h"
#include "ui/templates/render_template_library.h"
#include "ui/templates/template_form_tree.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr double kDialogWidthFactor = 0.7;
constexpr int kBodyGap = 30;
constexpr int kButtonGap = 8;
constexpr int kLoadingSize = 200;
// Shown as it is.
constexpr const char* kPrint = "Print";

// The header a list row gives: read whole when it reads, else its id and name.
std::optional<Template> templateOf(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    // A row that fromJson rejects by throwing is no error here: the empty catch lets control fall
    // through to the id and name below.
    try {
        return Template::fromJson(row);
    } catch (const std::exception&) {
    }
    const std::optional<std::string> id = dialogArgumentText(row, "id");
    // A name alone is not enough; without an id there is no header.
    if (!id) return std::nullopt;
    return Template(id, dialogArgumentText(row, "name"));
}

Json inputsJson(const KeyedList<TemplateInput>& inputs) {
    Json out = Json::object();
    for (const auto& [abv, input] : inputs) out[abv] = input.toJson();
    return out;
}

// After a successful save: counted, told through the form's signal, then to the opener.
std::function<void(const Json&)> savedHandler(QPointer<FormTemplateDialog> self, std::shared_ptr<int> saves) {
    return [self, saves](const Json& values) {
        // Counted before the check on the form, because save() compares the count after its wait,
        // even when the form was destroyed meanwhile. The shared pointer keeps the counter alive
        // for that.
        ++*saves;
        if (!self) return;
        emit self->saved(values);
        // Checked a second time because a slot of the signal may have deleted the form.
        if (self && self->args().onSaved) self->args().onSaved(values);
    };
}

} // namespace HIS_LOCAL
} // namespace

FormTemplateDialogArgs FormTemplateDialogArgs::fromDialogArguments(const Json& arguments) {
    FormTemplateDialogArgs args;
    args.isDialog = true;
    args.showButtons = true;
    args.showLibrary = true;
    args.dialogType = dialogArgumentMode(arguments);
    // Read before the template id, which falls back to this record's id: with no "templateId" and
    // a record whose id is "a", the form opens template "a".
    if (const Json* row = dialogArgument(arguments, "template")) args.templateRecord = HIS_LOCAL::templateOf(*row);
    args.templateId = dialogArgumentText(arguments, "templateId")
                          .value_or(args.templateRecord && args.templateRecord->id ? *args.templateRecord->id : "");
    args.patientId = dialogArgumentText(arguments, "patientId").value_or("");
    args.visitId = dialogArgumentText(arguments, "visitId").value_or("");
    // Values that are not an object are ignored and the default stays.
    if (const Json* values = dialogArgument(arguments, "initialValues"); values && values->is_object())
        args.initialValues = *values;
    // "showLibrary" wins over "showTemplateLibrary", and true applies when neither is given: false
    // for the first and true for the second hides the library.
    args.showLibrary = dialogArgumentFlag(arguments, "showLibrary")
                           .value_or(dialogArgumentFlag(arguments, "showTemplateLibrary").value_or(true));
    args.showButtons = dialogArgumentFlag(arguments, "showButtons").value_or(true);
    args.barrierDismissible = dialogArgumentFlag(arguments, "barrierDismissible").value_or(true);
    return args;
}

// A frame is kept only for a dialog, so frame_ being null means embedded everywhere below. Its
// initialiser reads args_, which therefore has to be declared before it.
FormTemplateDialog::FormTemplateDialog(FormTemplateDialogArgs args, QWidget* parent, DivavEduvAlertDialog* frame)
    : TemplateFormView(parent), args_(std::move(args)), frame_(args_.isDialog ? frame : nullptr), form_(new FormScope(this)) {
    setObjectName(QStringLiteral("formTemplateDialog"));
    setProperty("templateId", QString::fromStdString(args_.templateId));
    // The default-templates context: the hand-built templates inside save through it.
    TemplateFormContext defaults;
    defaults.mode = args_.dialogType;
    defaults.visitId = args_.visitId;
    defaults.readOnly = args_.dialogType == DialogType::view;
    const QPointer<FormTemplateDialog> self(this);
    // A hand-built template's save is the form's.
    defaults.onTemplateSaved = [saved = HIS_LOCAL::savedHandler(self, saves_)](const std::string&, const Json& values) {
        // The string argument is dropped. The values take the same route as a provider save, so
        // they are counted and reported alike.
        saved(values);
    };
    new ContextScope<TemplateFormContext>(this, std::move(defaults));
    FormTemplateDialogInheritedWidget dialog;
    dialog.dialogType = args_.dialogType;
    dialog.isDialog = args_.isDialog;
    dialog.patientId = args_.patientId;
    dialog.visitId = args_.visitId;
    dialog.templateName = args_.templateRecord ? args_.templateRecord->getName().value_or("") : "";
    dialog.templateResults = args_.templateResults;
    new ContextScope<FormTemplateDialogInheritedWidget>(this, std::move(dialog));

    // Has to exist before the view and the button row are built: both ask it for its state while
    // they are made.
    provider_ = new FormTemplateDialogProvider(*this, setup(), this);

    if (frame_) {
        frame_->setBodyWidthFactor(HIS_LOCAL::kDialogWidthFactor);
        filledTime_ = new QLabel(frame_);
        filledTime_->setObjectName(QStringLiteral("templateFilledTime"));
        filledTime_->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
        frame_->setHeader(filledTime_);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(buildTemplateView());
        frame_->addChild(this);
        frame_->bodyLayout()->addSpacing(HIS_LOCAL::kBodyGap);
        // In a dialog the row is a child of the frame, not of this form, and sits in the frame's
        // action area.
        buildButtonRow(frame_);
        frame_->setActions({buttonRow_});
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(theme::current().space.sm);
        column->addWidget(buildTemplateView());
        buildButtonRow(this);
        column->addWidget(buttonRow_);
    }
    // Connected only after all widgets exist, since render() uses them without checking most of
    // them. The direct call that follows picks up whatever state the provider has reached by then.
    connect(provider_, &FormTemplateDialogProvider::changed, this, &FormTemplateDialog::render);
    render();
}

FormTemplateDialog::~FormTemplateDialog() {
    // The inputs call into the state: they go first.
    delete templateView_;
    templateView_ = nullptr;
    content_ = nullptr;
    // Deleted by hand, because children left to QWidget's destructor go only after this class's
    // own members are destroyed. saving_ points to the same object, so both are cleared together.
    delete provider_;
    provider_ = saving_ = nullptr;
}

FormTemplateSetup FormTemplateDialog::setup() {
    FormTemplateSetup s;
    s.templateId = args_.templateId;
    s.isDialog = args_.isDialog;
    s.patientId = args_.patientId;
    // An empty visit id is passed on as no visit at all, not as an empty text.
    if (!args_.visitId.empty()) s.visitId = args_.visitId;
    s.onValuesChanged = [self = QPointer<FormTemplateDialog>(this)](const Json& values) {
        if (!self) return;
        if (self->args_.onValuesChanged) self->args_.onValuesChanged(values);
        emit self->valuesChanged(values);
    };
    // Shares the counter with the handler given to the hand-built templates in the constructor.
    s.onSaved = HIS_LOCAL::savedHandler(QPointer<FormTemplateDialog>(this), saves_);
    s.onResultLoaded = args_.onResultLoaded;
    s.initialValues = args_.initialValues;
    s.templateElement = args_.templateElement;
    s.templateRecord = args_.templateRecord;
    s.onTemplateLoaded = args_.onTemplateLoaded;
    s.inputs = args_.inputs;
    return s;
}

QWidget* FormTemplateDialog::buildTemplateView() {
    templateView_ = new QWidget(this);
    templateView_->setObjectName(QStringLiteral("templateView"));
    TemplateMapsContext maps;
    // Only an embedded form takes the caller's inputs here. In a dialog they stay unset until
    // render() copies them from the provider after the tree has loaded.
    if (!frame_ && args_.inputs) maps.inputs = HIS_LOCAL::inputsJson(*args_.inputs);
    if (args_.templateResults.is_object() && !args_.templateResults.empty()) maps.templateResults = args_.templateResults;
    new ContextScope<TemplateMapsContext>(templateView_, std::move(maps));
    auto* column = new QVBoxLayout(templateView_);
    column->setContentsMargins(0, 0, 0, 0);
    loading_ = new AppLoadingAnimation(HIS_LOCAL::kLoadingSize, HIS_LOCAL::kLoadingSize, templateView_);
    loading_->setObjectName(QStringLiteral("templateLoading"));
    column->addWidget(loading_, 0, Qt::AlignCenter);
    content_ = new RebuildHost([this](QWidget* parent) { return buildContent(parent); }, contentRevision(), templateView_);
    content_->setObjectName(QStringLiteral("templateContentHost"));
    column->addWidget(content_);
    return templateView_;
}

// Packs the refresh key and the loaded flag into one number, so a change of either gives a new
// revision. Key 3 gives 6 while loading and 7 once loaded; key 4 starts at 8, so no two states
// share a number.
int FormTemplateDialog::contentRevision() const {
    return provider_->refreshKey() * 2 + (provider_->isTemplateLoading() ? 0 : 1);
}

// Two template ids have hand-built widgets that start from the provider's values; any other id is
// drawn from its tree, with its inputs joined to form_.
QWidget* FormTemplateDialog::buildContent(QWidget* parent) {
    if (args_.templateId == progressNoteTemplateId())
        return new OeProgressNote({provider_->values(), args_.dialogType}, parent);
    if (args_.templateId == diagnosisTemplateId())
        return new OeDiagnosis({provider_->values(), args_.dialogType}, parent);
    return new tmplform::Content(provider_, form_, args_.dialogType, parent);
}

void FormTemplateDialog::buildButtonRow(QWidget* parent) {
    // Made even when it stays empty, because render() and the frame use it without a check. The
    // single buttons may be missing, so render() tests Clear and Save first.
    buttonRow_ = new QWidget(parent);
    buttonRow_->setObjectName(QStringLiteral("templateButtonRow"));
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!args_.showButtons || provider_->isStaticTemplate()) return;
    if (args_.dialogType == DialogType::view) {
        row->addStretch(1);
        print_ = new AppOutlinedButton(QString::fromLatin1(HIS_LOCAL::kPrint), [this] { (void)provider_->printPdf(); },
                                       buttonRow_);
        print_->setObjectName(QStringLiteral("templatePrint"));
        row->addWidget(print_, 0, Qt::AlignBottom);
        return;
    }
    // The slot is added even when the library is off; it is then empty and hidden.
    library_ = new QWidget(buttonRow_);
    library_->setObjectName(QStringLiteral("templateLibrarySlot"));
    (new QHBoxLayout(library_))->setContentsMargins(0, 0, 0, 0);
    if (args_.showLibrary) library_->layout()->addWidget(new RenderTemplateLibrary({args_.templateId, provider_, {}}, library_));
    library_->setVisible(args_.showLibrary);
    row->addWidget(library_, 0, Qt::AlignBottom);
    row->addStretch(1);
    clear_ = new AppOutlinedButton(translate("Clear"), [this] { provider_->clear(); }, buttonRow_);
    clear_->setObjectName(QStringLiteral("templateClear"));
    row->addWidget(clear_, 0, Qt::AlignBottom);
    row->addSpacing(HIS_LOCAL::kButtonGap);
    save_ = new AppSolidButton(translate("Save"), [self = QPointer<FormTemplateDialog>(this)]() -> QCoro::Task<void> {
        if (self) (void)co_await self->save();
    }, buttonRow_);
    save_->setObjectName(QStringLiteral("templateSave"));
    row->addWidget(save_, 0, Qt::AlignBottom);
}

// Two loading states matter here: while the tree loads the content is replaced by the animation,
// whereas any loading disables Clear and Save.
void FormTemplateDialog::render() {
    const bool treeLoading = provider_->isTemplateLoading();
    loading_->setVisible(treeLoading);
    content_->setVisible(!treeLoading);
    content_->setRevision(contentRevision());
    // The row takes the state once it is built and shown; embedded, not while the tree loads.
    const bool rowShown = frame_ || !treeLoading;
    // Set once and kept until the destructor. Until then save() reports true without saving, which
    // for an embedded form lasts until its tree has loaded.
    if (rowShown && !saving_) saving_ = provider_;
    buttonRow_->setVisible(rowShown && args_.showButtons);
    const bool idle = !provider_->isLoading();
    if (clear_) clear_->setEnabled(idle);
    if (save_) {
        save_->setEnabled(idle);
        save_->setButtonEnabled(idle);
    }
    // The title, the filled time and the late inputs below concern only the dialog.
    if (!frame_) return;
    const std::optional<Template>& header = provider_->templateRecord();
    frame_->setTitle(QString::fromStdString(header ? header->getName().value_or("") : ""));
    const Json& values = provider_->values();
    // The slash is part of the key: find() looks up the literal name and does not treat it as a
    // JSON path.
    const auto created = values.find("/dateCreated");
    const bool filled = created != values.end() && !created->is_null();
    filledTime_->setVisible(filled);
    if (filled)
        filledTime_->setText(translate("Filled_time") + QStringLiteral(": ") +
                             DateFieldText::formatStored(created->is_string() ? created->get<std::string>() : created->dump(),
                                                         DateFieldText::kDateTime));
    // Runs once the tree is there and only while the scope has no inputs, so later renders do not
    // set it again.
    if (auto* maps = findContextScope<TemplateMapsContext>(content_); maps && treeLoading == false &&
                                                                     !maps->value().inputs) {
        TemplateMapsContext filled;
        filled.inputs = HIS_LOCAL::inputsJson(provider_->inputs());
        // Carried over because set() replaces the whole context value.
        filled.templateResults = maps->value().templateResults;
        maps->set(std::move(filled));
    }
}

// Answers true when the save succeeded or there was nothing to save, and false only when an
// attempted save was not counted as successful.
QCoro::Task<bool> FormTemplateDialog::save() {
    if (args_.dialogType == DialogType::view || provider_->isStaticTemplate() || !saving_) co_return true;
    // Inputs that wait before writing write now.
    form_->save();
    // Held locally, like the counter below, so that no member is read after the wait.
    FormTemplateDialogProvider* state = saving_;
    if (state->autoSave()) {
        // With auto-save, empty values and values equal to the last known record are not sent
        // again. Without an explorer or earlier values there is nothing to compare, and the save
        // goes ahead.
        const Json prepared = state->getValues();
        if (prepared.empty()) co_return true;
        const auto* explorer = findContext<RecordExplorerProvider*>(this);
        const Json* last = explorer && *explorer ? (*explorer)->lastValues(args_.templateId) : nullptr;
        if (last && ValueMap::sendsTheSame(prepared, *last)) co_return true;
    }
    // A dialog that closes on its save may be gone when the save ends.
    const std::shared_ptr<int> saves = saves_;
    // If the count is 2 before and the save succeeds, the handler makes it 3 and the answer is
    // true; if it fails, the count stays 2 and the answer is false.
    const int before = *saves;
    co_await state->save();
    co_return *saves > before;
}

QStringList FormTemplateDialog::validateFields() {
    // Leaves not yet scrolled into view are built first: every input is validated.
    if (auto* content = content_ ? qobject_cast<tmplform::Content*>(content_->child()) : nullptr) content->buildAll();
    // For a hand-built template the cast above gives null, so nothing is built ahead and form_
    // validates what it has.
    return form_->validate();
}

void FormTemplateDialog::closeSaved() {
    // The true value is what openFormTemplateDialog() takes as a completed dialog. An embedded
    // form has nothing to close.
    if (frame_) frame_->leave(QVariant(true));
}

bool FormTemplateDialog::isStillShown() const {
    // Looks at the top-level window, not at the form: a form hidden inside a visible window still
    // counts as shown.
    const QWidget* top = window();
    return top && top->isVisible();
}

QString FormTemplateDialog::writeDrawing(const QByteArray& picture) {
    return writeCapture(picture, QStringLiteral("drawing"), this);
}

void FormTemplateDialog::removeDrawing(const QString& path) { (void)removeCapture(path); }

QCoro::Task<void> FormTemplateDialog::printFilledTemplate(Json tree, Json inputs, Json values) {
    // The arguments arrive by value, so the coroutine owns them while it is suspended, and no
    // member of the form is used.
    print::FormPrint form;
    form.templateRoot = std::move(tree);
    form.inputs = std::move(inputs);
    form.values = std::move(values);
    (void)co_await print::printFilledForm(std::move(form));
}

QCoro::Task<std::optional<Json>> openFormTemplateDialog(QWidget* parent, FormTemplateDialogArgs args) {
    args.isDialog = true;
    // The values of the last save are the answer; the caller's own handler still runs.
    auto saved = std::make_shared<std::optional<Json>>();
    args.onSaved = [saved, own = std::move(args.onSaved)](const Json& values) {
        *saved = values;
        // Runs after the values are stored, on top of the form's own saved signal.
        if (own) own(values);
    };
    auto* frame = new DivavEduvAlertDialog(parent);
    frame->setObjectName(QStringLiteral("formTemplateDialogFrame"));
    // Read here because args is moved into the form below.
    frame->setBarrierDismissible(args.barrierDismissible);
    // Opened from a view: what is handed down around it reaches the form.
    if (parent && !parent->isWindow()) setLogicalParent(frame, parent);
    new FormTemplateDialog(std::move(args), frame->body(), frame);
    const std::optional<QVariant> answer = co_await showModal(frame);
    // A dialog left without a true answer gives nothing, even if a save was stored before.
    if (!answer || !answer->toBool()) co_return std::nullopt;
    // Plain true stands for a dialog that completed with no object stored, for example when save()
    // found nothing to send.
    co_return saved->has_value() && (*saved)->is_object() ? **saved : Json(true);
}

} // namespace his

#include "moc_form_template_dialog.cpp"
