/*
 * Shows an admission's nursing problems as an editable table inside a modal dialog and registers
 * that dialog by name. NursingNoteState holds the data and signals changes; render answers by
 * refreshing the progress and saving marks, and rebuilds the rows when a load has ended or the
 * table key differs. Edits travel the other way, from each text cell to the state under the cell's
 * path. Save is handed to the state, which knows the dialog as a NursingNoteView; closeSaved ends
 * the dialog with true, and the registered opener turns that into its result.
 */
#include "ui/templates/oe_nursing_note.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/date_extensions.h"
#include "core/store/clinical_vocabularies.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/screen_ports.h"
#include "ui/common/stand_in_dialog.h"
#include "ui/templates/oe_body_measurement.h"
#include "ui/templates/oe_monitoring_label_column.h"
#include "ui/templates/oe_review_systems.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kColumns = 4;
// Shares of the width, ten in all: a table 1000 wide gives about 100, 200, 400 and 300, unless a
// cell's minimum needs more.
constexpr int kStretch[kColumns] = {1, 2, 4, 3};
constexpr int kTextHeight = 72;

// Sides of a cell: every cell draws its right and bottom line, the first column its left and
// the head row its top.
int sidesOf(int row, int column) {
    using S = OeMonitoringCell::Side;
    // The flags combine as bits: row 0, column 0 gives 15, all four sides, while row 2, column 3
    // gives 12, right and bottom. Leaving the other lines to the neighbours avoids double borders.
    int sides = S::right | S::bottom;
    if (column == 0) sides |= S::left;
    if (row == 0) sides |= S::top;
    return sides;
}

// The assessment's time as "yyyy-MM-dd HH:mm"; the key as it stands when it is no time.
QString shownTime(const std::string& key) {
    const auto time = DateTime::parseIsoToLocal(key);
    return QString::fromStdString(time ? DateTimeFormatting::formatPattern(*time, "yyyy-MM-dd HH:mm") : key);
}

} // namespace HIS_LOCAL
} // namespace

OeNursingNote::OeNursingNote(QWidget* parent, std::string visitId, Admission admission)
    : DivavEduvAlertDialog(parent, QStringLiteral("СУВИЛГААНЫ ТЭМДЭГЛЭЛ")),
      state_(*this, std::move(visitId), std::move(admission)) {
    setObjectName(QStringLiteral("oeNursingNote"));
    setBodyWidthFactor(kWidthShare);
    setBarrierDismissible(true);

    progress_ = new AppLoadingAnimation(24, 24, this);
    progress_->setObjectName(QStringLiteral("oeNursingNoteProgress"));
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel->setObjectName(QStringLiteral("oeNursingNoteCancel"));
    auto* save = new AppSolidButton(translate("Save"), [this] { return state_.save(); }, this);
    save->setObjectName(QStringLiteral("oeNursingNoteSave"));
    setActions({progress_, cancel, save});

    addChild(ipdAdmissionHeader(state_.admission(), body()));
    bodyLayout()->addSpacing(theme::current().space.lg);
    table_ = new QWidget(body());
    table_->setObjectName(QStringLiteral("oeNursingNoteTable"));
    grid_ = new QGridLayout(table_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    const char* heads[HIS_LOCAL::kColumns] = {"Date/time", "Problem_number", "Nursing_plan", "Intervention_and_evaluation"};
    for (int c = 0; c < HIS_LOCAL::kColumns; ++c) {
        grid_->setColumnStretch(c, HIS_LOCAL::kStretch[c]);
        auto* cell = new OeMonitoringCell(0, HIS_LOCAL::sidesOf(0, c), table_);
        cell->setObjectName(QStringLiteral("oeNursingNoteHead"));
        cell->setShaded(true);
        auto* label = new QLabel(translate(heads[c]), cell);
        label->setWordWrap(true);
        label->setContentsMargins(theme::margins(theme::current().space.sm));
        cell->content()->addWidget(label);
        grid_->addWidget(cell, 0, c);
    }
    addChild(table_);
    bodyLayout()->addStretch(1);
    // render uses progress_ and grid_, so the connection and the first call wait until both exist.
    connect(&state_, &NursingNoteState::changed, this, &OeNursingNote::render);
    render();
}

void OeNursingNote::closeSaved() { leave(QVariant(true)); }

bool OeNursingNote::isStillShown() const { return isVisible() && !beingDestroyed(); }

void OeNursingNote::render() {
    progress_->setVisible(state_.isLoading());
    setLoading(state_.isSaving());
    // Detects the moment a load ends. wasLoading_ starts as true, so a state that is already
    // loaded at the first render counts too.
    const bool loaded = wasLoading_ && !state_.isLoading();
    wasLoading_ = state_.isLoading();
    // Other changes leave the rows alone: a rebuild replaces the text fields, which would cost the
    // user the cursor and focus while typing.
    if (loaded || state_.tableKey() != builtKey_) buildRows();
}

QPlainTextEdit* OeNursingNote::textCell(int row, int column, const std::string& path) {
    auto* cell = new OeMonitoringCell(0, HIS_LOCAL::sidesOf(row, column), table_);
    auto* edit = new QPlainTextEdit(cell);
    edit->setObjectName(QStringLiteral("oeNursingNoteText"));
    edit->setFrameShape(QFrame::NoFrame);
    edit->setPlaceholderText(translate("Enter_your_notes_here"));
    // Filled before the signal is connected, so the initial text is not written back to the state
    // as an edit.
    edit->setPlainText(state_.textAt(path));
    edit->setMinimumHeight(HIS_LOCAL::kTextHeight);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, path] { state_.setText(path, edit->toPlainText()); });
    cell->content()->addWidget(edit);
    grid_->addWidget(cell, row, column);
    rowCells_.push_back(cell);
    return edit;
}

