/*
 * Shows the slots of a period, with their bookings, as a paged table under a filter bar, and runs
 * the actions offered on a row. The model holds the state: the filter fields and the table's
 * paging and search write to it, its changed signal calls render(), and render() copies rows and
 * page numbers into the table. An action opens a dialog, drawer or tab from the row it was built
 * for, and an answer that something changed makes the model load again. Callbacks and waiting
 * coroutines can outlast the widget, so they reach it through a QPointer and test that first.
 */
#include "ui/appointment/appointment_list_layout.h"

#include <exception>
#include <functional>
#include <utility>

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/appointment/appointment_dialog_states.h"
#include "core/base/json_parse.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/orders/table_reference_sources.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/appointment/appointment_dialogs.h"
#include "ui/appointment/appointment_pickers.h"
#include "ui/appointment/appointment_popups.h"
#include "ui/appointment/booking_change_dialogs.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using R = SlotWithAppointment;
using K = EnumTableColumnType;

constexpr int kSpecialtyWidth = 240;
constexpr int kDoctorWidth = 300;
constexpr int kEquipmentWidth = 240;
constexpr double kRowHeight = 34 * 1.1;
constexpr double kActionSize = 40;
constexpr double kActionIcon = 20;

// The appointment status colours with the slot status colours laid over them.
ColorTable statusColors() {
    std::vector<ColorTable::Row> rows = appointmentStatusColor().rows();
    // A code in both tables keeps its place but takes the slot colour; a code found only among the
    // slot colours goes to the end. With A red and B blue as booking colours, and B grey and C
    // green as slot colours, the result is A red, B grey, C green.
    for (const auto& [code, color] : appointmentSlotStatusColor().rows()) {
        bool replaced = false;
        for (auto& row : rows)
            if (row.first == code) {
                row.second = color;
                replaced = true;
            }
        if (!replaced) rows.emplace_back(code, color);
    }
    return ColorTable(std::move(rows));
}

// Works on its own copy of the column, so the helpers can be nested, and the type given here
// replaces the one the column was made with.
AppTableColumnMeta coloured(AppTableColumnMeta column, K type, ColorTable colors) {
    column.type = type;
    column.colors = std::move(colors);
    return column;
}

AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

// The value comes from the row's slot through `read`; a row without a slot gives no time, as there
// is nothing to dereference.
template <class F> AppTableColumnMeta slotTime(std::string key, std::string label, F read, K type, double width) {
    return unsearched(recordColumn<R>(std::move(key), std::move(label),
                                      [read](const R& r) { return r.appointmentSlot ? read(*r.appointmentSlot) : std::optional<DateTime>(); },
                                      type, width));
}

TableColumns columns() {
    AppTableColumnMeta patient = readOnlyColumn("patientFull", "Patient", K::string, 200);
    patient.searchObj = "patient";
    patient.searchKey = "fullName";
    AppTableColumnMeta notes = unsearched(readOnlyColumn("appointment/lastNote/note", "Notes"));
    // The text is worked out by the provider from the whole row and not read at the column's key.
    notes.cellText = [](const TableRow& row) {
        const R* r = row.as<R>();
        return r ? QString::fromStdString(AppointmentListProvider::notesText(*r)) : QString();
    };
    const auto start = [](const AppointmentSlot& s) { return s.startDateTime; };
    // Date and Start_time read the same value under the same key and differ in type, label and
    // width: one shows the day, the other the clock time. The key alone can't tell them apart, but
    // the numbers 0 and 1 do.
    return {
        {0, slotTime("appointmentSlot/startDateTime", "Date", start, K::date, 100)},
        {1, slotTime("appointmentSlot/startDateTime", "Start_time", start, K::time, 90)},
        {2, slotTime("appointmentSlot/endDateTime", "End_time", [](const AppointmentSlot& s) { return s.endDateTime; }, K::time, 80)},
        {3, readOnlyColumn("patient/code", "Patient_ID", K::string, 80)},
        {4, std::move(patient)},
        {5, readOnlyColumn("serviceFull", "Service", K::string, 200)},
        {6, unsearched(coloured(readOnlyColumn("status", "Status", K::status, 100), K::status, statusColors()))},
        {7, std::move(notes)},
        {8, coloured(readOnlyColumn("appointment/paymentStatus", "Payment_status"), K::statusText, paymentStatusColor())},
        {9, coloured(readOnlyColumn("appointment/encounterStatus", "Encounter_status"), K::statusText,
                     encounterStatusColor())},
    };
}

