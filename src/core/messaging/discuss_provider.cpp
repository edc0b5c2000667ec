/*
 * Loads the ERP channels, chats, messages and attachments of one partner and holds them for the
 * screen. start() finds the partner, without which searchChannels() does nothing, then launches
 * both list searches; choosing a channel launches its message search, and arriving messages launch
 * an attachment search. These searches go through readAllPages() and carry LoadSlot tickets that
 * are checked after the waits, so a superseded reply is dropped. A failed or empty search leaves
 * its list as it was and emits nothing.
 */
#include "core/messaging/discuss_provider.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/base/log.h"
#include "core/base/odoo_filter.h"
#include "core/base/string_extensions.h"
#include "core/erp/odoo_repo.h"
#include "core/messaging/mail_repo.h"
#include "core/net/guarded_reply.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"

namespace his {
namespace discuss_detail {

// The most pages one search reads (a reply whose "length" never ends stops here).
inline constexpr int kMaxPages = 50;

// Takes the filter by value, so each page's request gets its own copy and the loop can go on
// changing filter.page.
template <class T> using PageSearch = std::function<QCoro::Task<ResponseHelper<ListResponse<T>>>(BaseOdooFilter)>;

// The records of every page of the search: the first page as asked (offset 0, 20 records), then
// the next while the reply's "length" says more match. None when the first page failed or the
// ticket stopped being current; the pages read before a later failure otherwise.
template <class T>
QCoro::Task<std::optional<std::vector<T>>> readAllPages(BaseOdooFilter filter, PageSearch<T> search,
                                                        LoadSlot::Ticket ticket) {
    std::vector<T> all;
    for (int page = 0; page < kMaxPages; ++page) {
        filter.page = page;
        ResponseHelper<ListResponse<T>> reply = co_await guardedReply(search(filter));
        // Checked after each page, so a superseded search stops asking for more and gives up the
        // pages it already holds.
        if (!ticket) co_return std::nullopt;
        if (!reply.isSuccess || !reply.result) {
            if (page == 0) co_return std::nullopt;
            break;
        }
        const std::size_t got = reply.result->data.size();
        for (auto& record : reply.result->data) all.push_back(std::move(record));
        // Counts the records asked for, not those received: with 20 a page and a total of 45, seen
        // goes 20, 40, 60 and the loop ends after the third page. An empty page ends it too,
        // whatever the total says.
        const long long seen = static_cast<long long>(page + 1) * filter.count;
        if (got == 0 || seen >= reply.result->totalCount) break;
    }
    co_return all;
}

} // namespace discuss_detail

namespace {
namespace HIS_LOCAL {

Json idList(const std::vector<std::int64_t>& ids) {
    // Starting from an array keeps an empty id list as [] in the filter instead of null.
    Json list = Json::array();
    for (const std::int64_t id : ids) list.push_back(id);
    return list;
}

BaseOdooFilter channelsOf(const std::string& type, std::int64_t partner) {
    BaseOdooFilter filter;
    filter.setFilterAnd("channel_type", "=", Json(type));
    // The parentheses matter: (1, partner) is one element holding the partner, while braces would
    // make a list of two ids, 1 and the partner.
    std::vector<std::int64_t> partners(1, partner);
    filter.setFilterAnd("channel_partner_ids", "in", idList(partners));
    return filter;
}

BaseOdooFilter withIds(const std::vector<std::int64_t>& ids) {
    BaseOdooFilter filter;
    filter.setFilterAnd("id", "in", idList(ids));
    return filter;
}

discuss_detail::PageSearch<MailChannel> channelSearch() {
    return [](BaseOdooFilter f) { return MailRepoImpl::instance().searchChannel(f); };
}

discuss_detail::PageSearch<MailMessage> messageSearch() {
    return [](BaseOdooFilter f) { return MailRepoImpl::instance().searchMessage(std::move(f)); };
}

discuss_detail::PageSearch<IrAttachment> attachmentSearch() {
    return [](BaseOdooFilter f) { return OdooRepoImpl::instance().searchIrAttachment(std::move(f)); };
}

void logChannel(const MailChannel& channel) { diag::print("ID " + channel.id.value_or("null")); }

} // namespace HIS_LOCAL
} // namespace

DiscussProvider::DiscussProvider(QObject* parent) : QObject(parent) {}

QCoro::Task<void> DiscussProvider::start() {
    // Begun before the stored user is read, so a second start() overrides a first one still
    // waiting, even if the second ends without a request.
    const LoadSlot::Ticket ticket = partnerSlot_.begin();
    const std::optional<std::int64_t> user = sharedPref().getOdooUserId();
    if (!user) {
        account_ = Account::notLinked;
        emit changed();
        co_return;
    }
    ResponseHelper<std::int64_t> partner = co_await guardedReply(OdooRepoImpl::instance().getPartnerIdByUserId(*user));
    if (!ticket) co_return;
    if (!partner.isSuccess || !partner.result || *partner.result <= 0) {
        account_ = Account::notLinked;
        emit changed();
        co_return;
    }
    // Must be set before the two searches start, as searchChannels() returns at once without a
    // partner. Their tasks are dropped unawaited: a QCoro task runs on by itself, so neither
    // search waits for the other.
    currentPartnerId_ = *partner.result;
    account_ = Account::linked;
    emit changed();
    (void)searchChannel();
    (void)searchChat();
}

void DiscussProvider::setChannelName(std::string name) {
    // An unchanged name emits nothing, so a changed() handler that writes the same text back does
    // not start a loop.
    if (name == channelName_) return;
    channelName_ = std::move(name);
    emit changed();
}

const IrAttachment* DiscussProvider::attachment(std::int64_t id) const {
    // The pointer leads into attachments_ and dies when the next attachment search replaces the
    // map, so look the id up again after changed() rather than keeping it.
    const auto it = attachments_.find(id);
    return it == attachments_.end() ? nullptr : &it->second;
}

QCoro::Task<void> DiscussProvider::searchChannel() { return searchChannels("channel", channelSlot_, false); }

QCoro::Task<void> DiscussProvider::searchChat() { return searchChannels("chat", chatSlot_, true); }

QCoro::Task<void> DiscussProvider::searchChannels(std::string type, LoadSlot& slot, bool chats) {
    if (!currentPartnerId_) co_return;
    // Channels and chats come with a slot each, so repeating one search supersedes only its own
    // kind.
    const LoadSlot::Ticket ticket = slot.begin();
    BaseOdooFilter filter = HIS_LOCAL::channelsOf(type, *currentPartnerId_);
    discuss_detail::PageSearch<MailChannel> search = HIS_LOCAL::channelSearch();
    std::optional<std::vector<MailChannel>> found =
        co_await discuss_detail::readAllPages<MailChannel>(std::move(filter), std::move(search), ticket);
    if (!ticket || !found || found->empty()) co_return;
    (chats ? chats_ : channels_) = std::move(*found);
    emit changed();
}

void DiscussProvider::setActiveChannelId(const MailChannel& channel) {
    activeChannel_ = channel;
    // Beginning the slot makes the previous channel's tickets stale. It has to precede the message
    // search, which carries the new ticket, and messages_ is emptied before that search too, so
    // nothing it appends is wiped.
    activeTicket_ = activeSlot_.begin();
    HIS_LOCAL::logChannel(channel);
    messages_.clear();
    (void)searchMessageFor(*activeTicket_, channel.messageIds());
    emit changed();
}

QCoro::Task<void> DiscussProvider::searchMessage(std::vector<std::int64_t> ids) {
    // Not a coroutine itself: the ticket is copied at the call, which binds the search to the
    // channel active at that moment. Without a channel, the lambda supplies a task that is already
    // finished.
    if (!activeTicket_) return []() -> QCoro::Task<void> { co_return; }();
    return searchMessageFor(*activeTicket_, std::move(ids));
}

void DiscussProvider::onSentMessage(std::vector<std::int64_t> ids) { (void)searchMessage(std::move(ids)); }

QCoro::Task<void> DiscussProvider::searchMessageFor(LoadSlot::Ticket channel, std::vector<std::int64_t> ids) {
    BaseOdooFilter filter = HIS_LOCAL::withIds(ids);
    discuss_detail::PageSearch<MailMessage> search = HIS_LOCAL::messageSearch();
    std::optional<std::vector<MailMessage>> found =
        co_await discuss_detail::readAllPages<MailMessage>(std::move(filter), std::move(search), channel);
    if (!channel || !found || found->empty()) co_return;
    // The reply's order is turned round before appending: records 9, 8, 7 are added as 7, 8, 9
    // behind the messages already held.
    std::reverse(found->begin(), found->end());
    for (auto& message : *found) messages_.push_back(std::move(message));
    std::vector<std::int64_t> attachmentIds;
    // Gathers the ids of all messages held, not just the new ones, because searchAttachmentsFor()
    // replaces the whole map; asking for the new ones alone would lose the attachments of earlier
    // messages.
    for (const auto& message : messages_) {
        const auto held = message.attachmentIds();
        attachmentIds.insert(attachmentIds.end(), held.begin(), held.end());
    }
    (void)searchAttachmentsFor(channel, std::move(attachmentIds));
    emit messagesAppended();
    emit changed();
}

QCoro::Task<void> DiscussProvider::searchAttachments(std::vector<std::int64_t> ids) {
    if (!activeTicket_) return []() -> QCoro::Task<void> { co_return; }();
    return searchAttachmentsFor(*activeTicket_, std::move(ids));
}

QCoro::Task<void> DiscussProvider::searchAttachmentsFor(LoadSlot::Ticket channel, std::vector<std::int64_t> ids) {
    // Returns before a ticket is taken, so messages without attachments do not cancel a search in
    // progress.
    if (ids.empty()) co_return;
    const LoadSlot::Ticket ticket = attachmentSlot_.begin();
    BaseOdooFilter filter = HIS_LOCAL::withIds(ids);
    discuss_detail::PageSearch<IrAttachment> search = HIS_LOCAL::attachmentSearch();
    std::optional<std::vector<IrAttachment>> found =
        co_await discuss_detail::readAllPages<IrAttachment>(std::move(filter), std::move(search), ticket);
    // Two tickets guard the map: ticket goes stale when a newer attachment search begins, channel
    // when another channel is chosen. readAllPages() watches only the first, so the second is
    // tested here.
    if (!ticket || !channel || !found || found->empty()) co_return;
    std::map<std::int64_t, IrAttachment> byId;
    for (auto& attachment : *found) {
        // Read before the record is moved away. An id that is no number becomes key 0, and of two
        // records with the same id the later one stays.
        const std::int64_t id = StringExtensions::toInt(attachment.id.value_or("null"));
        byId.insert_or_assign(id, std::move(attachment));
    }
    attachments_ = std::move(byId);
    emit changed();
}

void DiscussProvider::toggleCreateChannelButton() {
    showCreateChannel_ = !showCreateChannel_;
    // Closing the panel empties the typed name, opening it leaves the name alone; changed() comes
    // after both steps, so listeners see the flag and the name in agreement.
    if (!showCreateChannel_) createChannel();
    emit changed();
}

void DiscussProvider::createChannel() {
    if (!channelName_.empty()) channelName_.clear();
}

} // namespace his

#include "moc_discuss_provider.cpp"
