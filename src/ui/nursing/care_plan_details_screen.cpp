/*
 * Shows one care plan as a patient card, a row of state buttons with a status chip, and a grid of
 * activities against days. The screen's provider holds the state. The constructor builds the fixed
 * widgets once, and the provider's change signal then runs render, which copies that state into
 * them. The grid is made by buildGrid through a rebuild host that is handed the provider's grid
 * revision, while the ticks of selected tasks are updated in place by renderSelection. Button
 * presses go back to the provider, whose next change signal brings the result on screen.
 */
#include "ui/nursing/care_plan_details_screen.h"

#include <algorithm>
#include <utility>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/refresh_watch.h"
#include "core/nursing/care_plan_status.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/frozen_grid_view.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/status_card.h"
#include "ui/nursing/careplan_activity_list_item.h"
#include "ui/nursing/careplan_task_card.h"
#include "ui/nursing/task_status_change_dialog.h"
#include "ui/theme/care_plan_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The route without its id query, as the refresh watch is given it.
constexpr const char* kPath = "/care-plan-details";

// The background and border of one activity's row: a draft has no fill and the fallback
// border; any other status its colour, the fill at alpha 15.
class ActivityRow : public QWidget {
public:
    ActivityRow(const std::optional<std::string>& status, QWidget* parent) : QWidget(parent), status_(status) {}

protected:
    // The fill is copied from the border before its alpha is lowered, so the border keeps its full
    // strength. A status without a colour leaves both transparent, and nothing is seen.
    void paintEvent(QPaintEvent*) override {
        QColor border;
        QColor fill = Qt::transparent;
        if (fromWire<CarePlanActivityStatus>(status_.value_or("")) == CarePlanActivityStatus::Draft) {
            border = QColor::fromRgba(theme::carePlan::statusFallback);
        } else if (const std::optional<Argb> color = carePlanStatusColorOf(status_)) {
            border = QColor::fromRgba(*color);
            fill = border;
            fill.setAlpha(15);
        } else {
            border = Qt::transparent;
        }
        QPainter painter(this);
        painter.fillRect(rect(), fill);
        painter.setPen(border);
        // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and
        // height. Shrinking it by one keeps the right and bottom edges inside: a 250 by 40 row is
        // outlined with 249 by 39.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    std::optional<std::string> status_;
};

// A day without tasks: takes a dropped task card and does nothing with it.
class EmptyDayCell : public QWidget {
public:
    explicit EmptyDayCell(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("carePlanEmptyCell"));
        setAcceptDrops(true);
        setFixedSize(CarePlanDetailsScreen::kDayWidth, CarePlanDetailsScreen::kEmptyCellHeight);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        // Qt delivers a drop only where the drag was accepted on entry, so this format check also
        // covers dropEvent, which does not repeat it.
        if (event->mimeData()->hasFormat(QString::fromLatin1(CareplanTaskCard::kTaskMime))) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override { event->acceptProposedAction(); }
};

QLabel* fixedLabel(const QString& text, const char* name, QSize size, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(size);
    return label;
}

// Installs the column as the host's layout, without margins, so that the host's height is exactly
// its items plus the spacing between them. The height sums in buildGrid depend on this.
QVBoxLayout* bareColumn(QWidget* host, int spacing) {
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace HIS_LOCAL
} // namespace

// An empty id counts as no id, so the provider gets either a usable id or nothing.
CarePlanDetailsScreen::CarePlanDetailsScreen(const OptionalRecordIdArgs& args, QWidget* parent)
    : QWidget(parent),
      provider_(args.id && !args.id->isEmpty() ? std::optional<std::string>(args.id->toStdString()) : std::nullopt) {
    setObjectName(QStringLiteral("carePlanDetailsScreen"));
    const theme::Tokens& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.md);
    loading_ = new AppLoadingAnimation(24, 24, this);
    loading_->setObjectName(QStringLiteral("carePlanLoading"));
    column->addWidget(loading_, 0, Qt::AlignHCenter);
    profile_ = new SimpleProfileCard(std::nullopt, {}, this);
    profile_->setObjectName(QStringLiteral("carePlanPatient"));
    column->addWidget(profile_);
    column->addWidget(buildActions());
    firstYearNote_ = new QLabel(translate("Care_plan_first_year_only"), this);
    firstYearNote_->setObjectName(QStringLiteral("carePlanFirstYearNote"));
    firstYearNote_->setWordWrap(true);
    firstYearNote_->hide();
    column->addWidget(firstYearNote_);
    column->addWidget(buildTasks(), 1);
    // Connected after the widgets are built, because render uses their pointers without checking
    // them.
    connect(&provider_, &CarePlanDetailsProvider::changed, this, &CarePlanDetailsScreen::render);
    // Without app providers the screen still works, but has neither the refresh watch nor the
    // redraw on a language switch.
    if (AppProviders* providers = AppProviders::current()) {
        const QPointer<CarePlanDetailsScreen> self(this);
        new RefreshWatch(providers->app(), QString::fromLatin1(HIS_LOCAL::kPath), [self] {
            if (self) (void)self->provider_.getCarePlan();
        }, this);
        // The status texts follow a language switch.
        connect(&providers->app(), &AppProvider::changed, this, &CarePlanDetailsScreen::render);
    }
    // Puts the provider's present state on screen without waiting for its first change signal.
    render();
}

