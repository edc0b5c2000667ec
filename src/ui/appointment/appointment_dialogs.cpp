/*
 * Provides three modal dialogs, for a booking's details, for the change history of a slot and its
 * bookings, and for a booking's notes. Each builds its widgets in the constructor around a state
 * object it owns, and the state's changed signal calls a method that copies the state back into
 * those widgets. The opener coroutines create a dialog and wait until it closes. The registered
 * handlers take their arguments from JSON and call the openers, ending without a dialog when the
 * argument is unusable. Just the notes dialog reports something back, namely that a note was
 * added.
 */
#include "ui/appointment/appointment_dialogs.h"

#include <functional>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/appointment/appointment_popups.h"
#include "ui/appointment/booking_dialog_parts.h"
#include "ui/common/app_buttons.h"
#include "ui/appointment/booking/booking_patient_tile.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/status_card.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Height kept free of the table in the notes dialog: a host window 900 high leaves the table 660.
constexpr int kNotesHeightMargin = 240;

// A missing status is looked up as an empty string. A status the table does not hold gets the
// fallback colour, so the card has a colour either way.
QColor statusColor(const ColorTable& table, const std::optional<std::string>& status) {
    const std::optional<Argb> found = colorOfLowered(table, QString::fromStdString(status.value_or(std::string())));
    return QColor::fromRgba(found ? *found : theme::appointment::statusFallback);
}

// Shows the status text as it is stored, without translating it; the colour table passed in
// decides whether it is read as a booking status or a payment status.
StatusCard* statusCard(const std::optional<std::string>& status, const ColorTable& colors, const char* name,
                       QWidget* parent) {
    const auto& t = theme::current();
    auto* card = new StatusCard(QString::fromStdString(status.value_or(std::string())), statusColor(colors, status),
                                {QMargins(t.space.sm, t.space.xs, t.space.sm, t.space.xs), std::nullopt}, parent);
    card->setObjectName(QString::fromLatin1(name));
    return card;
}

QLabel* heading(const char* key, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    label->setObjectName(QStringLiteral("historyHeading"));
    label->setFont(theme::fontFor(theme::current(), theme::current().titleSmall));
    return label;
}

// A drawn cell of the history: its lines as a label.
QObject* textCell(const QString& text) {
    // Created without a parent, so whoever calls the cell builder has to take the label over.
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("historyCell"));
    label->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    label->setContentsMargins(theme::margins(theme::current().space.sm, 0));
    return label;
}

// R must be the type that the table's columns read, because cell builders get the record back with
// row.as<R>(). Order is kept, and an empty list gives no rows.
template <class R> TableRows rowsOf(const std::vector<R>& records) {
    TableRows rows;
    rows.reserve(records.size());
    for (const R& record : records) rows.push_back(TableRow::of(record));
    return rows;
}

// Settings shared by the two history tables. Just the row height differs: 34 for slots, and twice
// that, 68, for bookings.
void tableWithoutParts(AppTableMeta& meta, double rowHeight) {
    meta.type = EnumTableType::full;
    meta.showSearch = false;
    meta.showPagination = false;
    meta.showSummary = false;
    meta.hideToolbar = true;
    meta.itemCount = 10;
    meta.rowHeight = rowHeight;
}

// Takes the column by value and returns it with colours, so a coloured column can be written
// inline in a column list.
AppTableColumnMeta coloured(AppTableColumnMeta column, const ColorTable& colors) {
    column.colors = colors;
    return column;
}

// Shared by both history tables. The column is given a key and no reader function, and the label
// and colour tables turn the action's value into what is shown.
AppTableColumnMeta actionColumn(std::string key, double width) {
    AppTableColumnMeta column = readOnlyColumn(std::move(key), "Action", EnumTableColumnType::statusText, width);
    column.labels = auditAction();
    column.colors = auditActionColor();
    return column;
}

} // namespace HIS_LOCAL
} // namespace

// ---- Details

