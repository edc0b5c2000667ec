/*
 * Shows the requests for intensive care page by page, with the provider as the only holder of the
 * page and the filter. The table's callbacks pass a new page or filter to the provider, and its
 * changed signal leads back to showRows, which fills the table again. Row actions start coroutines
 * that open a dialog and then search again or cancel the request. Since the screen can go away
 * while a dialog is open, callbacks and coroutines hold it through a QPointer and check that
 * first.
 */
#include "ui/inpatient/icu_queue_screen.h"

#include <functional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/refresh_watch.h"
#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/directory/organization.h"
#include "core/inpatient/ipd_admit_details_state.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/inpatient/icu_queue_details_dialog.h"
#include "ui/inpatient/server_paged_table.h"
#include "ui/theme/admission_queue_palette.h"

namespace his {
// Named rather than anonymous: the table's callbacks hold these.
namespace icu_queue_screen_detail {

using K = EnumTableColumnType;
using Q = AdmissionQueue;

const QMargins kCardPadding(16, 8, 16, 8);

// The return after the switch is for a value outside the enumerators; without it such a value
// would run off the end of the function.
uint glyphOf(ICUQueueAction action) {
    switch (action) {
    case ICUQueueAction::confirm: return Glyph::note;
    case ICUQueueAction::edit: return Glyph::editNote;
    case ICUQueueAction::cancel: return Glyph::bin;
    }
    return Glyph::note;
}

// Wraps a reader of Patient so that it can be used on a request, giving nothing when the request
// has no patient. Through std::invoke the reader may be a pointer to a method, such as fullName,
// or to a data member.
template <class F> auto patientField(F read) {
    return [read](const Q& q) { return q.patient ? std::optional(std::invoke(read, *q.patient)) : std::nullopt; };
}

// Takes the column by value and returns the changed copy, so it can be wrapped around a column
// inside the list below.
AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

// Columns that need labels, colours or a width of their own are made first and moved into the
// list. Any part of a request may be absent, so the readers check the patient, the location and
// the doctor before they read from them. The age is a Json value and not an optional, so a missing
// patient gives a null Json there.
TableColumns queueColumns() {
    AppTableColumnMeta gender = recordColumn<Q>("patient/gender", "Gender",
                                                [](const Q& q) { return q.patient ? q.patient->gender : std::nullopt; },
                                                K::string, 80);
    gender.labels = genderMap();
    AppTableColumnMeta status = recordColumn<Q>("status", "Status", &Q::status, K::status);
    status.colors = admissionQueueStatusColor();
    status.labels = statusMap();
    AppTableColumnMeta nationalId = maskedRecordColumn<Q>("patient/nationalityId", "National_id",
                                                          [](const Q& q) { return nested(q.patient, &Patient::nationalityId); });
    nationalId.width = 140;
    return {
        {0, readOnlyColumn("id", "#", K::rowIndex, 40)},
        {40, recordColumn<Q>("patient/imagePath", "Profile", [](const Q& q) { return nested(q.patient, &Patient::imagePath); },
                             K::avatar, 30)},
        {1, recordColumn<Q>("patient/code", "Patient_id", [](const Q& q) { return nested(q.patient, &Patient::code); },
                            K::string, 100)},
        {2, recordColumn<Q>("patient/fullName", "Patient_name", patientField(&Patient::fullName), K::string, 200)},
        {3, std::move(nationalId)},
        {6, unsearched(recordColumn<Q>("patient/age", "Age", [](const Q& q) { return q.patient ? q.patient->ageValue() : Json(); },
                                       K::string, 50))},
        {5, unsearched(std::move(gender))},
        // The sending ward: the location it came from, else the department it was stored as.
        {7, recordColumn<Q>("fromLocation/name", "From_department/ward",
                            [](const Q& q) -> std::optional<std::string> {
                                // A location counts only if it has a name. One without a name,
                                // next to a department named "Surgery", shows "Surgery"; with
                                // neither present the cell has no value.
                                if (q.fromLocation && q.fromLocation->name) return q.fromLocation->name;
                                return q.organization ? q.organization->name : std::nullopt;
                            },
                            K::string, 200)},
        {13, recordColumn<Q>("requested/fullName", "From_doctor",
                             [](const Q& q) { return q.requested ? std::optional(q.requested->fullName()) : std::nullopt; })},
        {15, std::move(status)},
        {10, unsearched(recordColumn<Q>("primaryDiagnosisLabel", "ICD_10", &Q::primaryDiagnosisLabel))},
    };
}

} // namespace icu_queue_screen_detail
namespace iqs = icu_queue_screen_detail;

// The description is made before the table and kept in meta_, because showRows later needs both.
// The last call shows the provider's present state at once, without waiting for its first signal.
ICUQueueScreen::ICUQueueScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("icuQueueScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Queue"), nullptr, iqs::kCardPadding, this);
    card_->setObjectName(QStringLiteral("icuQueueCard"));
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("icuQueueTable"));
    card_->setChild(table_);
    outer->addWidget(card_, 1);

    connect(&provider_, &ICUQueueProvider::changed, this, &ICUQueueScreen::showRows);
    const QPointer<ICUQueueScreen> self(this);
    // Without an app provider no refresh watch is set up. The watch is a child of the screen and
    // goes with it. A refresh mark that arrives during a search is passed over, so two searches do
    // not run side by side from here.
    if (AppProviders* providers = AppProviders::current()) {
        new RefreshWatch(providers->app(), QString::fromLatin1(kPath), [self] {
            if (self && !self->provider_.isLoading()) (void)self->provider_.searchAdmissionQueue();
        }, this);
    }
    showRows();
}

