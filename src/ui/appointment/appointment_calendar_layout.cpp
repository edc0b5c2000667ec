/*
 * Draws the appointment calendar from model_ and sends the user's choices back to it. The filter
 * fields and tabs call the model, its changed signal runs render(), and render() picks the loading
 * page, the empty page or the grid. renderGrid() turns the model's columns and cells into header
 * and cell builders for one CalendarLayout, which is kept and rebuilt in place. Cell actions open
 * booking drawers or replace a slot, and their results reach the screen through the model again.
 * Work that could rebuild the grid from inside one of its own cells or resize events is queued to
 * a later event loop turn.
 */
#include "ui/appointment/appointment_calendar_layout.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/appointment/appointment_provider.h"
#include "core/base/json_parse.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/net/picture_cache.h"
#include "core/store/translator.h"
#include "ui/appointment/appointment_pickers.h"
#include "ui/appointment/appointment_popups.h"
#include "ui/appointment/calendar_slot_cells.h"
#include "ui/appointment/stacking_row.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/common/elided_label.h"
#include "ui/common/calendar/calendar_layout.h"
#include "ui/common/practitioner_profile_card.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/table/status_card.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

namespace palette = theme::appointment;

constexpr int kFirstHour = 1;
constexpr int kLastHour = 23;
constexpr int kSpecialtyWidth = 150;
constexpr int kDoctorWidth = 200;
constexpr int kLocationWidth = 240;
constexpr int kChipMargin = 4;

// There is no default branch, so a compiler can warn when a new kind is added; unknown and values
// outside the enum leave the switch and take the unknown colour.
QColor kindColor(CalendarOwnerKind kind) {
    switch (kind) {
    case CalendarOwnerKind::practitioner: return QColor::fromRgba(palette::practitionerChip);
    case CalendarOwnerKind::equipment: return QColor::fromRgba(palette::equipmentChip);
    case CalendarOwnerKind::location: return QColor::fromRgba(palette::locationChip);
    case CalendarOwnerKind::unknown: break;
    }
    return QColor::fromRgba(palette::unknownChip);
}

// The owner's picture name: the practitioner's, else the device's.
QString imageOf(const AppointmentCalendarColumn& column) {
    // A practitioner without a picture falls through to the device test. A room has no picture
    // here, so its column gives an empty string, which the header takes as "no avatar".
    if (column.practitioner && column.practitioner->imagePath) return QString::fromStdString(*column.practitioner->imagePath);
    if (column.equipment && column.equipment->imagePath) return QString::fromStdString(*column.equipment->imagePath);
    return {};
}

// The first record present decides, even when its name is empty: a practitioner is tested before a
// device and a device before a room. With none of the three the name is an empty string.
QString nameOf(const AppointmentCalendarColumn& column) {
    if (column.practitioner) return QString::fromStdString(column.practitioner->nameSm());
    if (column.equipment) return QString::fromStdString(column.equipment->name.value_or(""));
    if (column.location) return QString::fromStdString(column.location->name.value_or(""));
    return {};
}

} // namespace HIS_LOCAL
} // namespace

// ---- CalendarLayoutHeader

QString CalendarLayoutHeader::kindText(CalendarOwnerKind kind) {
    switch (kind) {
    case CalendarOwnerKind::practitioner: return QStringLiteral("Practitioner");
    case CalendarOwnerKind::equipment: return QStringLiteral("Equipment");
    case CalendarOwnerKind::location: return QStringLiteral("Location");
    case CalendarOwnerKind::unknown: break;
    }
    return QStringLiteral("Unknown");
}

