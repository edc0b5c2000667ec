#pragma once

// The ERP relay of the chatter panel: each model answers its own scripted reply (the latest
// scripted one), and the relay bodies that crossed the wire are read back in order.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/odoo_filter.h"
#include "core/store/key_value_store.h"
#include "core/store/injector.h"
#include "core/store/secret_store.h"
#include "core/store/shared_pref.h"
#include "support/erp_calls.h"
#include "support/stub_server.h"

#include <QCoroTask>
#include <QTemporaryDir>

namespace his::test {

class ChatterRelay {
public:
    explicit ChatterRelay(StubServer& stub) : stub_(stub) {
        stub_.on("POST", "/odoo/jsonrpc", [replies = replies_](const RecordedRequest& request) {
            const Json body = Json::parse(request.body, nullptr, false);
            const std::string key = body.is_object() ? body.value("model", "") + " " + body.value("method", "") : "";
            std::lock_guard<std::mutex> lock(replies->mutex);
            const auto it = replies->byCall.find(key);
            return it == replies->byCall.end() ? StubReply::json("{}", 404) : it->second;
        });
    }

    // The reply to every later call of the model's method.
    void answer(const std::string& model, const std::string& method, StubReply reply) {
        std::lock_guard<std::mutex> lock(replies_->mutex);
        replies_->byCall[model + " " + method] = std::move(reply);
    }
    void answer(const std::string& model, const std::string& method, const std::string& json) {
        answer(model, method, StubReply::json(json));
    }
    // A search answering these records.
    void records(const std::string& model, const std::string& list) {
        const Json items = Json::parse(list);
        answer(model, "web_search_read",
               R"({"records":)" + items.dump() + R"(,"length":)" + std::to_string(items.size()) + "}");
    }

    std::vector<Json> bodies() const {
        std::vector<Json> out;
        for (const auto& r : stub_.requestsTo("POST", "/odoo/jsonrpc")) out.push_back(Json::parse(r.body));
        return out;
    }
    std::vector<Json> bodiesOf(const std::string& model) const {
        std::vector<Json> out;
        for (auto& body : bodies())
            if (body.value("model", "") == model) out.push_back(std::move(body));
        return out;
    }

private:
    struct Replies {
        std::mutex mutex;
        std::map<std::string, StubReply> byCall;
    };
    StubServer& stub_;
    std::shared_ptr<Replies> replies_ = std::make_shared<Replies>();
};

// The searches of the chatter.
inline BaseOdooFilter chatterIds(const std::vector<std::int64_t>& ids) {
    BaseOdooFilter filter;
    Json list = Json::array();
    for (auto id : ids) list.push_back(id);
    filter.setFilterAnd("id", "in", list);
    return filter;
}
inline BaseOdooFilter chatterFollowers(const std::string& model, std::int64_t recordId) {
    BaseOdooFilter filter;
    filter.setFilterAnd("res_model", "=", Json(model));
    filter.setFilterAnd("res_id", "=", Json(recordId));
    return filter;
}

// Preferences read from a settings file in a temporary folder, holding the ERP user when given.
class SettingsFileWithErpUser {
public:
    explicit SettingsFileWithErpUser(std::optional<std::int64_t> erpUser) {
        {
            IniKeyValueStore seed(dir_.filePath(QStringLiteral("preferences.ini")));
            if (erpUser) seed.write(pref::kOdooUserId, *erpUser);
            seed.flush();
        }
        auto pref = std::make_shared<SharedPref>(
            std::make_unique<IniKeyValueStore>(dir_.filePath(QStringLiteral("preferences.ini"))),
            std::make_shared<MemorySecretStore>());
        QCoro::waitFor(pref->init());
        Injector::instance().registerSharedPref(pref);
    }

private:
    QTemporaryDir dir_;
};

} // namespace his::test
