/*
 * Loads the header's notifications for the logged practitioner and reports reads to the server. A
 * search first awaits the practitioner, then the reply, and checks its ticket after both, so an
 * overtaken search changes neither the list nor the loading flag.
 */
#include "core/app/notification_list_provider.h"

#include "core/app/app_provider.h"
#include "core/app/session_repos.h"
#include "core/base/base_filter.h"
#include "core/base/log.h"
#include "core/directory/practitioner.h"

namespace his {

namespace {

// The practitioner's sent notifications, newest first, 20 per page.
BaseFilter notificationListFilter(const std::string& practitionerId) {
    BaseFilter filter;
    filter.setFilterAnd("userId", "EQ", Json(practitionerId));
    filter.setFilterAnd("status", "EQ", Json("SENT"));
    filter.setSort(false, "dateCreated");
    filter.setRange(20, 0);
    return filter;
}

} // namespace

NotificationListProvider::NotificationListProvider(AppProvider* app, QObject* parent)
    : QObject(parent), app_(app) {}

void NotificationListProvider::setLoading(bool loading) {
    loading_ = loading;
    emit changed();
}

QCoro::Task<void> NotificationListProvider::search() {
    const LoadSlot::Ticket ticket = searchSlot_.begin();
    setLoading(true);
    try {
        std::shared_ptr<const Practitioner> user;
        if (app_) user = co_await app_->getLoggedUser();
        if (!ticket) co_return;
        // Without a practitioner or an id the list stays as it is, and loading still ends below.
        if (user && user->id) {
            const BaseFilter filter = notificationListFilter(*user->id);
            auto reply = co_await NotificationRepoImpl::instance().searchNotifications(filter);
            if (!ticket) co_return;
            // A successful reply without a result empties the list, while a refused one leaves the
            // old items.
            if (reply.isSuccess)
                items_ = reply.result ? std::move(reply.result->data) : std::vector<NotificationItem>();
        }
    } catch (const std::exception& error) {
        diag::printError(std::string("Notification search failed: ") + error.what());
    }
    // An overtaken search leaves the flag to the newer one, which is still loading.
    if (ticket) setLoading(false);
}

void NotificationListProvider::markRead(const NotificationItem& item) {
    if (item.readAt || !item.id || item.id->empty()) return;
    (void)NotificationRepoImpl::instance().read(*item.id);
}

} // namespace his

#include "moc_notification_list_provider.cpp"
