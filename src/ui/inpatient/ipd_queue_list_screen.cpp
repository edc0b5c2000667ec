/*
 * Lists admission requests in a server-paged table and starts the row actions on them. The
 * provider owns the rows: its changed signal leads to showRows, while page and filter changes in
 * the table go back to it through the callbacks set in tableMeta. Admit, edit and cancel each open
 * a dialog, wait for its answer and touch the provider only if the screen still exists. Apart from
 * that, the screen watches the application state for a waiting patient and opens a new request for
 * them.
 */
#include "ui/inpatient/ipd_queue_list_screen.h"

#include <functional>
#include <utility>
#include <vector>

#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/context_extensions.h"
#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/refresh_watch.h"
#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/inpatient/ipd_admit_details_state.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/inpatient/inpatient_popups.h"
#include "ui/inpatient/server_paged_table.h"
#include "ui/theme/admission_queue_palette.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace ipd_queue_list_detail {

using K = EnumTableColumnType;
using Q = AdmissionQueue;

const QMargins kCardPadding(16, 8, 16, 8);

// Makes a rule that colours a row when its "status" equals the given code, so the code must be
// spelled as the record holds it; the label is only the text that goes with the colour.
AppTableRowColorCondition statusRule(const char* status, std::uint32_t colour, const QString& label) {
    AppTableRowColorCondition rule;
    rule.key = "status";
    rule.operation = "eq";
    rule.value = status;
    rule.selectedColor = colour;
    rule.label = label.toStdString();
    return rule;
}

// Turns a member of Patient into a column reader that yields no value when the request has no
// patient. std::invoke accepts a data member or a member function, and the result is wrapped in an
// optional so that both branches have one type.
template <class F> auto patientField(F read) {
    return [read](const Q& q) { return q.patient ? std::optional(std::invoke(read, *q.patient)) : std::nullopt; };
}

// Columns that need more than recordColumn takes, such as colours, labels or a disabled search,
// are prepared first and moved into the list. The patient, organization, location and requester
// may be missing, so their readers yield an empty value instead of following a null.
TableColumns queueColumns() {
    AppTableColumnMeta priority = recordColumn<Q>("priority", "Priority", &Q::priority, K::string, 100);
    priority.colors = priorityColorMap();
    AppTableColumnMeta gender = recordColumn<Q>("patient/gender", "Gender",
                                                [](const Q& q) { return q.patient ? q.patient->gender : std::nullopt; },
                                                K::string, 80);
    gender.labels = genderMap();
    AppTableColumnMeta age = recordColumn<Q>("patient/age", "Age",
                                             [](const Q& q) { return q.patient ? q.patient->ageValue() : Json(); },
                                             K::string, 50);
    age.disableSearch = true;
    AppTableColumnMeta diagnosis =
        recordColumn<Q>("primaryDiagnosisLabel", "Primary_diagnosis", &Q::primaryDiagnosisLabel, K::string, 160);
    diagnosis.disableSearch = true;
    AppTableColumnMeta status = recordColumn<Q>("status", "Status", &Q::status, K::status);
    status.colors = admissionQueueStatusColor();
    status.labels = statusMap();
    return {
        {0, readOnlyColumn("", "#", K::rowIndex, 40)},
        {1, recordColumn<Q>("dateCreated", "Requested_date", &Q::dateCreated, K::datetime)},
        {20, recordColumn<Q>("admissionDate", "Preferable_admit_date", &Q::admissionDate, K::datetime)},
        {13, recordColumn<Q>("organization/name", "From_department",
                             [](const Q& q) { return nested(q.organization, &Organization::name); }, K::string, 170)},
        {18, recordColumn<Q>("fromLocation/name", "From_ward",
                             [](const Q& q) { return nested(q.fromLocation, &Location::name); }, K::string, 170)},
        {2, std::move(priority)},
        {40, recordColumn<Q>("patient/imagePath", "Profile", [](const Q& q) { return nested(q.patient, &Patient::imagePath); },
                             K::avatar, 30)},
        {3, recordColumn<Q>("patient/fullName", "Patient", patientField(&Patient::fullName), K::string, 170)},
        {5, std::move(gender)},
        {6, recordColumn<Q>("patient/birthdate", "DOB", [](const Q& q) { return nested(q.patient, &Patient::birthdate); },
                            K::date, 100)},
        {7, maskedRecordColumn<Q>("patient/nationalityId", "National_id",
                                  [](const Q& q) { return nested(q.patient, &Patient::nationalityId); })},
        {4, std::move(age)},
        {9, std::move(diagnosis)},
        {15, recordColumn<Q>("note", "Remarks", &Q::note)},
        {12, recordColumn<Q>("location/name", "Ward", [](const Q& q) { return nested(q.location, &Location::name); },
                             K::string, 170)},
        {14, recordColumn<Q>("requested/fullName", "Requested",
                             [](const Q& q) { return q.requested ? std::optional(q.requested->fullName()) : std::nullopt; })},
        {16, recordColumn<Q>("cancelledReason", "Cancelled_reason", &Q::cancelledReason)},
        {17, std::move(status)},
    };
}

} // namespace ipd_queue_list_detail
using namespace ipd_queue_list_detail;