void OeNursingNote::buildRows() {
    builtKey_ = state_.tableKey();
    // A row's own tap may have brought this rebuild: its cells go once the tap is over.
    for (QWidget* cell : rowCells_) {
        // deleteLater keeps the cells until control is back in the event loop; taking them out of
        // the grid and hiding them now keeps them from sharing places with the new ones.
        grid_->removeWidget(cell);
        cell->hide();
        cell->deleteLater();
    }
    rowCells_.clear();
    // These hold bare pointers into the cells just discarded.
    rows_.clear();
    // Row 0 is the head. The count runs on across the entries, so two entries with 2 and 1
    // problems fill rows 1 to 3.
    int row = 1;
    for (const auto& [key, entry] : state_.notes()) {
        for (std::size_t i = 0; i < entry.problems.size(); ++i, ++row) {
            const int index = static_cast<int>(i);
            // Copied for the tap handler, which runs after this loop has ended.
            const std::string problem = entry.problems[i];
            Row r{};
            auto* dateCell = new OeMonitoringCell(0, HIS_LOCAL::sidesOf(row, 0), table_);
            r.dateTime = new QLabel(HIS_LOCAL::shownTime(key), dateCell);
            r.dateTime->setObjectName(QStringLiteral("oeNursingNoteTime"));
            r.dateTime->setWordWrap(true);
            r.dateTime->setContentsMargins(theme::margins(theme::current().space.sm));
            dateCell->content()->addWidget(r.dateTime, 0, Qt::AlignTop);
            grid_->addWidget(dateCell, row, 0);
            rowCells_.push_back(dateCell);

            auto* problemCell = new OeMonitoringCell(0, HIS_LOCAL::sidesOf(row, 1), table_);
            r.problem = new OeTapLabel([this, index, problem] { state_.choosePlan(index, problem); }, problemCell);
            r.problem->setObjectName(QStringLiteral("oeNursingNoteProblem"));
            // A code without a label shows as empty text.
            r.problem->setText(nursingProblemMaps().label(problem).value_or(QString()));
            r.problem->setWordWrap(true);
            r.problem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            r.problem->setContentsMargins(theme::margins(theme::current().space.sm));
            problemCell->content()->addWidget(r.problem);
            grid_->addWidget(problemCell, row, 1);
            rowCells_.push_back(problemCell);

            r.plan = textCell(row, 2, nursingPlanPath(index));
            r.evaluation = textCell(row, 3, nursingEvaluationPath(index));
            rows_.push_back(r);
        }
    }
}

void registerNursingNoteDialogs(DialogRegistry& dialogs) {
    dialogs.add(templates_dialogs::kNursingNote, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        auto* dialog = new OeNursingNote(parent, visitIdArgument(arguments).value_or(""), admissionArgument(arguments));
        const std::optional<QVariant> answer = co_await showModal(dialog);
        // No answer is passed on as nullopt; the true from closeSaved becomes a Json true.
        if (!answer) co_return std::nullopt;
        co_return Json(answer->toBool());
    });
    registerBodyMeasurementDialog(dialogs);
    if (!dialogs.has(templates_dialogs::kChoosePlan))
        dialogs.add(templates_dialogs::kChoosePlan, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
            const auto problem = arguments.is_object() ? arguments.find("problem") : arguments.end();
            // Arguments that are no object make problem equal to end(), so the test stops before
            // reading it. A problem of "pain" gives pain; a missing or non-string one gives the
            // text null.
            const std::string text = problem != arguments.end() && problem->is_string() ? problem->get<std::string>() : "null";
            StandInSubject subject;
            subject.name = QString::fromUtf8(templates_dialogs::kChoosePlan.name);
            subject.arguments << standInLine("problem", text);
            co_await showStandInDialog(parent, std::move(subject), true);
            co_return std::nullopt;
        });
}

} // namespace his

#include "moc_oe_nursing_note.cpp"
