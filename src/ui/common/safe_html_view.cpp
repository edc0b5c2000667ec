/*
 * Shows HTML in a text browser that has no scroll bars and instead fixes its own height to the
 * laid-out text. New content and width changes both lead to fitHeight. Resources the document asks
 * for pass through loadResource, which answers only with images decoded from the address itself,
 * and clicks reach the system only after isWebLink accepts them.
 */
#include "ui/common/safe_html_view.h"

#include <QImage>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>

#include "core/app/url_opener.h"
#include "ui/theme/theme.h"

namespace his {

SafeHtmlView* SafeHtmlView::messageBody(const QString& html, const QString& objectName, QWidget* parent) {
    const auto& t = theme::current();
    auto* view = new SafeHtmlView(parent);
    view->setObjectName(objectName);
    view->setFont(theme::fontFor(t, t.bodySmall));
    view->setFrameShape(QFrame::NoFrame);
    QPalette clear = view->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    view->setPalette(clear);
    view->openWebLinksOnClick();
    // Comes after the font and frame are set, because the height is measured here from both.
    view->setContent(html);
    return view;
}

SafeHtmlView::SafeHtmlView(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("safeHtmlView"));
    // Stops the browser from navigating by itself; anchorClicked is still emitted for
    // openWebLinksOnClick to use.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void SafeHtmlView::setContent(const QString& html) {
    // The optional tells "nothing set yet" from an empty text, so a first empty text is still laid
    // out.
    if (shown_ && *shown_ == html) return;
    shown_ = html;
    setHtml(html);
    fitHeight();
}

// Each call adds another connection, so call it once per view; messageBody has already done so.
void SafeHtmlView::openWebLinksOnClick() {
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& address) {
        if (isWebLink(address)) urlOpener().open(address);
    });
}

bool SafeHtmlView::isWebLink(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == u"http" || scheme == u"https") && !address.host().isEmpty();
}

// For "data:image/png;base64,AAEC" the five characters of "data:" are dropped, the header is
// "image/png;base64" and the payload decodes to the bytes 0, 1, 2. Percent escapes are undone
// before base64, as the address was taken fully encoded.
QByteArray SafeHtmlView::inlineData(const QUrl& address) {
    if (address.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0) return {};
    const QString text = address.toString(QUrl::FullyEncoded).mid(5);
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0) return {};
    const QString header = text.left(comma);
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1).toLatin1());
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) return QByteArray::fromBase64(payload);
    return payload;
}

QVariant SafeHtmlView::loadResource(int type, const QUrl& name) {
    // An empty answer that is not a null variant: the document would otherwise read the file
    // itself.
    const QVariant refused = QVariant::fromValue(QByteArray());
    if (type != QTextDocument::ImageResource) return refused;
    // Any address other than "data:" gives no bytes, hence a null image and the refusal below.
    const QImage image = QImage::fromData(inlineData(name));
    if (image.isNull()) return refused;
    return image;
}

QSize SafeHtmlView::sizeHint() const {
    // The 2 extra pixels cover the fraction cut off by int: a text 100.7 high with a frame of 1
    // gives 100 + 2 + 2 = 104.
    const int height = int(document()->size().height()) + 2 * frameWidth() + 2;
    return {QTextBrowser::sizeHint().width(), height};
}

void SafeHtmlView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    // fitHeight changes the height and so causes another resize; reacting to width alone ends that
    // loop.
    if (event->size().width() != event->oldSize().width()) fitHeight();
}

void SafeHtmlView::fitHeight() {
    // The wrap width must be set first, since sizeHint reads the document's resulting height.
    document()->setTextWidth(viewport()->width());
    setFixedHeight(sizeHint().height());
}

} // namespace his

#include "moc_safe_html_view.cpp"