// Looked up on each call rather than stored, because every rebuild makes a new view and a kept
// pointer could outlive the old one. The search stops at the host's direct children, so the view
// must sit directly under it.
FrozenGridView* CarePlanDetailsScreen::grid() const {
    return gridHost_ ? gridHost_->findChild<FrozenGridView*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* CarePlanDetailsScreen::buildActions() {
    const theme::Tokens& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("carePlanActions"));
    auto* host = new QWidget(card);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    // The order must match the kinds array in render, which pairs buttons and actions by index.
    // The buttons get no handler here; render sets it.
    const std::pair<CarePlanAction, const char*> buttons[] = {{CarePlanAction::Start, "carePlanStart"},
                                                              {CarePlanAction::Revoke, "carePlanRevoke"},
                                                              {CarePlanAction::Finish, "carePlanFinish"},
                                                              {CarePlanAction::Hold, "carePlanHold"}};
    for (const auto& [action, name] : buttons) {
        auto* button = new AppOutlinedButton(translate(carePlanActionKey(action)), {}, host);
        button->setObjectName(QString::fromLatin1(name));
        row->addWidget(button);
        actions_.push_back(button);
    }
    // The stretch keeps the buttons together at the start and the status chip at the far end,
    // however many buttons are hidden.
    row->addStretch(1);
    status_ = new StatusCard({}, QColor::fromRgba(theme::carePlan::statusFallback), {theme::buttonPadding(), {}}, host);
    status_->setObjectName(QStringLiteral("carePlanStatus"));
    row->addWidget(status_);
    // The card is created empty and filled last, because the row needs the card as its parent.
    card->setChild(host);
    return card;
}

QWidget* CarePlanDetailsScreen::buildTasks() {
    const theme::Tokens& t = theme::current();
    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("carePlanEditControls"));
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    // The buttons are descendants of the screen that owns the provider, so this plain pointer is
    // good for as long as they can be pressed.
    CarePlanDetailsProvider* holder = &provider_;
    edit_ = new AppOutlinedButton(translate("Edit"), [holder] { holder->setEditing(true); }, controls);
    edit_->setObjectName(QStringLiteral("carePlanEdit"));
    cancel_ = new AppOutlinedButton(translate("Cancel"), [holder] { holder->setEditing(false); }, controls);
    cancel_->setObjectName(QStringLiteral("carePlanCancel"));
    saveBox_ = new QWidget(controls);
    auto* stack = new QGridLayout(saveBox_);
    stack->setContentsMargins(0, 0, 0, 0);
    // The handler returns the coroutine's task to the button instead of dropping it.
    save_ = new AppSolidButton(translate("Save"), [this] { return changeTaskStatus(); }, saveBox_);
    save_->setObjectName(QStringLiteral("carePlanSave"));
    stack->addWidget(save_, 0, 0);
    badge_ = countBadge("carePlanSelectedBadge", saveBox_);
    // The same grid cell as the button, so the badge overlaps its top right corner. It is created
    // after the button and is therefore drawn above it. Both sit in saveBox_, so renderSelection
    // hides them together.
    stack->addWidget(badge_, 0, 0, Qt::AlignTop | Qt::AlignRight);
    row->addWidget(edit_);
    row->addWidget(cancel_);
    row->addWidget(saveBox_);

    auto* card = new AppCard(nullptr, translate("Tasks"), controls, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("carePlanTasks"));
    gridHost_ = new RebuildHost([this](QWidget* parent) { return buildGrid(parent); }, provider_.gridRevision(), card);
    gridHost_->setObjectName(QStringLiteral("carePlanGridHost"));
    card->setChild(gridHost_);
    return card;
}

