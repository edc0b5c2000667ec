/*
 * Builds the table of merge requests and keeps the search panel's mode and text. The table
 * controller fills one shared table description in its constructor: columns read mostly from a
 * request's primary patient, a starting filter, a page source over the search call, and a row
 * action that hands the tapped request to the caller's callback. Deleting is a separate step: the
 * reason has to be set first, because deleteRequest sends whatever is held when it starts.
 */
#include "core/app/registry/patient_management.h"

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/patient/patient.h"
#include "core/patient/patient_endpoints.h"
#include "core/patient/patient_repo.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

std::shared_ptr<BaseFilter> newestFirst() {
    auto filter = std::make_shared<BaseFilter>();
    filter->setSort(false, "dateCreated");
    filter->setRange(PatientListTableController::kRowsPerPage, 0);
    return filter;
}

AppTableColumnMeta checkColumn() {
    AppTableColumnMeta column = readOnlyColumn("", "", EnumTableColumnType::checkbox, 50);
    column.disableSearch = true;
    return column;
}

using MR = MergeRequest;

// A member of the request's primary patient.
template <class M> auto primary(M member) {
    // The optional primaryPatient goes to nested as it is, not dereferenced, because a request may
    // come without one. The member pointer is captured by value, so the returned getter can
    // outlive this call.
    return [member](const MR& request) { return nested(request.primaryPatient, member); };
}

AppTableColumnMeta requestTypeColumn() {
    // The getter ignores its request, so every row shows the same translated text under the "code"
    // key.
    return recordColumn<MR>("code", "Request_type", [](const MR&) { return translate("Merge_request"); });
}

AppTableColumnMeta ageColumn() {
    AppTableColumnMeta column = recordColumn<MR>("primaryPatient/age", "Age", primary(&Patient::ageValue));
    // The shown text is worked out from the birth date at the time of the call; ageValue stays as
    // the column's record getter.
    column.cellText = mergeRequestAgeText;
    return column;
}

AppTableColumnMeta genderColumn() {
    AppTableColumnMeta column = recordColumn<MR>("primaryPatient/gender", "Gender", primary(&Patient::gender));
    column.labels = genderMap();
    return column;
}

TableColumns mergeRequestColumns() {
    using K = EnumTableColumnType;
    // Columns are keyed by position, 0 to 9, so inserting one means renumbering those after it.
    return {
        {0, checkColumn()},
        {1, requestTypeColumn()},
        {2, recordColumn<MR>("status", "Status", &MR::status, K::status)},
        {3, recordColumn<MR>("primaryPatient/code", "Patient_Id", primary(&Patient::code))},
        {4, recordColumn<MR>("primaryPatient/firstLastName", "Last_name", primary(&Patient::shownLastName))},
        {5, recordColumn<MR>("primaryPatient/firstFirstName", "First_name", primary(&Patient::shownFirstName))},
        {6, maskedRecordColumn<MR>("primaryPatient/nationalityId", "National_id", primary(&Patient::nationalityId))},
        {7, recordColumn<MR>("primaryPatient/birthdate", "Date_of_birth", primary(&Patient::birthdate), K::date)},
        {8, ageColumn()},
        {9, genderColumn()},
    };
}

AppTableCellActionMeta deleteAction(const std::function<void(const MergeRequest&)>& onDelete) {
    AppTableCellActionMeta action;
    action.label = "Delete";
    action.onTap = onRow<MergeRequest>(onDelete);
    return action;
}

} // namespace HIS_LOCAL
} // namespace

void PatientManageSearchState::tick(Mode mode, bool ticked) {
    if (!ticked || mode == mode_) return;
    mode_ = mode;
    emit changed();
}

void PatientManageSearchState::setText(QString text) {
    // Setting the same text emits nothing, so an input that writes back on changed() does not
    // loop.
    if (text == text_) return;
    text_ = std::move(text);
    emit changed();
}

QString mergeRequestAgeText(const TableRow& row) {
    const MergeRequest* request = row.as<MergeRequest>();
    if (!request || !request->primaryPatient || !request->primaryPatient->birthdate) return {};
    return QString::number(DateTimeFormatting::ageInYears(*request->primaryPatient->birthdate, Clock::now()));
}

PatientListTableController::PatientListTableController(std::function<void(const MergeRequest&)> onDelete,
                                                       QObject* parent)
    : QObject(parent), meta_(pagedTableMeta(HIS_LOCAL::mergeRequestColumns())) {
    // The filter's range uses the same constant, which keeps the rows requested and the rows shown
    // at 15.
    meta_->itemCount = kRowsPerPage;
    meta_->showSummary = true;
    meta_->tableKey = kTableKey;
    meta_->auditPath = kAuditPath;
    meta_->filter = HIS_LOCAL::newestFirst();
    meta_->fetch = pageSource([](BaseFilter filter) { return PmsApi::searchMergeRequest(filter); });
    meta_->onChangeChecked = [](const TableRows&) {};
    // The action is built once and copied for each row. Neither lambda captures the controller, so
    // a holder of the shared description can outlive it; what onDelete itself refers to must still
    // be alive on a tap.
    meta_->rowActions = [action = HIS_LOCAL::deleteAction(onDelete)](const TableRow&) {
        return std::vector<AppTableCellActionMeta>{action};
    };
}

QCoro::Task<void> PatientListTableController::deleteRequest(std::string id) {
    const LoadSlot::Ticket ticket = delete_.begin();
    // The reason is copied into the body before the wait, so a later setReason does not alter a
    // delete under way.
    const DeleteBody body(reason_.toStdString());
    const auto reply = co_await PatientRepoImpl::instance().deleteMergeRequest(id, body);
    if (!ticket) co_return;
    if (reply.isSuccess) co_await Ports::popup().success(QStringLiteral("Successfully_deleted"));
    else co_await Ports::popup().error(QStringLiteral("Failed"));
}

} // namespace his

#include "moc_patient_management.cpp"
