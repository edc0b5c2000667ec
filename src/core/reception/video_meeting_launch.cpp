/*
 * Checks an address, hands it to the system's opener and logs it when that fails.
 */
#include "core/reception/video_meeting_launch.h"

#include <string>

#include "core/app/url_opener.h"
#include "core/base/log.h"

namespace his {
namespace {
namespace HIS_LOCAL {

bool isWebAddress(const QUrl& address) {
    if (!address.isValid() || address.isEmpty()) return false;
    const QString scheme = address.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !address.host().isEmpty();
}

} // namespace HIS_LOCAL
} // namespace

bool launchVideoMeeting(const QUrl& address) {
    UrlOpener& opener = urlOpener();
    // The tests run left to right, so the opener is not asked about an address that is not http or
    // https or has no host.
    if (HIS_LOCAL::isWebAddress(address) && opener.canOpen(address) && opener.open(address)) return true;
    diag::print(std::string(kCannotLaunchUrl) + address.toString().toStdString());
    return false;
}

} // namespace his
