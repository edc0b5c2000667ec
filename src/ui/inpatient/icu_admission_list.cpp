/*
 * Shows admissions one server page at a time and starts the bed, doctor, ward and discharge
 * dialogs from the row actions. Page and filter changes go from the table to provider_, and its
 * changed signal brings the rows back through showRows(). The dialogs run as coroutines that take
 * their own copy of the admission, so they do not depend on the table's rows while they wait.
 * Callbacks that reach back into the list do so through a QPointer, because a dialog or a request
 * may outlast it.
 */
#include "ui/inpatient/icu_admission_list.h"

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
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/inpatient/icu_transfer_dialog.h"
#include "ui/inpatient/inpatient_popups.h"
#include "ui/inpatient/server_paged_table.h"

namespace his {
// Named rather than anonymous: the table's callbacks hold these.
namespace icu_admission_list_detail {

using K = EnumTableColumnType;
using A = Admission;

const QMargins kCardPadding(16, 8, 16, 8);

// Turns a member of Patient into a reader for an admission that yields nullopt when the stay has
// no patient. std::invoke lets it take a member function, such as fullName, as well as a data
// member.
template <class F> auto patientField(F read) {
    return [read](const A& a) { return a.patient ? std::optional(std::invoke(read, *a.patient)) : std::nullopt; };
}

// Sets the width of a finished column; it serves the masked column, which is created without one.
AppTableColumnMeta sized(AppTableColumnMeta column, double width) {
    column.width = width;
    return column;
}

// The readers must cope with stays that lack a patient, practitioner, bed or queue record: each
// tests the record first and gives an empty value, so the row still shows its other cells.
TableColumns admissionColumns() {
    AppTableColumnMeta status = recordColumn<A>("status", "Status", &A::status, K::status);
    status.colors = ipdStatusColor();
    status.labels = statusMap();
    // Built ahead of the list because its labels are set after creation, as with the status
    // column.
    AppTableColumnMeta gender = recordColumn<A>("patient/gender", "Gender",
                                                [](const A& a) { return a.patient ? a.patient->gender : std::nullopt; },
                                                K::string, 80);
    gender.labels = genderMap();
    auto bloodGroup = [](const A& a) { return nested(a.patient, &Patient::bloodGroup); };
    return {
        {0, readOnlyColumn("", "#", K::rowIndex, 40)},
        {17, std::move(status)},
        {16, recordColumn<A>("emrNo", "Emr_no", &A::emrNo)},
        {40, recordColumn<A>("patient/imagePath", "Profile", [](const A& a) { return nested(a.patient, &Patient::imagePath); },
                             K::avatar, 30)},
        {1, recordColumn<A>("patient/code", "Patient_id", [](const A& a) { return nested(a.patient, &Patient::code); })},
        {2, recordColumn<A>("patient/fullName", "Patient_name", patientField(&Patient::fullName), K::string, 200)},
        {3, sized(maskedRecordColumn<A>("patient/nationalityId", "National_id",
                                        [](const A& a) { return nested(a.patient, &Patient::nationalityId); }),
                  200)},
        {6, recordColumn<A>("patient/age", "Age", [](const A& a) { return a.patient ? a.patient->ageValue() : Json(); },
                            K::string, 50)},
        {5, std::move(gender)},
        {7, recordColumn<A>("patient/bloodGroup", "Blood_group", bloodGroup)},
        {8, recordColumn<A>("patient/bloodGroup", "Rh_type", bloodGroup)},
        {10, recordColumn<A>("practitioner/fullName", "Doctor",
                             [](const A& a) { return a.practitioner ? std::optional(a.practitioner->fullName()) : std::nullopt; })},
        {11, recordColumn<A>("admissionDate", "Admitted_date", &A::admissionDate, K::datetime)},
        {12, recordColumn<A>("icd10", "ICD_10",
                             [](const A& a) { return a.admissionQueue ? a.admissionQueue->primaryDiagnosisLabel() : std::nullopt; })},
        // The admission record has no intensive-care type or priority yet: these read its JSON map and stay empty.
        {13, readOnlyColumn("icuType", "Icu_type")},
        {14, recordColumn<A>("fullBed", "Bed_no", [](const A& a) { return a.bed ? std::optional(a.fullBed()) : std::nullopt; })},
        {15, readOnlyColumn("patientPriority", "Patient_priority")},
    };
}

} // namespace icu_admission_list_detail
namespace ial = icu_admission_list_detail;

ICUAdmissionList::ICUAdmissionList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("icuAdmissionList"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Admitted_list"), nullptr, ial::kCardPadding, this);
    card_->setObjectName(QStringLiteral("icuAdmissionListCard"));
    // The meta is made before the table and shared with it; showRows() later passes the same
    // object along, so both work on one description.
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("icuAdmissionListTable"));
    card_->setChild(table_);
    outer->addWidget(card_, 1);

