/*
 * Loads one day's overtime entries page by page, and separately holds and checks the values of the
 * form that adds an entry. Changing the day or page updates the stored position first and then
 * starts a search, which builds its filter from that position and signals before and after
 * loading. The form side keeps its values as texts in one map; refusal() has to return null before
 * body() turns them into a request.
 */
#include "core/nursing/overtime_list_provider.h"

#include <algorithm>
#include <utility>

#include "core/appointment/choice_values.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/net/guarded_reply.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_page.h"
#include "core/nursing/nursing_repo.h"

namespace his {

// The search starts inside the constructor, so its first changed() is emitted before a caller can
// connect; read the state once after connecting.
NurseOvertimeListProvider::NurseOvertimeListProvider(QObject* parent) : QObject(parent), day_(Clock::now()) {
    (void)searchList();
}

BaseFilter NurseOvertimeListProvider::searchFilter() const {
    BaseFilter filter;
    filter.setFilterAnd("startTime", "BET", Json(Helper::dateToBaseFilterBet(day_, day_)));
    filter.setRange(kPageSize, page_);
    filter.setSort(true, "startTime");
    return filter;
}

QCoro::Task<void> NurseOvertimeListProvider::searchList() {
    const LoadSlot::Ticket ticket = search_.begin();
    loading_ = true;
    emit changed();
    ResponseHelper<ListResponse<NursingOvertime>> found =
        co_await guardedReply(NursingRepoImpl::searchNursingOvertime(searchFilter()));
    // An overtaken search leaves here without clearing loading_, because the newer search is still
    // running and clears the flag itself.
    if (!ticket) co_return;
    takeNursingPage(found, rows_, totalPage_, totalCount_);
    loading_ = false;
    emit changed();
}

void NurseOvertimeListProvider::onChangePage(int page) {
    // Pages count from 0, so a request for page -1 loads the first page.
    page_ = std::max(0, page);
    (void)searchList();
}

void NurseOvertimeListProvider::showDay(DateTime day) {
    day_ = day;
    // The new day may have fewer pages than the old one, so page 3 of one day must not carry over
    // to the next.
    page_ = 0;
    (void)searchList();
}

void NurseOvertimeListProvider::subtractDate() { showDay(day_.addDays(-1)); }

void NurseOvertimeListProvider::addDate() { showDay(day_.addDays(1)); }

void NurseOvertimeListProvider::todayDate() { showDay(Clock::now()); }

AddOverTimeState::AddOverTimeState() {
    const std::string today = Clock::now().toDateString();
    values_[start] = today;
    values_[end] = today;
}

std::string AddOverTimeState::departmentId() const {
    const auto found = values_.find(department);
    return found == values_.end() ? std::string() : found->second;
}

void AddOverTimeState::onChangePatientValues(const std::map<int, QString>& changed) {
    for (const auto& [id, text] : changed) {
        if (id == department) {
            const std::optional<Organization> chosen = recordOfChoice<Organization>(text);
            // Erasing instead of keeping the old id makes refusal() report the field as missing
            // when the new choice does not read as a record.
            if (chosen && chosen->id) values_[department] = *chosen->id;
            else values_.erase(department);
            employeeEnabled_ = true;
        } else if (id == employee) {
            const std::optional<Practitioner> chosen = recordOfChoice<Practitioner>(text);
            if (chosen && chosen->id) values_[employee] = *chosen->id;
            else values_.erase(employee);
        } else {
            values_[id] = text.toStdString();
        }
    }
}

std::optional<DateTime> AddOverTimeState::dateOf(int field) const {
    const auto found = values_.find(field);
    if (found == values_.end() || found->second.empty()) return std::nullopt;
    return DateTime::parseIso(found->second);
}

const char* AddOverTimeState::refusal() const {
    for (const int field : {int(department), int(employee)}) {
        const auto found = values_.find(field);
        if (found == values_.end() || found->second.empty()) return "Please_fill_all_fields";
    }
    const std::optional<DateTime> from = dateOf(start), to = dateOf(end);
    if (!from || !to) return "Please_fill_all_fields";
    // Equal dates pass, so the initial values, today for both, are a valid range; an end one day
    // earlier is refused.
    if (*to < *from) return "End_before_start";
    return nullptr;
}

CreateBodyNursingOvertime AddOverTimeState::body() const {
    // The dates go in through the constructor, which is why the loop below has no branch for them.
    // The fallbacks only keep the expression valid for a missing date; refusal() has already
    // excluded that case.
    CreateBodyNursingOvertime body(dateOf(start).value_or(DateTime()), dateOf(end).value_or(DateTime()));
    for (const auto& [field, text] : values_) {
        if (field == employee) body.practitionerId = text;
        else if (field == department) body.organizationId = text;
        else if (field == description) body.description = text;
    }
    return body;
}

} // namespace his

#include "moc_overtime_list_provider.cpp"
