/*
 * Reads the surgeries of a date range page by page and runs the steps taken on them: confirming,
 * planning, cancelling, starting, completing and recording times. A change of dates or filter
 * starts a new search, and its ticket makes an older search give up. Status tabs narrow the list
 * already loaded without asking the server. Each step sends its request first and touches local
 * data only on success, usually by finding the row by id, since a reload may have replaced the
 * objects. Steps that wait hold a guard pointer to the provider and check it before using any
 * member again.
 */
#include "core/theatre/ot_surgery_list_provider.h"

#include <algorithm>
#include <utility>

#include <QPointer>
#include <QString>

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/base/notifier.h"
#include "core/net/reply_message.h"
#include "core/orders/order_bodies.h"
#include "core/reception/visit_repo.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "core/theatre/ot_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The success popup's text when a step names none.
const char* const kDefaultSuccess = "Амжилттай.";

// A recorded time: the key the details screen names it by, the surgery's field and the body's.
struct SurgeryTime {
    // Compared as text with the key a caller passes, so both spellings must match exactly.
    const char* key;
    // Pointers to members let one routine read and write whichever time the key selects, with no
    // branch per time.
    std::optional<DateTime> Surgery::*recorded;
    std::optional<DateTime> CreateSurgeryRequestModel::*sent;
};
// A new recordable time needs one row here; both member pointers in a row must name the same time,
// or the server and the local surgery would part.
constexpr SurgeryTime kTimes[] = {
    {"anesthesiaStart", &Surgery::anesthesiaStartDateTime, &CreateSurgeryRequestModel::anesthesiaStartDateTime},
    {"anesthesiaEnd", &Surgery::anesthesiaEndDateTime, &CreateSurgeryRequestModel::anesthesiaEndDateTime},
    {"actualStart", &Surgery::actualStartDateTime, &CreateSurgeryRequestModel::actualStartDateTime},
    {"actualEnd", &Surgery::actualEndDateTime, &CreateSurgeryRequestModel::actualEndDateTime},
};

// The surgery's field of the time key, null for an unknown key; the body gets the surgery's team
// and that one time.
using RecordedTime = std::optional<DateTime> Surgery::*;
// For "actualEnd" the third row fails to match and the fourth does: the body is rebuilt with the
// team, its actual end is set, and the surgery's matching field is returned for the caller to fill
// after the reply. An unknown key leaves the body as it was.
RecordedTime timeUpdate(const std::string& key, const Surgery& surgery, DateTime at, CreateSurgeryRequestModel& body) {
    for (const auto& time : kTimes) {
        if (key != time.key) continue;
        body = CreateSurgeryRequestModel::withTeamOf(surgery);
        body.*(time.sent) = at;
        return time.recorded;
    }
    return nullptr;
}

// A null surgery and one without an id both give an empty string, which the steps take as nothing
// to send.
std::string idOf(const OTSurgeryListProvider::SurgeryPtr& surgery) {
    return surgery && surgery->id ? *surgery->id : std::string();
}

// Gives a refusal made here the same shape as a failed reply, so callers handle both in one way.
template <class T> ResponseHelper<T> notSent(const char* why) {
    ResponseHelper<T> answer;
    answer.fail(why);
    return answer;
}

// A tab's status as the records write it: upper case, blanks as "_".
std::string statusOfTab(const std::string& tab) {
    // "In progress" becomes "IN_PROGRESS", while a tab already written as a code passes through
    // unchanged.
    QString status = QString::fromStdString(tab).toUpper();
    status.replace(QLatin1Char(' '), QLatin1Char('_'));
    return status.toStdString();
}

// The all tab must stay first, because onChangeTab reads index 0 as no status filter. "QUEUED"
// gets no tab since getSurgeries leaves those surgeries out.
std::vector<std::string> statusTabs() {
    std::vector<std::string> tabs{OTSurgeryListProvider::kAllTab};
    for (const auto& [status, label] : otSurgeryStatus().rows())
        if (status != "QUEUED") tabs.push_back(status);
    return tabs;
}

