/*
 * Shows transfer requests in a ward table and a practitioner table and resolves them through
 * dialogs. Each table is built by buildTable(), fetches its pages with a filter from provider_ and
 * offers the row actions that ResolveRequestProvider names for the request. An action waits for
 * its dialog and, after a success, asks provider_ to reload that tab. The provider's changed
 * signal then runs reloadChangedTabs(), which fetches for a table whose reload key differs from
 * the one last seen.
 */
#include "ui/inpatient/admission_transfer_request_screen.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/refresh_watch.h"
#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_filter.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/ipd_repo.h"
#include "core/patient/patient.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/tabs_widget.h"
#include "ui/common/table/app_table.h"
#include "ui/inpatient/resolve_request_dialogs.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace transfer_request_detail {

using K = EnumTableColumnType;
using T = TransferRequest;

constexpr int kRowsPerPage = 10;
constexpr const char* kAuditPath = "ipd/transfer-audit/entity/audit";

// Builds a cell reader that gives no value when the request has no patient. std::invoke accepts a
// pointer to a field or to a method alike, and a member that is itself optional is copied rather
// than wrapped in a second optional.
template <class F> auto patientField(F read) {
    return [read](const T& t) { return t.patient ? std::optional(std::invoke(read, *t.patient)) : std::nullopt; };
}

// A key the transfer request does not carry: the column stays empty.
AppTableColumnMeta unsentColumn(const char* key, const char* label, std::optional<double> width = std::nullopt) {
    AppTableColumnMeta column =
        recordColumn<T>(key, label, [](const T&) { return std::optional<std::string>(); }, K::string, width);
    // The column holds no value, so there is nothing in it to search for.
    column.disableSearch = true;
    return column;
}

// Both tabs use this column, so a change to its colours or labels shows in both.
AppTableColumnMeta statusColumn() {
    AppTableColumnMeta status = recordColumn<T>("status", "Status", &T::status, K::status);
    status.colors = transferStatusColor();
    status.labels = statusMap();
    return status;
}

AppTableColumnMeta genderColumn() {
    AppTableColumnMeta gender = recordColumn<T>("patient/gender", "Gender", patientField(&Patient::gender), K::string, 80);
    gender.labels = genderMap();
    return gender;
}

AppTableColumnMeta birthdateColumn(std::optional<double> width) {
    return recordColumn<T>("patient/birthdate", "DOB", [](const T& t) { return nested(t.patient, &Patient::birthdate); },
                           K::date, width);
}

AppTableColumnMeta nationalIdColumn(std::optional<double> width) {
    AppTableColumnMeta id = maskedRecordColumn<T>("patient/nationalityId", "National_id",
                                                  [](const T& t) { return nested(t.patient, &Patient::nationalityId); });
    // Without a width the column keeps the one maskedRecordColumn gave it, as in the ward table;
    // the practitioner table passes 100.
    if (width) id.width = *width;
    return id;
}

// The leading numbers do not follow the order of the list: 10 and 11 stand before 3, and 4 comes
// after 14. Check both the number and the place when adding a column.
TableColumns wardColumns() {
    // ageValue() returns Json, so a request without a patient gets a default-constructed Json,
    // which is null, to keep one return type.
    AppTableColumnMeta age = recordColumn<T>("patient/age", "Age",
                                             [](const T& t) { return t.patient ? t.patient->ageValue() : Json(); },
                                             K::string, 50);
    age.disableSearch = true;
    return {
        {0, readOnlyColumn("", "#", K::rowIndex, 40)},
        {1, recordColumn<T>("dateCreated", "Requested_date", &T::dateCreated, K::datetime)},
        {10, recordColumn<T>("fromLocation/parentLocation/name", "From_ward",
                             [](const T& t) {
                                 // From_ward names the parent of the source location, while
                                 // To_ward names toLocation itself. The conditional yields a
                                 // temporary optional, and the const reference keeps it alive
                                 // until the return.
                                 const auto& ward = t.fromLocation ? t.fromLocation->parentLocation : std::nullopt;
                                 return ward ? (*ward)->name : std::nullopt;
                             },
                             K::string, 170)},
        {11, recordColumn<T>("toLocation/name", "To_ward", [](const T& t) { return nested(t.toLocation, &Location::name); },
                             K::string, 170)},
        {3, recordColumn<T>("patient/fullName", "Patient", patientField(&Patient::fullName), K::string, 170)},
        {5, genderColumn()},
        {6, birthdateColumn(std::nullopt)},
        {7, nationalIdColumn(std::nullopt)},
        {9, unsentColumn("primaryDiagnosisIcd10", "Primary_diagnosis", 160)},
        {18, recordColumn<T>("reason", "Reason", &T::reason)},
        {14, recordColumn<T>("creatorUser/fullName", "Practitioner",
                             [](const T& t) {
                                 // creatorUser is raw JSON, so each test protects the next step:
                                 // contains() is asked of an object, the key is read once it is
                                 // known to exist, and get() runs on a string, since it would
                                 // throw on another type. A user of {"fullName": null} therefore
                                 // gives an empty cell.
                                 const Json* user = t.creatorUser ? &*t.creatorUser : nullptr;
                                 return user && user->is_object() && user->contains("fullName") && (*user)["fullName"].is_string()
                                            ? std::optional((*user)["fullName"].get<std::string>())
                                            : std::nullopt;
                             })},
        {4, std::move(age)},
        {17, statusColumn()},
    };
}

