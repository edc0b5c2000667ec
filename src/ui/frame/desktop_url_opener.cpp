/*
 * Checks that an address is absolute, and for http and https that it names a host, before the
 * desktop is asked to open it.
 */
#include "ui/frame/desktop_url_opener.h"

#include <QDesktopServices>

namespace his {

bool DesktopUrlOpener::canOpen(const QUrl& url) const {
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") return !url.host().isEmpty();
    return true;
}

bool DesktopUrlOpener::open(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace his
