/*
 * Loads and holds what a chatter panel shows for one ERP record. start launches three independent
 * reads: the user's partner, the messages and the followers; the messages in turn start the read
 * of the field changes they name. Each read takes a ticket from its own slot and checks it after
 * the wait before writing. follow and unFollow change the ERP first and then read the followers
 * again, so isFollow reflects the ERP's list and not a local guess.
 */
#include "core/messaging/odoo_chatter_state.h"

#include <algorithm>
#include <exception>

#include "core/base/log.h"
#include "core/base/odoo_filter.h"
#include "core/erp/odoo_repo.h"
#include "core/messaging/mail_repo.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"

namespace his {
namespace {
namespace HIS_LOCAL {

Json idsJson(const std::vector<std::int64_t>& ids) {
    Json list = Json::array();
    for (const std::int64_t id : ids) list.push_back(id);
    return list;
}

// A fresh search with its defaults and the one condition ["id", "in", ids].
BaseOdooFilter withIds(const std::vector<std::int64_t>& ids) {
    BaseOdooFilter filter;
    filter.setFilterAnd("id", "in", idsJson(ids));
    return filter;
}

// Both conditions are needed: a record id is unique only within its model, so res_id 12 alone
// could match followers of other kinds of record.
BaseOdooFilter followersOf(const std::string& model, std::int64_t recordId) {
    BaseOdooFilter filter;
    filter.setFilterAnd("res_model", "=", Json(model));
    filter.setFilterAnd("res_id", "=", Json(recordId));
    return filter;
}

void logFailure(const char* what, const std::exception& error) {
    diag::printError(std::string(what) + error.what());
}

} // namespace HIS_LOCAL
} // namespace

OdooChatterState::OdooChatterState(std::vector<std::int64_t> followerIds, std::vector<std::int64_t> messageIds,
                                   std::string resModel, std::int64_t resId, QObject* parent)
    : QObject(parent), followerIds_(std::move(followerIds)), messageIds_(std::move(messageIds)),
      resModel_(std::move(resModel)), resId_(resId) {}

void OdooChatterState::start() {
    (void)getUserId();
    (void)searchMessages();
    (void)searchMailFollowers();
}

// Uses the shown local time, not the universal one, so a message near midnight stands under the
// same date as its line shows. Messages without a date share the empty key.
std::string OdooChatterState::dayKey(const MailMessage& message) {
    const auto shown = message.shownTime();
    return shown ? shown->toDateString() : std::string();
}

// The early return is needed because two empty optionals compare equal: without it, a follower
// without a partner would match a user without one.
bool OdooChatterState::isFollow() const {
    if (!partnerId_) return false;
    return std::any_of(followers_.begin(), followers_.end(),
                       [this](const MailFollower& f) { return f.partner() == partnerId_; });
}

// Walks the loaded changes and not the message's ids, so the result follows the order of
// trackings_. Until getTrackingLines has answered, it is empty.
std::vector<MailTracking> OdooChatterState::trackingsOf(const MailMessage& message) const {
    const auto ids = message.trackingValueIds();
    std::vector<MailTracking> out;
    for (const auto& tracking : trackings_) {
        // The record keeps its id as text while the message lists numbers, so it is converted
        // first; text that gives no integer counts as 0.
        const auto id = ErpRead::integerFromText(tracking.id()).value_or(0);
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) out.push_back(tracking);
    }
    return out;
}

QCoro::Task<void> OdooChatterState::getUserId() {
    const LoadSlot::Ticket ticket = userSlot_.begin();
    // Read without waiting, so userId_ is already set when the partner request starts. Without a
    // stored user there is nothing to ask, and the coroutine ends without a signal.
    userId_ = sharedPref().getOdooUserId();
    if (!userId_) co_return;
    try {
        auto partner = co_await OdooRepoImpl::instance().getPartnerIdByUserId(*userId_);
        if (!ticket) co_return;
        // No answer, or a user without a partner (0): the account is not linked.
        if (partner.isSuccess && partner.result && *partner.result > 0) partnerId_ = partner.result;
        emit changed();
    } catch (const std::exception& error) {
        HIS_LOCAL::logFailure("ERP partner read failed: ", error);
    }
}

