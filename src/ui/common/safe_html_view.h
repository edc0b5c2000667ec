#pragma once

// HTML from outside shown as read-only text at its full height: nothing is fetched, neither from
// the network nor from local files; only the text and images inlined as "data:" addresses show.
// Links are not followed, unless openWebLinksOnClick() lets a click open http and https links
// with the system.

#include <optional>

#include <QTextBrowser>

namespace his {

class SafeHtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit SafeHtmlView(QWidget* parent = nullptr);
    // Shows the HTML (again only when it differs from what is shown).
    void setContent(const QString& html);
    // A click on a link opens it through urlOpener() when it is an http or https address; other
    // addresses and the keyboard open nothing.
    void openWebLinksOnClick();
    static bool isWebLink(const QUrl& address);
    // A message's body in its line or bubble: small body text on a clear ground without a frame,
    // web links opened on a click.
    static SafeHtmlView* messageBody(const QString& html, const QString& objectName, QWidget* parent);
    // The image bytes of a "data:" address; empty for any other address.
    static QByteArray inlineData(const QUrl& address);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    std::optional<QString> shown_;
};

} // namespace his
