/*
 * Shows a form over a NursingPlanDraft, which holds the entered data while the widgets only
 * display it. Field callbacks write into the draft, and its changed signal returns to
 * rebuildPlans(), which recreates the plan blocks when the number of plans or evaluations differs
 * from what is shown. The callbacks in a block carry list positions, so they are valid only until
 * the lists change shape, and the rebuild renews them. Saving awaits the draft and closes the
 * dialog only on success.
 */
#include "ui/nursing/nursing_plan_dialog.h"

#include <string>
#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/nursing_dialogs.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/record.h"
#include "core/directory/location.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/nursing/nursing_problem_plans_provider.h"
#include "core/store/clinical_vocabularies.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/nursing/choose_plan_dialog.h"
#include "ui/nursing/plan_row_parts.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kGap = 12;

// The ward a suggestion carries as JSON text; nothing when it does not read as a location.
std::optional<Location> wardOf(const QString& value) {
    // Text that does not parse and JSON of another kind, such as an array or a number, both leave
    // at the object check. Only an object reaches Location::fromJson().
    const Json json = parseJsonOrDiscarded(value.toStdString());
    if (!json.is_object()) return std::nullopt;
    // A field that does not read throws, and this runs inside a selection callback, so the error
    // is logged and turned into "no ward" here. Other exception types are not caught.
    try {
        return Location::fromJson(json);
    } catch (const RecordReadError& e) {
        diag::printError(std::string("NursingPlanDialog: the ward does not read: ") + e.what());
        return std::nullopt;
    }
}

// The label is only for display. The vocabulary key is the item's value, and it is what the draft
// receives when the problem is chosen.
std::vector<DropdownItem> problemOptions() {
    std::vector<DropdownItem> items;
    for (const auto& [key, label] : nursingProblemMaps().rows()) {
        DropdownItem item;
        item.label = nursingProblemText(key, label);
        item.value = QString::fromStdString(key);
        items.push_back(std::move(item));
    }
    return items;
}

QHBoxLayout* bareRow(QWidget* host) { return planRowLayout(host, kGap); }

AppIconButton* iconButton(uint glyph, const char* name, std::function<void()> onTap,
                          QColor theme::Tokens::* role, QWidget* parent) {
    return planIconButton(glyph, name, std::move(onTap), role, 32, 20, parent);
}

} // namespace HIS_LOCAL
} // namespace

NursingPlanDialog::NursingPlanDialog(QWidget* parent) : DivavEduvAlertDialog(parent, translate("Create_plan")) {
    setObjectName(QStringLiteral("nursingPlanDialog"));
    bodyLayout()->setSpacing(2 * HIS_LOCAL::kGap);
    addChild(buildFields());
    plans_ = new QWidget(body());
    plans_->setObjectName(QStringLiteral("nursingPlanBlocks"));
    blocks_ = new QVBoxLayout(plans_);
    blocks_->setContentsMargins(0, 0, 0, 0);
    blocks_->setSpacing(HIS_LOCAL::kGap);
    addChild(plans_);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("nursingPlanCancel"));
    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> { co_await save(); });
    save_->setObjectName(QStringLiteral("nursingPlanSave"));
    setActions({cancel, save_});

    // The signal reports only later changes, so the blocks for the draft's initial state are built
    // by the direct call that follows. That call needs plans_ and blocks_, which is why they are
    // created earlier.
    connect(&draft_, &NursingPlanDraft::changed, this, &NursingPlanDialog::rebuildPlans);
    rebuildPlans();
}

QWidget* NursingPlanDialog::buildFields() {
    auto* row = new QWidget(body());
    row->setObjectName(QStringLiteral("nursingPlanFields"));
    auto* layout = HIS_LOCAL::bareRow(row);
    NursingPlanDraft* draft = &draft_;

    AppDropdown::Options problem;
    problem.label = translate("Problem");
    problem.width = 260;
    problem_ = new AppDropdown(
        HIS_LOCAL::problemOptions(),
        [draft](const std::optional<QString>& value) {
            // An empty choice is passed on as nullopt, so clearing the dropdown also clears the
            // problem in the draft.
            draft->onChangeSelectedProblem(value ? std::optional<std::string>(value->toStdString()) : std::nullopt);
        },
        std::move(problem), nullptr, row);
    problem_->setObjectName(QStringLiteral("nursingPlanProblem"));
    layout->addWidget(problem_, 1);

    AppAutoCompleteAsync::Options ward;
    ward.label = translate("Ward");
    // The scope limits the location search to wards, so rooms or other places are not asked for.
    ward.search = [](QString text) {
        AutoCompleteFunctions::LocationScope scope;
        scope.type = "WARD";
        return AutoCompleteFunctions::searchLocation(std::move(text), std::move(scope));
    };
    ward.onSelected = [draft](const AutocompleteItem& item) {
        if (std::optional<Location> location = HIS_LOCAL::wardOf(item.value)) draft->chooseWard(std::move(location));
    };
    // Clearing the field has to reach the draft as well, or the ward chosen before would still be
    // saved.
    ward.onClear = [draft] { draft->chooseWard(std::nullopt); };
    ward_ = new AppAutoCompleteAsync(std::move(ward), nullptr, row);
    ward_->setObjectName(QStringLiteral("nursingPlanWard"));
    layout->addWidget(ward_, 1);
    return row;
}

