#pragma once

#include <optional>
#include <string>

#include <QString>

#include "core/net/response_helper.h"

namespace his {

struct ResponseMeta;

// The server's message when it sent a non-empty one, else `fallback`.
inline QString messageOr(const std::optional<std::string>& message, const QString& fallback) {
    return message && !message->empty() ? QString::fromStdString(*message) : fallback;
}

// A reply's own message (`ResponseMeta::ownMessage`), else `fallback`: a reply that said nothing
// shows the caller's text, never its status text.
inline QString replyMessageOr(const ResponseMeta& reply, const QString& fallback) {
    return messageOr(reply.ownMessage(), fallback);
}

// A refusal as "<error> <message>" from the reply's error text and its own message; "Error" when
// it has neither.
QString errorAndMessage(const ResponseMeta& reply);

// What a failed write tells the user: that it was kept for a resend when the workstation was
// offline, else the server's message or `fallback`.
QString writeFailureText(const ResponseMeta& reply, const QString& fallback = {});
// The message the server wrote in the reply's body, else `fallback` (the status text is no
// message of the server's).
inline QString bodyMessageOr(const ResponseMeta& reply, const QString& fallback) {
    return messageOr(reply.bodyMessage(), fallback);
}

} // namespace his
