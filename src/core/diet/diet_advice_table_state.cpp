/*
 * Sets up a paged table of nutrition plans and discontinues an open plan from it. The constructor
 * fills meta_ with the page source and the columns, whose three buttons lead back into this
 * object. A button tap emits a signal for a dialog and sends nothing itself; updateNutritionPlan
 * is what sends the stop, with the body made by discontinueBody. After a success it raises
 * reloadCount_ and emits restartRequested so that the table can be loaded again.
 */
#include "core/diet/diet_advice_table_state.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include <QPointer>
#include <QString>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/diet/diet_repo.h"
#include "core/directory/practitioner.h"
#include "core/net/crud_context.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/store/injector.h"
#include "core/store/status_tables.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using P = NutritionPlan;

// Takes the field as a pointer to member, so one function serves both code and gender; a missing
// patient and a missing value both give "".
std::string patientText(const P& plan, std::optional<std::string> Patient::*field) {
    return plan.patient ? (*plan.patient.*field).value_or("") : std::string();
}

// An action column of one button; the screen draws the button.
AppTableColumnMeta actionColumn(std::function<void(const P&)> onTap) {
    AppTableColumnMeta column = readOnlyColumn("", "", EnumTableColumnType::action, 40);
    AppTableCellActionMeta action;
    action.width = 40;
    action.onTap = onRow<P>(std::move(onTap));
    column.actions = std::vector<AppTableCellActionMeta>{action};
    return column;
}

// The date, patient id and gender columns are wide enough for "2026-12-18" and for the Mongolian
// heading and labels.
TableColumns adviceColumns(DietAdviceTableState* state) {
    // The column callbacks live in meta_, a shared object that can outlast this state. QPointer
    // turns null when the state is destroyed, and a late tap then does nothing.
    const QPointer<DietAdviceTableState> self(state);
    using T = EnumTableColumnType;
    AppTableColumnMeta gender = recordColumn<P>(
        "patient/gender", "Gender", [](const P& p) { return patientText(p, &Patient::gender); }, T::string, 96);
    gender.labels = genderMap();
    AppTableColumnMeta by = recordColumn<P>("discontinuedBy", "Discontinued_by",
                                            [](const P& p) { return DietAdviceTableState::discontinuedByName(p); });
    // The cell shows a name; the stored value is an id.
    by.disableSearch = true;
    // The numbers skip 4, 9, 11 and 12, so they are not positions in this list.
    return {
        {1, recordColumn<P>("startDate", "Date", &P::startDate, T::date, 110)},
        {2, recordColumn<P>("patient/code", "Patient_ID", [](const P& p) { return patientText(p, &Patient::code); },
                            T::string, 170)},
        {3, recordColumn<P>("patient/fullName", "Patient_name",
                            [](const P& p) { return p.patient ? p.patient->fullName() : std::string(); })},
        {5, recordColumn<P>("patient/age", "Age",
                            [](const P& p) {
                                // An age of 0 shows as "0"; the cell is empty without a patient or
                                // an age.
                                const std::optional<std::int64_t> age = p.patient ? p.patient->shownAge() : std::nullopt;
                                return age ? std::to_string(*age) : std::string();
                            },
                            T::string, 50)},
        {6, std::move(gender)},
        {7, recordColumn<P>("bedId", "Bed", &P::bedId)},
        {8, recordColumn<P>("roomId", "Room", &P::roomId)},
        {10, recordColumn<P>("wardId", "Ward", &P::wardId)},
        {13, recordColumn<P>("status", "Status", &P::status, T::status)},
        {14, recordColumn<P>("discontinueDate", "Discontinue_date", &P::discontinueDate, T::datetime)},
        {15, std::move(by)},
        {DietAdviceTableState::kDiscontinueColumn, actionColumn([self](const P& p) {
             if (self) self->pausePlanDialog(p);
         })},
        {DietAdviceTableState::kPlanColumn, actionColumn([self](const P& p) {
             if (self) self->showPlanDialog(p);
         })},
        {DietAdviceTableState::kLogsColumn, actionColumn([self](const P& p) {
             if (self) self->showReportsDialog(p);
         })},
    };
}

} // namespace HIS_LOCAL
} // namespace

