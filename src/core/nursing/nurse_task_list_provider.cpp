/*
 * Keeps the care-plan tasks of one day for a list that shows them a page at a time, and sends
 * status changes from its rows. A change of day, page or filter updates the state and starts
 * searchList, which builds its request from that state in searchFilter. Its reply fills the rows
 * and then starts getPatients, whose map patientOf reads. Each request takes a ticket from its
 * load slot, so a late reply can be told from the newest one. Listeners learn of new state through
 * changed().
 */
#include "core/nursing/nurse_task_list_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/base/log.h"
#include "core/net/ids_map.h"
#include "core/net/pms_api.h"
#include "core/nursing/nursing_repo.h"
#include "core/net/reply_message.h"
#include "core/nursing/task_batch_status_body.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The rows' patients, each once.
CreateBodyIdsMap patientsBody(const std::vector<CarePlanTask>& tasks) {
    // Ids keep the order of the rows; tasks without a patient or with an empty id are left out.
    // Rows with patients 7, 9, 7 give 7, 9.
    std::vector<std::string> ids;
    for (const CarePlanTask& task : tasks)
        if (task.patientId && !task.patientId->empty() && std::find(ids.begin(), ids.end(), *task.patientId) == ids.end())
            ids.push_back(*task.patientId);
    CreateBodyIdsMap body;
    // The list is set even when it is empty, because getPatients dereferences it without a check.
    body.patientIds = std::move(ids);
    return body;
}

std::unordered_map<std::string, Patient> patientsOf(const IdsMapResponse::Records& records) {
    std::unordered_map<std::string, Patient> out;
    for (const auto& [id, record] : records) {
        // The try is inside the loop so that one unreadable record costs only its own patient; the
        // others still reach the map.
        try {
            out.emplace(id, Patient::fromJson(record));
        } catch (const std::exception& e) {
            diag::printError("Task list: patient " + id + " not read: " + e.what());
        }
    }
    return out;
}

// The status call takes a list of task ids, so a change from one row goes out as a batch of one.
Json oneTaskChange(const std::string& taskId, const std::string& status) {
    return TaskBatchStatusBody({taskId}, status, "").toJson();
}

} // namespace HIS_LOCAL
} // namespace

QString taskStatusLabel(const std::optional<std::string>& status) {
    if (!status) return {};
    // The vocabulary is asked first, so a label it has for a word wins over the fixed ones below.
    if (const std::optional<QString> label = nursingActivityStatus().label(*status)) return *label;
    // The two words of the menu that the activity vocabulary has no label for.
    if (*status == "CANCELLED") return translate("Cancelled");
    if (*status == "ON_HOLD") return translate("On_hold");
    return QString::fromStdString(*status);
}

Argb taskStatusColor(const std::optional<std::string>& status) {
    // A missing status and a word without a colour both end as nullopt and so share the blue
    // fallback.
    const std::optional<Argb> colour =
        status ? colorOfLowered(serviceRequestStatusColor(), QString::fromStdString(*status)) : std::nullopt;
    return colour.value_or(material::kBlue);
}

const std::vector<std::string>& NurseTaskListProvider::statusChoices() {
    // These exact upper-case words go through taskStatusLabel, which compares them by case; a
    // changed spelling here would lose its label there.
    static const std::vector<std::string> choices{"IN_PROGRESS", "COMPLETED", "CANCELLED", "ON_HOLD"};
    return choices;
}

// The search runs inside the constructor up to its first wait, so its first changed() comes before
// anyone can be connected. A new view has to read loading() itself.
NurseTaskListProvider::NurseTaskListProvider(QObject* parent) : QObject(parent), day_(Clock::now()) {
    (void)searchList();
}

BaseFilter NurseTaskListProvider::searchFilter() const {
    // The day, page and sort are put on a copy, so filter_ keeps only the grid's own terms and
    // nothing of an earlier day builds up in it.
    BaseFilter filter = filter_;
    filter.setFilterAnd("scheduledDate", "BET", Json(Helper::dateToBaseFilterBet(day_, day_)));
    filter.setRange(kPageSize, page_);
    filter.setSort(true, "scheduledDate");
    return filter;
}

