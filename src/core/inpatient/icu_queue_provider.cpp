#include "core/inpatient/icu_queue_provider.h"

#include <utility>

#include <QPointer>

#include "core/base/notifier.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {

ICUQueueProvider::ICUQueueProvider(QObject* parent) : QObject(parent) {
    // Not awaited: the search checks its ticket after the reply.
    (void)searchAdmissionQueue();
}

QCoro::Task<void> ICUQueueProvider::searchAdmissionQueue() {
    const LoadSlot::Ticket ticket = search_.begin();
    isLoading_ = true;
    notifyListeners();
    searchBody_.setFilterAnd("baseType", "EQ", Json("ICU"));
    searchBody_.setSort(false, "dateCreated");
    searchBody_.setRange(kPageSize, page_);
    auto found = co_await guardedReply(IpdRepoImpl::instance().searchAdmissionQueue(searchBody_));
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        admissionQueues_ = std::move(found.result->data);
        totalPage_ = found.result->totalPage;
        totalCount_ = found.result->totalCount;
    }
    isLoading_ = false;
    notifyListeners();
}

void ICUQueueProvider::setSearchBody(BaseFilter filter) {
    searchBody_ = std::move(filter);
    page_ = 0;
    (void)searchAdmissionQueue();
}

void ICUQueueProvider::onChangePage(int page) {
    page_ = page;
    (void)searchAdmissionQueue();
}

QCoro::Task<bool> ICUQueueProvider::cancelQueue(AdmissionQueue request, QString reason) {
    const std::string id = request.id.value_or("");
    if (id.empty()) co_return false;
    const QPointer<ICUQueueProvider> self(this);
    CreateBodyAdmissionQueue body;
    body.status = "CANCELLED";
    body.cancelledReason = reason.toStdString();
    const auto reply = co_await guardedReply(IpdRepoImpl::updateAdmissionQueue(id, body));
    if (!self) co_return reply.isSuccess;
    if (!reply.isSuccess) {
        Notifier::error(replyMessageOr(reply, translate("Error occurred while cancelling the queue")));
        co_return false;
    }
    co_await searchAdmissionQueue();
    co_return true;
}

std::vector<ICUQueueAction> ICUQueueProvider::actionsFor(const std::optional<std::string>& status) {
    if (status != "REQUESTED") return {};
    return {ICUQueueAction::confirm, ICUQueueAction::edit, ICUQueueAction::cancel};
}

const char* ICUQueueProvider::labelKey(ICUQueueAction action) {
    switch (action) {
    case ICUQueueAction::confirm: return "Confirm";
    case ICUQueueAction::edit: return "Edit";
    case ICUQueueAction::cancel: return "Cancel";
    }
    return "";
}

} // namespace his

#include "moc_icu_queue_provider.cpp"
