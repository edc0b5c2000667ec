/*
 * Turns the stored parts of a server answer into readable texts: the per-field complaints, the
 * message the reply body carries, and the one message worth showing. ownMessage() relies on
 * bodyMessage() to tell a status text the server really sent from one that merely fills the gap.
 */
#include "core/net/response_helper.h"

#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/net/crud_context.h"

namespace his {

std::vector<std::string> ResponseMeta::validations() const {
    std::vector<std::string> lines;
    if (!validation || !validation->is_object()) return lines;
    // Iterating a JSON object yields its values, so the field names are dropped here.
    for (const auto& value : *validation)
        lines.push_back(value.is_string() ? value.get<std::string>() : textForm(value));
    return lines;
}

std::optional<std::string> ResponseMeta::bodyMessage() const {
    if (!body) return std::nullopt;
    const Json parsed = parseJsonOrDiscarded(*body);
    if (!parsed.is_object()) return std::nullopt;
    const auto found = parsed.find("message");
    if (found == parsed.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::string> ResponseMeta::ownMessage() const {
    if (!message || message->empty()) return std::nullopt;
    // The status text stands in only when the body said nothing; a body may say the same words.
    if (*message == crud_context::statusText(statusCode) && bodyMessage() != message) return std::nullopt;
    return message;
}

void ResponseMeta::fail(std::string errorText) {
    isSuccess = false;
    // Copied first, because the next line moves the text away.
    message = errorText;
    error = std::move(errorText);
}

} // namespace his
