/*
 * Builds the patient tables and runs the actions on their rows: opening a profile, booking,
 * deleting, inactivating and merging. The table's callbacks lead into the controller, where the
 * ticks are kept as parallel lists that requestMerge reads. Deleting, inactivating and merging
 * first ask through the view, then take a ticket from a slot of their own, turn a thrown exception
 * into a failed reply and test the ticket before going on. A successful delete or inactivation
 * ends in reload, which also runs shortly after the screen's path is marked for refresh while it
 * is the current one.
 */
#include "core/app/registry/patient_list_controller.h"

#include <exception>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/delay_timer.h"
#include "core/base/log.h"
#include "core/net/reply_message.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr std::chrono::milliseconds kRefreshDelay{100};

AppTableColumnMeta checkColumn(double width) {
    AppTableColumnMeta column = readOnlyColumn("", "", EnumTableColumnType::checkbox, width);
    // The column has an empty key, so there is nothing a header search could be addressed to.
    column.disableSearch = true;
    return column;
}

AppTableColumnMeta flagColumn(TableRowView flagCell) {
    AppTableColumnMeta column = recordColumn<Patient>("isEmergency", "Patient_flag", &Patient::isEmergency,
                                                      EnumTableColumnType::string, 50);
    // The record value is isEmergency alone; what the cell shows is left to the caller's builder.
    column.cellBuilder = std::move(flagCell);
    return column;
}

// A text column whose header search goes into the patient's name or contact entries.
template <class F>
AppTableColumnMeta termColumn(std::string key, std::string label, F read, std::string object, std::string termKey,
                              std::optional<double> width = std::nullopt) {
    AppTableColumnMeta column =
        recordColumn<Patient>(std::move(key), std::move(label), std::move(read), EnumTableColumnType::string, width);
    // The column's own key and its search address differ: the last name column is keyed
    // "firstLastName", but a search typed in its header goes to "lastName" within "name".
    column.searchObj = std::move(object);
    column.searchKey = std::move(termKey);
    return column;
}

AppTableColumnMeta statusColumn() {
    AppTableColumnMeta column = recordColumn<Patient>("status", "Status", &Patient::status, EnumTableColumnType::status);
    // The labels are translated while the column is built, so a table built earlier keeps the
    // words of the language it was built in.
    column.labels = TextCodeTable({{"ACTIVE", translate("Active")},
                                   {"INACTIVE", translate("Inactive")},
                                   {"DECEASED", translate("Deceased")},
                                   {"DELETED", translate("Deleted")}});
    column.colors = patientStatusColor();
    return column;
}

TablePageSource patientSearch() {
    // Both tables fetch through this source; their rows differ only by the filter each table
    // carries.
    return pageSource([](BaseFilter filter) { return PatientRepoImpl::instance().searchPatient(filter); });
}

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

QString codeAndName(const Patient& patient) {
    return QString::fromStdString(text(patient.code) + " " + patient.fullName());
}

AppTableCellActionMeta rowAction(const char* label, TableRowCallback onTap) {
    AppTableCellActionMeta action;
    action.label = label;
    action.onTap = std::move(onTap);
    return action;
}

Json bookingArguments(const Patient& patient) {
    // The dialog takes a list, so a single patient travels as an array of one under "patients".
    Json patients = Json::array();
    patients.push_back(patient.toJson());
    Json arguments = Json::object();
    arguments["patients"] = std::move(patients);
    return arguments;
}

MergeBody mergeBody(std::string primary, std::string secondary) {
    MergeBody body;
    body.primaryPatientId = std::move(primary);
    body.secondaryPatientId = std::move(secondary);
    return body;
}

QString mergeMessage(const Patient& primary, const Patient& secondary) {
    // Four lines, with the primary patient named above the secondary one, so swapping the
    // arguments would reverse what the user is asked to confirm.
    return codeAndName(primary) + QLatin1Char('\n') + translate("Selected_numbers_merge") + QLatin1Char('\n') +
           codeAndName(secondary) + QLatin1Char('\n') + translate("Are_going_to_merge");
}

} // namespace HIS_LOCAL
} // namespace

