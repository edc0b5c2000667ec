/*
 * Loads pictures through one shared network manager with a disk cache, both made at first use and
 * held in a single static state. A load checks the address, prepares a cache-first request, adds
 * the session headers for the hospital server alone and hands the reply to readReply; a failed
 * read or an error status comes out as an empty optional. Folder changes and clearing act on that
 * same cache.
 */
#include "core/net/picture_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

#include "core/net/crud.h"
#include "core/net/crud_context.h"
#include "core/net/reply_reader.h"
#include "core/net/request_helper_factory.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The cache is a child of the manager; both pointers stay null until network() runs, and an empty
// folder means the default one.
struct PictureState {
    QNetworkAccessManager* manager = nullptr;
    QNetworkDiskCache* cache = nullptr;
    QString folder;
};

PictureState& state() {
    static PictureState s;
    return s;
}

QString folderOrDefault() {
    if (!state().folder.isEmpty()) return state().folder;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pictures");
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

} // namespace HIS_LOCAL
} // namespace

QUrl PictureCache::fileUrl(const QString& fileName) {
    // Percent-encoding leaves dots as they are, so these two names would act as path steps instead
    // of naming a file.
    if (fileName.isEmpty() || fileName == u"." || fileName == u"..") return {};
    QUrl url = RequestHelperFactory::getUrl("BASE_URL/file/file/");
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    // StrictMode takes the path as already encoded, so the %2F of a slash within the name stays
    // inside one segment.
    url.setPath(url.path(QUrl::FullyEncoded) + encoded, QUrl::StrictMode);
    return url;
}

QNetworkAccessManager& PictureCache::network() {
    auto& s = HIS_LOCAL::state();
    if (!s.manager) {
        s.manager = new QNetworkAccessManager();
        // A redirect to another origin is refused, so the session headers set in load do not
        // travel there.
        s.manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        s.cache = new QNetworkDiskCache(s.manager);
        s.cache->setCacheDirectory(HIS_LOCAL::folderOrDefault());
        s.manager->setCache(s.cache);
    }
    return *s.manager;
}

void PictureCache::setFolder(const QString& folder) {
    auto& s = HIS_LOCAL::state();
    s.folder = folder;
    if (s.cache) s.cache->setCacheDirectory(HIS_LOCAL::folderOrDefault());
}

void PictureCache::clear() {
    // Makes the manager and its cache if nothing has been loaded yet; until then the cache pointer
    // is null.
    network();
    HIS_LOCAL::state().cache->clear();
}

QCoro::Task<std::optional<QByteArray>> PictureCache::load(QUrl url) {
    if (!url.isValid() || url.host().isEmpty()) co_return std::nullopt;
    QNetworkRequest request(url);
    // Try the cache first; the server is asked only when the cache has nothing.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(int(Crud::timeLimits().request.count()));
    if (HIS_LOCAL::sameOrigin(url, crud_context::hospitalServer()))
        for (const auto& [name, value] : Crud::getDefaultHeader())
            if (name == "Authorization" || name == "X-Tenant-Id")
                request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    QNetworkReply* reply = network().get(request);
    // The pipeline's deadline and size limit hold for pictures too: a trickling or endless
    // reply ends instead of holding its screen's picture slot and memory.
    const ReplyRead read = co_await readReply(reply, Crud::timeLimits().deadline, Crud::sizeLimits().reply);
    // Deleted from the event loop, since this may be running inside the reply's own signal;
    // error() below can still be read.
    reply->deleteLater();
    const int status = read.status.value_or(0);
    std::optional<QByteArray> bytes;
    if (!read.failure && reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300)))
        bytes = QByteArray::fromStdString(read.body);
    co_return bytes;
}

} // namespace his