std::vector<std::string> idsOf(const std::vector<OTSurgeryListProvider::SurgeryPtr>& surgeries) {
    std::vector<std::string> ids;
    ids.reserve(surgeries.size());
    for (const auto& surgery : surgeries) ids.push_back(idOf(surgery));
    return ids;
}

// The surgery's procedure as one order line of its visit.
CreateBodyMultipleOrder planOrder(const Surgery& surgery) {
    OrderDetailComplete line;
    line.serviceId = surgery.serviceId;
    line.extraFields.set("surgeryId", Json(surgery.id.value_or("")));
    line.primary = false;
    std::vector<OrderDetailComplete> lines;
    lines.push_back(std::move(line));
    CreateBodyMultipleOrder body(std::move(lines), surgery.patientId);
    body.serviceId = surgery.serviceId;
    return body;
}

// The label is translated for display while the value stays the server's code, the form in which a
// cancellation sends its reason.
std::vector<DropdownItem> reasonItems(const OtEnums& enums) {
    std::vector<DropdownItem> items;
    for (const auto& code : enums.cancellationReason) {
        const QString value = QString::fromStdString(code);
        items.emplace_back(translate(capitalizeCode(value)), value, QString());
    }
    return items;
}

// Each surgery moves into a shared object, so the list, the ticks and the selection can refer to
// one instance and see the same changes.
std::vector<OTSurgeryListProvider::SurgeryPtr> shared(std::vector<Surgery> surgeries) {
    std::vector<OTSurgeryListProvider::SurgeryPtr> out;
    out.reserve(surgeries.size());
    for (auto& surgery : surgeries) out.push_back(std::make_shared<Surgery>(std::move(surgery)));
    return out;
}

} // namespace HIS_LOCAL
} // namespace

// The range begins as today alone. The timer must be connected before a selection can start it,
// and onInit comes last because it already sends requests.
OTSurgeryListProvider::OTSurgeryListProvider(BaseFilter filter, QObject* parent)
    : QObject(parent), filter_(std::move(filter)), startDate_(Clock::now()), endDate_(startDate_) {
    reselect_.setInterval(std::chrono::milliseconds(10));
    connect(&reselect_, &DelayTimer::timeout, this, &OTSurgeryListProvider::showPendingSelection);
    onInit();
}

void OTSurgeryListProvider::onInit() {
    statusTabs_ = HIS_LOCAL::statusTabs();
    // Not awaited: each checks its ticket after its reply.
    (void)getEnums();
    onChangeDateValue();
}

// The filtered list holds the same shared surgeries, not copies, so a status changed on one shows
// in both. A surgery whose status changes leaves its former tab at the next call.
std::vector<OTSurgeryListProvider::SurgeryPtr> OTSurgeryListProvider::getSurgeriesList() const {
    if (!selectedStatus_) return surgeries_;
    const std::string wanted = HIS_LOCAL::statusOfTab(*selectedStatus_);
    std::vector<SurgeryPtr> shown;
    for (const auto& surgery : surgeries_)
        if (surgery->status == wanted) shown.push_back(surgery);
    return shown;
}

// The range text is worked out from the dates here, and getSurgeries reads only that text; setting
// the dates alone would not alter the search.
void OTSurgeryListProvider::onChangeDateValue() {
    dateRange_ = Helper::dateToBaseFilterBet(startDate_, endDate_);
    (void)getSurgeries();
}

void OTSurgeryListProvider::onChangeDate(DateTime start, DateTime end) {
    startDate_ = start;
    endDate_ = end;
    onChangeDateValue();
}