PatientFlag patientFlag(const Patient& patient) {
    // Tested first, so an emergency patient who is also unverified is flagged emergency and not
    // quick.
    if (patient.isEmergency == true) return PatientFlag::emergency;
    if (patient.verified == false) return PatientFlag::quick;
    return PatientFlag::none;
}

std::shared_ptr<BaseFilter> patientListFilter() {
    // Shared because the controller keeps this filter and hands the same object to the tables it
    // builds. No range is set here; tableMeta does that.
    auto filter = std::make_shared<BaseFilter>();
    filter->setSort(false, "dateCreated");
    filter->setFilterAnd("status", "EQ", Json("ACTIVE"));
    return filter;
}

std::shared_ptr<AppTableMeta> patientListTable(std::shared_ptr<BaseFilter> filter, TableRowView flagCell) {
    using K = EnumTableColumnType;
    using P = Patient;
    // Age and gender are built ahead of the list because they need a setting that recordColumn is
    // not given here: an average for the summary row and a table of labels.
    AppTableColumnMeta age = recordColumn<P>("age", "Age", &P::ageValue, K::string, 70);
    age.summary = TableSummaryFunction::avg;
    AppTableColumnMeta gender = recordColumn<P>("gender", "Gender", &P::gender, K::string, 100);
    gender.labels = genderMap();
    auto meta = pagedTableMeta({
        {0, HIS_LOCAL::checkColumn(50)},
        {1, HIS_LOCAL::flagColumn(std::move(flagCell))},
        {4, recordColumn<P>("code", "Patient_ID", &P::code, K::string, 100)},
        {5, HIS_LOCAL::termColumn("firstLastName", "Last_name", &P::shownLastName, "name", "lastName")},
        {6, HIS_LOCAL::termColumn("firstFirstName", "First_name", &P::shownFirstName, "name", "firstName")},
        {3, maskedRecordColumn<P>("nationalityId", "National_ID", &P::nationalityId)},
        {16, HIS_LOCAL::termColumn("phone", "Contact", &P::phone, "contact", "phone", 110)},
        {7, std::move(age)},
        {8, std::move(gender)},
        {2, recordColumn<P>("dateCreated", "Registration_date", &P::dateCreated, K::datetime)},
        {15, HIS_LOCAL::statusColumn()},
    });
    meta->tableKey = "main_patient_table";
    // The same constant sizes the range in tableMeta, so the rows asked for and the rows of a page
    // agree.
    meta->itemCount = PatientListController::kRowsPerPage;
    meta->showSummary = true;
    meta->auditPath = "main/patient-audit/entity/audit";
    meta->filter = std::move(filter);
    meta->fetch = HIS_LOCAL::patientSearch();
    return meta;
}

std::shared_ptr<AppTableMeta> patientDrawerTable(TableRowView flagCell) {
    using K = EnumTableColumnType;
    using P = Patient;
    auto meta = pagedTableMeta({
        {0, HIS_LOCAL::checkColumn(42)},
        {9, HIS_LOCAL::flagColumn(std::move(flagCell))},
        {1, recordColumn<P>("code", "Code", &P::code, K::string, 100)},
        {2, HIS_LOCAL::termColumn("firstLastName", "Last_name", &P::shownLastName, "name", "lastName")},
        {3, HIS_LOCAL::termColumn("firstFirstName", "First_name", &P::shownFirstName, "name", "firstName")},
        {4, recordColumn<P>("birthdate", "Birthdate", &P::birthdate, K::date, 95)},
        {5, maskedRecordColumn<P>("nationalityId", "National_ID", &P::nationalityId)},
        {6, HIS_LOCAL::termColumn("phone", "Contact", &P::phone, "contact", "phone", 110)},
        {8, recordColumn<P>("dateCreated", "Created_at", &P::dateCreated, K::date, 110)},
    });
    meta->itemCount = 20;
    // The drawer has a filter of its own, so its sorting and paging leave the main list's filter
    // alone.
    meta->filter = std::make_shared<BaseFilter>();
    meta->filter->setFilterAnd("status", "EQ", Json("ACTIVE"));
    meta->filter->setSort(false, "code");
    // Taken from itemCount, so the request keeps in step with the page size if that changes.
    meta->filter->setRange(meta->itemCount, 0);
    meta->fetch = HIS_LOCAL::patientSearch();
    return meta;
}

