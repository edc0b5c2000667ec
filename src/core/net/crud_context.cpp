#include "core/net/crud_context.h"

#include "core/net/endpoint.h"
#include "core/store/injector.h"
#include "core/store/status_tables.h"
#include "core/store/env.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/connectivity.h"
#include "core/store/connectivity_monitor.h"
#include "core/store/shared_pref.h"

namespace his::crud_context {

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

QUrl hospitalServer() {
    try {
        return resolveEndpoint("BASE_URL");
    } catch (const EnvNotInitializedError&) {
        return {};
    }
}

bool workstationOffline() {
    const QStringList connections = connectivityMonitor().current();
    return !connections.isEmpty() && connections.front() == QStringLiteral("none");
}

std::optional<std::string> statusText(int status) {
    if (auto label = statusCodeMap().label(status)) return label->toStdString();
    return std::nullopt;
}

void storeInBox(const std::string& box, const Json& object) { HiveQorImpl::setData(box, object); }
void storeInBox(const std::string& box, const JsonView& reply) { HiveQorImpl::setData(box, reply); }

std::optional<Json> readFromBox(const std::string& box, const std::string& key) {
    return HiveQorImpl::getData(box, key);
}

std::vector<Json> readBox(const std::string& box) { return HiveQorImpl::getListData(box); }

} // namespace his::crud_context
