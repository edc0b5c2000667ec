#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QCoroTask>

#include "core/net/crud_error.h"

class QNetworkReply;

namespace his {

// What came of a reply read within its deadline and size limit.
struct ReplyRead {
    std::optional<int> status;  // as the server sent it, when its headers came
    std::string body;           // the whole body; empty after a failure
    std::optional<CrudErrorType> failure;  // the body did not arrive whole
    std::int64_t taken = 0;     // bytes taken from the network
};

// Awaits the reply, taking its body in steps of kCrudReadStep as it comes. The reply is ended
// once its body passes `limit` bytes (replyTooLarge; an announced length past it is refused
// before any is read) or once `deadline` has passed (generalTimeout), however steadily bytes
// come. A transport failure after the status ends as generalTimeout or noConnectionFromServer,
// never as a short success. The idle limit is the request's transfer timeout, set before it was
// sent.
QCoro::Task<ReplyRead> readReply(QNetworkReply* reply, std::chrono::milliseconds deadline, std::int64_t limit);

} // namespace his