// The position serves twice: as the number shown, counted from one (index 0 gives "1."), and as
// the address that the text callback writes to. The block is filled from the draft item, so a
// rebuilt field shows the text typed before.
QWidget* NursingPlanDialog::buildPlan(int index, const NursingPlanItem& item, QWidget* parent) {
    const theme::Tokens& t = theme::current();
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("nursingPlanBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.md);
    NursingPlanDraft* draft = &draft_;

    auto* planRow = new QWidget(block);
    auto* planLayout = HIS_LOCAL::bareRow(planRow);
    AppFormField::Options plan;
    plan.label = QString::number(index + 1) + QStringLiteral(". ") + translate("Plan");
    plan.initialValue = QString::fromStdString(item.plan);
    plan.maxLines = std::nullopt;
    plan.onChanged = [draft, index](const QString& text) { draft->setPlanText(index, text.toStdString()); };
    auto* planField = new AppFormField(std::move(plan), nullptr, planRow);
    planField->setObjectName(QStringLiteral("nursingPlanText"));
    planLayout->addWidget(planField, 1);
    // The text field can be taller than the button, so the button is aligned with its lower edge.
    planLayout->addWidget(HIS_LOCAL::iconButton(Glyph::plus, "nursingPlanAddPlan", [draft] { draft->addPlan(); },
                                                &theme::Tokens::primaryTone, planRow),
                          0, Qt::AlignBottom);
    column->addWidget(planRow);

    auto* heading = new QLabel(translate("Intervention_and_evaluation"), block);
    heading->setFont(theme::fontFor(t, t.titleSmall));
    column->addWidget(heading);
    for (std::size_t row = 0; row < item.evaluations.size(); ++row)
        column->addWidget(buildEvaluation(index, static_cast<int>(row), QString::fromStdString(item.evaluations[row]), block));
    return block;
}

// Both positions, the plan's and the row's, are captured by the callbacks. When row 1 of rows 0, 1
// and 2 is deleted, the old row 2 becomes row 1; the count drops from 3 to 2, so rebuildPlans()
// makes new rows whose callbacks carry the new positions.
QWidget* NursingPlanDialog::buildEvaluation(int item, int row, const QString& text, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("nursingPlanEvaluationRow"));
    auto* layout = HIS_LOCAL::bareRow(line);
    layout->addWidget(new QLabel(QString::number(row + 1) + QStringLiteral("."), line));
    NursingPlanDraft* draft = &draft_;
    AppFormField::Options evaluation;
    evaluation.initialValue = text;
    evaluation.maxLines = std::nullopt;
    evaluation.onChanged = [draft, item, row](const QString& typed) { draft->setEvaluationText(item, row, typed.toStdString()); };
    auto* field = new AppFormField(std::move(evaluation), nullptr, line);
    field->setObjectName(QStringLiteral("nursingPlanEvaluation"));
    layout->addWidget(field, 1);
    // Adding takes only the plan's position, not the row's, so the button does the same on each
    // row of a plan.
    layout->addWidget(HIS_LOCAL::iconButton(Glyph::plus, "nursingPlanAddEvaluation", [draft, item] { draft->addEvaluations(item); },
                                            &theme::Tokens::primaryTone, line));
    auto* remove = HIS_LOCAL::iconButton(Glyph::bin, "nursingPlanDeleteEvaluation",
                                         [draft, item, row] { draft->deleteEvaluation(item, row); }, &theme::Tokens::danger, line);
    remove->setToolTip(translate("Delete"));
    layout->addWidget(remove);
    return line;
}

// Only a plan or an evaluation that came or went builds the blocks again: typing and the
// problem and ward choices leave the fields (and the focus) as they are.
void NursingPlanDialog::rebuildPlans() {
    // The counts per plan are the shape that is compared. Two plans with one and three evaluations
    // give {1, 3}; typing keeps that and returns early, while a new evaluation in the first gives
    // {2, 3} and rebuilds. An empty layout never returns early, which lets the first call through.
    const std::vector<NursingPlanItem>& items = draft_.items();
    std::vector<std::size_t> evaluations;
    for (const NursingPlanItem& item : items) evaluations.push_back(item.evaluations.size());
    if (blocks_->count() > 0 && items.size() == shownPlans_ && evaluations == shownEvaluations_) return;
    shownPlans_ = items.size();
    shownEvaluations_ = std::move(evaluations);
    // takeAt() hands the layout item to the caller, so it is deleted here. The widget is separate
    // and goes through deleteLater(), because the click that caused the rebuild may come from a
    // button inside that very block and its handler is still running.
    while (QLayoutItem* item = blocks_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (std::size_t i = 0; i < items.size(); ++i) blocks_->addWidget(buildPlan(static_cast<int>(i), items[i], plans_));
    // Once the new rows are styled and laid out.
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
}

QCoro::Task<void> NursingPlanDialog::save() {
    // The dialog can be closed while the save is awaited. The guarded pointer becomes null if it
    // is destroyed, and it is tested before leave() is called on the dialog. When the draft
    // reports failure the dialog stays open with what was entered.
    const QPointer<NursingPlanDialog> self(this);
    const bool saved = co_await draft_.save();
    if (saved && self) leave(QVariant(true));
}

// Each call makes a new dialog with a draft of its own, so nothing entered in an earlier one is
// carried over.
QCoro::Task<std::optional<bool>> NursingPlanDialog::open(QWidget* parent) {
    co_return co_await showModalBool(new NursingPlanDialog(parent));
}

void registerNursingPlanDialogs(DialogRegistry& dialogs) {
    // The dialog takes no input, so the JSON arguments are ignored. Its result is passed on
    // unchanged.
    dialogs.add(nursing_dialogs::kNursingPlan, [](QWidget* parent, Json) -> QCoro::Task<std::optional<bool>> {
        co_return co_await NursingPlanDialog::open(parent);
    });
    registerChoosePlanDialog(dialogs);
}

} // namespace his

#include "moc_nursing_plan_dialog.cpp"
