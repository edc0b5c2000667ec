/*
 * Reads small values from the environment, the stored login and the stored organization, and
 * fetches the organization's logo. Stored JSON is checked for its shape before use, so an
 * unexpected type gives nothing. getCompanyLogo joins two steps, companyLogoUrl for the address
 * and fetchFileDirectly for the bytes, and prints a line when either fails.
 */
#include "core/app/workstation_helpers.h"

#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include "core/base/clock.h"
#include "core/base/log.h"
#include "core/net/crud.h"
#include "core/net/picture_cache.h"
#include "core/store/env.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"

namespace his {

// Named rather than anonymous: the direct fetch's coroutine frame holds it.
namespace logo_detail {
// The coroutine can resume from inside the reply's own finished signal, where deleting the reply
// at once would destroy an object that is still emitting.
struct ReplyLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
} // namespace logo_detail

bool Helper::isPayDirect() {
    const auto value = Env::get("DIRECT_PAY");
    return !value || *value == "true";
}

std::string Helper::terminalPosRequestId() {
    const auto tenant = sharedPref().getTenantId();
    // Microseconds are cut to whole milliseconds: 5999 gives 5. Two calls within the same
    // millisecond give the same id.
    return tenant.value_or("null") + "/" + std::to_string(Clock::now().toEpochMicros() / 1000);
}

std::optional<std::string> Helper::loggedInPractitionerId() {
    // Asked first, so that a process without registered preferences gets nothing and sharedPref()
    // is not reached.
    if (!Injector::instance().hasSharedPref()) return std::nullopt;
    const auto user = sharedPref().getLoggedInUser();
    if (!user || !user->is_object()) return std::nullopt;
    const auto it = user->find("practitionerId");
    if (it == user->end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<QUrl> Helper::companyLogoUrl() {
    const auto organization = sharedPref().getLoggedOrganization();
    if (!organization || !organization->is_object()) return std::nullopt;
    const auto it = organization->find("imagePath");
    if (it == organization->end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
    const std::string path = it->get<std::string>();
    if (path.find("http") != std::string::npos) return QUrl(QString::fromStdString(path));
    return PictureCache::fileUrl(QString::fromStdString(path));
}

QCoro::Task<std::optional<QByteArray>> Helper::getCompanyLogo() {
    std::optional<QUrl> url;
    try {
        // Reading the stored organization or building the address may throw; the error is printed
        // and `url` stays empty, which ends in the "no logo" answer below.
        url = companyLogoUrl();
    } catch (const std::exception& e) {
        diag::print(std::string("The logo address cannot be read: ") + e.what());
    }
    if (!url || !url->isValid()) co_return std::nullopt;
    std::optional<QByteArray> bytes = co_await fetchFileDirectly(*url);
    if (!bytes) diag::print("The logo could not be fetched: " + url->toString().toStdString());
    co_return bytes;
}

QCoro::Task<std::optional<QByteArray>> Helper::fetchFileDirectly(QUrl url) {
    if (!url.isValid()) co_return std::nullopt;
    std::unique_ptr<QNetworkReply, logo_detail::ReplyLater> reply(Crud::network().get(QNetworkRequest(url)));
    co_await reply.get();
    // Without an HTTP answer the attribute is invalid and converts to 0, so a failed connection
    // takes the same path as a status other than 200.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray bytes = reply->readAll();
    if (status != 200 || bytes.isEmpty()) co_return std::nullopt;
    co_return bytes;
}

} // namespace his