// Builds the head once from the column and keeps no reference to it, so a changed owner needs a
// new header. avatar_ and specialities_ stay null when there is nothing to show, and callers of
// their accessors must test for that.
CalendarLayoutHeader::CalendarLayoutHeader(const AppointmentCalendarColumn& column, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarLayoutHeader"));
    const theme::Spacing& space = theme::current().space;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(space.sm, 0, space.sm, 0);
    row->setSpacing(space.sm);
    // No picture name, or no file address to fetch it from: no avatar.
    const QString image = HIS_LOCAL::imageOf(column);
    if (!image.isEmpty() && !PictureCache::fileUrl(image).isEmpty()) {
        AppCircleAvatar::Options look;
        look.size = 36;
        look.borderWidth = 0;
        look.image = image;
        avatar_ = new AppCircleAvatar(look, this);
        avatar_->setObjectName(QStringLiteral("calendarHeaderAvatar"));
        row->addWidget(avatar_);
    }
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(space.xs);
    name_ = new QLabel(HIS_LOCAL::nameOf(column), this);
    name_->setObjectName(QStringLiteral("calendarHeaderName"));
    name_->setTextFormat(Qt::PlainText);
    if (column.practitioner) name_->setToolTip(QString::fromStdString(column.practitioner->code.value_or("")));
    text->addWidget(name_);
    kind_ = new StatusCard(kindText(column.kind), HIS_LOCAL::kindColor(column.kind), {QMargins(6, 0, 6, 0), std::nullopt}, this);
    kind_->setObjectName(QStringLiteral("calendarHeaderKind"));
    kind_->setFixedHeight(20);
    text->addWidget(kind_, 0, Qt::AlignLeft);
    // Only a practitioner has specialities; for other owners, or an empty list of names, no label
    // is made and no line is taken up in the head.
    const QString specialities =
        column.practitioner ? QString::fromStdString(column.practitioner->getSpecialityNames()) : QString();
    if (!specialities.isEmpty()) {
        specialities_ = new ElidedLabel(specialities, this);
        specialities_->setObjectName(QStringLiteral("calendarHeaderSpecialities"));
        text->addWidget(specialities_);
    }
    row->addLayout(text, 1);
    // Registered last, when name_ and specialities_ have their final values. The colours are read
    // from the current theme inside the callback, not captured, so a later theme is picked up.
    // specialities_ is passed on even when it is null.
    theme::follow(this, [this] {
        stylePractitionerHeading(name_, QColor::fromRgba(HIS_LOCAL::palette::columnName), specialities_,
                                 theme::current().primary);
    });
}

// ---- AppointmentCalendarLayout

AppointmentCalendarLayout::AppointmentCalendarLayout(DateTime start, DateTime end, QWidget* parent)
    : AppointmentCalendarLayout(nullptr, start, end, parent) {}

