/*
 * Builds the download address for a render id and fetches the document with a single GET. An
 * unusable address or a failed read ends early with the default result, status 0 and no bytes.
 * Otherwise the status and body are handed on together without judging the status, so the caller
 * has to look at both.
 */
#include "core/templates/rendered_document.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include "core/net/crud.h"
#include "core/net/crud_context.h"
#include "core/net/reply_reader.h"
#include "core/net/request_helper_factory.h"

namespace his {
namespace {
namespace HIS_LOCAL {

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

} // namespace HIS_LOCAL
} // namespace

QUrl renderedDocumentUrl(const std::string& renderId) {
    QUrl url = RequestHelperFactory::getUrl("BASE_URL/documentserverapi/download");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("renderId"), QString::fromStdString(renderId));
    url.setQuery(query);
    return url;
}

QCoro::Task<RenderedDocument> downloadRenderedDocument(std::string renderId) {
    RenderedDocument out;
    const QUrl url = renderedDocumentUrl(renderId);
    if (!url.isValid() || url.host().isEmpty()) co_return out;
    QNetworkRequest request(url);
    request.setTransferTimeout(int(Crud::timeLimits().request.count()));
    request.setRawHeader("Content-Type", "application/json");
    const std::optional<std::string> token = crud_context::token();
    if (token && !token->empty() && HIS_LOCAL::sameOrigin(url, crud_context::hospitalServer()))
        request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(*token));
    QNetworkReply* reply = Crud::network().get(request);
    const ReplyRead read = co_await readReply(reply, Crud::timeLimits().deadline, Crud::sizeLimits().reply);
    // Released before the failure check so that both outcomes free the reply; from here on only
    // `read` is used.
    reply->deleteLater();
    if (read.failure) co_return out;
    out.status = read.status.value_or(0);
    out.bytes = QByteArray::fromStdString(read.body);
    co_return out;
}

} // namespace his