QWidget* CarePlanDetailsScreen::buildGrid(QWidget* parent) {
    // These pointers belong to the checkboxes of the previous grid. buildTaskSlot fills the list
    // again; without the clearing, renderSelection would reach boxes that the rebuild has removed.
    checks_.clear();
    auto* view = new FrozenGridView(kActivityWidth, kCornerHeight, parent);
    view->setObjectName(QStringLiteral("carePlanGrid"));
    auto* cornerColumn = HIS_LOCAL::bareColumn(view->corner(), 0);
    cornerColumn->addWidget(HIS_LOCAL::fixedLabel(translate("Activities"), "carePlanActivitiesHeader",
                                                  QSize(kActivityWidth, kCornerHeight), view->corner()));
    const CarePlanLayout& layout = provider_.layout();
    // Stands in for the activities while there is no plan, so the row loop does not run and the
    // left column and body get height 0.
    const std::vector<CarePlanActivity> none;
    const std::vector<CarePlanActivity>& activities = provider_.plan() ? provider_.plan()->activities : none;

    auto* header = new QWidget(view->headerHost());
    header->setObjectName(QStringLiteral("carePlanDayHeaders"));
    auto* headerRow = new QHBoxLayout(header);
    // Centres the labels in the header strip: (40 - 30) / 2 gives 5 pixels above and below.
    headerRow->setContentsMargins(0, (kCornerHeight - kDayHeaderHeight) / 2, 0, (kCornerHeight - kDayHeaderHeight) / 2);
    headerRow->setSpacing(0);
    for (const std::string& label : layout.dayLabels)
        headerRow->addWidget(HIS_LOCAL::fixedLabel(QString::fromStdString(label), "carePlanDayHeader",
                                                   QSize(kDayWidth, kDayHeaderHeight), header));
    // Must equal the width of the rows and the body for the columns to line up. Seven days give 7
    // * 250 = 1750 pixels.
    header->setFixedSize(kDayWidth * static_cast<int>(layout.dayLabels.size()), kCornerHeight);

    auto* left = new QWidget(view->leftHost());
    left->setObjectName(QStringLiteral("carePlanActivityColumn"));
    auto* leftColumn = HIS_LOCAL::bareColumn(left, 0);
    auto* body = new QWidget(view->bodyHost());
    body->setObjectName(QStringLiteral("carePlanGridBody"));
    auto* bodyColumn = HIS_LOCAL::bareColumn(body, 0);
    const QPointer<CarePlanDetailsScreen> self(this);
    // Handed to each activity item, which may call it later, so it checks that the screen still
    // exists.
    const auto reload = [self] {
        if (self) (void)self->provider_.getCarePlan();
    };
    int height = 0;
    // Activities and layout cells are parallel lists paired by index, and the shorter one ends the
    // loop. Entering the loop implies a plan, which makes the dereference of provider_.plan()
    // below valid.
    for (std::size_t a = 0; a < activities.size() && a < layout.cells.size(); ++a) {
        const CarePlanActivity& activity = activities[a];
        auto* item = new CareplanActivityListItem(activity, provider_.services(), reload, *provider_.plan(), left);
        item->setFixedWidth(kActivityWidth);
        auto* row = new HIS_LOCAL::ActivityRow(activity.status, body);
        row->setObjectName(QStringLiteral("carePlanActivityRow"));
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(0);
        // One cell per day, each built from positions in this activity's task list. Top alignment
        // keeps a short day from being stretched or centred beside a longer one.
        for (const std::vector<std::size_t>& tasks : layout.cells[a])
            cells->addWidget(buildDayCell(activity, tasks, row), 0, Qt::AlignTop);
        // The activity's item and its cells share the row's height.
        const int rowHeight = std::max({item->sizeHint().height(), row->sizeHint().height(), kEmptyCellHeight});
        // The height is measured after the cells are added, since the row's size hint comes from
        // them. An item of 64 beside cells of 130 gives 130 for both; smaller hints are raised to
        // 40.
        item->setFixedHeight(rowHeight);
        row->setFixedSize(kDayWidth * static_cast<int>(layout.dayLabels.size()), rowHeight);
        leftColumn->addWidget(item);
        bodyColumn->addWidget(row);
        height += rowHeight;
    }
    // The activity column and the body get the same summed height, which keeps each item level
    // with its row. Rows of 130, 40 and 40 give 210.
    left->setFixedSize(kActivityWidth, height);
    body->setFixedSize(kDayWidth * static_cast<int>(layout.dayLabels.size()), height);
    view->setParts(header, left, body);
    return view;
}

// The numbers in tasks index activity.tasks without a range check, so the layout must come from
// the same plan as the activity.
QWidget* CarePlanDetailsScreen::buildDayCell(const CarePlanActivity& activity, const std::vector<std::size_t>& tasks,
                                             QWidget* parent) {
    if (tasks.empty()) return new HIS_LOCAL::EmptyDayCell(parent);
    auto* cell = new QWidget(parent);
    cell->setObjectName(QStringLiteral("carePlanDayCell"));
    cell->setFixedWidth(kDayWidth);
    auto* column = HIS_LOCAL::bareColumn(cell, kTaskGap);
    for (const std::size_t index : tasks) column->addWidget(buildTaskSlot(activity, activity.tasks[index], cell));
    return cell;
}