DietAdviceTableState::DietAdviceTableState(QObject* parent)
    : QObject(parent), filter_(std::make_shared<BaseFilter>()), meta_(std::make_shared<AppTableMeta>()) {
    filter_->setRange(kRowsPerPage, 0);
    meta_->type = EnumTableType::basic;
    meta_->tableKey = kTableKey;
    // The same constant as in the filter's range above, so that the table and the request agree on
    // the page size.
    meta_->itemCount = kRowsPerPage;
    meta_->showSearch = true;
    meta_->showPagination = true;
    meta_->showSummary = false;
    meta_->filter = filter_;
    meta_->fetch = pageSource([](BaseFilter f) { return DietRepoImpl::searchNutritionPlan(f); });
    meta_->columns = HIS_LOCAL::adviceColumns(this);
}

// Both the button and the send go through this test, so a plan that is not "OPEN" or has no id is
// turned away at either.
bool DietAdviceTableState::canDiscontinue(const NutritionPlan& plan) {
    return plan.status == "OPEN" && plan.id && !plan.id->empty();
}

bool DietAdviceTableState::canOpenLogs(const NutritionPlan& plan) { return plan.patientId && !plan.patientId->empty(); }

// Looks the stored id up among the "practitioners" records and builds the name from the record
// found. No id, no record, or one that is not a JSON object gives "".
std::string DietAdviceTableState::discontinuedByName(const NutritionPlan& plan) {
    if (!plan.discontinuedBy || plan.discontinuedBy->empty()) return {};
    try {
        const std::shared_ptr<const Json> stored = crud_context::readSharedFromBox("practitioners", *plan.discontinuedBy);
        if (!stored || !stored->is_object()) return {};
        return Practitioner::fromJson(*stored).fullName();
    } catch (const std::exception&) {
        return {};  // a box record that does not read shows no name
    }
}

CreateBodyNutritionPlan DietAdviceTableState::discontinueBody(const NutritionPlan& plan, const DateTime& now,
                                                              std::optional<std::string> by) {
    // stopping() comes first, because the assignments below overwrite what it put in those fields.
    // What they leave out, such as status, room, ward and bed, stays as stopping() set it.
    CreateBodyNutritionPlan body = CreateBodyNutritionPlan::stopping(plan, now.toLocal(), std::move(by));
    // The stored plan's own values, so that a server that replaces the plan keeps them.
    body.categoryId = plan.categoryId;
    body.patientId = plan.patientId;
    body.visitId = plan.visitId;
    body.frequency = plan.frequency;
    body.startDate = plan.startDate;
    body.endDate = plan.endDate;
    body.feedingType = plan.feedingType;
    body.assistanceNeed = plan.assistanceNeed;
    body.instructions = plan.instructions;
    body.restrictions = plan.restrictions;
    return body;
}

void DietAdviceTableState::showReportsDialog(const NutritionPlan& plan) {
    if (!canOpenLogs(plan)) return;
    emit logsRequested(QString::fromStdString(*plan.patientId));
}

void DietAdviceTableState::showPlanDialog(const NutritionPlan& plan) {
    emit planRequested(QString::fromStdString(plan.id.value_or("")));
}

void DietAdviceTableState::pausePlanDialog(const NutritionPlan& plan) {
    if (!canDiscontinue(plan)) return;
    emit discontinueRequested(plan);
}

QCoro::Task<bool> DietAdviceTableState::updateNutritionPlan(NutritionPlan plan) {
    if (discontinuing_) co_return false;
    // The id is the request's one path segment: a plan without one is never sent.
    if (!canDiscontinue(plan)) co_return false;
    // id and body live in the coroutine's frame, so they last through the wait whatever becomes of
    // the caller's plan.
    const std::string id = *plan.id;
    const LoadSlot::Ticket ticket = discontinue_.begin();
    discontinuing_ = true;
    emit changed();
    const CreateBodyNutritionPlan body = discontinueBody(plan, Clock::now(), storedPractitionerId());
    const ResponseHelper<NutritionPlan> reply = co_await guardedReply(DietRepoImpl::updateNutritionPlan(id, body));
    // Tested before any member is touched: a ticket that no longer holds ends the call with
    // discontinuing_ left alone and no signal sent.
    if (!ticket) co_return false;
    discontinuing_ = false;
    // The returned plan is not needed here, so a success without one still counts.
    if (!reply.isSuccess) {
        emit changed();
        (void)Ports::popup().error(bodyMessageOr(reply, QStringLiteral("Failed")));
        co_return false;
    }
    // discontinuing_ and reloadCount_ are both set before the first signal, so directly connected
    // listeners already read the new state.
    ++reloadCount_;
    emit restartRequested();
    emit discontinued();
    emit changed();
    (void)Ports::popup().success(QStringLiteral("Success"));
    co_return true;
}

} // namespace his

#include "moc_diet_advice_table_state.cpp"
