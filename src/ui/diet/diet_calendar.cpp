/*
 * Shows the meal grid of the patients or the employees from the state of a DietProvider. The
 * provider's changed signal leads to render(), which picks between the loader and the grid;
 * renderCalendar() then turns the provider's cells into factories from which CalendarLayout makes
 * the cell widgets. A filled cell becomes a column of meal cards, an empty one a pane whose menu
 * opens the meal plan dialog. A save in an empty cell makes the provider fetch the calendar again,
 * which can delete that very cell, so its callbacks hold guarded pointers.
 */
#include "ui/diet/diet_calendar.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/diet/diet_provider.h"
#include "core/diet/meal_key.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/context_menu_port.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/diet/diet_card.h"
#include "ui/theme/diet_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kRowHeight = 200;
constexpr int kLastRow = 23;
// Both the translation key of the entry and the value the menu hands back, so the check in the
// menu callback does not depend on the language.
constexpr const char* kAddMealPlan = "Add_meal_plan";

} // namespace HIS_LOCAL
} // namespace

// ---- Empty cell

DietEmptyCalendarSlot::DietEmptyCalendarSlot(std::function<void()> onSaved, QWidget* parent)
    : QFrame(parent), onSaved_(std::move(onSaved)) {
    setObjectName(QStringLiteral("dietEmptyCalendarSlot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DietEmptyCalendarSlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(theme::diet::emptyCell));
    p.setPen(QPen(QColor::fromRgba(theme::diet::emptyCellBorder), 1));
    // The last pixel row is height() - 1; a line at height() would fall outside the widget and
    // never show.
    p.drawLine(QPoint(0, height() - 1), QPoint(width(), height() - 1));
}

void DietEmptyCalendarSlot::mousePressEvent(QMouseEvent* event) {
    // Other buttons keep the default handling, while a left or right press is accepted and so does
    // not travel on to the parent.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return QFrame::mousePressEvent(event);
    event->accept();
    showPopupMenu();
}

void DietEmptyCalendarSlot::showPopupMenu() {
    const std::vector<DropdownItem> items{DropdownItem(translate(HIS_LOCAL::kAddMealPlan), QString::fromLatin1(HIS_LOCAL::kAddMealPlan))};
    // The menu may answer after a reload has deleted this cell, so the callback holds a guarded
    // pointer and not a bare this.
    QPointer<DietEmptyCalendarSlot> self(this);
    // The menu opens at the left edge, half way down, with the height capped at the row height: a
    // cell 120 high gives 60, one 500 high gives 100.
    ContextMenuPort::current().open(this, items, mapToGlobal(QPoint(0, std::min(height(), HIS_LOCAL::kRowHeight) / 2)),
                                    [self](const QString& value) {
                                        if (self && value == QLatin1String(HIS_LOCAL::kAddMealPlan))
                                            (void)self->showAddToPlanDialog();
                                    });
}

QCoro::Task<void> DietEmptyCalendarSlot::showAddToPlanDialog() {
    QPointer<DietEmptyCalendarSlot> self(this);
    // The form's save goes through the guarded pointer, as the dialog can still call it when the
    // cell is gone; that then counts as not saved.
    std::function<QCoro::Task<bool>()> save = [self]() -> QCoro::Task<bool> {
        if (!self) co_return false;
        co_return co_await self->addFoodCalendar();
    };
    // Waits until the pop-up has closed. The cell may be gone by then, so self is tested before
    // onSaved_ is read from it.
    const bool saved = co_await showMealPlanDialog(this, translate(HIS_LOCAL::kAddMealPlan),
                                                   QPointer<MealEntryForm>(&form_), std::move(save));
    // The grid is built again by the reload, this cell with it.
    if (saved && self && self->onSaved_) self->onSaved_();
}

QCoro::Task<bool> DietEmptyCalendarSlot::addFoodCalendar() {
    // The cell stands for no single meal, so the key is read from the form at the moment of
    // saving. The local keeps it alive in the coroutine's frame during the wait.
    const std::string key = form_.chosenMealKey();
    co_return co_await form_.save(key);
}

// ---- Filled cell

DietCalendarSlot::DietCalendarSlot(std::string categoryId, std::string date, std::function<void()> onSaved,
                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("dietCalendarSlot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    // Labels and colours are matched by index, so the palette needs at least one colour for each
    // entry of kMealTextKeys. Apart from the colour, the translated label is all that tells a card
    // which meal it is.
    for (std::size_t i = 0; i < kMealTextKeys.size(); ++i) {
        auto* card = new DietCard(translate(kMealTextKeys[i].labelKey), theme::diet::mealCard[i], categoryId, date,
                                  onSaved, this);
        // Equal stretch shares the height evenly. Four cards in a cell 200 high lose 4 to the
        // margins and 6 to the gaps, which leaves 190, or about 47 each.
        column->addWidget(card, 1);
        cards_.push_back(card);
    }
}

// ---- Screen

DateChange* addDietDayStepper(QHBoxLayout* row, QWidget* bar, DietProvider& state, const QString& todayName) {
    // The button and stepper callbacks may outlive the provider, so they do nothing once it is
    // gone.
    QPointer<DietProvider> diet(&state);
    auto* today = new AppTextButton(translate("today"), [diet] {
        if (diet) diet->todayDate();
    }, bar);
    today->setObjectName(todayName);
    row->addWidget(today);
    row->addStretch(1);
    auto* stepper = new DateChange([diet] { if (diet) diet->subtractDateDashboard(); },
                                   [diet] { if (diet) diet->addDateDashboard(); }, bar);
    row->addWidget(stepper);
    row->addStretch(1);
    return stepper;
}

// The provider is held by reference and must outlive this widget. The sub-header and the loader
// have to exist before the first render(), which uses dateChange_ and loader_ without a null
// check.
DietCalendar::DietCalendar(DietProvider& diet, QWidget* parent) : QWidget(parent), diet_(diet) {
    setObjectName(QStringLiteral("dietCalendar"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.md);
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("dietCalendarSubHeader"));
    renderSubHeader(card);
    column->addWidget(card);
    loader_ = new AppLoadingAnimation(120, 120, this);
    loader_->setObjectName(QStringLiteral("dietCalendarLoading"));
    column->addWidget(loader_, 1, Qt::AlignCenter);
    connect(&diet_, &DietProvider::changed, this, [this] { render(); });
    render();
}

void DietCalendar::renderSubHeader(QWidget* card) {
    auto* bar = new QWidget(card);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.md);
    dateChange_ = addDietDayStepper(row, bar, diet_, QStringLiteral("dietCalendarToday"));
    auto* patients = new AppOutlinedButton(translate("Patient"), [this] { setShowPatients(true); }, bar);
    patients->setObjectName(QStringLiteral("dietCalendarPatients"));
    row->addWidget(patients);
    auto* employees = new AppSolidButton(translate("Employee"), [this]() -> QCoro::Task<void> {
        setShowPatients(false);
        co_return;
    }, bar);
    employees->setObjectName(QStringLiteral("dietCalendarEmployees"));
    row->addWidget(employees);
    // The cast is unchecked: the caller has to pass an AppCard, although the parameter is a plain
    // QWidget.
    static_cast<AppCard*>(card)->setChild(bar);
}

// During a load the choice is only stored; the grid takes it up at the first render() after
// loading ends.
void DietCalendar::setShowPatients(bool patients) {
    showPatients_ = patients;
    render();
}

void DietCalendar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    diet_.followToday();
}

void DietCalendar::render() {
    dateChange_->setDate(diet_.selectedDate());
    // The loader appears only once there are day headers; a load without them leaves the grid in
    // view, even if it has no columns.
    const bool loading = diet_.loading() && !diet_.headers().empty();
    loader_->setVisible(loading);
    if (loading) {
        if (calendar_) calendar_->hide();
        return;
    }
    renderCalendar();
    // calendar_ is set here in every case: renderCalendar() returns early only if it exists and
    // creates it otherwise.
    calendar_->show();
}

void DietCalendar::renderCalendar() {
    // The provider also signals changes that leave the cells alone. With the same generation and
    // the same view the widgets stay, which spares the cost of building them and keeps an open
    // cell dialog's owner alive.
    if (calendar_ && shownGeneration_ == diet_.cellsGeneration() && shownPatients_ == showPatients_) return;
    shownGeneration_ = diet_.cellsGeneration();
    shownPatients_ = showPatients_;
    const std::vector<std::string>& labels = showPatients_ ? diet_.patientCategoryNames() : diet_.employeeCategoryNames();
    const std::vector<DietCalendarCell>& cells = showPatients_ ? diet_.patientSlots() : diet_.employeeSlots();
    QPointer<DietProvider> diet(&diet_);
    const std::function<void()> reload = [diet] {
        if (diet) (void)diet->getFoodCalendar();
    };
    CalendarLayoutData data;
    // The hour scale stands in for the category rows: 6 labels give 0 to 6, while 30 labels stop
    // at 23.
    data.startHour = 0;
    // The rows come from the labels; the grid's own bound only caps the hour scale.
    data.endHour = std::min(static_cast<int>(labels.size()), HIS_LOCAL::kLastRow);
    for (const std::string& day : diet_.headers()) data.headers.push_back({QString::fromStdString(day), {}});
    for (const std::string& label : labels) data.rowLabels.push_back(QString::fromStdString(label));
    for (const DietCalendarCell& cell : cells) {
        CalendarSlot slot;
        slot.duration = cell.duration;
        slot.position = cell.position;
        if (cell.filled) {
            // Named by its place, so that a script finds the cell of a day and category.
            const QString name =
                QStringLiteral("dietCalendarSlot:%1:%2").arg(cell.position.day).arg(cell.position.hour);
            // Captures copies, because the factory may run when the provider's cell list has
            // already changed. A filled cell uses the callback stored with it, not the reload made
            // above.
            slot.child = [categoryId = cell.categoryId, date = cell.date, onSaved = cell.onSaved,
                          name](QWidget* parent) -> QWidget* {
                auto* filled = new DietCalendarSlot(categoryId, date, onSaved, parent);
                filled->setObjectName(name);
                return filled;
            };
        } else {
            slot.child = [reload](QWidget* parent) -> QWidget* { return new DietEmptyCalendarSlot(reload, parent); };
        }
        data.items.push_back(std::move(slot));
    }
    data.style.cellHeight = HIS_LOCAL::kRowHeight;
    data.cornerLabel = translate("Meal_category_space");
    // An existing grid is refilled in place, so its position in the column and the pointer given
    // out by calendar() stay valid.
    if (calendar_) {
        calendar_->rebuild(std::move(data));
        return;
    }
    calendar_ = new CalendarLayout(std::move(data), this);
    calendar_->setObjectName(QStringLiteral("dietCalendarGrid"));
    // The constructor installed a QVBoxLayout, so the cast holds. The hidden loader takes no room,
    // which leaves the full remaining height to the grid.
    static_cast<QVBoxLayout*>(layout())->addWidget(calendar_, 1);
}

} // namespace his

#include "moc_diet_calendar.cpp"
