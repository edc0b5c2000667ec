/*
 * Keeps a list in memory of the requests stored in the offline queue and carries out the user's
 * resends and deletions on it. A reading fills the groups and the unreadable entries from the box;
 * a resend or a removal then updates the box and the list separately, without a full reading. Both
 * are coroutines that the screen may not outlive, so each checks after its await that the provider
 * still exists before it touches members.
 */
#include "core/app/failed_request_provider.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/base/notifier.h"
#include "core/net/crud.h"
#include "core/net/reply_message.h"
#include "core/net/request_helper_factory.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The key an entry of the box is stored under, read back from its "id".
std::string storedKey(const Json& value) {
    // An integer id becomes its decimal text, so 42 gives "42". Any other kind gives an empty key,
    // which removeRequest does not pass on to the box.
    if (!value.is_object()) return {};
    const auto id = value.find("id");
    if (id == value.end()) return {};
    if (id->is_string()) return id->get<std::string>();
    if (id->is_number_integer()) return id->dump();
    return {};
}

// Invalid UTF-8 is replaced, not thrown on, because this runs inside a catch handler of the
// reading. The limit counts bytes: a dump of 121 becomes its first 117 and three dots, 120 in all.
std::string shortText(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 120) text = text.substr(0, 117) + "...";
    return text;
}

// The bytes of the stored body ("{}" without one). Sent as bytes, the pipeline does not queue
// the resend a second time when it fails: the record is still in the queue.
QByteArray resendPayload(const FailedRequest& request) {
    const Json body = request.body && request.body->is_object() ? *request.body : Json::object();
    return QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QStringList texts(const std::vector<std::string>& lines) {
    QStringList out;
    for (const auto& line : lines) out << QString::fromStdString(line);
    return out;
}

} // namespace HIS_LOCAL
} // namespace

FailedRequestProvider::FailedRequestProvider(FailedRequestView* view, QObject* parent)
    : QObject(parent), view_(view) {
    getFailedRequest();
}

void FailedRequestProvider::getFailedRequest() {
    groups_.clear();
    unreadable_.clear();
    for (const Json& value : HiveQorImpl::getListData(HiveQorImpl::kFailedRequests)) {
        try {
            FailedRequest request = FailedRequest::fromJson(value);
            // The search keeps the groups in order of first appearance: kinds A, B, A give the
            // groups A and B, with the third request appended to A.
            auto group = std::find_if(groups_.begin(), groups_.end(),
                                      [&](const Group& g) { return g.type == request.requestType; });
            if (group == groups_.end()) group = groups_.insert(groups_.end(), Group{request.requestType, {}});
            group->requests.push_back(std::move(request));
        } catch (const std::exception&) {
            unreadable_.push_back({HIS_LOCAL::storedKey(value), HIS_LOCAL::shortText(value)});
        }
    }
    emit changed();
}

// The pointer leads into the groups' vectors, so a new reading or a drop can invalidate it.
// retryRequest therefore copies the method, address and body before it notifies or awaits.
const FailedRequest* FailedRequestProvider::find(const std::string& id) const {
    for (const auto& group : groups_)
        for (const auto& request : group.requests)
            if (request.id == id) return &request;
    return nullptr;
}

// Requests are searched before unreadable entries, and a match there ends the search. A group
// emptied here stays in the list, without requests, until the next reading.
bool FailedRequestProvider::drop(const std::string& id) {
    for (auto& group : groups_) {
        const auto before = group.requests.size();
        std::erase_if(group.requests, [&](const FailedRequest& r) { return r.id == id; });
        if (group.requests.size() != before) return true;
    }
    return std::erase_if(unreadable_, [&](const Unreadable& u) { return u.id == id; }) > 0;
}

QCoro::Task<bool> FailedRequestProvider::retryRequest(std::string id) {
    const FailedRequest* found = find(id);
    if (!found || id.empty() || resending_.count(id)) co_return false;
    const LoadSlot::Ticket ticket = resend_.begin();
    const std::string method = found->method.empty() ? std::string("POST") : found->method;
    const QUrl url = found->resendUrl(RequestHelperFactory::getUrl("BASE_URL"));
    RequestBody payload(std::in_place_type<QByteArray>, HIS_LOCAL::resendPayload(*found));
    // Marked before the await, so a second press while the reply is pending stops at the check
    // above.
    resending_.insert(id);
    emit changed();

    const ResponseHelper<> reply = co_await Crud::baseRequest(method, url, std::move(payload), std::nullopt);
    if (reply.isSuccess) {
        // The server has it: out of the box even when the screen has closed meanwhile.
        HiveQorImpl::deleteFailedRequest(id);
        Notifier::success(translate("Request_successfully_sent"));
    } else {
        Notifier::error(replyMessageOr(reply, translate("Error")),
                        HIS_LOCAL::texts(reply.validations()));
    }
    // The lines below touch members, so a closed screen ends here; the box and the toast above
    // need no provider.
    if (!ticket.holderAlive()) co_return reply.isSuccess;
    // A refused request loses only its mark and stays listed, ready for another try.
    resending_.erase(id);
    if (reply.isSuccess) drop(id);
    emit changed();
    co_return reply.isSuccess;
}

QCoro::Task<bool> FailedRequestProvider::removeRequest(std::string id) {
    const QPointer<FailedRequestProvider> self(this);
    if (!view_) co_return false;
    const std::optional<bool> answer =
        co_await view_->confirmDelete(QStringLiteral("Are_you_sure_you_want_to_delete_this_request?"));
    // The screen may have closed while the question was open, so the guard is tested first.
    // Closing without an answer counts as a no, since an empty optional differs from true.
    if (!self || answer != true) co_return false;
    // Gone from the list whatever the box says; a failed deletion shows its toast and the entry
    // comes back at the next reading.
    const bool listed = drop(id);
    if (!id.empty()) HiveQorImpl::deleteFailedRequest(id);
    emit changed();
    co_return listed;
}

void FailedRequestProvider::reread(const std::string& id) {
    if (id.empty()) return;
    const std::optional<Json> stored = HiveQorImpl::getData(HiveQorImpl::kFailedRequests, id);
    if (!stored) {
        if (drop(id)) emit changed();
        return;
    }
    for (auto& group : groups_)
        for (auto& request : group.requests) {
            if (request.id != id) continue;
            try {
                FailedRequest kept = FailedRequest::fromJson(*stored);
                // Equal JSON means the form left the stored request as it was, so nobody is
                // notified.
                if (kept.toJson() == request.toJson()) return;
                // The entry is replaced where it stands; it is not grouped again by its kind until
                // the next reading.
                request = std::move(kept);
            } catch (const std::exception&) {
                return;  // listed as it was read
            }
            emit changed();
            return;
        }
}

Json FailedRequestProvider::registrationDraft(const FailedRequest& request) {
    Json draft = request.body && request.body->is_object() ? *request.body : Json::object();
    // Erasing an absent key does nothing, so partial bodies pass too. The draft is a copy, and the
    // listed request keeps these keys.
    for (const char* key : {"name", "address", "contact", "emergencyContact"}) draft.erase(key);
    return draft;
}

} // namespace his

#include "moc_failed_request_provider.cpp"