DialogAppointmentDetails::DialogAppointmentDetails(QWidget* parent, Appointment appointment)
    : DivavEduvAlertDialog(parent, translate("Appointment_details")), state_(std::move(appointment)) {
    setObjectName(QStringLiteral("dialogAppointmentDetails"));
    setBarrierDismissible(false);
    const auto& t = theme::current();
    // The parameter has been moved into state_, so the booking is read from there from now on.
    const Appointment& booking = state_.appointment();

    auto* header = new QWidget(this);
    auto* headerRow = bookingParts::flatRow(header, t.space.sm);
    status_ = HIS_LOCAL::statusCard(booking.status, appointmentStatusColor(), "appointmentDetailsStatus", header);
    status_->setToolTip(state_.statusHint());
    headerRow->addWidget(status_);
    headerRow->addStretch(1);
    setHeader(header);

    auto* paymentRow = new QWidget(body());
    auto* payment = bookingParts::flatRow(paymentRow, t.space.sm);
    payment->addWidget(new QLabel(translate("Payment_status"), paymentRow));
    payment_ = HIS_LOCAL::statusCard(booking.paymentStatus, paymentStatusColor(), "appointmentDetailsPayment", paymentRow);
    payment->addWidget(payment_);
    // An unset status compares unequal to the text, so the button is created just for a status of
    // exactly "PAID".
    if (booking.paymentStatus == "PAID") {
        see_ = new AppOutlinedButton(translate("See"), {}, paymentRow);
        see_->setObjectName(QStringLiteral("appointmentDetailsSee"));
        see_->setEnabled(false);
        payment->addWidget(see_);
    }
    payment->addStretch(1);
    addChild(paymentRow);

    doctor_ = new SelectedDoctorInfo(booking.practitioner, std::nullopt, Qt::AlignCenter, {}, body());
    doctor_->setObjectName(QStringLiteral("appointmentDetailsDoctor"));
    addChild(doctor_);

    // A container of its own fixes the service's place between doctor and patient. renderService
    // can then replace the content without changing the order of the dialog's children.
    serviceBox_ = new QWidget(body());
    auto* serviceLayout = new QVBoxLayout(serviceBox_);
    serviceLayout->setContentsMargins(0, 0, 0, 0);
    addChild(serviceBox_);
    renderService();

    // A booking without a patient simply gets no tile.
    if (booking.patient) {
        patient_ = new BookAppointmentPatientListTile(*booking.patient, {}, body());
        patient_->setObjectName(QStringLiteral("appointmentDetailsPatient"));
        addChild(patient_);
    }
    // The service is the one part drawn again on a change; status, payment, doctor and patient
    // keep what the constructor gave them.
    connect(&state_, &AppointmentDetailsState::changed, this, &DialogAppointmentDetails::renderService);
}

// Replaces the service panel instead of updating it. The first call comes from the constructor, so
// service_ has to start as null for the delete to do nothing. The old panel is deleted before the
// new one joins the layout, so there is one at most.
void DialogAppointmentDetails::renderService() {
    delete service_;
    SelectedServiceInfo::Options options;
    options.service = state_.service();
    options.isOnline = state_.appointment().isOnline;
    service_ = new SelectedServiceInfo(std::move(options), serviceBox_);
    service_->setObjectName(QStringLiteral("appointmentDetailsService"));
    serviceBox_->layout()->addWidget(service_);
}

// ---- History

DialogAppointmentHistory::DialogAppointmentHistory(QWidget* parent, std::string slotId)
    : DivavEduvAlertDialog(parent, translate("History")), state_(std::move(slotId)) {
    setObjectName(QStringLiteral("dialogAppointmentHistory"));
    setBarrierDismissible(false);
    setBodyWidthFactor(0.9);
    addChild(HIS_LOCAL::heading("Slot_history", body()));
    AppTable::Options slotOptions;
    // Both tables start out as loading, until render passes them the state's own flag.
    slotOptions.isLoading = true;
    slotTable_ = new AppTable(slotMeta(), std::move(slotOptions), body());
    slotTable_->setObjectName(QStringLiteral("slotHistoryTable"));
    addChild(slotTable_);
    addChild(HIS_LOCAL::heading("Appointments", body()));
    AppTable::Options bookingOptions;
    bookingOptions.isLoading = true;
    appointmentTable_ = new AppTable(appointmentMeta(), std::move(bookingOptions), body());
    appointmentTable_->setObjectName(QStringLiteral("appointmentHistoryTable"));
    addChild(appointmentTable_);
    // The signal is connected before the first render, so a change after this point is not missed,
    // and what the state already holds is shown straight away.
    connect(&state_, &AppointmentHistoryState::changed, this, &DialogAppointmentHistory::render);
    render();
}

