/*
 * Loads the direct chat channels for a list view and tells it when the searching flag changes. A
 * search raises the flag, awaits the repository, swaps in the channels and lowers the flag, and
 * that last step's signal also announces the new list.
 */
#include "core/messaging/messenger_list_provider.h"

#include "core/base/log.h"
#include "core/base/odoo_filter.h"
#include "core/messaging/mail_repo.h"

namespace his {

namespace {

// The direct chats, the filter's default first page.
BaseOdooFilter messengerChatFilter() {
    BaseOdooFilter filter;
    filter.setFilterAnd("channel_type", "=", Json("chat"));
    return filter;
}

} // namespace

MessengerListProvider::MessengerListProvider(QObject* parent) : QObject(parent) {}

void MessengerListProvider::setSearching(bool searching) {
    searching_ = searching;
    emit changed();
}

QCoro::Task<void> MessengerListProvider::search() {
    const LoadSlot::Ticket ticket = searchSlot_.begin();
    setSearching(true);
    try {
        const BaseOdooFilter filter = messengerChatFilter();
        auto reply = co_await MailRepoImpl::instance().searchChannel(filter);
        if (!ticket) co_return;
        if (reply.result && !reply.result->data.empty()) channels_ = std::move(reply.result->data);
    } catch (const std::exception& error) {
        diag::printError(std::string("Chat channel search failed: ") + error.what());
    }
    // Reached after a failure too, so an exception cannot leave the flag raised. A search whose
    // ticket no longer holds leaves it alone.
    if (ticket) setSearching(false);
}

} // namespace his

#include "moc_messenger_list_provider.cpp"
