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

class MailRepoImpl : public BaseRepo {
public:
    static MailRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    Page<MailChannel> searchChannel(const BaseOdooFilter& filter);
    Page<MailFollower> searchMailFollowers(BaseOdooFilter filter);
    // Runs with the ERP administrator's rights.
    Page<MailTracking> searchMailTracking(BaseOdooFilter filter);
    Page<MailMessage> searchMessage(BaseOdooFilter filter, OdooAccess access = OdooAccess::user);
    One<NoResult> createMessage(const CreateBodyMessage& body);
    // The partner follows the record of the ERP model.
    One<Json> follow(std::string model, std::int64_t recordId, std::int64_t partnerId);
    One<Json> unFollow(std::string model, std::int64_t recordId, std::int64_t partnerId);
};

} // namespace his