QCoro::Task<void> OdooChatterState::searchMessages() {
    const LoadSlot::Ticket ticket = messageSlot_.begin();
    try {
        // The history is read with the ERP administrator's rights, whoever is signed in.
        auto reply = co_await MailRepoImpl::instance().searchMessage(HIS_LOCAL::withIds(messageIds_),
                                                                     OdooAccess::admin);
        if (!ticket) co_return;
        // An empty or missing result adds no days but still ends the loading below. The field
        // changes are started without being awaited, so the messages can appear first and their
        // changes follow with a later signal.
        if (reply.result && !reply.result->data.empty()) {
            auto trackingIds = addMessages(std::move(reply.result->data));
            (void)getTrackingLines(std::move(trackingIds));
        }
    } catch (const std::exception& error) {
        HIS_LOCAL::logFailure("ERP message search failed: ", error);
    }
    // Stands after the catch so that a failed search ends the loading state too.
    if (ticket) toggleLoading();
}

QCoro::Task<void> OdooChatterState::getTrackingLines(std::vector<std::int64_t> ids) {
    // Leaves before taking a ticket, so a call with nothing to read does not disturb a read
    // already under way.
    if (ids.empty()) co_return;
    const LoadSlot::Ticket ticket = trackingSlot_.begin();
    try {
        auto reply = co_await MailRepoImpl::instance().searchMailTracking(HIS_LOCAL::withIds(ids));
        if (!ticket) co_return;
        // An empty answer keeps the changes already held and sends no signal.
        if (reply.result && !reply.result->data.empty()) {
            trackings_ = std::move(reply.result->data);
            emit changed();
        }
    } catch (const std::exception& error) {
        HIS_LOCAL::logFailure("ERP field change search failed: ", error);
    }
}

QCoro::Task<void> OdooChatterState::searchMailFollowers() {
    const LoadSlot::Ticket ticket = followerSlot_.begin();
    try {
        auto reply = co_await MailRepoImpl::instance().searchMailFollowers(HIS_LOCAL::followersOf(resModel_, resId_));
        if (!ticket) co_return;
        // An answered search replaces the list, an empty one too; a failed one keeps it.
        if (reply.isSuccess && reply.result) {
            followers_ = std::move(reply.result->data);
            emit changed();
        }
    } catch (const std::exception& error) {
        HIS_LOCAL::logFailure("ERP follower search failed: ", error);
    }
}

// Groups by first occurrence and does not sort: messages dated May 2, May 1 and May 2 again give
// two days, May 2 with two messages and then May 1 with one. The day is searched for among all of
// days_, so equal dates need not be neighbours.
std::vector<std::int64_t> OdooChatterState::addMessages(std::vector<MailMessage> messages) {
    std::vector<std::int64_t> trackingIds;
    for (auto& message : messages) {
        // The ids and the day key have to be read before the message is moved into its day below.
        const auto ids = message.trackingValueIds();
        trackingIds.insert(trackingIds.end(), ids.begin(), ids.end());
        const std::string key = dayKey(message);
        auto day = std::find_if(days_.begin(), days_.end(), [&key](const Day& d) { return d.key == key; });
        if (day == days_.end()) {
            days_.push_back(Day{key, {}});
            // push_back may reallocate the vector and always invalidates the end iterator, so the
            // new day's position is taken afresh.
            day = days_.end() - 1;
        }
        day->messages.push_back(std::move(message));
    }
    return trackingIds;
}

// isLoading_ starts true, so the first call turns it false. This flips the flag and does not set a
// given value.
void OdooChatterState::toggleLoading() {
    isLoading_ = !isLoading_;
    emit changed();
}

// Without a partner there is nobody to subscribe, and no ticket is taken. A failed request is
// logged and the followers are still read again, so the panel shows what the ERP really holds.
QCoro::Task<void> OdooChatterState::follow() {
    if (!partnerId_) co_return;
    const LoadSlot::Ticket ticket = followSlot_.begin();
    try {
        (void)co_await MailRepoImpl::instance().follow(resModel_, resId_, *partnerId_);
    } catch (const std::exception& error) {
        HIS_LOCAL::logFailure("ERP follow failed: ", error);
    }
    if (ticket) co_await searchMailFollowers();
}

// The partner comes from the caller and need not be the user's own, so any follower can be removed
// this way. It shares followSlot_ with follow, so both kinds of change take their tickets from one
// place.
QCoro::Task<void> OdooChatterState::unFollow(std::optional<std::int64_t> partnerId) {
    if (!partnerId) co_return;
    const LoadSlot::Ticket ticket = followSlot_.begin();
    try {
        (void)co_await MailRepoImpl::instance().unFollow(resModel_, resId_, *partnerId);
    } catch (const std::exception& error) {
        HIS_LOCAL::logFailure("ERP unfollow failed: ", error);
    }
    if (ticket) co_await searchMailFollowers();
}

} // namespace his

#include "moc_odoo_chatter_state.cpp"
