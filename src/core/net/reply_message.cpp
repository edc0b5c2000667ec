/*
 * Chooses the text a user sees after a refused or failed call.
 */
#include "core/net/reply_message.h"

#include "core/net/response_helper.h"
#include "core/store/translator.h"

namespace his {

QString writeFailureText(const ResponseMeta& reply, const QString& fallback) {
    if (reply.keptForResend) return translate("Kept_for_resend");
    return replyMessageOr(reply, fallback);
}

QString errorAndMessage(const ResponseMeta& reply) {
    // Both texts go in through one arg call, so a "%2" inside the error text is not replaced. With
    // both absent only the blank remains, and trimming leaves it empty.
    const QString text = QStringLiteral("%1 %2")
                             .arg(QString::fromStdString(reply.error.value_or(std::string())),
                                  QString::fromStdString(reply.ownMessage().value_or(std::string())))
                             .trimmed();
    return text.isEmpty() ? translate("Error") : text;
}

} // namespace his