QCoro::Task<void> NurseTaskListProvider::searchList() {
    const LoadSlot::Ticket ticket = search_.begin();
    loading_ = true;
    emit changed();
    ResponseHelper<ListResponse<CarePlanTask>> found;
    try {
        found = co_await NursingRepoImpl::searchCarePlanTask(searchFilter());
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // An overtaken search leaves loading_ on, since the newer search still runs and will switch it
    // off.
    if (!ticket) co_return;
    if (found.isSuccess) {
        if (found.result) {
            tasks_ = std::move(found.result->data);
            totalPage_ = found.result->totalPage;
            totalCount_ = found.result->totalCount;
        } else {
            // Success without a page means no rows, unlike a failure, which skips this whole block
            // and keeps the old ones.
            tasks_.clear();
            totalPage_ = 0;
            totalCount_ = 0;
        }
        // Not awaited: the rows show before their patients' names.
        (void)getPatients();
    }
    loading_ = false;
    emit changed();
}

// The pointer leads into patients_, which getPatients replaces as a whole; look it up again after
// changed() rather than keeping it.
const Patient* NurseTaskListProvider::patientOf(const CarePlanTask& task) const {
    if (!task.patientId) return nullptr;
    const auto found = patients_.find(*task.patientId);
    return found == patients_.end() ? nullptr : &found->second;
}

QCoro::Task<void> NurseTaskListProvider::getPatients() {
    // The ticket is taken before the check for an empty list, so even a page without patients
    // overtakes the lookup of the page before it.
    const LoadSlot::Ticket ticket = patientLookup_.begin();
    const CreateBodyIdsMap body = HIS_LOCAL::patientsBody(tasks_);
    if (body.patientIds->empty()) co_return;
    ResponseHelper<IdsMapResponse> found;
    try {
        found = co_await PmsApi::getEntityMap(body);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // On failure the earlier map stays, so patients already known from it can still be found.
    if (!ticket || !found.isSuccess || !found.result) co_return;
    patients_ = HIS_LOCAL::patientsOf(found.result->patients);
    emit changed();
}

void NurseTaskListProvider::onChangeFilter(BaseFilter filter) {
    filter_ = std::move(filter);
    // The new terms may give fewer pages, so the old page number might not exist any more.
    page_ = 0;
    (void)searchList();
}

void NurseTaskListProvider::onChangePage(int page) {
    // Pages count from 0; a request for -1 becomes 0.
    page_ = std::max(0, page);
    (void)searchList();
}

void NurseTaskListProvider::showDay(DateTime day) {
    day_ = day;
    page_ = 0;
    (void)searchList();
}

void NurseTaskListProvider::subtractDate() { showDay(day_.addDays(-1)); }

void NurseTaskListProvider::addDate() { showDay(day_.addDays(1)); }

// The clock is read again on each call, so a list left open past midnight moves to the new day.
void NurseTaskListProvider::todayDate() { showDay(Clock::now()); }

QCoro::Task<ResponseHelper<NoResult>> NurseTaskListProvider::changeActivityStatus(std::string taskId, std::string status) {
    const LoadSlot::Ticket ticket = status_.begin();
    ResponseHelper<NoResult> reply;
    try {
        reply = co_await CarePlanRepoImpl::taskBatchStatus(HIS_LOCAL::oneTaskChange(taskId, status));
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // Changes of other rows may overlap; each one that the server took shows.
    if (!ticket.holderAlive()) co_return reply;
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QString());
        co_await Ports::popup().error(message);
        co_return reply;
    }
    // The row is looked up by id after the wait, because a search may have replaced tasks_
    // meanwhile. If the task is no longer on the page, only the success popup follows.
    const auto row = std::find_if(tasks_.begin(), tasks_.end(), [&](const CarePlanTask& t) { return t.id == taskId; });
    if (row != tasks_.end()) {
        row->status = status;
        emit changed();
    }
    const QString done = translate("Successfully");
    co_await Ports::popup().success(done);
    co_return reply;
}

} // namespace his

#include "moc_nurse_task_list_provider.cpp"
