/*
 * Shows the nutrition plans in a grid and opens the dialogs its row buttons ask for.
 * `DietAdviceTableState` supplies the columns and their tap callbacks; the table swaps the cells
 * of three columns for icon buttons that call those same callbacks. The state answers with
 * signals, and the slots here open the matching dialog. Discontinuing takes one more round: the
 * popup's save calls the state, whose `discontinued` signal then closes the popup.
 * `DietAdviceList` puts the table in a scrolling card.
 */
#include "ui/diet/diet_advice_list.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/diet/nutrition_dialogs.h"
#include "ui/theme/diet_advice_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The button of an action column for one row: enabled only where the row allows the action,
// with the reason as its tooltip otherwise.
TableRowView actionButton(const char* name, theme::ThemedArgb color, uint icon, TableRowCallback onTap,
                          bool (*allowed)(const NutritionPlan&), const char* refusedKey) {
    // Everything is captured by copy because the grid calls the builder long after this function
    // returns. `name` and `refusedKey` are copied as bare pointers, so callers have to pass string
    // literals.
    return [=](const TableRow& row) -> QObject* {
        AppIconButton::Options look;
        look.color = QColor::fromRgba(color);
        look.width = 32;
        look.height = 30;
        look.iconSize = 18;
        // Each button keeps its own copy of the row, so a click doesn't depend on the reference
        // the builder was given.
        auto* button = new AppIconButton(icon, [onTap, row] { onTap(row); }, look);
        button->setObjectName(QString::fromLatin1(name));
        const NutritionPlan* plan = row.as<NutritionPlan>();
        // A row that holds no plan gets a disabled button. A null `allowed` accepts each row that
        // has a plan, as the button that opens the plan does.
        const bool enabled = plan && (!allowed || allowed(*plan));
        button->setEnabled(enabled);
        if (!enabled && refusedKey) button->setToolTip(translate(refusedKey));
        return button;
    };
}

// Finds the column by its number, not its position. The view is moved into the match, so a number
// may occur once in the table.
void drawButton(AppTableMeta& meta, int number, TableRowView view) {
    for (NumberedColumn& c : meta.columns)
        if (c.number == number) c.column.cellBuilder = std::move(view);
}

} // namespace HIS_LOCAL
} // namespace

DietAdviceTable::DietAdviceTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dietAdviceTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The same meta object is handed to the grid below, so the cells have to be replaced before
    // the grid is built.
    AppTableMeta& meta = *state_.gridMeta();
    const QPointer<DietAdviceTable> self(this);
    // Takes the callback of the column's first action, or an empty one when the column is missing
    // or has no actions. Replacing the cell builder leaves these actions in the column.
    const auto tapOf = [&meta](int number) {
        const AppTableColumnMeta* c = findColumn(meta.columns, number);
        return c && c->actions && !c->actions->empty() ? c->actions->front().onTap : TableRowCallback();
    };
    using S = DietAdviceTableState;
    HIS_LOCAL::drawButton(meta, S::kDiscontinueColumn,
                          HIS_LOCAL::actionButton("dietAdviceDiscontinue", theme::dietAdvice::discontinue,
                                                  Glyph::removeCircle, tapOf(S::kDiscontinueColumn),
                                                  &S::canDiscontinue, "Only_open_plans_can_be_discontinued"));
    HIS_LOCAL::drawButton(meta, S::kPlanColumn,
                          HIS_LOCAL::actionButton("dietAdvicePlan", theme::dietAdvice::open, Glyph::visibility,
                                                  tapOf(S::kPlanColumn), nullptr, nullptr));
    HIS_LOCAL::drawButton(meta, S::kLogsColumn,
                          HIS_LOCAL::actionButton("dietAdviceLogs", theme::dietAdvice::open, Glyph::note,
                                                  tapOf(S::kLogsColumn), &S::canOpenLogs, "Plan_has_no_patient"));
    connect(&state_, &DietAdviceTableState::logsRequested, this, &DietAdviceTable::showReportsDialog);
    connect(&state_, &DietAdviceTableState::planRequested, this, &DietAdviceTable::showPlanDialog);
    connect(&state_, &DietAdviceTableState::discontinueRequested, this, &DietAdviceTable::pausePlanDialog);
    connect(&state_, &DietAdviceTableState::restartRequested, this, &DietAdviceTable::restartTable);
    // The popup may already have been closed by hand when the answer arrives, hence the check on
    // `confirmation_`.
    connect(&state_, &DietAdviceTableState::discontinued, this, [self] {
        if (self && self->confirmation_) self->confirmation_->leave(QVariant(true));
    });

    AppTable::Options options;
    options.showDivider = true;
    table_ = new AppTable(state_.gridMeta(), std::move(options), this);
    table_->setObjectName(QStringLiteral("dietAdviceGrid"));
    column->addWidget(table_);
}

