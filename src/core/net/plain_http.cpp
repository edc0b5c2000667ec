/*
 * Judges an address by its scheme first, then looks at the host for http alone.
 */
#include "core/net/plain_http.h"

#include <QHostAddress>
#include <QUrl>

namespace his {

bool secureOrLoopback(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == u"https") return true;
    if (url.scheme() != u"http") return false;
    if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    // Only a literal IP parses here; another host name gives a null address.
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

} // namespace his
