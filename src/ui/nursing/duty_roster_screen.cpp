/*
 * Shows nursing shifts as a grid of days and rows, and lets the user add, repeat, look up and
 * delete them from the toolbar and from menus on the cells. Toolbar and cells call the
 * NurseDutyRosterProvider owned by the screen; its changed signal leads to render, which shows
 * either a status text or the grid. The grid is rebuilt when the provider's generation number has
 * moved, and its cells are made anew from builder callbacks. Cells can therefore vanish while one
 * of their coroutines waits, so these work on guarded pointers and local copies.
 */
#include "ui/nursing/duty_roster_screen.h"

#include <functional>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/app/calendar/period_chooser_model.h"
#include "core/app/ui_ports.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/net/response_helper.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/elided_label.h"
#include "ui/common/flow_layout.h"
#include "ui/common/popup_factory.h"
#include "ui/theme/nursing_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kToolbarFieldWidth = 200;
constexpr int kAvatarSize = 32;
constexpr const char* kShiftListPath = "/nursing-shift-list";
// Named once because the same key makes the menu entry and tells openMenu which entry to disable.
constexpr const char* kRepeatForSpecificDays = "Repeat_for_specific_days";

// The key serves twice: translated it is the visible text, untranslated it is the value that
// choose compares, so the choice does not depend on the language.
DropdownItem menuItem(const char* key) { return DropdownItem(translate(key), QString::fromLatin1(key)); }

QLabel* cutLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new ElidedLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    return label;
}

// The blue chip of a shift's hours, white text.
class ShiftChip : public QLabel {
public:
    ShiftChip(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setObjectName(QStringLiteral("dutyShiftChip"));
        setFont(theme::fontFor(theme::current(), theme::current().labelSmall));
        setAlignment(Qt::AlignCenter);
        // QLabel counts these margins in its size hint, which leaves room around the text for the
        // round ends. The painting below centres the text in the full rectangle.
        setContentsMargins(theme::current().space.s, theme::current().space.xxs, theme::current().space.s,
                           theme::current().space.xxs);
    }

protected:
    // Replaces QLabel's own painting, so the text has to be drawn here too. A radius of half the
    // height makes both ends full half circles: a chip 20 high gets a radius of 10.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(theme::nursing::rosterChip));
        const qreal radius = height() / 2.0;
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        p.setPen(QColor::fromRgba(theme::nursing::onRosterChip));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

void paintCell(QWidget* cell, std::uint32_t fill) {
    QPainter p(cell);
    p.fillRect(cell->rect(), QColor::fromRgba(fill));
    p.setPen(QPen(QColor::fromRgba(theme::nursing::rosterCellBorder), 1));
    // The last pixel row is height minus 1: in a cell 80 high the border lies at y 79, while y 80
    // would fall outside and be clipped.
    p.drawLine(QPoint(0, cell->height() - 1), QPoint(cell->width(), cell->height() - 1));
}

// Shared by both kinds of cell, so the left and right buttons open the same menu on each of them.
bool opensMenu(const QMouseEvent* event) {
    return event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
}

// A plain painted cell: light background, thin bottom border.
class CellBackground : public QWidget {
public:
    // Handles no mouse events itself, so Qt passes a press on it up to the slot around it, whose
    // mousePressEvent opens the menu.
    CellBackground(std::uint32_t fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

protected:
    void paintEvent(QPaintEvent*) override { paintCell(this, fill_); }

private:
    std::uint32_t fill_;
};

} // namespace HIS_LOCAL
} // namespace

// ---- Header

DutyRosterCalendarHeader::DutyRosterCalendarHeader(const DateTime& day, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dutyRosterHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(QString::fromStdString(day.toDateString()), this);
    label_->setObjectName(QStringLiteral("dutyRosterHeaderText"));
    label_->setAlignment(Qt::AlignCenter);
    row->addWidget(label_);
}

QString DutyRosterCalendarHeader::text() const { return label_->text(); }

void DutyRosterCalendarHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(QColor::fromRgba(theme::nursing::rosterCellBorder), 1));
    // Drawn at the left edge alone, so two neighbouring headers have a single line between them.
    p.drawLine(QPoint(0, 0), QPoint(0, height()));
}

// ---- Menus

