#pragma once

// The ERP's messaging records, through the ERP relay.

#include "core/net/base_repo.h"

namespace his {

struct MailChannel;

class MailRepo {
public:
    virtual ~MailRepo() = default;
    // A failure shows the ERP's message as an error toast and gives an empty page.
    virtual QCoro::Task<ResponseHelper<ListResponse<MailChannel>>> searchChannel(const BaseOdooFilter& filter) = 0;
};

class MailRepoImpl : public MailRepo, public BaseRepo {
public:
    static MailRepoImpl& instance();
    QCoro::Task<ResponseHelper<ListResponse<MailChannel>>> searchChannel(const BaseOdooFilter& filter) override;
};

} // namespace his