// The order matters. render() dereferences the hosts, the tab bar and the pages, so both build
// steps come first; the connection is made before the reload so that a change signalled during it
// reaches render(). The render() in between shows the model's state before that load.
AppointmentCalendarLayout::AppointmentCalendarLayout(AppointmentProvider* provider, DateTime start, DateTime end,
                                                     QWidget* parent)
    : QWidget(parent), model_(provider, start, end) {
    setObjectName(QStringLiteral("appointmentCalendarLayout"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    buildFilterRow();
    buildPages();
    connect(&model_, &AppointmentCalendarModel::changed, this, &AppointmentCalendarLayout::render);
    render();
    model_.reload();
}

void AppointmentCalendarLayout::buildFilterRow() {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("appointmentCalendarFilters"));
    // The fields and the tabs stand one under the other where the calendar shares a narrow
    // screen (the quick registration's).
    auto* filters = new StackingRow(card);
    filters->setObjectName(QStringLiteral("appointmentCalendarFilterRow"));
    QBoxLayout* row = filters->row();
    row->setSpacing(8);
    // The specialty and room hosts share fieldsKey_ because both are renewed on a tab change only.
    // The doctor host has its own counter, as it is also renewed when the specialty changes while
    // the specialty field must keep its choice.
    specialtyHost_ = new RebuildHost([this](QWidget* parent) { return buildSpecialtyField(parent); }, fieldsKey_, filters);
    doctorHost_ = new RebuildHost([this](QWidget* parent) { return buildDoctorField(parent); }, doctorKey_, filters);
    locationHost_ = new RebuildHost([this](QWidget* parent) { return buildLocationField(parent); }, fieldsKey_, filters);
    specialtyHost_->setFixedWidth(HIS_LOCAL::kSpecialtyWidth);
    doctorHost_->setFixedWidth(HIS_LOCAL::kDoctorWidth);
    locationHost_->setFixedWidth(HIS_LOCAL::kLocationWidth);
    for (RebuildHost* host : {specialtyHost_, doctorHost_, locationHost_}) {
        host->layout()->setContentsMargins(0, 0, 0, 0);
        row->addWidget(host, 0, Qt::AlignBottom);
    }
    row->addStretch(1);
    tabs_ = new QTabBar(filters);
    tabs_->setObjectName(QStringLiteral("appointmentCalendarTabs"));
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setDrawBase(false);
    // The position is the tab's number in the model: 0 shows the specialty and doctor fields, 1
    // the room field, 2 none of them. Reordering the names means changing render() too. The tabs
    // are added before the signal is connected, since adding the first one already emits
    // currentChanged.
    for (const char* key : {"Practitioner", "Location", "Diagnostics"}) tabs_->addTab(translate(key));
    const QPointer<AppointmentCalendarLayout> self(this);
    connect(tabs_, &QTabBar::currentChanged, this, [self](int index) {
        // The bar reports -1 when it has no current tab, and a tab the model already holds is no
        // new choice; neither may start a change in the model.
        if (!self || index < 0 || index == self->model_.tab()) return;
        self->model_.chooseTab(index);
    });
    row->addWidget(tabs_, 0, Qt::AlignBottom);
    card->setChild(filters);
    layout()->addWidget(card);
}

// Runs inside the host each time it is renewed, so the field starts without the earlier choice.
// The doctor field is not touched here: render() renews it once the model reports another
// specialty.
QWidget* AppointmentCalendarLayout::buildSpecialtyField(QWidget* parent) {
    const QPointer<AppointmentCalendarLayout> self(this);
    auto* field = appointment_pickers::recordField<Specialty>(
        appointment_pickers::specialtyOptions(),
        [self](std::optional<Specialty> chosen) {
            if (self) self->model_.chooseSpecialty(chosen);
        },
        parent);
    field->setObjectName(QStringLiteral("calendarSpecialtyField"));
    return field;
}

QWidget* AppointmentCalendarLayout::buildDoctorField(QWidget* parent) {
    const QPointer<AppointmentCalendarLayout> self(this);
    AutoCompleteFunctions::PractitionerScope scope;
    // The specialty is read once, while the field is being built. A field that stays up would go
    // on searching in the old scope, which is why render() raises doctorKey_ when the specialty
    // changes.
    if (model_.specialty()) scope.specialityId = model_.specialty()->id;
    auto* field = appointment_pickers::idField(
        appointment_pickers::doctorOptions(scope),
        [self](std::optional<std::string> id) {
            if (!self) return;
            // A chosen doctor goes in the first argument and leaves the room empty; the room field
            // does the reverse, so the two filters are not combined. A cleared field reloads
            // without either id.
            if (id) self->model_.reload(id, std::nullopt);
            else self->model_.reload();
        },
        parent);
    field->setObjectName(QStringLiteral("calendarDoctorField"));
    return field;
}

QWidget* AppointmentCalendarLayout::buildLocationField(QWidget* parent) {
    const QPointer<AppointmentCalendarLayout> self(this);
    AppAutoCompleteAsync::Options o;
    o.label = translate("Location");
    AutoCompleteFunctions::LocationScope scope;
    scope.type = "ROOM";
    scope.baseType = "OUTPATIENT";
    // The scope is captured by copy because the search runs long after this function has returned.
    // It limits the suggestions to locations of type ROOM with base type OUTPATIENT.
    o.search = [scope](QString text) { return AutoCompleteFunctions::searchLocation(std::move(text), scope); };
    auto* field = appointment_pickers::idField(
        std::move(o),
        [self](std::optional<std::string> id) {
            if (!self) return;
            if (id) self->model_.reload(std::nullopt, id);
            else self->model_.reload();
        },
        parent);
    field->setObjectName(QStringLiteral("calendarLocationField"));
    return field;
}

// Adds the three pages that render() switches between. The grid page starts as an empty card, and
// its calendar is made by the first renderGrid().
void AppointmentCalendarLayout::buildPages() {
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("appointmentCalendarPages"));
    auto* loadingPage = new QWidget(pages_);
    auto* centred = new QVBoxLayout(loadingPage);
    loading_ = new AppLoadingAnimation(200, 200, loadingPage);
    loading_->setObjectName(QStringLiteral("appointmentCalendarLoading"));
    centred->addWidget(loading_, 0, Qt::AlignCenter);
    pages_->addWidget(loadingPage);
    auto* box = new AppCard(nullptr, {}, nullptr, QMargins(), pages_);
    box->setObjectName(QStringLiteral("appointmentCalendarGridBox"));
    gridBox_ = box;
    // The columns depend on this box's width, so eventFilter() watches its resize events instead
    // of those of the whole widget.
    gridBox_->installEventFilter(this);
    pages_->addWidget(box);
    empty_ = new AppNotfound(translate("No_appointment_found"), pages_);
    empty_->setObjectName(QStringLiteral("appointmentCalendarEmpty"));
    pages_->addWidget(empty_);
    layout()->addWidget(pages_);
    // The cast holds because the constructor installs a QVBoxLayout. The stretch gives the pages
    // the height that the filter card leaves over.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(pages_, 1);
}