PatientListController::PatientListController(PatientListView& view, AppProvider* app, QObject* parent)
    : QObject(parent), view_(view), app_(app), filter_(patientListFilter()), refreshDelay_(new DelayTimer(this)) {
    refreshDelay_->setSingleShot(true);
    refreshDelay_->setInterval(HIS_LOCAL::kRefreshDelay);
    connect(refreshDelay_, &DelayTimer::timeout, this, &PatientListController::reload);
    if (app_) connect(app_, &AppProvider::changed, this, &PatientListController::onAppChanged);
    // Called once by hand, since the path may have been marked before this controller was there to
    // hear the signal.
    onAppChanged();
}

PatientListController::~PatientListController() = default;

std::shared_ptr<AppTableMeta> PatientListController::tableMeta(TableRowView flagCell) {
    // page_ outlives the table, so a table built again asks for the page last shown instead of
    // starting over.
    filter_->setRange(kRowsPerPage, page_);
    auto meta = patientListTable(filter_, std::move(flagCell));
    // These callbacks hold a plain pointer to the controller, so the table must not call them once
    // the controller is gone.
    meta->onChangeChecked = [this](const TableRows& checked) { onChangeChecked(checked); };
    meta->onChangePage = [this](int page) { onChangePage(page); };
    meta->onDoubleTap = onRow<Patient>([this](const Patient& patient) { openProfile(patient); });
    meta->rowActions = [this](const TableRow&) {
        using HIS_LOCAL::rowAction;
        std::vector<AppTableCellActionMeta> actions;
        // The profile, as a double tap on the row opens it.
        actions.push_back(rowAction("Open_profile", onRow<Patient>([this](const Patient& p) { openProfile(p); })));
        // The task is started and not awaited. The coroutine takes its patient by value, so it
        // keeps its own copy even if the row goes away while a dialog is open.
        actions.push_back(rowAction("Appointment_booking", onRow<Patient>([this](const Patient& p) { (void)bookAppointment(p); })));
        actions.push_back(rowAction("Delete", onRow<Patient>([this](const Patient& p) { (void)deletePatient(p); })));
        // Works on the ticked rows, not on the row whose menu was opened.
        actions.push_back(rowAction("Merge_request", [this](const TableRow&) { (void)requestMerge(); }));
        // Splitting has no server step yet: shown, not offered.
        AppTableCellActionMeta split = rowAction("Split_request", {});
        split.enabled = false;
        split.tooltip = "Not_available";
        actions.push_back(std::move(split));
        actions.push_back(rowAction("Inactive_patient_profile",
                                    onRow<Patient>([this](const Patient& p) { (void)inactivatePatient(p); })));
        actions.push_back(rowAction("Update_request", [](const TableRow&) {}));
        return actions;
    };
    return meta;
}

void PatientListController::onChangeChecked(const TableRows& checked) {
    checkedIds_.clear();
    checkedCodes_.clear();
    checkedNames_.clear();
    checkedPatients_.clear();
    for (const TableRow& row : checked) {
        const Patient* patient = row.as<Patient>();
        // A row without a patient is left out of all four lists, so one index means the same
        // patient in each. requestMerge relies on this when it pairs ids with patients.
        if (!patient) continue;
        checkedPatients_.push_back(*patient);
        checkedCodes_.push_back(HIS_LOCAL::text(patient->code));
        checkedNames_.push_back(patient->fullName());
        checkedIds_.push_back(row.idText());
    }
    // A mark belongs to the ticks it was chosen from, so new ticks drop it.
    markedId_.clear();
    emit changed();
}