QMenu* openRosterMenu(QWidget* cell, const std::vector<DropdownItem>& items, const QString& disabledValue) {
    // popup does not wait for a choice, so this returns while the menu is open and the caller
    // connects to triggered afterwards. The menu deletes itself on closing, which ends the life of
    // the returned pointer.
    auto* menu = new QMenu(cell);
    menu->setObjectName(QStringLiteral("dutyRosterMenu"));
    // Each opening creates a new menu; without this the closed ones would pile up as children of
    // the cell.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // QMenu does not show its actions' tooltips by default, and the tooltip is where a disabled
    // entry explains itself.
    menu->setToolTipsVisible(true);
    for (QAction* action : convertToPopupMenuItem(items, menu)) {
        // Without a disabledValue no entry is disabled. Otherwise the entry with that value stays
        // visible but cannot be chosen.
        if (disabledValue.isEmpty() || action->data().toString() != disabledValue) continue;
        action->setEnabled(false);
        action->setToolTip(translate("Not_available"));
    }
    // Opens at the cell's left edge, half way down: for a cell 80 high that is the point (0, 40)
    // within it.
    menu->popup(cell->mapToGlobal(QPoint(0, cell->height() / 2)));
    return menu;
}

// ---- Empty cell

EmptyCalendarSlot::EmptyCalendarSlot(DateTime day, QPointer<NurseDutyRosterProvider> roster, QWidget* parent)
    : QFrame(parent), day_(day), roster_(std::move(roster)) {
    setObjectName(QStringLiteral("emptyCalendarSlot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(new HIS_LOCAL::CellBackground(theme::nursing::rosterCell, this));
}

std::vector<DropdownItem> EmptyCalendarSlot::menuItems() const { return {HIS_LOCAL::menuItem("Add_to_plan")}; }

// A menu still open from an earlier press is closed first. The signal handler cannot wait for
// choose, so it drops the task, and a QCoro coroutine runs on without it.
void EmptyCalendarSlot::openMenu() {
    if (menu_) menu_->close();
    menu_ = openRosterMenu(this, menuItems());
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) { (void)choose(action->data().toString()); });
}

QCoro::Task<void> EmptyCalendarSlot::choose(QString value) {
    if (value != QLatin1String("Add_to_plan")) co_return;
    // Copied into the coroutine because this slot may be deleted while the dialog is open; after
    // the wait the code uses locals alone.
    QPointer<NurseDutyRosterProvider> roster = roster_;
    const std::optional<QVariant> saved = co_await PopupFactory::showCreateDutyRoster(this, day_);
    // The guard is tested after the dialog, since the provider may have gone in the meantime. A
    // dialog left without a value and one that answers false both skip the reload.
    if (roster && saved && saved->toBool()) co_await roster->dutyRoster();
}

void EmptyCalendarSlot::mousePressEvent(QMouseEvent* event) {
    if (!HIS_LOCAL::opensMenu(event)) return QFrame::mousePressEvent(event);
    event->accept();
    openMenu();
}

// ---- Shift cell

