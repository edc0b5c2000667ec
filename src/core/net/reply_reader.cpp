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

// The reply's error belongs to the transport (the connection, a proxy, a limit that ran out),
// not to the reply's status or content.
bool transportFailure(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error != QNetworkReply::ProxyAuthenticationRequiredError &&
           error < QNetworkReply::ContentAccessDenied;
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

// The error Qt gives a reply of an error status (400 and up) once the reply has come whole.
QNetworkReply::NetworkError errorOfStatus(int status) {
    switch (status) {
    case 400:
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// An error of the body after the head came, whatever the status: it could not be unpacked (past
// the decompression limit, or not the encoding it named) or it broke the protocol. Not the error
// Qt gives an error status.
bool contentFailure(QNetworkReply::NetworkError error, const QVariant& status) {
    if (!status.isValid() || error == QNetworkReply::NoError || transportFailure(error) ||
        error == QNetworkReply::ProxyAuthenticationRequiredError)
        return false;
    const int code = status.toInt();
    return code < 400 || error != errorOfStatus(code);
}

// Takes a reply's body as it arrives, in steps, and ends the reply once it passes the size limit,
// the deadline or a content error. The reply is aborted from the event loop: an abort finishes
// the reply at once, which would resume the awaiting call inside this reader's own handler.
struct ReplyReader {
    QNetworkReply* reply = nullptr;
    std::int64_t limit = 0;
    ReplyRead read;
    bool tooLarge = false;
    bool pastDeadline = false;
    bool unreadable = false;
    QObject context;  // the connections end with the reader
    QTimer deadline;

    bool ended() const { return tooLarge || pastDeadline || unreadable; }

    void stop() { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); }

    void refuse() {
        tooLarge = true;
        stop();
    }

    void failed(QNetworkReply::NetworkError error) {
        if (ended() || !contentFailure(error, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute))) return;
        unreadable = true;
        stop();
    }

    // The body grows into one buffer, which also keeps the fast parser's room past the text so
    // that it is parsed where it is. A body of an announced length gets that length; one of no
    // length, room for one step. A body that outgrows its room gets room for the largest body
    // the call takes, once: only the pages written are ever used, and it never moves again.
    void makeRoom(std::size_t more) {
        std::string& body = read.body;
        if (body.size() + more + ParsedReply::kPadding <= body.capacity()) return;
        const std::size_t whole = std::size_t(limit) + 1 + ParsedReply::kPadding;
        const std::size_t first = std::size_t(kCrudReadStep) + ParsedReply::kPadding;
        body.reserve(body.empty() ? std::min(first, whole) : whole);
    }

    // A length announced beyond the limit is refused before any of the body is read.
    void announced() {
        if (ended()) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid()) return;
        const qint64 n = length.toLongLong();
        if (n > limit) refuse();
        else if (n > 0 && read.body.empty()) read.body.reserve(std::size_t(n) + ParsedReply::kPadding);
    }

    // Reads what has come, a step at a time and never more than one byte past the limit.
    void take() {
        while (!ended()) {
            const qint64 available = reply->bytesAvailable();
            if (available <= 0) return;
            const qint64 step = std::min<qint64>({available, kCrudReadStep, limit + 1 - read.taken});
            makeRoom(std::size_t(step));
            const std::size_t at = read.body.size();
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
    // Also a content error that came with the end of the reply, before its handler ran.
    else if (reader.unreadable || contentFailure(reply->error(), code)) read.failure = CrudErrorType::replyUnreadable;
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
    QObject::connect(reply, &QNetworkReply::errorOccurred, &reader.context,
                     [&reader](QNetworkReply::NetworkError error) { reader.failed(error); });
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
