/*
 * Turns each messaging operation into one ERP request through the BaseRepo helpers. The searches
 * pair an ERP model name with the record type its rows are read into, following and unfollowing
 * build a method call for the relay, and posting a message goes to its own route through send. The
 * class adds no fields, so its calls share no state here.
 */
#include "core/messaging/mail_repo.h"

#include "core/base/log.h"
#include "core/erp/erp_reply.h"
#include "core/messaging/mail_channel.h"
#include "core/messaging/mail_records.h"
#include "core/messaging/messaging_endpoints.h"
#include "core/templates/template_bodies.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The record travels as a positional argument and the partner as a keyword one: record 12 and
// partner 7 give params [[12]] and kwargs {"partner_ids": [7]}.
Json followBody(std::string model, std::int64_t recordId, std::int64_t partnerId) {
    Json kwargs = Json::object();
    kwargs["partner_ids"] = ErpCall::listOf(partnerId);
    return BaseRepo::createRequestOdooBody(std::move(model), "message_subscribe",
                                           ErpCall::listOf(ErpCall::listOf(recordId)), OdooAccess::user,
                                           std::move(kwargs));
}

// Here both ids are positional, record first: record 12 and partner 7 give params [[12], [7]].
// Swapping them would name the wrong record.
Json unFollowBody(std::string model, std::int64_t recordId, std::int64_t partnerId) {
    return BaseRepo::createRequestOdooBody(
        std::move(model), "message_unsubscribe",
        Json::array({ErpCall::listOf(recordId), ErpCall::listOf(partnerId)}));
}

} // namespace HIS_LOCAL
} // namespace

MailRepoImpl& MailRepoImpl::instance() {
    static MailRepoImpl repo;
    return repo;
}

MailRepoImpl::Page<MailChannel> MailRepoImpl::searchChannel(const BaseOdooFilter& filter) {
    return searchOdooJsonRpcModel<MailChannel>("mail.channel", filter);
}

MailRepoImpl::Page<MailFollower> MailRepoImpl::searchMailFollowers(BaseOdooFilter filter) {
    return searchOdooJsonRpcModel<MailFollower>("mail.followers", filter);
}

MailRepoImpl::Page<MailTracking> MailRepoImpl::searchMailTracking(BaseOdooFilter filter) {
    // The reader is spelled out only because the access argument comes after it.
    return searchOdooJsonRpcModel<MailTracking>("mail.tracking.value", filter, readerOf<MailTracking>(),
                                                OdooAccess::admin);
}

MailRepoImpl::Page<MailMessage> MailRepoImpl::searchMessage(BaseOdooFilter filter, OdooAccess access) {
    return searchOdooJsonRpcModel<MailMessage>("mail.message", filter, readerOf<MailMessage>(), access);
}

MailRepoImpl::One<NoResult> MailRepoImpl::createMessage(const CreateBodyMessage& body) {
    return send(MailEndpoints::createMessage(body));
}

MailRepoImpl::One<Json> MailRepoImpl::follow(std::string model, std::int64_t recordId, std::int64_t partnerId) {
    // Awaited here, unlike in unFollow, so that a success can be logged before the answer is
    // passed on unchanged.
    auto answer = co_await sendJsonRcpRequest(HIS_LOCAL::followBody(std::move(model), recordId, partnerId));
    if (answer.isSuccess) diag::print("Followed");
    co_return answer;
}

MailRepoImpl::One<Json> MailRepoImpl::unFollow(std::string model, std::int64_t recordId, std::int64_t partnerId) {
    return sendJsonRcpRequest(HIS_LOCAL::unFollowBody(std::move(model), recordId, partnerId));
}

} // namespace his