DutyCalendarSlot::DutyCalendarSlot(DutyRoster shift, QPointer<NurseDutyRosterProvider> roster, QWidget* parent)
    : QFrame(parent), shift_(std::move(shift)), roster_(std::move(roster)) {
    setObjectName(QStringLiteral("dutyCalendarSlot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const auto& t = theme::current();
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* body = new HIS_LOCAL::CellBackground(theme::nursing::rosterShiftCell, this);
    stack->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(t.space.sm, t.space.sm, t.space.sm, t.space.sm);
    column->setSpacing(t.space.xs);

    auto* top = new QHBoxLayout;
    top->setSpacing(t.space.sm);
    AppCircleAvatar::Options avatar;
    avatar.size = HIS_LOCAL::kAvatarSize;
    top->addWidget(new AppCircleAvatar(avatar, body), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(t.space.xxs);
    // A shift without a practitioner or an organization still gets its cell, with the line in
    // question left blank.
    const QString practitioner =
        shift_.practitioner ? QString::fromStdString(shift_.practitioner->fullName()) : QString();
    const QString department = QString::fromStdString(shift_.organization ? shift_.organization->name.value_or("") : "");
    names->addWidget(HIS_LOCAL::cutLabel(practitioner, "dutyShiftPractitioner", body));
    names->addWidget(HIS_LOCAL::cutLabel(department, "dutyShiftDepartment", body));
    top->addLayout(names, 1);
    column->addLayout(top);
    column->addStretch(1);

    chip_ = new HIS_LOCAL::ShiftChip(shiftChipText(shift_.startTime, shift_.endTime), body);
    const std::optional<std::int64_t> hours = shiftHours(shift_.startTime, shift_.endTime);
    // When no number of hours can be worked out the tooltip is the translated label alone; for a
    // result of 8 it ends in " 8".
    chip_->setToolTip(translate("Total_hours") + (hours ? QStringLiteral(" %1").arg(*hours) : QString()));
    column->addWidget(chip_, 0, Qt::AlignRight);

    // A child of the slot but not part of its layout, so that it can lie over the body. For this
    // reason setBusy and resizeEvent have to give it its size.
    cover_ = new QWidget(this);
    cover_->setObjectName(QStringLiteral("dutyShiftBusyCover"));
    // A plain child widget paints no background by default; with this it is filled with the
    // palette's Window colour, which is set to the veil below.
    cover_->setAutoFillBackground(true);
    QPalette veil = cover_->palette();
    veil.setColor(QPalette::Window, t.veil);
    cover_->setPalette(veil);
    auto* centre = new QVBoxLayout(cover_);
    centre->addWidget(new AppLoadingAnimation(HIS_LOCAL::kAvatarSize, HIS_LOCAL::kAvatarSize, cover_), 0, Qt::AlignCenter);
    cover_->hide();
}

// These keys are what choose compares against, so renaming one here without changing it there
// would make the entry do nothing.
std::vector<DropdownItem> DutyCalendarSlot::menuItems() const {
    return {HIS_LOCAL::menuItem("Repeat_for_tomorrow"), HIS_LOCAL::menuItem("Repeat_for_week"),
            HIS_LOCAL::menuItem(HIS_LOCAL::kRepeatForSpecificDays), HIS_LOCAL::menuItem("View_shift_history"),
            HIS_LOCAL::menuItem("Delete_shift")};
}

void DutyCalendarSlot::openMenu() {
    if (menu_) menu_->close();
    // The entry for specific days stays in the list but is disabled, with the Not_available
    // tooltip.
    menu_ = openRosterMenu(this, menuItems(), QString::fromLatin1(HIS_LOCAL::kRepeatForSpecificDays));
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) { (void)choose(action->data().toString()); });
}

QCoro::Task<void> DutyCalendarSlot::choose(QString value) {
    // The provider's guard and the shift are copied, so a repeat has its own data even if the grid
    // is rebuilt and this cell deleted while it runs.
    QPointer<NurseDutyRosterProvider> roster = roster_;
    const DutyRoster shift = shift_;
    if (value == QLatin1String("Repeat_for_tomorrow") || value == QLatin1String("Repeat_for_week")) {
        // The count handed to repeatDuty is 7 for the week and 1 for tomorrow.
        const int count = value == QLatin1String("Repeat_for_week") ? 7 : 1;
        if (roster) co_await roster->repeatDuty(count, shift);
    } else if (value == QLatin1String("View_shift_history")) {
        const std::string path = dutyRosterAuditPath(shift.id.value_or(""));
        co_await PopupFactory::showAuditHistoryDialog(this, path);
    } else if (value == QLatin1String("Delete_shift")) {
        co_await deleteShift();
    }
}

// Asks for a reason, covers the cell, sends the request and uncovers the cell again. The slot can
// be deleted during either wait, so self is tested after each one before a member is used.
QCoro::Task<void> DutyCalendarSlot::deleteShift() {
    QPointer<DutyCalendarSlot> self(this);
    // Left empty on purpose: the reason is taken from the awaited result instead of a callback.
    std::function<void(const QString&)> onSave;
    const std::optional<QString> reason = co_await PopupFactory::showCreateNotes(this, std::move(onSave));
    // self is tested first because the last condition reads a member. A cancelled dialog and a
    // reason made of blanks both end here, before anything is sent.
    if (!self || !reason || reason->trimmed().isEmpty() || !roster_) co_return;
    QPointer<NurseDutyRosterProvider> roster = roster_;
    setBusy(true);
    // Trimming serves the test above alone; the reason goes out as it was typed.
    const ResponseHelper<NoResult> sent = co_await roster->deleteShift(shift_.id.value_or(""), reason->toStdString());
    // The grid may have been rebuilt while the request ran, and then there is no cover left to
    // take away.
    if (!self) co_return;
    // After a failure the shift stays in its cell, and lifting the cover below lets the user try
    // again.
    if (!sent.isSuccess) PopupFactory::showInfo(this, PopupFactory::failureText(sent, "Error"));
    setBusy(false);
}

// busy_ keeps mousePressEvent from opening the menu, so no second action starts from this cell
// while a deletion runs. The cover takes the cell's present size here and is raised above the
// body.
void DutyCalendarSlot::setBusy(bool busy) {
    busy_ = busy;
    cover_->setGeometry(rect());
    cover_->setVisible(busy);
    cover_->raise();
}

void DutyCalendarSlot::mousePressEvent(QMouseEvent* event) {
    if (!HIS_LOCAL::opensMenu(event) || busy_) return QFrame::mousePressEvent(event);
    event->accept();
    openMenu();
}

// Keeps the cover in step when the cell changes size while a request is running, as no layout does
// it.
void DutyCalendarSlot::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    cover_->setGeometry(rect());
}