// Qt would delete the child widgets only in the base destructor, after provider_ and meta_ are
// gone. Deleting the card here takes the table, its child, while both still exist.
ICUQueueScreen::~ICUQueueScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

// The callbacks are stored in a shared description that may outlive the screen, so they capture a
// QPointer and not this.
std::shared_ptr<AppTableMeta> ICUQueueScreen::tableMeta() {
    auto meta = serverPagedMeta(EnumTableType::full, ICUQueueProvider::kPageSize);
    meta->actionsAlignment = TableAlignment::end;
    AppTableRowColorCondition completed;
    // A row whose status equals "COMPLETED" gets the colour of finished requests; the condition
    // says nothing about other rows.
    completed.key = "status";
    completed.operation = "eq";
    completed.value = "COMPLETED";
    completed.selectedColor = theme::icuQueue::completedRow;
    completed.label = translate("Completed").toStdString();
    meta->conditions = std::vector<AppTableRowColorCondition>{completed};
    const QPointer<ICUQueueScreen> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->provider_.onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->provider_.setSearchBody(filter);
    };
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        // A row that holds no AdmissionQueue gets no buttons. For the others the provider decides
        // from the status which actions are offered, so that rule is kept out of the screen.
        const AdmissionQueue* request = row.as<AdmissionQueue>();
        if (!request) return actions;
        for (const ICUQueueAction kind : ICUQueueProvider::actionsFor(request->status)) {
            actions.push_back(listRowAction<AdmissionQueue>(ICUQueueProvider::labelKey(kind), iqs::glyphOf(kind),
                                                            [self, kind](const AdmissionQueue& q) {
                if (!self) return;
                // The tasks are started and not awaited, as a button's handler cannot wait. Each
                // method takes the request by value, so its coroutine keeps a copy of its own even
                // if the table's rows are replaced while the dialog is open.
                switch (kind) {
                case ICUQueueAction::confirm: (void)self->showAdmitDialog(q); break;
                case ICUQueueAction::edit: (void)self->showQueueDialog(q); break;
                case ICUQueueAction::cancel: (void)self->showCancelDialog(q); break;
                }
            }));
        }
        return actions;
    };
    meta->columns = iqs::queueColumns();
    return meta;
}

// Needs table_ and meta_ to be set, so it may be called only after the constructor has made them.
// It passes the same description that the table was built with.
void ICUQueueScreen::showRows() {
    showServerPage(table_, *meta_, provider_, provider_.admissionQueues());
}

// Opens the shared admission dialog by its name, with the request and the base type "ICU" written
// into its inputs. The screen is checked after the wait, since it may be gone by then.
QCoro::Task<void> ICUQueueScreen::showAdmitDialog(AdmissionQueue request) {
    const QPointer<ICUQueueScreen> self(this);
    IPDAdmitDetailsInputs inputs;
    inputs.ipdQueue = std::move(request);
    inputs.baseType = "ICU";
    // Whatever it answers, the page is searched again.
    (void)co_await openDialogFrom(this, inpatient_dialogs::kAdmitDetails, inputs.write());
    if (self) co_await self->provider_.searchAdmissionQueue();
}

QCoro::Task<void> ICUQueueScreen::showQueueDialog(AdmissionQueue request) {
    const QPointer<ICUQueueScreen> self(this);
    const std::optional<bool> saved = co_await ICUQueueDetailsDialog::open(this, DialogType::edit, std::move(request));
    // Closing the form without saving gives no value, which counts as false, so the page is
    // searched again only after a save.
    if (self && saved.value_or(false)) co_await self->provider_.searchAdmissionQueue();
}

// Asks for the reason first; if the notes dialog gives none, the request stays as it is. The test
// is for a missing answer and not for an empty text, so an empty reason that was given is passed
// on.
QCoro::Task<void> ICUQueueScreen::showCancelDialog(AdmissionQueue request) {
    const QPointer<ICUQueueScreen> self(this);
    const std::optional<QString> reason =
        co_await PopupFactory::showCreateNotes(this, nullptr, std::nullopt, std::nullopt, QStringLiteral("Discard_reason"));
    if (!self || !reason) co_return;
    (void)co_await self->provider_.cancelQueue(std::move(request), *reason);
}

} // namespace his

#include "moc_icu_queue_screen.cpp"
