#pragma once

#include <memory>

#include <QList>
#include <QUrl>

namespace his {

// Opens addresses with the system (the web browser for http and https).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the system reports that it can open the address.
    virtual bool canOpen(const QUrl& url) const = 0;
    // False when the system refused to open it.
    virtual bool open(const QUrl& url) = 0;
};

// The process-wide opener. Until the application installs the system's one, nothing can be
// opened.
UrlOpener& urlOpener();
// Replaces the opener; null restores the one that opens nothing.
void setUrlOpener(std::unique_ptr<UrlOpener> opener);

// Opens nothing and records what it was asked (tests).
class RecordingUrlOpener : public UrlOpener {
public:
    explicit RecordingUrlOpener(bool openable = true) : openable_(openable) {}
    bool canOpen(const QUrl& url) const override;
    bool open(const QUrl& url) override;

    void setOpenable(bool openable) { openable_ = openable; }
    const QList<QUrl>& asked() const { return asked_; }
    const QList<QUrl>& opened() const { return opened_; }

private:
    bool openable_;
    mutable QList<QUrl> asked_;
    QList<QUrl> opened_;
};

} // namespace his
