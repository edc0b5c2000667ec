#pragma once

// A list holder searching on the loopback stub: made by open() and settled once its search has
// been answered, with the search bodies the stub received.

#include <memory>
#include <vector>

#include "core/base/json.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

namespace his::test {

template <class Holder> class ListHolderFixture : public ServerFixture {
protected:
    // searchPath: where the holder posts its searches; firstReply: the stub's answer there.
    ListHolderFixture(const char* searchPath, const char* firstReply)
        : searchPath_(searchPath), firstReply_(firstReply) {}

    std::unique_ptr<Holder> holder;

    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", searchPath_, StubReply::json(firstReply_));
    }
    void open() {
        holder = std::make_unique<Holder>();
        settle();
    }
    void settle() {
        waitForReplies();
        (void)waitFor([&] { return !holder->loading(); }, 2000);
        waitForReplies();
    }
    std::vector<Json> searches() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", searchPath_)) out.push_back(Json::parse(r.body));
        return out;
    }

private:
    const char* searchPath_;
    const char* firstReply_;
};

} // namespace his::test