// The column readers capture this and ask state_ each time they run, so names that arrive later
// appear when the rows are read again. It also means the table description must not be used after
// the dialog is gone.
std::shared_ptr<AppTableMeta> DialogAppointmentHistory::slotMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    HIS_LOCAL::tableWithoutParts(*meta, 34);
    using R = AppointmentSlotAudit;
    using K = EnumTableColumnType;
    // Adapts a reader of a slot into a reader of its audit entry by going through r.record. For
    // example, the Note column's lambda returns s.reason, and the wrapped one returns
    // r.record.reason for an entry r.
    auto slot = [](auto read) { return [read](const R& r) { return read(r.record); }; };
    // The audit record holds just the practitioner's id, so the name is resolved through the
    // state.
    AppTableColumnMeta practitioner = recordColumn<R>(
        "slot/practitioner/fullName", "Practitioner",
        [this](const R& r) { return state_.practitionerName(r.record.practitionerId).toStdString(); });
    meta->columns = {
        {1, recordColumn<R>("timeStamp/convertedTimestamp", "Updated_at", &R::timestamp, K::datetime, 140)},
        {2, HIS_LOCAL::actionColumn("action", 100)},
        {3, recordColumn<R>("slot/startDateTime", "Start_time", slot([](const AppointmentSlot& s) { return s.startDateTime; }),
                            K::datetime)},
        {4, recordColumn<R>("slot/endDateTime", "End_time", slot([](const AppointmentSlot& s) { return s.endDateTime; }),
                            K::datetime, 140)},
        {5, recordColumn<R>("slot/reason", "Note", slot([](const AppointmentSlot& s) { return s.reason; }))},
        {6, recordColumn<R>("slot/slotCount", "Count", slot([](const AppointmentSlot& s) { return s.slotCount; }))},
        {7, recordColumn<R>("slot/activeSlotCount", "Active_count",
                            slot([](const AppointmentSlot& s) { return s.activeSlotCount; }))},
        {8, readOnlyColumn("slot/disabledReason", "Disabled_reason")},
        {9, std::move(practitioner)},
        {10, HIS_LOCAL::coloured(recordColumn<R>("slot/status", "Status",
                                                 slot([](const AppointmentSlot& s) { return s.status; }), K::status),
                                 appointmentSlotStatusColor())},
    };
    return meta;
}