// Some headings match the ward table but read other fields: Requested_date comes from
// transferDateTime instead of dateCreated, and Practitioner from fromPractitioner instead of
// creatorUser. The numbers are separate too: 11 is To_ward there and Reason here.
TableColumns practitionerColumns() {
    return {
        {0, readOnlyColumn("", "#", K::rowIndex, 40)},
        {1, recordColumn<T>("transferDateTime", "Requested_date", &T::transferDateTime, K::datetime)},
        {3, recordColumn<T>("patient/fullName", "Patient", patientField(&Patient::fullName), K::string, 170)},
        {5, genderColumn()},
        {6, birthdateColumn(100)},
        {7, nationalIdColumn(100)},
        {9, unsentColumn("primaryDiagnosisIcd10", "Primary_diagnosis", 160)},
        {11, recordColumn<T>("reason", "Reason", &T::reason)},
        {12, unsentColumn("organization/name", "Department", 170)},
        {14, recordColumn<T>("fromPractitioner/fullName", "Practitioner",
                             [](const T& t) { return t.fromPractitioner ? std::optional(t.fromPractitioner->fullName()) : std::nullopt; })},
        {17, statusColumn()},
    };
}

// onRow adapts a handler that takes a transfer request to the callback the table expects, so the
// handlers need not unpack rows.
AppTableCellActionMeta rowAction(const char* label, std::function<void(const T&)> onTap) {
    AppTableCellActionMeta action;
    action.label = label;
    action.onTap = onRow<T>(std::move(onTap));
    return action;
}

// No cancel call of the transfer service exists: the action is shown, disabled.
AppTableCellActionMeta cancelAction() {
    // onTap stays unset, so enabling the action would also need a handler.
    AppTableCellActionMeta action;
    action.label = "Cancel";
    action.enabled = false;
    action.tooltip = "Not_available";
    return action;
}

// Opens the dialog over the screen; true when it closed after a successful call.
QCoro::Task<bool> resolved(ModalSurface* dialog) {
    // A dialog closed without an answer gives an empty optional, and an answer of false or an
    // invalid QVariant converts to false. Both count as not resolved, and the callers then skip
    // the reload.
    const std::optional<QVariant> answer = co_await showModal(dialog);
    co_return answer && answer->toBool();
}

} // namespace transfer_request_detail
using namespace transfer_request_detail;