// Pages are gathered in a local list and published together at the end, so listeners see the empty
// loading state and then the finished list, never a partial one.
QCoro::Task<void> OTSurgeryListProvider::getSurgeries() {
    const LoadSlot::Ticket ticket = search_.begin();
    isLoading_ = true;
    isListCut_ = false;
    // The old rows go before the request, so surgeries of the former range are not shown under the
    // new one while loading.
    surgeries_.clear();
    notifyListeners();
    // Set on every search, because onChangeFilter may have replaced the filter with one that lacks
    // these two conditions.
    filter_.setFilterAnd("plannedStartDateTime", "BET", Json(dateRange_));
    filter_.setFilterAnd("status", "NEQ", Json("QUEUED"));

    // Page on from the filter's page until every matching surgery is read.
    BaseFilter page = filter_;
    // With 50 rows a page and a start at page 2, 100 rows lie before the first one read; they
    // count towards the total although they are not loaded.
    const long long skipped = static_cast<long long>(page.range.count) * page.range.page;
    std::vector<SurgeryPtr> rows;
    long long read = 0;
    int total = 0;
    int pagesRead = 0;
    bool cut = false;
    bool more = true;
    while (more) {
        ResponseHelper<ListResponse<Surgery>> reply = co_await OtRepoImpl::searchSurgeries(page);
        // The newer search owns the loading flag and the list by now, so this one leaves without
        // resetting either.
        if (!ticket) co_return;
        if (!reply.isSuccess || !reply.result) {
            // A failure on the first page ends in an empty list with a count of 0. After at least
            // one good page the rows read so far are kept, the last reported total stands, and the
            // list is marked as cut.
            cut = pagesRead > 0;
            if (!cut) total = 0;
            break;
        }
        ++pagesRead;
        total = reply.result->totalCount;
        // Left-out rows were sent by the server too, so they count as read although they give no
        // surgery to show.
        const long long onPage = static_cast<long long>(reply.result->data.size()) + reply.result->leftOut.count;
        read += onPage;
        for (auto& surgery : HIS_LOCAL::shared(std::move(reply.result->data))) rows.push_back(std::move(surgery));
        // With nothing skipped, 50 rows a page and a total of 120, the sums are 50, 100 and 120,
        // and the third page ends the loop. An empty page ends it as well, whatever the total
        // says.
        more = onPage > 0 && skipped + read < total;
        // The cap marks the list as cut only when rows are still due; a list that ends exactly on
        // the last allowed page is complete.
        if (more && pagesRead >= kMaxPages) {
            cut = true;
            more = false;
        }
        ++page.range.page;
    }
    surgeries_ = std::move(rows);
    count_ = total;
    isListCut_ = cut;
    isLoading_ = false;
    notifyListeners();
}

QCoro::Task<void> OTSurgeryListProvider::getEnums() {
    const LoadSlot::Ticket ticket = enums_.begin();
    ResponseHelper<OtEnums> reply = co_await OtRepoImpl::getOtEnums();
    // On failure the reasons stay as they are and no one is notified.
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    for (auto& item : HIS_LOCAL::reasonItems(*reply.result)) cancelReasons_.push_back(std::move(item));
    notifyListeners();
}

// The new filter also brings its own page and page size, from which the search then starts. The
// date range is kept, as it is stored apart from the filter.
void OTSurgeryListProvider::onChangeFilter(BaseFilter filter) {
    filter_ = std::move(filter);
    (void)getSurgeries();
}

// Index 0 and any index outside the tabs clear the status, so the whole list is shown.
void OTSurgeryListProvider::onChangeTab(int index) {
    if (index <= 0 || index >= static_cast<int>(statusTabs_.size())) selectedStatus_.reset();
    else selectedStatus_ = statusTabs_[static_cast<std::size_t>(index)];
    notifyListeners();
}

void OTSurgeryListProvider::toggleCollapse() {
    isTableShown_ = !isTableShown_;
    notifyListeners();
}

// Selection happens in two steps: listeners first see no selection, then the surgery about 10
// milliseconds later. The gap makes even a second choice of the same surgery arrive as a change.
// Null and "QUEUED" surgeries are ignored and leave the current selection alone.
void OTSurgeryListProvider::selectSurgery(SurgeryPtr surgery) {
    if (!surgery || surgery->status == "QUEUED") return;
    selectedSurgery_.reset();
    pendingSelection_ = std::move(surgery);
    notifyListeners();
    reselect_.start();
}

// Runs on the timer's timeout. The pending pointer is emptied explicitly, so the surgery is held
// by the selection alone.
void OTSurgeryListProvider::showPendingSelection() {
    selectedSurgery_ = std::move(pendingSelection_);
    pendingSelection_.reset();
    notifyListeners();
}

