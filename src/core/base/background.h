#pragma once

// Work that would hold up the UI thread (file reads and writes) runs on the global thread pool;
// the caller awaits the future (QCoroFuture) and is resumed on its own thread.

#include <memory>
#include <type_traits>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

namespace his {

// `work` must not throw and must own what it reads: it runs after the caller has moved on.
template <typename Work>
QFuture<std::invoke_result_t<Work>> runInBackground(Work work) {
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace his
