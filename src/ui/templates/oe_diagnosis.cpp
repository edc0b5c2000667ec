/*
 * Shows the rows of a diagnosis form state as lines with a search field and buttons, inside the
 * hand-built template frame. User actions go to the state by kind and position, and its changed
 * signal brings them back through render(). render() rebuilds the lines only when the set or order
 * of rows differs; otherwise it just refreshes the field texts. lines_ mirrors the rows last
 * drawn, and the widgets it points to belong to Qt parents.
 */
#include "ui/templates/oe_diagnosis.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "core/emr/record_explorer_provider.h"
#include "core/emr/template_form_contexts.h"
#include "core/lookup/diagnosis_form_state.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/orders/diagnose_list_dialog.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/emr/emr_emd_input.h"
#include "ui/templates/oe_auto_complete.h"
#include "ui/templates/oe_template.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kFieldShare = 4;  // the search field takes a quarter of the screen's width

// Gathers what the state needs from the contexts around the parent. Initial values that are not a
// JSON object are replaced by an empty one, and without a parent or a matching context the setup
// keeps its defaults.
DiagnosisFormSetup setupOf(const OeDiagnosis::Args& args, const QWidget* parent) {
    DiagnosisFormSetup setup;
    setup.initialValues = args.initialValues.is_object() ? args.initialValues : Json::object();
    if (parent) {
        // The context itself holds a pointer, so both the lookup result and the pointer inside it
        // are checked.
        if (const auto* explorer = findContext<RecordExplorerProvider*>(parent); explorer && *explorer)
            setup.isInsuranceVisit = (*explorer)->emd();
        if (const auto* form = findContext<FormTemplateDialogInheritedWidget>(parent)) setup.visitId = form->visitId;
    }
    return setup;
}

// Stands in for a search when the row it was meant for no longer exists.
QCoro::Task<std::vector<AutocompleteItem>> noSuggestions() { co_return std::vector<AutocompleteItem>{}; }

// A screen 1920 wide gives a field of 480, and no screen at all gives 0. The width is taken when a
// line is built, so it does not follow a later move to another screen.
int fieldWidth(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() / kFieldShare : 0;
}

} // namespace HIS_LOCAL
} // namespace

