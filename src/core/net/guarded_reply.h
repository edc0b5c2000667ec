#pragma once

// A call's answer with an exception raised on the way (a record that does not read) turned into a
// failed answer carrying its text, so that a holder's coroutine never ends on a throw.

#include <exception>
#include <utility>

#include <QCoroTask>

#include "core/net/response_helper.h"

namespace his {

template <class T> QCoro::Task<ResponseHelper<T>> guardedReply(QCoro::Task<ResponseHelper<T>> call) {
    ResponseHelper<T> reply;
    try {
        reply = co_await std::move(call);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    co_return reply;
}

} // namespace his
