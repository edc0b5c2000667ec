#pragma once

// Opening the video-meeting site before a consultation.

#include <QUrl>

namespace his {

inline constexpr const char* kCannotLaunchUrl = "Cannot launch url: ";

// Opens `address` through urlOpener() when it is an http or https address with a host that the
// system says it can open. Otherwise, or when the opening fails, writes "Cannot launch url: " and
// the address to the debug log. True when it was opened.
bool launchVideoMeeting(const QUrl& address);

} // namespace his
