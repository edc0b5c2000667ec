#pragma once

#include "core/app/url_opener.h"

namespace his {

// The system's URL handling: absolute addresses go to the desktop's handler for their scheme
// (the web browser for http and https).
class DesktopUrlOpener : public UrlOpener {
public:
    bool canOpen(const QUrl& url) const override;
    bool open(const QUrl& url) override;
};

} // namespace his