// Only remembered here; tableMeta puts it into the filter when it next builds a table.
void PatientListController::onChangePage(int page) { page_ = page; }

void PatientListController::clearChecks() {
    // Emits nothing itself; reload does so once the lists are empty.
    checkedIds_.clear();
    checkedCodes_.clear();
    checkedNames_.clear();
    checkedPatients_.clear();
    markedId_.clear();
}

void PatientListController::reload() {
    ++refreshKey_;
    // The ticks go before the signals, so a listener that reads them finds none left over from the
    // old rows.
    clearChecks();
    emit reloadRequested();
    emit changed();
}

void PatientListController::openProfile(const Patient& patient) {
    const std::string id = HIS_LOCAL::text(patient.id);
    const std::string title = (translate("Patient") + QStringLiteral(" (")).toStdString() + patient.fullName() + ")";
    // Patient 42 opens at "/patient-profile/42", and the whole record goes along as JSON.
    Ports::tabs().addTab(title, "/patient-profile/" + id, patient.toJson());
}

QCoro::Task<void> PatientListController::bookAppointment(Patient patient) {
    const Json arguments = HIS_LOCAL::bookingArguments(patient);
    try {
        co_await openDialog(appointment_dialogs::kChooseType, arguments);
    } catch (const std::exception& e) {
        // The row action does not await this task, so an exception let through here would reach
        // nobody who handles it.
        diag::printError(std::string("Booking not opened: ") + e.what());
    }
}

