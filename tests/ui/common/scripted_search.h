#pragma once

// A search function for the search fields whose answers the test gives, one call at a time and in
// any order; every call and the text it was given is kept.

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QCoroTask>

#include "support/gate.h"

namespace his::test {

template <class Item>
class ScriptedSearch {
public:
    // Ends the calls still waiting (failed), so that no search is left suspended.
    ~ScriptedSearch() {
        for (const auto& call : calls) {
            if (auto waiting = std::exchange(call->gate.waiting, {})) {
                call->fail = true;
                waiting.resume();
            }
        }
    }

    struct Call {
        QString text;
        Gate gate;
        std::vector<Item> answer;
        bool fail = false;
    };

    std::function<QCoro::Task<std::vector<Item>>(QString)> function() {
        return [this](QString text) {
            auto call = std::make_shared<Call>();
            call->text = text;
            calls.push_back(call);
            return answerOf(call);
        };
    }
    void answer(std::size_t index, std::vector<Item> items) {
        calls.at(index)->answer = std::move(items);
        calls.at(index)->gate.start(0);
    }
    void fail(std::size_t index) {
        calls.at(index)->fail = true;
        calls.at(index)->gate.start(0);
    }
    QStringList texts() const {
        QStringList out;
        for (const auto& c : calls) out << c->text;
        return out;
    }

    std::vector<std::shared_ptr<Call>> calls;

private:
    static QCoro::Task<std::vector<Item>> answerOf(std::shared_ptr<Call> call) {
        co_await call->gate.wait();
        if (call->fail) throw std::runtime_error("the search failed");
        co_return call->answer;
    }
};

} // namespace his::test