// ---- Screen

DutyRosterScreen::DutyRosterScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dutyRosterScreen"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.md);
    column->addWidget(buildToolbar(this));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("dutyRosterStatus"));
    status_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(status_, 1);
    // Connected and rendered once before open is called, so changes made from its start on reach
    // render. render writes to department_ and status_, so the toolbar and the label have to exist
    // by now.
    connect(&provider_, &NurseDutyRosterProvider::changed, this, [this] { render(); });
    render();
    (void)provider_.open();
}

QWidget* DutyRosterScreen::buildToolbar(QWidget* parent) {
    const auto& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("dutyRosterToolbar"));
    auto* row = new QWidget(card);
    // Wraps onto a second line in a narrow window.
    auto* line = new FlowLayout(row, t.space.md, t.space.sm);
    // The filter handlers reach the provider by plain pointer, as it is a member of the screen
    // that holds these widgets. The coroutines of the buttons further down take a QPointer to the
    // screen instead.
    NurseDutyRosterProvider* roster = &provider_;

    auto* filters = new QWidget(row);
    auto* filterLine = new QHBoxLayout(filters);
    filterLine->setContentsMargins(0, 0, 0, 0);
    filterLine->setSpacing(t.space.md);
    AppAutoCompleteAsync::Options search;
    search.hintText = translate("Practitioner");
    search.search = [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
    search.onSelected = [roster](const AutocompleteItem& item) { roster->searchPractitioner(item); };
    search.onClear = [roster] { roster->clearSearchPractitioner(); };
    practitioner_ = new AppAutoCompleteAsync(std::move(search), nullptr, filters);
    practitioner_->setObjectName(QStringLiteral("dutyRosterPractitioner"));
    practitioner_->setFixedWidth(HIS_LOCAL::kToolbarFieldWidth);
    filterLine->addWidget(practitioner_, 0, Qt::AlignVCenter);

    AppDropdown::Options choice;
    choice.hideLabel = true;
    // There is no way to clear the field, and the handler below passes on actual values alone, so
    // this dropdown does not reset the department to none.
    choice.canClear = false;
    choice.width = HIS_LOCAL::kToolbarFieldWidth;
    department_ = new AppDropdown(
        provider_.departmentOptions(),
        [roster](const std::optional<QString>& value) {
            if (value) roster->onChangeOrganization(value->toStdString());
        },
        choice, nullptr, filters);
    department_->setObjectName(QStringLiteral("dutyRosterDepartment"));
    filterLine->addWidget(department_, 0, Qt::AlignVCenter);
    line->addWidget(filters);

    // Weeks are the one option offered; the chosen start and end go straight to the provider,
    // whose changed signal brings the result back.
    period_ = new AppSimpleCalendar(
        provider_.periodStart(), std::vector<CalendarOption>{CalendarOption::week},
        [roster](const DateTime& start, const DateTime& end) { roster->onChangeStartEnd(start, end); }, row);
    period_->setObjectName(QStringLiteral("dutyRosterPeriod"));
    line->addWidget(period_);

    auto* actions = new QWidget(row);
    auto* actionLine = new QHBoxLayout(actions);
    actionLine->setContentsMargins(0, 0, 0, 0);
    actionLine->setSpacing(t.space.md);
    QPointer<DutyRosterScreen> self(this);
    auto* add = new AppSolidButton(translate("Add_shift"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->addShift();
    }, actions);
    add->setObjectName(QStringLiteral("dutyRosterAddShift"));
    actionLine->addWidget(add);
    auto* list = new AppSolidButton(translate("Shift_list"), [self]() -> QCoro::Task<void> {
        if (self) self->openShiftList();
        co_return;
    }, actions);
    list->setObjectName(QStringLiteral("dutyRosterShiftList"));
    actionLine->addWidget(list);
    line->addWidget(actions);
    card->setChild(row);
    return card;
}

