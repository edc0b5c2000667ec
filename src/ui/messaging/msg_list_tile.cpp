/*
 * Turns one message into a tree of widgets, built in one pass by the constructors from the
 * message, its channel and the provider that holds the attachments. Only the author's picture
 * arrives later: a coroutine loads it, stores it in the avatar and asks for a repaint. Picture
 * bytes, whether loaded or carried by an attachment, are checked for length and for the size
 * stated in their header before any pixels are decoded. Sizes taken from the window or the theme
 * are read once during construction, so a tile has to be built again to follow a later change.
 */
#include "ui/messaging/msg_list_tile.h"

#include <algorithm>

#include <QBuffer>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/messaging/discuss_provider.h"
#include "core/net/picture_cache.h"
#include "core/store/env.h"
#include "ui/common/app_glyph.h"
#include "ui/common/safe_html_view.h"
#include "ui/theme/messaging_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kAvatarSize = 36;
constexpr int kBubbleRadius = 8;
// The largest attachment picture read: its bytes and its decoded size.
constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
// In pixels, for width and height separately. A picture at both limits with 4 bytes a pixel takes
// 8192 * 8192 * 4 bytes = 256 MiB, which is just what kAllocationLimitMb allows.
constexpr int kMaxPictureSide = 8192;
constexpr int kAllocationLimitMb = 256;

QLabel* smallLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // A QLabel left to itself guesses whether its text is markup. Names come from message data, so
    // they are shown literally, angle brackets included.
    label->setTextFormat(Qt::PlainText);
    const auto& t = theme::current();
    label->setFont(theme::fontFor(t, t.bodySmall));
    return label;
}

// The bubble: a rounded box filled and bordered in one colour.
class Bubble : public QFrame {
public:
    Bubble(QColor fill, QWidget* parent) : QFrame(parent), fill_(fill) { setObjectName(QStringLiteral("msgBubble")); }
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(fill_, 1));
        painter.setBrush(fill_);
        // A pen 1 wide is centred on the path, so the half-pixel inset keeps the whole outline
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBubbleRadius, kBubbleRadius);
    }

private:
    QColor fill_;
};

// Shrinks a picture to fit the box and never enlarges it; the height comes before the width in the
// parameters. With height 160 and width 640, a 1000x500 picture becomes 320x160, while a 100x50
// one is returned as it is.
QImage fittedWithin(const QImage& image, int height, int width) {
    if (image.isNull()) return image;
    QSize size = image.size();
    if (size.height() > height || size.width() > width) size.scale(std::max(1, width), std::max(1, height), Qt::KeepAspectRatio);
    return size == image.size() ? image : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace HIS_LOCAL
} // namespace

AuthorAvatar::AuthorAvatar(QUrl url, QWidget* parent) : QWidget(parent), url_(std::move(url)) {
    setObjectName(QStringLiteral("msgAvatar"));
    setFixedSize(HIS_LOCAL::kAvatarSize, HIS_LOCAL::kAvatarSize);
    // The pointer and the address are parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would die with this temporary lambda at the first
    // suspension.
    [](QPointer<AuthorAvatar> self, QUrl url) -> QCoro::Task<void> {
        const std::optional<QByteArray> bytes = co_await PictureCache::load(url);
        // The tile can be deleted while the picture loads; the QPointer is then null and nothing
        // of the widget may be touched.
        if (!self) co_return;
        QImage picture;
        if (bytes && bytes->size() < HIS_LOCAL::kMaxPictureBytes) {
            QBuffer buffer;
            buffer.setData(*bytes);
            QImageReader reader(&buffer);
            // size() comes from the picture's header, before decoding. A format that does not
            // state its size is refused too, and the person icon stays.
            if (reader.size().isValid() && reader.size().width() <= HIS_LOCAL::kMaxPictureSide &&
                reader.size().height() <= HIS_LOCAL::kMaxPictureSide)
                picture = reader.read();
        }
        if (!picture.isNull()) self->picture_ = QPixmap::fromImage(picture);
        self->update();
        // Reached after a failed load as well, so settled() means that the attempt is over;
        // hasPicture() tells whether it succeeded.
        emit self->settled();
    }(QPointer<AuthorAvatar>(this), url_);
}

void AuthorAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (picture_.isNull()) {
        const auto& t = theme::current();
        painter.setPen(QPen(t.border, 1));
        painter.setBrush(t.tileFill);
        painter.drawEllipse(box);
        // The 36 pixel widget less 1 on each side leaves a circle of 34; 7 more on each side
        // leaves 20 for the icon.
        Glyph::paint(painter, box.adjusted(7, 7, -7, -7), Glyph::person, t.mutedText);
        return;
    }
    QPainterPath round;
    round.addEllipse(box);
    painter.setClipPath(round);
    // The pixmap is stretched to the square box, so a picture that is not square loses its
    // proportions. The clip set above cuts it to the circle.
    painter.drawPixmap(box.toRect(), picture_);
}

QImage MessageAttachmentTile::decodePicture(const QByteArray& base64) {
    const QByteArray bytes = QByteArray::fromBase64(base64);
    // Checked on the decoded bytes, not on the longer Base64 text. Empty input ends here with a
    // null image.
    if (bytes.isEmpty() || bytes.size() > HIS_LOCAL::kMaxPictureBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > HIS_LOCAL::kMaxPictureSide || size.height() > HIS_LOCAL::kMaxPictureSide)
        return {};
    // The limit is one static setting for all image readers in the process, so the previous value
    // is put back right after the read.
    const int previous = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(HIS_LOCAL::kAllocationLimitMb);
    QImage image = reader.read();
    QImageReader::setAllocationLimit(previous);
    return image;
}

