/*
 * Parses an address, lets only http and https through, and passes it to the system's opener,
 * logging each refusal or failure.
 */
#include "core/fhir/fhir_links.h"

#include <QUrl>

#include "core/app/url_opener.h"
#include "core/base/log.h"

namespace his {

bool openFhirLink(const std::string& address) {
    const QUrl url(QString::fromStdString(address));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        diag::printError("Not opened, not an http or https address: " + address);
        return false;
    }
    UrlOpener& opener = urlOpener();
    // open() is not tried when canOpen() declines, and both cases give the same message.
    if (!opener.canOpen(url) || !opener.open(url)) {
        diag::printError("Could not launch " + address);
        return false;
    }
    return true;
}

} // namespace his
