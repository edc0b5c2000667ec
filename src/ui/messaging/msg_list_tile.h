#pragma once

// One message of the messaging screen: a notification as one centred grey line; any other message
// as the author's picture, the author line with the time since it was written, the body in a
// bubble (amber when its description mentions someone with "@", else green) and its attachments.

#include <cstdint>

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

namespace his {

class DiscussProvider;
struct MailChannel;
struct MailMessage;

// The author's picture from the ERP's web address; a person icon until, or unless, it loads.
class AuthorAvatar : public QWidget {
    Q_OBJECT
public:
    AuthorAvatar(QUrl url, QWidget* parent = nullptr);
    const QUrl& url() const { return url_; }
    bool hasPicture() const { return !picture_.isNull(); }

signals:
    void settled();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QUrl url_;
    QPixmap picture_;
};

// One attachment of a message, looked up in the holder's attachments when drawn: nothing when it
// is not held, its picture fitted within a fifth of the window's height, or a file icon with its
// name when its content is no picture (which is never opened).
class MessageAttachmentTile : public QWidget {
    Q_OBJECT
public:
    MessageAttachmentTile(std::int64_t attachmentId, const DiscussProvider& discuss, QWidget* parent = nullptr);
    std::int64_t attachmentId() const { return id_; }
    bool showsPicture() const { return !picture_.isNull(); }
    const QImage& picture() const { return picture_; }

    // The picture in Base64 bytes, read with a size and allocation limit; null when it is none.
    static QImage decodePicture(const QByteArray& base64);

private:
    std::int64_t id_;
    QImage picture_;
};

class MsgListTile : public QFrame {
    Q_OBJECT
public:
    MsgListTile(const MailMessage& message, const MailChannel& channel, const DiscussProvider& discuss,
                QWidget* parent = nullptr);

    bool isNotification() const { return notification_; }
    // The bubble; null without a body.
    QFrame* bubble() const { return bubble_; }
    AuthorAvatar* avatar() const { return avatar_; }

    // ERP_URL + "/mail/channel/<channel>/partner/<author>/avatar_128".
    static QUrl avatarUrl(std::int64_t channelId, std::int64_t authorId);
    // The author line: the display name ("null" without one), then "- " and the time since the
    // message was written ("null" without a date).
    static QString timeText(const MailMessage& message);

private:
    bool notification_ = false;
    QFrame* bubble_ = nullptr;
    AuthorAvatar* avatar_ = nullptr;
};

} // namespace his