MessageAttachmentTile::MessageAttachmentTile(std::int64_t attachmentId, const DiscussProvider& discuss, QWidget* parent)
    : QWidget(parent), id_(attachmentId) {
    setObjectName(QStringLiteral("msgAttachment"));
    const IrAttachment* attachment = discuss.attachment(attachmentId);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!attachment) {
        // An attachment that is not held collapses to a zero-sized tile, which still reports its
        // id through attachmentId().
        setFixedSize(0, 0);
        return;
    }
    const QImage image = decodePicture(QByteArray::fromStdString(attachment->datas().value_or("")));
    const QWidget* window = parent ? parent->window() : nullptr;
    // In a window 800 high the picture may be 160 high and 640 wide. Below a height of 200 the
    // floor of 40 applies, and without a parent 800 is assumed.
    const int height = std::max(40, (window ? window->height() : 800) / 5);
    if (!image.isNull()) {
        picture_ = HIS_LOCAL::fittedWithin(image, height, 4 * height);
        auto* shown = new QLabel(this);
        shown->setObjectName(QStringLiteral("msgAttachmentPicture"));
        shown->setPixmap(QPixmap::fromImage(picture_));
        layout->addWidget(shown);
    } else {
        const auto& t = theme::current();
        layout->setSpacing(t.space.xs);
        layout->addWidget(new AppGlyph(Glyph::fileOutline, 20, &theme::Tokens::mutedText, this));
        layout->addWidget(HIS_LOCAL::smallLabel(QString::fromStdString(attachment->name().value_or("")),
                                                "msgAttachmentName", this));
    }
    layout->addStretch(1);
}

QUrl MsgListTile::avatarUrl(std::int64_t channelId, std::int64_t authorId) {
    // Trailing slashes are removed because the path begins with one: a base ending in two slashes,
    // channel 7 and author 12 still give a single slash before
    // mail/channel/7/partner/12/avatar_128.
    QString base = QString::fromStdString(Env::value("ERP_URL"));
    while (base.endsWith(u'/')) base.chop(1);
    return QUrl(base + QStringLiteral("/mail/channel/%1/partner/%2/avatar_128").arg(channelId).arg(authorId));
}

QString MsgListTile::timeText(const MailMessage& message) {
    const auto shown = message.shownTime();
    return QStringLiteral("- ") + (shown ? QString::fromStdString(TimeAgoExtension::timeAgo(*shown)) : QStringLiteral("null"));
}

MsgListTile::MsgListTile(const MailMessage& message, const MailChannel& channel, const DiscussProvider& discuss,
                         QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("msgListTile"));
    const auto& t = theme::current();
    const QString body = QString::fromStdString(message.body().value_or(""));
    notification_ = message.messageType() == "notification";
    // This branch returns early, so a notification has neither avatar nor bubble and both
    // accessors give null.
    if (notification_) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, t.space.xs, 0, t.space.xs);
        row->addStretch(1);
        auto* name = HIS_LOCAL::smallLabel(QString::fromStdString(message.authorName()) + u' ', "msgNotificationAuthor", this);
        theme::setDataInk(name, t.grey);
        row->addWidget(name);
        auto* view = SafeHtmlView::messageBody(body, QStringLiteral("msgNotificationBody"), this);
        row->addWidget(view);
        row->addStretch(1);
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, t.space.xs, 0, t.space.xs);
    row->setSpacing(t.space.sm);
    row->setAlignment(Qt::AlignTop);
    avatar_ = new AuthorAvatar(avatarUrl(channel.getId(), message.authorPartnerId()), this);
    row->addWidget(avatar_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(t.space.xs);
    row->addLayout(column, 1);
    auto* header = new QHBoxLayout;
    header->setSpacing(t.space.s);
    header->addWidget(
        HIS_LOCAL::smallLabel(QString::fromStdString(message.displayNameText().value_or("null")), "msgAuthor", this));
    auto* time = HIS_LOCAL::smallLabel(timeText(message), "msgTime", this);
    QColor faded = t.text;
    faded.setAlphaF(0.5);
    theme::setDataInk(time, faded);
    header->addWidget(time);
    header->addStretch(1);
    column->addLayout(header);

    if (!body.isEmpty()) {
        // Only the description is searched: an "@" that occurs in the body alone leaves the bubble
        // in the ordinary colour.
        const bool mention = message.description().value_or("").find('@') != std::string::npos;
        const QColor fill = QColor::fromRgba(mention ? theme::messaging::mentionBubble : theme::messaging::bubble);
        bubble_ = new HIS_LOCAL::Bubble(fill, this);
        // bubble() hands out a plain QFrame, which has no fill(); the property lets a caller still
        // see which kind was chosen.
        bubble_->setProperty("mention", mention);
        auto* inside = new QVBoxLayout(bubble_);
        inside->setContentsMargins(t.space.sm, t.space.xs, t.space.sm, t.space.xs);
        auto* view = SafeHtmlView::messageBody(body, QStringLiteral("msgBody"), bubble_);
        inside->addWidget(view);
        column->addWidget(bubble_);
    }
    for (const std::int64_t id : message.attachmentIds()) column->addWidget(new MessageAttachmentTile(id, discuss, this));
}

} // namespace his

#include "moc_msg_list_tile.cpp"