// The kind is matched exactly: "ICU" selects intensive care, and any other text, an empty one or
// "icu" included, selects "IPD". provider_ is initialized before the body runs, since the table
// builders read its filters and reload keys.
AdmissionTransferRequestScreen::AdmissionTransferRequestScreen(const TransferRequestArgs& args, QWidget* parent)
    : QWidget(parent), provider_(args.wardKind == QStringLiteral("ICU") ? "ICU" : "IPD") {
    setObjectName(QStringLiteral("admissionTransferRequestScreen"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(t.space.lg, t.space.m, t.space.lg, t.space.m);
    outer->setSpacing(t.space.m);
    title_ = new QLabel(translate("Resolve_request"), this);
    title_->setObjectName(QStringLiteral("transferRequestTitle"));
    outer->addWidget(title_);
    // The builders capture a bare this, which holds because the destructor deletes tabs_ while the
    // screen's members still exist.
    tabs_ = new TabsWidget({{QStringLiteral("Ward"), [this](QWidget* p) { return buildTable(TransferTab::ward, p); }},
                            {QStringLiteral("Practitioner"),
                             [this](QWidget* p) { return buildTable(TransferTab::practitioner, p); }}},
                           this);
    tabs_->setObjectName(QStringLiteral("transferRequestTabs"));
    outer->addWidget(tabs_, 1);

    connect(&provider_, &ResolveRequestProvider::changed, this, &AdmissionTransferRequestScreen::reloadChangedTabs);
    // Without a current AppProviders no watch is set up, and the tables then reload just through
    // provider_'s other changes. With one, the callback checks the guarded pointer before it
    // starts the provider again.
    if (AppProviders* providers = AppProviders::current()) {
        const QPointer<AdmissionTransferRequestScreen> self(this);
        new RefreshWatch(providers->app(), provider_.routePath(), [self] {
            if (self) self->provider_.init();
        }, this);
    }
}

// Members such as provider_ are destroyed before the QWidget base deletes its children. Left to
// the base, the tables would outlive the state their callbacks use.
AdmissionTransferRequestScreen::~AdmissionTransferRequestScreen() {
    // The tables' callbacks reach the screen: they go first.
    delete tabs_;
    tabs_ = nullptr;
}

// The pointers are guarded, so the result is null before the tab is built and again after its
// table is destroyed.
AppTable* AdmissionTransferRequestScreen::table(TransferTab tab) const {
    return tab == TransferTab::ward ? ward_.data() : practitioner_.data();
}

std::shared_ptr<AppTableMeta> AdmissionTransferRequestScreen::tableMeta(TransferTab tab) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->itemCount = kRowsPerPage;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->actionsAlignment = TableAlignment::end;
    // The table gets a BaseFilter object of its own, separate from the one filterOf() returned.
    meta->filter = std::make_shared<BaseFilter>(provider_.filterOf(tab));
    meta->fetch = pageSource([](BaseFilter f) { return IpdRepoImpl::searchIpdTransferRequest(f); });
    if (tab == TransferTab::ward) meta->auditPath = kAuditPath;
    // The table description is shared and may outlive the screen, so the row callbacks hold a
    // guarded pointer and do nothing once the screen is gone.
    const QPointer<AdmissionTransferRequestScreen> self(this);
    meta->rowActions = [self, tab](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        const T* request = row.as<T>();
        // A row that holds no TransferRequest gets no actions; the dereference below relies on
        // this.
        if (!request) return actions;
        for (const TransferAction action : ResolveRequestProvider::actionsFor(tab, *request)) {
            switch (action) {
            case TransferAction::approve:
                // Approve is one action with two dialogs: on the ward tab it asks for the
                // receiving doctor, on the practitioner tab for the new one. The discarded task
                // keeps running, because a QCoro task starts at once and does not need its handle.
                actions.push_back(rowAction("Approve", [self, tab](const T& r) {
                    if (!self) return;
                    if (tab == TransferTab::ward) (void)self->approveWard(r);
                    else (void)self->approvePractitioner(r);
                }));
                break;
            case TransferAction::confirm:
                actions.push_back(rowAction("Confirm", [self](const T& r) {
                    if (self) (void)self->confirmRoom(r);
                }));
                break;
            case TransferAction::cancel:
                actions.push_back(cancelAction());
                break;
            }
        }
        return actions;
    };
    meta->columns = tab == TransferTab::ward ? wardColumns() : practitionerColumns();
    return meta;
}

QWidget* AdmissionTransferRequestScreen::buildTable(TransferTab tab, QWidget* parent) {
    auto* grid = new AppTable(tableMeta(tab), {}, parent);
    if (tab == TransferTab::ward) {
        grid->setObjectName(QStringLiteral("transferRequestWardTable"));
        ward_ = grid;
        // The table starts from the current key, not from 0. If the key already stands at 3 when
        // the tab is first shown, a start at 0 would look like a move and cause a needless fetch
        // at the next change.
        wardKey_ = provider_.wardReloadKey();
    } else {
        grid->setObjectName(QStringLiteral("transferRequestPractitionerTable"));
        practitioner_ = grid;
        practitionerKey_ = provider_.practitionerReloadKey();
    }
    return grid;
}

// The tabs are compared separately, so with ward keys 1 and 2 and equal practitioner keys only the
// ward table fetches. The new key is stored before the fetch starts, so a further changed signal
// with the same key does not fetch twice. A tab not built yet is skipped and takes the key over in
// buildTable().
void AdmissionTransferRequestScreen::reloadChangedTabs() {
    if (ward_ && wardKey_ != provider_.wardReloadKey()) {
        wardKey_ = provider_.wardReloadKey();
        (void)ward_->holder().fetchData();
    }
    if (practitioner_ && practitionerKey_ != provider_.practitionerReloadKey()) {
        practitionerKey_ = provider_.practitionerReloadKey();
        (void)practitioner_->holder().fetchData();
    }
}

// The request is taken by value, because the row it came from may be replaced while the dialog is
// open. The screen may also be gone by the time the dialog closes, hence the guarded pointer
// tested after the wait.
QCoro::Task<void> AdmissionTransferRequestScreen::approveWard(TransferRequest request) {
    const QPointer<AdmissionTransferRequestScreen> self(this);
    const bool done = co_await resolved(new ResolveApproveWardDialog(this, std::move(request)));
    if (self && done) self->provider_.reloadWard();
}

QCoro::Task<void> AdmissionTransferRequestScreen::confirmRoom(TransferRequest request) {
    const QPointer<AdmissionTransferRequestScreen> self(this);
    const bool done = co_await resolved(new ResolveChooseLocationDialog(this, std::move(request)));
    // Confirming a room is also a step of a ward request, so it reloads the ward tab.
    if (self && done) self->provider_.reloadWard();
}

QCoro::Task<void> AdmissionTransferRequestScreen::approvePractitioner(TransferRequest request) {
    const QPointer<AdmissionTransferRequestScreen> self(this);
    const bool done = co_await resolved(new ResolveChoosePractitionerDialog(this, std::move(request)));
    // A change of doctor is listed on the practitioner tab, so the ward table is left as it is.
    if (self && done) self->provider_.reloadPractitioner();
}

} // namespace his

#include "moc_admission_transfer_request_screen.cpp"