// Works as slotMeta does, with the same tie to the dialog's lifetime. Practitioner, patient code
// and patient are also drawn by cell builders, as labels made by textCell.
std::shared_ptr<AppTableMeta> DialogAppointmentHistory::appointmentMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    HIS_LOCAL::tableWithoutParts(*meta, 68);
    meta->tableKey = kTableKey;
    using R = AppointmentAudit;
    using K = EnumTableColumnType;
    // The counterpart of slot in slotMeta: a reader of an Appointment is applied to the entry's
    // record.
    auto booking = [](auto read) { return [read](const R& r) { return read(r.record); }; };
    AppTableColumnMeta practitioner = recordColumn<R>(
        "appointment/appointmentSlot/fullPractitioner", "Practitioner",
        [this](const R& r) { return state_.practitionerCell(r.record.practitionerId).toStdString(); }, K::string, 100);
    // Draws the same text that the column's reader returns, so the column's value and its drawn
    // cell agree. as<R>() may give null, in which case the cell is an empty label and not a null
    // object.
    practitioner.cellBuilder = [this](const TableRow& row) -> QObject* {
        const R* entry = row.as<R>();
        return HIS_LOCAL::textCell(entry ? state_.practitionerCell(entry->record.practitionerId) : QString());
    };
    AppTableColumnMeta patientCode = recordColumn<R>(
        "appointment/patientId", "Patient_ID",
        [this](const R& r) { return state_.patientCode(r.record.patientId).toStdString(); }, K::string, 100);
    // Same pairing of reader and drawn cell as for the practitioner, here for the code found by
    // the patient's id.
    patientCode.cellBuilder = [this](const TableRow& row) -> QObject* {
        const R* entry = row.as<R>();
        return HIS_LOCAL::textCell(entry ? state_.patientCode(entry->record.patientId) : QString());
    };
    AppTableColumnMeta patient = recordColumn<R>(
        "appointment/patientFull", "Patient",
        [this](const R& r) { return state_.patientCell(r.record.patientId).toStdString(); }, K::string, 200);
    // Starts from the same patientId as the code column but asks the state for the fuller patient
    // text, hence the wider column of 200 against 100.
    patient.cellBuilder = [this](const TableRow& row) -> QObject* {
        const R* entry = row.as<R>();
        return HIS_LOCAL::textCell(entry ? state_.patientCell(entry->record.patientId) : QString());
    };
    meta->columns = {
        {12, recordColumn<R>("timeStamp/convertedTimestamp", "Updated_at", &R::timestamp, K::datetime, 140)},
        {13, HIS_LOCAL::actionColumn("action", 120)},
        {14, recordColumn<R>("appointment/cancellationReason", "Cancelled_reason",
                             booking([](const Appointment& a) { return a.cancellationReason; }), K::string, 100)},
        {11, std::move(practitioner)},
        {2, std::move(patientCode)},
        {16, std::move(patient)},
        {6, recordColumn<R>("appointment/service/name", "Service", booking([](const Appointment& a) {
                                // The service is optional, so a booking without one yields an
                                // empty value instead of being dereferenced. The typed empty
                                // optional gives both branches one type.
                                return a.service ? a.service->name : std::optional<std::string>();
                            }),
                            K::string, 200)},
        {9, HIS_LOCAL::coloured(recordColumn<R>("appointment/status", "Status",
                                                booking([](const Appointment& a) { return a.status; }), K::status),
                                appointmentStatusColor())},
        {8, recordColumn<R>("appointment/lastNote/note", "Notes", booking([](const Appointment& a) {
                                // Guarded like the service: no last note means an empty cell.
                                return a.lastNote ? a.lastNote->note : std::optional<std::string>();
                            }))},
        {10, HIS_LOCAL::coloured(recordColumn<R>("appointment/paymentStatus", "Payment_status",
                                                 booking([](const Appointment& a) { return a.paymentStatus; }), K::status),
                                 paymentStatusColor())},
    };
    return meta;
}

// Replaces all rows of both tables on each change. One loading flag serves both, so they leave the
// loading state together, after their rows have been set.
void DialogAppointmentHistory::render() {
    slotTable_->setRows(HIS_LOCAL::rowsOf(state_.slotAudits()));
    slotTable_->setLoading(state_.isLoading());
    appointmentTable_->setRows(HIS_LOCAL::rowsOf(state_.appointmentAudits()));
    appointmentTable_->setLoading(state_.isLoading());
}

// ---- Notes

DialogViewNotes::DialogViewNotes(QWidget* parent, std::string appointmentId)
    : DivavEduvAlertDialog(parent, translate("Notes")), state_(std::move(appointmentId)) {
    setObjectName(QStringLiteral("dialogViewNotes"));
    setBarrierDismissible(false);
    // Set up by hand instead of through tableWithoutParts because this table keeps its toolbar;
    // the row height and item count match the slot history.
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->hideToolbar = false;
    meta->rowHeight = 34;
    meta->itemCount = 10;
    using R = AppointmentNote;
    using K = EnumTableColumnType;
    meta->columns = {
        {1, recordColumn<R>("dateCreated", "Date", &R::dateCreated, K::datetime)},
        {2, recordColumn<R>("note", "Note", &R::note)},
        {3, recordColumn<R>("practitioner/fullName", "Written_by", [](const R& r) {
                // A note with no practitioner leaves the cell empty.
                return r.practitioner ? std::optional<std::string>(r.practitioner->fullName()) : std::nullopt;
            })},
    };
    AppTable::Options options;
    options.isLoading = true;
    // Measured once, when the dialog is created, so resizing the host later does not change the
    // option. Without a host window the height keeps its default.
    if (QWidget* host = hostWindow()) options.height = host->height() - HIS_LOCAL::kNotesHeightMargin;
    table_ = new AppTable(std::move(meta), std::move(options), body());
    table_->setObjectName(QStringLiteral("viewNotesTable"));
    addChild(table_);

    // The callback returns the task of create() to the button instead of dropping it.
    create_ = new AppSolidButton(translate("Create"), [this] { return create(); });
    create_->setObjectName(QStringLiteral("viewNotesCreate"));
    setActions({create_});
    connect(&state_, &AppointmentNotesState::changed, this, &DialogViewNotes::render);
    render();
}