// The timer is stopped as well, otherwise a selection still pending would bring a late timeout and
// a second notification after the clearing.
void OTSurgeryListProvider::clearSelectedSurgery() {
    reselect_.stop();
    pendingSelection_.reset();
    selectedSurgery_.reset();
    notifyListeners();
}

// Ticks a surgery or removes its tick. Two surgeries without ids match only when they are the same
// object, so missing ids are not taken for equal.
void OTSurgeryListProvider::onChangeSelectedSurgeries(const SurgeryPtr& surgery) {
    if (!surgery) return;
    // By id: a surgery ticked before a reload is the same surgery as its reloaded row.
    const auto ticked = std::find_if(selectedSurgeries_.begin(), selectedSurgeries_.end(),
                                     [&](const SurgeryPtr& s) { return s == surgery || (s->id && s->id == surgery->id); });
    if (ticked != selectedSurgeries_.end()) selectedSurgeries_.erase(ticked);
    else selectedSurgeries_.push_back(surgery);
    notifyListeners();
}

QCoro::Task<void> OTSurgeryListProvider::confirmSurgery() {
    if (selectedSurgeries_.empty()) co_return;
    QPointer<OTSurgeryListProvider> self(this);
    // A copy is taken because ticks may change during the wait; only the surgeries actually sent
    // are set to "CONFIRMED".
    const std::vector<SurgeryPtr> ticked = selectedSurgeries_;
    ResponseHelper<NoResult> reply = co_await OtRepoImpl::instance().surgeryConfirm(HIS_LOCAL::idsOf(ticked));
    if (!self || !reply.isSuccess) co_return;
    for (const auto& surgery : ticked) changeSurgeryStatus(*surgery, "CONFIRMED");
    selectedSurgeries_.clear();
    notifyListeners();
}

// Planning places an order for the surgery's service; no status is changed here. The provider is
// checked again after the success popup, since it may be gone by the time that is closed.
QCoro::Task<void> OTSurgeryListProvider::surgeryPlan(SurgeryPtr surgery) {
    if (HIS_LOCAL::idOf(surgery).empty()) co_return;
    QPointer<OTSurgeryListProvider> self(this);
    // Kept as a named local so that the order lives in the coroutine until the reply has come.
    const CreateBodyMultipleOrder order = HIS_LOCAL::planOrder(*surgery);
    ResponseHelper<NoResult> reply = co_await VisitRepoImpl::complete(order);
    if (!self) co_return;
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QString());
        co_await Ports::popup().error(message);
        co_return;
    }
    const QString done = QString::fromUtf8(HIS_LOCAL::kDefaultSuccess);
    co_await Ports::popup().success(done);
    if (self) notifyListeners();
}

// The surgery is held by value, so it outlives the wait even when a reload drops it from the list.
// Failure shows a popup and leaves the status alone.
QCoro::Task<void> OTSurgeryListProvider::cancelSurgery(SurgeryPtr surgery, std::string reasonCode) {
    const std::string id = HIS_LOCAL::idOf(surgery);
    if (id.empty()) co_return;
    QPointer<OTSurgeryListProvider> self(this);
    const DeleteBody reason(std::move(reasonCode));
    ResponseHelper<NoResult> reply = co_await OtRepoImpl::instance().surgeryCancel(id, reason);
    if (!self) co_return;
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QStringLiteral("Error"));
        co_await Ports::popup().error(message);
        co_return;
    }
    // The list is updated before the notice, so the row already reads "CANCELLED" when the message
    // appears.
    changeSurgeryStatus(*surgery, "CANCELLED");
    Notifier::success(translate("Successfully"));
}

// The row is looked up by id because the surgery passed in may be an object from before a reload.
// Without an id or a listed row nothing changes and no one is notified.
void OTSurgeryListProvider::changeSurgeryStatus(const Surgery& surgery, const std::string& status) {
    if (!surgery.id) return;
    const auto listed = std::find_if(surgeries_.begin(), surgeries_.end(),
                                     [&](const SurgeryPtr& s) { return s->id == surgery.id; });
    if (listed == surgeries_.end()) return;
    (*listed)->status = status;
    notifyListeners();
}

