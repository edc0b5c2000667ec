#pragma once

// The ERP's messaging records, through the ERP relay: chat channels, messages, followers and the
// field changes of a record. An ERP error shows the relay's message as an error toast and gives an
// unsuccessful answer with the empty result.

#include <cstdint>
#include <string>

#include "core/net/base_repo.h"

namespace his {

struct MailChannel;
struct MailFollower;
struct MailTracking;
struct MailMessage;
struct CreateBodyMessage;

class MailRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual ~MailRepo() = default;
    virtual Page<MailChannel> searchChannel(const BaseOdooFilter& filter) = 0;
    virtual Page<MailFollower> searchMailFollowers(BaseOdooFilter filter) = 0;
    // Runs with the ERP administrator's rights.
    virtual Page<MailTracking> searchMailTracking(BaseOdooFilter filter) = 0;
    virtual Page<MailMessage> searchMessage(BaseOdooFilter filter, OdooAccess access = OdooAccess::user) = 0;
    virtual One<NoResult> createMessage(const CreateBodyMessage& body) = 0;
    // The partner follows the record of the ERP model.
    virtual One<Json> follow(std::string model, std::int64_t recordId, std::int64_t partnerId) = 0;
    virtual One<Json> unFollow(std::string model, std::int64_t recordId, std::int64_t partnerId) = 0;
};

class MailRepoImpl : public MailRepo, public BaseRepo {
public:
    static MailRepoImpl& instance();
    Page<MailChannel> searchChannel(const BaseOdooFilter& filter) override;
    Page<MailFollower> searchMailFollowers(BaseOdooFilter filter) override;
    Page<MailTracking> searchMailTracking(BaseOdooFilter filter) override;
    Page<MailMessage> searchMessage(BaseOdooFilter filter, OdooAccess access = OdooAccess::user) override;
    One<NoResult> createMessage(const CreateBodyMessage& body) override;
    One<Json> follow(std::string model, std::int64_t recordId, std::int64_t partnerId) override;
    One<Json> unFollow(std::string model, std::int64_t recordId, std::int64_t partnerId) override;
};

} // namespace his