// isHidden() tells whether the host itself was hidden by render(), not whether it is on screen, so
// the field is found even before the window is shown. The cast also gives null when the host has
// no child of this type.
AppAutoCompleteAsync* AppointmentCalendarLayout::specialtyField() const {
    return specialtyHost_ && !specialtyHost_->isHidden() ? qobject_cast<AppAutoCompleteAsync*>(specialtyHost_->child()) : nullptr;
}

AppAutoCompleteAsync* AppointmentCalendarLayout::doctorField() const {
    return doctorHost_ && !doctorHost_->isHidden() ? qobject_cast<AppAutoCompleteAsync*>(doctorHost_->child()) : nullptr;
}

AppAutoCompleteAsync* AppointmentCalendarLayout::locationField() const {
    return locationHost_ && !locationHost_->isHidden() ? qobject_cast<AppAutoCompleteAsync*>(locationHost_->child()) : nullptr;
}

void AppointmentCalendarLayout::setPeriod(DateTime start, DateTime end) { model_.setPeriod(start, end); }

// Brings the widgets in line with the model and can be run at any time after the build steps:
// shownTab_, shownSpecialty_ and the keys remember what is on screen, so only what differs is
// renewed. The fields are handled before the page is chosen, so they are right during loading too.
void AppointmentCalendarLayout::render() {
    const int tab = model_.tab();
    const std::optional<std::string> specialty = model_.specialty() ? model_.specialty()->id : std::nullopt;
    const bool tabChanged = tab != shownTab_;
    if (tabChanged) {
        // Another tab starts its fields empty.
        shownTab_ = tab;
        ++fieldsKey_;
        specialtyHost_->setRevision(fieldsKey_);
        locationHost_->setRevision(fieldsKey_);
    }
    // Choosing a specialty on tab 0 raises doctorKey_ alone, so the doctor field is renewed and
    // the specialty field keeps its text. A tab change raises both counters. Specialties are
    // compared by id, so one without an id counts the same as none chosen.
    if (tabChanged || specialty != shownSpecialty_) {
        // The doctor search is made anew for every specialty.
        shownSpecialty_ = specialty;
        doctorHost_->setRevision(++doctorKey_);
    }
    if (tabs_->currentIndex() != tab) {
        // Here the bar follows the model, so its signal is held back: this is not a choice made by
        // the user.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(tab);
    }
    // Hiding a host also makes its field accessor return null, which is how callers see that the
    // field does not belong to the current tab.
    specialtyHost_->setVisible(tab == 0);
    doctorHost_->setVisible(tab == 0);
    locationHost_->setVisible(tab == 1);
    // Tested before the columns, so that a grid still empty during a load is not shown as "nothing
    // found". The calendar of the last load is kept behind the loading page.
    if (model_.loading()) {
        pages_->setCurrentWidget(loading_->parentWidget());
        return;
    }
    if (model_.grid().columns.empty()) {
        pages_->setCurrentWidget(empty_);
        return;
    }
    // The grid is brought up to date before its page is shown, so the old columns do not appear
    // first. If showing the page resizes the box, eventFilter() queues a refit().
    renderGrid();
    pages_->setCurrentWidget(gridBox_);
}