// Without this, the grid would be deleted as a child widget by the base destructor, which runs
// after the members, `state_` among them, are gone. The guarded pointer makes it a harmless delete
// of null if the grid was destroyed earlier.
DietAdviceTable::~DietAdviceTable() {
    // The grid's cells call back into the state: the grid goes first.
    delete table_.data();
}

AppTable* DietAdviceTable::table() const { return table_; }
CustomPopUp* DietAdviceTable::confirmation() const { return confirmation_; }

// Sends the grid back to page 0 when the state asks for a restart.
void DietAdviceTable::restartTable() {
    if (table_) table_->holder().onChangePage(0);
}

// A plan without a patient gives an empty id, and then no dialog opens.
void DietAdviceTable::showReportsDialog(const QString& patientId) {
    if (patientId.isEmpty()) return;
    auto* dialog = new NutritionLogDialog(patientId.toStdString(), window());
    (void)showModal(dialog);
}

void DietAdviceTable::showPlanDialog(const QString& id) {
    // The dialog belongs to the window, not to this table, and the call doesn't wait for it to
    // close.
    auto* dialog = new NutritionPlanDialog(id.toStdString(), window());
    (void)showModal(dialog);
}

// `confirmation_` doubles as the open flag: while a popup exists, further requests are ignored, so
// two quick clicks give one popup. The guarded pointer turns null when the popup is destroyed,
// which allows the next request.
void DietAdviceTable::pausePlanDialog(const NutritionPlan& plan) {
    if (confirmation_) return;
    auto* text = new QLabel(translate("Are_you_sure_to_discontinue"));
    text->setObjectName(QStringLiteral("dietAdviceConfirmText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    CustomPopUp::Options o;
    o.title = translate("Are_you_sure");
    o.content = text;
    o.onClear = [](ModalSurface& popup) { popup.leave(); };
    const QPointer<DietAdviceTable> self(this);
    // The popup closes when the state reports the discontinue stored; a refusal keeps it open.
    o.onSave = [self, plan](ModalSurface&) -> QCoro::Task<void> {
        if (!self) co_return;
        (void)co_await self->state_.updateNutritionPlan(plan);
    };
    auto* popup = new CustomPopUp(window(), std::move(o));
    popup->setObjectName(QStringLiteral("dietAdviceConfirm"));
    // Set before the popup is shown, so that the `discontinued` handler can find it.
    confirmation_ = popup;
    (void)showModal(popup);
}

DietAdviceList::DietAdviceList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dietAdviceList"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dietAdviceScroll"));
    scroll->setProperty("role", QStringLiteral("clearScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    // Created without a parent: the card takes the table as its child, and the scroll area takes
    // the card.
    table_ = new DietAdviceTable;
    auto* card = new AppCard(table_, {}, nullptr, theme::cardPadding());
    card->setObjectName(QStringLiteral("dietAdviceCard"));
    scroll->setWidget(card);
}

} // namespace his

#include "moc_diet_advice_list.cpp"
