/*
 * Edits a progress note as a list of numbered text lines inside the template frame.
 * ProgressNoteState holds the lines; typing, deleting, adding and picking from the template
 * library all call the state, and its changed signal brings render, which fits the widgets to the
 * line count. Starting values come from the arguments or, when those are empty, from the saved
 * results of the surrounding form. If the state cannot work, only an error label is built and no
 * frame exists, so nothing is connected.
 */
#include "ui/templates/oe_progress_note.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/emr/progress_note_state.h"
#include "core/emr/template_form_contexts.h"
#include "core/store/translator.h"
#include "core/templates/value_map.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/templates/oe_template.h"
#include "ui/templates/render_template_library.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Shown as it is.
constexpr const char* kAddNew = "Add new";

bool holdsValues(const Json& values) { return values.is_object() && !values.empty(); }

} // namespace HIS_LOCAL
} // namespace

// state_ is built from args_, so args_ has to be declared before it in the class.
OeProgressNote::OeProgressNote(Args args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), state_(new ProgressNoteState(args_.initialValues, this)) {
    setObjectName(QStringLiteral("oeProgressNote"));
    build();
    // Without a working state build has made no frame, and render and takeSavedResults both use
    // it.
    if (!state_->canWork()) return;
    connect(state_, &ProgressNoteState::changed, this, &OeProgressNote::render);
    // Given values win: the form's saved results are then neither read nor followed. Otherwise
    // they are read now and again at each change of the scope.
    if (HIS_LOCAL::holdsValues(args_.initialValues)) {
        frame_->state().loaded(state_->getValues());
    } else {
        takeSavedResults();
        if (auto* scope = findContextScope<FormTemplateDialogInheritedWidget>(this))
            connect(scope, &ContextScopeBase::changed, this, &OeProgressNote::takeSavedResults);
    }
    render();
}

OeProgressNote::~OeProgressNote() {
    // The lines' handlers reach the state: the frame and its lines go first.
    delete frame_;
    frame_ = nullptr;
}

void OeProgressNote::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!state_->canWork()) {
        error_ = new QLabel(translate("Progress_note_key_missing"), this);
        error_->setObjectName(QStringLiteral("progressNoteError"));
        error_->setWordWrap(true);
        error_->setProperty("role", QStringLiteral("dangerText"));
        column->addWidget(error_);
        return;
    }
    // The handlers below hold the state weakly: once it is gone they do nothing or give an empty
    // object.
    const QPointer<ProgressNoteState> state(state_);
    OeTemplate::Args frame;
    frame.templateId = ProgressNoteState::templateId();
    frame.dialogType = args_.dialogType;
    frame.getValues = [state] { return state ? state->getValues() : Json::object(); };
    frame.onClear = [state] {
        if (state) state->clear();
    };
    frame_ = new OeTemplate(std::move(frame), this);
    column->addWidget(frame_);
    auto* body = qobject_cast<QVBoxLayout*>(frame_->body()->layout());
    body->setSpacing(0);
    // The lines have a box of their own, so they can be appended and removed without touching the
    // gap and the buttons below.
    linesBox_ = new QWidget(frame_->body());
    linesBox_->setObjectName(QStringLiteral("progressNoteLines"));
    linesColumn_ = new QVBoxLayout(linesBox_);
    linesColumn_->setContentsMargins(0, 0, 0, 0);
    linesColumn_->setSpacing(0);
    body->addWidget(linesBox_);
    body->addSpacing(kGap);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    TemplateLibrarySetup library;
    library.templateId = ProgressNoteState::templateId();
    library.onSelected = [state](const Json& values) {
        if (state) state->setInitialValues(values);
    };
    library.ownValues = [state] { return state ? state->getValues() : Json::object(); };
    library_ = new RenderTemplateLibrary(std::move(library), frame_->body());
    row->addWidget(library_, 0, Qt::AlignBottom);
    addNew_ = new AppOutlinedButton(QString::fromLatin1(HIS_LOCAL::kAddNew), [state] {
        if (state) state->addNew();
    }, frame_->body());
    addNew_->setObjectName(QStringLiteral("progressNoteAddNew"));
    row->addWidget(addNew_, 0, Qt::AlignBottom);
    row->addStretch(1);
    body->addLayout(row);
}

void OeProgressNote::render() {
    const int count = state_->lineCount();
    const bool enabled = args_.dialogType == DialogType::create;
    // Rows go from the end because each row's handlers are bound to its index. With 3 rows and a
    // count of 2 the third goes, and rows 0 and 1 are given whatever noteAt now holds for them.
    while (int(rows_.size()) > count) {
        // Deleting the row widget also deletes its text field and button, so the three lists must
        // shrink together.
        delete rows_.back();
        rows_.pop_back();
        lines_.pop_back();
        deletes_.pop_back();
    }
    for (int index = 0; index < count; ++index) {
        if (index < int(rows_.size())) {
            lines_[index]->setInitialText(state_->noteAt(index));
            continue;
        }
        auto* line = new QWidget(linesBox_);
        line->setObjectName(QStringLiteral("progressNoteLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kGap);
        const QPointer<ProgressNoteState> state(state_);
        OeTextInput::Options input;
        input.label = translate("Consultation_note") + QStringLiteral(" ") + QString::number(index + 1);
        input.enabled = enabled;
        input.initialText = state_->noteAt(index);
        input.onChanged = [state, index](const QString& text) {
            if (state) state->setNote(index, text);
        };
        auto* text = new OeTextInput(std::move(input), frame_->formScope(), line);
        row->addWidget(text, 1);
        auto* remove = new AppIconButton(Glyph::bin, [state, index] {
            if (state) state->remove(index);
        }, line);
        remove->setObjectName(QStringLiteral("progressNoteDelete"));
        row->addWidget(remove, 0, Qt::AlignTop);
        linesColumn_->addWidget(line, 0, Qt::AlignLeft);
        rows_.push_back(line);
        lines_.push_back(text);
        deletes_.push_back(remove);
    }
}

// Several results may be saved under the template's id; the last one is used. Anything but a
// non-empty array ending in an object leaves the state as it is.
void OeProgressNote::takeSavedResults() {
    const auto* form = findContext<FormTemplateDialogInheritedWidget>(this);
    if (!form || !form->templateResults.is_object()) return;
    const auto results = form->templateResults.find(ProgressNoteState::templateId());
    if (results == form->templateResults.end() || !results->is_array() || results->empty()) return;
    if (!results->back().is_object()) return;
    // The state takes the values first, since the frame is then given what getValues makes of
    // them, not the saved object itself.
    state_->setInitialValues(results->back());
    frame_->state().loaded(state_->getValues());
}

} // namespace his

#include "moc_oe_progress_note.cpp"
