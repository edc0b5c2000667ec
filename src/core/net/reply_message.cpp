#include "core/net/reply_message.h"

#include "core/net/response_helper.h"
#include "core/store/translator.h"

namespace his {

QString writeFailureText(const ResponseMeta& reply, const QString& fallback) {
    if (reply.keptForResend) return translate("Kept_for_resend");
    return replyMessageOr(reply, fallback);
}

} // namespace his