QWidget* CarePlanDetailsScreen::buildTaskSlot(const CarePlanActivity& activity, const CarePlanTask& task,
                                              QWidget* parent) {
    auto* slot = new QWidget(parent);
    slot->setObjectName(QStringLiteral("carePlanTaskSlot"));
    auto* stack = new QGridLayout(slot);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* card = new CareplanTaskCard(activity, task, provider_.practitioners(), slot);
    card->setFixedWidth(kDayWidth);
    stack->addWidget(card, 0, 0);
    // The checkbox exists only in a slot built during editing, so entering or leaving that mode
    // shows in the slots only once the grid is built anew.
    if (provider_.editing()) {
        CarePlanDetailsProvider* holder = &provider_;
        // The handler captures the task by value, because the parameter is a reference into the
        // plan, which a reload may replace.
        auto* check = new AppCheckbox(provider_.isSelected(task),
                                      [holder, task](bool on) { holder->setTaskSelected(task, on); }, {}, slot);
        check->setObjectName(QStringLiteral("carePlanTaskCheck"));
        stack->addWidget(check, 0, 0, Qt::AlignTop | Qt::AlignRight);
        checks_.emplace_back(task, check);
    }
    return slot;
}

QCoro::Task<void> CarePlanDetailsScreen::changeTaskStatus() {
    const QPointer<CarePlanDetailsScreen> self(this);
    // The screen may be destroyed while the dialog is open, so its members are touched afterwards
    // only if it still exists. An empty result and false both leave the plan as it is.
    const std::optional<bool> changed = co_await TaskStatusChangeDialog::open(this, provider_.selectedTasks());
    if (self && changed == true) self->provider_.tasksChanged();
}

void CarePlanDetailsScreen::render() {
    loading_->setVisible(provider_.loading());
    const std::optional<CarePlan>& plan = provider_.plan();
    // The card loads the patient's warnings: it is told only of another patient.
    const std::optional<std::string> patientId = plan && plan->patient ? plan->patient->id : std::nullopt;
    // The flag lets the first plan through even when it has no patient id; comparing the ids alone
    // would find two empty values equal and never fill the card. While no plan is held, the card
    // keeps its last patient.
    if (plan && (!patientShown_ || patientId != shownPatientId_)) {
        profile_->setPatient(plan->patient);
        patientShown_ = true;
        shownPatientId_ = patientId;
    }

    const std::vector<CarePlanAction> offered = provider_.actions();
    const auto offers = [&](CarePlanAction a) { return std::find(offered.begin(), offered.end(), a) != offered.end(); };
    const bool resume = offers(CarePlanAction::Resume);
    // The fourth button serves two actions: Resume when it is offered, otherwise Hold. If Revoke
    // and Resume are offered, the second and fourth buttons show and the other two are hidden.
    const CarePlanAction kinds[] = {CarePlanAction::Start, CarePlanAction::Revoke, CarePlanAction::Finish,
                                    resume ? CarePlanAction::Resume : CarePlanAction::Hold};
    CarePlanDetailsProvider* holder = &provider_;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const CarePlanAction action = kinds[i];
        actions_[i]->setText(translate(carePlanActionKey(action)));
        // Set on every pass, since the fourth button's action can change between passes. The
        // action is captured by value because the loop variable ends with each turn.
        actions_[i]->setOnPressed([holder, action] { (void)holder->runAction(action); });
        actions_[i]->setVisible(offers(action));
        // All four buttons are locked while an action is running, which prevents starting a second
        // one.
        actions_[i]->setEnabled(!provider_.acting());
    }
    const std::optional<std::string> status = plan ? plan->status : std::nullopt;
    status_->setText(status ? statusLabel(status) : QString());
    // A missing status, or one without a colour, gets the fallback colour.
    status_->setColor(QColor::fromRgba(carePlanStatusColorOf(status).value_or(theme::carePlan::statusFallback)));

    edit_->setVisible(!provider_.editing());
    cancel_->setVisible(provider_.editing());
    firstYearNote_->setText(translate("Care_plan_first_year_only"));
    firstYearNote_->setVisible(provider_.layout().firstYearOnly);
    // Comes before renderSelection, so that the selection is applied to the checkboxes of the
    // current grid.
    gridHost_->setRevision(provider_.gridRevision());
    renderSelection();
}

void CarePlanDetailsScreen::renderSelection() {
    const std::size_t count = provider_.selectedTasks().size();
    // Save needs both editing mode and at least one chosen task: three ticked tasks show it with
    // the badge "3", and unticking the last one hides it.
    saveBox_->setVisible(provider_.editing() && count > 0);
    badge_->setText(QString::number(count));
    for (const auto& [task, check] : checks_) check->setValue(provider_.isSelected(task));
}

} // namespace his