// The table is built before the provider is connected, since showRows writes to it. The two calls
// at the end handle what is already there, as the signals only report later changes: the
// provider's current rows and a patient left before this screen was opened.
IPDQueueListScreen::IPDQueueListScreen(QWidget* parent) : QWidget(parent), provider_("IPD") {
    setObjectName(QStringLiteral("ipdQueueListScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Admitting_request"), nullptr, kCardPadding, this);
    card_->setObjectName(QStringLiteral("ipdQueueListCard"));
    // The same shared meta is given to the table and kept here, because showRows needs it again
    // for each page.
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("ipdQueueListTable"));
    card_->setChild(table_);
    // The card takes the screen's height; the table scrolls its own rows.
    outer->addWidget(card_, 1);

    connect(&provider_, &IPDQueueListProvider::changed, this, &IPDQueueListScreen::showRows);
    const QPointer<IPDQueueListScreen> self(this);
    // Without application providers the list still works; it then gets neither refresh marks nor
    // waiting patients.
    if (AppProviders* providers = AppProviders::current()) {
        new RefreshWatch(providers->app(), QString::fromLatin1(kPath), [self] {
            if (self) (void)self->provider_.searchAdmissionQueue();
        }, this);
        connect(&providers->app(), &AppProvider::changed, this, &IPDQueueListScreen::takePendingPatient);
    }
    showRows();
    takePendingPatient();
}

// Left to QWidget, the children would be deleted only after this class's members, so the card
// would outlive provider_ and meta_.
IPDQueueListScreen::~IPDQueueListScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

// The callbacks hold a guarded pointer instead of this, because the meta is shared and may be kept
// by others after the screen is gone; they then do nothing.
std::shared_ptr<AppTableMeta> IPDQueueListScreen::tableMeta() {
    auto meta = serverPagedMeta(EnumTableType::basic, IPDQueueListProvider::kPageSize);
    meta->actionsAlignment = TableAlignment::end;
    meta->conditions = std::vector<AppTableRowColorCondition>{
        statusRule("APPROVED", theme::admissionQueue::approvedRow, translate("Approved")),
        statusRule("CANCELLED", theme::admissionQueue::cancelledRow, translate("Cancelled")),
    };
    const QPointer<IPDQueueListScreen> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->provider_.onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->provider_.setSearchBody(filter);
    };
    // Offers actions only while a request is open. A row that holds no admission request, or one
    // whose status is for example "APPROVED", gets an empty list.
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        const Q* entry = row.as<Q>();
        if (!entry || entry->status != "REQUESTED") return actions;
        // The task is dropped, not awaited: the action runs on by itself and works on its own copy
        // of the request, since admit, edit and cancel take it by value.
        actions.push_back(listRowAction<Q>("Admit", Glyph::checkCircle, [self](const Q& q) {
            if (self) (void)self->admit(q);
        }));
        actions.push_back(listRowAction<Q>("Edit", Glyph::editNote, [self](const Q& q) {
            if (self) (void)self->edit(q);
        }));
        actions.push_back(listRowAction<Q>("Cancel", Glyph::bin, [self](const Q& q) {
            if (self) (void)self->cancel(q);
        }));
        return actions;
    };
    meta->columns = queueColumns();
    return meta;
}