// Passes no day to the dialog, unlike the empty cell, which hands over its own.
QCoro::Task<void> DutyRosterScreen::addShift() {
    QPointer<DutyRosterScreen> self(this);
    const std::optional<QVariant> saved = co_await PopupFactory::showCreateDutyRoster(this);
    // self is tested before provider_ is touched, because the provider is a member of the screen
    // and goes with it.
    if (self && saved && saved->toBool()) co_await provider_.dutyRoster();
}

void DutyRosterScreen::openShiftList() { Ports::tabs().addTab(translate("Shift_list").toStdString(), HIS_LOCAL::kShiftListPath); }

// Runs on each change the provider reports. The dropdown is brought into step first, even while
// loading or after a failure, and then one of the status texts or the grid is shown.
void DutyRosterScreen::render() {
    department_->setItems(provider_.departmentOptions());
    const std::optional<std::string>& chosen = provider_.selectedDepartment();
    department_->setSelectedValue(chosen ? std::optional<QString>(QString::fromStdString(*chosen)) : std::nullopt);

    // Days alone are not enough: a period with headers but no shift rows shows the
    // No_shifts_in_period text.
    const bool showGrid = !provider_.loading() && !provider_.loadFailed() && !provider_.grid().headers.empty() &&
                          !provider_.rosterShifts().rows.empty();
    // Loading is tested before failure, so a new attempt covers an earlier error, and loadError is
    // read after loadFailed has confirmed there is one.
    if (provider_.loading())
        status_->setText(translate("Loading..."));
    else if (provider_.loadFailed())
        status_->setText(translate("Shifts_not_loaded") + QStringLiteral(": ") + *provider_.loadError());
    else if (!showGrid)
        status_->setText(translate("No_shifts_in_period"));
    status_->setVisible(!showGrid);
    if (!showGrid) {
        // Hidden, not deleted, so that it can be shown again without a rebuild if the generation
        // is still the same. Before the first grid there is no calendar yet.
        if (calendar_) calendar_->hide();
        return;
    }
    renderCalendar();
    // calendar_ cannot be null here, as renderCalendar creates it when it is missing.
    calendar_->show();
}

void DutyRosterScreen::renderCalendar() {
    // A change that leaves the generation alone keeps the cells as they are, along with an open
    // menu or a busy cover on them.
    if (calendar_ && shownGeneration_ == provider_.gridGeneration()) return;
    shownGeneration_ = provider_.gridGeneration();
    CalendarLayoutData data;
    data.startHour = 0;
    data.endHour = 23;
    for (const DateTime& day : provider_.grid().headers)
        data.headers.push_back({std::nullopt, [day](QWidget* parent) -> QWidget* {
                                    return new DutyRosterCalendarHeader(day, parent);
                                }});
    QPointer<NurseDutyRosterProvider> roster(&provider_);
    for (const RosterCell& cell : provider_.grid().cells) {
        CalendarSlot slot;
        slot.duration = 60;
        // Each roster cell becomes one slot of equal length, placed by its column and row: column
        // 2, row 3 gives {2, 3, 0}.
        slot.position = CalendarDateTimeModel{cell.column, cell.row, 0};
        if (cell.shift) {
            // Copied out of the cell because the builder below is stored, while the loop variable
            // refers into the provider's grid, which may have changed by the time the builder
            // runs.
            const DutyRoster shift = *cell.shift;
            slot.child = [shift, roster](QWidget* parent) -> QWidget* { return new DutyCalendarSlot(shift, roster, parent); };
        } else {
            const DateTime day = cell.day;
            slot.child = [day, roster](QWidget* parent) -> QWidget* { return new EmptyCalendarSlot(day, roster, parent); };
        }
        data.items.push_back(std::move(slot));
    }
    data.style.cellHeight = kRowHeight;
    data.style.cellWidth = kColumnWidth;
    data.style.color = QColor::fromRgba(theme::nursing::rosterGrid);
    data.rowLabels = provider_.rowLabels();
    data.cornerLabel = QStringLiteral("     ") + translate("Shifts") + QStringLiteral("    ");
    // An existing calendar is refilled in place, so it keeps its position in the column, its
    // object name and its parent.
    if (calendar_) {
        calendar_->rebuild(std::move(data));
        return;
    }
    calendar_ = new CalendarLayout(std::move(data), this);
    calendar_->setObjectName(QStringLiteral("dutyRosterCalendar"));
    // The toolbar is at index 0 and the status label at 1, so 2 puts the grid below both. The cast
    // holds because the constructor installs a QVBoxLayout on this widget.
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, calendar_, 1);
}

} // namespace his

#include "moc_duty_roster_screen.cpp"
