#include "core/messaging/mail_repo.h"

#include "core/messaging/mail_channel.h"

namespace his {

MailRepoImpl& MailRepoImpl::instance() {
    static MailRepoImpl repo;
    return repo;
}

QCoro::Task<ResponseHelper<ListResponse<MailChannel>>> MailRepoImpl::searchChannel(const BaseOdooFilter& filter) {
    return searchOdooJsonRpcModel<MailChannel>("mail.channel", filter);
}

} // namespace his