// Divides the viewport, not the whole box, so a scroll bar's space is not counted. With 1000 px, 4
// columns get 250 px each; 8 would get 125 and are held at 170, so the grid scrolls sideways. The
// division drops the remainder: 3 columns get 333 px. Before the first calendar exists, or without
// columns, the result is the least width, which also keeps the division from meeting zero.
int AppointmentCalendarLayout::fittedColumnWidth() const {
    const int least = int(AppointmentCalendar::kColumnWidth);
    const std::size_t columns = model_.grid().columns.size();
    if (!calendar_ || !calendar_->gridArea() || columns == 0) return least;
    return std::max(least, calendar_->gridArea()->viewport()->width() / int(columns));
}

void AppointmentCalendarLayout::refit() {
    // A resize that changes only the height, or too little to move the whole-pixel share, ends
    // here without a rebuild. While another page is shown nothing is done, as render() goes
    // through renderGrid() before it shows the grid again.
    if (!calendar_ || pages_->currentWidget() != gridBox_ || fittedColumnWidth() == columnWidth_) return;
    // The same grid at the new width, scrolled to the same hours.
    QScrollBar* hours = calendar_->gridArea()->verticalScrollBar();
    // Read before renderGrid(), because the rebuild may reset the scroll position.
    const int shown = hours->value();
    renderGrid();
    const QPointer<CalendarLayout> rebuilt(calendar_);
    // A scroll bar clamps a value to its present range, so the old position is set only on a later
    // turn, when the new grid has had a chance to be laid out. renderGrid() reuses the calendar
    // object, and the QPointer covers the case that it is destroyed in the meantime.
    QMetaObject::invokeMethod(this, [rebuilt, shown] {
        if (rebuilt && rebuilt->gridArea()) rebuilt->gridArea()->verticalScrollBar()->setValue(shown);
    }, Qt::QueuedConnection);
}

bool AppointmentCalendarLayout::eventFilter(QObject* watched, QEvent* event) {
    // The grid box changed its width: the columns share it again (once the layouts have settled).
    if (watched == gridBox_ && event->type() == QEvent::Resize) {
        const QPointer<AppointmentCalendarLayout> self(this);
        QMetaObject::invokeMethod(this, [self] { if (self) self->refit(); }, Qt::QueuedConnection);
    }
    // The event is only watched: the box still gets its resize and lays out its child.
    return QWidget::eventFilter(watched, event);
}