void IPDQueueListScreen::showRows() {
    showServerPage(table_, *meta_, provider_, provider_.admissionQueues());
}

// Runs on each change of the application state, so it has to be cheap and repeatable. It waits
// until this tab is the current one, and patientPosted_ keeps several changes in a row from
// queuing more than one dialog.
void IPDQueueListScreen::takePendingPatient() {
    AppProviders* providers = AppProviders::current();
    if (patientPosted_ || !providers || providers->app().patients().empty() || !isCurrentTab(kPath)) return;
    patientPosted_ = true;
    const QPointer<IPDQueueListScreen> self(this);
    // Queued so that the dialog does not open from inside the constructor or a changed signal. The
    // state can move on before the call runs, so the screen, the providers and the patient list
    // are checked again.
    QMetaObject::invokeMethod(this, [self] {
        if (!self) return;
        // Lowered before the checks below, so an early return does not block the next waiting
        // patient.
        self->patientPosted_ = false;
        AppProviders* current = AppProviders::current();
        if (!current || current->app().patients().empty()) return;
        // Copied because the next line empties the list it comes from. With three patients
        // waiting, the first gets the dialog and all three leave the list, so a later change does
        // not open it again for them.
        const Patient patient = current->app().patients().front();
        current->app().setPatients({});
        // Not awaited: the list is searched again only after an edit.
        (void)PopupFactory::showIPDQueueDetailsDialog(self, patient, Practitioner(), AdmissionQueue(),
                                                      QStringLiteral("create"), {"", "IPD", std::nullopt, std::nullopt});
    }, Qt::QueuedConnection);
}

// The request is taken by value, so it stays valid in the coroutine while the dialog is open, even
// if the table's rows are replaced meanwhile.
QCoro::Task<void> IPDQueueListScreen::admit(AdmissionQueue entry) {
    const QPointer<IPDQueueListScreen> self(this);
    // Taken before the request is moved into the inputs, as it is needed again after the dialog
    // closes.
    const std::string id = entry.id.value_or("");
    IPDAdmitDetailsInputs inputs;
    inputs.ipdQueue = std::move(entry);
    inputs.baseType = provider_.baseType();
    const std::optional<bool> admitted = co_await openDialogFrom(this, inpatient_dialogs::kAdmitDetails, inputs.write());
    // The screen may have been destroyed during the wait, so self is tested before the provider is
    // used. A dialog closed without an answer gives an empty optional, which does not equal true.
    if (self && admitted == true) self->provider_.admitted(id);
}

// Searches again only when the dialog answers true, which it does after a save; a dismissed dialog
// leaves the list as it is.
QCoro::Task<void> IPDQueueListScreen::edit(AdmissionQueue entry) {
    const QPointer<IPDQueueListScreen> self(this);
    // The patient and the requester are copied out first, since the request itself is moved into
    // the dialog call below. Missing ones become default records.
    Patient patient = entry.patient.value_or(Patient());
    Practitioner requested = entry.requested.value_or(Practitioner());
    AdmissionRequestOrigin origin;
    origin.baseType = provider_.baseType();
    const QString mode = QStringLiteral("edit");
    const std::optional<QVariant> answer = co_await PopupFactory::showIPDQueueDetailsDialog(
        this, std::move(patient), std::move(requested), std::move(entry), mode, std::move(origin));
    if (self && answer && answer->toBool()) co_await self->provider_.searchAdmissionQueue();
}

QCoro::Task<void> IPDQueueListScreen::cancel(AdmissionQueue entry) {
    const QPointer<IPDQueueListScreen> self(this);
    const std::optional<QString> reason =
        co_await PopupFactory::showCreateNotes(this, nullptr, std::nullopt, 1, QStringLiteral("Cancel_reason"));
    // A reason is compulsory: closing the dialog or entering only spaces leaves the request
    // untouched. Trimming serves this test alone, and the reason is sent as typed.
    if (!self || !reason || reason->trimmed().isEmpty()) co_return;
    co_await self->provider_.cancelQueueItem(std::move(entry), *reason);
}

} // namespace his

#include "moc_ipd_queue_list_screen.cpp"
