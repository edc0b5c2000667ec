/*
 * Holds the process-wide address opener in one owning slot; an empty slot is filled, when next
 * asked for, with an opener that refuses every address.
 */
#include "core/app/url_opener.h"

namespace his {
namespace {

class NoUrlOpener : public UrlOpener {
public:
    bool canOpen(const QUrl&) const override { return false; }
    bool open(const QUrl&) override { return false; }
};

std::unique_ptr<UrlOpener>& urlOpenerSlot() {
    static std::unique_ptr<UrlOpener> opener;
    return opener;
}

} // namespace

UrlOpener& urlOpener() {
    auto& slot = urlOpenerSlot();
    if (!slot) slot = std::make_unique<NoUrlOpener>();
    return *slot;
}

// Destroys the former opener, so references taken from urlOpener() earlier must not be used
// afterwards.
void setUrlOpener(std::unique_ptr<UrlOpener> opener) { urlOpenerSlot() = std::move(opener); }

bool RecordingUrlOpener::canOpen(const QUrl& url) const {
    asked_.append(url);
    return openable_ && url.isValid() && !url.scheme().isEmpty();
}

bool RecordingUrlOpener::open(const QUrl& url) {
    opened_.append(url);
    return openable_;
}

} // namespace his