void AppointmentCalendarLayout::renderGrid() {
    const int width = fittedColumnWidth();
    // Both the key and the width must match to skip the work: the key stands for the model's
    // content, the width for the box's. shownKey_ and columnWidth_ are set together right after,
    // so they describe the grid that is about to be built.
    if (shownKey_ == model_.calendarKey() && calendar_ && width == columnWidth_) return;
    shownKey_ = model_.calendarKey();
    columnWidth_ = width;
    // The columns share the grid's width, none narrower than the calendar's 170 px; the cells
    // keep their share of their column.
    const double scale = double(columnWidth_) / AppointmentCalendar::kColumnWidth;
    const AppointmentCalendarGrid& grid = model_.grid();
    CalendarLayoutData data;
    data.startHour = HIS_LOCAL::kFirstHour;
    data.endHour = HIS_LOCAL::kLastHour;
    for (const AppointmentCalendarColumn& column : grid.columns)
        data.headers.push_back(CalendarHeader{std::nullopt, [column](QWidget* parent) -> QWidget* {
                                                  return new CalendarLayoutHeader(column, parent);
                                              }});
    const QPointer<AppointmentCalendarLayout> self(this);
    for (const AppointmentCalendarCell& cell : grid.cells) {
        CalendarSlot item;
        item.duration = cell.duration;
        item.position = CalendarDateTimeModel{cell.column, cell.row, cell.minute};
        if (cell.width) item.width = *cell.width * scale;
        item.offset = cell.shift * scale;
        item.isAvailable = true;
        // The builder outlives this call, so it holds a guarded pointer and gives no widget once
        // the layout is gone.
        item.child = [self, cell](QWidget* parent) -> QWidget* { return self ? self->buildCell(cell, parent) : nullptr; };
        data.items.push_back(std::move(item));
    }
    const auto& t = theme::current();
    data.style.cellWidth = columnWidth_;
    data.style.color = t.card;
    data.style.border = CalendarBorder{QColor::fromRgba(HIS_LOCAL::palette::calendarBorder), 1};
    for (const std::string& label : grid.rowLabels) data.rowLabels.push_back(QString::fromStdString(label));
    data.activeRowLabel = QString::fromStdString(grid.activeLabel);
    // After the first time the same calendar takes the new data, so pointers to it, such as the
    // one held by refit(), stay good.
    if (calendar_) {
        calendar_->rebuild(std::move(data));
        return;
    }
    calendar_ = new CalendarLayout(std::move(data), gridBox_);
    calendar_->setObjectName(QStringLiteral("appointmentCalendarGrid"));
    // gridBox_ is declared as a plain QWidget, but buildPages() stores an AppCard in it, which
    // this cast relies on.
    static_cast<AppCard*>(gridBox_)->setChild(calendar_);
}

// Makes the widget for one cell and wires its actions back to this layout. The callbacks hold a
// guarded pointer, since a cell or its popup may still call after the layout is destroyed. Booked
// and free cells return from the switch; chips leave it and are built below.
QWidget* AppointmentCalendarLayout::buildCell(const AppointmentCalendarCell& cell, QWidget* parent) {
    const QPointer<AppointmentCalendarLayout> self(this);
    switch (cell.kind) {
    case CalendarCellKind::booked: {
        // A cancellation changes the grid: load it again.
        auto onCancelled = [self] {
            // Queued because the reload can rebuild the grid and with it the cell that is still
            // running this callback. The pointer is tested again inside, as the layout may go
            // between the two turns.
            if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->model_.reload(); }, Qt::QueuedConnection);
        };
        // A booked cell has to carry its appointment, as it is dereferenced here.
        auto* booked = new AppointmentCalendarSlot(cell.duration, *cell.appointment, cell.slot, onCancelled, parent);
        booked->setObjectName(QStringLiteral("calendarBookedCell"));
        return booked;
    }
    case CalendarCellKind::free: {
        // Copied out because the cell is only a reference here, while the booking callback runs
        // when the user acts.
        const AppointmentSlot slot = cell.slot;
        auto onChanged = [self](const AppointmentSlot& changed) {
            if (self) self->slotChanged(changed);
        };
        auto onBook = [self, slot] {
            if (self) self->book(slot);
        };
        auto* free = new RenderEmptySlot(cell.start, cell.slot, onChanged, cell.duration, onBook, parent);
        free->setObjectName(QStringLiteral("calendarFreeCell"));
        return free;
    }
    case CalendarCellKind::chips: break;
    }
    // The day's chips scroll inside their row.
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("calendarChipCell"));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, HIS_LOCAL::kChipMargin, 0, HIS_LOCAL::kChipMargin);
    AppointmentTimeSlots::Options o;
    o.spacing = 2;
    o.runSpacing = 2;
    o.centred = false;
    // Chips go to bookChip() and not to book(): the two test the slot's owner in a different order
    // and hand different records to the drawer.
    o.onTap = [self](const AppointmentSlot& slot) {
        if (self) self->bookChip(slot);
    };
    auto* chips = new AppointmentTimeSlots(cell.daySlots, std::move(o), std::nullopt, box);
    chips->setObjectName(QStringLiteral("calendarChips"));
    column->addWidget(chips);
    return box;
}