// state_ is built from args_, so args_ has to be declared before it in the class.
OeDiagnosis::OeDiagnosis(Args args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), state_(new DiagnosisFormState(HIS_LOCAL::setupOf(args_, parent), this)) {
    setObjectName(QStringLiteral("oeDiagnosis"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The handlers hold a guarded pointer, so one that runs after the state is gone does nothing
    // or returns an empty result.
    const QPointer<DiagnosisFormState> state(state_);
    OeTemplate::Args frame;
    frame.templateId = DiagnosisFormState::templateId();
    frame.dialogType = args_.dialogType;
    frame.getValues = [state] { return state ? state->getValues() : Json::object(); };
    frame.onClear = [state] {
        if (state) state->clear();
    };
    frame_ = new OeTemplate(std::move(frame), this);
    column->addWidget(frame_);
    auto* body = qobject_cast<QVBoxLayout*>(frame_->body()->layout());
    // Decided once here: the extra input sits above the lines and is not added or removed later.
    if (state_->isInsuranceVisit()) {
        emdInput_ = new EmrEmdInput(frame_->body());
        body->addWidget(emdInput_);
    }
    linesBox_ = new QWidget(frame_->body());
    linesBox_->setObjectName(QStringLiteral("diagnosisLines"));
    linesColumn_ = new QVBoxLayout(linesBox_);
    linesColumn_->setContentsMargins(0, 0, 0, 0);
    linesColumn_->setSpacing(kGap);
    body->addWidget(linesBox_);
    connect(state_, &DiagnosisFormState::changed, this, &OeDiagnosis::render);
    // The first lines are drawn directly, without waiting for a change signal.
    rebuildLines();
}

OeDiagnosis::~OeDiagnosis() {
    // The fields' handlers reach the state: the frame and its fields go first.
    lines_.clear();
    // state_ is still alive at this point; as a child of this widget it is deleted later by the
    // base class.
    delete frame_;
    frame_ = nullptr;
}

void OeDiagnosis::render() {
    // Flattens the state's rows into kind and path pairs in display order, to compare them with
    // the drawn lines. Adding a second row to a single one gives sizes 2 and 1, which forces a
    // rebuild.
    std::vector<std::pair<std::string, std::string>> rows;
    for (const DiagnosisKindRows& kind : state_->diagnoses())
        for (const DiagnosisRow& row : kind.rows) rows.emplace_back(kind.kind, row.path);
    bool same = rows.size() == lines_.size();
    // lines_ stores the row's mapKey as its kind, so lines are reused only while mapKey equals the
    // kind name of its group.
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i].first == lines_[i].kind && rows[i].second == lines_[i].path;
    if (!same) {
        rebuildLines();
        return;
    }
    // Keeping the widgets preserves focus and typing. setInitialText() also ignores a text equal
    // to the one given before, so only fields whose row text changed are touched.
    for (Line& line : lines_) {
        const DiagnosisRow* row = state_->rowAt(line.kind, line.position);
        line.field->setInitialText(row ? state_->fieldText(*row) : QString());
    }
}

void OeDiagnosis::rebuildLines() {
    // A line may go from inside its own button's click: taken out now, deleted once idle.
    for (Line& line : lines_) {
        // Taking the box out of the layout does not hide it: it stays a child of linesBox_ until
        // it is deleted, so it is hidden as well.
        linesColumn_->removeWidget(line.box);
        line.box->hide();
        line.box->deleteLater();
    }
    lines_.clear();
    for (const DiagnosisKindRows& kind : state_->diagnoses())
        for (std::size_t position = 0; position < kind.rows.size(); ++position)
            addLine(kind.rows[position], position, position == 0);
}

// Builds one line and its handlers. The position counts within the kind, not over all lines, and
// is what rowAt() expects. Handlers keep the kind and position rather than the row reference,
// because the state's rows can change while the line exists. Removing the second of three rows
// shifts the third, and the rebuild by render() then gives its line the new position.
void OeDiagnosis::addLine(const DiagnosisRow& row, std::size_t position, bool first) {
    Line line;
    line.kind = row.mapKey;
    line.position = position;
    line.path = row.path;
    line.box = new QWidget(linesBox_);
    line.box->setObjectName(QStringLiteral("diagnosisLine"));
    auto* layout = new QHBoxLayout(line.box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    line.label = new QLabel(translate(QString::fromStdString(row.mapKey)), line.box);
    line.label->setFixedWidth(kLabelWidth);
    line.label->setWordWrap(true);
    layout->addWidget(line.label, 0, Qt::AlignTop);

    const QPointer<DiagnosisFormState> state(state_);
    const std::string kind = row.mapKey;
    // Fixed for the life of the line: it selects the tile used to draw each suggestion.
    const bool drg = state_->searchesDrg(row);
    OeAutoComplete::Args field;
    field.initialText = state_->fieldText(row);
    field.hintText = translate("Search_diagnosis");
    // The field takes input only in create mode, and then only if the row itself is editable.
    field.enabled = args_.dialogType == DialogType::create && row.editable;
    field.search = [state, kind, position](QString text) {
        // The row is looked up at search time; if it has gone, the list is simply empty.
        const DiagnosisRow* at = state ? state->rowAt(kind, position) : nullptr;
        return at ? state->suggestions(*at, std::move(text)) : HIS_LOCAL::noSuggestions();
    };
    field.itemBuilder = [drg](const QString& value, const QString& typed) -> QWidget* {
        if (drg) return new AsyncDrgDiagnosisListTile(value, typed);
        return new AsyncIcdListTile(value, typed);
    };
    field.onChanged = [state, kind, position](const QString& value) {
        // The result is dropped here; the fields follow through render() once the state signals a
        // change.
        if (state) (void)state->onChanged(kind, value, position);
    };
    line.field = new OeAutoComplete(std::move(field), frame_->formScope(), line.box);
    line.field->setFixedWidth(HIS_LOCAL::fieldWidth(this));
    layout->addWidget(line.field, 0, Qt::AlignTop);

    const QPointer<OeDiagnosis> self(this);
    line.search = new AppIconButton(Glyph::search, [self, kind, position] {
        if (self) self->onShowModal(kind, position);
    }, line.box);
    line.search->setObjectName(QStringLiteral("diagnosisSearch"));
    layout->addWidget(line.search, 0, Qt::AlignTop);
    // Rows of the emd type get neither an add nor a remove button.
    if (row.type != DiagnoseType::emd) {
        line.add = new AppIconButton(Glyph::plus, [state, kind] {
            if (state) state->addMoreDiagnosis(kind);
        }, line.box);
        line.add->setObjectName(QStringLiteral("diagnosisAdd"));
        layout->addWidget(line.add, 0, Qt::AlignTop);
        // The first row of a kind cannot be removed, so the kind keeps a line and its add button.
        if (!first) {
            line.remove = new AppIconButton(Glyph::clear, [state, kind, position] {
                if (state) state->removeDiagnose(kind, position);
            }, line.box);
            line.remove->setObjectName(QStringLiteral("diagnosisRemove"));
            layout->addWidget(line.remove, 0, Qt::AlignTop);
        }
    }
    layout->addStretch(1);
    linesColumn_->addWidget(line.box);
    // Stored last, once all widgets are set; add and remove stay unset for lines without those
    // buttons.
    lines_.push_back(std::move(line));
}

// Opens the list dialog for one row. The row pointer is used only to prepare the dialog; the
// choice comes later and is applied by kind and position. It is passed on as the record's JSON
// text, the form a chosen suggestion also has, so both ways of choosing end in the same state
// call.
void OeDiagnosis::onShowModal(const std::string& kind, std::size_t position) {
    const DiagnosisRow* row = state_->rowAt(kind, position);
    if (!row) return;
    const QPointer<DiagnosisFormState> state(state_);
    (void)DiagnoseListDialog::open(window(), state_->dialogCore(*row), [state, kind, position](const SolrDiagnose& chosen) {
        if (state) (void)state->onChanged(kind, QString::fromStdString(chosen.raw.dump()), position);
    });
}

} // namespace his

#include "moc_oe_diagnosis.cpp"