QCoro::Task<ResponseHelper<Surgery>> OTSurgeryListProvider::startAnesthesia(SurgeryPtr surgery, DateTime at) {
    return updateSurgeryTime(std::move(surgery), "anesthesiaStart", at);
}

QCoro::Task<ResponseHelper<Surgery>> OTSurgeryListProvider::endAnesthesia(SurgeryPtr surgery, DateTime at) {
    return updateSurgeryTime(std::move(surgery), "anesthesiaEnd", at);
}

// Sends the team together with the single time and writes that time into the surgery once the
// server accepts it. A missing id or unknown key is answered at once, without a request.
QCoro::Task<ResponseHelper<Surgery>> OTSurgeryListProvider::updateSurgeryTime(SurgeryPtr surgery, std::string timeKey,
                                                                              DateTime at) {
    const std::string id = HIS_LOCAL::idOf(surgery);
    if (id.empty()) co_return HIS_LOCAL::notSent<Surgery>("No surgery");
    CreateSurgeryRequestModel model;
    // Names the field to fill later; model is filled by the same call, so both follow from one
    // key.
    std::optional<DateTime> Surgery::*const recorded = HIS_LOCAL::timeUpdate(timeKey, *surgery, at, model);
    if (!recorded) co_return HIS_LOCAL::notSent<Surgery>("Unknown surgery time");
    QPointer<OTSurgeryListProvider> self(this);
    ResponseHelper<Surgery> reply = co_await OtRepoImpl::updateSurgery(id, model);
    // The caller gets the reply in either case; the local time stays untouched after a failure or
    // when the provider is gone.
    if (!self || !reply.isSuccess) co_return reply;
    (*surgery).*recorded = at;
    notifyListeners();
    co_return reply;
}

QCoro::Task<ResponseHelper<NoResult>> OTSurgeryListProvider::startSurgery(SurgeryPtr surgery, DateTime at) {
    return surgeryStep(std::move(surgery), at, true);
}

QCoro::Task<ResponseHelper<NoResult>> OTSurgeryListProvider::completeSurgery(SurgeryPtr surgery, DateTime at) {
    return surgeryStep(std::move(surgery), at, false);
}

// Start and completion differ only in the request, the time field and the new status, all chosen
// by the flag. Without an id nothing is sent.
QCoro::Task<ResponseHelper<NoResult>> OTSurgeryListProvider::surgeryStep(SurgeryPtr surgery, DateTime at, bool start) {
    const std::string id = HIS_LOCAL::idOf(surgery);
    if (id.empty()) co_return HIS_LOCAL::notSent<NoResult>("No surgery");
    QPointer<OTSurgeryListProvider> self(this);
    // A surgery with no theatre, or a theatre with an empty id, takes the path without a room
    // state.
    const std::string theatreId = surgery->operationTheatre ? surgery->operationTheatre->id : std::string();
    OtRepoImpl& repo = OtRepoImpl::instance();
    ResponseHelper<NoResult> step;
    if (theatreId.empty()) {
        // No theatre to set the room state of: the step alone.
        QCoro::Task<ResponseHelper<NoResult>> alone = start ? repo.surgeryStart(id, at) : repo.surgeryComplete(id, at);
        step = co_await std::move(alone);
    } else {
        // The room state follows only a step that succeeded.
        QCoro::Task<SurgeryStepAnswer> withRoom =
            start ? repo.startSurgery(id, theatreId, at) : repo.completeSurgery(id, theatreId, at);
        // Only the surgery's own answer is carried on, so the room's answer does not decide
        // whether the time and status below are set.
        SurgeryStepAnswer answer = co_await std::move(withRoom);
        step = std::move(answer.surgery);
    }
    if (!self || !step.isSuccess) co_return step;
    // The accepted time goes into the surgery as well, so its next step shows at once.
    (start ? surgery->actualStartDateTime : surgery->actualEndDateTime) = at;
    // The time above went into the surgery passed in, while the status goes to the listed row with
    // its id; after a reload these can be two objects.
    changeSurgeryStatus(*surgery, start ? "IN_PROGRESS" : "COMPLETED");
    co_return step;
}

} // namespace his

#include "moc_ot_surgery_list_provider.cpp"