struct ActionLook {
    const char* label;
    uint icon;
};

// There is no default case, so a compiler that warns about unhandled enum values points here when
// an action is added. The last return is reached only by a value without a case.
ActionLook lookOf(AppointmentListAction action) {
    switch (action) {
    case AppointmentListAction::transfer: return {"Transfer_appointment", Glyph::swapTurn};
    case AppointmentListAction::booking: return {"Appointment_booking", Glyph::personAdd};
    case AppointmentListAction::disable: return {"Disable", Glyph::removeCircle};
    case AppointmentListAction::enable: return {"Enable", Glyph::checkCircle};
    case AppointmentListAction::history: return {"History", Glyph::clock};
    case AppointmentListAction::cancel: return {"Cancel_appointment", Glyph::cross};
    case AppointmentListAction::notes: return {"Notes", Glyph::note};
    case AppointmentListAction::toPay: return {"To_pay", Glyph::receive};
    }
    return {"", Glyph::more};
}

} // namespace HIS_LOCAL
} // namespace

// The order matters. The filter bar and the table read model_, which the initializer list has
// already built, and render() uses table_ and the doctor host, so both must exist before the
// signal is connected. The first render() shows the state before loading; the load starts last,
// with the connection in place.
AppointmentListLayout::AppointmentListLayout(AppointmentProvider* provider, bool practitionerMode, DateTime start,
                                             DateTime end, QWidget* parent)
    : QWidget(parent), model_(practitionerMode, provider, start, end) {
    setObjectName(practitionerMode ? QStringLiteral("appointmentPractitionerList") : QStringLiteral("appointmentDeviceList"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Bar and table share one card, which scrolls as a whole.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("appointmentListScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), scroll->viewport());
    card->setObjectName(QStringLiteral("appointmentListCard"));
    auto* content = new QWidget(card);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    column->addWidget(buildFilterBar(content));
    // Sets table_ instead of returning it, so it must run before the table is added to the column.
    buildTable(content);
    column->addWidget(table_, 1);
    card->setChild(content);
    scroll->setWidget(card);
    outer->addWidget(scroll);
    connect(&model_, &AppointmentListProvider::changed, this, &AppointmentListLayout::render);
    render();
    // A constructor can't await, so the load is only started here.
    model_.reload();
}

QWidget* AppointmentListLayout::buildFilterBar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("appointmentListFilters"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Clears the margins of the host's layout so that they don't add to the row's spacing of 8;
    // bottom alignment lines the fields up even if their heights differ.
    auto place = [row](RebuildHost* host, int width) {
        host->setFixedWidth(width);
        host->layout()->setContentsMargins(0, 0, 0, 0);
        row->addWidget(host, 0, Qt::AlignBottom);
    };
    specialtyHost_ = new RebuildHost([this](QWidget* p) { return buildSpecialtyField(p); }, 0, bar);
    place(specialtyHost_, HIS_LOCAL::kSpecialtyWidth);
    // One of the two hosts is made and the other stays null for good. render() tests the same mode
    // before it uses doctorHost_, so the mode must not change later.
    if (model_.practitionerMode()) {
        doctorHost_ = new RebuildHost([this](QWidget* p) { return buildDoctorField(p); }, doctorKey_, bar);
        place(doctorHost_, HIS_LOCAL::kDoctorWidth);
    } else {
        equipmentHost_ = new RebuildHost([this](QWidget* p) { return buildEquipmentField(p); }, 0, bar);
        place(equipmentHost_, HIS_LOCAL::kEquipmentWidth);
    }
    row->addStretch(1);
    return bar;
}

QWidget* AppointmentListLayout::buildSpecialtyField(QWidget* parent) {
    const QPointer<AppointmentListLayout> self(this);
    auto* field = appointment_pickers::recordField<Specialty>(
        appointment_pickers::specialtyOptions(),
        [self](std::optional<Specialty> chosen) {
            if (!self) return;
            if (chosen) self->model_.onChooseSpecialty(std::move(*chosen));
            else self->model_.clearSpecialty();
        },
        parent);
    field->setObjectName(QStringLiteral("appointmentListSpecialty"));
    return field;
}

QWidget* AppointmentListLayout::buildDoctorField(QWidget* parent) {
    const QPointer<AppointmentListLayout> self(this);
    AutoCompleteFunctions::PractitionerScope scope;
    // The search keeps a copy of this scope from the moment the field is built. A later change of
    // specialty does not reach a field already on screen, which is why render() has the host build
    // a new one.
    if (model_.specialty()) scope.specialityId = model_.specialty()->id;
    auto* field = appointment_pickers::recordField<Practitioner>(
        appointment_pickers::doctorOptions(scope),
        [self](std::optional<Practitioner> chosen) {
            if (!self) return;
            if (chosen) self->model_.choosePractitioner(std::move(*chosen));
            else self->model_.clearPractitioner();
        },
        parent);
    field->setObjectName(QStringLiteral("appointmentListDoctor"));
    return field;
}

QWidget* AppointmentListLayout::buildEquipmentField(QWidget* parent) {
    const QPointer<AppointmentListLayout> self(this);
    AppAutoCompleteAsync::Options o;
    o.label = translate("Equipment");
    o.search = [](QString text) { return AutoCompleteFunctions::searchEquipment(std::move(text)); };
    auto* field = appointment_pickers::recordField<Equipment>(
        std::move(o),
        [self](std::optional<Equipment> chosen) {
            // A choice and the clear button go the same way here: chooseEquipment() gets the
            // record or none, where the other two fields call a separate clear method.
            if (self) self->model_.chooseEquipment(std::move(chosen));
        },
        parent);
    field->setObjectName(QStringLiteral("appointmentListEquipment"));
    return field;
}

// Looked up on each call, since a rebuild puts a new field in the host and a kept pointer would go
// stale. The two lookups below work alike, and the one that doesn't fit the mode gives null.
AppAutoCompleteAsync* AppointmentListLayout::specialtyField() const {
    return specialtyHost_ ? qobject_cast<AppAutoCompleteAsync*>(specialtyHost_->child()) : nullptr;
}

AppAutoCompleteAsync* AppointmentListLayout::doctorField() const {
    return doctorHost_ ? qobject_cast<AppAutoCompleteAsync*>(doctorHost_->child()) : nullptr;
}

AppAutoCompleteAsync* AppointmentListLayout::equipmentField() const {
    return equipmentHost_ ? qobject_cast<AppAutoCompleteAsync*>(equipmentHost_->child()) : nullptr;
}

void AppointmentListLayout::buildTable(QWidget* parent) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->columns = HIS_LOCAL::columns();
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->hideToolbar = false;
    meta->rowHeight = HIS_LOCAL::kRowHeight;
    // Starting values for the paging; render() writes these four again each time it runs.
    meta->itemCount = model_.pageSize();
    meta->page = model_.pageIndex();
    meta->totalCount = model_.totalCount();
    meta->totalPage = model_.totalPage();
    meta->groupBy = model_.practitionerMode()
                        ? DropdownItem(translate("Practitioner"), QStringLiteral("practitioner/fullName"))
                        : DropdownItem(translate("Equipment"), QStringLiteral("appointmentSlot/equipment/name"));
    const QPointer<AppointmentListLayout> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->model_.onChangePage(page);
    };
    meta->onChangeItemCount = [self](int count) {
        if (self) self->model_.onChangeItemCount(count);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->model_.onChangeTableFilter(filter);
    };
    meta->rowActions = [self](const TableRow& row) {
        // The record is taken back out of the generic table row; a row that holds another type
        // offers no actions.
        const SlotWithAppointment* r = row.as<SlotWithAppointment>();
        return self && r ? self->rowActionsOf(*r) : std::vector<AppTableCellActionMeta>();
    };
    AppTable::Options options;
    options.references = repositoryReferenceSources();
    table_ = new AppTable(std::move(meta), std::move(options), parent);
    table_->setObjectName(QStringLiteral("appointmentListTable"));
}

void AppointmentListLayout::render() {
    if (model_.practitionerMode()) {
        const std::optional<std::string> specialty = model_.specialty() ? model_.specialty()->id : std::nullopt;
        // The doctor search is made anew for every specialty.
        if (specialty != shownSpecialty_) {
            shownSpecialty_ = specialty;
            doctorHost_->setRevision(++doctorKey_);
        }
    }
    // A reference and not a copy, so the numbers land in the meta object the table shares. Plain
    // assignments send no signal, hence the refresh() of the pagination at the end.
    AppTableMeta& meta = *table_->holder().sharedMeta();
    meta.page = model_.pageIndex();
    meta.itemCount = model_.pageSize();
    meta.totalCount = model_.totalCount();
    meta.totalPage = model_.totalPage();
    TableRows rows;
    rows.reserve(model_.rows().size());
    for (const SlotWithAppointment& row : model_.rows()) rows.push_back(TableRow::of(row));
    table_->setRows(std::move(rows));
    table_->setLoading(model_.loading());
    if (table_->pagination()) table_->pagination()->refresh();
}

std::vector<AppTableCellActionMeta> AppointmentListLayout::rowActionsOf(const SlotWithAppointment& row) {
    std::vector<AppTableCellActionMeta> out;
    const QPointer<AppointmentListLayout> self(this);
    for (const AppointmentListAction action : AppointmentListProvider::rowActions(row)) {
        const HIS_LOCAL::ActionLook look = HIS_LOCAL::lookOf(action);
        AppTableCellActionMeta meta;
        meta.width = HIS_LOCAL::kActionSize;
        meta.height = HIS_LOCAL::kActionSize;
        meta.iconSize = HIS_LOCAL::kActionIcon;
        meta.icon = look.icon;
        meta.label = look.label;
        // The tap keeps its own copy of the row, so it still has the slot and booking it was
        // offered for after a reload has replaced the table's rows. The coroutines called here
        // take the row by value for a like reason: they go on after this lambda has returned, with
        // their tasks dropped.
        meta.onTap = [self, action, row](const TableRow&) {
            if (!self) return;
            switch (action) {
            case AppointmentListAction::transfer: self->transfer(row); break;
            case AppointmentListAction::booking: self->appointmentBooking(row); break;
            case AppointmentListAction::disable: self->disableSlot(row); break;
            case AppointmentListAction::enable:
                if (row.appointmentSlot && row.appointmentSlot->id) self->model_.enableSlot(*row.appointmentSlot->id);
                break;
            case AppointmentListAction::history:
                PopupFactory::showAppointmentHistory(
                    self, row.appointmentSlot ? row.appointmentSlot->id.value_or("") : std::string());
                break;
            case AppointmentListAction::cancel: self->cancel(row); break;
            case AppointmentListAction::notes: self->viewNotes(row); break;
            case AppointmentListAction::toPay: self->onToPay(row); break;
            }
        };
        out.push_back(std::move(meta));
    }
    return out;
}

QCoro::Task<void> AppointmentListLayout::reloadAfter(QCoro::Task<std::optional<bool>> dialog) {
    const QPointer<AppointmentListLayout> self(this);
    // The layout may be destroyed during this wait, so `self` is made before it and tested before
    // the model is touched. No answer and false are treated alike: the rows stay as they are.
    const std::optional<bool> answer = co_await std::move(dialog);
    if (!self || !answer || !*answer) co_return;
    co_await self->model_.reload();
}

QCoro::Task<void> AppointmentListLayout::appointmentBooking(SlotWithAppointment row) {
    if (!row.appointmentSlot) co_return;
    const AppointmentSlot slot = *row.appointmentSlot;
    // A slot with a device goes to the device drawer whatever the list's mode. Any other slot
    // needs a practitioner or a location, and one of them is enough; with neither nothing opens.
    if (slot.equipmentId) {
        QCoro::Task<std::optional<bool>> drawer = PopupFactory::equipmentAppointment(this, slot);
        co_await reloadAfter(std::move(drawer));
        co_return;
    }
    if (!row.practitionerId && !row.locationId) co_return;
    QCoro::Task<std::optional<bool>> drawer = PopupFactory::showCreateAppointment(this, row.practitioner, slot, row.location);
    co_await reloadAfter(std::move(drawer));
}

QCoro::Task<void> AppointmentListLayout::disableSlot(SlotWithAppointment row) {
    if (!row.appointmentSlot) co_return;
    const QPointer<AppointmentListLayout> self(this);
    // The answer is the disabled slot and not a yes or no, so reloadAfter() can't take it and its
    // checks are written out here.
    const std::optional<AppointmentSlot> disabled = co_await PopupFactory::disableAppointmentSlot(this, *row.appointmentSlot);
    if (!self || !disabled) co_return;
    co_await self->model_.reload();
}

QCoro::Task<void> AppointmentListLayout::transfer(SlotWithAppointment row) {
    // The provider puts the booking together from the row. A row without a slot hands an empty
    // AppointmentSlot to the dialog.
    Appointment full = AppointmentListProvider::getFullAppointment(row);
    // A transfer that succeeded changes the rows: they load again.
    QCoro::Task<std::optional<bool>> dialog =
        showTransferAppointment(this, std::move(full), row.appointmentSlot.value_or(AppointmentSlot()));
    co_await reloadAfter(std::move(dialog));
}

QCoro::Task<void> AppointmentListLayout::cancel(SlotWithAppointment row) {
    Appointment full = AppointmentListProvider::getFullAppointment(row);
    const DateTime start =
        row.appointmentSlot && row.appointmentSlot->startDateTime ? *row.appointmentSlot->startDateTime : DateTime();
    const QPointer<AppointmentListLayout> self(this);
    // The reload hangs on this callback and not on an answer, so reloadAfter() has no part in it.
    // Rows are fetched from the start here, where the other dialogs lead to reload().
    std::function<void()> onCancelled = [self] {
        if (self) self->model_.fetchFromStart();
    };
    co_await PopupFactory::showAppointmentCancel(this, std::move(full), start, std::move(onCancelled));
}

QCoro::Task<void> AppointmentListLayout::viewNotes(SlotWithAppointment row) {
    // Notes are looked up by booking id, so a free slot opens nothing.
    if (!row.appointment || !row.appointment->id) co_return;
    QCoro::Task<std::optional<bool>> dialog = showDialogViewNotes(this, *row.appointment->id);
    co_await reloadAfter(std::move(dialog));
}

void AppointmentListLayout::onToPay(const SlotWithAppointment& row) {
    if (!row.appointment) return;
    const std::string path = toPayPath(row.appointment->visitId);
    if (path.empty()) return;
    // The name tells payment tabs of different patients apart: Ann Lee gives "Payment (Ann Lee)",
    // with the first word translated. Without a patient the brackets stay empty.
    const std::string name = row.patient ? row.patient->fullName() : std::string();
    const QString title = translate("Payment") + QStringLiteral(" (") + QString::fromStdString(name) + QStringLiteral(")");
    Ports::tabs().addTab(title.toStdString(), path);
}

} // namespace his

#include "moc_appointment_list_layout.cpp"