QCoro::Task<void> PatientListController::deletePatient(Patient patient) {
    const std::string id = HIS_LOCAL::text(patient.id);
    const QString message = translate("You_delete") + QStringLiteral(" #") + QString::fromStdString(id) +
                            QLatin1Char(' ') + translate("State_reason_delete");
    // The question can stay open longer than the controller lives, and this pointer turns null
    // when it is destroyed.
    QPointer<PatientListController> self(this);
    const std::optional<QString> reason = co_await view_.confirmWithReason(message, true, reason_);
    if (!self || !reason) co_return;
    // Handed to the next delete question, and kept even when this request fails.
    reason_ = *reason;
    // Taken only after the answer, so a question that is closed again does not replace a delete
    // still running.
    const LoadSlot::Ticket ticket = deleteSlot_.begin();
    const DeleteBody body(reason->toStdString());
    ResponseHelper<NoResult> reply;
    try {
        reply = co_await PatientRepoImpl::instance().deletePatient(id, body);
    } catch (const std::exception& e) {
        // A thrown error becomes a failed reply, so both kinds of failure end in the same popup
        // below.
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    if (reply.isSuccess) {
        // Runs before the popup is awaited: the list is renewed behind the message, and no member
        // is needed after the wait, when the controller may be gone.
        reload();
        co_await Ports::popup().success(QStringLiteral("Successfully_deleted"));
    } else {
        co_await Ports::popup().error(QStringLiteral("Failed"));
    }
}

QCoro::Task<void> PatientListController::inactivatePatient(Patient patient) {
    const std::string id = HIS_LOCAL::text(patient.id);
    // The question names the patient by code, while the request goes by id.
    const QString message = translate("You_delete") + QStringLiteral(" #") +
                            QString::fromStdString(HIS_LOCAL::text(patient.code)) + QLatin1Char(' ') +
                            translate("State_reason");
    QPointer<PatientListController> self(this);
    // The request carries no reason, so none is asked for.
    const std::optional<QString> confirmed = co_await view_.confirmWithReason(message, false, QString());
    // Only whether an answer came counts; its text is not used.
    if (!self || !confirmed) co_return;
    const LoadSlot::Ticket ticket = inactivateSlot_.begin();
    ResponseHelper<Patient> reply;
    try {
        reply = co_await PatientRepoImpl::instance().inactivePatient(id);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    if (reply.isSuccess) {
        reload();
        co_await Ports::popup().success(QStringLiteral("Successfully_inactivated"));
    } else {
        co_await Ports::popup().error(QStringLiteral("Failed"));
    }
}

QCoro::Task<void> PatientListController::requestMerge() {
    if (checkedPatients_.size() != 2) {
        co_await Ports::popup().warning(QStringLiteral("Choose_two_ids"));
        co_return;
    }
    // Copied because the ticks can change while the two questions are open, by a new tick or by a
    // reload that clears them. The merge must stay with the pair the user was shown.
    const std::vector<Patient> two = checkedPatients_;
    const std::vector<std::string> ids = checkedIds_;
    QPointer<PatientListController> self(this);
    const std::optional<std::string> marked = co_await view_.chooseMergePrimary(two);
    if (!self || !marked || marked->empty()) co_return;
    // With the ids "a" and "b", a mark of "b" gives 1, so the primary is two[1] and the secondary
    // is two[1 - 1], the patient "a". A mark that fits neither gives 2.
    const std::size_t primaryAt = *marked == ids[0] ? 0 : *marked == ids[1] ? 1 : 2;
    if (primaryAt > 1) co_return;  // a mark that is not one of the two
    // Stored and announced before the confirmation opens, so the view can show the choice behind
    // it.
    markedId_ = *marked;
    emit changed();
    const Patient& primary = two[primaryAt];
    const Patient& secondary = two[1 - primaryAt];
    const QString message = HIS_LOCAL::mergeMessage(primary, secondary);
    const QString title = QStringLiteral("Merge_request");
    const QString cancel = QStringLiteral("Cancel");
    const std::optional<bool> confirmed = co_await Ports::popup().bigConfirmation(title, message, title, cancel);
    // A refusal and a popup closed without an answer both end here, before anything is sent; the
    // mark stays until the ticks change or are cleared.
    if (!self || confirmed != true) co_return;
    const LoadSlot::Ticket ticket = mergeSlot_.begin();
    // The ids come from the copies and use the same index as the message, so the request names the
    // patients in the roles just confirmed.
    const MergeBody body = HIS_LOCAL::mergeBody(ids[primaryAt], ids[1 - primaryAt]);
    ResponseHelper<Patient> reply;
    try {
        reply = co_await PatientRepoImpl::instance().mergePatient(body);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    if (reply.isSuccess)
        co_await Ports::popup().success(QStringLiteral("Merge_success"));
    else
        co_await Ports::popup().error(replyMessageOr(reply, QStringLiteral("Error")));
}

void PatientListController::onAppChanged() {
    // While one removal is waiting in the queue, further change signals add no second one.
    if (!app_ || refreshPosted_) return;
    if (!app_->refreshPaths().contains(QLatin1String(kPath))) return;
    // With another location current the mark stays, and the next change signal looks at it again.
    if (app_->router().state().path != QLatin1String(kPath)) return;
    refreshPosted_ = true;
    // After the current frame; dropped with the holder.
    QMetaObject::invokeMethod(this, &PatientListController::removeOwnMark, Qt::QueuedConnection);
}

void PatientListController::removeOwnMark() {
    // Lowered first, so a mark set from here on can post again.
    refreshPosted_ = false;
    if (!app_) return;
    app_->removeRefreshPath(QLatin1String(kPath));
    // The reload follows through the single-shot timer, not directly, once the mark is out.
    refreshDelay_->start();
}

void applyPatientChoice(const std::vector<Patient>& ticked, const std::function<void(const Patient&)>& onChosen) {
    // A handler gets only the first ticked patient. An empty choice does not reach it and goes on
    // to the application instead, which is then given an empty list.
    if (onChosen && !ticked.empty()) {
        onChosen(ticked.front());
        return;
    }
    // Without current providers the choice is dropped silently.
    if (AppProviders* providers = AppProviders::current()) providers->app().setPatients(ticked);
}

} // namespace his

#include "moc_patient_list_controller.cpp"
