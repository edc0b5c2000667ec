/*
 * Gives the request pipeline its session values and offline check, and lets chosen boxes hold
 * records in a normalised form. A box registered through keepBoxInForm has its form function
 * applied both when a reply is stored and when a record is read; a box without one goes straight
 * to HiveQorImpl. Registration has to come before the box is used for the form to take effect. The
 * form table and the memo of formed records are process-wide maps without a lock, so calls that
 * touch them must not overlap on different threads.
 */
#include "core/net/crud_context.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "core/base/log.h"
#include "core/net/endpoint.h"
#include "core/store/injector.h"
#include "core/store/status_tables.h"
#include "core/store/env.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/connectivity.h"
#include "core/store/connectivity_monitor.h"
#include "core/store/shared_pref.h"

namespace his::crud_context {

// A missing preference store and one that throws both look like "no token" to the caller, so a
// request can go on without a session.
std::optional<std::string> token() {
    if (!Injector::instance().hasSharedPref()) return std::nullopt;
    try {
        return sharedPref().getToken();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> tenantId() {
    if (!Injector::instance().hasSharedPref()) return std::nullopt;
    try {
        return sharedPref().getTenantId();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void clearLogin() {
    if (!Injector::instance().hasSharedPref()) return;
    try {
        sharedPref().clearToken();
    } catch (const std::exception&) {
    }
}

// Gives an empty URL while the environment is not initialised; any other exception reaches the
// caller.
QUrl hospitalServer() {
    try {
        return resolveEndpoint("BASE_URL");
    } catch (const EnvNotInitializedError&) {
        return {};
    }
}

// An empty list means the state is not known and counts as online; only a first entry of "none"
// gives true.
bool workstationOffline() {
    const QStringList connections = connectivityMonitor().current();
    return !connections.isEmpty() && connections.front() == QStringLiteral("none");
}

std::optional<std::string> statusText(int status) {
    if (auto label = statusCodeMap().label(status)) return label->toStdString();
    return std::nullopt;
}

namespace {

// The map is built on first use, so a box can be registered even while other static objects are
// being initialised.
std::unordered_map<std::string, BoxRecordForm>& boxForms() {
    static std::unordered_map<std::string, BoxRecordForm> forms;
    return forms;
}

BoxRecordForm formOf(const std::string& box) {
    const auto& forms = boxForms();
    const auto it = forms.find(box);
    return it == forms.end() ? nullptr : it->second;
}

// The record in the box's form; none, logged, when it does not read.
std::optional<Json> inForm(BoxRecordForm form, const std::string& box, const Json& record) {
    try {
        return form(record);
    } catch (const std::exception& e) {
        diag::printError("Record of box " + box + " left out: " + e.what());
        return std::nullopt;
    }
}

// The records of a reply as setData takes them, each in the box's form.
Json repliedInForm(BoxRecordForm form, const std::string& box, const Json& object) {
    if (!object.is_object()) return object;
    const char* key = nullptr;
    // A null "data" counts as absent: {"data": null, "result": [...]} takes the list from
    // "result". With neither present the whole object is taken as one record.
    if (const auto data = object.find("data"); data != object.end() && !data->is_null()) key = "data";
    else if (const auto result = object.find("result"); result != object.end() && !result->is_null()) key = "result";
    if (!key) {
        auto record = inForm(form, box, object);
        return record ? std::move(*record) : Json();
    }
    const Json& items = object[key];
    if (!items.is_array()) return object;
    // Only objects go through the form; other items are kept as they are. With one unreadable
    // object, [good, bad, 7] becomes {"data": [good, 7]}, and the reply's other members are
    // dropped.
    Json kept = Json::array();
    for (const auto& item : items)
        if (auto record = item.is_object() ? inForm(form, box, item) : std::optional<Json>(item))
            kept.push_back(std::move(*record));
    return Json{{"data", std::move(kept)}};
}

// A record of a box kept in a form, as last read: the stored record it was made from, shared with
// the store's memo, and the record in form. A record stored again is read into form again.
struct FormedRecord {
    std::shared_ptr<const Json> stored;
    std::shared_ptr<const Json> formed;
};
std::unordered_map<std::string, std::unordered_map<std::string, FormedRecord>>& formedRecords() {
    static std::unordered_map<std::string, std::unordered_map<std::string, FormedRecord>> records;
    return records;
}

} // namespace

bool keepBoxInForm(std::string box, BoxRecordForm form) {
    // Drops what an earlier form produced, and must run before `box` is moved from on the next
    // line.
    formedRecords().erase(box);
    boxForms()[std::move(box)] = form;
    return true;
}

void storeInBox(const std::string& box, const Json& object) {
    if (const auto form = formOf(box)) HiveQorImpl::setData(box, repliedInForm(form, box, object));
    else HiveQorImpl::setData(box, object);
}

void storeInBox(const std::string& box, const JsonView& reply) {
    const auto form = formOf(box);
    if (!form) {
        HiveQorImpl::setData(box, reply);
        return;
    }
    Json tree = reply.toJson();
    // repliedInForm passes anything but an object through untouched, so a bare list is wrapped
    // first to have its items formed.
    if (tree.is_array()) tree = Json{{"data", std::move(tree)}};
    HiveQorImpl::setData(box, repliedInForm(form, box, tree));
}

// Forms the record anew on each call, without the memo. Absent and unreadable both give nothing,
// but only the latter is logged.
std::optional<Json> readFromBox(const std::string& box, const std::string& key) {
    auto record = HiveQorImpl::getData(box, key);
    const auto form = formOf(box);
    if (!record || !form) return record;
    return inForm(form, box, *record);
}

std::shared_ptr<const Json> readSharedFromBox(const std::string& box, const std::string& key) {
    const auto form = formOf(box);
    auto stored = HiveQorImpl::getSharedData(box, key);
    if (!form || !stored) return stored;
    FormedRecord& kept = formedRecords()[box][key];
    // Comparing pointers is enough: the memo holds the stored record alive, so a newer record
    // cannot turn up at the same address.
    if (kept.stored == stored) return kept.formed;
    auto record = inForm(form, box, *stored);
    if (!record) {
        kept = {};
        return nullptr;  // read again, and told again, next time
    }
    kept = {std::move(stored), std::make_shared<const Json>(std::move(*record))};
    return kept.formed;
}

std::vector<Json> readBox(const std::string& box) {
    auto records = HiveQorImpl::getListData(box);
    const auto form = formOf(box);
    if (!form) return records;
    std::vector<Json> out;
    out.reserve(records.size());
    for (const auto& record : records)
        if (auto kept = inForm(form, box, record)) out.push_back(std::move(*kept));
    return out;
}

} // namespace his::crud_context
