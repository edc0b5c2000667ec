/*
 * Frames a hand-built template: an empty body for the template's content, Clear and Save below it,
 * and a watch that reports when the frame leaves view. The form scope gathers the inputs and can
 * flush, reset or validate them, while the state object does the saving and asks the frame for its
 * surroundings. A save flushes the form before the state runs, and destruction silences the watch
 * first.
 */
#include "ui/templates/oe_template.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/emr/record_contexts.h"
#include "core/emr/record_explorer_provider.h"
#include "core/emr/template_form_contexts.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/context_scope.h"
#include "ui/common/form_scope.h"
#include "ui/common/text_controller.h"
#include "ui/common/visibility_watch.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kButtonsGap = 16;
constexpr int kButtonGap = 8;

OeTemplateSetup setupOf(const OeTemplate::Args& args) {
    return OeTemplateSetup{args.templateId, args.dialogType, args.getValues, args.onSaved};
}

} // namespace HIS_LOCAL
} // namespace

// The state's setup is read from args_, so args_ has to be initialised before state_. The state
// receives a reference to a frame still under construction.
OeTemplate::OeTemplate(Args args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), form_(new FormScope(this)),
      state_(new OeTemplateState(*this, HIS_LOCAL::setupOf(args_), this)) {
    setObjectName(QStringLiteral("oeTemplate"));
    setProperty("templateId", QString::fromStdString(args_.templateId));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("oeTemplateBody"));
    auto* content = new QVBoxLayout(body_);
    content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_);
    column->addSpacing(HIS_LOCAL::kButtonsGap);
    // When only viewing there are no buttons, but the watch below is set up all the same; what
    // leaving the view then means is up to the state.
    if (args_.dialogType != DialogType::view) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(HIS_LOCAL::kButtonGap);
        row->addStretch(1);
        clear_ = new AppOutlinedButton(translate("Clear"), [this] { clear(); }, this);
        clear_->setObjectName(QStringLiteral("oeTemplateClear"));
        row->addWidget(clear_);
        // The guarded pointer covers a frame deleted before the button's action starts: the task
        // then ends without saving.
        save_ = new AppSolidButton(translate("Save"), [self = QPointer<OeTemplate>(this)]() -> QCoro::Task<void> {
            if (self) co_await self->save();
        }, this);
        save_->setObjectName(QStringLiteral("oeTemplateSave"));
        row->addWidget(save_);
        column->addLayout(row);
    }
    visibility_ = new VisibilityWatch(this);
    connect(visibility_, &VisibilityWatch::leftView, this, [this] { state_->onLeftView(); });
}

OeTemplate::~OeTemplate() {
    // Taking the frame apart is no departure to save on.
    going_ = true;
    // Deleted by hand because QWidget removes its children only after this body has run, when a
    // late leftView would reach a half-destroyed frame.
    delete visibility_;
    visibility_ = nullptr;
}

QCoro::Task<void> OeTemplate::save() {
    // Inputs that wait before writing write now.
    form_->save();
    // Comes after the flush, so that the getValues callback handed to the state can see the last
    // edits.
    co_await state_->save();
}

// The caller's onClear runs after the reset and so has the last word over anything the resetting
// fields report.
void OeTemplate::clear() {
    form_->reset();
    if (args_.onClear) args_.onClear();
}

QCoro::Task<void> OeTemplate::autoSaveTemplate() { return state_->autoSaveTemplate(); }

QStringList OeTemplate::validateFields() { return form_->validate(); }

// Depends on destruction alone, not on visibility: a frame that has just left view still counts as
// shown while the state handles that departure.
bool OeTemplate::isStillShown() const { return !going_; }

// Looks the contexts up anew at each call, from the frame's present place in the widget tree. A
// context not found leaves its part at the default, and the explorer's pointer is checked as well
// as its presence.
OeTemplateSurroundings OeTemplate::surroundings() const {
    OeTemplateSurroundings around;
    around.defaults = findContext<TemplateFormContext>(this);
    if (const auto* form = findContext<FormTemplateDialogInheritedWidget>(this))
        around.formName = QString::fromStdString(form->templateName);
    if (const auto* explorer = findContext<RecordExplorerProvider*>(this); explorer && *explorer)
        around.lastSaved = (*explorer)->lastValues(args_.templateId);
    return around;
}

OeTextInput::OeTextInput(Options options, FormScope* form, QWidget* parent)
    : QWidget(parent), initialText_(options.initialText),
      controller_(new TextController(options.initialText.value_or(QString()), this)) {
    setObjectName(QStringLiteral("oeTextInput"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    AppFormField::Options field;
    field.label = options.label;
    // The field works on this controller, so a text set on it later shows up in the field.
    field.controller = controller_;
    field.enabled = options.enabled;
    field.maxLines = kLines;
    field.onChanged = std::move(options.onChanged);
    field_ = new AppFormField(std::move(field), form, this);
    column->addWidget(field_);
}

void OeTextInput::setInitialText(std::optional<QString> initialText) {
    // Measured against the text given last, so a redraw with the same text keeps what has been
    // typed since; a different text overwrites it.
    if (initialText == initialText_) return;
    initialText_ = std::move(initialText);
    controller_->setText(initialText_.value_or(QString()));
}

QString OeTextInput::text() const { return field_->text(); }

} // namespace his

#include "moc_oe_template.cpp"
