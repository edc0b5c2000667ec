#pragma once

// How the blood bank's holders make their calls: a call that threw answers as failed (its text
// in the debug log only, it may name a patient), and a failure shows the server's message.

#include <exception>
#include <utility>

#include <QCoroTask>
#include <QLoggingCategory>

#include "core/base/list_response.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/store/translator.h"

namespace his {

Q_DECLARE_LOGGING_CATEGORY(bloodBankLog)

// The error toast of a failed call: the server's message, else the generic one.
void showBloodBankFailure(const ResponseMeta& reply);
// The area's debug log: "what: detail". Coroutines log through it, since a logging macro's holder
// kept in a coroutine frame has a type of Qt's anonymous namespace.
void logBloodBankFailure(const char* what, const char* detail);

template <class T> QCoro::Task<ResponseHelper<T>> guardedBloodBankCall(QCoro::Task<ResponseHelper<T>> call) {
    ResponseHelper<T> reply;
    try {
        reply = co_await std::move(call);
    } catch (const std::exception& e) {
        logBloodBankFailure("Blood-bank call failed", e.what());
        reply.fail(translate("Error").toStdString());
    }
    co_return reply;
}

// One page of a list: a reply with a row that does not read fails whole (with the text under
// `notReadKey`), and every failure shows its error toast.
template <class R>
QCoro::Task<ResponseHelper<ListResponse<R>>> bloodBankPage(QCoro::Task<ResponseHelper<ListResponse<R>>> call,
                                                         const char* notReadKey) {
    ResponseHelper<ListResponse<R>> page = co_await guardedBloodBankCall(std::move(call));
    if (page.isSuccess && page.result && page.result->leftOut) {
        logBloodBankFailure("Page refused", page.result->leftOut.firstError.c_str());
        page.fail(translate(notReadKey).toStdString());
        page.result.reset();
    }
    if (!page.isSuccess) showBloodBankFailure(page);
    co_return page;
}

// A change sent on its holder's slot: a failure shows the server's message. True when the change
// was stored.
template <class T> QCoro::Task<bool> applyBloodBankChange(LoadSlot& slot, QCoro::Task<ResponseHelper<T>> call) {
    const LoadSlot::Ticket ticket = slot.begin();
    const ResponseHelper<T> reply = co_await guardedBloodBankCall(std::move(call));
    if (!reply.isSuccess && ticket.holderAlive()) showBloodBankFailure(reply);
    co_return reply.isSuccess;
}

// As above, and a stored change runs the holder's `reload` while the holder lives.
template <class T, class Holder>
QCoro::Task<bool> applyBloodBankChange(LoadSlot& slot, QCoro::Task<ResponseHelper<T>> call, Holder* holder,
                                       void (Holder::*reload)()) {
    const LoadSlot::Ticket ticket = slot.begin();
    const ResponseHelper<T> reply = co_await guardedBloodBankCall(std::move(call));
    if (!ticket.holderAlive()) co_return reply.isSuccess;
    if (!reply.isSuccess) {
        showBloodBankFailure(reply);
        co_return false;
    }
    (holder->*reload)();
    co_return true;
}

} // namespace his
