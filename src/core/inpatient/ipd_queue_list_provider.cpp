/*
 * Keeps one page of queue rows and marks single rows without reading the page again. The
 * constructor, a new filter and a page change all end in searchAdmissionQueue, which builds the
 * request from searchBody_ and page_ and stores a reply only while its ticket holds. Cancelling
 * and admitting instead look the row up by id, edit it, raise refreshKey_ and emit changed.
 */
#include "core/inpatient/ipd_queue_list_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/notifier.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {

IPDQueueListProvider::IPDQueueListProvider(std::string baseType, QObject* parent)
    : QObject(parent), baseType_(std::move(baseType)) {
    // Not awaited: the search checks its ticket after the reply.
    (void)searchAdmissionQueue();
}

void IPDQueueListProvider::prepareSearchBody() {
    // The fixed terms are set again before every search because setSearchBody replaces the whole
    // filter, and they would be lost with it.
    searchBody_.setFilterAnd("status", "NEQ", Json("COMPLETED"));
    searchBody_.setFilterAnd("baseType", "EQ", Json(baseType_));
    searchBody_.setSort(false, "dateCreated");
    searchBody_.setRange(kPageSize, page_);
}

QCoro::Task<void> IPDQueueListProvider::searchAdmissionQueue() {
    const LoadSlot::Ticket ticket = search_.begin();
    isLoading_ = true;
    notifyListeners();
    prepareSearchBody();
    ResponseHelper<ListResponse<AdmissionQueue>> found;
    try {
        found = co_await IpdRepoImpl::instance().searchAdmissionQueue(searchBody_);
    } catch (const std::exception& e) {
        // An exception becomes a failed reply, so the code below still runs and isLoading_ is
        // cleared.
        found.fail(e.what());
    }
    // This check comes before any member is touched. A superseded search also leaves isLoading_
    // alone, since the newer one still needs it.
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        admissionQueues_ = std::move(found.result->data);
        totalPage_ = found.result->totalPage;
        totalCount_ = found.result->totalCount;
    }
    isLoading_ = false;
    notifyListeners();
}

void IPDQueueListProvider::setSearchBody(BaseFilter filter) {
    searchBody_ = std::move(filter);
    page_ = 0;
    (void)searchAdmissionQueue();
}

void IPDQueueListProvider::onChangePage(int page) {
    page_ = page;
    (void)searchAdmissionQueue();
}

AdmissionQueue* IPDQueueListProvider::listed(const std::string& id) {
    const auto row = std::find_if(admissionQueues_.begin(), admissionQueues_.end(),
                                  [&](const AdmissionQueue& q) { return q.id && *q.id == id; });
    // The pointer goes into admissionQueues_ and holds only until a search replaces the rows, so
    // don't keep it across a co_await.
    return row == admissionQueues_.end() ? nullptr : &*row;
}

QCoro::Task<bool> IPDQueueListProvider::cancelQueueItem(AdmissionQueue admissionQueue, QString reason) {
    const std::string id = admissionQueue.id.value_or("");
    // A missing id or a reason of blanks only ends here with false, with no request and no
    // message.
    if (id.empty() || reason.trimmed().isEmpty()) co_return false;
    QPointer<IPDQueueListProvider> self(this);
    CreateBodyAdmissionQueue body;
    body.status = "CANCELLED";
    body.cancelledReason = reason.toStdString();
    ResponseHelper<AdmissionQueue> reply;
    try {
        reply = co_await IpdRepoImpl::updateAdmissionQueue(id, body);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // The provider may be destroyed while the request runs; the answer is then returned without
    // touching a member.
    if (!self) co_return reply.isSuccess;
    if (!reply.isSuccess) {
        const QString message = writeFailureText(reply);
        co_await Ports::popup().error(message);
        co_return false;
    }
    // Looked up only now, as a search may have replaced the rows during the wait. A row no longer
    // on the page is no error: the cancellation still counts as done.
    if (AdmissionQueue* row = listed(id)) {
        row->status = "CANCELLED";
        row->cancelledReason = body.cancelledReason;
    }
    Notifier::success(translate("Successfully"));
    ++refreshKey_;
    notifyListeners();
    co_return true;
}

void IPDQueueListProvider::admitted(const std::string& admissionQueueId) {
    AdmissionQueue* row = listed(admissionQueueId);
    if (!row) return;
    row->status = "APPROVED";
    ++refreshKey_;
    notifyListeners();
}

} // namespace his

#include "moc_ipd_queue_list_provider.cpp"