void AppointmentCalendarLayout::slotChanged(const AppointmentSlot& slot) {
    // The cell that reports the change is part of the grid that is built again: after it returns.
    const QPointer<AppointmentCalendarLayout> self(this);
    QMetaObject::invokeMethod(
        this, [self, slot] { if (self) self->model_.replaceSlot(slot); }, Qt::QueuedConnection);
}

// Waits for the drawer and reloads only on a true answer; false and no answer leave the grid as it
// is. The wait can last as long as the user keeps the drawer open, so the layout may be gone
// afterwards: self is tested before it is used again.
QCoro::Task<void> AppointmentCalendarLayout::reloadAfter(QCoro::Task<std::optional<bool>> drawer) {
    const QPointer<AppointmentCalendarLayout> self(this);
    const std::optional<bool> booked = co_await std::move(drawer);
    if (!self || !booked || !*booked) co_return;
    co_await self->model_.reload();
}

// The slot is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle. A device slot goes to the device drawer even if it also names a
// practitioner or a room. A slot with no owner at all opens nothing.
QCoro::Task<void> AppointmentCalendarLayout::book(AppointmentSlot slot) {
    if (slot.equipmentId) {
        co_await reloadAfter(PopupFactory::equipmentAppointment(this, slot));
        co_return;
    }
    if (!slot.practitionerId && !slot.locationId) co_return;
    std::optional<Practitioner> practitioner;
    std::optional<Location> room;
    // The full record comes from the column that owns the id. The kind is tested too, so a column
    // of another kind found under that id is not used. Without a match the record stays empty and
    // the drawer still gets the slot with its ids.
    if (slot.practitionerId)
        if (const AppointmentCalendarColumn* owner = model_.column(*slot.practitionerId);
            owner && owner->kind == CalendarOwnerKind::practitioner)
            practitioner = owner->practitioner;
    if (slot.locationId)
        if (const AppointmentCalendarColumn* owner = model_.column(*slot.locationId);
            owner && owner->kind == CalendarOwnerKind::location)
            room = owner->location;
    co_await reloadAfter(PopupFactory::showCreateAppointment(this, std::move(practitioner), slot, std::move(room)));
}

// Tests the practitioner before the device, the reverse of book(): a slot with both ids opens the
// create drawer here and the device drawer there. No room is passed on, and a slot with neither id
// opens nothing.
QCoro::Task<void> AppointmentCalendarLayout::bookChip(AppointmentSlot slot) {
    if (slot.practitionerId) {
        // The column owner when it is a practitioner record, else the slot's own.
        std::optional<Practitioner> practitioner = slot.practitioner;
        // model_.column() may return null, for instance when the slot's practitioner has no column
        // in the grid; the record carried by the slot then stays in use.
        if (const AppointmentCalendarColumn* owner = model_.column(*slot.practitionerId);
            owner && owner->kind == CalendarOwnerKind::practitioner)
            practitioner = owner->practitioner;
        co_await reloadAfter(PopupFactory::showCreateAppointment(this, std::move(practitioner), slot, std::nullopt));
        co_return;
    }
    if (slot.equipmentId) co_await reloadAfter(PopupFactory::equipmentAppointment(this, slot));
}

} // namespace his

#include "moc_appointment_calendar_layout.cpp"