// Runs for the first time from the constructor and then on each change, including the reload that
// follows an added note.
void DialogViewNotes::render() {
    table_->setRows(HIS_LOCAL::rowsOf(state_.notes()));
    table_->setLoading(state_.isLoading());
}

// Opens the note popup for the logged-in practitioner and does nothing when there is none. The
// dialog may be destroyed while the popup is awaited, so the callback holds a QPointer and a
// shared flag instead of using this.
QCoro::Task<void> DialogViewNotes::create() {
    const QPointer<DialogViewNotes> self(this);
    const std::string practitionerId = loggedInPractitionerId();
    if (practitionerId.empty()) co_return;
    const std::shared_ptr<bool> added = added_;
    // The flag is set before the check on self, so the opener learns of the new note even if this
    // dialog has gone by then. Only a living dialog marks its state and reloads; the reload's task
    // is not awaited, and its result arrives through changed.
    std::function<void(const AppointmentNote&)> onCreated = [self, added](const AppointmentNote&) {
        *added = true;
        if (!self) return;
        self->state_.markAdded();
        (void)self->state_.load();
    };
    const std::string appointmentId = state_.appointmentId();
    co_await PopupFactory::createAppointmentNote(this, appointmentId, practitionerId, std::move(onCreated));
}

// ---- Openers

QCoro::Task<void> showDialogAppointmentDetails(QWidget* parent, Appointment appointment) {
    // The appointment is a by-value parameter, so the coroutine has its own copy to move into the
    // dialog.
    co_await showModal(new DialogAppointmentDetails(parent, std::move(appointment)));
}

QCoro::Task<void> showDialogAppointmentHistory(QWidget* parent, std::string slotId) {
    co_await showModal(new DialogAppointmentHistory(parent, std::move(slotId)));
}

// Yields true when at least one note was added and no value otherwise, so a caller does not get
// false.
QCoro::Task<std::optional<bool>> showDialogViewNotes(QWidget* parent, std::string appointmentId) {
    auto* dialog = new DialogViewNotes(parent, std::move(appointmentId));
    // Fetched before the wait because the dialog may no longer exist afterwards; the shared
    // pointer keeps the flag alive.
    const std::shared_ptr<bool> added = dialog->addedFlag();
    co_await showModal(dialog);
    if (*added) co_return true;
    co_return std::nullopt;
}

// Ties each dialog name to a handler that checks its JSON argument first. The details and history
// handlers end with no value in every case, while the notes handler passes on the opener's result.
void registerAppointmentInfoDialogs(DialogRegistry& dialogs) {
    dialogs.add(appointment_dialogs::kDetails, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        auto appointment = bookingParts::recordArgument<Appointment>(arguments, "appointment");
        // Without a readable appointment record no dialog is opened.
        if (!appointment) co_return std::nullopt;
        co_await showDialogAppointmentDetails(parent, std::move(*appointment));
        co_return std::nullopt;
    });
    dialogs.add(appointment_dialogs::kHistory, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        const auto it = arguments.find("slotId");
        // A missing slotId and one of another type, such as the number 12, are treated alike: no
        // dialog and no value.
        if (it == arguments.end() || !it->is_string()) co_return std::nullopt;
        // arguments is a reference, which a coroutine does not copy into its frame, so the id is
        // copied out before the first co_await.
        std::string slotId = it->get<std::string>();
        co_await showDialogAppointmentHistory(parent, std::move(slotId));
        co_return std::nullopt;
    });
    // Takes its arguments by value, unlike the two handlers above, so they stay valid for the
    // whole coroutine.
    dialogs.add(appointment_dialogs::kNotes, [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
        const auto it = arguments.find("appointmentId");
        if (it == arguments.end() || !it->is_string()) co_return std::nullopt;
        std::string appointmentId = it->get<std::string>();
        co_return co_await showDialogViewNotes(parent, std::move(appointmentId));
    });
}

} // namespace his

#include "moc_appointment_dialogs.cpp"
