#include "core/net/reply_reader.h"

#include <algorithm>

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoroNetworkReply>

#include "core/base/json_view.h"
#include "core/net/crud.h"

namespace his {
// Named rather than anonymous: the coroutine frame holds the reader.
namespace reply_reader_detail {

// A failure reported by the HTTP client without a reply.
CrudErrorType crudErrorOfReply(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::HostNotFoundError: return CrudErrorType::wrongUrl;
    case QNetworkReply::TimeoutError: return CrudErrorType::connectionTimedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError: return CrudErrorType::noConnectionFromServer;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError: return CrudErrorType::noInternet;
    // The transfer limit aborts a reply that went quiet for that long, and the reply then tells it
    // as cancelled; nothing else aborts the pipeline's replies.
    case QNetworkReply::OperationCanceledError: return CrudErrorType::generalTimeout;
    default: return CrudErrorType::networkError;
    }
}

// The reply's error belongs to the transport (the connection, a proxy, a broken stream), not to
// the meaning of the status the server sent.
bool transportFailure(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::NoError || error == QNetworkReply::ProxyAuthenticationRequiredError) return false;
    return error < QNetworkReply::ContentAccessDenied || error == QNetworkReply::ProtocolFailure;
}

// A transport failure after the status came: a limit ran out, or the reply broke off.
CrudErrorType crudErrorAfterStatus(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::OperationCanceledError: return CrudErrorType::generalTimeout;
    default: return CrudErrorType::noConnectionFromServer;
    }
}

// Takes a reply's body as it arrives, in steps, and ends the reply once it passes the size limit
// or the deadline. The reply is aborted from the event loop: an abort finishes the reply at once,
// which would resume the awaiting call inside this reader's own handler.
struct ReplyReader {
    QNetworkReply* reply = nullptr;
    std::int64_t limit = 0;
    ReplyRead read;
    bool tooLarge = false;
    bool pastDeadline = false;
    QObject context;  // the connections end with the reader
    QTimer deadline;

    void stop() { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); }

    void refuse() {
        tooLarge = true;
        stop();
    }

    // A length announced beyond the limit is refused before any of the body is read.
    void announced() {
        if (tooLarge) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid()) return;
        const qint64 n = length.toLongLong();
        if (n > limit) refuse();
        // With room for the fast parser past its end, the body is parsed where it is.
        else if (n > 0 && read.body.empty()) read.body.reserve(std::size_t(n) + ParsedReply::kPadding);
    }

    void take() {
        while (!tooLarge && !pastDeadline) {
            const qint64 available = reply->bytesAvailable();
            if (available <= 0) return;
            const std::size_t at = read.body.size();
            const qint64 step = std::min<qint64>(available, kCrudReadStep);
            read.body.resize(at + std::size_t(step));
            const qint64 got = reply->read(read.body.data() + at, step);
            read.body.resize(at + std::size_t(std::max<qint64>(got, 0)));
            if (got <= 0) return;
            read.taken += got;
            if (read.taken > limit) refuse();
        }
    }
};

// The outcome of a finished reply.
void settleReplyRead(ReplyReader& reader) {
    QNetworkReply* reply = reader.reply;
    ReplyRead& read = reader.read;
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (code.isValid()) read.status = code.toInt();
    reader.take();
    if (reader.tooLarge) read.failure = CrudErrorType::replyTooLarge;
    else if (reader.pastDeadline) read.failure = CrudErrorType::generalTimeout;
    else if (!read.status) read.failure = crudErrorOfReply(reply->error());
    else if (transportFailure(reply->error())) read.failure = crudErrorAfterStatus(reply->error());
    if (read.failure) std::string().swap(read.body);
}

} // namespace reply_reader_detail

QCoro::Task<ReplyRead> readReply(QNetworkReply* reply, std::chrono::milliseconds deadline, std::int64_t limit) {
    reply_reader_detail::ReplyReader reader;
    reader.reply = reply;
    reader.limit = limit;
    reply->setReadBufferSize(kCrudReadStep);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &reader.context, [&reader] { reader.announced(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &reader.context, [&reader] { reader.take(); });
    reader.deadline.setSingleShot(true);
    reader.deadline.setInterval(deadline);
    QObject::connect(&reader.deadline, &QTimer::timeout, &reader.context, [&reader] {
        reader.pastDeadline = true;
        reader.stop();
    });
    reader.deadline.start();
    if (!reply->isFinished()) co_await reply;
    reader.deadline.stop();
    reply_reader_detail::settleReplyRead(reader);
    co_return std::move(reader.read);
}

} // namespace his
