#pragma once

// Stub handlers whose first answer comes late, for tests of replies that overtake each other.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "support/stub_server.h"

namespace his::test {

// Answers the first request with `first` after `delay` and every later one with `later` at
// once; `calls` counts the requests (read it from the test thread).
inline StubServer::Handler slowFirstReply(std::string first, std::string later,
                                          std::shared_ptr<std::atomic<int>> calls,
                                          std::chrono::milliseconds delay = std::chrono::milliseconds(300)) {
    return [first = std::move(first), later = std::move(later), calls, delay](const RecordedRequest&) {
        const bool isFirst = ++*calls == 1;
        StubReply reply = StubReply::json(isFirst ? first : later);
        if (isFirst) reply.delay = delay;
        return reply;
    };
}

} // namespace his::test