    connect(&provider_, &ICUPatientListProvider::changed, this, &ICUAdmissionList::showRows);
    const QPointer<ICUAdmissionList> self(this);
    if (AppProviders* providers = AppProviders::current()) {
        new RefreshWatch(providers->app(), QString::fromLatin1(kPath), [self] {
            // A refresh that arrives during a load is skipped, so it does not start a second
            // search beside the running one.
            if (self && !self->provider_.isLoading()) (void)self->provider_.searchAdmission();
        }, this);
    }
    // Fills the table from the provider's present state, before any changed signal has come.
    showRows();
}

ICUAdmissionList::~ICUAdmissionList() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    // Left to the QWidget base, the card would be deleted only after provider_ and meta_, because
    // members are destroyed before the base class. table_ is a child of the card and goes with it,
    // so both pointers are cleared.
    card_ = nullptr;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> ICUAdmissionList::tableMeta() {
    auto meta = serverPagedMeta(EnumTableType::basic, ICUPatientListProvider::kPageSize);
    // The constructor calls this before table_ exists, so the callbacks hold only the guarded
    // pointer and look up members when they run.
    const QPointer<ICUAdmissionList> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->provider_.onChangePage(page);
    };
    // The filter goes to the provider as it is; the list filters no rows itself.
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->provider_.setSearchBody(filter);
    };
    // Opens the details through a static method, so this callback needs no guard.
    meta->onDoubleTap = onRow<Admission>([](const Admission& stay) { ICUPatientListProvider::openDetails(stay); });
    // The row is not looked at: every row gets the same four actions whatever its status. The
    // admission reaches an action only when it is chosen.
    meta->rowActions = [self](const TableRow&) {
        std::vector<AppTableCellActionMeta> actions;
        // The returned task is dropped on purpose: the dialog coroutine carries on by itself after
        // the click handler returns.
        actions.push_back(listRowAction<Admission>("Assign_bed", Glyph::visibility, [self](const Admission& a) {
            if (self) (void)self->showTransferBedDialog(a);
        }));
        actions.push_back(listRowAction<Admission>("Assign_doctor", Glyph::note, [self](const Admission& a) {
            if (self) (void)self->showAssignPractitionerDialog(a);
        }));
        actions.push_back(listRowAction<Admission>("Transfer_ward", Glyph::editNote, [self](const Admission& a) {
            if (self) (void)self->showTransferWardDialog(a);
        }));
        actions.push_back(listRowAction<Admission>("Discharge", Glyph::bin, [self](const Admission& a) {
            if (self) (void)self->showDischargeDialog(a);
        }));
        return actions;
    };
    meta->columns = ial::admissionColumns();
    return meta;
}

void ICUAdmissionList::showRows() {
    showServerPage(table_, *meta_, provider_, provider_.admissions());
}

// Takes the admission by value, since the coroutine outlives the call and the row's record may be
// replaced while the dialog is open.
QCoro::Task<void> ICUAdmissionList::showTransferBedDialog(Admission admission) {
    const QPointer<ICUAdmissionList> self(this);
    Json arguments = Json::object();
    // A missing record is sent as JSON null under its key, which the bed transfer dialog reads as
    // absent.
    arguments["bed"] = admission.bed ? admission.bed->toJson() : Json();
    arguments["patient"] = admission.patient ? admission.patient->toJson() : Json();
    arguments["location"] = admission.location ? admission.location->toJson() : Json();
    const std::optional<std::string> bedId = co_await openDialogFrom(this, inpatient_dialogs::kBedTransfer, arguments);
    // The list may have been destroyed during the wait, so self is tested before provider_ is
    // touched. nullopt means no bed was chosen and an empty id is ignored too; in both cases
    // nothing is saved. The admission can be moved because this is its last use.
    if (self && bedId && !bedId->empty()) (void)co_await self->provider_.saveBed(std::move(admission), *bedId);
}

QCoro::Task<void> ICUAdmissionList::showAssignPractitionerDialog(Admission admission) {
    // A doctor change is a request the receiving doctor approves: the stay is not changed yet.
    (void)co_await PopupFactory::showIpdChangeDoctorDialog(this, std::move(admission));
}

QCoro::Task<void> ICUAdmissionList::showTransferWardDialog(Admission admission) {
    const QPointer<ICUAdmissionList> self(this);
    // Handed to the dialog and not run here. The message is opened on the window, which is looked
    // up only when the callback runs and the list still exists.
    ICUTransferDialog::OnDone done = [self](const Admission&) {
        if (self) (void)PopupFactory::showSuccess(self->window(), translate("Patient transferred successfully"));
    };
    (void)co_await ICUTransferDialog::open(this, std::move(admission), std::move(done));
}

QCoro::Task<void> ICUAdmissionList::showDischargeDialog(Admission admission) {
    const QPointer<ICUAdmissionList> self(this);
    // The dialog decides when to call this; it repeats the search so that the table shows the
    // server's state after the discharge.
    std::function<void()> reload = [self] {
        if (self) (void)self->provider_.searchAdmission();
    };
    (void)co_await PopupFactory::showIpdDischargeDialog(this, std::move(admission), std::move(reload));
}

} // namespace his

#include "moc_icu_admission_list.cpp"
